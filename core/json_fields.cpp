/*
 * Moves JSON members into and out of fixed-size records by byte offset, following field tables,
 * and checks requests against those tables. json_decode_record and json_encode_record walk the
 * rows through decode_row and encode_row. json_check_fields reaches json_failed_field and then
 * row_fails, which tests type, then range or form, and recurses into object rows. A failure is
 * turned into a refusal reason by json_field_rule through cgi_refuse_request.
 */
#include "core/json_fields.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "frontend/request_outcome.h"
#include "platform/qvdb/qvdb.h"

namespace {

json_object* member_of(json_object* object, const char* key) {
    // A member whose value is JSON null reads as absent, as json_object_object_get reports it.
    return object ? json_object_object_get(object, key) : nullptr;
}

// Testing offset first keeps record_size - offset from wrapping. Example: size 16, offset 12,
// width 8 fails because 8 > 4. A zero-width row, such as an object row, is never decoded or
// encoded.
bool row_fits(const JsonField& row, std::size_t record_size) {
    return row.width > 0 && row.offset <= record_size && row.width <= record_size - row.offset;
}

// memcpy lets a field sit at any offset without alignment or aliasing requirements.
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
    // An absent Int member stores json_member_int's reading and an absent Text member stores
    // "(null)" cut to row.width. A custom row without a decoder accepts anything.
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
    // Only the first stored byte decides: any stored text answers the placeholder and an empty
    // field answers "". The test runs before the type switch, so a custom secret row answers a
    // string too.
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
            // A custom row without an encoder adds its key with a null value.
            return row.encode ? row.encode(field) : nullptr;
    }
    return nullptr;
}

bool is_ipv4_address(const char* text) {
    in_addr address{};
    return inet_pton(AF_INET, text, &address) == 1;
}

// One bits first, then zero bits, at least one one bit.
bool is_ipv4_netmask(const char* text) {
    in_addr address{};
    if (inet_pton(AF_INET, text, &address) != 1)
        return false;
    uint32_t mask = ntohl(address.s_addr);
    uint32_t zeros = ~mask;
    return mask != 0 && (zeros & (zeros + 1)) == 0;
}

bool is_ipv6_address(const char* text) {
    in6_addr address{};
    return inet_pton(AF_INET6, text, &address) == 1;
}

// The number of a text of one to three digits; -1 for any other text.
int small_decimal(std::string_view text) {
    // Three digits at most keeps the value below 1000, so it cannot overflow. "007" reads 7, while
    // "" and "-1" read -1.
    if (text.empty() || text.size() > 3)
        return -1;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool is_decimal_up_to(std::string_view text, int limit) {
    int value = small_decimal(text);
    return value >= 0 && value <= limit;
}

// "H:MM" or "HH:MM", 00:00 to 24:00.
bool is_clock_time(std::string_view text) {
    std::size_t colon = text.find(':');
    // The colon must be at index 1 or 2 with exactly two characters after it. "9:05" and "24:00"
    // pass; "24:01", "123:00" and "9:5" fail.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return false;
    int hours = small_decimal(text.substr(0, colon));
    int minutes = small_decimal(text.substr(colon + 1));
    if (hours < 0 || minutes < 0 || minutes > 59)
        return false;
    return hours < 24 || (hours == 24 && minutes == 0);
}

bool is_channel_selection(std::string_view text) {
    return text.size() <= 64 && text.find_first_not_of("01") == std::string_view::npos;
}

bool integer_fits(const JsonField& row, int value) {
    if (value < row.min || value > row.max)
        return false;
    if (row.below_parameter == nullptr)
        return true;
    // The parameter is read from the configuration database on every check, and the bound is
    // strict. With max_cameras 16, channel 15 passes and 16 fails.
    return value < get_param_int(kConfigDbPath, row.below_parameter, row.parameter_default);
}

bool text_fits(const JsonField& row, const char* text) {
    // A present member with no string reading passes only a row that is neither non_empty nor
    // given a form.
    if (!text)
        return !row.non_empty && row.form == JsonTextForm::Any;
    if (row.non_empty && text[0] == '\0')
        return false;
    return json_text_has_form(text, row.form);
}

}  // namespace

