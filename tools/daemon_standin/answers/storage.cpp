// Disks, RAID, network disks, quotas and backups: a plausible disk set kept in memory (four SATA
// disks, an NFS share, the arrays created here), answered as the daemon would. Like the daemon,
// it reads the stored network disks it mounts, empties the records of the network disks it
// removes and stores a storage group's new channels.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/qvdb/qvdb.h"
#include "tools/daemon_standin/answer_table.h"

namespace {

// Type codes kept in disk_state_record.type; is_network treats the NFS and SMB codes alike, and
// kRaidDisk marks the arrays created by create_array.
constexpr int32_t kSataDisk = 0;
constexpr int32_t kNfsDisk = 3;
constexpr int32_t kRaidDisk = 4;
constexpr int32_t kSmbDisk = 10;
// kRaidBuilding and kFormatting share the value 1, as kRaidNormal and kFormatDone share 0, but
// they go into different fields (raid_state and format.status).
constexpr int32_t kStateNormal = 1;
constexpr int32_t kRaidBuilding = 1;
constexpr int32_t kRaidNormal = 0;
constexpr int32_t kFormatting = 1;
constexpr int32_t kFormatDone = 0;
// 2^30 and 2^40 bytes; sizes in disk records are byte counts.
constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kTiB = uint64_t{1} << 40;
constexpr int32_t kOk = 0;
constexpr int32_t kFailed = -1;

bool is_network(int32_t type) {
    return type == kNfsDisk || type == kSmbDisk;
}

// The message's payload as its declared struct (missing bytes read as zero).
template <typename M>
M payload_as(std::span<const uint8_t> payload) {
    // The message starts zeroed and at most sizeof message bytes are copied, so a short payload
    // leaves trailing fields zero and extra bytes are ignored.
    M message{};
    std::memcpy(&message, payload.data(), std::min(payload.size(), sizeof message));
    return message;
}

template <std::size_t N>
std::string_view text_of(const char (&field)[N]) {
    // strnlen stops at N, so a field filled to the end without a terminator yields all N
    // characters and nothing beyond.
    return std::string_view(field, strnlen(field, N));
}

template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
    // "%.*s" reads only text.size() characters, since a string_view need not be terminated;
    // snprintf still cuts to N-1 and terminates.
    std::snprintf(field, N, "%.*s", static_cast<int>(text.size()), text.data());
}

// free_size is computed in unsigned arithmetic, so callers pass used no larger than total.
disk_state_record sata_disk(int32_t port, std::string_view vendor, uint64_t total, uint64_t used) {
    disk_state_record disk{};
    disk.port = port;
    set_text(disk.vendor, vendor);
    disk.state = kStateNormal;
    disk.usable = 1;
    disk.total_size = total;
    disk.used_size = used;
    disk.free_size = total - used;
    disk.type = kSataDisk;
    return disk;
}

disk_state_record network_disk(int32_t port, int32_t type, std::string_view vendor,
                               std::string_view address, std::string_view directory) {
    // Every network disk reports 512 GiB total, 64 GiB used and 448 GiB free, whatever the share.
    disk_state_record disk = sata_disk(port, vendor, 512 * kGiB, 64 * kGiB);
    disk.type = type;
    set_text(disk.address, address);
    set_text(disk.directory, directory);
    return disk;
}

