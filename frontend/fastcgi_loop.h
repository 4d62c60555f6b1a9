// The persistent mode. A FastCGI server (lighttpd's mod_fastcgi, spawn-fcgi) starts the program
// with a listening socket as its standard input and sends it request after request; each is run
// exactly as the CGI runs its one request (the same answer bytes, messages, log records and
// stored data), then everything it set is put back before the next (cgi_end_request).
//
// The CGI variables come from the request; the process's own environment (NVR_ROOT, TZ...)
// stays what the server started it with. The exit status the CGI would have had is the
// request's application status. The process ends itself after at most kRequestsPerProcess
// requests (a leak or a slow growth stays bounded; the server starts another), and after the
// request it serves when SIGUSR1 comes. A crash or an exit ends only this process: the server
// replaces it.
#pragma once

namespace nvr::cgi {

constexpr int kRequestsPerProcess = 10000;

// True when standard input is a listening socket: a FastCGI server started the program.
bool started_by_fastcgi_server();

// Serves requests until the bound, SIGUSR1 or the server's end; 0, or 1 when the FastCGI
// library cannot start.
int serve_fastcgi_requests();

}  // namespace nvr::cgi

// The program: one request as a CGI; when a FastCGI server started it, every request the server
// sends, one after another.
int cgi_main(int argc, char** argv);
