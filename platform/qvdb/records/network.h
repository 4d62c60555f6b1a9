// Network service records: time, interfaces, ports, multicast, PPPoE, DDNS, e-mail, P2P, SNMP,
// HTTPS certificate parameters and push notifications.
#pragma once

#include "platform/qvdb/qvdb_functions.h"

// ---- Time settings -----------------------------------------------------------------------------
#define QVDB_TIME_FIELDS(X, R)      \
    X(R, int32_t, ntp_enable, 1)    \
    X(R, int32_t, dst_enable, 1)    \
    X(R, char, time_zone, 32)       \
    X(R, char, time_zone_name, 32)  \
    X(R, char, ntp_server, 64)      \
    X(R, int32_t, sync_enable, 1)   \
    X(R, int32_t, sync_interval, 1) \
    X(R, int32_t, sync_pc, 1)
// The static_asserts below pin each field's byte offset, and they show the fields are laid out in
// declaration order with no padding added: two int32_t fields take 8 bytes, time_zone runs 8..40,
// time_zone_name 40..72 and ntp_server 72..136, and the three ints that follow end at 148.
QVDB_RECORD(time_record, QVDB_TIME_FIELDS)
static_assert(sizeof(time_record) == 148);
// A change to any field's type or length moves these offsets, so the build fails here before a
// record with a different layout can be read or written.
static_assert(offsetof(time_record, time_zone) == 8);
static_assert(offsetof(time_record, time_zone_name) == 40);
static_assert(offsetof(time_record, ntp_server) == 72);
static_assert(offsetof(time_record, sync_enable) == 136);
static_assert(offsetof(time_record, sync_pc) == 144);

// ---- Network interfaces ------------------------------------------------------------------------
// Mode 0: two interfaces (if1, if2); modes 1 and 2: bonded (bond), mode 2 with a primary net.
#define QVDB_NETWORK_FIELDS(X, R)       \
    X(R, int32_t, mode, 1)              \
    X(R, char, host_name, 128)          \
    X(R, qvdb::pad_byte, reserved1, 4)  \
    X(R, int32_t, primary_net, 1)       \
    X(R, int32_t, bond_enable, 1)       \
    X(R, int32_t, bond_network_type, 1) \
    X(R, char, bond_ip, 16)             \
    X(R, char, bond_netmask, 16)        \
    X(R, char, bond_gateway, 16)        \
    X(R, char, bond_dns1, 16)           \
    X(R, char, bond_dns2, 16)           \
    X(R, int32_t, bond_mtu, 1)          \
    X(R, int32_t, if1_enable, 1)        \
    X(R, int32_t, if1_network_type, 1)  \
    X(R, char, if1_ip, 16)              \
    X(R, char, if1_netmask, 16)         \
    X(R, char, if1_gateway, 16)         \
    X(R, char, if1_dns1, 16)            \
    X(R, char, if1_dns2, 16)            \
    X(R, int32_t, if1_mtu, 1)           \
    X(R, int32_t, if2_enable, 1)        \
    X(R, int32_t, if2_network_type, 1)  \
    X(R, char, if2_ip, 16)              \
    X(R, char, if2_netmask, 16)         \
    X(R, char, if2_gateway, 16)         \
    X(R, char, if2_dns1, 16)            \
    X(R, char, if2_dns2, 16)            \
    X(R, int32_t, if2_mtu, 1)           \
    X(R, qvdb::pad_byte, reserved2, 36) \
    X(R, char, if1_ip6, 64)             \
    X(R, char, if1_ip6_netmask, 16)     \
    X(R, char, if1_ip6_gateway, 64)     \
    X(R, char, if2_ip6, 64)             \
    X(R, char, if2_ip6_netmask, 16)     \
    X(R, char, if2_ip6_gateway, 64)     \
    X(R, int32_t, if1_ip6_type, 1)      \
    X(R, int32_t, if2_ip6_type, 1)      \
    X(R, char, bond_ip6, 64)            \
    X(R, char, bond_ip6_netmask, 16)    \
    X(R, char, bond_ip6_gateway, 64)    \
    X(R, int32_t, bond_ip6_type, 1)     \
    X(R, int32_t, default_route, 1)
