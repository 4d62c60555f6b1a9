// The storage pages' declared field tables: requests decoded by them, answers encoded from
// them, in the order the pages read the members.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "core/channel_mask.h"
#include "core/json_fields.h"
#include "core/messages/storage_messages.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::storage {

namespace storage_fields {

// ---- Custom rows ---------------------------------------------------------------------------

// A size in bytes as a 32-bit count of MiB.
json_object* encode_mib(const void* field);
// A 33-byte text (user name, password) URL-encoded, as the pages show it.
json_object* encode_url_text33(const void* field);
// A byte as a number.
json_object* encode_byte(const void* field);
// A progress percentage (float) as the text "%.1f".
json_object* encode_percent_text(const void* field);

// Ids of a list member ("port": [..]): at most 64 are read, as the system reads integers.
struct id_array {
    int32_t present;  // elements read
    int32_t ids[64];
};
int decode_id_array(json_object* member, void* field);

// Channel texts of the 16 groups ("channel": [..]): at most 16 are read, each cut to 64
// characters, an element that is absent or null reading "(null)".
struct group_texts {
    int32_t present;
    char texts[kMaxDiskGroups][65];
};
int decode_group_texts(json_object* member, void* field);

// ---- Disks and RAID ------------------------------------------------------------------------

// "/6100": one "HDD" element (then "raid_sata_port", made from the members).
inline constexpr std::array kDiskElement{
    JSON_INT_FIELD(disk_state_record, port, "portId"),
    JSON_TEXT_FIELD(disk_state_record, vendor, "vendorName"),
    JSON_TEXT_FIELD(disk_state_record, address, "address"),
    JSON_TEXT_FIELD(disk_state_record, directory, "directory"),
    JSON_CUSTOM_FIELD(disk_state_record, total_size, "totalSize", encode_mib, nullptr),
    JSON_CUSTOM_FIELD(disk_state_record, used_size, "usedSize", encode_mib, nullptr),
    JSON_CUSTOM_FIELD(disk_state_record, free_size, "freeSize", encode_mib, nullptr),
    JSON_INT_FIELD(disk_state_record, type, "hddType"),
    JSON_INT_FIELD(disk_state_record, state, "state"),
    JSON_INT_FIELD(disk_state_record, group, "group"),
    JSON_INT_FIELD(disk_state_record, property, "property"),
    JSON_INT_FIELD(disk_state_record, usable, "bUsable"),
    JSON_INT_FIELD(disk_state_record, port, "raid_id"),
    JSON_INT_FIELD(disk_state_record, raid_level, "raid_level"),
    JSON_INT_FIELD(disk_state_record, raid_state, "raid_state"),
    JSON_INT_FIELD(disk_state_record, raid_progress, "raid_progress"),
    JSON_INT_FIELD(disk_state_record, raid_member_count, "raid_sata_cnt"),
    JSON_INT_FIELD(disk_state_record, raid_progress, "raid_task"),
    JSON_CUSTOM_FIELD(disk_state_record, user_name, "userName", encode_url_text33, nullptr),
    JSON_CUSTOM_FIELD(disk_state_record, password, "password", encode_url_text33, nullptr)
        .as_secret(),
};

// "/6101": a disk's property and group. The port is checked as 0..35 (the disk table holds
// ports 1..36, so 0 is refused when stored and 36 by the check).
struct disk_settings_request {
    int32_t port;
    int32_t property;
    int32_t group;
    int32_t is_private;
};
inline constexpr std::array kDiskSettingsRequest{
    JSON_INT_FIELD(disk_settings_request, port, "portId").required_in(0, 35),
    JSON_INT_FIELD(disk_settings_request, property, "property").required_in(0, 1),
    JSON_INT_FIELD(disk_settings_request, group, "group"),
    JSON_INT_FIELD(disk_settings_request, is_private, "private"),
};

// "/6104": a new array; bit p of "sata_port" is member port p (bits 0..15).
struct raid_request {
    int32_t id;
    int32_t enable;
    int32_t level;
    int32_t member_count;
    int32_t member_mask;
};
inline constexpr std::array kCreateRaidRequest{
    JSON_INT_FIELD(raid_request, id, "id").required_in(10, 15),
    JSON_INT_FIELD(raid_request, enable, "enable").required_present(),
    JSON_INT_FIELD(raid_request, level, "level").required_in(0, INT_MAX),
    JSON_INT_FIELD(raid_request, member_count, "sata_cnt").required_in(0, INT_MAX),
    JSON_INT_FIELD(raid_request, member_mask, "sata_port").required_in(0, INT_MAX),
};

// "/6106"
struct hot_spare_request {
    int32_t port;
    int32_t hot;
};
inline constexpr std::array kHotSpareRequest{
    JSON_INT_FIELD(hot_spare_request, port, "port"),
    JSON_INT_FIELD(hot_spare_request, hot, "hotflag"),
};

// "/6107"
inline constexpr std::array kRebuildRequest{
    JSON_INT_FIELD(rebuild_raid_msg, disk_port, "diskport"),
    JSON_INT_FIELD(rebuild_raid_msg, raid_port, "raidport"),
};

// ---- Network disks -------------------------------------------------------------------------

// "/6200", "/6206": {"num": n, "port": [ports]}.
struct port_list_request {
    int32_t num;
    id_array ports;
};
inline constexpr std::array kPortListRequest{
    JSON_INT_FIELD(port_list_request, num, "num"),
    JSON_CUSTOM_FIELD(port_list_request, ports, "port", nullptr, decode_id_array),
};

// "/6201" (entry i of every array member) and "/6203": one network disk. User name and
// password come URL-encoded and are decoded into the 33-byte fields of the disk record.
struct nas_request {
    int32_t port;
    int32_t type;
    char vendor[64];
    char address[64];
    char directory[128];
    char user_name[128];
    char password[128];
};
inline constexpr std::array kNasRequest{
    JSON_INT_FIELD(nas_request, port, "port").required_in(1, kMaxDisks),
    JSON_INT_FIELD(nas_request, type, "type"),
    JSON_TEXT_FIELD(nas_request, vendor, "vendor"),
    JSON_TEXT_FIELD(nas_request, address, "address"),
    JSON_TEXT_FIELD(nas_request, directory, "directory"),
    JSON_TEXT_FIELD(nas_request, user_name, "userName"),
    JSON_SECRET_FIELD(nas_request, password, "password"),
};

// "/6201": "num" entries, entry i of each member below (an array; "type" may be one number for
// all) being one network disk as kNasRequest reads it (an entry it refuses is left out).
struct nas_add_request {
    int32_t num;
};
inline constexpr JsonField nas_entries(const char* key) {
    return JsonField{key, JsonFieldType::Custom};
}
inline constexpr std::array kNasAddRequest{
    JSON_INT_FIELD(nas_add_request, num, "num"),
    nas_entries("port"),
    nas_entries("type"),
    nas_entries("vendor"),
    nas_entries("address"),
    nas_entries("directory"),
    nas_entries("userName"),
    nas_entries("password"),
};

// "/6202"
inline constexpr std::array kNasSearchRequest{
    JSON_INT_FIELD(nas_search_msg, port, "port"),
    JSON_TEXT_FIELD(nas_search_msg, server_address, "serverAddr"),
};

// "/6207"
struct remove_disk_request {
    int32_t port;
    int32_t type;
};
inline constexpr std::array kRemoveDiskRequest{
    JSON_INT_FIELD(remove_disk_request, port, "port"),
    JSON_INT_FIELD(remove_disk_request, type, "hddType"),
};

// ---- Recycling, quotas and groups ----------------------------------------------------------

// "/6204" request and "/6205" answer.
inline constexpr std::array kRecycleFields{
    JSON_INT_FIELD(recycle_mode, mode, "mode"),
    JSON_INT_FIELD(recycle_mode, esata, "esata"),
};

// "/6208": one "quota_array" element.
inline constexpr std::array kQuotaElement{
    JSON_INT_FIELD(quota_state, channel, "channel"),
    JSON_INT_FIELD(quota_state, video_used, "video_used"),
    JSON_INT_FIELD(quota_state, video_quota, "video_quota"),
    JSON_INT_FIELD(quota_state, picture_used, "picture_used"),
    JSON_INT_FIELD(quota_state, picture_quota, "picture_quota"),
};

// "/6209": one "quota_array" entry; an entry without a channel 0..63 is left out.
struct quota_entry_request {
    int32_t channel;
    int32_t video_quota;
    int32_t picture_quota;
};
inline constexpr std::array kQuotaEntryRequest{
    JSON_INT_FIELD(quota_entry_request, channel, "channel").required_in(0, kChannelCount - 1),
    JSON_INT_FIELD(quota_entry_request, video_quota, "video_quota"),
    JSON_INT_FIELD(quota_entry_request, picture_quota, "picture_quota"),
};
struct quota_entries {
    int32_t present;
    quota_entry_request entries[kQuotaEntries];
};
int decode_quota_entries(json_object* member, void* field);

struct quota_request {
    int32_t enable;
    quota_entries quotas;
};
inline constexpr std::array kQuotaRequest{
    JSON_INT_FIELD(quota_request, enable, "enable").required_present(),
    JSON_CUSTOM_FIELD(quota_request, quotas, "quota_array", nullptr, decode_quota_entries),
};

// "/6210"
struct group_request {
    int32_t enable;
    group_texts groups;
};
inline constexpr std::array kGroupRequest{
    JSON_INT_FIELD(group_request, enable, "group_enable"),
    JSON_CUSTOM_FIELD(group_request, groups, "channel", nullptr, decode_group_texts),
};

// ---- eSATA and automatic backup ------------------------------------------------------------

// "/6220" answer and the settings "/6221" stores (with "stopBackup" 0).
inline constexpr std::array kEsataBackupFields{
    JSON_INT_FIELD(esata_auto_backup_record, enable, "enable"),
    JSON_INT_FIELD(esata_auto_backup_record, stream_type, "streamType"),
    JSON_INT_FIELD(esata_auto_backup_record, file_type, "fileType"),
    JSON_INT_FIELD(esata_auto_backup_record, recycle, "recycle"),
    JSON_TEXT_FIELD(esata_auto_backup_record, channel, "channel"),
    JSON_TEXT_FIELD(esata_auto_backup_record, backup_time, "backupTime"),
    JSON_INT_FIELD(esata_auto_backup_record, device, "device"),
    JSON_INT_FIELD(esata_auto_backup_record, port, "port"),
};

// The rows of a table whose record sits at `base` in a larger one.
template <std::size_t N>
constexpr std::array<JsonField, N> nested_at(const std::array<JsonField, N>& rows,
                                             std::size_t base) {
    std::array<JsonField, N> moved = rows;
    for (JsonField& row : moved) row.offset += base;
    return moved;
}

// "/6221": first whether to stop the backup, then the settings.
struct esata_backup_request {
    int32_t stop;
    esata_auto_backup_record settings;
};
inline constexpr auto kEsataBackupRequest =
    join_fields(std::array{JSON_INT_FIELD(esata_backup_request, stop, "stopBackup")},
                nested_at(kEsataBackupFields, offsetof(esata_backup_request, settings)));

// "/6222" answer.
inline constexpr std::array kEsataBackupState{
    JSON_INT_FIELD(esata_backup_state, status, "status"),
    JSON_CUSTOM_FIELD(esata_backup_state, percent, "percent", encode_percent_text, nullptr),
    JSON_TEXT_FIELD(esata_backup_state, last_time, "last_time"),
    JSON_INT_FIELD(esata_backup_state, capacity, "capacity"),
};

// "/6224"
inline constexpr std::array kEsataFormatRequest{
    JSON_INT_FIELD(esata_format_msg, port, "port").required_in(0, kMaxDisks),
};

// "/6227" answer.
inline constexpr std::array kFormatState{
    JSON_INT_FIELD(format_state_record, status, "status"),
    JSON_CUSTOM_FIELD(format_state_record, port, "port", encode_byte, nullptr),
    JSON_INT_FIELD(format_state_record, type, "type"),
    JSON_CUSTOM_FIELD(format_state_record, percent, "percent", encode_byte, nullptr),
};

}  // namespace storage_fields

}  // namespace nvr::storage
