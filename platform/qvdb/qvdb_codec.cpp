// A record's stored body: a JSON object written and read with json-c, driven by the record's
// field table. Numbers keep their exact value (64-bit masks as unsigned, doubles with 17
// significant digits), texts are cut to their field, nested entries are stored only when set, as
// arrays of their index and values.
#include <cinttypes>
#include <cstring>

#include "platform/qvdb/qvdb_engine.h"

namespace qvdb {

namespace {

// The library's only calls of json-c's array functions, which abort the process when given
// anything but an array: a missing, null or wrongly typed value reads as an empty array here.
size_t array_size(json_object* value) {
    return json_object_is_type(value, json_type_array) ? json_object_array_length(value) : 0;
}
json_object* array_element(json_object* value, size_t index) {
    return index < array_size(value) ? json_object_array_get_idx(value, index) : nullptr;
}
// json-c's add takes over the element's reference. When the target is not an array, the element is
// released here instead, so it does not leak.
void array_append(json_object* array, json_object* element) {
    if (json_object_is_type(array, json_type_array))
        json_object_array_add(array, element);
    else
        json_object_put(element);
}

// Reads through memcpy, so a field is read at any offset of the record whatever its alignment; set
// is its counterpart.
template <class T>
T get(const void* base, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof value);
    return value;
}

template <class T>
void set(void* base, size_t offset, T value) {
    std::memcpy(static_cast<char*>(base) + offset, &value, sizeof value);
}

// Bytes of one element. A field of count 4 and size 16 has 4-byte elements; for RECORDS this is
// the size of one entry.
size_t element_size(const field_def& field) {
    return field.size / field.count;
}

// U32 goes through a 64-bit integer, so 4000000000 is stored as a positive number. U64 goes
// through json-c's unsigned integer, so masks above 2^63 keep their value. A kind that is not a
// number gives nullptr.
json_object* encode_number(const field_def& field, const void* at) {
    switch (field.kind) {
        case field_kind::I32:
            return json_object_new_int(get<int32_t>(at, 0));
        case field_kind::U32:
            return json_object_new_int64(get<uint32_t>(at, 0));
        case field_kind::I64:
            return json_object_new_int64(get<int64_t>(at, 0));
        case field_kind::U64:
            return json_object_new_uint64(get<uint64_t>(at, 0));
        case field_kind::F64:
            return json_object_new_double(get<double>(at, 0));
        case field_kind::U8:
            return json_object_new_int(get<uint8_t>(at, 0));
        default:
            return nullptr;
    }
}

// Each integer is read as 64 bits and narrowed by the cast. A stored 300 in a U8 field reads back
// as 44, and a stored -1 in a U32 field reads back as 4294967295.
void decode_number(const field_def& field, json_object* value, void* at) {
    switch (field.kind) {
        case field_kind::I32:
            return set(at, 0, static_cast<int32_t>(json_object_get_int64(value)));
        case field_kind::U32:
            return set(at, 0, static_cast<uint32_t>(json_object_get_int64(value)));
        case field_kind::I64:
            return set(at, 0, json_object_get_int64(value));
        case field_kind::U64:
            return set(at, 0, json_object_get_uint64(value));
        case field_kind::F64:
            return set(at, 0, json_object_get_double(value));
        case field_kind::U8:
            return set(at, 0, static_cast<uint8_t>(json_object_get_int64(value)));
        default:
            return;
    }
}

// An entry whose bytes are all zero counts as unset and is left out of the stored body.
bool all_zero(const void* at, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(at);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i])
            return false;
    }
    return true;
}

json_object* encode_field(const field_def& field, const void* record);

// Nested entries: the set ones only, each an array of its index and then the values of the
// entry's stored fields in declared order ([0, "08:00", "18:00", 1] for a schedule plan). Arrays
// rather than objects: a schedule has hundreds of entries, and a json-c object costs a hash
// table and a copy of every member name.
json_object* encode_entries(const field_def& field, const void* record) {
    const char* base = static_cast<const char*>(record) + field.offset;
    size_t size = element_size(field);
    // A count of 1 is a single nested record, stored as an object of its own fields rather than as
    // an entry array.
    if (field.count == 1)
        return encode_record(*field.element, base).release();
    json_object* list = json_object_new_array();
    for (uint32_t i = 0; i < field.count; ++i) {
        const char* entry = base + i * size;
        // Entries skipped here are absent from the array, and decode_entries leaves their bytes as
        // the record already holds them.
        if (all_zero(entry, size))
            continue;
        json_object* values = json_object_new_array();
        // Position 0 carries the entry's own index, so entries 3 and 7 are stored as [3, ...] and
        // [7, ...] with nothing for the entries between them.
        array_append(values, json_object_new_int(static_cast<int>(i)));
        for (const field_def& member : field.element->fields) {
            // PAD members encode to nullptr and take no position in the array; decode_entry relies
            // on this by skipping them too.
            if (json_object* value = encode_field(member, entry))
                array_append(values, value);
        }
        array_append(list, values);
    }
    return list;
}

