// How a module declares itself. Each module keeps ONE list, at the top of its header, of its
// requests in registry order and of the daemon replies its dispatcher takes:
//
//   #define NETWORK_MODULE(REQUEST, REPLY, RELAY)   (each line but the last ends in a backslash)
//       REQUEST("/7000", on_get_time_info, Get, Settings, kNoFields,
//               "JSON: the clock, then the time settings")
//       REQUEST("/7001", on_set_time_info, Post, Settings, kTimeFields, "OK",
//               set_time_msg, time_changed_msg, op_log_msg)
//       RELAY("/7070", on_ip_conflict, Settings, ip_conflict_msg, kConflictRequest,
//             kConflictAnswer, Text)
//       REPLY(set_time_msg, on_set_systime_cb)
//   NVR_DECLARE_MODULE(NETWORK_MODULE)    // in the header, in namespace nvr::network
//   NVR_DEFINE_MODULE(network, NETWORK_MODULE, on_network_ipc_callback)  // the .cpp, file scope
//
// RELAY(id, handler, access, message, request fields, answer, error answer): a request that is
// relayed to the daemon as it is (core/relay.h). The list makes its handler and its reply
// callback: the request decoded into the message by the request fields, the message asked, the
// reply's first record answered by `answer` (a field table over the reply record, or an
// AnswerWriter), or the error answer (RelayError: Text, Json, JsonAlways). Its method is POST
// with request fields, any without (kNoFields). The common case of a page that asks the daemon.
// REQUEST(id, handler, method, access, request fields, answer, daemon messages...):
//   id        the request id, "/" and at most six characters
//   handler   int handler(char* text), declared by the list
//   method    Get, Post (JSON or form body), Upload (multipart) or Any
//   access    the right a caller needs (Open: none; see Access)
//   fields    the request's field table (kNoFields when it has none)
//   answer    what the answer is, for the API reference
//   messages  the declared daemon messages the handler may send, op_log_msg included
// REPLY(message, callback): the replies that answer the declared message (its reply type and
// its second one, if declared) go to bool callback(int count, void* payload), count being the
// payload size divided by the size of the message's reply record; the callback returns true
// when it answered, and the dispatcher then ends the handler's wait (core/reply_dispatch.h).
//
// From the list come the handler and callback declarations, the WebReq table the registry
// takes, the request facts that the API reference (tools/api_doc) and the access check read,
// and the rows of the module's reply dispatcher.
#pragma once

#include <span>
#include <string>

#include "core/json_fields.h"
#include "core/messages/catalog.h"
#include "core/relay.h"
#include "core/reply_dispatch.h"
#include "frontend/webreq.h"

enum class RequestMethod { Get, Post, Upload, Any };

// The right a request needs, checked before its handler runs (modules/system/access_gate.cpp):
// none (Open: only the sign-ins "/1000" and "/1018" and the sign-in page's texts "/json"), a
// signed-in session, one of the user record's remote rights (LiveView: "remoteLiveView" ...
// Shutdown: "remoteShutdown"), or an administrator (user type 0: user accounts, maintenance,
// upgrade, factory operations). An administrator has every right. Without a valid session a
// request is answered "Status: 401", without the right "Status: 403", with an empty body. A
// request that needs more than Open and whose Origin (or, without one, Referer) names another
// site than the host it was sent to is answered "Status: 403" as well.
enum class Access {
    Open,
    SignedIn,
    LiveView,
    Playback,
    Retrieve,
    SmartAnalysis,
    Event,
    Camera,
    Storage,
    Settings,
    Status,
    Shutdown,
    Admin,
};

struct RequestInfo {
    const char* id;
    const char* handler;
    RequestMethod method;
    Access access;
    std::span<const JsonField> fields;
    const char* answer;  // a relay that answers by a field table: none (see answer_fields)
    std::span<const int> messages;
    std::span<const JsonField> answer_fields{};  // a relay's answer table
    const char* error_answer = nullptr;          // a relay's error answer
};

// What the answer is, for the API reference: the answer text, or a relay's answer members and
// its error answer.
inline std::string request_answer_text(const RequestInfo& info) {
    std::string text = info.answer != nullptr ? info.answer : "";
    if (!info.answer_fields.empty()) {
        text += "JSON: {";
        for (const JsonField& field : info.answer_fields)
            text += (&field == info.answer_fields.data() ? "\"" : ", \"") + std::string(field.key) +
                    "\"";
        text += "}";
    }
    if (info.error_answer != nullptr)
        text += std::string("; ") + info.error_answer;
    return text;
}

struct ModuleDecl {
    const char* name;
    std::span<const WebReq> requests;
    std::span<const RequestInfo> infos;
    std::span<const ReplyRow> replies;
    qv_sock_callback dispatcher;
};