// What the stand-in's recorder has, behind one mutex (one thread per connection).
struct Recorder {
    // Each builder that reads or changes the state below holds this mutex for its whole call.
    std::mutex mutex;
    // Keyed by port, so a listing goes in port order: the SATA disks 1 to 4, any arrays at 10 to
    // 16, then the NFS share at 17.
    std::map<int32_t, disk_state_record> disks{
        {1, sata_disk(1, "WDC WD20PURZ-85GU6Y0", 2 * kTiB, 1400 * kGiB)},
        {2, sata_disk(2, "ST4000VX016-3CV104", 4 * kTiB, 900 * kGiB)},
        {3, sata_disk(3, "WDC WD10PURZ-85U8XY0", 1 * kTiB, 0)},
        {4, sata_disk(4, "ST2000VX015-3CU102", 2 * kTiB, 120 * kGiB)},
        {17, network_disk(17, kNfsDisk, "NFS", "192.168.1.20", "/volume1/nvr")},
    };
    recycle_mode recycle{1, 0};
    int32_t quota_enable = 0;
    std::map<int32_t, quota_setting> quotas;  // by channel
    // Only the latest format is tracked; start_format overwrites it.
    format_state_record format{};
    int32_t backup_running = 0;
};

Recorder& recorder() {
    // Created once on first use and never deleted, so it lives on through static destruction; the
    // function-local static is initialized only once even with concurrent callers.
    static Recorder* kept = new Recorder;
    return *kept;
}

// ---- Disks and arrays ----------------------------------------------------------------------

bool in_array(const Recorder& r, int32_t port) {
    // A port is in an array when any RAID entry lists it among its first raid_member_count
    // members.
    for (const auto& [id, disk] : r.disks) {
        std::span members(disk.raid_members, static_cast<std::size_t>(disk.raid_member_count));
        if (disk.type == kRaidDisk &&
            std::find(members.begin(), members.end(), port) != members.end())
            return true;
    }
    return false;
}

bool is_free_local_disk(const Recorder& r, int32_t port) {
    auto found = r.disks.find(port);
    // Only a present SATA entry outside every array counts as free; an array, a network disk or an
    // absent port never does.
    return found != r.disks.end() && found->second.type == kSataDisk && !in_array(r, port);
}

// Level 1 gives the smallest size, 5 gives (n−1)×smallest, 6 gives (n−2)×smallest (smallest for n
// ≤ 2), 10 gives ⌊n/2⌋×smallest, and any other level the sum. Example: RAID5 over disks 1, 2 and 4
// (2, 4, 2 TiB) gives 2×2 = 4 TiB. sizes must not be empty, since min_element's result is
// dereferenced.
uint64_t array_size(int32_t level, const std::vector<uint64_t>& sizes) {
    uint64_t smallest = *std::min_element(sizes.begin(), sizes.end());
    uint64_t n = sizes.size();
    switch (level) {
        case 1:
            return smallest;
        case 5:
            return (n - 1) * smallest;
        case 6:
            return n > 2 ? (n - 2) * smallest : smallest;
        case 10:
            return n / 2 * smallest;
        default:
            uint64_t sum = 0;
            for (uint64_t size : sizes) sum += size;
            return sum;
    }
}

// An array of at least two free local disks, under an id 10..16 not in use.
int32_t create_array(Recorder& r, const create_raid_msg& request) {
    // Array ids must lie in 10..16 and be unused, which keeps them apart from the local ports 1 to
    // 4 and the NFS port 17.
    if (request.id < 10 || request.id > 16 || r.disks.count(request.id) != 0)
        return kFailed;
    disk_state_record array{};
    std::vector<uint64_t> sizes;
    // member_count is clamped to 0..kRaidMemberSlots so the span stays inside request.members.
    int listed = std::clamp(request.member_count, 0, kRaidMemberSlots);
    for (int32_t port : std::span(request.members, static_cast<std::size_t>(listed))) {
        // A zero entry is an empty member slot.
        if (port == 0)
            continue;
        // Any member that isn't a free local disk fails the request before anything in the
        // recorder changes.
        if (!is_free_local_disk(r, port))
            return kFailed;
        array.raid_members[array.raid_member_count++] = port;
        sizes.push_back(r.disks[port].total_size);
    }
    // At least two members are needed, which also keeps array_size from seeing an empty list.
    if (sizes.size() < 2)
        return kFailed;
    array.port = request.id;
    // The vendor shows the level, for example "RAID5".
    std::snprintf(array.vendor, sizeof array.vendor, "RAID%d", request.level);
    array.state = kStateNormal;
    array.usable = 1;
    array.type = kRaidDisk;
    array.total_size = array_size(request.level, sizes);
    array.free_size = array.total_size;
    array.raid_level = request.level;
    // raid_progress starts at 0 from the zeroed record; advance_arrays moves it at each disk
    // listing.
    array.raid_state = kRaidBuilding;
    for (int32_t port : std::span(array.raid_members, array.raid_member_count)) {
        // Members stay listed but report usable 0 while in the array; remove_array sets them back
        // to 1.
        r.disks[port].usable = 0;
    }
    r.disks[request.id] = array;
    return kOk;
}

