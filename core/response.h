// Response writer and the reply callbacks shared by every module.
#pragma once

struct json_object;

enum { kTextResponse = 0, kJsonResponse = 1 };

// Kind 0: text/plain header, kind 1: application/json header, other: no header; then the body,
// then one flush. -1 and nothing written for a null body.
int cgi_writeback_webserver(int kind, const char* body);
// Keeps the JSON tree of an answer (one reference) until the next call or the end of the
// process, which frees it anyway: freeing a large answer's thousands of json-c objects cost more
// than building them. A process that answers many times (a test) holds one answer at a time.
void keep_answer_until_exit(json_object* answer);
// The answer of a request served that has nothing to say: "Status: 204 No Content" and no body
// (a CGI that writes nothing is taken for a failure by the web server).
void answer_no_content();
// Kind 0: "CGI ERROR" as text; kind 1: {status:"CGI ERROR"} as JSON; other: nothing.
int cgi_error_to_webserver(int kind);

bool on_cgi_common_json_cb(int count, void* payload);
bool on_cgi_common_text_cb(void* unused, int status, const char* data);
bool on_cgi_common_result_cb(int count, void* payload);
bool on_cgi_common_reply_text_cb(int size, void* payload);

// A module's list declares the callbacks of its REPLY rows in the module's namespace; a module
// that answers a reply by one of the common callbacks above defines the module's own name for it
// with this line (in its namespace, in one of its .cpp files).
#define NVR_COMMON_CALLBACK(name)         \
    bool name(int count, void* payload) { \
        return ::name(count, payload);    \
    }
