// What the stand-in answers to each message type when no test rule says otherwise.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

constexpr int32_t kNoReply = 0;

struct AnswerRow {
    int32_t type;                  // message type received
    int32_t reply_type;            // reply sent back, or kNoReply (accepted without an answer)
    std::vector<uint8_t> payload;  // reply payload
};

// Little-endian int32 words, the payload of most status replies.
std::vector<uint8_t> int32_words(std::initializer_list<int32_t> words);

std::span<const AnswerRow> answer_table();
// The row of a message type, or null for a type the table does not know (accepted silently).
const AnswerRow* find_answer(int32_t type);
