// Layouts shared by many kinds: the weekly schedule, and the action parameters an event
// triggers (white-LED and warning-light rows, HTTP notification, PTZ action list). The kinds
// that store them are declared with their area (motion, alarm input, ANPR...).
#pragma once

#include "platform/qvdb/qvdb_functions.h"

// ---- Weekly schedule -----------------------------------------------------------------------
// One plan of a day: start and end time texts as the page sends them, the action type.
#define QVDB_SCHEDULE_SEGMENT_FIELDS(X, R) \
    X(R, char, start, 32)                  \
    X(R, char, end, 32)                    \
    X(R, int32_t, action, 1)               \
    X(R, qvdb::pad_byte, pad, 4)
QVDB_RECORD(schedule_segment, QVDB_SCHEDULE_SEGMENT_FIELDS)
static_assert(sizeof(schedule_segment) == 72);

// One day: 48 plans, then the day-valid (whole-day enable) flag and the whole-day action type
// (the recording schedule's names for the last 8 bytes of a day; the event schedules keep 0 in
// the action word).
#define QVDB_SCHEDULE_DAY_FIELDS(X, R) \
    X(R, schedule_segment, plans, 48)  \
    X(R, int32_t, valid, 1)            \
    X(R, int32_t, whole_day_action, 1)
QVDB_RECORD(schedule_day, QVDB_SCHEDULE_DAY_FIELDS)
static_assert(sizeof(schedule_day) == 3464);

// The weekly schedule of every schedule kind: 8 days (0 to 7). Stored with the set plans only.
#define QVDB_SCHEDULE_FIELDS(X, R) X(R, schedule_day, days, 8)
QVDB_RECORD(schedule_record, QVDB_SCHEDULE_FIELDS)
static_assert(sizeof(schedule_record) == 27712);
static_assert(offsetof(schedule_day, valid) == 3456);

// ---- White-LED action parameters -------------------------------------------------------------
#define QVDB_WHITELED_ENTRY_FIELDS(X, R) \
    X(R, int32_t, event_channel, 1)      \
    X(R, int32_t, chnid, 1)              \
    X(R, int32_t, mode, 1)               \
    X(R, int32_t, time, 1)
QVDB_RECORD(whiteled_entry, QVDB_WHITELED_ENTRY_FIELDS)
static_assert(sizeof(whiteled_entry) == 16);

// One row of the white-LED action table: the LEDs one event channel flashes (64 entries).
#define QVDB_WHITELED_PARAMS_FIELDS(X, R) X(R, whiteled_entry, entries, 64)
QVDB_RECORD(whiteled_params_record, QVDB_WHITELED_PARAMS_FIELDS)
static_assert(sizeof(whiteled_params_record) == 1024);

// The whole white-LED action table as the codecs fill it: a row per event channel.
using whiteled_params_table = whiteled_params_record[64];
static_assert(sizeof(whiteled_params_table) == 65536);

// ---- Warning-light action parameters -------------------------------------------------------
#define QVDB_WARNING_LIGHT_ENTRY_FIELDS(X, R) \
    X(R, int32_t, event_channel, 1)           \
    X(R, int32_t, chnid, 1)                   \
    X(R, int32_t, value2, 1)                  \
    X(R, int32_t, value3, 1)                  \
    X(R, int32_t, time, 1)                    \
    X(R, int32_t, value5, 1)
QVDB_RECORD(warning_light_entry, QVDB_WARNING_LIGHT_ENTRY_FIELDS)
static_assert(sizeof(warning_light_entry) == 24);
static_assert(offsetof(warning_light_entry, time) == 16);

// One row of the warning-light action table (64 entries of one event channel).
#define QVDB_WARNING_LIGHT_PARAMS_FIELDS(X, R) X(R, warning_light_entry, entries, 64)
QVDB_RECORD(warning_light_params_record, QVDB_WARNING_LIGHT_PARAMS_FIELDS)
static_assert(sizeof(warning_light_params_record) == 1536);

using warning_light_params_table = warning_light_params_record[64];
static_assert(sizeof(warning_light_params_table) == 98304);

// ---- HTTP notification parameters ----------------------------------------------------------
#define QVDB_HTTP_NOTIFICATION_FIELDS(X, R) \
    X(R, int32_t, channel, 1)               \
    X(R, char, url, 513)                    \
    X(R, char, username, 97)                \
    X(R, char, password, 65)                \
    X(R, qvdb::pad_byte, pad, 1)
QVDB_RECORD(http_notification_record, QVDB_HTTP_NOTIFICATION_FIELDS)
static_assert(sizeof(http_notification_record) == 680);
static_assert(offsetof(http_notification_record, username) == 517);
static_assert(offsetof(http_notification_record, password) == 614);

