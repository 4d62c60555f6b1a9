/*
 * Gathers every area's answer rows into one shared table while static objects are built, then
 * finds a row by message type.
 */
#include "tools/daemon_standin/answer_table.h"

#include <cstring>

namespace {

// Filled by the areas' AnswerRows before main runs; read-only afterwards.
std::vector<AnswerRow>& rows() {
    // Function-local static, so it exists before any other file's AnswerRows appends to it.
    static std::vector<AnswerRow> table;
    return table;
}

}  // namespace

AnswerRows::AnswerRows(std::initializer_list<AnswerRow> area_rows) {
    rows().insert(rows().end(), area_rows.begin(), area_rows.end());
}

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
    return rows();
}

const AnswerRow* find_answer(int32_t type) {
    for (const AnswerRow& row : rows()) {
        // Linear scan; for a duplicated type the earliest-added row wins.
        if (row.type == type)
            return &row;
    }
    return nullptr;
}
