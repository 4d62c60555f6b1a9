// What the stand-in answers to each message type when no test rule says otherwise. Each area
// keeps its rows in answers/<area>.cpp, made from the message declarations:
//
//   const AnswerRows kNetworkAnswers{
//       answer<set_time_msg>(int32_words({0})),  // reply type and payload from the declaration
//       accept<time_changed_msg>(),              // sent without waiting: recorded only
//   };
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "core/messages/catalog.h"

// Builds a reply payload that depends on the message (or on what the stand-in keeps, such as
// kept_oplog_records()).
using AnswerBuilder = std::vector<uint8_t> (*)(std::span<const uint8_t> message_payload);
// Builds a stream of replies (a download's pieces), sent in order; `mode` is the variant a test
// rule names ("mode=<word>"), empty by default.
using StreamBuilder = std::vector<std::vector<uint8_t>> (*)(
    std::span<const uint8_t> message_payload, std::string_view mode);

// Takes note of a message that changes what the stand-in keeps (a camera added).
using MessageNote = void (*)(std::span<const uint8_t> message_payload);

struct AnswerRow {
    int32_t type;                    // message type received
    int32_t reply_type;              // reply sent back, or kNoReply (accepted without an answer)
    std::vector<uint8_t> payload;    // reply payload
    AnswerBuilder build = nullptr;   // when set, builds the payload instead
    StreamBuilder stream = nullptr;  // when set, builds every reply instead
    MessageNote note = nullptr;      // when set, called with every message of the type
};

// The answer to a declared waited message: its reply type with this payload (or built).
template <DeclaredMessage M>
AnswerRow answer(std::vector<uint8_t> payload, AnswerBuilder build = nullptr) {
    static_assert(M::kFacts.reply != kNoReply, "a message sent without waiting gets no answer");
    return {M::kFacts.type, M::kFacts.reply, std::move(payload), build};
}
template <DeclaredMessage M>
AnswerRow answer_built(AnswerBuilder build) {
    return answer<M>({}, build);
}
// The answer to a declared waited message as several replies of its reply type.
template <DeclaredMessage M>
AnswerRow answer_stream(StreamBuilder stream) {
    static_assert(M::kFacts.reply != kNoReply, "a message sent without waiting gets no answer");
    return {M::kFacts.type, M::kFacts.reply, {}, nullptr, stream};
}
// A declared message sent without waiting: recorded, never answered; `note` (when given) is
// called with its payload, for state the stand-in keeps.
template <DeclaredMessage M>
AnswerRow accept(MessageNote note = nullptr) {
    static_assert(M::kFacts.reply == kNoReply, "a waited message needs an answer");
    return {M::kFacts.type, kNoReply, {}, nullptr, nullptr, note};
}


// An area's rows, added to the table when the program starts.
class AnswerRows {
  public:
    AnswerRows(std::initializer_list<AnswerRow> rows);
};

// Little-endian int32 words, the payload of most status replies.
std::vector<uint8_t> int32_words(std::initializer_list<int32_t> words);
// The bytes of a plain record.
template <typename Record>
std::vector<uint8_t> record_bytes(const Record& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(bytes, bytes + sizeof record);
}

// A received payload as the declared message (zeros past a short payload).
template <typename M>
M payload_as(std::span<const uint8_t> payload) {
    M message{};
    std::memcpy(&message, payload.data(), std::min(payload.size(), sizeof message));
    return message;
}

// The operation log records received so far (672 bytes each, time of arrival stamped).
std::vector<std::vector<uint8_t>> kept_oplog_records();

std::span<const AnswerRow> answer_table();
// The row of a message type, or null for a type the table does not know (accepted silently).
const AnswerRow* find_answer(int32_t type);
