/*
 * Converts the store's action records (white LEDs, warning lights, HTTP notification, PTZ moves,
 * camera alarm outputs, alarm sound files) to and from json-c objects. Readers load a record from
 * kConfigDbPath and encode it through the constant field tables, which pair JSON keys with struct
 * offsets. Decoders clear their destination first, look up the named member with action_member,
 * and then fill entries either by name through json_decode_fields or by position through
 * store_int. Spans over parts of a table choose which fields an answer or a decode uses. The PTZ
 * setter decodes into a local array of kActionEntries entries and only then writes the store.
 */
#include "core/action_codecs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/channel_mask.h"
#include "core/json_array.h"
#include "core/json_fields.h"

namespace {

// store_name copies table names into a buffer of this size, so a longer name is cut to 63
// characters plus the terminator.
constexpr std::size_t kStoreNameSize = 64;

// The order of these fields matters: a positional decode in read_entries stores element p at field
// p's offset, so [chnid, mode, time] has to follow this order.
constexpr std::array kWhiteledEntryFields{
    JSON_INT_FIELD(whiteled_entry, chnid, "chnid"),
    JSON_INT_FIELD(whiteled_entry, mode, "mode"),
    JSON_INT_FIELD(whiteled_entry, time, "time"),
};

// When warning-light entries are decoded by position, only the first two elements of each entry
// are used, as chnid and then time.
constexpr std::array kWarningLightEntryFields{
    JSON_INT_FIELD(warning_light_entry, chnid, "chnid"),
    JSON_INT_FIELD(warning_light_entry, time, "time"),
};

// "acto_ptz_pattern" is read from the pages but never answered.
constexpr std::array kPtzEntryFields{
    JSON_INT_FIELD(ptz_action_entry, acto_ptz_channel, "acto_ptz_channel"),
    JSON_INT_FIELD(ptz_action_entry, acto_ptz_type, "acto_ptz_type"),
    JSON_INT_FIELD(ptz_action_entry, acto_ptz_preset, "acto_ptz_preset"),
    JSON_INT_FIELD(ptz_action_entry, acto_ptz_patrol, "acto_ptz_patrol"),
    JSON_INT_FIELD(ptz_action_entry, acto_ptz_pattern, "acto_ptz_pattern"),
};
// This span takes the first four fields, so acto_ptz_pattern must stay last in kPtzEntryFields;
// reordering that table would drop a different field from answers.
constexpr std::span<const JsonField> kPtzEntryAnswer(kPtzEntryFields.data(), 4);

constexpr std::array kHttpParamsFields{
    JSON_INT_FIELD(http_notification_record, channel, "chnId"),
    JSON_TEXT_FIELD(http_notification_record, url, "url"),
    JSON_TEXT_FIELD(http_notification_record, username, "username"),
    JSON_SECRET_FIELD(http_notification_record, password, "password"),
};
// The span skips index 0, so a decode fills url, username and password only;
// get_http_params_by_json sets the channel from its argument instead.
constexpr std::span<const JsonField> kHttpParamsTexts(kHttpParamsFields.data() + 1, 3);

// The store name as the database takes it: at most 63 characters.
std::array<char, kStoreNameSize> store_name(const char* table) {
    // The buffer is zero-initialised and snprintf truncates, so the name is always terminated; a
    // null table gives an empty name.
    std::array<char, kStoreNameSize> name{};
    std::snprintf(name.data(), name.size(), "%s", table ? table : "");
    return name;
}

// The elements of member `name` (null when an argument is missing or the member is absent).
json_object* action_member(json_object* object, const char* name) {
    // This also yields null when object is not a JSON object, for example when it is an array or a
    // string.
    if (object == nullptr || name == nullptr || !json_object_is_type(object, json_type_object))
        return nullptr;
    return json_object_object_get(object, name);
}

// Entries are read by member names when the list's text names "chnid" anywhere, else by
// position ([chnid, mode, time]).
bool entries_by_name(json_object* list) {
    // The test searches the whole serialised list, so a string value that contains "chnid" also
    // switches the list to reading by name.
    const char* text = json_object_to_json_string(list);
    return text != nullptr && std::strstr(text, "chnid") != nullptr;
}

void store_int(void* entry, std::size_t offset, int32_t value) {
    // The value is written with memcpy at a byte offset, so every field reached this way must be a
    // 4-byte integer.
    std::memcpy(static_cast<unsigned char*>(entry) + offset, &value, sizeof value);
}

// Fills the entries of a list from the elements 0..63 present, each after its event channel.
template <typename Entry>
void read_entries(json_object* list, int event_channel, std::span<const JsonField> fields,
                  std::span<Entry, kActionEntries> entries) {
    // The mode is decided once per list, so every element of that list is read the same way.
    const bool by_name = entries_by_name(list);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        json_object* element = json_array_element(list, i);
        // Reading stops at the first missing element. Later entries keep what they held, which is
        // why callers clear them first.
        if (element == nullptr)
            break;
        Entry& entry = entries[i];
        if (by_name) {
            json_decode_fields(element, fields, entry);
        } else {
            for (std::size_t position = 0; position < fields.size(); ++position) {
                // Inner position p goes to field p; for a white LED, [3, 1, 10] sets chnid 3, mode
                // 1 and time 10. A missing inner element reaches json_object_get_int as null,
                // which json-c returns as 0.
                store_int(&entry, fields[position].offset,
                          json_object_get_int(json_array_element(element, position)));
            }
        }
        // This is set after decoding, so every filled entry carries the caller's event channel.
        entry.event_channel = event_channel;
    }
}

