/*
 * Records how the current request was answered: the first refusal reason, one pending extra header
 * line, and the bytes that reached cgiOut through a counting fopencookie wrapper. Counting must
 * start before anything is written, so that the 400 JSON answer goes out only when nothing else
 * did; ending the count restores the real stream.
 */
#include "frontend/request_outcome.h"

#include <json-c/json.h>
#include <stdio_ext.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontend/cgic.h"

namespace {

// A handler that answered nothing without a check saying why: its own check refused the text, or
// the daemon's reply gave nothing to answer.
constexpr const char* kGeneralReason = "the request was not carried out";

char g_reason[256] = "";
char g_extra_headers[256] = "";
RequestMethods g_methods = nullptr;

struct AnswerCounter {
    std::FILE* target = nullptr;
    unsigned long long bytes = 0;
};
AnswerCounter g_counter;

ssize_t write_counted(void* cookie, const char* data, size_t size) {
    auto* counter = static_cast<AnswerCounter*>(cookie);
    size_t written = std::fwrite(data, 1, size, counter->target);
    // Each chunk is flushed at once, so counted bytes have already reached the real stream; a
    // short write fails the whole write.
    std::fflush(counter->target);
    counter->bytes += written;
    return written == size ? static_cast<ssize_t>(written) : -1;
}

}  // namespace

void cgi_refuse_request(const char* reason) {
    // Only the first non-null reason sticks until cgi_reset_request_outcome.
    if (g_reason[0] == '\0' && reason != nullptr)
        std::snprintf(g_reason, sizeof g_reason, "%s", reason);
}

const char* cgi_refusal_reason() {
    return g_reason;
}

void cgi_reset_request_outcome() {
    g_reason[0] = '\0';
    g_extra_headers[0] = '\0';
}

void cgi_add_header_line(const char* line) {
    // Replaces rather than appends: only the last line is kept, with CRLF added, cut to fit 256
    // bytes.
    std::snprintf(g_extra_headers, sizeof g_extra_headers, "%s\r\n", line ? line : "");
}

const char* cgi_take_extra_headers() {
    // Static, so the returned text survives the clearing below; the next call overwrites it.
    static char taken[sizeof g_extra_headers];
    std::memcpy(taken, g_extra_headers, sizeof taken);
    g_extra_headers[0] = '\0';
    return taken;
}

void cgi_count_answer_bytes() {
    // A second call keeps the existing wrapper instead of wrapping it again.
    if (g_counter.target != nullptr)
        return;
    g_counter.target = cgiOut;
    cookie_io_functions_t functions{};
    functions.write = write_counted;
    std::FILE* counted = fopencookie(&g_counter, "w", functions);
    if (counted != nullptr)
        cgiOut = counted;
    else
        g_counter.target = nullptr;
}

void cgi_end_answer_count() {
    if (g_counter.target == nullptr)
        return;
    // Closing the wrapper flushes its buffer through write_counted before cgiOut points back at
    // the real stream.
    std::fclose(cgiOut);
    cgiOut = g_counter.target;
    g_counter = AnswerCounter{};
}

bool cgi_answer_started() {
    if (g_counter.target == nullptr)
        return true;  // not counted: assume answered
    // Bytes still buffered in the wrapper count as started, so an unflushed answer is not answered
    // twice.
    return g_counter.bytes > 0 || __fpending(cgiOut) > 0;
}

void cgi_answer_error(int code, const char* text, const char* reason, const char* extra_header) {
    json_object* body = json_object_new_object();
    json_object_object_add(body, "error", json_object_new_string(reason ? reason : ""));
    std::fprintf(cgiOut, "Status: %d %s\r\n%s%sContent-type: application/json\r\n\r\n%s", code,
                 text, extra_header ? extra_header : "", extra_header ? "\r\n" : "",
                 json_object_to_json_string_ext(
                     body, JSON_C_TO_STRING_SPACED | JSON_C_TO_STRING_NOSLASHESCAPE));
    std::fflush(cgiOut);
    json_object_put(body);
}

void cgi_answer_refusal_if_unanswered() {
    if (cgi_answer_started())
        return;
    cgi_answer_error(400, "Bad Request", g_reason[0] != '\0' ? g_reason : kGeneralReason);
}

void cgi_install_request_methods(RequestMethods lookup) {
    g_methods = lookup;
}

bool cgi_method_allowed(const char* id, const char* method, const char** allow) {
    const char* methods = g_methods ? g_methods(id) : nullptr;
    if (methods == nullptr)
        methods = "GET, POST";  // the two request paths there are
    *allow = methods;
    // The Allow value lists whole method names separated by ", ".
    std::size_t length = std::strlen(method);
    for (const char* at = methods; *at != '\0';) {
        const char* end = std::strchr(at, ',');
        std::size_t name_length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        // Method "post" against "GET, POST" fails on "GET" (3 vs 4 characters) and matches "POST"
        // ignoring case; an empty method never matches.
        if (length != 0 && name_length == length && strncasecmp(at, method, length) == 0)
            return true;
        if (!end)
            break;
        at = end + 1;
        while (*at == ' ') ++at;
    }
    return false;
}