// ---- PTZ action list ---------------------------------------------------------------------------
// One PTZ move an event triggers: on PTZ camera acto_ptz_channel (0: none), go to a preset
// (type 1), run a patrol (2) or a pattern (3).
#define QVDB_PTZ_ACTION_FIELDS(X, R)   \
    X(R, int32_t, chn_id, 1)           \
    X(R, int32_t, acto_ptz_channel, 1) \
    X(R, int32_t, reserved, 1)         \
    X(R, int32_t, acto_ptz_type, 1)    \
    X(R, int32_t, acto_ptz_preset, 1)  \
    X(R, int32_t, acto_ptz_patrol, 1)  \
    X(R, int32_t, acto_ptz_pattern, 1)
QVDB_RECORD(ptz_action_entry, QVDB_PTZ_ACTION_FIELDS)
static_assert(sizeof(ptz_action_entry) == 28);

// The PTZ moves of one event source: at most 64, the used entries first.
#define QVDB_PTZ_PARAMS_FIELDS(X, R) X(R, ptz_action_entry, entries, 64)
QVDB_RECORD(ptz_params_record, QVDB_PTZ_PARAMS_FIELDS)
static_assert(sizeof(ptz_params_record) == 1792);

// ---- The action settings of an event source ------------------------------------------------
// What an event of a channel (a smart event, a number-plate list, a counting region, a camera
// alarm input, a people-counting group, a POS terminal) triggers and how often. The Parts list
// the same fields for all of them; triChnAlarms is the pair of camera alarm-output texts.
#define QVDB_EVENT_ACTION_FIELDS(X, R)           \
    X(R, int32_t, chnid, 1)                      \
    X(R, int32_t, enable, 1)                     \
    X(R, int32_t, tri_alarms, 1)                 \
    X(R, int32_t, interval, 1)                   \
    X(R, uint64_t, tri_channel_mask, 1)          \
    X(R, char, tri_channels, 65)                 \
    X(R, char, tri_channels_pic, 65)             \
    X(R, char, tri_chn_alarms, 65)               \
    X(R, char, tri_chn_alarms2, 65)              \
    X(R, int32_t, email_enable, 1)               \
    X(R, int32_t, email_interval, 1)             \
    X(R, int32_t, email_pic_enable, 1)           \
    X(R, int32_t, audible_enable, 1)             \
    X(R, int32_t, audio_id, 1)                   \
    X(R, int32_t, ptz_interval, 1)               \
    X(R, int32_t, alarmout_interval, 1)          \
    X(R, int32_t, white_interval, 1)             \
    X(R, int32_t, warning_light_interval, 1)     \
    X(R, int32_t, http_notification_interval, 1) \
    X(R, qvdb::pad_byte, pad, 4)
QVDB_RECORD(event_action_record, QVDB_EVENT_ACTION_FIELDS)
static_assert(sizeof(event_action_record) == 328);
static_assert(offsetof(event_action_record, tri_channel_mask) == 16);

namespace qvdb {

// Factory values of an action record: the repeat intervals the recorder starts with.
inline constexpr const char* kEventActionFactory = R"({"interval":20,"email_interval":20})";

}  // namespace qvdb

// Named stores of the three parameter layouts, keyed by a store name and an event channel
// ("motion_white_led_params", chnid). A store name must be one declared by an area header.
//   read_whiteled_params(db, row, event_channel, store)
//   write_whiteled_params_all(db, row, store, event_channel)
//   copy_whiteled_params(db, store, row, mask)
// and the same for warning_light and http_notification (whose record carries its channel).
QVDB_STORE_ROW_FUNCTIONS(whiteled, whiteled_params_record)
QVDB_STORE_ROW_FUNCTIONS(warning_light, warning_light_params_record)
inline int read_http_notification_params(const char* db, http_notification_record* record,
                                         int channel, const char* store) {
    return qvdb::status(qvdb::read_store(db, store, {channel, 0}, record));
}
// Stores *record under its own channel.
inline int write_http_notification_params(const char* db, const http_notification_record* record,
                                          const char* store) {
    return record ? qvdb::write_store(db, store, {record->channel, 0}, *record) : -1;
}
inline int copy_http_notification_params(const char* db, const char* store,
                                         const http_notification_record* record, uint64_t mask) {
    return record ? qvdb::copy_store(db, store, *record, mask) : -1;
}
// Stores records[0..count) under ids 0..count-1 in one transaction (the exception entries).
int write_http_notification_params_batch(const char* db, const http_notification_record* records,
                                         const char* store, int count);

QVDB_STORE_SCHEDULE_FUNCTIONS(whiteled_effective)
QVDB_STORE_SCHEDULE_FUNCTIONS(warning_light_effective)
QVDB_STORE_SCHEDULE_FUNCTIONS(http_notification)