json_object* encode_field(const field_def& field, const void* record) {
    const char* at = static_cast<const char*>(record) + field.offset;
    switch (field.kind) {
        case field_kind::PAD:
            return nullptr;
        case field_kind::TEXT:
            // At most size-1 characters, so that the stored text always fits back with its NUL.
            return json_object_new_string_len(at, static_cast<int>(strnlen(at, field.size - 1)));
        case field_kind::RECORDS:
            return encode_entries(field, record);
        default:
            break;
    }
    if (field.count == 1)
        return encode_number(field, at);
    json_object* list = json_object_new_array();
    for (uint32_t i = 0; i < field.count; ++i) {
        array_append(list, encode_number(field, at + i * element_size(field)));
    }
    return list;
}

void decode_field(const field_def& field, json_object* value, void* record);

// The values of an entry array after its index, in the order of the entry's stored fields; a
// shorter array leaves the last fields as they are.
void decode_entry(const layout_def& layout, json_object* values, char* entry) {
    size_t length = array_size(values);
    // Position 0 holds the index that decode_entries already read, so the values start at 1.
    size_t next = 1;
    for (const field_def& member : layout.fields) {
        // PAD fields took no position when encoded; skipping them keeps the later values matched
        // to their fields.
        if (member.kind == field_kind::PAD)
            continue;
        if (next >= length)
            return;
        decode_field(member, array_element(values, next++), entry);
    }
}

void decode_entries(const field_def& field, json_object* value, void* record) {
    char* base = static_cast<char*>(record) + field.offset;
    if (field.count == 1) {
        if (json_object_is_type(value, json_type_object))
            decode_record(*field.element, value, base);
        return;
    }
    if (!json_object_is_type(value, json_type_array))
        return;
    size_t size = element_size(field);
    size_t length = array_size(value);
    for (size_t n = 0; n < length; ++n) {
        json_object* entry = array_element(value, n);
        if (!json_object_is_type(entry, json_type_array) || array_size(entry) == 0)
            continue;
        // An entry whose index is negative, or not below count, is ignored. Two entries with the
        // same index both decode into the same bytes, and the later one wins.
        int64_t i = json_object_get_int64(array_element(entry, 0));
        if (i < 0 || i >= field.count)
            continue;
        decode_entry(*field.element, entry, base + i * size);
    }
}

void decode_field(const field_def& field, json_object* value, void* record) {
    char* at = static_cast<char*>(record) + field.offset;
    switch (field.kind) {
        case field_kind::PAD:
            return;
        case field_kind::TEXT: {
            // The whole field is cleared first, so a shorter text leaves no bytes of the old one
            // and always ends in NUL. A value with no text leaves the field empty.
            std::memset(at, 0, field.size);
            const char* text = json_object_get_string(value);
            size_t length = text ? static_cast<size_t>(json_object_get_string_len(value)) : 0;
            // A 6-character text in a field of size 4 keeps its first 3 characters.
            if (length > field.size - 1)
                length = field.size - 1;
            if (text)
                std::memcpy(at, text, length);
            return;
        }
        case field_kind::RECORDS:
            return decode_entries(field, value, record);
        default:
            break;
    }
    if (field.count == 1)
        return decode_number(field, value, at);
    // An array shorter than count sets its leading elements and leaves the rest unchanged. Extra
    // elements are ignored, and a value that is not an array changes nothing.
    if (!json_object_is_type(value, json_type_array))
        return;
    size_t length = array_size(value);
    for (uint32_t i = 0; i < field.count && i < length; ++i) {
        decode_number(field, array_element(value, i), at + i * element_size(field));
    }
}

// F64 also accepts an integer, because json-c parses 25 as an int rather than a double. Other
// kinds accept integers only, so 1.5 is refused.
bool is_number(json_object* value, field_kind kind) {
    if (kind == field_kind::F64)
        return json_object_is_type(value, json_type_double) ||
               json_object_is_type(value, json_type_int);
    return json_object_is_type(value, json_type_int);
}

std::string check_field(const field_def& field, json_object* value, const std::string& path);

