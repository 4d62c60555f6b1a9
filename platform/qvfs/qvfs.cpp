#include "platform/qvfs/qvfs.h"

#include <algorithm>
#include <cstring>

int qvfs_log_pack_detail(cgi_log_info* record, int type, const void* data, int size) {
    if (record == nullptr || size < 0 || (size > 0 && data == nullptr))
        return -1;
    const int kept = std::min(size, kQvfsLogDetailMaxData);
    qvfs_log_detail_header header{type, kept};
    std::memset(record->detail, 0, sizeof(record->detail));
    std::memcpy(record->detail, &header, sizeof(header));
    if (kept > 0)
        std::memcpy(record->detail + sizeof(header), data, static_cast<size_t>(kept));
    record->detail_size = static_cast<int32_t>(sizeof(header)) + kept;
    return 0;
}