// The if1 and if2 blocks are 92 bytes each: three int32_t fields plus five 16-byte strings. That
// puts if1_enable at 232 and if2_enable at 232 + 92 = 324.
QVDB_RECORD(network_record, QVDB_NETWORK_FIELDS)
static_assert(sizeof(network_record) == 900);
// mode (4 bytes) plus host_name (128 bytes) end at 132, so primary_net lands on 136 only because
// reserved1 fills the 4 bytes between them.
static_assert(offsetof(network_record, primary_net) == 136);
static_assert(offsetof(network_record, if1_enable) == 232);
static_assert(offsetof(network_record, if2_enable) == 324);
// if2 ends at 324 + 92 = 416, and reserved2's 36 bytes bring if1_ip6 to 452. The six IPv6 strings
// (64 + 16 + 64, twice) add 288 bytes, which puts if1_ip6_type at 740.
static_assert(offsetof(network_record, if1_ip6) == 452);
static_assert(offsetof(network_record, if1_ip6_type) == 740);
static_assert(offsetof(network_record, bond_ip6) == 748);
// bond_ip6 starts at 748 and its three strings add 144 bytes, so bond_ip6_type sits at 892,
// default_route at 896, and the record ends at 900.
static_assert(offsetof(network_record, default_route) == 896);

// ---- Ports (and the e-mail host name settings, which live here) ---------------------------
#define QVDB_PORT_FIELDS(X, R)         \
    X(R, int32_t, enable_ssh, 1)       \
    X(R, int32_t, ssh_port, 1)         \
    X(R, int32_t, http_port, 1)        \
    X(R, int32_t, rtsp_port, 1)        \
    X(R, int32_t, service_port, 1)     \
    X(R, char, host_name, 256)         \
    X(R, int32_t, enable_host_name, 1) \
    X(R, int32_t, https_port, 1)       \
    X(R, qvdb::pad_byte, reserved, 4)
// The five leading ports take 20 bytes and the 256-byte host_name follows them. enable_host_name
// is at 276, https_port at 280, and reserved fills 284..288.
QVDB_RECORD(port_record, QVDB_PORT_FIELDS)
static_assert(sizeof(port_record) == 288);
static_assert(offsetof(port_record, host_name) == 20);
static_assert(offsetof(port_record, enable_host_name) == 276);

// ---- Multicast ---------------------------------------------------------------------------------
#define QVDB_MULTICAST_FIELDS(X, R) \
    X(R, int32_t, enable, 1)        \
    X(R, char, ip, 68)
// 4 bytes of enable plus the 68-byte ip string give the 72 bytes asserted.
QVDB_RECORD(multicast_record, QVDB_MULTICAST_FIELDS)
static_assert(sizeof(multicast_record) == 72);

// ---- PPPoE --------------------------------------------------------------------------------------
#define QVDB_PPPOE_FIELDS(X, R)    \
    X(R, int32_t, enable, 1)       \
    X(R, int32_t, auto_connect, 1) \
    X(R, char, user_name, 64)      \
    X(R, char, password, 64)
// The two int32_t flags take 8 bytes and the two 64-byte strings take 128, for 136 in total.
QVDB_RECORD(pppoe_record, QVDB_PPPOE_FIELDS)
static_assert(sizeof(pppoe_record) == 136);

// ---- DDNS ---------------------------------------------------------------------------------------
#define QVDB_DDNS_FIELDS(X, R)     \
    X(R, int32_t, enable, 1)       \
    X(R, char, domain, 64)         \
    X(R, char, user_name, 32)      \
    X(R, char, password, 32)       \
    X(R, char, host_name, 128)     \
    X(R, char, free_dns_hash, 128) \
    X(R, int32_t, update_freq, 1)  \
    X(R, int32_t, http_port, 1)    \
    X(R, int32_t, rtsp_port, 1)    \
    X(R, char, ddns_url, 128)
QVDB_RECORD(ddns_record, QVDB_DDNS_FIELDS)
static_assert(sizeof(ddns_record) == 528);
// enable (4) plus domain (64), user_name and password (32 each), host_name (128) and free_dns_hash
// (128) sum to 388. The three int32_t fields then end at 400, and ddns_url brings the record to
// 528.
static_assert(offsetof(ddns_record, update_freq) == 388);

// ---- E-mail -------------------------------------------------------------------------------------
#define QVDB_EMAIL_RECEIVER_FIELDS(X, R) \
    X(R, int32_t, reserved, 1)           \
    X(R, char, address, 65)              \
    X(R, char, name, 65)                 \
    X(R, qvdb::pad_byte, pad, 2)
