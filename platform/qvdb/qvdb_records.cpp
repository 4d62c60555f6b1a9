// The named functions whose contract is more than one generic call: lists kept in order,
// allocated lists, records read by part, the bulk column update and the batch copies.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/qvdb/qvdb_engine.h"

using qvdb::connection;
using qvdb::key;
using qvdb::txn;

namespace {

bool valid_channel(int chnid) {
    // Channels are 0 to kMaxChannels-1.
    return chnid >= 0 && chnid < kMaxChannels;
}

bool is_integer(const qvdb::field_def& field) {
    // Only single integer values qualify; arrays, doubles, uint8_t and text are refused by
    // copy_table_column_int.
    return field.count == 1 &&
           (field.kind == qvdb::field_kind::I32 || field.kind == qvdb::field_kind::U32 ||
            field.kind == qvdb::field_kind::I64 || field.kind == qvdb::field_kind::U64);
}

void set_integer(const qvdb::field_def& field, void* record, int value) {
    char* at = static_cast<char*>(record) + field.offset;
    switch (field.kind) {
        case qvdb::field_kind::I64:
        case qvdb::field_kind::U64: {
            // 64-bit fields get the int widened with its sign, so -1 is stored as all-ones in 8
            // bytes; other kinds get the int's own bytes.
            int64_t wide = value;
            std::memcpy(at, &wide, sizeof wide);
            return;
        }
        default:
            std::memcpy(at, &value, sizeof value);
    }
}

// Reads every id of an every_key kind into a new list the caller frees.
template <class R>
R* read_list(const char* db, const qvdb::kind<R>& kind, int* count) {
    // One zeroed record per id of the kind: ids 0..63 give 64 records. The caller frees the list
    // with std::free, which release_ipc_protocol and ipc_destroy do.
    auto* list = static_cast<R*>(std::calloc(static_cast<size_t>(kind.ids.size()), sizeof(R)));
    if (list && qvdb::read_all(db, kind, list, kind.ids.size(), count) == 0)
        return list;
    std::free(list);
    *count = 0;
    return nullptr;
}

// Replaces a stored_only list by records[0..count) under ids 0..count-1.
template <class R>
int replace_list(const char* db, const qvdb::kind<R>& kind, const R* records, int count) {
    // Records may be null only when the list is emptied.
    if (count < 0 || count > kind.ids.size() || (count > 0 && !records))
        return -1;
    return qvdb::write_transaction(db, [&](txn& t) {
        for (int32_t id = kind.ids.first; id <= kind.ids.last; ++id) {
            int index = id - kind.ids.first;
            // Ids from ids.first on get records in order; every later id is erased, so a shorter
            // list leaves no stale rows. With ids 0..15 and count 3, ids 0-2 are written and 3-15
            // erased.
            int rc = index < count ? t.write(kind, {id, 0}, records[index])
                                   : t.erase(kind, nullptr, {id, 0});
            if (rc != 0)
                return -1;
        }
        return 0;
    });
}

// The schedule kind of a counting region's schedule kind number.
const qvdb::kind_def* regional_schedule_kind(int kind) {
    // Only these numbers are known; 5, 0 and every other value give null, and the callers then
    // fail.
    switch (kind) {
        case 1:
            return &qvdb::kRegionalPcntAudibleSchedule;
        case 2:
            return &qvdb::kRegionalPcntEmailSchedule;
        case 3:
            return &qvdb::kRegionalPcntPtzSchedule;
        case 4:
            return &qvdb::kRegionalPcntWhiteledSchedule;
        case 6:
            return &qvdb::kRegionalPcntHttpSchedule;
        case 7:
            return &qvdb::kRegionalPcntWarningLightSchedule;
        default:
            return nullptr;
    }
}

// A record of every kind that the smart-event action of (channel, index) consists of, with the
// store name it lives under.
struct smart_event_part {
    const qvdb::kind_def* kind;
    // The store name is owned here, so the local name buffers of smart_event_parts may go out of
    // scope while the copy loop still uses it.
    std::string store;
    // The sub key under which the part is read and written.
    int sub;
};

std::vector<smart_event_part> smart_event_parts(int index) {
    char white_schedule[64], white_params[64], warning_schedule[64], warning_params[64],
        http_schedule[64], http_params[64];
    // The VCA action stores hold the event index in their names (argument 0 for schedules, 1 for
    // params), so those parts use sub 0, while the five smart-event kinds use the index as sub.
    get_vca_white_table_name(0, index, white_schedule, sizeof white_schedule);
    get_vca_white_table_name(1, index, white_params, sizeof white_params);
    get_vca_warning_light_table_name(0, index, warning_schedule, sizeof warning_schedule);
    get_vca_warning_light_table_name(1, index, warning_params, sizeof warning_params);
    get_vca_http_table_name(0, index, http_schedule, sizeof http_schedule);
    get_vca_http_table_name(1, index, http_params, sizeof http_params);
    using namespace qvdb;
    return {
        {&kSmartEvent, kSmartEvent.name, index},
        {&kSmartEventEffectiveSchedule, kSmartEventEffectiveSchedule.name, index},
        {&kSmartEventAudibleSchedule, kSmartEventAudibleSchedule.name, index},
        {&kSmartEventMailSchedule, kSmartEventMailSchedule.name, index},
        {&kSmartEventPtzSchedule, kSmartEventPtzSchedule.name, index},
        {&kVcaWhiteledSchedule, white_schedule, 0},
        {&kVcaWhiteledParams, white_params, 0},
        {&kVcaWarningLightSchedule, warning_schedule, 0},
        {&kVcaWarningLightParams, warning_params, 0},
        {&kVcaHttpSchedule, http_schedule, 0},
        {&kVcaHttpParams, http_params, 0},
    };
}

}  // namespace

