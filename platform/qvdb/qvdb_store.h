// Reading and writing declared records: generic over every kind, so that a new record costs its
// declaration only. Every function takes the fixed device path of the database file and
// resolves it with nvr::device_path(). Keys outside a kind's table (channel 64, alarm input 16,
// holiday 32) are refused with -1 and never stored.
//
// Reads return 1 when the record was stored, 0 when it never was (the record then holds the
// kind's factory values, or the read fails with -1 for kinds declared `when_missing::fails`),
// -1 on failure. Whatever the result, the record is filled: on failure with zeros and its key.
// Writes and the other changes return 0 or -1.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/qvdb/qvdb_record.h"

namespace qvdb {

class connection;

// ---- Type-erased core: the kind's layout says how big the record is --------------------------
// `store` names the store of a family kind ("alarm_chnIn2_whiteled_esche"); null for a kind
// whose name is its store.
int get(const char* db, const kind_def& kind, const char* store, key k, void* record);
int put(const char* db, const kind_def& kind, const char* store, key k, const void* record);
int erase(const char* db, const kind_def& kind, const char* store, key k);
// Writes `record` under every id whose bit is set in mask (bits past the last id are skipped),
// with sub key `sub`, in one transaction.
int copy_to(const char* db, const kind_def& kind, const char* store, const void* record,
            uint64_t mask, int sub);
// records[i] is the record of id ids.first + i; the ids whose bit is set in mask are written,
// in one transaction.
int put_masked(const char* db, const kind_def& kind, const char* store, const void* records,
               int count, uint64_t mask, int sub);
// Every id of sub key `sub` in id order, into records[0..*count) (at most max): all ids of the
// table for an every_key kind, the stored ones for a stored_only kind.
int get_all(const char* db, const kind_def& kind, const char* store, int sub, void* records,
            int max, int* count);

// The kind a store name belongs to, or null. A family matches any of its numbered names.
const kind_def* find_kind(const char* store);
// Every declared kind, for the database tool and the factory reset.
std::span<const kind_def* const> all_kinds();
// The factory values of kind at key.
void factory_record(const kind_def& kind, key k, void* record);

// ---- Transactions --------------------------------------------------------------------------
// The operations above inside one transaction (a txn never outlives the work it is given to).
// txn::read returns 1 stored, 0 never written (factory values), -1 failure, whatever the kind
// declares for a missing record.
class txn {
  public:
    explicit txn(connection& conn) : conn_(conn) {}
    int read(const kind_def& kind, const char* store, key k, void* record);
    int write(const kind_def& kind, const char* store, key k, const void* record);
    int erase(const kind_def& kind, const char* store, key k);
    int read_all(const kind_def& kind, const char* store, int sub, void* records, int max,
                 int* count);

    template <class R>
    int read(const kind<R>& kind, key k, R* record) {
        return read(kind, nullptr, k, record);
    }
    template <class R>
    int write(const kind<R>& kind, key k, const R& record) {
        return write(kind, nullptr, k, &record);
    }
    template <class R>
    int read_all(const kind<R>& kind, R* records, int max, int* count, int sub = 0) {
        return read_all(kind, nullptr, sub, records, max, count);
    }

  private:
    connection& conn_;
};

// Runs work inside one BEGIN IMMEDIATE transaction on db's file (created when missing): it
// commits when work returns 0 and rolls back otherwise. Competing writers wait for the lock in
// short even steps; work that still meets a busy database is rolled back and run again, so it
// must only act through the txn. Returns work's result, or -1 when the database cannot be used.
int write_transaction(const char* db, const std::function<int(txn&)>& work);
// Runs work on db's file without a write lock (a read sees one consistent state).
int read_transaction(const char* db, const std::function<int(txn&)>& work);

// ---- Typed forms ------------------------------------------------------------------------------
template <class R>
int read(const char* db, const kind<R>& kind, key k, R* record) {
    return get(db, kind, nullptr, k, record);
}
template <class R>
int write(const char* db, const kind<R>& kind, key k, const R& record) {
    return put(db, kind, nullptr, k, &record);
}
template <class R>
int copy(const char* db, const kind<R>& kind, const R& record, uint64_t mask, int sub = 0) {
    return copy_to(db, kind, nullptr, &record, mask, sub);
}
template <class R>
int read_all(const char* db, const kind<R>& kind, R* records, int max, int* count, int sub = 0) {
    return get_all(db, kind, nullptr, sub, records, max, count);
}

// Reads the record at key (factory values when never written), lets change() edit it and, when
// change returns true, writes it back: all in one BEGIN IMMEDIATE transaction, so a concurrent
// read-modify-write of the same record waits instead of being lost. Returns 0 when the record
// was written or left as it was, -1 on failure or a refused key.
template <class R, class Change>
int update(const char* db, const kind<R>& kind, key k, Change change) {
    return write_transaction(db, [&](txn& t) {
        R record;
        if (t.read(kind, k, &record) < 0)
            return -1;
        if (!change(record))
            return 0;
        return t.write(kind, k, record);
    });
}

// Record of layout R in a named store ("motion_whiteled_esche"): the store must be declared
// with layout R, else -1.
template <class R>
const kind_def* store_kind(const char* store) {
    const kind_def* kind = store ? find_kind(store) : nullptr;
    return kind && kind->layout == &layout_of<R>::value ? kind : nullptr;
}
template <class R>
int read_store(const char* db, const char* store, key k, R* record) {
    const kind_def* kind = store_kind<R>(store);
    if (!kind || !record) {
        if (record)
            *record = R{};
        return -1;
    }
    return get(db, *kind, store, k, record);
}
template <class R>
int write_store(const char* db, const char* store, key k, const R& record) {
    const kind_def* kind = store_kind<R>(store);
    return kind ? put(db, *kind, store, k, &record) : -1;
}
template <class R>
int copy_store(const char* db, const char* store, const R& record, uint64_t mask, int sub = 0) {
    const kind_def* kind = store_kind<R>(store);
    return kind ? copy_to(db, *kind, store, &record, mask, sub) : -1;
}

}  // namespace qvdb
