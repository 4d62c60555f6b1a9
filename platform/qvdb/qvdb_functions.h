// The named functions of the records (read_<record>, write_<record>, copy_<records>...),
// generated from a kind by one line per record in its area header. Each is a one-line inline
// call of the generic functions of qvdb_store.h; they return 0 or -1 (a read of a key never
// written gives the factory values and 0, unless the kind declares such a read a failure).
#pragma once

#include "platform/qvdb/qvdb_store.h"

namespace qvdb {

// The key a record carries in its id and sub fields (sub_default when it has no sub field).
key key_of(const kind_def& kind, const void* record, int sub_default = 0);

inline int status(int result) {
    return result < 0 ? -1 : 0;
}

}  // namespace qvdb

// A record of one row: read_<name>(db, record), write_<name>(db, record).
#define QVDB_SINGLE_FUNCTIONS(name, R, KIND)                               \
    inline int read_##name(const char* db, R* record) {                    \
        return ::qvdb::status(::qvdb::get(db, KIND, nullptr, {}, record)); \
    }                                                                      \
    inline int write_##name(const char* db, const R* record) {             \
        return ::qvdb::put(db, KIND, nullptr, {}, record);                 \
    }

// A record per id that carries its id (and sub key, if any) in its fields:
//   read_<name>(db, record, id), write_<name>(db, record)
#define QVDB_KEYED_FUNCTIONS(name, R, KIND)                                                        \
    inline int read_##name(const char* db, R* record, int id) {                                    \
        return ::qvdb::status(::qvdb::get(db, KIND, nullptr, {id, 0}, record));                    \
    }                                                                                              \
    inline int write_##name(const char* db, const R* record) {                                     \
        return record ? ::qvdb::put(db, KIND, nullptr, ::qvdb::key_of(KIND, record), record) : -1; \
    }

// The whole table of such a record:
//   read_<plural>(db, records, &count)       every id of the table in id order (count set)
//   write_<plural>(db, records, count, mask) records[i] is id i; the masked ids are written
//   copy_<plural>(db, record, mask)          the record under every masked id
#define QVDB_TABLE_FUNCTIONS(plural, R, KIND)                                               \
    inline int read_##plural(const char* db, R* records, int* count) {                      \
        return ::qvdb::get_all(db, KIND, nullptr, 0, records, (KIND).ids.size(), count);    \
    }                                                                                       \
    inline int write_##plural(const char* db, const R* records, int count, uint64_t mask) { \
        return ::qvdb::put_masked(db, KIND, nullptr, records, count, mask, 0);              \
    }                                                                                       \
    inline int copy_##plural(const char* db, const R* record, uint64_t mask) {              \
        return ::qvdb::copy_to(db, KIND, nullptr, record, mask, 0);                         \
    }

// A record per id and sub key whose sub key is not a field of the record (the smart-event
// index of a channel's action record): read_<name>(db, record, id, sub),
// write_<name>(db, record, sub), copy_<name>(db, record, sub, mask).
#define QVDB_SUBKEYED_FUNCTIONS(name, R, KIND)                                                    \
    inline int read_##name(const char* db, R* record, int id, int sub) {                          \
        return ::qvdb::status(::qvdb::get(db, KIND, nullptr, {id, sub}, record));                 \
    }                                                                                             \
    inline int write_##name(const char* db, const R* record, int sub) {                           \
        return record ? ::qvdb::put(db, KIND, nullptr, ::qvdb::key_of(KIND, record, sub), record) \
                      : -1;                                                                       \
    }                                                                                             \
    inline int copy_##name(const char* db, const R* record, int sub, uint64_t mask) {             \
        return ::qvdb::copy_to(db, KIND, nullptr, record, mask, sub);                             \
    }

// A weekly schedule per id: read_<name>_schedule(db, schedule, id),
// write_<name>_schedule(db, schedule, id), copy_<name>_schedules(db, schedule, mask).
#define QVDB_SCHEDULE_FUNCTIONS(name, KIND)                                                       \
    inline int read_##name##_schedule(const char* db, schedule_record* schedule, int id) {        \
        return ::qvdb::status(::qvdb::get(db, KIND, nullptr, {id, 0}, schedule));                 \
    }                                                                                             \
    inline int write_##name##_schedule(const char* db, const schedule_record* schedule, int id) { \
        return ::qvdb::put(db, KIND, nullptr, {id, 0}, schedule);                                 \
    }                                                                                             \
    inline int copy_##name##_schedules(const char* db, const schedule_record* schedule,           \
                                       uint64_t mask) {                                           \
        return ::qvdb::copy_to(db, KIND, nullptr, schedule, mask, 0);                             \
    }

