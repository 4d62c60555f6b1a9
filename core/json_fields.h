// Declared field tables: one row per JSON member bound to a field of a fixed-size record, read
// and written by one set of routines so that every request and answer follows the same rules:
//   - an integer member is read with json-c's integer conversion: an absent member reads 0, a
//     string holding digits reads as its number;
//   - a text member is copied as printf "%s" would render it, so an absent member becomes the
//     text "(null)", cut to the row's width minus one and always NUL-terminated;
//   - a 64-bit integer member (a channel mask) is read with json-c's unsigned conversion;
//   - a custom row (a schedule, a list) converts its field with the row's own functions;
//   - an object row ("alarm": {...}) checks a member that is an object by a table of its own
//     (the handler decodes the object with that table);
//   - an answer lists the rows in the table's order;
//   - a secret row (a password, a password digest) never leaves the recorder: an answer shows
//     kSecretPlaceholder in place of a stored secret ("" when none is stored), and a request
//     that sends the placeholder back keeps the stored secret (decoding leaves the field as it
//     is; a setter that decodes into a fresh record copies it with json_keep_stored_secrets).
// Values the host applies are checked by the rows as well: a text may have to be an address, a
// netmask, a clock time or a channel selection, an integer may have to lie below a count the
// recorder keeps in its parameters (a channel below "max_cameras").
#pragma once

#include <json-c/json.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

enum class JsonFieldType { Int, Text, U64, Custom };

// What an answer shows in place of a stored secret.
inline constexpr char kSecretPlaceholder[] = "********";
// The form a present text member must have (the empty text passes unless the row is non_empty:
// pages send "" for a value that is not set).
enum class JsonTextForm {
    Any,
    Ipv4Address,       // a dotted quad, as inet_pton reads it
    Ipv4Netmask,       // a dotted quad whose one bits all come first, at least one of them
    Ipv6Address,       // as inet_pton reads it
    Ipv6Prefix,        // a prefix length in decimal, 0 to 128
    ClockTime,         // "H:MM" or "HH:MM" from 00:00 to 24:00
    ChannelSelection,  // "0" and "1" only, character n for channel n, at most 64 of them
};

// True when the text has the form (the empty text counts as having every form).
bool json_text_has_form(const char* text, JsonTextForm form);
// The form's name in the API reference and in refusals ("IPv4 address", ...); "" for Any.
const char* json_text_form_name(JsonTextForm form);

// A custom row's conversions of its field: decode returns -1 when the member cannot fill it
// (the request then fails its check).
using JsonFieldEncoder = json_object* (*)(const void* field);
using JsonFieldDecoder = int (*)(json_object* member, void* field);

struct JsonField {
    const char* key = nullptr;
    JsonFieldType type = JsonFieldType::Int;
    std::size_t offset = 0;  // of the field in its record
    std::size_t width = 0;   // bytes a text copy may fill, NUL included (the field or less)
    bool required = false;   // a check fails when the member is absent
    int min = INT_MIN;       // a check fails when an integer member reads outside [min, max]
    int max = INT_MAX;
    bool non_empty = false;                 // a check fails when a text member is the empty text
    bool secret = false;                    // answered as kSecretPlaceholder, kept when sent back
    JsonTextForm form = JsonTextForm::Any;  // a check fails when a text member lacks the form
    // A check fails when an integer member is not below this named parameter of the
    // configuration database (read with its default), e.g. a channel below "max_cameras".
    const char* below_parameter = nullptr;
    int parameter_default = 0;
    JsonFieldEncoder encode = nullptr;  // custom rows only
    JsonFieldDecoder decode = nullptr;
    // An object row: the table its object member is checked by (a custom row of no width).
    std::span<const JsonField> members{};

    // The same row, required and (for an integer) limited to [low, high].
    constexpr JsonField required_in(int low, int high) const {
        JsonField row = *this;
        row.required = true;
        row.min = low;
        row.max = high;
        return row;
    }
    constexpr JsonField required_present() const { return required_in(INT_MIN, INT_MAX); }
    // The same text row, required and not empty.
    constexpr JsonField required_non_empty() const {
        JsonField row = required_present();
        row.non_empty = true;
        return row;
    }
    // The same text (or custom) row holding a secret.
    constexpr JsonField as_secret() const {
        JsonField row = *this;
        row.secret = true;
        return row;
    }
    // The same row, limited to [low, high] when present (not required).
    constexpr JsonField limited_to(int low, int high) const {
        JsonField row = *this;
        row.min = low;
        row.max = high;
        return row;
    }
    // The same text row, whose present member must have the form.
    constexpr JsonField in_form(JsonTextForm wanted) const {
        JsonField row = *this;
        row.form = wanted;
        return row;
    }
    // The same integer row, whose present member must lie below the named parameter.
    constexpr JsonField below(const char* parameter, int fallback) const {
        JsonField row = *this;
        row.below_parameter = parameter;
        row.parameter_default = fallback;
        return row;
    }
    // The same text row copying at most width - 1 characters (a buffer narrower than the field).
    constexpr JsonField cut_to(std::size_t narrower) const {
        JsonField row = *this;
        row.width = std::min(width, narrower);
        return row;
    }
};

template <typename Member>
constexpr JsonField json_int_row(const char* key, std::size_t offset) {
    static_assert(std::is_same_v<Member, int32_t>, "integer rows bind int32 fields");
    return JsonField{key, JsonFieldType::Int, offset, sizeof(int32_t)};
}

template <typename Member>
constexpr JsonField json_text_row(const char* key, std::size_t offset) {
    static_assert(std::is_array_v<Member> && std::is_same_v<std::remove_extent_t<Member>, char>,
                  "text rows bind char arrays");
    return JsonField{key, JsonFieldType::Text, offset, sizeof(Member)};
}