// ---- Snapshots ---------------------------------------------------------------------------------

int read_snapshot(const char* db, snapshot_record* rec, int chnid) {
    if (!rec)
        return -1;
    return qvdb::status(qvdb::get(db, qvdb::kSnapshot, nullptr, {chnid, 0}, rec));
}

int write_snapshot(const char* db, const snapshot_record* rec) {
    return rec ? qvdb::put(db, qvdb::kSnapshot, nullptr, {rec->id, 0}, rec) : -1;
}

int copy_snapshots(const char* db, const snapshot_record* rec, uint64_t mask) {
    return qvdb::copy_to(db, qvdb::kSnapshot, nullptr, rec, mask, 0);
}

int read_snapshot_schedule(const char* db, snapshot_schedule_record* schedule, int chnid) {
    if (!schedule)
        return -1;
    // Only the schedule part is stored; the rest of the caller's record comes back zeroed.
    std::memset(schedule->reserved, 0, sizeof schedule->reserved);
    return qvdb::status(qvdb::read(db, qvdb::kSnapshotSchedule, {chnid, 0}, &schedule->schedule));
}

int write_snapshot_schedules(const char* db, const snapshot_schedule_record* table,
                             const snapshot_channel_list* list) {
    if (!table || !list || list->count < 0 || list->count > kMaxChannels)
        return -1;
    return qvdb::write_transaction(db, [&](txn& t) {
        for (int i = 0; i < list->count; ++i) {
            int channel = list->channel[i];
            // Channels out of range in the list are skipped, not treated as failures.
            if (!valid_channel(channel))
                continue;
            // The table is indexed by channel number, not by list position: for the list {3, 7},
            // table[3] and table[7] are written, so the table must hold kMaxChannels records.
            if (t.write(qvdb::kSnapshotSchedule, {channel, 0}, table[channel].schedule) != 0)
                return -1;
        }
        return 0;
    });
}

// ---- Bulk column update -------------------------------------------------------------------------

int copy_table_column_int(const char* db, const char* table, const char* column, int value,
                          uint64_t mask, const char* key_column) {
    if (!table || !column || !key_column)
        return -1;
    // Only kinds and fields this library declares are touched.
    const qvdb::kind_def* kind = qvdb::find_kind(table);
    // Refused: unknown names, "%d" families, kinds without an id field, a key column that is not
    // the kind's id field, and kinds keyed by more than one sub value.
    if (!kind || std::strchr(kind->name, '%') || !kind->id_field ||
        std::strcmp(kind->id_field, key_column) != 0 || kind->subs.size() != 1) {
        return -1;
    }
    const qvdb::field_def* field = qvdb::find_field(*kind->layout, column);
    // The key column itself may not be overwritten.
    if (!field || !is_integer(*field) || std::strcmp(column, key_column) == 0)
        return -1;
    return qvdb::write_transaction(db, [&](txn& t) {
        std::vector<unsigned char> record(kind->layout->size);
        // Each id set in the mask and inside the kind's ids is read, changed in this one field and
        // written back; mask 0x5 changes ids 0 and 2.
        for (int id = 0; id < 64; ++id) {
            if (!(mask >> id & 1) || !kind->ids.holds(id))
                continue;
            if (t.read(*kind, nullptr, {id, 0}, record.data()) < 0)
                return -1;
            set_integer(*field, record.data(), value);
            if (t.write(*kind, nullptr, {id, 0}, record.data()) != 0)
                return -1;
        }
        return 0;
    });
}

