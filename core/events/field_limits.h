// Small forms of the declared field tables that the event pages share.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "core/json_fields.h"

// The same row limited to [low, high] when present (an absent member reads 0, which must then lie
// in the range for the request to make sense).
constexpr JsonField within(JsonField row, int low, int high) {
    row.min = low;
    row.max = high;
    return row;
}

// A table without the row of `key`.
template <std::size_t N>
constexpr std::array<JsonField, N - 1> without(const std::array<JsonField, N>& rows,
                                               std::string_view key) {
    std::array<JsonField, N - 1> kept{};
    std::size_t next = 0;
    for (const JsonField& row : rows) {
        if (std::string_view(row.key) != key && next < kept.size())
            kept[next++] = row;
    }
    return kept;
}

// A stored text field as a JSON string, ended at its first NUL or at the field's end.
template <std::size_t N>
json_object* json_field_text(const char (&field)[N]) {
    return json_object_new_string_len(field, static_cast<int>(strnlen(field, N)));
}
