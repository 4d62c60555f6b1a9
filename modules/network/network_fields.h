// The interface, port and push members of the network page, as runs of the record's fields in
// the order the answers need them. A request takes the same rows: every one optional, a present
// member changes its field and an absent one leaves it.
#pragma once

#include <array>

#include "core/json_fields.h"
#include "core/messages/network_messages.h"
#include "core/relay.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::network {

namespace network_fields {

// 0 two separate interfaces, 1 their bond, 2 their bond with a primary interface.
inline constexpr int kLastNetworkMode = 2;
// IPv6 addressing: 0 static, 1 DHCP, 2 automatic.
inline constexpr int kLastIpv6Type = 2;
// The MTU range of an Ethernet interface.
inline constexpr int kMinMtu = 68;
inline constexpr int kMaxMtu = 1500;

inline constexpr std::array kMode{
    JSON_INT_FIELD(network_record, mode, "mode").limited_to(0, kLastNetworkMode)};
inline constexpr std::array kHostName{JSON_TEXT_FIELD(network_record, host_name, "hostName")};
inline constexpr std::array kPrimaryNet{JSON_INT_FIELD(network_record, primary_net, "primaryNet")};
inline constexpr std::array kDefaultRoute{
    JSON_INT_FIELD(network_record, default_route, "defaultRoute")};

// One interface's members (the bond, or each of the two interfaces): its addressing, its DNS
// servers and MTU, its IPv6 type, address and netmask, and its IPv6 gateway. Addresses must be
// addresses, netmasks netmasks and the MTU within the interface's range when present (an empty
// text is an address not set).
struct InterfaceFields {
    const char* name;  // the kernel's name
    std::array<JsonField, 5> addressing;
    std::array<JsonField, 3> dns;
    std::array<JsonField, 1> ip6_type;
    std::array<JsonField, 2> ip6;
    std::array<JsonField, 1> ip6_gateway;
};

inline constexpr InterfaceFields kBond{
    "bond0",
    {JSON_INT_FIELD(network_record, bond_enable, "enableNetwork1"),
     JSON_INT_FIELD(network_record, bond_network_type, "networkType"),
     JSON_TEXT_FIELD(network_record, bond_ip, "ipAddr").in_form(JsonTextForm::Ipv4Address),
     JSON_TEXT_FIELD(network_record, bond_netmask, "netmask").in_form(JsonTextForm::Ipv4Netmask),
     JSON_TEXT_FIELD(network_record, bond_gateway, "gateway").in_form(JsonTextForm::Ipv4Address)},
    {JSON_TEXT_FIELD(network_record, bond_dns1, "DNS1").in_form(JsonTextForm::Ipv4Address),
     JSON_TEXT_FIELD(network_record, bond_dns2, "DNS2").in_form(JsonTextForm::Ipv4Address),
     JSON_INT_FIELD(network_record, bond_mtu, "mtu").limited_to(kMinMtu, kMaxMtu)},
    {JSON_INT_FIELD(network_record, bond_ip6_type, "ip6networkType").limited_to(0, kLastIpv6Type)},
    {JSON_TEXT_FIELD(network_record, bond_ip6, "ip6Addr").in_form(JsonTextForm::Ipv6Address),
     JSON_TEXT_FIELD(network_record, bond_ip6_netmask, "ip6netmask")
         .in_form(JsonTextForm::Ipv6Prefix)},
    {JSON_TEXT_FIELD(network_record, bond_ip6_gateway, "ip6gateway")
         .in_form(JsonTextForm::Ipv6Address)},
};

inline constexpr InterfaceFields kFirst{
    "eth0",
    {JSON_INT_FIELD(network_record, if1_enable, "enableNetwork1"),
     JSON_INT_FIELD(network_record, if1_network_type, "networkType"),
     JSON_TEXT_FIELD(network_record, if1_ip, "ipAddr").in_form(JsonTextForm::Ipv4Address),
     JSON_TEXT_FIELD(network_record, if1_netmask, "netmask").in_form(JsonTextForm::Ipv4Netmask),
     JSON_TEXT_FIELD(network_record, if1_gateway, "gateway").in_form(JsonTextForm::Ipv4Address)},
    {JSON_TEXT_FIELD(network_record, if1_dns1, "DNS1").in_form(JsonTextForm::Ipv4Address),
     JSON_TEXT_FIELD(network_record, if1_dns2, "DNS2").in_form(JsonTextForm::Ipv4Address),
     JSON_INT_FIELD(network_record, if1_mtu, "mtu").limited_to(kMinMtu, kMaxMtu)},
    {JSON_INT_FIELD(network_record, if1_ip6_type, "ip6networkType").limited_to(0, kLastIpv6Type)},
    {JSON_TEXT_FIELD(network_record, if1_ip6, "ip6Addr").in_form(JsonTextForm::Ipv6Address),
     JSON_TEXT_FIELD(network_record, if1_ip6_netmask, "ip6netmask")
         .in_form(JsonTextForm::Ipv6Prefix)},
    {JSON_TEXT_FIELD(network_record, if1_ip6_gateway, "ip6gateway")
         .in_form(JsonTextForm::Ipv6Address)},
};

inline constexpr InterfaceFields kSecond{
    "eth1",
    {JSON_INT_FIELD(network_record, if2_enable, "enableNetwork2"),
     JSON_INT_FIELD(network_record, if2_network_type, "networkType2"),
     JSON_TEXT_FIELD(network_record, if2_ip, "ipAddr2").in_form(JsonTextForm::Ipv4Address),
     JSON_TEXT_FIELD(network_record, if2_netmask, "netmask2").in_form(JsonTextForm::Ipv4Netmask),
     JSON_TEXT_FIELD(network_record, if2_gateway, "gateway2").in_form(JsonTextForm::Ipv4Address)},
    {JSON_TEXT_FIELD(network_record, if2_dns1, "DNS12").in_form(JsonTextForm::Ipv4Address),
     JSON_TEXT_FIELD(network_record, if2_dns2, "DNS22").in_form(JsonTextForm::Ipv4Address),
     JSON_INT_FIELD(network_record, if2_mtu, "mtu2").limited_to(kMinMtu, kMaxMtu)},
    {JSON_INT_FIELD(network_record, if2_ip6_type, "ip6networkType2").limited_to(0, kLastIpv6Type)},
    {JSON_TEXT_FIELD(network_record, if2_ip6, "ip6Addr2").in_form(JsonTextForm::Ipv6Address),
     JSON_TEXT_FIELD(network_record, if2_ip6_netmask, "ip6netmask2")
         .in_form(JsonTextForm::Ipv6Prefix)},
    {JSON_TEXT_FIELD(network_record, if2_ip6_gateway, "ip6gateway2")
         .in_form(JsonTextForm::Ipv6Address)},
};

// What a "/7041" request says besides the settings.
struct network_change {
    int32_t conflict;     // 1: the change resolves an address conflict (logged as such)
    int32_t slave_clear;  // relayed to the daemon
};
inline constexpr std::array kNetworkChange{
    JSON_INT_FIELD(network_change, conflict, "Conflict"),
    JSON_INT_FIELD(network_change, slave_clear, "slaveClear"),
};

// The members a "/7041" request may carry, for the reference (every one optional; mode 0
// shown, modes 1 and 2 take the first interface's keys for the bond).
inline constexpr auto kNetworkRequest =
    join_fields(kMode, kNetworkChange, kPrimaryNet, kHostName, kFirst.addressing, kFirst.dns,
                kFirst.ip6_type, kFirst.ip6, kFirst.ip6_gateway, kSecond.addressing, kSecond.dns,
                kSecond.ip6_type, kSecond.ip6, kSecond.ip6_gateway, kDefaultRoute);

// ---- Ports and push messages -----------------------------------------------------------------

inline constexpr std::array kPorts{
    JSON_INT_FIELD(port_record, enable_ssh, "enableSsh"),
    JSON_INT_FIELD(port_record, ssh_port, "sshPort"),
    JSON_INT_FIELD(port_record, http_port, "httpPort"),
    JSON_INT_FIELD(port_record, https_port, "httpsPort"),
    JSON_INT_FIELD(port_record, rtsp_port, "rtspPort"),
    JSON_INT_FIELD(port_record, service_port, "servicePort"),
};

// A "/7051" request, read into a record of its own ("pushTypeArr" is read apart).
struct port_request {
    int32_t enable_ssh;
    int32_t ssh_port;
    int32_t http_port;
    int32_t rtsp_port;
    int32_t service_port;
    int32_t enable_msg;
    int32_t https_port;
    int32_t enable_access;
    int32_t need_reboot;
    int32_t channel_num;
    int32_t push_type;
    int32_t push_alarm_in_type;
    int32_t push_video_stream;
    char push_nvr_pos[65];
};

// The checks come first (the order of check_port_info): SSH switch 0 or 1, ports present and
// ports (1 to 65535), the push switch present and not negative; the rest optional (absent
// integers 0, an absent position "(null)"; a present HTTPS port must be a port).
inline constexpr std::array kPortRequest{
    JSON_INT_FIELD(port_request, enable_ssh, "enableSsh").required_in(0, 1),
    JSON_INT_FIELD(port_request, ssh_port, "sshPort").required_in(kFirstPort, kLastPort),
    JSON_INT_FIELD(port_request, http_port, "httpPort").required_in(kFirstPort, kLastPort),
    JSON_INT_FIELD(port_request, rtsp_port, "rtspPort").required_in(kFirstPort, kLastPort),
    JSON_INT_FIELD(port_request, service_port, "servicePort").required_in(kFirstPort, kLastPort),
    JSON_INT_FIELD(port_request, enable_msg, "enableMsg").required_in(0, INT_MAX),
    JSON_INT_FIELD(port_request, https_port, "httpsPort").limited_to(kFirstPort, kLastPort),
    JSON_INT_FIELD(port_request, enable_access, "enableAccess"),
    JSON_INT_FIELD(port_request, need_reboot, "needReboot"),
    JSON_INT_FIELD(port_request, channel_num, "channel_num"),
    JSON_INT_FIELD(port_request, push_type, "pushType"),
    JSON_INT_FIELD(port_request, push_alarm_in_type, "PushTypeNvrAlarmIn"),
    JSON_TEXT_FIELD(port_request, push_nvr_pos, "pushNvrPos"),
    JSON_INT_FIELD(port_request, push_video_stream, "pushVideoStream"),
};

// ---- Multicast, conflict tests, default route ------------------------------------------------

// At most 64 characters of the group address are kept.
inline constexpr std::array kMulticast{
    JSON_INT_FIELD(multicast_record, enable, "enable"),
    JSON_TEXT_FIELD(multicast_record, ip, "ip").cut_to(65),
};

inline constexpr std::array kConflictRequest{JSON_TEXT_FIELD(ip_conflict_msg, ip, "ip")};
inline constexpr std::array kConflictOnDeviceRequest{
    JSON_TEXT_FIELD(ip_conflict_on_device_msg, dev, "dev"),
    JSON_TEXT_FIELD(ip_conflict_on_device_msg, ip, "ip"),
};
// Replies 8005 and 8006: "-1" when the first word is not 0 (in use), "0" when it is.
void answer_ip_conflict(const int32_t& verdict);
inline constexpr AnswerWriter<int32_t> kConflictAnswer{"text: 0 free, -1 in use",
                                                       answer_ip_conflict};
inline constexpr std::array kDefaultRouteRequest{
    JSON_INT_FIELD(default_route_msg, default_route, "defaultRoute")};

}  // namespace network_fields

}  // namespace nvr::network
