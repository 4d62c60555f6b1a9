// Messages of the network settings: time and NTP, interfaces and ports, remote services
// (PPPoE, DDNS, e-mail, P2P, SNMP) and HTTPS certificates.
#pragma once

#include <cstdint>

#include "core/messages/message.h"
#include "platform/qvdb/qvdb.h"

// ---- Time and NTP ------------------------------------------------------------------------------

// Sets the recorder's clock and time zone from the stored time settings. The payload is the
// manual time in double quotes, or 32 zero bytes when NTP keeps the clock. The reply payload is
// not read.
struct set_time_msg {
    static constexpr MessageFacts kFacts{
        .type = 1701, .reply = 6701, .polls = kWait240s, .name = "set the clock"};
    char manual_time[32];
};
static_assert(sizeof(set_time_msg) == 32);

// Sent once the clock is set (from the 6701 reply).
struct time_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1711, .name = "clock changed", .no_payload = true};
};

// ---- Configuration changes and restart ---------------------------------------------------------

// A settings area changed: its name ("network", "more", "pppoe", "ddns", "mail", "snmp"),
// zero-filled.
struct config_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1702, .name = "configuration changed"};
    char area[32];
};
static_assert(sizeof(config_changed_msg) == 32);

// The recorder restarts at once; never answered.
struct restart_msg {
    static constexpr MessageFacts kFacts{.type = 1703, .name = "restart", .no_payload = true};
};

// ---- Interfaces, ports, routes, multicast --------------------------------------------------

// After a network change: the daemon clears the second interface when the value is not 0.
struct slave_clear_msg {
    static constexpr MessageFacts kFacts{.type = 3023, .name = "clear the second interface"};
    int32_t slave_clear;
};
static_assert(sizeof(slave_clear_msg) == 4);

// Restarts the network (32 zero bytes).
struct restart_network_msg {
    static constexpr MessageFacts kFacts{.type = 1712, .name = "restart the network"};
    char reserved[32];
};
static_assert(sizeof(restart_network_msg) == 32);

// The new channel access switch.
struct channel_access_msg {
    static constexpr MessageFacts kFacts{.type = 3618, .name = "channel access"};
    int32_t enable_access;
};
static_assert(sizeof(channel_access_msg) == 4);

// Push messages on or off: "0" or "1" as text.
struct push_message_switch_msg {
    static constexpr MessageFacts kFacts{.type = 3617, .name = "push messages on or off"};
    char enable[10];
};
static_assert(sizeof(push_message_switch_msg) == 10);

// Is the IPv4 address in use on the recorder's network? The reply's first int32 is 0 when free.
struct ip_conflict_msg {
    static constexpr MessageFacts kFacts{.type = 3005, .reply = 8005, .name = "address in use"};
    char ip[20];
};
static_assert(sizeof(ip_conflict_msg) == 20);

// The same test on one interface.
struct ip_conflict_on_device_msg {
    static constexpr MessageFacts kFacts{
        .type = 3006, .reply = 8006, .name = "address in use on an interface"};
    char dev[16];
    char ip[16];
};
static_assert(sizeof(ip_conflict_on_device_msg) == 32);

// Applies the default route interface; the reply's first int32 is the result.
struct default_route_msg {
    static constexpr MessageFacts kFacts{.type = 1724, .reply = 6724, .name = "default route"};
    int32_t default_route;
};
static_assert(sizeof(default_route_msg) == 4);

// Applies the multicast settings (the stored record); the reply's first int32 is the result.
struct multicast_msg {
    static constexpr MessageFacts kFacts{.type = 1729, .reply = 6729, .name = "multicast"};
    multicast_record multicast;
};
static_assert(sizeof(multicast_msg) == 72);

// ---- Remote services ---------------------------------------------------------------------------

// The dynamic DNS state; the reply's first int32 is the status.
struct ddns_status_msg {
    static constexpr MessageFacts kFacts{
        .type = 3309, .reply = 8309, .name = "DDNS status", .no_payload = true};
};

// Sends a test mail with the stored settings ("testmail"); the reply's first int32 is 0 when it
// went out.
struct test_mail_msg {
    static constexpr MessageFacts kFacts{
        .type = 3409, .reply = 8409, .polls = kWait240s, .name = "send a test mail"};
    char command[32];
};
static_assert(sizeof(test_mail_msg) == 32);