// Checks an entry array against what decode_entries reads. The path names the position within the
// array, as name[2].member, not the entry's stored index.
std::string check_entries(const field_def& field, json_object* value, const std::string& path) {
    if (field.count == 1) {
        if (!json_object_is_type(value, json_type_object))
            return path + ": an object is expected";
        return check_body(*field.element, value);
    }
    if (!json_object_is_type(value, json_type_array))
        return path + ": an array of entries is expected";
    for (size_t n = 0; n < array_size(value); ++n) {
        json_object* entry = array_element(value, n);
        std::string at = path + "[" + std::to_string(n) + "]";
        json_object* index = array_element(entry, 0);
        if (!json_object_is_type(index, json_type_int) || json_object_get_int64(index) < 0 ||
            json_object_get_int64(index) >= field.count) {
            return at + ": an array of the entry's index below " + std::to_string(field.count) +
                   " and its values is expected";
        }
        size_t next = 1;
        for (const field_def& member : field.element->fields) {
            // An entry may carry fewer values than the layout has fields, matching decode_entry,
            // which leaves the last fields unchanged. PAD members take no position.
            if (member.kind == field_kind::PAD || next >= array_size(entry))
                continue;
            std::string problem =
                check_field(member, array_element(entry, next++), at + "." + member.name);
            if (!problem.empty())
                return problem;
        }
        // Leftover values mean the entry does not match the layout, so they are refused rather
        // than ignored.
        if (next < array_size(entry))
            return at + ": more values than the entry has fields";
    }
    return "";
}

std::string check_field(const field_def& field, json_object* value, const std::string& path) {
    switch (field.kind) {
        case field_kind::PAD:
            // The encoder never stores PAD fields, so a body that names one is refused.
            return path + ": reserved bytes are not stored";
        case field_kind::TEXT:
            return json_object_is_type(value, json_type_string) ? ""
                                                                : path + ": a text is expected";
        case field_kind::RECORDS:
            return check_entries(field, value, path);
        default:
            break;
    }
    if (field.count == 1)
        return is_number(value, field.kind) ? "" : path + ": a number is expected";
    // Decoding ignores extra elements, but a number array longer than count is refused here.
    if (!json_object_is_type(value, json_type_array) || array_size(value) > field.count) {
        return path + ": an array of at most " + std::to_string(field.count) +
               " numbers is expected";
    }
    for (size_t n = 0; n < array_size(value); ++n) {
        if (!is_number(array_element(value, n), field.kind))
            return path + ": numbers are expected";
    }
    return "";
}

}  // namespace

// Linear search by name over the layout; nullptr when the layout has no such field.
const field_def* find_field(const layout_def& layout, std::string_view name) {
    for (const field_def& field : layout.fields) {
        if (name == field.name)
            return &field;
    }
    return nullptr;
}

// Fields named skip1 or skip2 (either may be null) are left out, as are fields that encode to
// nullptr, such as PAD. json_object_object_add takes over each value's reference.
json_ptr encode_record(const layout_def& layout, const void* record, const char* skip1,
                       const char* skip2) {
    json_ptr body(json_object_new_object());
    for (const field_def& field : layout.fields) {
        if ((skip1 && std::strcmp(field.name, skip1) == 0) ||
            (skip2 && std::strcmp(field.name, skip2) == 0)) {
            continue;
        }
        if (json_object* value = encode_field(field, record))
            json_object_object_add(body.get(), field.name, value);
    }
    return body;
}

// json-c keeps the returned text inside the body object, so it is copied into the std::string
// while the body still lives. The output has no added whitespace and no escaped slashes.
std::string body_text(json_object* body) {
    return json_object_to_json_string_ext(body,
                                          JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
}

// Only fields present in the body are written; absent ones keep whatever the record already holds.
// Members that name no field are ignored.
void decode_record(const layout_def& layout, json_object* body, void* record) {
    for (const field_def& field : layout.fields) {
        json_object* value = nullptr;
        if (json_object_object_get_ex(body, field.name, &value))
            decode_field(field, value, record);
    }
}

json_ptr parse_body(const char* text, size_t length) {
    if (!text)
        return nullptr;
    json_tokener* tokener = json_tokener_new();
    if (!tokener)
        return nullptr;
    // Reads at most length bytes. Any tokener state other than success, including an object cut
    // short, makes the text unreadable, and a value that parses but is not an object is refused
    // too.
    json_ptr body(json_tokener_parse_ex(tokener, text, static_cast<int>(length)));
    bool complete = json_tokener_get_error(tokener) == json_tokener_success;
    json_tokener_free(tokener);
    if (!complete || !json_object_is_type(body.get(), json_type_object))
        return nullptr;
    return body;
}

// Returns the first problem as a message, or an empty string when every member names a known field
// holding a value of its kind. Fields absent from the body are not required.
std::string check_body(const layout_def& layout, json_object* body) {
    if (!json_object_is_type(body, json_type_object))
        return "a JSON object is expected";
    json_object_object_foreach(body, name, value) {
        const field_def* field = find_field(layout, name);
        if (!field)
            return std::string("no field ") + name + " in " + layout.name;
        std::string problem = check_field(*field, value, name);
        if (!problem.empty())
            return problem;
    }
    return "";
}

}  // namespace qvdb
