// Storage records: disks (local and network) by port, disk groups, the eSATA automatic backup.
#pragma once

#include "platform/qvdb/qvdb_functions.h"

constexpr int kMaxDisks = 36;
constexpr int kMaxDiskGroups = 16;

// ---- Disk of a port (1..36); enable 1 marks a configured network disk (type 3 NFS, 10 SMB) -----
// The directory is 128 bytes, as the daemon's disk state record and the network disk pages
// carry it.
#define QVDB_DISK_FIELDS(X, R) \
    X(R, int32_t, id, 1)       \
    X(R, int32_t, enable, 1)   \
    X(R, char, vendor, 64)     \
    X(R, char, address, 64)    \
    X(R, char, directory, 128) \
    X(R, int32_t, type, 1)     \
    X(R, int32_t, group, 1)    \
    X(R, int32_t, property, 1) \
    X(R, char, user_name, 33)  \
    X(R, char, password, 33)   \
    X(R, qvdb::pad_byte, pad, 2)
QVDB_RECORD(disk_record, QVDB_DISK_FIELDS)
static_assert(sizeof(disk_record) == 344);

// ---- Disk group (0..15): the channels it records ------------------------------------------------
#define QVDB_DISK_GROUP_FIELDS(X, R) \
    X(R, int32_t, id, 1)             \
    X(R, char, channels, 65)         \
    X(R, qvdb::pad_byte, pad, 3)
QVDB_RECORD(disk_group_record, QVDB_DISK_GROUP_FIELDS)
static_assert(sizeof(disk_group_record) == 72);

// ---- eSATA automatic backup ---------------------------------------------------------------------
#define QVDB_ESATA_AUTO_BACKUP_FIELDS(X, R) \
    X(R, int32_t, enable, 1)                \
    X(R, int32_t, stream_type, 1)           \
    X(R, int32_t, file_type, 1)             \
    X(R, int32_t, recycle, 1)               \
    X(R, char, channel, 65)                 \
    X(R, qvdb::pad_byte, pad, 3)            \
    X(R, char, backup_time, 32)             \
    X(R, int32_t, device, 1)                \
    X(R, int32_t, port, 1)
QVDB_RECORD(esata_auto_backup_record, QVDB_ESATA_AUTO_BACKUP_FIELDS)
static_assert(sizeof(esata_auto_backup_record) == 124);

namespace qvdb {

inline constexpr auto kDisk =
    declare<disk_record>({.name = "disk",
                          .ids = {1, kMaxDisks},
                          .id_field = "id",
                          .rows = listing::stored_only,
                          .about = "a disk port 1..36 (network disks: enable 1)"});
inline constexpr auto kDiskGroup =
    declare<disk_group_record>({.name = "disk_group",
                                .ids = {0, kMaxDiskGroups - 1},
                                .id_field = "id",
                                .about = "the channels of disk group 0..15"});
inline constexpr auto kEsataAutoBackup = declare<esata_auto_backup_record>(
    {.name = "esata_auto_backup", .about = "eSATA automatic backup"});

// Every kind of this header, for the kind registry (qvdb_kinds.cpp).
inline constexpr const kind_def* kStorageKinds[] = {
    &kDisk,
    &kDiskGroup,
    &kEsataAutoBackup,
};

}  // namespace qvdb

QVDB_KEYED_FUNCTIONS(disk, disk_record, qvdb::kDisk)
// The stored disks in port order into records[0..*count) (at most 36).
inline int read_disks(const char* db, disk_record* records, int* count) {
    return qvdb::get_all(db, qvdb::kDisk, nullptr, 0, records, kMaxDisks, count);
}
// groups[0..16): every group.
inline int read_groups(const char* db, disk_group_record* groups) {
    int count = 0;
    return qvdb::get_all(db, qvdb::kDiskGroup, nullptr, 0, groups, kMaxDiskGroups, &count);
}
QVDB_KEYED_FUNCTIONS(group, disk_group_record, qvdb::kDiskGroup)
QVDB_SINGLE_FUNCTIONS(esata_auto_backup, esata_auto_backup_record, qvdb::kEsataAutoBackup)
