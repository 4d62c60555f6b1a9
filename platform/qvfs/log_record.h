// The operation log record as the recorder's log files hold it (672 bytes), and its variant
// with a channel mask: the file layer reads and packs them, core/oplog.h sends them to the
// daemon.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 4)
struct cgi_log_info {
    int32_t main_type;
    uint8_t pad0[4];
    int64_t sub_type;
    uint8_t pad1[4];
    int32_t time;
    int32_t param_type;
    int32_t remote;
    int32_t channel;  // 1-based; 0 when not about one channel
    char ip[46];
    char user[64];
    uint8_t pad2[2];
    int32_t detail_size;
    uint8_t detail[512];
    uint8_t pad3[8];
};
struct cgi_log_info_mask {
    cgi_log_info info;
    uint64_t channel_mask;
};
#pragma pack(pop)
// The same on both word sizes: packed to 4, so no 64-bit field asks for 8-byte alignment.
static_assert(sizeof(cgi_log_info) == 672);
static_assert(alignof(cgi_log_info) == 4);
static_assert(offsetof(cgi_log_info, sub_type) == 8);
static_assert(offsetof(cgi_log_info, time) == 20);
static_assert(offsetof(cgi_log_info, param_type) == 24);
static_assert(offsetof(cgi_log_info, remote) == 28);
static_assert(offsetof(cgi_log_info, channel) == 32);
static_assert(offsetof(cgi_log_info, ip) == 36);
static_assert(offsetof(cgi_log_info, user) == 82);
static_assert(offsetof(cgi_log_info, detail_size) == 148);
static_assert(offsetof(cgi_log_info, detail) == 152);
static_assert(offsetof(cgi_log_info_mask, channel_mask) == 672);
static_assert(sizeof(cgi_log_info_mask) == 680);
static_assert(alignof(cgi_log_info_mask) == 4);
