// The entry function and the three request paths: GET, POST and upload.
#pragma once

#include <cstdio>

// Reads the request's CGI variables from `environment` ("NAME=value" texts, null-terminated)
// into the cgi* globals, in a fixed order; the body is read from `in`, the answer written to
// `out`. The texts must live until the request ends.
void cgi_capture_environment(char** environment, FILE* in, FILE* out);

// Builds the request text of one request path and dispatches it. Results are not read.
int cgiDealGet();
int cgiDealPost();
int cgiDealUpload();

// One request: capture, choose the path, dispatch, release. 0, or -1 when the multipart body
// of an upload cannot be parsed.
int cgi_run_request(char** environment, FILE* in, FILE* out);

// After a request, in a process that serves another: the answer stream flushed, and every
// state the request set put back as a fresh process has it (form entries and their files, the
// answer count, the session user, the registered state of the layers above).
void cgi_end_request();
