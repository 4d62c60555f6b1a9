// Messages of disks, RAID, network disks, quotas and backups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"

constexpr int kRaidMemberSlots = 16;     // member ports an array record carries
constexpr int kNasPortListSize = 33;     // ports one network-disk message carries
constexpr int kNasSearchPathSlots = 64;  // paths a share search answers at most
constexpr int kQuotaEntries = 64;        // one per channel

// ---- Disks and RAID ------------------------------------------------------------------------

// One disk as the daemon reports it: a port 1..36, or a RAID array whose port is its id. Sizes
// are in bytes.
struct disk_state_record {
    int32_t port;
    char vendor[64];
    char address[64];
    char directory[128];
    int32_t state;
    int32_t usable;
    uint8_t reserved0[4];
    uint64_t total_size;
    uint64_t used_size;
    uint64_t free_size;
    int32_t type;
    int32_t group;
    int32_t property;
    uint8_t reserved1[4];
    int32_t raid_level;
    int32_t raid_state;
    int32_t raid_progress;
    int32_t raid_member_count;
    int32_t raid_members[kRaidMemberSlots];
    char user_name[33];
    char password[33];
    uint8_t reserved2[6];
};
static_assert(sizeof(disk_state_record) == 464);
static_assert(offsetof(disk_state_record, address) == 68);
static_assert(offsetof(disk_state_record, directory) == 132);
static_assert(offsetof(disk_state_record, state) == 260);
static_assert(offsetof(disk_state_record, total_size) == 272);
static_assert(offsetof(disk_state_record, free_size) == 288);
static_assert(offsetof(disk_state_record, type) == 296);
static_assert(offsetof(disk_state_record, raid_level) == 312);
static_assert(offsetof(disk_state_record, raid_member_count) == 324);
static_assert(offsetof(disk_state_record, raid_members) == 328);
static_assert(offsetof(disk_state_record, user_name) == 392);
static_assert(offsetof(disk_state_record, password) == 425);

// Every disk and array the daemon sees.
struct disk_list_msg {
    static constexpr MessageFacts kFacts{
        .type = 3433, .reply = 8433, .name = "disk list", .no_payload = true};
    using reply_record = disk_state_record;
};

// Formats the disk of a port; the reply is a status (0 done, 1 in use, -1 failed, -3 network
// disk too small).
struct format_disk_msg {
    static constexpr MessageFacts kFacts{
        .type = 3434, .reply = 8434, .polls = kWait600s, .name = "format a disk"};
    int32_t port;
};
static_assert(sizeof(format_disk_msg) == 4);

// A disk's stored property (0 read-write, 1 read-only) and group changed.
struct disk_settings_msg {
    static constexpr MessageFacts kFacts{.type = 3435, .name = "disk settings changed"};
    int32_t port;
    int32_t property;
    int32_t group;
    int32_t is_private;
};
static_assert(sizeof(disk_settings_msg) == 16);

// Creates array `id` (10..15) of the member ports, listed in ascending order, unused slots 0.
// The reply is a status (0 created).
struct create_raid_msg {
    static constexpr MessageFacts kFacts{
        .type = 3420, .reply = 8420, .polls = kWait240s, .name = "create a RAID array"};
    int32_t id;
    int32_t enable;
    int32_t level;
    int32_t reserved0[2];
    int32_t member_count;
    int32_t members[kRaidMemberSlots];
    uint8_t reserved1[16];
};
static_assert(sizeof(create_raid_msg) == 104);
static_assert(offsetof(create_raid_msg, member_count) == 20);
static_assert(offsetof(create_raid_msg, members) == 24);

// Removes array `id` (the creation record with only the id set). The daemon answers with 8421
// or, as for a removed disk, 8496: a status (0 removed).
struct remove_raid_msg {
    static constexpr MessageFacts kFacts{
        .type = 3421, .reply = 8421, .alt_reply = 8496, .name = "remove a RAID array"};
    int32_t id;
    uint8_t reserved[100];
};
static_assert(sizeof(remove_raid_msg) == 104);

// Makes the disk of a port a hot spare; the reply is a status (0 done).
struct hot_spare_add_msg {
    static constexpr MessageFacts kFacts{.type = 3423, .reply = 8423, .name = "make a hot spare"};
    int32_t port;
};
static_assert(sizeof(hot_spare_add_msg) == 4);

// Releases the hot spare of a port; the reply is a status (0 done).
struct hot_spare_release_msg {
    static constexpr MessageFacts kFacts{
        .type = 3424, .reply = 8424, .name = "release a hot spare"};
    int32_t port;
};
static_assert(sizeof(hot_spare_release_msg) == 4);

