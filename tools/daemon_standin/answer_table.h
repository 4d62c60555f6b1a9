// What the stand-in answers to each message type when no test rule says otherwise.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

constexpr int32_t kNoReply = 0;

// Builds a reply payload that depends on the message (or on what the stand-in keeps, such as
// kept_oplog_records()).
using AnswerBuilder = std::vector<uint8_t> (*)(std::span<const uint8_t> message_payload);

struct AnswerRow {
    int32_t type;                   // message type received
    int32_t reply_type;             // reply sent back, or kNoReply (accepted without an answer)
    std::vector<uint8_t> payload;   // reply payload
    AnswerBuilder build = nullptr;  // when set, builds the payload instead
};

// Little-endian int32 words, the payload of most status replies.
std::vector<uint8_t> int32_words(std::initializer_list<int32_t> words);

// The operation log records received so far (672 bytes each, time of arrival stamped).
std::vector<std::vector<uint8_t>> kept_oplog_records();

std::span<const AnswerRow> answer_table();
// The row of a message type, or null for a type the table does not know (accepted silently).
const AnswerRow* find_answer(int32_t type);
