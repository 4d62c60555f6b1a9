// Response writer and the reply callbacks shared by every module.
#pragma once

enum { kTextResponse = 0, kJsonResponse = 1 };

// Kind 0: text/plain header, kind 1: application/json header, other: no header; then the body,
// then one flush. -1 and nothing written for a null body.
int cgi_writeback_webserver(int kind, const char* body);
// Kind 0: "CGI ERROR" as text; kind 1: {status:"CGI ERROR"} as JSON; other: nothing.
int cgi_error_to_webserver(int kind);

bool on_cgi_common_json_cb(int count, void* payload);
bool on_cgi_common_text_cb(void* unused, int status, const char* data);
bool on_cgi_common_result_cb(int count, void* payload);
bool on_cgi_common_reply_text_cb(int size, void* payload);
