// Random event channels and JSON through the action parameter codecs: no abort, no write
// outside the event channel's row, every text ends inside its field, and what a row answers
// reads back the same. The first input byte picks the event channel (-2 to 65).
#include <json-c/json.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "core/action_codecs.h"
#include "core/json_array.h"
#include "core/web_utils.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

template <typename Row>
bool is_zero(const Row& row) {
    static const Row kZero{};
    return std::memcmp(&row, &kZero, sizeof row) == 0;
}

// Channels range from -2 to 65, so for a channel outside 0 to 63 every one of the 64 rows must
// stay zero.
template <typename Row>
void check_other_rows_empty(const std::array<Row, 64>& table, int event_channel) {
    for (int row = 0; row < 64; ++row) {
        if (row != event_channel)
            fuzz::require(is_zero(table[row]), "a row outside the event channel");
    }
}

JsonPtr holding(const char* name, json_object* value) {
    JsonPtr holder(json_object_new_object());
    // json_object_get adds a reference, so both the holder and the caller's JsonPtr can release
    // the value.
    json_object_object_add(holder.get(), name, json_object_get(value));
    return holder;
}

// Parses member "p" into a table, then reads the row's answer back into a second table.
template <typename Row, typename Parse, typename Answer>
void check_table(int event_channel, json_object* holder, Parse parse, Answer answer) {
    auto table = std::make_unique<std::array<Row, 64>>();
    int result = parse(event_channel, *table, holder, "p");
    check_other_rows_empty(*table, event_channel);
    if (result != 0) {
        // Clamping keeps the index inside the table for channels -2, -1, 64 and 65; a refused
        // parse leaves that row zero.
        fuzz::require(is_zero((*table)[std::clamp(event_channel, 0, 63)]), "a refused row");
        return;
    }
    // The row's answer is wrapped again as member "p" and parsed into a fresh table, which must
    // match the first byte for byte, other rows included.
    JsonPtr answered = answer((*table)[event_channel]);
    JsonPtr again = holding("p", answered.get());
    auto read_back = std::make_unique<std::array<Row, 64>>();
    fuzz::require(parse(event_channel, *read_back, again.get(), "p") == 0, "an answer refused");
    fuzz::require(std::memcmp(read_back.get(), table.get(), sizeof *table) == 0,
                  "a row that reads back differently");
}

void check_http(int channel, json_object* holder) {
    http_notification_record record;
    // Filled with 0x55 so a text the parser never ends shows up as having no NUL inside its field.
    std::memset(&record, 0x55, sizeof record);
    if (get_http_params_by_json(channel, &record, holder, "p") != 0)
        return;
    fuzz::require(strnlen(record.url, sizeof record.url) < sizeof record.url, "url unterminated");
    fuzz::require(strnlen(record.username, sizeof record.username) < sizeof record.username,
                  "user name unterminated");
    fuzz::require(strnlen(record.password, sizeof record.password) < sizeof record.password,
                  "password unterminated");
    JsonPtr answered = http_params_json(record);
    JsonPtr again = holding("p", answered.get());
    // The answer shows the password as the placeholder; sent back, it keeps the stored one.
    http_notification_record read_back;
    // The stored record is passed as the fifth argument so that the placeholder password in the
    // answer resolves to the stored one.
    fuzz::require(get_http_params_by_json(channel, &read_back, again.get(), "p", &record) == 0,
                  "an answer refused");
    fuzz::require(std::memcmp(&read_back, &record, sizeof record) == 0,
                  "HTTP parameters that read back differently");
}

void check_ptz(int event_channel, json_object* value) {
    // 65 entries filled with 0x66; entry 64 is a guard, and entries past the JSON array's length
    // must be zeroed.
    std::array<ptz_action_entry, 65> list;
    std::memset(list.data(), 0x66, sizeof list);
    if (get_ptz_params_by_json(event_channel, 1, value, list.data()) != 0)
        return;
    std::size_t present = json_array_size(value);
    for (std::size_t i = 0; i < 64; ++i) {
        if (i >= present)
            fuzz::require(is_zero(list[i]), "a PTZ entry past the list");
    }
    fuzz::require(list[64].chn_id == 0x66666666, "a PTZ entry past 64");
    // The result is discarded; the call runs only so that a crash or a bad read is caught.
    ptz_entries_json(std::span<const ptz_action_entry>(list.data(), 64));
}

void check_alarm_outputs(int event_channel, json_object* holder) {
    event_alarmout_entry pair[2];
    if (get_event_chn_alarmout_by_object(event_channel, holder, "p", pair) != 0)
        return;
    for (const event_alarmout_entry& entry : pair) {
        fuzz::require(strnlen(entry.alarm_out, sizeof entry.alarm_out) < sizeof entry.alarm_out,
                      "an unterminated alarm-output text");
    }
    get_event_chn_alarmout_object(pair[0].alarm_out, pair[1].alarm_out);
}

void check_section(const std::string& text) {
    // The first byte picks the split: for the seven-byte text "\x03abcdef", 3 % 7 = 3, so the
    // pattern is "\x03ab" and the haystack is "cdef".
    std::size_t split = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % text.size();
    std::string haystack = text.substr(split);
    std::string pattern = text.substr(0, split);
    // Eight bytes with a size of 7 given, so out[7] is a guard that must keep its 'x'.
    char out[8];
    std::memset(out, 'x', sizeof out);
    if (get_section_info(haystack.c_str(), pattern.c_str(), out, 7) == 0)
        fuzz::require(strnlen(out, 7) < 7, "a section past its size");
    fuzz::require(out[7] == 'x', "a section written past its buffer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    // A byte of 0 to 255 becomes 0 to 67, then -2 to 65, which covers both sides of the table's 0
    // to 63.
    int event_channel = input.byte() % 68 - 2;
    std::string text = input.rest();
    JsonPtr value(get_request_tokener_json_object(text.c_str()));
    JsonPtr holder = holding("p", value.get());

    check_table<whiteled_params_record>(
        event_channel, holder.get(),
        [](int channel, std::array<whiteled_params_record, 64>& table, json_object* object,
           const char* name) { return get_white_params_by_json(channel, table, object, name); },
        [](const whiteled_params_record& row) { return whiteled_entries_json(row); });
    check_table<warning_light_params_record>(
        event_channel, holder.get(),
        [](int channel, std::array<warning_light_params_record, 64>& table, json_object* object,
           const char* name) {
            return get_warning_light_params_by_json(channel, table, object, name);
        },
        [](const warning_light_params_record& row) { return warning_light_entries_json(row); });
    whiteled_params_record group{};
    // The result is unchecked; the call runs only for crashes and bad memory access.
    get_pcnt_white_params_by_json(event_channel, &group, holder.get(), "p");
    check_http(event_channel, holder.get());
    check_ptz(event_channel, value.get());
    check_alarm_outputs(event_channel, holder.get());
    check_section(text);
    return 0;
}