// The two 65-byte strings leave the receiver at 134 bytes. The 2-byte pad rounds it to 136, a
// multiple of 4, so each element of the receivers array keeps its int32_t aligned.
QVDB_RECORD(email_receiver, QVDB_EMAIL_RECEIVER_FIELDS)
static_assert(sizeof(email_receiver) == 136);

// Each pad field here restores 4-byte alignment after an odd run of 65-byte strings.
#define QVDB_EMAIL_FIELDS(X, R)        \
    X(R, int32_t, enable, 1)           \
    X(R, char, user_name, 65)          \
    X(R, char, password, 65)           \
    X(R, char, smtp_server, 65)        \
    X(R, qvdb::pad_byte, pad1, 1)      \
    X(R, int32_t, smtp_port, 1)        \
    X(R, char, sender_addr, 65)        \
    X(R, char, sender_name, 65)        \
    X(R, qvdb::pad_byte, pad2, 2)      \
    X(R, int32_t, enable_tls, 1)       \
    X(R, int32_t, enable_attach, 1)    \
    X(R, int32_t, capture_interval, 1) \
    X(R, email_receiver, receivers, 3)
// 4 + 3 × 65 = 199, and pad1 brings smtp_port to 200. The next fields reach 204 + 130 = 334, and
// pad2 brings enable_tls to 336. Three ints later, receivers starts at 348, and its 3 × 136 bytes
// end the record at 756.
QVDB_RECORD(email_record, QVDB_EMAIL_FIELDS)
static_assert(sizeof(email_record) == 756);
static_assert(offsetof(email_record, smtp_port) == 200);
static_assert(offsetof(email_record, enable_tls) == 336);
static_assert(offsetof(email_record, receivers) == 348);

// ---- P2P settings (texts forwarded as they are) ----------------------------------------------
#define QVDB_P2P_FIELDS(X, R)          \
    X(R, int32_t, enable, 1)           \
    X(R, qvdb::pad_byte, reserved, 32) \
    X(R, char, text1, 128)             \
    X(R, char, text2, 128)             \
    X(R, char, text3, 128)             \
    X(R, char, text4, 64)              \
    X(R, int32_t, region, 1)
// The 32 reserved bytes after enable put text1 at 36. The three 128-byte texts bring text4 to 420,
// and region sits at 484.
QVDB_RECORD(p2p_record, QVDB_P2P_FIELDS)
static_assert(sizeof(p2p_record) == 488);
static_assert(offsetof(p2p_record, text1) == 36);
static_assert(offsetof(p2p_record, text4) == 420);
static_assert(offsetof(p2p_record, region) == 484);

// ---- SNMP ---------------------------------------------------------------------------------------
#define QVDB_SNMP_FIELDS(X, R)             \
    X(R, int32_t, v1_enable, 1)            \
    X(R, int32_t, v2c_enable, 1)           \
    X(R, char, write_community, 64)        \
    X(R, char, read_community, 64)         \
    X(R, int32_t, v3_enable, 1)            \
    X(R, char, read_security_name, 64)     \
    X(R, int32_t, read_level_security, 1)  \
    X(R, int32_t, read_auth_algorithm, 1)  \
    X(R, char, read_auth_password, 64)     \
    X(R, int32_t, read_pri_algorithm, 1)   \
    X(R, char, read_pri_password, 64)      \
    X(R, char, write_security_name, 64)    \
    X(R, int32_t, write_level_security, 1) \
    X(R, int32_t, write_auth_algorithm, 1) \
    X(R, char, write_auth_password, 64)    \
    X(R, int32_t, write_pri_algorithm, 1)  \
    X(R, char, write_pri_password, 64)     \
    X(R, int32_t, port, 1)
// The read block and the write block are 204 bytes each: 64 + 4 + 4 + 64 + 4 + 64. After the first
// 140 bytes they end at 344 and 548, and port then fills 548..552.
QVDB_RECORD(snmp_record, QVDB_SNMP_FIELDS)
static_assert(sizeof(snmp_record) == 552);

// ---- HTTPS certificate parameters: selector 0 the installed certificate, 2 the request -------
#define QVDB_SSL_PARAMS_FIELDS(X, R)    \
    X(R, int32_t, install_type, 1)      \
    X(R, char, country, 3)              \
    X(R, char, common_name, 64)         \
    X(R, qvdb::pad_byte, pad, 1)        \
    X(R, int32_t, validity, 1)          \
    X(R, char, password, 16)            \
    X(R, char, province, 64)            \
    X(R, char, region, 64)              \
    X(R, char, organization, 64)        \
    X(R, char, company, 64)             \
    X(R, char, email, 64)               \
    X(R, qvdb::pad_byte, reserved, 256) \
    X(R, char, dates, 192)              \
    X(R, char, start_time, 16)          \
    X(R, char, end_time, 16)