// A weekly schedule per id and sub key: read_<name>_schedule(db, schedule, id, sub),
// write_<name>_schedule(db, schedule, id, sub), copy_<name>_schedules(db, schedule, mask, sub).
#define QVDB_SUB_SCHEDULE_FUNCTIONS(name, KIND)                                                 \
    inline int read_##name##_schedule(const char* db, schedule_record* schedule, int id,        \
                                      int sub) {                                                \
        return ::qvdb::status(::qvdb::get(db, KIND, nullptr, {id, sub}, schedule));             \
    }                                                                                           \
    inline int write_##name##_schedule(const char* db, const schedule_record* schedule, int id, \
                                       int sub) {                                               \
        return ::qvdb::put(db, KIND, nullptr, {id, sub}, schedule);                             \
    }                                                                                           \
    inline int copy_##name##_schedules(const char* db, const schedule_record* schedule,         \
                                       uint64_t mask, int sub) {                                \
        return ::qvdb::copy_to(db, KIND, nullptr, schedule, mask, sub);                         \
    }

// A weekly schedule of a named store ("motion_whiteled_esche"), keyed by the store name and an
// id: read_<name>_schedule(db, schedule, id, store), write_<name>_schedule(db, schedule, id,
// store), copy_<name>_schedules(db, schedule, mask, store).
#define QVDB_STORE_SCHEDULE_FUNCTIONS(name)                                                     \
    inline int read_##name##_schedule(const char* db, schedule_record* schedule, int id,        \
                                      const char* store) {                                      \
        return ::qvdb::status(::qvdb::read_store(db, store, {id, 0}, schedule));                \
    }                                                                                           \
    inline int write_##name##_schedule(const char* db, const schedule_record* schedule, int id, \
                                       const char* store) {                                     \
        return schedule ? ::qvdb::write_store(db, store, {id, 0}, *schedule) : -1;              \
    }                                                                                           \
    inline int copy_##name##_schedules(const char* db, const schedule_record* schedule,         \
                                       uint64_t mask, const char* store) {                      \
        return schedule ? ::qvdb::copy_store(db, store, *schedule, mask) : -1;                  \
    }

// A record per id and sub key that carries both in its fields: read_<name>(db, record, id, sub),
// write_<name>(db, record), and read_<plural>(db, records, count, sub): sub key `sub` of ids
// first..first+count-1 (every id of the table at most).
#define QVDB_PAIR_KEYED_FUNCTIONS(name, plural, R, KIND)                                           \
    inline int read_##name(const char* db, R* record, int id, int sub) {                           \
        return ::qvdb::status(::qvdb::get(db, KIND, nullptr, {id, sub}, record));                  \
    }                                                                                              \
    inline int write_##name(const char* db, const R* record) {                                     \
        return record ? ::qvdb::put(db, KIND, nullptr, ::qvdb::key_of(KIND, record), record) : -1; \
    }                                                                                              \
    inline int read_##plural(const char* db, R* records, int count, int sub) {                     \
        int read = 0;                                                                              \
        return ::qvdb::get_all(db, KIND, nullptr, sub, records, count, &read);                     \
    }

// A parameter row of a named store, keyed by the store name and an event channel:
// read_<name>_params(db, row, event_channel, store), write_<name>_params_all(db, row, store,
// event_channel), copy_<name>_params(db, store, row, mask).
#define QVDB_STORE_ROW_FUNCTIONS(name, R)                                                 \
    inline int read_##name##_params(const char* db, R* row, int event_channel,            \
                                    const char* store) {                                  \
        return ::qvdb::status(::qvdb::read_store(db, store, {event_channel, 0}, row));    \
    }                                                                                     \
    inline int write_##name##_params_all(const char* db, const R* row, const char* store, \
                                         int event_channel) {                             \
        return row ? ::qvdb::write_store(db, store, {event_channel, 0}, *row) : -1;       \
    }                                                                                     \
    inline int copy_##name##_params(const char* db, const char* store, const R* row,      \
                                    uint64_t mask) {                                      \
        return row ? ::qvdb::copy_store(db, store, *row, mask) : -1;                      \
    }
