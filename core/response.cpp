/*
 * Writes each CGI answer to the output stream as header lines, a blank line and the body, choosing
 * the header by response kind. The error and 204 answers go through the same writer. One JSON
 * answer tree is held in g_kept_answer until the next kept answer or the end of a request replaces
 * it. The common reply callbacks turn a reply's leading int32 status word, or its text, into a
 * text or JSON answer, and each returns true once it has written something.
 */
#include "core/response.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/json_util.h"
#include "frontend/cgic.h"
#include "frontend/request_outcome.h"
#include "frontend/request_state.h"

namespace {

// Each header ends in "\r\n\r\n", which closes the CGI header block so the body follows it. Any
// other kind gives "", so the body must carry its own header lines, as answer_no_content does with
// kind -1.
const char* header_of(int kind) {
    switch (kind) {
        case kTextResponse:
            return "Content-type: text/plain\r\n\r\n";
        case kJsonResponse:
            return "Content-type: application/json\r\n\r\n";
        default:
            return "";
    }
}

// The word is copied out because a payload need not be aligned. Callers must ensure at least four
// bytes, that is count >= 1.
int32_t first_word(const void* payload) {
    int32_t word = 0;
    std::memcpy(&word, payload, sizeof(word));
    return word;
}

}  // namespace

int cgi_writeback_webserver(int kind, const char* body) {
    if (body == nullptr)
        return -1;
    // Before the entry function has set the output stream, standard output is the answer.
    std::FILE* out = cgiOut != nullptr ? cgiOut : stdout;
    // Extra headers go out only with the text and JSON kinds, so the 204 answer (kind -1) gets
    // none.
    if (kind == kTextResponse || kind == kJsonResponse)
        std::fputs(cgi_take_extra_headers(), out);
    std::fputs(header_of(kind), out);
    std::fputs(body, out);
    std::fflush(out);
    return 0;
}

void answer_no_content() {
    cgi_writeback_webserver(-1, "Status: 204 No Content\r\n\r\n");
}

namespace {

std::atomic<json_object*> g_kept_answer{nullptr};

// A persistent process frees the last answer when its request ends.
void release_kept_answer() {
    // exchange empties the slot before the put, so a second reset finds null.
    json_object_put(g_kept_answer.exchange(nullptr));
}
NVR_RESET_AFTER_REQUEST(release_kept_answer);

}  // namespace

void keep_answer_until_exit(json_object* answer) {
    // The new reference is taken before the old one is put. Passing the same tree twice therefore
    // leaves its count unchanged, instead of freeing it.
    json_object_put(g_kept_answer.exchange(json_object_get(answer)));
}

int cgi_error_to_webserver(int kind) {
    if (kind == kTextResponse)
        cgi_writeback_webserver(kTextResponse, "CGI ERROR");
    if (kind == kJsonResponse)
        cgi_writeback_webserver(kJsonResponse, "{status:\"CGI ERROR\"}");
    return 0;
}

bool on_cgi_common_json_cb(int count, void* payload) {
    if (count < 1 || payload == nullptr)
        return false;
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_int(first_word(payload)));
    cgi_writeback_webserver(kJsonResponse, json_object_to_json_string(answer.get()));
    return true;
}

bool on_cgi_common_text_cb(void* unused, int status, const char* data) {
    char text[256];
    // A negative status reads as an error. For example, status -2 with data "x" gives "CGI ERROR
    // status:[-2], data:[x]".
    int used = std::snprintf(text, sizeof(text),
                             status < 0 ? "CGI ERROR status:[%d]" : "CGI OK status:[%d]", status);
    // The data goes after the status only when the first part fit, and the whole text is cut at
    // 255 characters.
    if (data != nullptr && used >= 0 && static_cast<size_t>(used) < sizeof(text)) {
        std::snprintf(text + used, sizeof(text) - used, ", data:[%s]", data);
    }
    cgi_writeback_webserver(kTextResponse, text);
    return true;
}

// A payload shorter than one word (count 0) has no status to read: it counts as a failure.
bool on_cgi_common_result_cb(int count, void* payload) {
    // A status word of 0 answers "OK", and any other value, 5 for instance, answers "FAILED".
    bool accepted = count >= 1 && payload != nullptr && first_word(payload) == 0;
    cgi_writeback_webserver(kTextResponse, accepted ? "OK" : "FAILED");
    return true;
}

// The receive buffer holds one byte more than the payload: the text is ended there.
bool on_cgi_common_reply_text_cb(int size, void* payload) {
    if (size > 0 && payload != nullptr) {
        static_cast<char*>(payload)[size] = '\0';
        cgi_writeback_webserver(kTextResponse, static_cast<const char*>(payload));
    } else {
        cgi_error_to_webserver(kTextResponse);
    }
    return true;
}
