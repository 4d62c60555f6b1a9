// Messages of camera channels, camera parameters, quick settings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"

// ---- Camera channels ----------------------------------------------------------------------------

// A camera was added on the channel (sent without waiting).
struct camera_added_msg {
    static constexpr MessageFacts kFacts{.type = 1201, .name = "camera added"};
    int32_t channel;
};
static_assert(sizeof(camera_added_msg) == 4);

// The channel's camera was removed.
struct camera_deleted_msg {
    static constexpr MessageFacts kFacts{.type = 1202, .name = "camera deleted"};
    int32_t channel;
};
static_assert(sizeof(camera_deleted_msg) == 4);

// The channel's camera settings changed.
struct camera_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1203, .name = "camera changed"};
    int32_t channel;
};
static_assert(sizeof(camera_changed_msg) == 4);

// The PoE ports may have changed: other_poe is 1 when an added camera is on another PoE
// switch's port.
struct camera_poe_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1206, .name = "camera PoE changed"};
    int32_t channel;
    int32_t other_poe;
};
static_assert(sizeof(camera_poe_changed_msg) == 8);

// One camera found on the local network (reply 8200, 760 bytes each).
struct camera_search_result {
    char ip_addr[32];
    char mac_addr[32];
    int32_t manage_port;
    int32_t protocol;
    char vendor[192];
    char sn[128];
    char fw_version[64];
    char model[64];
    int32_t model_id;
    char netmask[32];
    char dns[32];
    char gateway[32];
    char netif[8];
    int32_t active_status;
    char name[64];
    char sn_real[64];
};
static_assert(sizeof(camera_search_result) == 760);
static_assert(offsetof(camera_search_result, manage_port) == 64);
static_assert(offsetof(camera_search_result, vendor) == 72);
static_assert(offsetof(camera_search_result, sn) == 264);
static_assert(offsetof(camera_search_result, fw_version) == 392);
static_assert(offsetof(camera_search_result, model_id) == 520);
static_assert(offsetof(camera_search_result, netif) == 620);
static_assert(offsetof(camera_search_result, active_status) == 628);
static_assert(offsetof(camera_search_result, name) == 632);
static_assert(offsetof(camera_search_result, sn_real) == 696);

// Searches the local network for cameras of a protocol (0 to 7); the reply lists them.
struct camera_search_msg {
    static constexpr MessageFacts kFacts{
        .type = 3200, .reply = 8200, .polls = kWait240s, .name = "search cameras"};
    using reply_record = camera_search_result;
    int32_t protocol;
};
static_assert(sizeof(camera_search_msg) == 4);

// The live state of one channel's camera (reply 8201, 1040 bytes each).
struct camera_state_record {
    int32_t channel;
    int32_t manage_port;
    int32_t protocol;
    int32_t state;
    int32_t main_rtsp_port;
    char ip_addr[32];
    char vendor[192];
    char sn[128];
    char fw_version[64];
    char mac[48];
    char model[324];
    int32_t poe_channel;
    int32_t physical_port;
    int32_t alarm_in;
    int32_t alarm_out;
    int32_t white_led;
    int32_t led_alarm;
    int32_t led_manual;
    int32_t minor_id;
    int32_t sub_state;
    int32_t connect_state;
    char sn_real[64];
    char ddns[64];
    char chip_info[64];
};
static_assert(sizeof(camera_state_record) == 1040);
static_assert(offsetof(camera_state_record, ip_addr) == 20);
static_assert(offsetof(camera_state_record, vendor) == 52);
static_assert(offsetof(camera_state_record, sn) == 244);
static_assert(offsetof(camera_state_record, fw_version) == 372);
static_assert(offsetof(camera_state_record, mac) == 436);
static_assert(offsetof(camera_state_record, model) == 484);
static_assert(offsetof(camera_state_record, poe_channel) == 808);
static_assert(offsetof(camera_state_record, connect_state) == 844);
static_assert(offsetof(camera_state_record, sn_real) == 848);
static_assert(offsetof(camera_state_record, ddns) == 912);
static_assert(offsetof(camera_state_record, chip_info) == 976);

// Asks for the state of every channel that has a camera.
struct camera_list_msg {
    static constexpr MessageFacts kFacts{.type = 3201,
                                         .reply = 8201,
                                         .polls = kWait240s,
                                         .name = "camera states",
                                         .no_payload = true};
    using reply_record = camera_state_record;
};

