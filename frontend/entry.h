// The entry function and the three request paths: GET, POST and upload.
#pragma once

// Reads the CGI environment into the cgi* globals, in a fixed order.
void cgi_capture_environment();

// Builds the request text of one request path and dispatches it. Results are not read.
int cgiDealGet();
int cgiDealPost();
int cgiDealUpload();

// One request: capture, choose the path, dispatch, release. 0, or -1 when the multipart body
// of an upload cannot be parsed.
int cgi_main(int argc, char** argv);
