#include "core/json_fields.h"

#include <cstdio>
#include <cstring>

namespace {

json_object* member_of(json_object* object, const char* key) {
    // A member whose value is JSON null reads as absent, as json_object_object_get reports it.
    return object ? json_object_object_get(object, key) : nullptr;
}

bool row_fits(const JsonField& row, std::size_t record_size) {
    return row.width > 0 && row.offset <= record_size && row.width <= record_size - row.offset;
}

void store_int(unsigned char* field, int32_t value) {
    std::memcpy(field, &value, sizeof value);
}

int32_t load_int(const unsigned char* field) {
    int32_t value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

uint64_t load_u64(const unsigned char* field) {
    uint64_t value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

// Decodes one present-or-absent member into its field; -1 when a custom row refuses it.
int decode_row(json_object* object, const JsonField& row, unsigned char* field) {
    switch (row.type) {
        case JsonFieldType::Int:
            store_int(field, json_member_int(object, row.key));
            return 0;
        case JsonFieldType::Text:
            json_member_text(object, row.key, reinterpret_cast<char*>(field), row.width);
            return 0;
        case JsonFieldType::U64: {
            uint64_t value = json_object_get_uint64(member_of(object, row.key));
            std::memcpy(field, &value, sizeof value);
            return 0;
        }
        case JsonFieldType::Custom:
            return row.decode ? row.decode(member_of(object, row.key), field) : 0;
    }
    return 0;
}

json_object* encode_row(const JsonField& row, const unsigned char* field) {
    if (row.secret)
        return json_object_new_string(field[0] != 0 ? kSecretPlaceholder : "");
    switch (row.type) {
        case JsonFieldType::Int:
            return json_object_new_int(load_int(field));
        case JsonFieldType::Text: {
            // A stored text that fills its whole field without a NUL still ends at the field.
            const char* text = reinterpret_cast<const char*>(field);
            return json_object_new_string_len(text, static_cast<int>(strnlen(text, row.width)));
        }
        case JsonFieldType::U64:
            return json_object_new_uint64(load_u64(field));
        case JsonFieldType::Custom:
            return row.encode ? row.encode(field) : nullptr;
    }
    return nullptr;
}

}  // namespace

int json_member_int(json_object* object, const char* key) {
    return json_object_get_int(member_of(object, key));
}

void json_member_text(json_object* object, const char* key, char* out, std::size_t size) {
    if (!out || size == 0)
        return;
    const char* text = json_object_get_string(member_of(object, key));
    std::snprintf(out, size, "%s", text ? text : "(null)");
}

bool json_member_present(json_object* object, const char* key) {
    return member_of(object, key) != nullptr;
}

bool json_member_is_placeholder(json_object* object, const char* key) {
    json_object* member = member_of(object, key);
    return json_object_is_type(member, json_type_string) &&
           std::strcmp(json_object_get_string(member), kSecretPlaceholder) == 0;
}

void json_keep_secrets(json_object* object, std::span<const JsonField> fields, void* record,
                       const void* stored, std::size_t record_size) {
    for (const JsonField& row : fields) {
        if (row.secret && row_fits(row, record_size) && json_member_is_placeholder(object, row.key))
            std::memcpy(static_cast<unsigned char*>(record) + row.offset,
                        static_cast<const unsigned char*>(stored) + row.offset, row.width);
    }
}

int json_decode_record(json_object* object, std::span<const JsonField> fields, void* record,
                       std::size_t record_size, JsonAbsent absent) {
    auto* bytes = static_cast<unsigned char*>(record);
    int result = 0;
    for (const JsonField& row : fields) {
        if (!row_fits(row, record_size))
            continue;
        if (absent == JsonAbsent::Keep && !json_member_present(object, row.key))
            continue;
        if (row.secret && json_member_is_placeholder(object, row.key))
            continue;
        if (decode_row(object, row, bytes + row.offset) != 0)
            result = -1;
    }
    return result;
}

void json_encode_record(json_object* answer, std::span<const JsonField> fields, const void* record,
                        std::size_t record_size) {
    const auto* bytes = static_cast<const unsigned char*>(record);
    for (const JsonField& row : fields) {
        if (!row_fits(row, record_size))
            continue;
        // Row keys are texts of the static tables: json-c keeps the pointer instead of a copy.
        json_object_object_add_ex(answer, row.key, encode_row(row, bytes + row.offset),
                                  JSON_C_OBJECT_KEY_IS_CONSTANT);
    }
}

int json_check_fields(json_object* object, std::span<const JsonField> fields) {
    for (const JsonField& row : fields) {
        json_object* member = member_of(object, row.key);
        if (!member) {
            if (row.required)
                return -1;
            continue;
        }
        if (row.non_empty && row.type == JsonFieldType::Text) {
            const char* text = json_object_get_string(member);
            if (!text || text[0] == '\0')
                return -1;
        }
        if (row.type != JsonFieldType::Int)
            continue;
        int value = json_object_get_int(member);
        if (value < row.min || value > row.max)
            return -1;
    }
    return 0;
}