template <typename Member>
constexpr JsonField json_u64_row(const char* key, std::size_t offset) {
    static_assert(std::is_same_v<Member, uint64_t>, "64-bit rows bind uint64 fields");
    return JsonField{key, JsonFieldType::U64, offset, sizeof(uint64_t)};
}

template <typename Member>
constexpr JsonField json_custom_row(const char* key, std::size_t offset, JsonFieldEncoder encode,
                                    JsonFieldDecoder decode) {
    JsonField row{key, JsonFieldType::Custom, offset, sizeof(Member)};
    row.encode = encode;
    row.decode = decode;
    return row;
}

// A member that is an object checked by its own table ("alarm": {"id", "enable", ...}); the
// row itself decodes and answers nothing.
constexpr JsonField json_object_row(const char* key, std::span<const JsonField> members) {
    JsonField row{key, JsonFieldType::Custom};
    row.members = members;
    return row;
}

// Rows named by record type and field: offset, width and the field's C type come from the
// record itself, so a table cannot drift from the struct.
#define JSON_INT_FIELD(Record, field, key) \
    json_int_row<decltype(Record::field)>(key, offsetof(Record, field))
#define JSON_TEXT_FIELD(Record, field, key) \
    json_text_row<decltype(Record::field)>(key, offsetof(Record, field))
#define JSON_U64_FIELD(Record, field, key) \
    json_u64_row<decltype(Record::field)>(key, offsetof(Record, field))
// A text field holding a secret (see the rules above).
#define JSON_SECRET_FIELD(Record, field, key) JSON_TEXT_FIELD(Record, field, key).as_secret()
// A field converted by its own functions (for instance a schedule inside a page's record).
#define JSON_CUSTOM_FIELD(Record, field, key, encode, decode) \
    json_custom_row<decltype(Record::field)>(key, offsetof(Record, field), encode, decode)

// One table made of several, in the order given (answers share runs of rows).
template <std::size_t... N>
constexpr auto join_fields(const std::array<JsonField, N>&... parts) {
    std::array<JsonField, (N + ...)> all{};
    std::size_t next = 0;
    ((std::copy(parts.begin(), parts.end(), all.begin() + next), next += N), ...);
    return all;
}

// The system's reading of single members (see the rules above).
int json_member_int(json_object* object, const char* key);
void json_member_text(json_object* object, const char* key, char* out, std::size_t size);
bool json_member_present(json_object* object, const char* key);

// What decoding does with a row whose member is absent.
enum class JsonAbsent {
    Default,  // integer 0, text "(null)"
    Keep,     // the field keeps what the record held
};

// Low-level forms on raw record bytes; every row must lie within record_size (a row that does
// not is skipped, never written). Decoding returns -1 when a custom row refused its member
// (the other rows are decoded all the same; the first such row's rule is noted as the reason
// the request is refused), else 0.
int json_decode_record(json_object* object, std::span<const JsonField> fields, void* record,
                       std::size_t record_size, JsonAbsent absent);
void json_encode_record(json_object* answer, std::span<const JsonField> fields, const void* record,
                        std::size_t record_size);

// Decodes the request object into the record by the table.
template <typename Record>
int json_decode_fields(json_object* object, std::span<const JsonField> fields, Record& record,
                       JsonAbsent absent = JsonAbsent::Default) {
    static_assert(std::is_trivially_copyable_v<Record>);
    return json_decode_record(object, fields, &record, sizeof(Record), absent);
}

// Adds the table's members, in its order, from the record to the answer object.
template <typename Record>
void json_encode_fields(json_object* answer, std::span<const JsonField> fields,
                        const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>);
    json_encode_record(answer, fields, &record, sizeof(Record));
}

// True when the member is a secret sent back as the placeholder an answer showed.
bool json_member_is_placeholder(json_object* object, const char* key);

// For each secret row whose member is the placeholder, copies the field from `stored` into
// `record` (a setter that decoded its request into a fresh record keeps the stored secrets).
void json_keep_secrets(json_object* object, std::span<const JsonField> fields, void* record,
                       const void* stored, std::size_t record_size);
template <typename Record>
void json_keep_stored_secrets(json_object* object, std::span<const JsonField> fields,
                              Record& record, const Record& stored) {
    static_assert(std::is_trivially_copyable_v<Record>);
    json_keep_secrets(object, fields, &record, &stored, sizeof(Record));
}
// The TCP and UDP port numbers a host can listen on or reach.
inline constexpr int kFirstPort = 1;
inline constexpr int kLastPort = 65535;

// 0 when every required member is present, every member that is present has its row's type
// (below), every integer member reads within its row's range (and below its parameter), no
// non-empty text is empty and every text has its row's form; -1 at the first row that fails (rows
// are tested in table order). A failure notes the row's rule (json_field_rule) as the reason the
// request is refused.
//   integer and 64-bit rows: a JSON integer, or a string holding one (json-c reads its number),
//     or an array (read as 0: the row requires a list its handler reads on its own);
//   text rows: a string or a number (copied as json-c renders it);
//   custom rows: whatever their decoder accepts (checked when decoding);
//   object rows: an object whose members pass the row's table (the reason then names the row
//     and the member's rule: "alarm: id: 0..15 required").
int json_check_fields(json_object* object, std::span<const JsonField> fields);
// The first row of the table whose check fails, or null.
const JsonField* json_failed_field(json_object* object, std::span<const JsonField> fields);
// True when a present member has the type its row takes.
bool json_member_type_fits(json_object* member, JsonFieldType type);

// A row's rule as an answer names it: "chnid: 0..63 required", "name: a text, not empty,
// required". Every check a row declares is named here, so a request refused by any of them
// says which.
std::string json_field_rule(const JsonField& row);
