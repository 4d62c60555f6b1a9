// A relay: the request decoded into a daemon message by its field table, the message asked, the
// first record of the reply encoded as the answer, or the error answer. A RELAY row of a module
// list (modules/module_decl.h) makes a relay's handler and its reply callback from these:
//
//   RELAY("/5010", on_cgi_get_led_status, LiveView, led_status_msg,
//         ptz_fields::kLedStatusRequest, ptz_fields::kLedStatusAnswer, JsonAlways)
//
// The answer is either a field table over the reply record (the answer is the JSON object of
// its members) or an AnswerWriter, for an answer the table cannot say.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>

#include "core/json_fields.h"
#include "core/messages/catalog.h"
#include "core/module_link.h"
#include "core/reply_dispatch.h"
#include "core/request.h"
#include "core/response.h"

// What a relay answers when it cannot relay.
enum class RelayError {
    Text,        // "CGI ERROR" when the daemon does not answer; nothing for a bad request
    Json,        // {status:"CGI ERROR"} when the daemon does not answer; nothing for a bad request
    JsonAlways,  // {status:"CGI ERROR"} for a bad request too
};

// An answer written by a function of its own from the reply record, and what the API reference
// says of it.
template <typename Record>
struct AnswerWriter {
    const char* description;
    void (*write)(const Record& record);
};

constexpr int relay_error_kind(RelayError error) {
    return error == RelayError::Text ? kTextResponse : kJsonResponse;
}

// The API reference's words for the error answer (of a relay with request fields or without).
constexpr const char* relay_error_text(RelayError error, bool has_fields) {
    if (!has_fields)
        return error == RelayError::Text ? "CGI ERROR when the daemon does not answer"
                                         : "{status:\"CGI ERROR\"} when the daemon does not answer";
    switch (error) {
        case RelayError::Text:
            return "CGI ERROR when the daemon does not answer; no answer for a bad request";
        case RelayError::Json:
            return "{status:\"CGI ERROR\"} when the daemon does not answer; no answer for a bad "
                   "request";
        case RelayError::JsonAlways:
            return "{status:\"CGI ERROR\"} for a bad request or no answer";
    }
    return "";
}

// The answer column as the API reference reads it: the field table, or the writer's words.
template <std::size_t N>
constexpr std::span<const JsonField> relay_answer_fields(const std::array<JsonField, N>& table) {
    return table;
}
template <typename Record>
constexpr std::span<const JsonField> relay_answer_fields(const AnswerWriter<Record>&) {
    return {};
}
template <std::size_t N>
constexpr const char* relay_answer_description(const std::array<JsonField, N>&) {
    return nullptr;
}
template <typename Record>
constexpr const char* relay_answer_description(const AnswerWriter<Record>& writer) {
    return writer.description;
}

// The handler: the request decoded into M by the table (a request object that fails its checks
// is refused, see RelayError) and asked; a message without request fields is asked as it is.
template <DeclaredMessage M>
int relay_request(const char* text, std::span<const JsonField> fields, RelayError error,
                  const ModuleLink& link) {
    static_assert(M::kFacts.reply != kNoReply, "a relay waits for the reply");
    std::optional<M> message = M{};
    if (!fields.empty())
        message = decode_checked<M>(parse_request_object(text).get(), fields);
    if (!message) {
        if (error == RelayError::JsonAlways)
            cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    link.ask_or_reply_error(*message, relay_error_kind(error));
    return 0;
}

// The reply callback: the first record as the answer (`Answer` points to the answer column), or
// the error answer for a reply without one.
template <DeclaredMessage M, auto Answer, RelayError Error>
bool relay_reply(int count, void* payload) {
    using Record = reply_record_t<M>;
    return answer_first_record<Record>(count, payload, relay_error_kind(Error),
                                       [](const Record& record) {
                                           if constexpr (requires { Answer->write; })
                                               Answer->write(record);
                                           else
                                               answer_fields(*Answer, record);
                                       });
}
