// The camera channel pages' JSON members: the camera record in requests and answers, the live
// state and search result records of the daemon's replies, the protocol and model lists, and
// the login and access tests.
#pragma once

#include <array>
#include <climits>

#include "core/device_sizes.h"
#include "core/json_fields.h"
#include "core/messages/camera_messages.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::camera {

namespace camera_fields {

inline constexpr int kLastProtocol = 7;
// A camera of this protocol is reached without an address of its own.
inline constexpr int kAddresslessProtocol = 7;
inline constexpr int kRtspProtocol = 1;

// The same row, not required but limited to [low, high] when present.
constexpr JsonField optional_in(JsonField row, int low, int high) {
    row.min = low;
    row.max = high;
    return row;
}

// ---- "/2003", "/2004": a camera's settings ---------------------------------------------------
inline constexpr std::array kName{JSON_TEXT_FIELD(osd_record, name, "name").required_present()};

// Members always taken from the request ("id" names the channel, one of the recorder's).
inline constexpr std::array kSettings{
    JSON_INT_FIELD(camera_record, id, "id")
        .required_in(0, kMaxChannels - 1)
        .below("max_cameras", kDefaultMaxCameras),
    JSON_INT_FIELD(camera_record, minor_id, "minorid"),
    JSON_INT_FIELD(camera_record, enable, "enable").required_in(0, 1),
    JSON_TEXT_FIELD(camera_record, ip_addr, "ipAddr"),
    JSON_INT_FIELD(camera_record, manage_port, "managePort"),
    JSON_INT_FIELD(camera_record, protocol, "camProtocol").required_in(0, kLastProtocol),
    JSON_INT_FIELD(camera_record, transmit_protocol, "transmitProtocol").required_in(0, 3),
    JSON_INT_FIELD(camera_record, sub_stream_enable, "enableSubStream"),
    JSON_INT_FIELD(camera_record, sync_time, "syncTime"),
    JSON_TEXT_FIELD(camera_record, ddns, "ddns"),
    JSON_INT_FIELD(camera_record, https_port, "httpsPort"),
};
// Required unless the protocol is reached without an address.
inline constexpr std::array kAddressChecks{
    JSON_TEXT_FIELD(camera_record, ip_addr, "ipAddr").required_non_empty(),
    JSON_INT_FIELD(camera_record, manage_port, "managePort").required_in(0, INT_MAX),
};
// "/2003" takes them only when "type" is 0; "/2004" always.
inline constexpr std::array kCredentials{
    JSON_TEXT_FIELD(camera_record, user_name, "userName"),
    JSON_SECRET_FIELD(camera_record, password, "password"),
};
// Only for an RTSP camera.
inline constexpr std::array kRtspSettings{
    JSON_INT_FIELD(camera_record, main_rtsp_port, "mainRtspPort"),
    JSON_TEXT_FIELD(camera_record, main_source_path, "mainSourcePath"),
    JSON_INT_FIELD(camera_record, sub_rtsp_port, "subRtspPort"),
    JSON_TEXT_FIELD(camera_record, sub_source_path, "subSourcePath"),
    JSON_TEXT_FIELD(camera_record, main_rtsp_url, "mainrtspurl"),
    JSON_TEXT_FIELD(camera_record, sub_rtsp_url, "subrtspurl"),
};
// "/2004" only: where the camera is plugged in.
inline constexpr std::array kPortSettings{
    JSON_TEXT_FIELD(camera_record, mac_addr, "mac_addr"),
    JSON_INT_FIELD(camera_record, poe_channel, "poechannel"),
    JSON_INT_FIELD(camera_record, physical_port, "physicalport"),
};

// Members of the request that are not stored.
struct camera_request_options {
    int32_t type;       // "/2003": 0 takes the credentials of the request
    int32_t other_poe;  // "/2004": 1 when the camera is on another PoE switch's port
};
inline constexpr std::array kEditOptions{JSON_INT_FIELD(camera_request_options, type, "type")};
inline constexpr std::array kAddOptions{
    JSON_INT_FIELD(camera_request_options, other_poe, "otherPoe")};

// The whole requests, for the reference (each part is checked and decoded on its own). The
// address rows come first: a camera reached by its address (every protocol but the addressless
// one) must send them.
inline constexpr auto kEditCameraRequest =
    join_fields(kName, kAddressChecks, kSettings, kCredentials, kRtspSettings, kEditOptions);
inline constexpr auto kAddCameraRequest = join_fields(
    kName, kAddressChecks, kSettings, kCredentials, kRtspSettings, kPortSettings, kAddOptions);

// ---- "/2000": a channel's settings, after "id" and "name" ------------------------------------
inline constexpr std::array kInfoAddress{
    JSON_TEXT_FIELD(camera_record, ip_addr, "ipAddr"),
    JSON_INT_FIELD(camera_record, manage_port, "managePort"),
};
// The page reads the model record's protocol as "protocol" and the camera's protocol value as
// "model".
inline constexpr std::array kInfoModelProtocol{
    JSON_INT_FIELD(ipc_model_record, protocol, "protocol")};
inline constexpr std::array kInfoCameraProtocol{JSON_INT_FIELD(camera_record, protocol, "model")};
inline constexpr std::array kInfoRest{
    JSON_TEXT_FIELD(camera_record, user_name, "userName"),
    JSON_SECRET_FIELD(camera_record, password, "password"),
    JSON_INT_FIELD(camera_record, transmit_protocol, "transmitProtocol"),
    JSON_INT_FIELD(camera_record, main_rtsp_port, "mainRtspPort"),
    JSON_TEXT_FIELD(camera_record, main_source_path, "mainSourcePath"),
    JSON_INT_FIELD(camera_record, sub_stream_enable, "subRtspEnable"),
    JSON_INT_FIELD(camera_record, sub_rtsp_port, "subRtspPort"),
    JSON_TEXT_FIELD(camera_record, sub_source_path, "subSourcePath"),
    JSON_INT_FIELD(camera_record, sync_time, "syncTime"),
    JSON_TEXT_FIELD(camera_record, main_rtsp_url, "mainRtspUrl"),
    JSON_TEXT_FIELD(camera_record, sub_rtsp_url, "subRtspUrl"),
    JSON_INT_FIELD(camera_record, physical_port, "physicalport"),
    JSON_INT_FIELD(camera_record, poe_channel, "poechannel"),
    JSON_TEXT_FIELD(camera_record, mac_addr, "mac_addr"),
    JSON_INT_FIELD(camera_record, minor_id, "minorid"),
    JSON_TEXT_FIELD(camera_record, ddns, "ddns"),
    JSON_INT_FIELD(camera_record, https_port, "httpsPort"),
};

// Requests naming one channel.
struct channel_request {
    int32_t chnid;
};
inline constexpr std::array kChannelRequest{
    JSON_INT_FIELD(channel_request, chnid, "chnid").required_in(0, kMaxChannels - 1)};

// ---- "/2001", "/2007": one camera's live state, around "enable" and "name" ---------------------
inline constexpr std::array kStateId{JSON_INT_FIELD(camera_state_record, channel, "id")};
inline constexpr std::array kState{
    JSON_TEXT_FIELD(camera_state_record, ip_addr, "ipAddr"),
    JSON_INT_FIELD(camera_state_record, manage_port, "managePort"),
    JSON_INT_FIELD(camera_state_record, protocol, "camProtocol"),
    JSON_TEXT_FIELD(camera_state_record, vendor, "vendor"),
    JSON_TEXT_FIELD(camera_state_record, sn, "sn"),
    JSON_TEXT_FIELD(camera_state_record, sn_real, "snReal"),
    JSON_TEXT_FIELD(camera_state_record, mac, "mac"),
    JSON_TEXT_FIELD(camera_state_record, model, "model"),
    JSON_TEXT_FIELD(camera_state_record, fw_version, "fwVersion"),
    JSON_INT_FIELD(camera_state_record, state, "state"),
    JSON_INT_FIELD(camera_state_record, main_rtsp_port, "mainRtspPort"),
    JSON_INT_FIELD(camera_state_record, physical_port, "physicalport"),
    JSON_INT_FIELD(camera_state_record, poe_channel, "poechannel"),
    JSON_INT_FIELD(camera_state_record, alarm_in, "alarmin"),
    JSON_INT_FIELD(camera_state_record, alarm_out, "alarmout"),
    JSON_INT_FIELD(camera_state_record, white_led, "whiteLed"),
    JSON_INT_FIELD(camera_state_record, led_alarm, "ledAlarm"),
    JSON_INT_FIELD(camera_state_record, led_manual, "ledManual"),
    JSON_INT_FIELD(camera_state_record, minor_id, "minorid"),
    JSON_INT_FIELD(camera_state_record, sub_state, "subState"),
    JSON_INT_FIELD(camera_state_record, connect_state, "connectState"),
    JSON_TEXT_FIELD(camera_state_record, ddns, "ddns"),
    JSON_TEXT_FIELD(camera_state_record, chip_info, "chipinfo"),
};

// ---- "/2006": one camera found, before and after its "name" ------------------------------------
struct search_request {
    int32_t protocol;
    char nic[10];
};
inline constexpr std::array kSearchRequest{
    JSON_INT_FIELD(search_request, protocol, "protocol").required_in(0, kLastProtocol),
    JSON_TEXT_FIELD(search_request, nic, "nic"),
};
inline constexpr std::array kFound{
    JSON_TEXT_FIELD(camera_search_result, ip_addr, "ipAddr"),
    JSON_INT_FIELD(camera_search_result, manage_port, "managePort"),
    JSON_INT_FIELD(camera_search_result, protocol, "protocol"),
    JSON_TEXT_FIELD(camera_search_result, mac_addr, "macAddr"),
    JSON_TEXT_FIELD(camera_search_result, vendor, "vendor"),
    JSON_TEXT_FIELD(camera_search_result, sn, "sn"),
    JSON_TEXT_FIELD(camera_search_result, fw_version, "fwVersion"),
    JSON_TEXT_FIELD(camera_search_result, model, "model"),
    JSON_INT_FIELD(camera_search_result, model_id, "modelId"),
    JSON_TEXT_FIELD(camera_search_result, netmask, "netmask"),
    JSON_TEXT_FIELD(camera_search_result, dns, "dns"),
    JSON_TEXT_FIELD(camera_search_result, gateway, "gateway"),
    JSON_TEXT_FIELD(camera_search_result, netif, "netif"),
    JSON_INT_FIELD(camera_search_result, active_status, "active_status"),
};
inline constexpr std::array kFoundAfterName{
    JSON_TEXT_FIELD(camera_search_result, sn_real, "snReal")};

// ---- "/2008": protocols and their models ------------------------------------------------------
inline constexpr std::array kProtocol{
    JSON_INT_FIELD(ipc_protocol_record, id, "id"),
    JSON_TEXT_FIELD(ipc_protocol_record, name, "name"),
    JSON_INT_FIELD(ipc_protocol_record, protocol_function, "protocolFunction"),
    JSON_INT_FIELD(ipc_protocol_record, enable, "enable"),
    JSON_INT_FIELD(ipc_protocol_record, display_model, "display_model"),
};
inline constexpr std::array kModel{
    JSON_INT_FIELD(ipc_model_record, id, "id"),
    JSON_TEXT_FIELD(ipc_model_record, name, "name"),
    JSON_INT_FIELD(ipc_model_record, alarm_type, "alarm_type"),
    JSON_INT_FIELD(ipc_model_record, default_model, "default_model"),
};

// ---- "/2014", "/2015": a login tried on a camera ------------------------------------------------
inline constexpr std::array kAddressTestChecks{
    JSON_TEXT_FIELD(camera_login_test_msg, ip_addr, "ipAddr").required_non_empty(),
    JSON_INT_FIELD(camera_login_test_msg, manage_port, "managePort").required_in(0, INT_MAX),
    JSON_INT_FIELD(camera_login_test_msg, protocol, "camProtocol").required_in(0, kLastProtocol),
};
// The password travels with at most 32 characters.
inline constexpr std::size_t kTestPasswordWidth = 33;
inline constexpr std::array kLoginTest{
    kAddressTestChecks[0],
    kAddressTestChecks[1],
    JSON_TEXT_FIELD(camera_login_test_msg, user_name, "userName"),
    JSON_TEXT_FIELD(camera_login_test_msg, password, "password").cut_to(kTestPasswordWidth),
    kAddressTestChecks[2],
};
inline constexpr std::array kAccessTest{
    JSON_TEXT_FIELD(camera_access_test_msg, ip_addr, "ipAddr").required_non_empty(),
    JSON_INT_FIELD(camera_access_test_msg, port, "managePort").required_in(0, INT_MAX),
    JSON_TEXT_FIELD(camera_access_test_msg, user_name, "userName"),
    JSON_TEXT_FIELD(camera_access_test_msg, password, "password").cut_to(kTestPasswordWidth),
    JSON_INT_FIELD(camera_access_test_msg, protocol, "camProtocol").required_in(0, kLastProtocol),
};

// ---- "/2017", "/2031": credentials and transport of a stored camera ----------------------------
inline constexpr std::array kLogin{
    JSON_INT_FIELD(camera_record, id, "id").required_in(0, kMaxChannels - 1),
    JSON_TEXT_FIELD(camera_record, user_name, "userName").required_non_empty(),
    JSON_SECRET_FIELD(camera_record, password, "password").required_non_empty(),
};
// "id" is not required (absent: channel 0) but must name a channel.
inline constexpr std::array kTransport{
    optional_in(JSON_INT_FIELD(camera_record, id, "id"), 0, kMaxChannels - 1),
    JSON_INT_FIELD(camera_record, transmit_protocol, "transmitProtocol"),
    JSON_INT_FIELD(camera_record, sync_time, "syncTime"),
    JSON_INT_FIELD(camera_record, https_port, "httpsPort"),
};

}  // namespace camera_fields

}  // namespace nvr::camera
