// Building answers member by member, where a declared field table does not fit (names made at
// run time, members of several records), and copying text fields between records.
#pragma once

#include <json-c/json.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "core/json_array.h"

// {..., "key": value}.
inline void add_int(json_object* object, const char* key, int32_t value) {
    json_object_object_add(object, key, json_object_new_int(value));
}

// {..., "key": "text"} for a NUL-ended text.
inline void add_text(json_object* object, const char* key, const char* text) {
    json_object_object_add(object, key, json_object_new_string(text));
}

// {..., "key": "text"} for a text field of a record (a daemon reply's, for instance): the text
// ends at the field's first NUL or at its end.
template <std::size_t N>
void add_field_text(json_object* object, const char* key, const char (&field)[N]) {
    json_object_object_add(object, key, json_object_new_string_len(field, strnlen(field, N)));
}

// [v0, v1, ...] of the values.
inline json_object* int_list(std::span<const int32_t> values) {
    json_object* list = json_object_new_array();
    for (int32_t value : values) json_array_append(list, json_object_new_int(value));
    return list;
}

// Copies a text field into another, cut to the destination and always NUL-terminated (the rest
// of the destination zeroed); the source ends at its first NUL or at its field's end.
template <std::size_t N, std::size_t M>
void copy_text(char (&to)[N], const char (&from)[M]) {
    std::size_t length = std::min(strnlen(from, M), N - 1);
    std::memcpy(to, from, length);
    std::memset(to + length, 0, N - length);
}
