// The members of the status answers made of the daemon's reply records, in answer order.
#pragma once

#include <array>

#include "core/json_fields.h"
#include "core/messages/status_messages.h"

namespace nvr::status {

namespace status_fields {

// "/8000": an interface, up to "mtu"; then "ip6mode" (a byte), then kInterfaceIpv6.
inline constexpr std::array kInterface{
    JSON_TEXT_FIELD(netif_status_record, ifname, "ifname"),
    JSON_INT_FIELD(netif_status_record, id, "id"),
    JSON_INT_FIELD(netif_status_record, state, "state"),
    JSON_INT_FIELD(netif_status_record, speed_mode, "speedMode"),
    JSON_INT_FIELD(netif_status_record, duplex, "duplex"),
    JSON_INT_FIELD(netif_status_record, enable, "enable"),
    JSON_INT_FIELD(netif_status_record, dhcp_enable, "dhcpEnable"),
    JSON_TEXT_FIELD(netif_status_record, ip_addr, "ipAddr"),
    JSON_TEXT_FIELD(netif_status_record, mac, "MAC"),
    JSON_TEXT_FIELD(netif_status_record, primary_dns, "primaryDNS"),
    JSON_TEXT_FIELD(netif_status_record, second_dns, "secondDNS"),
    JSON_TEXT_FIELD(netif_status_record, gateway, "gateway"),
    JSON_TEXT_FIELD(netif_status_record, netmask, "netmask"),
    JSON_INT_FIELD(netif_status_record, mtu, "mtu"),
};
// Kept apart from kInterface so that the "/8000" handler can write the one-byte "ip6mode" member
// between the two tables. The IPv6 address, prefix length and gateway then come from the same
// netif_status_record. The keys here are the exact member names of the answer, so renaming one
// changes what clients receive.
inline constexpr std::array kInterfaceIpv6{
    JSON_TEXT_FIELD(netif_status_record, ip6_address, "ip6address"),
    JSON_INT_FIELD(netif_status_record, ip6_prefix, "ip6prefix"),
    JSON_TEXT_FIELD(netif_status_record, ip6_gateway, "ip6gateway"),
};

// "/8001": an interface's throughput.
inline constexpr std::array kSpeed{
    JSON_INT_FIELD(netif_speed_record, id, "id"),
    JSON_TEXT_FIELD(netif_speed_record, ifname, "ifname"),
    JSON_INT_FIELD(netif_speed_record, rx_speed, "RxSpeed"),
    JSON_INT_FIELD(netif_speed_record, tx_speed, "TxSpeed"),
};

// "/8002": a stream of a connected channel, after its "res" object.
inline constexpr std::array kStream{
    JSON_INT_FIELD(stream_status, framerate, "framerate"),
    JSON_INT_FIELD(stream_status, bitrate, "bitrate"),
    JSON_INT_FIELD(stream_status, connection, "connection"),
    JSON_INT_FIELD(stream_status, connect_status, "connectStatus"),
};
// These are the width and height of the same stream_status. They are encoded on their own because
// they fill the nested "res" object, which comes before the kStream members of each stream. Moving
// them into kStream would put them at the stream's top level instead.
inline constexpr std::array kResolution{
    JSON_INT_FIELD(stream_status, width, "width"),
    JSON_INT_FIELD(stream_status, height, "height"),
};

// "/8008": the storage totals.
inline constexpr std::array kStorage{
    JSON_INT_FIELD(storage_totals_record, total, "total"),
    JSON_INT_FIELD(storage_totals_record, free, "free"),
    JSON_INT_FIELD(storage_totals_record, used, "used"),
};

// "/8011": a signed-in user.
inline constexpr std::array kOnlineUser{
    JSON_TEXT_FIELD(online_user_record, user_name, "userName"),
    JSON_INT_FIELD(online_user_record, user_level, "userLevel"),
    JSON_TEXT_FIELD(online_user_record, ip_addr, "ipaddr"),
    JSON_TEXT_FIELD(online_user_record, login_time, "loginTime"),
};

}  // namespace status_fields

}  // namespace nvr::status