int32_t remove_array(Recorder& r, int32_t id) {
    auto found = r.disks.find(id);
    if (found == r.disks.end() || found->second.type != kRaidDisk)
        return kFailed;
    // Copied before the erase, because erasing invalidates found while its members are still
    // needed.
    disk_state_record array = found->second;
    r.disks.erase(found);
    for (int32_t port : std::span(array.raid_members, array.raid_member_count)) {
        // Members no longer present are skipped, so operator[] does not recreate them.
        if (r.disks.count(port) != 0)
            r.disks[port].usable = 1;
    }
    return kOk;
}

// An array building shows its progress a quarter further at each listing.
void advance_arrays(Recorder& r) {
    for (auto& [id, disk] : r.disks) {
        if (disk.type != kRaidDisk || disk.raid_state != kRaidBuilding)
            continue;
        // Each listing adds 25, so progress goes 25, 50, 75, 100, and the fourth listing sets the
        // state to normal.
        disk.raid_progress = std::min(disk.raid_progress + 25, 100);
        if (disk.raid_progress == 100)
            disk.raid_state = kRaidNormal;
    }
}

void start_format(Recorder& r, int32_t port, int32_t type) {
    r.format = format_state_record{};
    r.format.status = kFormatting;
    // The port is narrowed to uint8_t, so only its low eight bits are kept.
    r.format.port = static_cast<uint8_t>(port);
    r.format.type = type;
}

// ---- Network disks -------------------------------------------------------------------------

// Mounts the network disk stored for the port (as the daemon reads it from the database).
bool mount_network_disk(Recorder& r, int32_t port) {
    disk_record stored{};
    // Mounting needs a port in 1..kMaxDisks whose stored record reads back, is enabled and has a
    // network type; otherwise nothing changes and false is returned.
    if (port < 1 || port > kMaxDisks || read_disk(kConfigDbPath, &stored, port) != 0 ||
        stored.enable == 0 || !is_network(stored.type))
        return false;
    // Any entry already at that port is replaced, so mounting again resets its sizes to the
    // network defaults.
    r.disks[port] = network_disk(port, stored.type, text_of(stored.vendor), text_of(stored.address),
                                 text_of(stored.directory));
    return true;
}

// Unmounts the network disk of the port and empties its stored record.
bool remove_network_disk(Recorder& r, int32_t port) {
    // Only a network entry is erased; a local disk at the same port is left alone.
    bool mounted = r.disks.count(port) != 0 && is_network(r.disks[port].type);
    if (mounted)
        r.disks.erase(port);
    disk_record stored{};
    bool configured = port >= 1 && port <= kMaxDisks &&
                      read_disk(kConfigDbPath, &stored, port) == 0 && stored.enable != 0 &&
                      is_network(stored.type);
    if (configured) {
        // The written record is all zero apart from its id, so enable is 0 and a later mount of
        // this port fails.
        disk_record empty{};
        empty.id = port;
        write_disk(kConfigDbPath, &empty);
    }
    // Succeeds when either the mounted entry or the stored record existed; a port with neither
    // fails.
    return mounted || configured;
}

std::span<const int32_t> ports_of(const nas_port_list& list) {
    // The count is clamped to 0..kNasPortListSize so the span stays inside list.ports.
    return std::span(list.ports,
                     static_cast<std::size_t>(std::clamp(list.count, 0, kNasPortListSize)));
}

