/*
 * Packs a typed detail block into a log record's detail area, and tells which log types use their
 * channel number for a disk rather than a camera.
 */
#include "platform/qvfs/qvfs.h"

#include <algorithm>
#include <cstring>

int qvfs_log_pack_detail(cgi_log_info* record, int type, const void* data, int size) {
    if (record == nullptr || size < 0 || (size > 0 && data == nullptr))
        return -1;
    // Data past kQvfsLogDetailMaxData (512 - 8 = 504 bytes) is dropped: a 600-byte detail keeps
    // 504, so detail_size becomes 512.
    const int kept = std::min(size, kQvfsLogDetailMaxData);
    qvfs_log_detail_header header{type, kept};
    std::memset(record->detail, 0, sizeof(record->detail));
    std::memcpy(record->detail, &header, sizeof(header));
    if (kept > 0)
        std::memcpy(record->detail + sizeof(header), data, static_cast<size_t>(kept));
    record->detail_size = static_cast<int32_t>(sizeof(header)) + kept;
    return 0;
}

int log_channo_is_disk(int main_type, int64_t sub_type) {
    constexpr int kOperation = 4;
    constexpr int kException = 32;
    if (main_type == kOperation)
        return sub_type == 207 || (sub_type >= 219 && sub_type <= 221) || sub_type == 224 ? 1 : 0;
    if (main_type == kException)
        return sub_type >= 401 && sub_type <= 404 ? 1 : 0;
    return 0;
}
