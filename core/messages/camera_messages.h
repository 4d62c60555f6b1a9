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

using camera_messages =
    MessageList<camera_added_msg, camera_deleted_msg, camera_changed_msg, camera_poe_changed_msg,
                camera_search_msg, camera_list_msg, camera_login_test_msg, camera_access_test_msg>;
