// The file-system library: detail blocks of operation log records.
#pragma once

#include <cstdint>

#include "platform/qvfs/log_record.h"

// Layout of a detail block inside the record's 512-byte detail area: this header, then the
// data. A block that does not fit is cut to the area.
struct qvfs_log_detail_header {
    int32_t type;  // detail type named by the sender (101, 102, 107, 110, 111...)
    int32_t size;  // data bytes that follow
};
static_assert(sizeof(qvfs_log_detail_header) == 8);
static_assert(alignof(qvfs_log_detail_header) == 4);

constexpr int kQvfsLogDetailArea = sizeof(cgi_log_info::detail);
constexpr int kQvfsLogDetailMaxData = kQvfsLogDetailArea - sizeof(qvfs_log_detail_header);

// Packs a detail block into the record and sets the record's detail size (header plus the data
// kept). -1 for a null record, a negative size or null data with a positive size.
int qvfs_log_pack_detail(cgi_log_info* record, int type, const void* data, int size);

// 1 when the channel number of a log entry of this main and sub type names a disk (a port)
// rather than a camera channel: the disk operations (format 207, network disks 219-221, disk
// removed 224) and the disk exceptions (401-404: no disk, disk full, disk error, disk
// unformatted); else 0.
int log_channo_is_disk(int main_type, int64_t sub_type);
