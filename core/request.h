// Reading a request and writing its answer, the first and last steps of every handler:
//
//   std::optional<time_record> settings = decode_checked<time_record>(text, kTimeFields);
//   if (!settings)
//       return 0;  // bad JSON or a failed check: the entry answers 400 with the rule it broke
//   ...
//   answer_text("OK");
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

#include "core/json_fields.h"
#include "core/json_util.h"
#include "core/response.h"
#include "frontend/request_outcome.h"  // cgi_refuse_request: a check of a handler's own

// The id a request text names (a channel, an alarm input...): the number it starts with, read as
// atoi reads it (leading blanks, a sign, digits), when it lies in [0, limit). Nothing for a null
// text, a text that does not start with a number ("chnid=3"), a number outside, or one too large
// for an int; the reason is noted for the 400 answer.
std::optional<int32_t> request_id(const char* text, int32_t limit);

// The request text as a JSON value; null for a text that does not parse.
inline JsonPtr parse_request(const char* text) {
    return JsonPtr(get_request_tokener_json_object(text));
}

// The request text as a JSON object; null when it does not parse or is not an object.
inline JsonPtr parse_request_object(const char* text) {
    JsonPtr request = parse_request(text);
    if (request && !json_object_is_type(request.get(), json_type_object))
        request.reset();
    return request;
}

// True for a JSON object; otherwise notes why the request is refused.
bool is_request_object(json_object* request);

// The request decoded into a zeroed record by the table, when the request passes the table's
// checks (and its custom rows accept their members); nothing otherwise.
template <typename Record>
std::optional<Record> decode_checked(json_object* request, std::span<const JsonField> fields) {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (!is_request_object(request) || json_check_fields(request, fields) != 0)
        return std::nullopt;
    Record record{};
    if (json_decode_fields(request, fields, record) != 0)
        return std::nullopt;
    return record;
}

template <typename Record>
std::optional<Record> decode_checked(const char* text, std::span<const JsonField> fields) {
    JsonPtr request = parse_request(text);
    return decode_checked<Record>(request.get(), fields);
}

// decode_checked that has written the error response of `error_kind` (kTextResponse,
// kJsonResponse) when the request fails.
template <typename Record>
std::optional<Record> decode_checked_or_reply_error(const char* text,
                                                    std::span<const JsonField> fields,
                                                    int error_kind) {
    std::optional<Record> record = decode_checked<Record>(text, fields);
    if (!record)
        cgi_error_to_webserver(error_kind);
    return record;
}

inline void answer_text(const char* text) {
    cgi_writeback_webserver(kTextResponse, text);
}

// json-c's text of the value, under the JSON header (a few answers go under the text header:
// answer_json_as_text). The value's tree is kept until the process ends (keep_answer_until_exit).
inline void answer_json(json_object* value) {
    cgi_writeback_webserver(kJsonResponse, json_object_to_json_string(value));
    keep_answer_until_exit(value);
}
inline void answer_json_as_text(json_object* value) {
    cgi_writeback_webserver(kTextResponse, json_object_to_json_string(value));
    keep_answer_until_exit(value);
}

// The record's members in the table's order, as a JSON object answer.
template <typename Record>
void answer_fields(std::span<const JsonField> fields, const Record& record) {
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), fields, record);
    answer_json(answer.get());
}