bool json_text_has_form(const char* text, JsonTextForm form) {
    if (text == nullptr)
        return false;
    // The empty text has every form. non_empty is enforced separately in text_fits.
    if (text[0] == '\0')
        return true;
    switch (form) {
        case JsonTextForm::Any:
            return true;
        case JsonTextForm::Ipv4Address:
            return is_ipv4_address(text);
        case JsonTextForm::Ipv4Netmask:
            return is_ipv4_netmask(text);
        case JsonTextForm::Ipv6Address:
            return is_ipv6_address(text);
        case JsonTextForm::Ipv6Prefix:
            return is_decimal_up_to(text, 128);
        case JsonTextForm::ClockTime:
            return is_clock_time(text);
        case JsonTextForm::ChannelSelection:
            return is_channel_selection(text);
    }
    return false;
}

const char* json_text_form_name(JsonTextForm form) {
    switch (form) {
        case JsonTextForm::Any:
            return "";
        case JsonTextForm::Ipv4Address:
            return "IPv4 address";
        case JsonTextForm::Ipv4Netmask:
            return "IPv4 netmask";
        case JsonTextForm::Ipv6Address:
            return "IPv6 address";
        case JsonTextForm::Ipv6Prefix:
            return "IPv6 prefix length 0..128";
        case JsonTextForm::ClockTime:
            return "time 00:00..24:00";
        case JsonTextForm::ChannelSelection:
            return "channel selection of 0 and 1";
    }
    return "";
}

int json_member_int(json_object* object, const char* key) {
    return json_object_get_int(member_of(object, key));
}

void json_member_text(json_object* object, const char* key, char* out, std::size_t size) {
    if (!out || size == 0)
        return;
    const char* text = json_object_get_string(member_of(object, key));
    // snprintf cuts to size - 1 and always writes the NUL. A numeric member is copied as json-c
    // renders it, so 12 becomes "12".
    std::snprintf(out, size, "%s", text ? text : "(null)");
}

bool json_member_present(json_object* object, const char* key) {
    return member_of(object, key) != nullptr;
}

bool json_member_is_placeholder(json_object* object, const char* key) {
    json_object* member = member_of(object, key);
    // Only a string member equal to the placeholder counts. A number or any other text replaces
    // the secret.
    return json_object_is_type(member, json_type_string) &&
           std::strcmp(json_object_get_string(member), kSecretPlaceholder) == 0;
}

