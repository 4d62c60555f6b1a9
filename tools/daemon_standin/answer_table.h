// What the stand-in answers to each message type when no test rule says otherwise. Each area
// keeps its rows in answers/<area>.cpp, made from the message declarations:
//
//   const AnswerRows kNetworkAnswers{
//       answer<set_time_msg>(int32_words({0})),  // reply type and payload from the declaration
//       accept<time_changed_msg>(),              // sent without waiting: recorded only
//   };
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "core/messages/catalog.h"

// Builds a reply payload that depends on the message (or on what the stand-in keeps, such as
// kept_oplog_records()).
using AnswerBuilder = std::vector<uint8_t> (*)(std::span<const uint8_t> message_payload);

struct AnswerRow {
    int32_t type;                   // message type received
    int32_t reply_type;             // reply sent back, or kNoReply (accepted without an answer)
    std::vector<uint8_t> payload;   // reply payload
    AnswerBuilder build = nullptr;  // when set, builds the payload instead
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
// A declared message sent without waiting: recorded, never answered.
template <DeclaredMessage M>
AnswerRow accept() {
    static_assert(M::kFacts.reply == kNoReply, "a waited message needs an answer");
    return {M::kFacts.type, kNoReply, {}};
}

// The same, with an action the stand-in takes when it receives the message (what the daemon
// would do: delete a file...); the builder's result is not used.
template <DeclaredMessage M>
AnswerRow accept_with(AnswerBuilder act) {
    static_assert(M::kFacts.reply == kNoReply, "a waited message needs an answer");
    return {M::kFacts.type, kNoReply, {}, act};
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

// The operation log records received so far (672 bytes each, time of arrival stamped).
std::vector<std::vector<uint8_t>> kept_oplog_records();

std::span<const AnswerRow> answer_table();
// The row of a message type, or null for a type the table does not know (accepted silently).
const AnswerRow* find_answer(int32_t type);