// ---- Network ------------------------------------------------------------------------------------

int read_network_mode(const char* db) {
    network_record network;
    // The mode, or -1 when the network record cannot be read.
    return read_network(db, &network) == 0 ? network.mode : -1;
}

int read_push_msg_events(const char* db, int32_t* values, int count) {
    // The caller's count caps how many values are copied out of the kMaxChannels records read.
    if (!values || count < 0 || count > kMaxChannels)
        return -1;
    push_msg_event_record events[kMaxChannels];
    int read = 0;
    if (qvdb::read_all(db, qvdb::kPushMsgEvent, events, kMaxChannels, &read) != 0)
        return -1;
    for (int i = 0; i < count; ++i) values[i] = events[i].value;
    return 0;
}

// ---- Camera -------------------------------------------------------------------------------------

int write_camera_ip(const char* db, int channel, const char* address) {
    if (!address)
        return -1;
    return qvdb::update(db, qvdb::kCamera, {channel, 0}, [&](camera_record& camera) {
        std::memset(camera.ip_addr, 0, sizeof camera.ip_addr);
        // The field is cleared first, so a copy of at most 31 characters stays NUL-terminated.
        std::strncpy(camera.ip_addr, address, 31);
        return true;
    });
}

int read_osd_name(const char* db, char* name, int channel) {
    if (!name)
        return -1;
    osd_record osd;
    int rc = read_osd(db, &osd, channel);
    // The name is copied whatever read_osd returned, and the caller's buffer must hold sizeof
    // osd.name bytes.
    std::memcpy(name, osd.name, sizeof osd.name);
    return rc;
}

int read_privacy_masks(const char* db, privacy_mask_record* records, int* count, int /*all*/) {
    // The last argument is ignored; every stored mask up to kMaxChannels is read.
    return qvdb::read_all(db, qvdb::kPrivacyMask, records, kMaxChannels, count);
}

int read_ipc_protocols(const char* db, ipc_protocol_record** list, int* count) {
    if (!list || !count)
        return -1;
    *list = read_list(db, qvdb::kIpcProtocol, count);
    // Frees with release_ipc_protocol.
    return *list ? 0 : -1;
}

void release_ipc_protocol(ipc_protocol_record* list) {
    std::free(list);
}

int read_ipc_model(const char* db, ipc_model_record* model, int value) {
    return qvdb::status(qvdb::read(db, qvdb::kIpcModel, {value, 0}, model));
}

int read_ipc_models_by_protocol(const char* db, ipc_model_record** models, int protocol,
                                int* count) {
    if (!models || !count)
        return -1;
    int all = 0;
    *models = read_list(db, qvdb::kIpcModel, &all);
    *count = 0;
    if (!*models)
        return -1;
    // The list is filtered in place: models of the protocol with a non-empty name move to the
    // front. The write index never passes the read index, so no model is overwritten before it is
    // checked, and the block still has room for every id. Frees with ipc_destroy.
    for (int i = 0; i < all; ++i) {
        const ipc_model_record& model = (*models)[i];
        if (model.protocol == protocol && model.name[0])
            (*models)[(*count)++] = model;
    }
    return 0;
}

void ipc_destroy(ipc_model_record* models) {
    std::free(models);
}

int read_peoplecnt_settings(const char* db, peoplecnt_group_record* groups) {
    int count = 0;
    // The number of groups read is dropped; the caller's array must hold kMaxPeopleCountGroups
    // records.
    return qvdb::read_all(db, qvdb::kPeopleCountGroup, groups, kMaxPeopleCountGroups, &count);
}

int write_peoplecnt_settings(const char* db, const peoplecnt_group_record* groups, int count) {
    // The mask has one bit for each group: were there 4 groups, 0xF.
    return qvdb::put_masked(db, qvdb::kPeopleCountGroup, nullptr, groups, count,
                            (uint64_t{1} << kMaxPeopleCountGroups) - 1, 0);
}

