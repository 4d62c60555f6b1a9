// The PTZ moves of events: one list of at most 64 entries per (event source, event type), or per
// people-counting group. An entry is used when its PTZ camera is above 0; the used entries are
// kept first, in the order they were stored. Every change is one read-change-write transaction.
#include <cstring>

#include "platform/qvdb/qvdb_engine.h"

using qvdb::kind;
using qvdb::txn;

namespace {

// The size of every list; compacted and read_list walk exactly this many entries.
constexpr int kEntries = 64;

// A slot is free when its PTZ camera is 0 or below, so a zeroed entry counts as free and a camera
// number is never 0 in a used entry.
bool used(const ptz_action_entry& entry) {
    return entry.acto_ptz_channel > 0;
}

// The used entries of entries[0..64) first, the rest zero.
ptz_params_record compacted(const ptz_action_entry* entries) {
    // Zero-initialised, so every slot after the last copied one is free; for cameras 0,3,0,5 the
    // result holds 3,5 then zeros, in their stored order.
    ptz_params_record list{};
    int next = 0;
    for (int i = 0; i < kEntries; ++i) {
        if (used(entries[i]))
            list.entries[next++] = entries[i];
    }
    return list;
}

// Only used entries match, so asking for camera 0 or below always gives null; a list thus holds at
// most one entry per camera as long as entries go in through put_entry.
ptz_action_entry* entry_of_camera(ptz_params_record& list, int camera) {
    for (ptz_action_entry& entry : list.entries) {
        if (used(entry) && entry.acto_ptz_channel == camera)
            return &entry;
    }
    return nullptr;
}

// Removes the entry of `camera` from the list (0 also when there is none).
void remove_camera(ptz_params_record& list, int camera) {
    if (ptz_action_entry* entry = entry_of_camera(list, camera))
        *entry = ptz_action_entry{};
    // Compacting runs even when the camera was not there, so the gap left by the cleared slot
    // closes and the list comes back in kept order.
    list = compacted(list.entries);
}

// Adds `entry`, or replaces the entry of its camera: false when the list is full.
bool put_entry(ptz_params_record& list, const ptz_action_entry& entry) {
    // Replacing in place keeps the camera's position in the list.
    if (ptz_action_entry* same = entry_of_camera(list, entry.acto_ptz_channel)) {
        *same = entry;
        return true;
    }
    // The first free slot may lie between used ones in a list read straight from the store; the
    // compaction done on write puts the order right again.
    for (ptz_action_entry& slot : list.entries) {
        if (!used(slot)) {
            slot = entry;
            return true;
        }
    }
    // All 64 slots hold other cameras; change_list and move_entry turn this into -1.
    return false;
}

int read_list(const char* db, const kind<ptz_params_record>& lists, qvdb::key k,
              ptz_action_entry* entries, int* count) {
    if (!entries || !count)
        return -1;
    *count = 0;
    ptz_params_record list;
    int rc = qvdb::read(db, lists, k, &list);
    list = compacted(list.entries);
    std::memcpy(entries, list.entries, sizeof list.entries);
    while (rc >= 0 && *count < kEntries && used(list.entries[*count])) ++*count;
    return qvdb::status(rc);
}

int change_list(const char* db, const kind<ptz_params_record>& lists, qvdb::key k,
                const auto& change) {
    // The read, the change and the write share one write transaction; a change that returns false
    // makes the body return -1 before anything is written.
    return qvdb::write_transaction(db, [&](txn& t) {
        ptz_params_record list;
        if (t.read(lists, k, &list) < 0 || !change(list))
            return -1;
        return t.write(lists, k, compacted(list.entries));
    });
}

int write_entry(const char* db, const kind<ptz_params_record>& lists, qvdb::key k,
                const ptz_action_entry* entry) {
    // An entry without a camera could never be found again by entry_of_camera, so it is refused
    // here.
    if (!entry || !used(*entry))
        return -1;
    return change_list(db, lists, k,
                       [&](ptz_params_record& list) { return put_entry(list, *entry); });
}

int delete_entry(const char* db, const kind<ptz_params_record>& lists, qvdb::key k,
                 const ptz_action_entry* entry) {
    if (!entry)
        return -1;
    // A null entry is refused, but an entry with camera 0 is still accepted; it removes nothing,
    // and the list is only compacted and written back.
    return change_list(db, lists, k, [&](ptz_params_record& list) {
        remove_camera(list, entry->acto_ptz_channel);
        return true;
    });
}

// Moves entry's camera from the list at `from` to the list at `to`, in one transaction.
int move_entry(const char* db, const kind<ptz_params_record>& lists, qvdb::key from, qvdb::key to,
               const ptz_action_entry* entry) {
    if (!entry || !used(*entry))
        return -1;
    return qvdb::write_transaction(db, [&](txn& t) {
        ptz_params_record old_list, new_list;
        if (t.read(lists, from, &old_list) < 0)
            return -1;
        // The old list is written back before the new one is read, all inside the same
        // transaction.
        remove_camera(old_list, entry->acto_ptz_channel);
        if (t.write(lists, from, old_list) != 0 || t.read(lists, to, &new_list) < 0 ||
            !put_entry(new_list, *entry)) {
            return -1;
        }
        return t.write(lists, to, compacted(new_list.entries));
    });
}

}  // namespace

