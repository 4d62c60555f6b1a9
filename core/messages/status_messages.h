// Messages of status pages and packet capture. Every one is sent without payload and answered
// with a list of records (the reply's size divided by the record's).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"

// ---- Reply records ----------------------------------------------------------------------------

// A network interface as the daemon sees it.
struct netif_status_record {
    char ifname[12];
    int32_t id;
    int32_t state;
    int32_t speed_mode;
    int32_t duplex;
    int32_t enable;
    int32_t dhcp_enable;
    char ip_addr[24];
    char mac[24];
    char primary_dns[24];
    char second_dns[24];
    char gateway[24];
    char netmask[24];
    int32_t mtu;
    uint8_t ip6_mode;
    char ip6_address[64];
    uint8_t pad[3];
    int32_t ip6_prefix;
    char ip6_gateway[64];
};
static_assert(sizeof(netif_status_record) == 320);
static_assert(offsetof(netif_status_record, ip_addr) == 36);
static_assert(offsetof(netif_status_record, mtu) == 180);
static_assert(offsetof(netif_status_record, ip6_mode) == 184);
static_assert(offsetof(netif_status_record, ip6_prefix) == 252);

// An interface's throughput.
struct netif_speed_record {
    char ifname[12];
    int32_t rx_speed;
    int32_t tx_speed;
    int32_t id;
};
static_assert(sizeof(netif_speed_record) == 24);

// One stream of a connected channel.
struct stream_status {
    int32_t width;
    int32_t height;
    int32_t framerate;
    int32_t bitrate;
    int32_t connection;
    int32_t reserved;
    int32_t connect_status;
};
static_assert(sizeof(stream_status) == 28);

// A connected channel's streams; the daemon lists them in ascending channel order.
struct camera_status_record {
    stream_status main;
    stream_status sub;
    int32_t record_on;
    int32_t alarm_on;
    int32_t channel;
    int32_t reserved;
};
static_assert(sizeof(camera_status_record) == 72);
static_assert(offsetof(camera_status_record, channel) == 64);

// The head of the event status record: channel masks (low word first) and counters, as words.
constexpr int kEventStatusWords = 68296 / 4;
constexpr int kEventHeadWords = 176;
struct event_status_record {
    int32_t words[kEventStatusWords];
};
static_assert(sizeof(event_status_record) == 68296);

// Storage totals.
struct storage_totals_record {
    int32_t total;
    int32_t free;
    int32_t used;
};
static_assert(sizeof(storage_totals_record) == 12);

// What each of the 64 channels supports: the support flag at byte 4, the type at byte 8.
struct channel_support_entry {
    int32_t reserved;
    int32_t support;
    int32_t type;
    uint8_t rest[32];
};
static_assert(sizeof(channel_support_entry) == 44);
struct channel_support_block {
    channel_support_entry channels[64];
};
static_assert(sizeof(channel_support_block) == 2816);

// A signed-in user of the recorder.
struct online_user_record {
    char user_name[64];
    int32_t user_level;
    char ip_addr[64];
    char login_time[20];
};
static_assert(sizeof(online_user_record) == 152);

// ---- Messages ---------------------------------------------------------------------------------

struct netif_status_msg {
    static constexpr MessageFacts kFacts{
        .type = 3301, .reply = 8301, .name = "network interfaces", .no_payload = true};
    using reply_record = netif_status_record;
};
struct netif_speed_msg {
    static constexpr MessageFacts kFacts{
        .type = 3302, .reply = 8302, .name = "network throughput", .no_payload = true};
    using reply_record = netif_speed_record;
};
struct camera_status_msg {
    static constexpr MessageFacts kFacts{
        .type = 3300, .reply = 8300, .name = "camera streams", .no_payload = true};
    using reply_record = camera_status_record;
};
struct event_status_msg {
    static constexpr MessageFacts kFacts{
        .type = 3305, .reply = 8305, .name = "event status", .no_payload = true};
    using reply_record = event_status_record;
};
struct storage_status_msg {
    static constexpr MessageFacts kFacts{
        .type = 3306, .reply = 8306, .name = "storage totals", .no_payload = true};
    using reply_record = storage_totals_record;
};
struct channel_support_msg {
    static constexpr MessageFacts kFacts{.type = 3263,
                                         .reply = 8263,
                                         .polls = kWait120s,
                                         .name = "channel support",
                                         .no_payload = true};
    using reply_record = channel_support_block;
};
struct online_users_msg {
    static constexpr MessageFacts kFacts{
        .type = 1719, .reply = 6719, .name = "online users", .no_payload = true};
    using reply_record = online_user_record;
};

using status_messages =
    MessageList<netif_status_msg, netif_speed_msg, camera_status_msg, event_status_msg,
                storage_status_msg, channel_support_msg, online_users_msg>;
