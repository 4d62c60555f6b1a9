// What the storage pages share: the answers of status replies, decimal request texts, texts
// copied between fixed fields, network disks and the operation log records about disks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "core/json_build.h"
#include "core/oplog_codes.h"
#include "modules/storage/storage_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::storage {

constexpr int kNfsDisk = 3;   // disk type of an NFS share
constexpr int kSmbDisk = 10;  // disk type of an SMB/CIFS share
constexpr int kRaidDisk = 4;  // disk type of a RAID array

constexpr bool is_network_disk(int type) {
    return type == kNfsDisk || type == kSmbDisk;
}
constexpr bool is_disk_port(int64_t port) {
    return port >= 1 && port <= kMaxDisks;
}
// A stored disk record exists when its enable is not 0 (a configured network disk has 1).
constexpr bool exists(const disk_record& disk) {
    return disk.enable != 0;
}

// The request text as one decimal number, spaces around it allowed; nothing for any other text
// or a number beyond int.
std::optional<int> decimal_text(const char* text);

// Reply callbacks' workers; true when they answered.
// "OK" for status 0, "Error" for any other status or a reply without one.
bool answer_ok_or_error(int count, void* payload);
// The JSON object {key: the reply's first int32}; a reply without one writes nothing (false),
// so that the handler answers the error.
bool answer_first_int(const char* key, int count, void* payload);

// The operation log record about a disk: its channel number is the port as given (0: none),
// with the detail block when one is given.
void log_disk(LogOperation operation, LogArea area, int32_t port, int detail_type = 0,
              const void* detail = nullptr, int detail_size = 0);

// What the log of a network disk names as its protocol.
enum class ProtocolName {
    SmbUnlessNfs,        // added or removed: "NFS" for type 3, else "SMB/CIFS"
    EmptyUnlessNetwork,  // changed: "NFS", "SMB/CIFS", or empty for another type
};
// The log record of a network disk added, removed or changed: channel number the port, the
// detail block (protocol, address, directory) of the record.
void log_network_disk(LogOperation operation, const disk_record& disk, int detail_type,
                      ProtocolName protocol);

// The ports of a {"num": n, "port": [..]} request: the first n of the list, at most `limit`.
std::span<const int32_t> first_ports(const storage_fields::port_list_request& request, int limit);

}  // namespace nvr::storage