// Rebuilds an array with a disk; the reply is a status (0 started).
struct rebuild_raid_msg {
    static constexpr MessageFacts kFacts{
        .type = 3425, .reply = 8425, .name = "rebuild a RAID array"};
    int32_t disk_port;
    int32_t raid_port;
};
static_assert(sizeof(rebuild_raid_msg) == 8);

// Removes the (local) disk of a port; the reply is a status (0 removed).
struct remove_disk_msg {
    static constexpr MessageFacts kFacts{.type = 3496, .reply = 8496, .name = "remove a disk"};
    int32_t port;
};
static_assert(sizeof(remove_disk_msg) == 4);

// ---- Network disks -------------------------------------------------------------------------

// The ports of network disks a message is about: `count` of the 33 slots are used.
struct nas_port_list {
    int32_t count;
    int32_t ports[kNasPortListSize];
};
static_assert(sizeof(nas_port_list) == 136);

// Removes the network disks of the ports (and their stored settings); the reply is a status
// (0 removed).
struct nas_remove_msg {
    static constexpr MessageFacts kFacts{
        .type = 3508, .reply = 8508, .name = "remove network disks"};
    nas_port_list list;
};
static_assert(sizeof(nas_remove_msg) == 136);

// Mounts the network disks just stored for the ports; the reply is the daemon's result.
struct nas_add_msg {
    static constexpr MessageFacts kFacts{.type = 3507, .reply = 8507, .name = "add network disks"};
    nas_port_list list;
};
static_assert(sizeof(nas_add_msg) == 136);

// Remounts the network disk of a port after its settings changed; the reply is the result.
struct nas_edit_msg {
    static constexpr MessageFacts kFacts{
        .type = 3439, .reply = 8439, .name = "edit a network disk"};
    int32_t port;
};
static_assert(sizeof(nas_edit_msg) == 4);

// One shared folder a server offers.
struct nas_share_path {
    char path[256];
};

// The shared folders a server offers. The reply is a count (int32) and then 64 paths of 256
// bytes (read as int32 words: a short reply holds fewer).
struct nas_search_msg {
    static constexpr MessageFacts kFacts{
        .type = 3440, .reply = 8440, .polls = kWait240s, .name = "search network shares"};
    int32_t port;
    char server_address[64];
};
static_assert(sizeof(nas_search_msg) == 68);

// ---- Recycling, S.M.A.R.T., quotas and groups ---------------------------------------------

// What to do when the disks are full (mode), for the disks and for eSATA.
struct recycle_mode {
    int32_t mode;
    int32_t esata;
};
static_assert(sizeof(recycle_mode) == 8);

// Sets the recycle mode; the reply payload is not read.
struct recycle_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 3475, .reply = 8475, .name = "set the recycle mode"};
    recycle_mode modes;
};
static_assert(sizeof(recycle_set_msg) == 8);

// The recycle mode; the payload is a zero word.
struct recycle_get_msg {
    static constexpr MessageFacts kFacts{
        .type = 3431, .reply = 8431, .name = "get the recycle mode"};
    using reply_record = recycle_mode;
    int32_t zero;
};
static_assert(sizeof(recycle_get_msg) == 4);

// One S.M.A.R.T. attribute of a disk; the disk's self-test verdict is a text among them.
struct smart_attribute {
    char bytes[40];
};

// The S.M.A.R.T. attributes of the disk of a port.
struct smart_attr_msg {
    static constexpr MessageFacts kFacts{
        .type = 3403, .reply = 8403, .name = "S.M.A.R.T. attributes"};
    using reply_record = smart_attribute;
    int32_t port;
};
static_assert(sizeof(smart_attr_msg) == 4);

// One channel's quotas and use, as the daemon reports them.
struct quota_state {
    int32_t channel;
    int32_t video_quota;
    int32_t picture_quota;
    int32_t video_used;
    int32_t picture_used;
};
static_assert(sizeof(quota_state) == 20);

// The quota table. The reply is read as int32 words: enable, count, then count quota_state
// entries.
struct quota_get_msg {
    static constexpr MessageFacts kFacts{
        .type = 3529, .reply = 8529, .name = "get the quotas", .no_payload = true};
};

// One channel's quotas as the pages set them.
struct quota_setting {
    uint8_t channel;
    uint8_t reserved0[3];
    int32_t video_quota;
    int32_t picture_quota;
    int32_t reserved1[2];
};
static_assert(sizeof(quota_setting) == 20);

