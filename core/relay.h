// A relay: the request decoded into a daemon message by its field table, the message asked, the
// first record of the reply encoded as the answer, or the error answer. A RELAY row of a module
// list (modules/module_decl.h) makes a relay's handler and its reply callback from these:
//
//   RELAY("/5010", on_cgi_get_led_status, LiveView, led_status_msg,
//         ptz_fields::kLedStatusRequest, ptz_fields::kLedStatusAnswer, JsonAlways)
//
// The answer is either a field table over the reply record (the answer is the JSON object of
// its members), an AnswerWriter (an answer the table cannot say, from the first record), a
// ListAnswerWriter (from every record of the reply: lists, texts of any length) or, for a
// message sent without waiting, a NoticeAnswer (the answer given once the message is sent).
// The request column is a field table, or a PayloadBuilder: the table decodes and checks what it
// can, then a function of the page fills the rest of the message (copy lists, arrays, texts a
// table cannot place) or refuses the request.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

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

// An answer written from every record of the reply (none for an empty reply; a reply of
// one-byte records is a text of its payload size), at most `limit` of them.
template <typename Record>
struct ListAnswerWriter {
    const char* description;
    void (*write)(std::span<const Record> records);
    int limit = 1 << 20;
};

// The answer of a relayed message sent without waiting, given once it is sent: the text, or
// "204 No Content" for none.
struct NoticeAnswer {
    const char* description;
    const char* text;
};

// A request decoded by its table (`fields`: the checks and the members a table can place), then
// completed by `build`, which returns false to refuse the request (it notes why with
// cgi_refuse_request).
template <typename M>
struct PayloadBuilder {
    std::span<const JsonField> fields;
    bool (*build)(json_object* request, M& message);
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
template <typename Record>
constexpr std::span<const JsonField> relay_answer_fields(const ListAnswerWriter<Record>&) {
    return {};
}
constexpr std::span<const JsonField> relay_answer_fields(const NoticeAnswer&) {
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
template <typename Record>
constexpr const char* relay_answer_description(const ListAnswerWriter<Record>& writer) {
    return writer.description;
}
constexpr const char* relay_answer_description(const NoticeAnswer& notice) {
    return notice.description;
}

// The request column: the table itself, or the builder's table.
template <std::size_t N>
constexpr std::span<const JsonField> relay_fields(const std::array<JsonField, N>& table) {
    return table;
}
constexpr std::span<const JsonField> relay_fields(std::span<const JsonField> table) {
    return table;
}
template <typename M>
constexpr std::span<const JsonField> relay_fields(const PayloadBuilder<M>& builder) {
    return builder.fields;
}
// A built request is always a JSON object (POST), even with an empty table.
template <typename Fields>
constexpr bool relay_takes_object(const Fields& fields) {
    if constexpr (requires { fields.build; })
        return true;
    else
        return !relay_fields(fields).empty();
}

// The API reference's words for the error answer of a relay's message: a notice has no reply to
// miss.
template <DeclaredMessage M>
constexpr const char* relay_error_text_of(RelayError error, bool has_fields) {
    if constexpr (M::kFacts.reply == kNoReply)
        return error == RelayError::JsonAlways ? "{status:\"CGI ERROR\"} for a bad request"
                                               : "no answer for a bad request";
    else
        return relay_error_text(error, has_fields);
}

// The request decoded into the message: by the table (an empty table: the message as it is), or
// by the builder (a JSON object, its table's checks, then the builder's own).
template <DeclaredMessage M>
std::optional<M> relay_decode(const char* text, std::span<const JsonField> fields) {
    if (fields.empty())
        return M{};
    return decode_checked<M>(parse_request_object(text).get(), fields);
}
template <DeclaredMessage M, std::size_t N>
std::optional<M> relay_decode(const char* text, const std::array<JsonField, N>& fields) {
    return relay_decode<M>(text, std::span<const JsonField>(fields));
}
template <DeclaredMessage M>
std::optional<M> relay_decode(const char* text, const PayloadBuilder<M>& builder) {
    JsonPtr request = parse_request_object(text);
    std::optional<M> message = decode_checked<M>(request.get(), builder.fields);
    if (message && !builder.build(request.get(), *message))
        message.reset();
    return message;
}

// The handler a RELAY row makes: the request decoded by its request column (a request object that
// fails its checks is refused, see RelayError), then asked, or (a notice) sent without waiting
// and answered.
template <DeclaredMessage M, typename Fields, typename Answer>
int relay_row_request(const char* text, const Fields& fields, const Answer& answer,
                      RelayError error, const ModuleLink& link) {
    std::optional<M> message = relay_decode<M>(text, fields);
    if (!message) {
        if (error == RelayError::JsonAlways)
            cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    if constexpr (std::is_same_v<Answer, NoticeAnswer>) {
        static_assert(M::kFacts.reply == kNoReply, "a notice is sent without waiting");
        link.tell(*message);
        if (answer.text != nullptr)
            answer_text(answer.text);
        else
            answer_no_content();
    } else {
        static_assert(M::kFacts.reply != kNoReply, "a relay waits for the reply");
        link.ask_or_reply_error(*message, relay_error_kind(error));
    }
    return 0;
}

// The reply callback: the first record as the answer (`Answer` points to the answer column), or
// the error answer for a reply without one; a list writer gets every record (within its limit),
// none for a reply shorter than one.
template <DeclaredMessage M, auto Answer, RelayError Error>
bool relay_reply(int count, void* payload) {
    using Record = reply_record_t<M>;
    if constexpr (requires { Answer->limit; }) {
        std::vector<Record> records;
        for (int i = 0; i < std::min(count, Answer->limit); ++i)
            records.push_back(*reply_record<Record>(count, payload, i));
        Answer->write(records);
        return true;
    } else {
        return answer_first_record<Record>(count, payload, relay_error_kind(Error),
                                           [](const Record& record) {
                                               if constexpr (requires { Answer->write; })
                                                   Answer->write(record);
                                               else
                                                   answer_fields(*Answer, record);
                                           });
    }
}

// The reply rows of a relay (none for a notice).
template <DeclaredMessage M, auto Answer, RelayError Error>
constexpr ReplyRow relay_reply_row() {
    if constexpr (M::kFacts.reply == kNoReply)
        return ReplyRow{};
    else
        return reply_row<M>(relay_reply<M, Answer, Error>);
}
template <DeclaredMessage M, auto Answer, RelayError Error>
constexpr ReplyRow relay_second_reply_row() {
    if constexpr (M::kFacts.alt_reply == kNoReply)
        return ReplyRow{};
    else
        return alt_reply_row<M>(relay_reply<M, Answer, Error>);
}
