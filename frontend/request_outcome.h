// How a request that its handler cannot serve is answered. The front end counts what goes to
// the answer stream; a request that comes out of dispatch without a byte written is answered
// "Status: 400 Bad Request" with a JSON body naming the rule it broke: the first reason a check
// noted (cgi_refuse_request), else a general one. Requests refused before dispatch get their
// own status: 404 for an id nobody registered, 405 (with "Allow") for a method the id does not
// take.
//
// Every error body is {"error": "<reason>"} under the JSON header.
#pragma once

#include <cstdio>

// Notes why the request cannot be served ("chnid: 0..63 required"); the first note wins. It is
// written only when nothing else answers the request.
void cgi_refuse_request(const char* reason);
// The reason noted ("" when none).
const char* cgi_refusal_reason();
// Forgets the reason and pending header lines (a test serving several requests in one process).
void cgi_reset_request_outcome();

// A header line ("Retry-After: 5") to go before the next answer's content type; the answer
// writer takes it (cgi_take_extra_headers). One pending line at a time.
void cgi_add_header_line(const char* line);
// The pending header lines, each ended by "\r\n", and forgets them ("" when none).
const char* cgi_take_extra_headers();

// Replaces cgiOut by a stream that writes to it and counts the bytes.
void cgi_count_answer_bytes();
// Flushes the counting stream into the stream it wraps, puts that one back as cgiOut and
// forgets the count (the end of a request in a process that serves the next one).
void cgi_end_answer_count();
// True once a byte of the answer went out (or is buffered to go).
bool cgi_answer_started();

// Writes "Status: <code> <text>", the extra header lines, the JSON header and {"error": reason}.
void cgi_answer_error(int code, const char* text, const char* reason,
                      const char* extra_header = nullptr);
// A 400 with the noted reason (or a general one) when nothing has answered the request.
void cgi_answer_refusal_if_unanswered();

// The methods a registered id takes, as an "Allow" header's value ("GET", "POST", "GET, POST"),
// or null for "GET, POST". The operation modules install the lookup before main.
using RequestMethods = const char* (*)(const char* id);
void cgi_install_request_methods(RequestMethods lookup);
// True when the id takes the method (compared without regard to case).
bool cgi_method_allowed(const char* id, const char* method, const char** allow);