// country is 3 bytes, so common_name starts at 7 and ends at 71. The 1-byte pad is what lets
// validity sit at 72 instead of an unaligned 71.
QVDB_RECORD(ssl_params_record, QVDB_SSL_PARAMS_FIELDS)
static_assert(sizeof(ssl_params_record) == 892);
static_assert(offsetof(ssl_params_record, common_name) == 7);
static_assert(offsetof(ssl_params_record, validity) == 72);
// validity (4) and password (16) bring province to 92. Four 64-byte strings then put email at 348,
// and with reserved's 256 bytes, dates lands at 668.
static_assert(offsetof(ssl_params_record, province) == 92);
static_assert(offsetof(ssl_params_record, email) == 348);
static_assert(offsetof(ssl_params_record, dates) == 668);
static_assert(offsetof(ssl_params_record, start_time) == 860);
// dates ends at 860, so the two 16-byte time strings fill 860..876 and 876..892.
static_assert(offsetof(ssl_params_record, end_time) == 876);

// ---- Push notifications: the event value of one channel, and the recorder's event text -------
#define QVDB_PUSH_MSG_EVENT_FIELDS(X, R) \
    X(R, int32_t, id, 1)                 \
    X(R, int32_t, value, 1)
// id holds the channel the event value belongs to, and write_push_msg_event keys its write by it.
QVDB_RECORD(push_msg_event_record, QVDB_PUSH_MSG_EVENT_FIELDS)
static_assert(sizeof(push_msg_event_record) == 8);

#define QVDB_PUSH_MSG_NVR_EVENT_FIELDS(X, R) X(R, char, events, 65)
// Only char data is in this record, so no padding is added and its size stays at the 65 bytes of
// the text.
QVDB_RECORD(push_msg_nvr_event_record, QVDB_PUSH_MSG_NVR_EVENT_FIELDS)
static_assert(sizeof(push_msg_nvr_event_record) == 65);

namespace qvdb {

// The factory text is JSON naming only some fields. Fields it leaves out, such as ntp_enable or
// dst_enable, get no value from it.
inline constexpr auto kTime = declare<time_record>(
    {.name = "time",
     .factory = R"({"time_zone":"UTC0","time_zone_name":"UTC","ntp_server":"pool.ntp.org",)"
                R"("sync_interval":1440})",
     .about = "time zone, NTP and daylight saving"});
// network, port, multicast and pppoe set .reset to on_reset::keep_with_network, while the other
// kinds here leave .reset unset.
inline constexpr auto kNetwork = declare<network_record>(
    {.name = "network",
     .factory = R"({"host_name":"NVR","if1_enable":1,"if1_network_type":1,"bond_mtu":1500,)"
                R"("if1_mtu":1500,"if2_mtu":1500})",
     .reset = on_reset::keep_with_network,
     .about = "interfaces, addresses and routes"});
// The factory JSON gives every port field except enable_ssh.
inline constexpr auto kPort = declare<port_record>(
    {.name = "port",
     .factory = R"({"ssh_port":22,"http_port":80,"rtsp_port":554,"service_port":6036,)"
                R"("https_port":443})",
     .reset = on_reset::keep_with_network,
     .about = "SSH, HTTP, RTSP, service and HTTPS ports"});
// No factory text is given, so neither of the two fields gets a value from one.
inline constexpr auto kMulticast = declare<multicast_record>(
    {.name = "multicast", .reset = on_reset::keep_with_network, .about = "multicast group"});
inline constexpr auto kPppoe = declare<pppoe_record>(
    {.name = "pppoe", .reset = on_reset::keep_with_network, .about = "PPPoE account"});
// ddns, p2p and push_msg_nvr_event declare nothing but a name and an about text.
inline constexpr auto kDdns = declare<ddns_record>({.name = "ddns", .about = "dynamic DNS"});
// Of this record's fields, the factory JSON names only smtp_port.
inline constexpr auto kEmail = declare<email_record>(
    {.name = "email", .factory = R"({"smtp_port":25})", .about = "e-mail server and receivers"});
inline constexpr auto kP2p = declare<p2p_record>({.name = "p2p", .about = "P2P service"});
// Of this record's fields, the factory JSON names only port.
inline constexpr auto kSnmp =
    declare<snmp_record>({.name = "snmp", .factory = R"({"port":161})", .about = "SNMP agent"});
// The declared ids are 0 and 2, matching the selector values read_ssl_params and write_ssl_params
// pass as the key's id.
inline constexpr auto kSslParams = declare<ssl_params_record>(
    {.name = "ssl_params",
     .ids = {0, 2},
     .about = "certificate parameters: 0 the installed certificate, 2 the signing request"});
// One record is kept per channel, and id_field names the record's own id as the field that carries
// that key.
inline constexpr auto kPushMsgEvent =
    declare<push_msg_event_record>({.name = "push_msg_event",
                                    .ids = kChannels,
                                    .id_field = "id",
                                    .about = "push notification events of a channel"});
inline constexpr auto kPushMsgNvrEvent = declare<push_msg_nvr_event_record>(
    {.name = "push_msg_nvr_event", .about = "push notification events of the recorder"});

// Every kind of this header, for the kind registry (qvdb_kinds.cpp).
inline constexpr const kind_def* kNetworkKinds[] = {
    &kTime,  &kNetwork, &kPort, &kMulticast, &kPppoe,        &kDdns,
    &kEmail, &kP2p,     &kSnmp, &kSslParams, &kPushMsgEvent, &kPushMsgNvrEvent,
};

}  // namespace qvdb