// ---- System -------------------------------------------------------------------------------------

int read_access_filter(const char* db, access_filter_record* records, int* count) {
    return qvdb::read_all(db, qvdb::kAccessFilter, records, kMaxAccessFilters, count);
}

int write_access_filter(const char* db, const access_filter_record* records, int count) {
    // A shorter list erases the stored rows beyond it.
    return replace_list(db, qvdb::kAccessFilter, records, count);
}

int read_alarm_audio_file(const char* db, alarm_audio_file_record* records) {
    int count = 0;
    return qvdb::read_all(db, qvdb::kAlarmAudioFile, records, kMaxAlarmAudioFiles, &count);
}

// ---- Action stores ------------------------------------------------------------------------------

int write_http_notification_params_batch(const char* db, const http_notification_record* records,
                                         const char* store, int count) {
    // The store name picks the kind; records go under ids from ids.first on, one per record.
    const qvdb::kind_def* kind = qvdb::store_kind<http_notification_record>(store);
    if (!kind || !records || count < 0 || count > kind->ids.size())
        return -1;
    return qvdb::write_transaction(db, [&](txn& t) {
        for (int i = 0; i < count; ++i) {
            if (t.write(*kind, store, {kind->ids.first + i, 0}, &records[i]) != 0)
                return -1;
        }
        return 0;
    });
}

int read_regional_pcnt_schedule(const char* db, int kind, schedule_record* schedule, int chnid,
                                int region) {
    const qvdb::kind_def* schedules = regional_schedule_kind(kind);
    // For an unknown kind number the caller's schedule is zeroed before failing.
    if (!schedules) {
        if (schedule)
            *schedule = schedule_record{};
        return -1;
    }
    return qvdb::status(qvdb::get(db, *schedules, nullptr, {chnid, region}, schedule));
}

int write_regional_pcnt_schedule(const char* db, int kind, const schedule_record* schedule,
                                 int chnid, int region) {
    const qvdb::kind_def* schedules = regional_schedule_kind(kind);
    return schedules ? qvdb::put(db, *schedules, nullptr, {chnid, region}, schedule) : -1;
}

int copy_regional_pcnt_schedule(const char* db, int kind, const schedule_record* schedule,
                                uint64_t mask, int region) {
    const qvdb::kind_def* schedules = regional_schedule_kind(kind);
    return schedules ? qvdb::copy_to(db, *schedules, nullptr, schedule, mask, region) : -1;
}

int copy_smart_event_action(const char* db, int index, int chnid, uint64_t mask) {
    if (index < 0 || index >= kSmartEvents || !valid_channel(chnid))
        return -1;
    std::vector<smart_event_part> parts = smart_event_parts(index);
    return qvdb::write_transaction(db, [&](txn& t) {
        // What the source never stored is not stored for the targets either.
        for (const smart_event_part& part : parts) {
            std::vector<unsigned char> record(part.kind->layout->size);
            const char* store = part.store.c_str();
            // A negative result fails the whole copy; zero means the source never stored this
            // part, so the targets have it erased rather than written.
            int stored = t.read(*part.kind, store, {chnid, part.sub}, record.data());
            if (stored < 0)
                return -1;
            for (int channel = 0; channel < kMaxChannels; ++channel) {
                // The source channel is never written to itself.
                if (channel == chnid || !(mask >> channel & 1))
                    continue;
                key target{channel, part.sub};
                if ((stored ? t.write(*part.kind, store, target, record.data())
                            : t.erase(*part.kind, store, target)) != 0)
                    return -1;
            }
        }
        ptz_params_record moves;
        // A smart event's PTZ moves live under event type index + 5; they are copied to each
        // target with the chn_id of every used entry set to the target channel.
        if (t.read(qvdb::kPtzParams, {chnid, index + 5}, &moves) < 0)
            return -1;
        for (int channel = 0; channel < kMaxChannels; ++channel) {
            if (channel == chnid || !(mask >> channel & 1))
                continue;
            ptz_params_record copy = moves;
            for (ptz_action_entry& entry : copy.entries) {
                if (entry.acto_ptz_channel > 0)
                    entry.chn_id = channel;
            }
            if (t.write(qvdb::kPtzParams, {channel, index + 5}, copy) != 0)
                return -1;
        }
        return 0;
    });
}