int read_ptz_params(const char* db, ptz_action_entry* entries, int event_type, int source,
                    int* count) {
    return read_list(db, qvdb::kPtzParams, {source, event_type}, entries, count);
}

int write_ptz_params(const char* db, const ptz_action_entry* entry, int event_type) {
    // The entry's own chn_id picks the list as its source; the key is {source, event type}.
    return entry ? write_entry(db, qvdb::kPtzParams, {entry->chn_id, event_type}, entry) : -1;
}

int write_ptz_params_all(const char* db, const ptz_action_entry* entries, int event_type,
                         int source) {
    if (!entries)
        return -1;
    // Replaces the whole list with no read; the caller passes all 64 entries, and free ones are
    // dropped.
    return qvdb::write(db, qvdb::kPtzParams, {source, event_type}, compacted(entries));
}

int update_ptz_params(const char* db, const ptz_action_entry* entry, int event_type,
                      int old_source) {
    // Moves the camera from {old_source, type} to {chn_id, type}; with old_source 2 and chn_id 5
    // it leaves list 2 and enters list 5.
    return entry ? move_entry(db, qvdb::kPtzParams, {old_source, event_type},
                              {entry->chn_id, event_type}, entry)
                 : -1;
}

int delete_ptz_params(const char* db, const ptz_action_entry* entry, int event_type) {
    return entry ? delete_entry(db, qvdb::kPtzParams, {entry->chn_id, event_type}, entry) : -1;
}

int copy_ptz_params_all(const char* db, const ptz_action_entry* entries, int event_type,
                        uint64_t mask) {
    if (!entries)
        return -1;
    const ptz_params_record list = compacted(entries);
    return qvdb::write_transaction(db, [&](txn& t) {
        for (int channel = 0; channel < kMaxChannels; ++channel) {
            // Shift binds tighter than &, so this tests bit `channel` of the mask; mask 0b101
            // writes channels 0 and 2.
            if (!(mask >> channel & 1))
                continue;
            ptz_params_record copy = list;
            for (ptz_action_entry& entry : copy.entries) {
                // Only used entries take the target channel as chn_id; free slots stay zero.
                if (used(entry))
                    entry.chn_id = channel;
            }
            if (t.write(qvdb::kPtzParams, {channel, event_type}, copy) != 0)
                return -1;
        }
        return 0;
    });
}

int read_peoplecnt_ptz_params(const char* db, ptz_action_entry* entries, int group, int* count) {
    // People-counting lists are keyed by group alone, with sub 0.
    return read_list(db, qvdb::kPeopleCountPtz, {group, 0}, entries, count);
}

int write_peoplecnt_ptz_params(const char* db, const ptz_action_entry* entry) {
    // Here the entry's chn_id serves as the group number.
    return entry ? write_entry(db, qvdb::kPeopleCountPtz, {entry->chn_id, 0}, entry) : -1;
}

int write_peoplecnt_ptz_params_ex(const char* db, const ptz_action_entry* entries, int group) {
    if (!entries)
        return -1;
    return qvdb::write(db, qvdb::kPeopleCountPtz, {group, 0}, compacted(entries));
}

int update_peoplecnt_ptz_params(const char* db, const ptz_action_entry* entry, int old_group) {
    return entry ? move_entry(db, qvdb::kPeopleCountPtz, {old_group, 0}, {entry->chn_id, 0}, entry)
                 : -1;
}

int delete_peoplecnt_ptz_params(const char* db, const ptz_action_entry* entry) {
    return entry ? delete_entry(db, qvdb::kPeopleCountPtz, {entry->chn_id, 0}, entry) : -1;
}