inline constexpr std::span<const JsonField> kNoFields{};

// A relay's request method: a JSON body when it has request fields, else any.
constexpr RequestMethod relay_method(std::span<const JsonField> fields) {
    return fields.empty() ? RequestMethod::Any : RequestMethod::Post;
}

// The rows of both reply types of a message (the second row is empty when it declares one).
template <DeclaredMessage M>
constexpr ReplyRow second_reply_row(ReplyCallback callback) {
    if constexpr (M::kFacts.alt_reply != kNoReply)
        return alt_reply_row<M>(callback);
    else
        return ReplyRow{};
}

// A table built from a list ends with one empty row (a list may have no rows of a kind); the
// span leaves it out.
template <typename Row, std::size_t N>
constexpr std::span<const Row> without_end_row(const Row (&rows)[N]) {
    return std::span<const Row>(rows, N - 1);
}

#define NVR_SKIP_ROW(...)
#define NVR_HANDLER_DECLARATION(id, handler, ...) int handler(char* text);
#define NVR_CALLBACK_DECLARATION(message, callback) bool callback(int count, void* payload);
#define NVR_WEBREQ_ROW(id, handler, ...) WebReq{id, handler},
#define NVR_INFO_ROW(id, handler, method, access, fields, answer, ...) \
    RequestInfo{id,                                                    \
                #handler,                                              \
                RequestMethod::method,                                 \
                Access::access,                                        \
                fields,                                                \
                answer,                                                \
                std::span<const int>(kMessageTypes<__VA_ARGS__>)},
#define NVR_REPLY_ROWS(message, callback) \
    reply_row<message>(callback), second_reply_row<message>(callback),

#define NVR_RELAY_INFO_ROW(id, handler, access, message, fields, answer, error) \
    RequestInfo{id,                                                             \
                #handler,                                                       \
                relay_method(fields),                                           \
                Access::access,                                                 \
                fields,                                                         \
                relay_answer_description(answer),                               \
                std::span<const int>(kMessageTypes<message>),                   \
                relay_answer_fields(answer),                                    \
                relay_error_text(RelayError::error, !std::span<const JsonField>(fields).empty())},
#define NVR_RELAY_REPLY_ROWS(id, handler, access, message, fields, answer, error) \
    NVR_REPLY_ROWS(message, (relay_reply<message, &answer, RelayError::error>))
// A relay's handler, on the module's link (kRelayLink, made by NVR_DEFINE_MODULE).
#define NVR_RELAY_HANDLER(id, handler, access, message, fields, answer, error)      \
    int handler(char* text) {                                                       \
        return relay_request<message>(text, fields, RelayError::error, kRelayLink); \
    }

#define NVR_DECLARE_MODULE(LIST) \
    LIST(NVR_HANDLER_DECLARATION, NVR_CALLBACK_DECLARATION, NVR_HANDLER_DECLARATION)

// Defines, at file scope, the module's tables, its relays' handlers and its reply dispatcher in
// the module's namespace `nvr::<name>` (where its handlers live), and `const ModuleDecl&
// <name>_module()`.
#define NVR_DEFINE_MODULE(name, LIST, dispatcher)                                                  \
    namespace nvr::name {                                                                          \
    namespace {                                                                                    \
    constexpr ModuleLink kRelayLink{dispatcher};                                                   \
    constexpr WebReq k_requests[] = {LIST(NVR_WEBREQ_ROW, NVR_SKIP_ROW, NVR_WEBREQ_ROW) WebReq{}}; \
    constexpr RequestInfo k_infos[] = {LIST(NVR_INFO_ROW, NVR_SKIP_ROW, NVR_RELAY_INFO_ROW)        \
                                           RequestInfo{}};                                         \
    constexpr ReplyRow k_replies[] = {LIST(NVR_SKIP_ROW, NVR_REPLY_ROWS, NVR_RELAY_REPLY_ROWS)     \
                                          ReplyRow{}};                                             \
    }                                                                                              \
    LIST(NVR_SKIP_ROW, NVR_SKIP_ROW, NVR_RELAY_HANDLER)                                            \
    void dispatcher(void*, qv_msg_header* header, void* payload) {                                 \
        dispatch_reply(without_end_row(k_replies), header, payload);                               \
    }                                                                                              \
    }                                                                                              \
    const ModuleDecl& name##_module() {                                                            \
        static constexpr ModuleDecl decl{                                                          \
            #name, without_end_row(nvr::name::k_requests), without_end_row(nvr::name::k_infos),    \
            without_end_row(nvr::name::k_replies), nvr::name::dispatcher};                         \
        return decl;                                                                               \
    }