// Tries a login on a camera before it is added; the reply is one int32 status.
struct camera_login_test_msg {
    static constexpr MessageFacts kFacts{
        .type = 3202, .reply = 8202, .polls = kWait240s, .name = "test camera login"};
    char ip_addr[32];
    int32_t manage_port;
    char user_name[64];
    char password[36];  // at most 32 characters
    int32_t protocol;
    uint8_t reserved[72];
};
static_assert(sizeof(camera_login_test_msg) == 212);
static_assert(offsetof(camera_login_test_msg, user_name) == 36);
static_assert(offsetof(camera_login_test_msg, password) == 100);
static_assert(offsetof(camera_login_test_msg, protocol) == 136);

// Tries to reach a camera's web port (80 at the least); the reply is one int32 status.
struct camera_access_test_msg {
    static constexpr MessageFacts kFacts{
        .type = 3227, .reply = 8227, .polls = kWait240s, .name = "test camera access"};
    int32_t reserved0;
    char ip_addr[32];
    int32_t port;
    char user_name[64];
    char password[36];  // at most 32 characters
    int32_t protocol;
    int32_t reserved1;
};
static_assert(sizeof(camera_access_test_msg) == 148);
static_assert(offsetof(camera_access_test_msg, port) == 36);
static_assert(offsetof(camera_access_test_msg, password) == 104);
static_assert(offsetof(camera_access_test_msg, protocol) == 140);

// ---- Camera streams and network addresses -------------------------------------------------------

// A 64-bit channel mask sent low word first.
struct channel_mask_words {
    uint32_t low;
    uint32_t high;
};
static_assert(sizeof(channel_mask_words) == 8);

// Stream settings for the cameras of the selected channels (reply 8203: the channels they were
// applied on). Members the page does not set are sent as -1.
struct camera_stream_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 3203, .reply = 8203, .polls = kWait240s, .name = "set camera streams"};
    using reply_record = channel_mask_words;
    char selection[65];  // "0"/"1" per channel
    uint8_t pad[3];
    int32_t transmit_protocol;
    int32_t sync_time;
    int32_t reserved0;
    int32_t video_type_enable;
    int32_t sub_enable;
    int32_t fisheye_type;
    int32_t reserved1;
    int32_t main_video_type;
    int32_t main_width;
    int32_t main_height;
    int32_t main_framerate;
    int32_t main_bitrate;
    int32_t main_iframe_interval;
    int32_t main_bitrate_control;
    int32_t main_smart_stream;
    int32_t main_smart_stream_level;
    int32_t record_type;
    int32_t et_framerate;
    int32_t et_iframe_interval;
    int32_t et_bitrate;
    int32_t reserved2;
    int32_t sub_video_type;
    int32_t sub_width;
    int32_t sub_height;
    int32_t sub_framerate;
    int32_t sub_bitrate;
    int32_t sub_iframe_interval;
    int32_t sub_bitrate_control;
    int32_t sub_smart_stream;
    int32_t sub_smart_stream_level;
    int32_t reserved3[4];
};
static_assert(sizeof(camera_stream_set_msg) == 204);
static_assert(offsetof(camera_stream_set_msg, transmit_protocol) == 68);
static_assert(offsetof(camera_stream_set_msg, video_type_enable) == 80);
static_assert(offsetof(camera_stream_set_msg, fisheye_type) == 88);
static_assert(offsetof(camera_stream_set_msg, main_video_type) == 96);
static_assert(offsetof(camera_stream_set_msg, main_smart_stream_level) == 128);
static_assert(offsetof(camera_stream_set_msg, record_type) == 132);
static_assert(offsetof(camera_stream_set_msg, et_bitrate) == 144);
static_assert(offsetof(camera_stream_set_msg, sub_video_type) == 152);
static_assert(offsetof(camera_stream_set_msg, sub_smart_stream_level) == 184);
static_assert(offsetof(camera_stream_set_msg, reserved3) == 188);

inline constexpr int kStreamResolutions = 24;

struct stream_resolution {
    int32_t width;
    int32_t height;
};

// What one stream of a camera can do and does.
struct camera_stream_caps {
    stream_resolution resolutions[kStreamResolutions];  // ended by a pair with a zero member
    int32_t framerate_max;
    int32_t framerate_min;
    int32_t bitrate_max;
    int32_t bitrate_min;
    int32_t video_type;
    int32_t width;  // the current resolution
    int32_t height;
    int32_t framerate;
    int32_t bitrate;
    int32_t iframe_interval;
    int32_t bitrate_control;
    int32_t iframe_interval_min;
    int32_t iframe_interval_max;
};
static_assert(sizeof(camera_stream_caps) == 244);
static_assert(offsetof(camera_stream_caps, video_type) == 208);

