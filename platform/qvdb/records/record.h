// Recording records: holidays, the record settings and recording schedule of each channel.
#pragma once

#include "platform/qvdb/records/actions.h"

// This one bound sets both the holiday ids 0..31 and the capacity that read_holidays asks get_all
// to fill.
constexpr int kMaxHolidays = 32;

// ---- Holiday (0..31) ----------------------------------------------------------------------------
#define QVDB_HOLIDAY_FIELDS(X, R) \
    X(R, int32_t, id, 1)          \
    X(R, char, name, 256)         \
    X(R, int32_t, enable, 1)      \
    X(R, int32_t, type, 1)        \
    X(R, int32_t, start_year, 1)  \
    X(R, int32_t, start_mon, 1)   \
    X(R, int32_t, start_mday, 1)  \
    X(R, int32_t, start_mweek, 1) \
    X(R, int32_t, start_wday, 1)  \
    X(R, int32_t, end_year, 1)    \
    X(R, int32_t, end_mon, 1)     \
    X(R, int32_t, end_mday, 1)    \
    X(R, int32_t, end_mweek, 1)   \
    X(R, int32_t, end_wday, 1)
// The 256-byte name plus thirteen int32_t fields give 256 + 52 = 308 bytes.
QVDB_RECORD(holiday_record, QVDB_HOLIDAY_FIELDS)
static_assert(sizeof(holiday_record) == 308);

// ---- Record settings of a channel (bulk-updated as "record"."mode") -----------------------------
#define QVDB_RECORD_SETTINGS_FIELDS(X, R) \
    X(R, int32_t, id, 1)                  \
    X(R, int32_t, mode, 1)                \
    X(R, int32_t, audio_enable, 1)        \
    X(R, int32_t, prerecord_on, 1)        \
    X(R, int32_t, prerecord_duration, 1)  \
    X(R, int32_t, postrecord_on, 1)       \
    X(R, int32_t, postrecord_duration, 1) \
    X(R, int32_t, expiry_date, 1)
// Eight int32_t fields, with nothing between them, make up 32 bytes.
QVDB_RECORD(record_settings_record, QVDB_RECORD_SETTINGS_FIELDS)
static_assert(sizeof(record_settings_record) == 32);
// The recording modes a channel's "mode" takes: 0 to this one.
inline constexpr int kLastRecordingMode = 2;

namespace qvdb {

// With listing::stored_only, listing the kind yields only the holidays that have been stored, so
// read_holidays can return fewer than 32.
inline constexpr auto kHoliday = declare<holiday_record>({.name = "holiday",
                                                          .ids = {0, kMaxHolidays - 1},
                                                          .id_field = "id",
                                                          .rows = listing::stored_only,
                                                          .about = "a holiday 0..31"});
// The record's own id field carries the channel key.
inline constexpr auto kRecordSettings = declare<record_settings_record>(
    {.name = "record",
     .ids = kChannels,
     .id_field = "id",
     .about = "recording mode, pre- and post-recording of a channel"});
inline constexpr auto kRecordSchedule = declare<schedule_record>(
    {.name = "record_schedule", .ids = kChannels, .about = "recording schedule of a channel"});

// Every kind of this header, for the kind registry (qvdb_kinds.cpp).
inline constexpr const kind_def* kRecordKinds[] = {
    &kHoliday,
    &kRecordSettings,
    &kRecordSchedule,
};

}  // namespace qvdb

// The stored holidays in id order into records[0..*count) (at most 32).
inline int read_holidays(const char* db, holiday_record* records, int* count) {
    // records must have room for kMaxHolidays (32) entries, and *count receives how many were
    // stored. The id of 0 that comes before records is passed through as written.
    return qvdb::get_all(db, qvdb::kHoliday, nullptr, 0, records, kMaxHolidays, count);
}
inline int write_holiday(const char* db, const holiday_record* record) {
    // A null record returns -1 with no write. Otherwise the key is {record->id, 0}, so the id must
    // be a holiday id from 0 to 31.
    return record ? qvdb::put(db, qvdb::kHoliday, nullptr, {record->id, 0}, record) : -1;
}
// The keyed functions act on one channel's settings, the table functions on all channels, and the
// schedule functions on record_schedule.
QVDB_KEYED_FUNCTIONS(record, record_settings_record, qvdb::kRecordSettings)
QVDB_TABLE_FUNCTIONS(records, record_settings_record, qvdb::kRecordSettings)
QVDB_SCHEDULE_FUNCTIONS(record, qvdb::kRecordSchedule)