// The entries up to the last one holding any value, as objects of the table's members.
template <typename Entry>
JsonPtr used_entries_json(std::span<const Entry, kActionEntries> entries,
                          std::span<const JsonField> fields) {
    // An entry counts as unused when its bytes equal those of a value-initialised entry, so an
    // entry whose fields are all zero is treated as empty.
    static constexpr Entry kEmpty{};
    auto last_used = std::find_if(entries.rbegin(), entries.rend(), [](const Entry& entry) {
        return std::memcmp(&entry, &kEmpty, sizeof entry) != 0;
    });
    JsonPtr list(json_object_new_array());
    // last_used.base() points one past the last non-empty entry. Empty entries between used ones
    // are still encoded, trailing ones are dropped, and a fully empty row gives [].
    for (auto entry = entries.begin(); entry != last_used.base(); ++entry) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, fields, *entry);
        json_array_append(list.get(), item);
    }
    return list;
}

// Clears the table; then, when the event channel has a row and the member is there, fills it.
template <typename Row>
int fill_table_row(int event_channel, std::span<Row, 64> table, json_object* object,
                   const char* name, std::span<const JsonField> fields) {
    // All 64 rows are cleared before any check, so a call that returns -1 still leaves the table
    // empty.
    for (Row& row : table) row = Row{};
    json_object* list = action_member(object, name);
    if (list == nullptr || !is_channel(event_channel))
        return -1;
    // Only the event channel's row is filled; every other row stays cleared.
    read_entries(list, event_channel, fields, std::span(table[event_channel].entries));
    return 0;
}

}  // namespace

// ---- White LEDs ------------------------------------------------------------------------------

JsonPtr whiteled_entries_json(const whiteled_params_record& row) {
    return used_entries_json(std::span(row.entries), kWhiteledEntryFields);
}

JsonPtr get_white_params_json_object(int event_channel, const char* table) {
    whiteled_params_record row{};
    // The std::array returned by store_name lives until the end of this full expression, so its
    // data pointer stays valid for the whole call.
    read_whiteled_params(kConfigDbPath, &row, event_channel, store_name(table).data());
    return whiteled_entries_json(row);
}

int get_white_params_by_json(int event_channel, std::span<whiteled_params_record, 64> table,
                             json_object* object, const char* name) {
    return fill_table_row(event_channel, table, object, name, kWhiteledEntryFields);
}