// ---- Builders ------------------------------------------------------------------------------

std::vector<uint8_t> disk_list(std::span<const uint8_t>) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // Listing advances the building arrays first, so each disk-list request shows further
    // progress.
    advance_arrays(r);
    std::vector<uint8_t> payload;
    for (const auto& [port, disk] : r.disks) {
        std::vector<uint8_t> bytes = record_bytes(disk);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    }
    return payload;
}

std::vector<uint8_t> format_disk(std::span<const uint8_t> message) {
    int32_t port = payload_as<format_disk_msg>(message).port;
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    auto found = r.disks.find(port);
    // Array members can't be formatted, but arrays themselves and network disks can; used space
    // clears at once, while format_progress reports the progress.
    if (found == r.disks.end() || in_array(r, port))
        return int32_words({kFailed});
    disk_state_record& disk = found->second;
    disk.used_size = 0;
    disk.free_size = disk.total_size;
    start_format(r, port, disk.type);
    return int32_words({kOk});
}

void disk_settings(std::span<const uint8_t> message) {
    disk_settings_msg settings = payload_as<disk_settings_msg>(message);
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // A settings message for an unknown port is ignored; no reply is sent.
    if (auto found = r.disks.find(settings.port); found != r.disks.end()) {
        found->second.property = settings.property;
        found->second.group = settings.group;
    }
}

std::vector<uint8_t> create_raid(std::span<const uint8_t> message) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    return int32_words({create_array(r, payload_as<create_raid_msg>(message))});
}

std::vector<uint8_t> remove_raid(std::span<const uint8_t> message) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    return int32_words({remove_array(r, payload_as<remove_raid_msg>(message).id)});
}

std::vector<uint8_t> local_disk_status(std::span<const uint8_t> message) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // Used for both hot-spare add and release: 0 when the port is a free local disk, else -1, and
    // nothing in the recorder changes.
    return int32_words({is_free_local_disk(r, payload_as<int32_t>(message)) ? kOk : kFailed});
}

std::vector<uint8_t> rebuild_raid(std::span<const uint8_t> message) {
    rebuild_raid_msg request = payload_as<rebuild_raid_msg>(message);
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    auto array = r.disks.find(request.raid_port);
    // Only the spare's freedom is checked; the spare does not join the array's members, and the
    // array restarts building from 0.
    if (array == r.disks.end() || array->second.type != kRaidDisk ||
        !is_free_local_disk(r, request.disk_port))
        return int32_words({kFailed});
    array->second.raid_state = kRaidBuilding;
    array->second.raid_progress = 0;
    return int32_words({kOk});
}

std::vector<uint8_t> remove_disk(std::span<const uint8_t> message) {
    int32_t port = payload_as<remove_disk_msg>(message).port;
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // Only a free local disk can be removed; arrays, their members and network disks fail with -1.
    if (!is_free_local_disk(r, port))
        return int32_words({kFailed});
    r.disks.erase(port);
    return int32_words({kOk});
}

// Status 0 when the action succeeds for every port of the list, else -1.
std::vector<uint8_t> on_each_port(const nas_port_list& list,
                                  bool (*action)(Recorder&, int32_t port)) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    int32_t status = kOk;
    // Every port is tried even after a failure, so one bad port gives -1 while the others still
    // take effect; an empty list gives 0.
    for (int32_t port : ports_of(list)) {
        if (!action(r, port))
            status = kFailed;
    }
    return int32_words({status});
}

std::vector<uint8_t> remove_network_disks(std::span<const uint8_t> message) {
    return on_each_port(payload_as<nas_remove_msg>(message).list, remove_network_disk);
}

std::vector<uint8_t> add_network_disks(std::span<const uint8_t> message) {
    return on_each_port(payload_as<nas_add_msg>(message).list, mount_network_disk);
}

