// One row per message type. Waited messages get the reply type and payload layout their
// operation expects; messages sent without waiting are listed with kNoReply.
#include "tools/daemon_standin/answer_table.h"

#include <cstring>

namespace {

const std::vector<AnswerRow> kAnswerRows = {
    // type  reply  payload
    {1701, 6701, int32_words({0})},  // set time: payload present, not read
    {1711, kNoReply, {}},            // time changed
    {3265, 8265, int32_words({0})},  // push password to PoE cameras: result
    {3267, kNoReply, {}},            // PoE camera password notice
    {3485, kNoReply, {}},            // operation log record (kept)
    {3504, 8504, int32_words({0})},  // e-mail login: verdict, 0 = accepted
    {3505, kNoReply, {}},            // users changed
    {3509, kNoReply, {}},            // operation log record with channel mask (kept)
    {4000, kNoReply, {}},            // web language
};

}  // namespace

std::vector<uint8_t> int32_words(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> bytes(words.size() * sizeof(int32_t));
    size_t offset = 0;
    for (int32_t word : words) {
        std::memcpy(bytes.data() + offset, &word, sizeof(word));
        offset += sizeof(word);
    }
    return bytes;
}

std::span<const AnswerRow> answer_table() {
    return kAnswerRows;
}

const AnswerRow* find_answer(int32_t type) {
    for (const AnswerRow& row : kAnswerRows) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}