JsonPtr get_pcnt_white_params_json_object(int event_channel) {
    whiteled_params_record list{};
    read_peoplecnt_wled_params(kConfigDbPath, &list, event_channel);
    return whiteled_entries_json(list);
}

int get_pcnt_white_params_by_json(int event_channel, whiteled_params_record* list,
                                  json_object* object, const char* name) {
    // Unlike fill_table_row, this path has no is_channel check; the channel is only stamped onto
    // the entries.
    if (list == nullptr)
        return -1;
    *list = whiteled_params_record{};
    json_object* elements = action_member(object, name);
    if (elements == nullptr)
        return -1;
    read_entries(elements, event_channel, kWhiteledEntryFields, std::span(list->entries));
    return 0;
}

// ---- Warning lights --------------------------------------------------------------------------

JsonPtr warning_light_entries_json(const warning_light_params_record& row) {
    return used_entries_json(std::span(row.entries), kWarningLightEntryFields);
}

JsonPtr get_warning_light_params_json_object(int event_channel, const char* table) {
    warning_light_params_record row{};
    read_warning_light_params(kConfigDbPath, &row, event_channel, store_name(table).data());
    return warning_light_entries_json(row);
}

int get_warning_light_params_by_json(int event_channel,
                                     std::span<warning_light_params_record, 64> table,
                                     json_object* object, const char* name) {
    return fill_table_row(event_channel, table, object, name, kWarningLightEntryFields);
}

// ---- HTTP notification -----------------------------------------------------------------------

JsonPtr http_params_json(const http_notification_record& record) {
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), kHttpParamsFields, record);
    return answer;
}

JsonPtr get_http_params_json_object(int channel, const char* table) {
    http_notification_record record{};
    read_http_notification_params(kConfigDbPath, &record, channel, store_name(table).data());
    return http_params_json(record);
}

int get_http_params_by_json(int channel, http_notification_record* record, json_object* object,
                            const char* name, const http_notification_record* stored) {
    if (record == nullptr)
        return -1;
    *record = http_notification_record{};
    // The channel comes from the argument rather than the JSON, because kHttpParamsTexts leaves
    // out chnId.
    record->channel = channel;
    json_object* params = action_member(object, name);
    if (params == nullptr)
        return -1;
    json_decode_fields(params, kHttpParamsTexts, *record, JsonAbsent::Keep);
    // This runs only when the caller passes the stored record; with null, the decoded text fields
    // stand as they are.
    if (stored)
        json_keep_stored_secrets(params, kHttpParamsTexts, *record, *stored);
    return 0;
}

// ---- PTZ moves -------------------------------------------------------------------------------

JsonPtr ptz_entries_json(std::span<const ptz_action_entry> entries) {
    JsonPtr list(json_object_new_array());
    // At most 64 entries are looked at. Entries whose channel is zero or negative are skipped as
    // empty slots, so they leave no gaps in the answer.
    for (const ptz_action_entry& entry : entries.first(std::min<std::size_t>(entries.size(), 64))) {
        if (entry.acto_ptz_channel <= 0)
            continue;
        json_object* item = json_object_new_object();
        json_encode_fields(item, kPtzEntryAnswer, entry);
        json_array_append(list.get(), item);
    }
    return list;
}

JsonPtr get_ptz_params_json_object(int event_type, int channel) {
    std::array<ptz_action_entry, kActionEntries> entries{};
    int count = 0;
    // People counting uses its own store call, which takes no event type.
    if (event_type == kPeopleCountingEventType)
        read_peoplecnt_ptz_params(kConfigDbPath, entries.data(), channel, &count);
    else
        read_ptz_params(kConfigDbPath, entries.data(), event_type, channel, &count);
    // The count is clamped to 0..kActionEntries so a negative or oversized count cannot reach
    // outside the array; a count of -1 answers [].
    return ptz_entries_json(
        std::span(entries).first(static_cast<std::size_t>(std::clamp(count, 0, kActionEntries))));
}

