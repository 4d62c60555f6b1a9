// The operation log record: a user's change, reported to the daemon as message 3485 (or the
// variant with a channel mask as 3509), sent without waiting.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kOpLogMessage = 3485;
constexpr int kOpLogMaskMessage = 3509;
constexpr int kOpLogMainOperation = 4;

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

// A zeroed record of a remote user's operation: the user of the request's session when the
// request check admitted one (frontend/request_gate.h), else the "userName" cookie's value, and
// the client address.
int cgi_init_log_info(cgi_log_info* record);
// The "userName" cookie's value into a 64-byte buffer; -1 when the cookie has none.
int get_current_username(char* buffer);