// Sets the quotas: the entries in request order, unused ones zero. The last four bytes are
// reserved (zero). The reply is a status (0 stored).
struct quota_set_msg {
    static constexpr MessageFacts kFacts{.type = 3530, .reply = 8530, .name = "set the quotas"};
    int32_t enable;
    quota_setting entries[kQuotaEntries];
    uint8_t reserved[4];
};
static_assert(sizeof(quota_set_msg) == 1288);
static_assert(offsetof(quota_set_msg, entries) == 4);

// Storage groups on (the mode) or off (0).
struct group_mode_msg {
    static constexpr MessageFacts kFacts{.type = 3442, .name = "storage group mode"};
    int32_t mode;
};
static_assert(sizeof(group_mode_msg) == 4);

// The channels of a storage group change from the stored text to the new one ("0"/"1" per
// channel).
struct group_channels_msg {
    static constexpr MessageFacts kFacts{.type = 3436, .name = "storage group channels"};
    int32_t group;
    char channels[65];
    char stored_channels[65];
    uint8_t reserved[2];
};
static_assert(sizeof(group_channels_msg) == 136);
static_assert(offsetof(group_channels_msg, stored_channels) == 69);

// Sent after the group changes of one request.
struct groups_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 1307, .name = "storage groups changed", .no_payload = true};
};

// ---- eSATA and automatic backup ------------------------------------------------------------

// Starts (0) or stops (1) the eSATA automatic backup; the reply is the result.
struct esata_backup_msg {
    static constexpr MessageFacts kFacts{
        .type = 1316, .reply = 6316, .name = "eSATA automatic backup"};
    int32_t stop;
};
static_assert(sizeof(esata_backup_msg) == 4);

// The eSATA automatic backup as the daemon runs it.
struct esata_backup_state {
    int32_t status;
    char last_time[32];
    float percent;
    int32_t capacity;
    uint8_t reserved[4];
};
static_assert(sizeof(esata_backup_state) == 48);
static_assert(offsetof(esata_backup_state, percent) == 36);
static_assert(offsetof(esata_backup_state, capacity) == 40);

struct esata_backup_status_msg {
    static constexpr MessageFacts kFacts{
        .type = 1317, .reply = 6317, .name = "eSATA automatic backup status", .no_payload = true};
    using reply_record = esata_backup_state;
};

// A disk that recordings can be exported to (type 5 is the one the pages look for).
struct export_disk_record {
    int32_t port;
    uint8_t reserved0[148];
    int32_t type;
    uint8_t reserved1[28];
};
static_assert(sizeof(export_disk_record) == 184);
static_assert(offsetof(export_disk_record, type) == 152);

struct export_disks_msg {
    static constexpr MessageFacts kFacts{
        .type = 3457, .reply = 8457, .name = "export disks", .no_payload = true};
    using reply_record = export_disk_record;
};

// Formats the eSATA disk of a port; the reply is the result.
struct esata_format_msg {
    static constexpr MessageFacts kFacts{
        .type = 3535, .reply = 8535, .polls = kWait120s, .name = "format an eSATA disk"};
    int32_t port;
};
static_assert(sizeof(esata_format_msg) == 4);

// The automatic backup's status (int32).
struct auto_backup_status_msg {
    static constexpr MessageFacts kFacts{
        .type = 3536, .reply = 8536, .name = "automatic backup status", .no_payload = true};
};

// Stops the automatic backup; the reply is the result.
struct auto_backup_stop_msg {
    static constexpr MessageFacts kFacts{
        .type = 3537, .reply = 8537, .name = "stop the automatic backup", .no_payload = true};
};

// A format in progress or done.
struct format_state_record {
    int32_t status;
    uint8_t percent;
    uint8_t port;
    uint8_t reserved[2];
    int32_t type;
};
static_assert(sizeof(format_state_record) == 12);
static_assert(offsetof(format_state_record, type) == 8);

struct format_states_msg {
    static constexpr MessageFacts kFacts{
        .type = 3540, .reply = 8540, .name = "format progress", .no_payload = true};
    using reply_record = format_state_record;
};

using storage_messages =
    MessageList<disk_list_msg, format_disk_msg, disk_settings_msg, create_raid_msg, remove_raid_msg,
                hot_spare_add_msg, hot_spare_release_msg, rebuild_raid_msg, remove_disk_msg,
                nas_remove_msg, nas_add_msg, nas_edit_msg, nas_search_msg, recycle_set_msg,
                recycle_get_msg, smart_attr_msg, quota_get_msg, quota_set_msg, group_mode_msg,
                group_channels_msg, groups_changed_msg, esata_backup_msg, esata_backup_status_msg,
                export_disks_msg, esata_format_msg, auto_backup_status_msg, auto_backup_stop_msg,
                format_states_msg>;