// Each line declares the functions of a kind that has one record, such as read_network and
// write_network used below. p2p's functions use the name p2p_info rather than the kind name.
QVDB_SINGLE_FUNCTIONS(time, time_record, qvdb::kTime)
QVDB_SINGLE_FUNCTIONS(network, network_record, qvdb::kNetwork)
QVDB_SINGLE_FUNCTIONS(port, port_record, qvdb::kPort)
QVDB_SINGLE_FUNCTIONS(multicast, multicast_record, qvdb::kMulticast)
QVDB_SINGLE_FUNCTIONS(pppoe, pppoe_record, qvdb::kPppoe)
QVDB_SINGLE_FUNCTIONS(ddns, ddns_record, qvdb::kDdns)
QVDB_SINGLE_FUNCTIONS(email, email_record, qvdb::kEmail)
QVDB_SINGLE_FUNCTIONS(p2p_info, p2p_record, qvdb::kP2p)
QVDB_SINGLE_FUNCTIONS(snmp, snmp_record, qvdb::kSnmp)
QVDB_SINGLE_FUNCTIONS(push_msg_nvr_event, push_msg_nvr_event_record, qvdb::kPushMsgNvrEvent)

// The bond and multi-interface forms read and write the same network record.
inline int read_network_bond(const char* db, network_record* record) {
    // This returns whatever read_network returns and fills the whole 900-byte record, so a caller
    // picks out the bond_ fields itself.
    return read_network(db, record);
}
inline int write_network_bond(const char* db, const network_record* record) {
    return write_network(db, record);
}
// Like the bond form, this reads the full record. The if1_ and if2_ fields are the ones that apply
// to mode 0.
inline int read_network_muti(const char* db, network_record* record) {
    return read_network(db, record);
}
inline int write_network_muti(const char* db, const network_record* record) {
    return write_network(db, record);
}
// The stored interface mode, or -1.
int read_network_mode(const char* db);

// selector 0: the installed certificate; 2: the signing request.
inline int read_ssl_params(const char* db, ssl_params_record* record, int selector) {
    // The get result passes through qvdb::status, while the write below returns qvdb::put's result
    // as it is. Nothing here checks selector; it goes into the key as {selector, 0}.
    return qvdb::status(qvdb::get(db, qvdb::kSslParams, nullptr, {selector, 0}, record));
}
inline int write_ssl_params(const char* db, const ssl_params_record* record, int selector) {
    // The sub part of the key is always 0 for both the read and the write.
    return qvdb::put(db, qvdb::kSslParams, nullptr, {selector, 0}, record);
}

// values[i] = the push event value of channel i, for i below count (at most 64).
int read_push_msg_events(const char* db, int32_t* values, int count);
inline int write_push_msg_event(const char* db, const push_msg_event_record* record) {
    // A null record returns -1 before the database is touched. Otherwise the channel is whatever
    // record->id holds, because the key is {record->id, 0}.
    return record ? qvdb::put(db, qvdb::kPushMsgEvent, nullptr, {record->id, 0}, record) : -1;
}