int get_ptz_params_by_json(int event_channel, int event_type, json_object* array,
                           ptz_action_entry* destination) {
    if (!is_channel(event_channel) || array == nullptr || destination == nullptr)
        return -1;
    std::array<ptz_action_entry, kActionEntries> list{};
    for (std::size_t i = 0; i < list.size(); ++i) {
        json_object* element = json_array_element(array, i);
        if (element == nullptr)
            break;
        // Each present element is stamped with the event channel before decoding. Slots after the
        // first missing element stay zeroed.
        list[i].chn_id = event_channel;
        json_decode_fields(element, kPtzEntryFields, list[i]);
    }
    // The whole array is copied, so destination must hold kActionEntries entries, and unused slots
    // overwrite its earlier contents with zeroes.
    std::copy(list.begin(), list.end(), destination);
    return 0;
}

int set_ptz_params_by_json(int event_channel, int event_type, json_object* array) {
    std::array<ptz_action_entry, kActionEntries> list{};
    // This returns 1 on success and 0 when either the decode or the write fails, the opposite
    // sense of the getters' 0 and -1.
    if (get_ptz_params_by_json(event_channel, event_type, array, list.data()) != 0)
        return 0;
    int written = event_type == kPeopleCountingEventType
                      ? write_peoplecnt_ptz_params_ex(kConfigDbPath, list.data(), event_channel)
                      : write_ptz_params_all(kConfigDbPath, list.data(), event_type, event_channel);
    return written == 0 ? 1 : 0;
}

int get_smart_event_ptz_type(int smart_event) {
    constexpr int kFirstSmartEventType = 5;
    constexpr int kSmartEvents = 9;
    // Smart events 0..8 map to PTZ types 5..13, so smart event 2 gives 7; any other value gives
    // -1.
    return smart_event >= 0 && smart_event < kSmartEvents ? kFirstSmartEventType + smart_event : -1;
}

// ---- Camera alarm outputs --------------------------------------------------------------------

JsonPtr get_event_chn_alarmout_object(const char* first, const char* second) {
    JsonPtr pair(json_object_new_array());
    // A null text becomes an empty string, so the pair always holds exactly two string elements.
    json_array_append(pair.get(), json_object_new_string(first ? first : ""));
    json_array_append(pair.get(), json_object_new_string(second ? second : ""));
    return pair;
}

int get_event_chn_alarmout_by_object(int event_channel, json_object* object, const char* name,
                                     event_alarmout_entry (&pair)[2]) {
    // Both entries are cleared first, so on -1 or a missing element that entry stays zeroed,
    // including its index and event channel.
    pair[0] = event_alarmout_entry{};
    pair[1] = event_alarmout_entry{};
    json_object* texts = action_member(object, name);
    if (texts == nullptr)
        return -1;
    for (int index = 0; index < 2; ++index) {
        json_object* element = json_array_element(texts, static_cast<std::size_t>(index));
        // This uses continue rather than break, so a missing first element still lets the second
        // one be read.
        if (element == nullptr)
            continue;
        pair[index].event_channel = event_channel;
        pair[index].index = index;
        // For a non-string element, json_object_get_string gives its JSON text; snprintf cuts the
        // result to the size of alarm_out.
        std::snprintf(pair[index].alarm_out, sizeof pair[index].alarm_out, "%s",
                      json_object_get_string(element));
    }
    return 0;
}

// ---- Alarm sound files -----------------------------------------------------------------------

int get_audio_file_id_mask() {
    std::array<alarm_audio_file_record, kMaxAlarmAudioFiles> files{};
    read_alarm_audio_file(kConfigDbPath, files.data());
    int mask = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Bit i is set for each file slot whose enable is exactly 1, so slots 0 and 2 enabled give
        // 5. Because the shift is on an int, slot indexes must stay below 31.
        if (files[i].enable == 1)
            mask |= 1 << i;
    }
    return mask;
}