std::vector<uint8_t> edit_network_disk(std::span<const uint8_t> message) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // Editing re-reads the stored record and mounts it again in place of the old entry.
    bool mounted = mount_network_disk(r, payload_as<nas_edit_msg>(message).port);
    return int32_words({mounted ? kOk : kFailed});
}

// Three shares on any server named.
std::vector<uint8_t> search_shares(std::span<const uint8_t> message) {
    nas_search_msg request = payload_as<nas_search_msg>(message);
    // A count followed by a fixed array of path slots; record_bytes sends the whole struct, unused
    // slots included.
    struct {
        int32_t count = 0;
        nas_share_path paths[kNasSearchPathSlots] = {};
    } reply;
    // An empty server address yields count 0; otherwise three paths are filled, which needs
    // kNasSearchPathSlots ≥ 3.
    if (strnlen(request.server_address, sizeof request.server_address) > 0) {
        for (const char* path : {"/volume1/nvr", "/volume1/backup", "/volume2/video"}) {
            set_text(reply.paths[reply.count++].path, path);
        }
    }
    return record_bytes(reply);
}

std::vector<uint8_t> set_recycle(std::span<const uint8_t> message) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // The whole recycle_mode is replaced by the one sent.
    r.recycle = payload_as<recycle_set_msg>(message).modes;
    return int32_words({kOk});
}

std::vector<uint8_t> get_recycle(std::span<const uint8_t>) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    return record_bytes(r.recycle);
}

// A local disk passes its self-test; anything else has no verdict.
std::vector<uint8_t> smart_attributes(std::span<const uint8_t> message) {
    int32_t port = payload_as<smart_attr_msg>(message).port;
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    auto found = r.disks.find(port);
    // An unknown or non-SATA port gets an empty payload.
    if (found == r.disks.end() || found->second.type != kSataDisk)
        return {};
    std::vector<uint8_t> payload;
    for (const char* text : {"Temperature_Celsius 38", "Power_On_Hours 1200", "Self-test PASSED"}) {
        smart_attribute attribute{};
        set_text(attribute.bytes, text);
        std::vector<uint8_t> bytes = record_bytes(attribute);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    }
    return payload;
}

std::vector<uint8_t> quota_table(std::span<const uint8_t>) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // The payload is the enable word, the entry count, then one quota_state per channel in channel
    // order.
    std::vector<uint8_t> payload =
        int32_words({r.quota_enable, static_cast<int32_t>(r.quotas.size())});
    for (const auto& [channel, setting] : r.quotas) {
        // The last two values are a quarter of each quota: a video quota of 400 gives 100.
        quota_state state{channel, setting.video_quota, setting.picture_quota,
                          setting.video_quota / 4, setting.picture_quota / 4};
        std::vector<uint8_t> bytes = record_bytes(state);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    }
    return payload;
}

// Keeps the entries that set something (an unused entry is all zero).
std::vector<uint8_t> set_quotas(std::span<const uint8_t> message) {
    quota_set_msg request = payload_as<quota_set_msg>(message);
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    r.quota_enable = request.enable;
    for (const quota_setting& entry : request.entries) {
        // An all-zero entry is taken as unused; stored quotas are only overwritten per channel,
        // never removed.
        if (entry.channel != 0 || entry.video_quota != 0 || entry.picture_quota != 0)
            r.quotas[entry.channel] = entry;
    }
    return int32_words({kOk});
}

void store_group_channels(std::span<const uint8_t> message) {
    group_channels_msg change = payload_as<group_channels_msg>(message);
    // A group outside 0..kMaxDiskGroups-1 is ignored.
    if (change.group < 0 || change.group >= kMaxDiskGroups)
        return;
    disk_group_record group{};
    group.id = change.group;
    set_text(group.channels, text_of(change.channels));
    // Overwrites the group's stored record with just its id and channel text; no reply is sent.
    write_group(kConfigDbPath, &group);
}