void json_keep_secrets(json_object* object, std::span<const JsonField> fields, void* record,
                       const void* stored, std::size_t record_size) {
    for (const JsonField& row : fields) {
        // The whole row width is copied from stored, including bytes after the NUL.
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
        // Under Keep an absent member leaves the record's bytes untouched. A placeholder secret is
        // always left untouched.
        if (absent == JsonAbsent::Keep && !json_member_present(object, row.key))
            continue;
        if (row.secret && json_member_is_placeholder(object, row.key))
            continue;
        // Later rows are still decoded after a refusal, but only the first refusing row's rule
        // becomes the reason.
        if (decode_row(object, row, bytes + row.offset) != 0 && result == 0) {
            cgi_refuse_request(json_field_rule(row).c_str());
            result = -1;
        }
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

namespace {

// A string json-c reads as an integer: blanks, a sign, digits, blanks.
bool holds_integer(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    // Example: " -12 " passes, while "+", "1.5" and "" fail because a digit must follow the
    // optional sign.
    if (*text == '-' || *text == '+')
        ++text;
    if (!std::isdigit(static_cast<unsigned char>(*text)))
        return false;
    while (std::isdigit(static_cast<unsigned char>(*text))) ++text;
    while (*text == ' ' || *text == '\t') ++text;
    return *text == '\0';
}

bool row_fails(json_object* object, const JsonField& row) {
    json_object* member = member_of(object, row.key);
    // An absent member fails only a required row. Ranges and forms apply to present members only.
    if (!member)
        return row.required;
    // An object row fails on a member that is not an object, or on the first member of that object
    // failing the row's own table.
    if (!row.members.empty())
        return !json_object_is_type(member, json_type_object) ||
               json_failed_field(member, row.members) != nullptr;
    // U64 and custom rows pass once their type fits. A custom row is judged by its decoder when
    // decoding.
    if (!json_member_type_fits(member, row.type))
        return true;
    if (row.type == JsonFieldType::Text)
        return !text_fits(row, json_object_get_string(member));
    if (row.type == JsonFieldType::Int)
        return !integer_fits(row, json_object_get_int(member));
    return false;
}

// Examples: [0, 15] gives "0..15" and [1, INT_MAX] gives "an integer of at least 1".
std::string int_rule(const JsonField& row) {
    if (row.min == INT_MIN && row.max == INT_MAX)
        return "an integer";
    if (row.max == INT_MAX)
        return "an integer of at least " + std::to_string(row.min);
    if (row.min == INT_MIN)
        return "an integer of at most " + std::to_string(row.max);
    return std::to_string(row.min) + ".." + std::to_string(row.max);
}

}  // namespace

bool json_member_type_fits(json_object* member, JsonFieldType type) {
    switch (type) {
        case JsonFieldType::Int:
        case JsonFieldType::U64:
            if (json_object_is_type(member, json_type_string))
                return holds_integer(json_object_get_string(member));
            // An array reads 0: a row that requires a list which the handler reads itself.
            return json_object_is_type(member, json_type_int) ||
                   json_object_is_type(member, json_type_array);
        case JsonFieldType::Text:
            return json_object_is_type(member, json_type_string) ||
                   json_object_is_type(member, json_type_int) ||
                   json_object_is_type(member, json_type_double);
        case JsonFieldType::Custom:
            return true;
    }
    return true;
}

std::string json_field_rule(const JsonField& row) {
    // Example: a required channel row limited to [0, 63] below "max_cameras" reads chnid: 0..63
    // below "max_cameras" required.
    std::string rule = std::string(row.key) + ": ";
    switch (row.type) {
        case JsonFieldType::Int:
            rule += int_rule(row);
            if (row.below_parameter)
                rule += std::string(" below \"") + row.below_parameter + "\"";
            break;
        case JsonFieldType::U64:
            rule += "an unsigned 64-bit integer";
            break;
        case JsonFieldType::Text:
            rule += row.form != JsonTextForm::Any ? json_text_form_name(row.form) : "a text";
            if (row.non_empty)
                rule += ", not empty,";
            break;
        case JsonFieldType::Custom:
            rule += row.members.empty() ? "a value in its form" : "an object";
            break;
    }
    if (row.required)
        rule += " required";
    return rule;
}

const JsonField* json_failed_field(json_object* object, std::span<const JsonField> fields) {
    for (const JsonField& row : fields) {
        if (row_fails(object, row))
            return &row;
    }
    return nullptr;
}

namespace {

// The rule a failed row broke; for an object row whose member is an object, the row's key and
// the rule its member broke.
std::string failed_rule(json_object* object, const JsonField& failed) {
    json_object* member = member_of(object, failed.key);
    // The dereference below relies on row_fails: an object row whose member is an object fails
    // only when a member row failed, so json_failed_field returns non-null there. Nesting builds
    // "alarm: id: 0..15 required".
    if (failed.members.empty() || !json_object_is_type(member, json_type_object))
        return json_field_rule(failed);
    return std::string(failed.key) + ": " +
           failed_rule(member, *json_failed_field(member, failed.members));
}

}  // namespace

int json_check_fields(json_object* object, std::span<const JsonField> fields) {
    const JsonField* failed = json_failed_field(object, fields);
    if (!failed)
        return 0;
    // Only the first failing row is reported, and the request is refused with its rule.
    cgi_refuse_request(failed_rule(object, *failed).c_str());
    return -1;
}