// The P2P status the daemon reports (reply 8702), 748 bytes per record.
struct p2p_status_record {
    int32_t enable;
    int32_t p2p_status;
    char model[32];
    char ipc[64];
    char cloud_account[64];
    char cloud_server[64];
    char register_code[128];
    char company[128];
    char email[128];
    char dealer[128];
    int32_t region;
};
static_assert(sizeof(p2p_status_record) == 748);
static_assert(offsetof(p2p_status_record, ipc) == 40);
static_assert(offsetof(p2p_status_record, cloud_account) == 104);
static_assert(offsetof(p2p_status_record, cloud_server) == 168);
static_assert(offsetof(p2p_status_record, register_code) == 232);
static_assert(offsetof(p2p_status_record, company) == 360);
static_assert(offsetof(p2p_status_record, email) == 488);
static_assert(offsetof(p2p_status_record, dealer) == 616);
static_assert(offsetof(p2p_status_record, region) == 744);

struct p2p_status_msg {
    static constexpr MessageFacts kFacts{
        .type = 3702, .reply = 8702, .polls = kWait60s, .name = "P2P status", .no_payload = true};
    using reply_record = p2p_status_record;
};

// Enables the P2P service: a settings record holding only enable and region. The reply's first
// int32 is the result (0 ERR_OK ...).
struct p2p_enable_msg {
    static constexpr MessageFacts kFacts{
        .type = 3700, .reply = 8700, .polls = kWait60s, .name = "enable P2P"};
    p2p_record settings;
};
static_assert(sizeof(p2p_enable_msg) == 488);

// The registration a successful connection test received from the P2P service, relayed on the
// enable message's type; sent without waiting, with the text's length only.
struct p2p_registration_msg {
    static constexpr MessageFacts kFacts{
        .type = 3700, .reply = 8700, .polls = kWait60s, .name = "P2P registration"};
    char text[128];
};
static_assert(sizeof(p2p_registration_msg) == 128);

// Disables the P2P service: the stored settings with enable 0 and the new region. The reply's
// first int32 is 0 when done.
struct p2p_disable_msg {
    static constexpr MessageFacts kFacts{.type = 3701, .reply = 8701, .name = "disable P2P"};
    p2p_record settings;
};
static_assert(sizeof(p2p_disable_msg) == 488);

// Unbinds the recorder from its P2P account.
struct p2p_unbind_msg {
    static constexpr MessageFacts kFacts{
        .type = 2302, .reply = 7302, .name = "unbind from P2P", .no_payload = true};
};

// ---- HTTPS certificates ----------------------------------------------------------------------

// Makes a key and either a self-signed certificate (install type 0) or a signing request from
// the parameters. The reply payload is not read.
struct create_cert_msg {
    static constexpr MessageFacts kFacts{
        .type = 3316, .reply = 8316, .name = "create a certificate or a signing request"};
    ssl_params_record params;
};
static_assert(sizeof(create_cert_msg) == 892);

// The signing request was deleted.
struct delete_cert_request_msg {
    static constexpr MessageFacts kFacts{
        .type = 3317, .name = "delete the signing request", .no_payload = true};
};

// Checks the newly installed certificate: the reply's first int32 is 1 when it is accepted.
struct install_cert_msg {
    static constexpr MessageFacts kFacts{
        .type = 3318, .reply = 8318, .name = "check the installed certificate", .no_payload = true};
};

// The certificate was deleted.
struct delete_cert_msg {
    static constexpr MessageFacts kFacts{
        .type = 3320, .name = "certificate deleted", .no_payload = true};
};

// HTTPS on (not 0) or off.
struct https_switch_msg {
    static constexpr MessageFacts kFacts{.type = 3322, .name = "HTTPS on or off"};
    int32_t enable;
};
static_assert(sizeof(https_switch_msg) == 4);

using network_messages =
    MessageList<set_time_msg, time_changed_msg, config_changed_msg, restart_msg, slave_clear_msg,
                restart_network_msg, channel_access_msg, push_message_switch_msg, ip_conflict_msg,
                ip_conflict_on_device_msg, default_route_msg, multicast_msg, ddns_status_msg,
                test_mail_msg, p2p_status_msg, p2p_enable_msg, p2p_registration_msg,
                p2p_disable_msg, p2p_unbind_msg, create_cert_msg, delete_cert_request_msg,
                install_cert_msg, delete_cert_msg, https_switch_msg>;