std::vector<uint8_t> esata_backup(std::span<const uint8_t> message) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // stop 0 starts a backup and any other value stops it.
    r.backup_running = payload_as<esata_backup_msg>(message).stop == 0 ? 1 : 0;
    return int32_words({kOk});
}

std::vector<uint8_t> esata_backup_status(std::span<const uint8_t>) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    esata_backup_state state{};
    state.status = r.backup_running;
    set_text(state.last_time, "2026-12-01 02:00:00");
    // Reports 42.5 percent while running and 100 otherwise.
    state.percent = r.backup_running ? 42.5f : 100.0f;
    state.capacity = 931;
    return record_bytes(state);
}

// One USB disk on port 35 that recordings can be exported to.
std::vector<uint8_t> export_disks(std::span<const uint8_t>) {
    export_disk_record disk{};
    disk.port = 35;
    disk.type = 5;
    return record_bytes(disk);
}

std::vector<uint8_t> format_esata(std::span<const uint8_t> message) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // This shares the single format record with format_disk, so it replaces that disk's progress;
    // the type recorded is SATA whatever the port.
    start_format(r, payload_as<esata_format_msg>(message).port, kSataDisk);
    return int32_words({kOk});
}

std::vector<uint8_t> auto_backup_status(std::span<const uint8_t>) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // Auto-backup status and stop use the same flag as the eSATA backup, so stop_auto_backup also
    // ends a backup started by esata_backup.
    return int32_words({r.backup_running});
}

std::vector<uint8_t> stop_auto_backup(std::span<const uint8_t>) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    r.backup_running = 0;
    return int32_words({kOk});
}

// The last format, half further at each question until done.
std::vector<uint8_t> format_progress(std::span<const uint8_t>) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // The reply is taken before advancing, so after a format starts the questions see 0
    // formatting, then 50 formatting, then 100 done.
    format_state_record state = r.format;
    if (r.format.status == kFormatting) {
        r.format.percent = static_cast<uint8_t>(std::min(r.format.percent + 50, 100));
        if (r.format.percent == 100)
            r.format.status = kFormatDone;
    }
    return record_bytes(state);
}

// accept rows send no reply; those without a function ignore the message. Hot-spare add and
// release share one builder.
const AnswerRows kStorageAnswers{
    answer_built<disk_list_msg>(disk_list),
    answer_built<format_disk_msg>(format_disk),
    accept<disk_settings_msg>(disk_settings),
    answer_built<create_raid_msg>(create_raid),
    answer_built<remove_raid_msg>(remove_raid),
    answer_built<hot_spare_add_msg>(local_disk_status),
    answer_built<hot_spare_release_msg>(local_disk_status),
    answer_built<rebuild_raid_msg>(rebuild_raid),
    answer_built<remove_disk_msg>(remove_disk),
    answer_built<nas_remove_msg>(remove_network_disks),
    answer_built<nas_add_msg>(add_network_disks),
    answer_built<nas_edit_msg>(edit_network_disk),
    answer_built<nas_search_msg>(search_shares),
    answer_built<recycle_set_msg>(set_recycle),
    answer_built<recycle_get_msg>(get_recycle),
    answer_built<smart_attr_msg>(smart_attributes),
    answer_built<quota_get_msg>(quota_table),
    answer_built<quota_set_msg>(set_quotas),
    accept<group_mode_msg>(),
    accept<group_channels_msg>(store_group_channels),
    accept<groups_changed_msg>(),
    answer_built<esata_backup_msg>(esata_backup),
    answer_built<esata_backup_status_msg>(esata_backup_status),
    answer_built<export_disks_msg>(export_disks),
    answer_built<esata_format_msg>(format_esata),
    answer_built<auto_backup_status_msg>(auto_backup_status),
    answer_built<auto_backup_stop_msg>(stop_auto_backup),
    answer_built<format_states_msg>(format_progress),
};

}  // namespace