// A camera's streams (reply 8204); state 0: the rest is valid.
struct camera_stream_info {
    int32_t state;
    int32_t channel;
    camera_stream_caps main;
    camera_stream_caps sub;
    int32_t sub_enable;
    int32_t audio_enable;
    int32_t video_type_enable;
    int32_t camera_type;
    int32_t main_stream;
    int32_t sub_stream;
    int32_t smart_stream_support;
    int32_t smart_stream;
    int32_t smart_stream_level;
    int32_t sub_smart_stream_support;
    int32_t sub_smart_stream;
    int32_t sub_smart_stream_level;
    int32_t main_gop;
    int32_t sub_gop;
    int32_t third_gop;
    uint8_t reserved[68];
};
static_assert(sizeof(camera_stream_info) == 624);
static_assert(offsetof(camera_stream_info, main) == 8);
static_assert(offsetof(camera_stream_info, main) + offsetof(camera_stream_caps, framerate_max) ==
              200);
static_assert(offsetof(camera_stream_info, sub) == 252);
static_assert(offsetof(camera_stream_info, sub) + offsetof(camera_stream_caps, video_type) == 460);
static_assert(offsetof(camera_stream_info, sub_enable) == 496);
static_assert(offsetof(camera_stream_info, main_stream) == 512);
static_assert(offsetof(camera_stream_info, smart_stream_support) == 520);
static_assert(offsetof(camera_stream_info, main_gop) == 544);

// Asks a channel's camera for its streams.
struct camera_stream_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3204, .reply = 8204, .polls = kWait240s, .name = "camera streams"};
    using reply_record = camera_stream_info;
    int32_t channel;
};
static_assert(sizeof(camera_stream_query_msg) == 4);

// A camera's new network address, found by its MAC and old address.
struct camera_address_change {
    char mac_addr[48];
    char old_addr[32];
    char new_addr[32];
    char netmask[32];
    char gateway[32];
    char primary_dns[32];
    int32_t port;
    char user_name[64];
    char password[36];  // at most 32 characters
    int32_t protocol;
    uint8_t reserved[64];
    char netif[8];  // at most 5 characters
};
static_assert(sizeof(camera_address_change) == 388);
static_assert(offsetof(camera_address_change, port) == 208);
static_assert(offsetof(camera_address_change, user_name) == 212);
static_assert(offsetof(camera_address_change, password) == 276);
static_assert(offsetof(camera_address_change, protocol) == 312);
static_assert(offsetof(camera_address_change, netif) == 380);

// Changes one camera's address; the reply is one int32 status.
struct camera_address_msg {
    static constexpr MessageFacts kFacts{
        .type = 3205, .reply = 8205, .polls = kWait240s, .name = "change camera address"};
    camera_address_change change;
};
static_assert(sizeof(camera_address_msg) == 388);

// One camera of a batch address change (sent without waiting; the results are asked with 3230).
struct camera_batch_address_msg {
    static constexpr MessageFacts kFacts{.type = 3229, .name = "change camera address in batch"};
    camera_address_change change;
    int32_t channel;
    int32_t modify_num;
};
static_assert(sizeof(camera_batch_address_msg) == 396);
static_assert(offsetof(camera_batch_address_msg, channel) == 388);

inline constexpr int kAddressResults = 64;

struct camera_address_result {
    char mac_addr[48];
    int32_t result;
};
static_assert(sizeof(camera_address_result) == 52);

// The results of the batch address changes (reply 8230).
struct camera_address_results {
    int32_t reserved0;
    int32_t count;
    uint8_t reserved1[8];
    camera_address_result entries[kAddressResults];
};
static_assert(sizeof(camera_address_results) == 3344);
static_assert(offsetof(camera_address_results, entries) == 16);

// Asks for the results of the batch address changes.
struct camera_address_results_msg {
    static constexpr MessageFacts kFacts{.type = 3230,
                                         .reply = 8230,
                                         .polls = kWait600s,
                                         .name = "camera address results",
                                         .no_payload = true};
    using reply_record = camera_address_results;
};

using camera_messages =
    MessageList<camera_added_msg, camera_deleted_msg, camera_changed_msg, camera_poe_changed_msg,
                camera_search_msg, camera_list_msg, camera_login_test_msg, camera_access_test_msg,
                camera_stream_set_msg, camera_stream_query_msg, camera_address_msg,
                camera_batch_address_msg, camera_address_results_msg>;
