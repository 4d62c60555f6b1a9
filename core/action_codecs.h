// The actions an event triggers, between their stored parameters and the JSON the event pages
// exchange: white LEDs ("whiteInfo"), warning lights ("warningLightInfo"), the HTTP
// notification ("httpParams"), PTZ moves ("ptzParams"), the pair of camera alarm outputs
// ("triChnAlarms") and the alarm sound files.
//
// An action list arrives as an array of at most 64 elements, each either an object of named
// members or a positional array of the same values; a present element whose values are missing
// gives zeros. The `_by_json` functions return -1 for a null argument or a missing member, else
// 0. Event channels index 64-row tables: one outside 0 to 63 is refused with -1.
#pragma once

#include <json-c/json.h>

#include <cstdint>
#include <span>

#include "core/json_util.h"
#include "platform/qvdb/qvdb.h"

inline constexpr int kActionEntries = 64;
inline constexpr int kPeopleCountingEventType = 20;

// ---- White LEDs ------------------------------------------------------------------------------
// The row of the event channel in the named store ("motion_white_led_params"; names longer than
// 63 characters are cut) as [{"chnid", "mode", "time"}, ...].
JsonPtr get_white_params_json_object(int event_channel, const char* table);
// Clears the whole table, then fills row `event_channel` from member `name`. The caller writes
// that row (write_whiteled_params_all).
int get_white_params_by_json(int event_channel, std::span<whiteled_params_record, 64> table,
                             json_object* object, const char* name);
// The list of a people-counting group, as above.
JsonPtr get_pcnt_white_params_json_object(int event_channel);
// Clears the list, then fills it from member `name`.
int get_pcnt_white_params_by_json(int event_channel, whiteled_params_record* list,
                                  json_object* object, const char* name);
// The used entries of a row (up to the last that holds a value) as JSON.
JsonPtr whiteled_entries_json(const whiteled_params_record& row);

// ---- Warning lights --------------------------------------------------------------------------
// [{"chnid", "time"}, ...] of the event channel's row in the named store.
JsonPtr get_warning_light_params_json_object(int event_channel, const char* table);
// Clears the whole table, then fills row `event_channel` ("chnid", "time" or [chnid, time]).
int get_warning_light_params_by_json(int event_channel,
                                     std::span<warning_light_params_record, 64> table,
                                     json_object* object, const char* name);
JsonPtr warning_light_entries_json(const warning_light_params_record& row);

// ---- HTTP notification -----------------------------------------------------------------------
// {"chnId", "url", "username", "password"} of the channel in the named store.
JsonPtr get_http_params_json_object(int channel, const char* table);
// Clears the record, stores the channel and the members "url", "username", "password" of member
// `name` as they are (cut to 512, 96 and 64 characters; a missing one stays empty). A password
// sent back as the secret placeholder is `stored`'s (empty without it).
int get_http_params_by_json(int channel, http_notification_record* record, json_object* object,
                            const char* name, const http_notification_record* stored = nullptr);
JsonPtr http_params_json(const http_notification_record& record);

// ---- PTZ moves -------------------------------------------------------------------------------
// [{"acto_ptz_channel", "acto_ptz_type", "acto_ptz_preset", "acto_ptz_patrol"}, ...] of the
// used entries of (event type, channel); event type 20 reads the people-counting group's list.
JsonPtr get_ptz_params_json_object(int event_type, int channel);
// The entries[0..count) whose PTZ camera is above 0, as above.
JsonPtr ptz_entries_json(std::span<const ptz_action_entry> entries);
// Fills `destination` (64 entries, cleared first) from the elements of the array: the event
// channel and the five "acto_ptz_*" members. -1 for an event channel outside 0 to 63 or a null
// array or destination.
int get_ptz_params_by_json(int event_channel, int event_type, json_object* array,
                           ptz_action_entry* destination);
// Parses the array and replaces the stored list: 1 when it was parsed and written, else 0.
int set_ptz_params_by_json(int event_channel, int event_type, json_object* array);
// The PTZ event type of smart event 0 to 8 (5 to 13), -1 for any other index.
int get_smart_event_ptz_type(int smart_event);

// ---- Camera alarm outputs --------------------------------------------------------------------
// One of the two alarm-output texts an event triggers on cameras.
struct event_alarmout_entry {
    int32_t event_channel;
    int32_t index;  // 0 or 1
    char alarm_out[65];
    uint8_t reserved[3];
};
static_assert(sizeof(event_alarmout_entry) == 76);
static_assert(offsetof(event_alarmout_entry, alarm_out) == 8);

// ["first", "second"].
JsonPtr get_event_chn_alarmout_object(const char* first, const char* second);
// Clears the pair, then fills entry i from element i (0 and 1) of member `name` when present,
// its text cut to 64 characters.
int get_event_chn_alarmout_by_object(int event_channel, json_object* object, const char* name,
                                     event_alarmout_entry (&pair)[2]);

// ---- Alarm sound files -----------------------------------------------------------------------
// Bit i set for each of the 10 sound slots in use.
int get_audio_file_id_mask();
