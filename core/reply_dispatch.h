// A module's reply dispatcher is a table of rows, one per reply type, made from the message
// declarations; and the bounded readings of reply payloads. Replies are untrusted input: a
// callback reads only whole records within the count it is given, texts within their fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "core/ipc.h"
#include "core/messages/catalog.h"
#include "core/response.h"
#include "platform/qvsock/qv_sock.h"

// A reply callback answers the request from the reply. It returns true when it wrote the
// response (or otherwise ended the exchange): the dispatcher then sets the callback-done flag,
// which ends the handler's wait. False leaves the flag alone: the handler keeps waiting and
// answers the error itself when the wait runs out. No callback sets the flag itself.
using ReplyCallback = bool (*)(int count, void* payload);

// One row: the reply type, the size of one record of its payload (the callback gets payload size
// / record size, so a reply shorter than one record gives count 0) and the callback.
struct ReplyRow {
    int type = 0;
    int record_size = 1;
    ReplyCallback callback = nullptr;
};

// The row of message M's reply (or of its second reply type).
template <DeclaredMessage M>
constexpr ReplyRow reply_row(ReplyCallback callback) {
    static_assert(M::kFacts.reply != kNoReply, "a message sent without waiting has no reply");
    return {M::kFacts.reply, static_cast<int>(sizeof(reply_record_t<M>)), callback};
}
template <DeclaredMessage M>
constexpr ReplyRow alt_reply_row(ReplyCallback callback) {
    static_assert(M::kFacts.alt_reply != kNoReply, "the message declares no second reply");
    return {M::kFacts.alt_reply, static_cast<int>(sizeof(reply_record_t<M>)), callback};
}

// The body of every reply dispatcher: a reply without payload is ignored, so is a type without a
// row (rows without a callback end the table). The flag is set after the callback, once: a
// callback that sends a message of its own (which clears the flag) still ends the wait.
inline void dispatch_reply(std::span<const ReplyRow> rows, const qv_msg_header* header,
                           void* payload) {
    if (!header || !payload)
        return;
    for (const ReplyRow& row : rows) {
        if (row.callback == nullptr || row.type != header->type)
            continue;
        if (row.callback(static_cast<int>(header->size / static_cast<uint32_t>(row.record_size)),
                         payload))
            g_callback_done = 1;
        return;
    }
}

// Record i of a reply of `count` records, copied out (payloads need not be aligned); nothing
// past the count.
template <typename Record>
std::optional<Record> reply_record(int count, const void* payload, int i) {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (payload == nullptr || i < 0 || i >= count)
        return std::nullopt;
    Record record;
    std::memcpy(&record, static_cast<const unsigned char*>(payload) + sizeof(Record) * i,
                sizeof(Record));
    return record;
}

// The first int32 of a reply of `words` words; fallback when there is none.
inline int32_t reply_first_int(int words, const void* payload, int32_t fallback) {
    return reply_record<int32_t>(words, payload, 0).value_or(fallback);
}

// A text field of a reply record, ended at its first NUL or at the field's end.
template <std::size_t N>
std::string reply_text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// A count announced by a reply, kept within [0, limit].
constexpr int clamp_count(int64_t count, int limit) {
    return static_cast<int>(std::clamp<int64_t>(count, 0, limit));
}

// A reply callback's end: the answer `write` makes of the reply's first record, or the error
// response of `error_kind` (kTextResponse, kJsonResponse) when the reply has no record; true
// either way (answered), so the handler writes nothing more.
template <typename Record, typename Write>
bool answer_first_record(int count, void* payload, int error_kind, Write write) {
    if (std::optional<Record> record = reply_record<Record>(count, payload, 0))
        write(*record);
    else
        cgi_error_to_webserver(error_kind);
    return true;
}
