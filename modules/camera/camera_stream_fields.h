// The camera stream and address pages' JSON members: stream settings for one channel or many, a
// camera's address change (alone or in a batch) and the answer of a channel's streams.
#pragma once

#include <array>
#include <climits>

#include "core/json_fields.h"
#include "core/messages/camera_messages.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::camera {

namespace camera_stream_fields {

// Upper bound for "protocol" in kAddressChange: 0 to 7 pass the check and 8 fails it, so "/2011"
// sends nothing and answers nothing. The "/2032" batch only decodes with kAddressChange and never
// checks, so this bound does not limit it.
inline constexpr int kLastProtocol = 7;
// The highest port the address page may send (one past the TCP ports, as the cameras take it).
inline constexpr int kLastAddressPort = 65536;
// Given to cut_to for "password" in kAddressChange, the table both the single change and each
// batch element are decoded with.
inline constexpr std::size_t kPasswordWidth = 33;  // at most 32 characters
// Given to cut_to for "netif", which, unlike the other text members of kAddressChange, is not
// required.
inline constexpr std::size_t kNetifWidth = 6;      // at most 5 characters

// ---- "/2010": one channel's streams ------------------------------------------------------------
// Members that are checked but not sent.
struct stream_request {
    // Range-checked as 0 to kMaxChannels - 1 by kStreamChannel. on_set_camera_stream turns it into
    // channel_bit(id), so the message selects this one channel only.
    int32_t id;
    // Must be present and 0 or 1 for the request to pass kStreamRequest. Nothing reads it after
    // decoding, so its value never reaches the message.
    int32_t audio_enable;
};
// Decoded on its own into stream_request, apart from the settings, because the channel goes into
// the selection rather than into a member of camera_stream_set_msg.
inline constexpr std::array kStreamChannel{
    JSON_INT_FIELD(stream_request, id, "id").required_in(0, kMaxChannels - 1),
};
// Used only inside kStreamRequest's check. No handler decodes with this table alone.
inline constexpr std::array kStreamAudio{
    JSON_INT_FIELD(stream_request, audio_enable, "audioEnable").required_in(0, 1),
};

// The members decoded into the message that unset_stream_settings prepared. The main framerate,
// bitrate, width and height must each be present and at least 0, and "subEnable" only present. The
// rest may be absent and are not checked for range.
inline constexpr std::array kOneStream{
    JSON_INT_FIELD(camera_stream_set_msg, main_framerate, "mainFramerate").required_in(0, INT_MAX),
    JSON_INT_FIELD(camera_stream_set_msg, main_bitrate, "mainBitrate").required_in(0, INT_MAX),
    JSON_INT_FIELD(camera_stream_set_msg, main_width, "mainResWidth").required_in(0, INT_MAX),
    JSON_INT_FIELD(camera_stream_set_msg, main_height, "mainResHeight").required_in(0, INT_MAX),
    JSON_INT_FIELD(camera_stream_set_msg, sub_enable, "subEnable").required_present(),
    JSON_INT_FIELD(camera_stream_set_msg, video_type_enable, "videoTypeEnable"),
    JSON_INT_FIELD(camera_stream_set_msg, fisheye_type, "fisheyeType"),
    JSON_INT_FIELD(camera_stream_set_msg, main_video_type, "mainVideoType"),
    JSON_INT_FIELD(camera_stream_set_msg, main_iframe_interval, "IframeInterval"),
    JSON_INT_FIELD(camera_stream_set_msg, main_bitrate_control, "bitrateControl"),
    JSON_INT_FIELD(camera_stream_set_msg, main_smart_stream, "SmartStream"),
    JSON_INT_FIELD(camera_stream_set_msg, main_smart_stream_level, "SmartStreamLevel"),
    JSON_INT_FIELD(camera_stream_set_msg, record_type, "recordtype"),
    JSON_INT_FIELD(camera_stream_set_msg, et_framerate, "etframerate"),
    JSON_INT_FIELD(camera_stream_set_msg, et_iframe_interval, "etIframeinterval"),
    JSON_INT_FIELD(camera_stream_set_msg, et_bitrate, "etbitrate"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_video_type, "subVideoType"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_width, "subResWidth"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_height, "subResHeight"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_framerate, "subFramerate"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_bitrate, "subBitrate"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_iframe_interval, "subIframeInterval"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_bitrate_control, "SubBitrateControl"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_smart_stream, "SubSmartStream"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_smart_stream_level, "SubSmartStreamLevel"),
};
// All checks for "/2010" in one table, so a single json_check_fields call covers channel, streams
// and audio. If any of them fails, the handler returns without an answer. The decoding then uses
// the three parts separately because they fill different structs.
inline constexpr auto kStreamRequest = join_fields(kStreamChannel, kOneStream, kStreamAudio);

// ---- "/2030": the streams of the channels "chans" selects (no member is required) ------------
inline constexpr std::array kManyStreams{
    JSON_INT_FIELD(camera_stream_set_msg, transmit_protocol, "transmitProtocol"),
    JSON_INT_FIELD(camera_stream_set_msg, sync_time, "syncTime"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_enable, "subEnable"),
    JSON_INT_FIELD(camera_stream_set_msg, main_video_type, "mainVideoType"),
    JSON_INT_FIELD(camera_stream_set_msg, main_width, "mainResWidth"),
    JSON_INT_FIELD(camera_stream_set_msg, main_height, "mainResHeight"),
    JSON_INT_FIELD(camera_stream_set_msg, main_framerate, "mainFramerate"),
    JSON_INT_FIELD(camera_stream_set_msg, main_bitrate, "mainBitrate"),
    JSON_INT_FIELD(camera_stream_set_msg, main_iframe_interval, "IframeInterval"),
    JSON_INT_FIELD(camera_stream_set_msg, main_bitrate_control, "mainBitrateControl"),
    JSON_INT_FIELD(camera_stream_set_msg, main_smart_stream, "SmartStream"),
    JSON_INT_FIELD(camera_stream_set_msg, main_smart_stream_level, "SmartStreamLevel"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_video_type, "subVideoType"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_width, "subResWidth"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_height, "subResHeight"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_framerate, "subFramerate"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_bitrate, "subBitrate"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_iframe_interval, "subIframeInterval"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_bitrate_control, "subBitrateControl"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_smart_stream, "SubSmartStream"),
    JSON_INT_FIELD(camera_stream_set_msg, sub_smart_stream_level, "SubSmartStreamLevel"),
};

// ---- "/2011", "/2032": a camera's address change ----------------------------------------------
inline constexpr std::array kAddressChange{
    JSON_TEXT_FIELD(camera_address_change, mac_addr, "macAddr").required_present(),
    JSON_TEXT_FIELD(camera_address_change, old_addr, "oldIpcAddr").required_present(),
    JSON_TEXT_FIELD(camera_address_change, new_addr, "newIpcAddr").required_present(),
    JSON_TEXT_FIELD(camera_address_change, netmask, "netmask").required_present(),
    JSON_TEXT_FIELD(camera_address_change, gateway, "gateway").required_present(),
    JSON_TEXT_FIELD(camera_address_change, primary_dns, "primaryDNS").required_present(),
    JSON_TEXT_FIELD(camera_address_change, user_name, "username").required_present(),
    JSON_TEXT_FIELD(camera_address_change, password, "password")
        .cut_to(kPasswordWidth)
        .required_present(),
    JSON_INT_FIELD(camera_address_change, port, "port").required_in(0, kLastAddressPort),
    JSON_INT_FIELD(camera_address_change, protocol, "protocol").required_in(0, kLastProtocol),
    JSON_TEXT_FIELD(camera_address_change, netif, "netif").cut_to(kNetifWidth),
};

// One element of a batch: the change (unchecked) and where it belongs.
struct batch_address_entry {
    // Copied unchecked into message.channel of each 3229 sent for a batch element.
    int32_t channel;
    // Copied unchecked into message.modify_num of the same element's 3229.
    int32_t modify_num;
};
// Decoded from each batch element next to kAddressChange, without any check. An element that lacks
// these members still produces a 3229.
inline constexpr std::array kBatchAddressEntry{
    JSON_INT_FIELD(batch_address_entry, channel, "channelId"),
    JSON_INT_FIELD(batch_address_entry, modify_num, "modifynum"),
};

// Holds the only member of "/2032" that decode_checked validates. If it fails, the request gets no
// answer.
struct batch_address_request {
    // Caps how many elements are sent, after a negative value is raised to 0. The count used is
    // min(cnt, list length, kAddressResults). For example, cnt 10 with a list of 3 sends 3
    // messages, and cnt -5 sends none but still answers "OK".
    int32_t cnt;
};
// Checked and decoded on the parsed request object, before "oIPCAddr" is read from that same
// object.
inline constexpr std::array kBatchAddressCount{
    JSON_INT_FIELD(batch_address_request, cnt, "cnt"),
};

// ---- "/2009": a channel's streams --------------------------------------------------------------
// After "stateCode", "id" and "name": from the reply.
inline constexpr std::array kStreamState{
    JSON_INT_FIELD(camera_stream_info, sub_enable, "subEnable"),
    JSON_INT_FIELD(camera_stream_info, audio_enable, "audioEnable"),
    JSON_INT_FIELD(camera_stream_info, video_type_enable, "videoTypeEnable"),
    JSON_INT_FIELD(camera_stream_info, main.video_type, "mainVideoType"),
    JSON_INT_FIELD(camera_stream_info, sub.video_type, "subVideoType"),
    JSON_INT_FIELD(camera_stream_info, camera_type, "ipc_type"),
};
// Then from the stored camera.
inline constexpr std::array kStreamCamera{
    JSON_INT_FIELD(camera_record, sync_time, "syncTime"),
    JSON_INT_FIELD(camera_record, protocol, "protocol"),
    JSON_INT_FIELD(camera_record, manage_port, "managePort"),
    JSON_INT_FIELD(camera_record, physical_port, "physicalport"),
    JSON_INT_FIELD(camera_record, poe_channel, "poechannel"),
    JSON_TEXT_FIELD(camera_record, mac_addr, "mac_addr"),
    JSON_INT_FIELD(camera_record, transmit_protocol, "transmitProtocol"),
    JSON_TEXT_FIELD(camera_record, ddns, "ddns"),
    JSON_INT_FIELD(camera_record, https_port, "httpsPort"),
};
// Then the reply's streams and smart stream.
inline constexpr std::array kStreamSmart{
    JSON_INT_FIELD(camera_stream_info, main_stream, "mainStream"),
    JSON_INT_FIELD(camera_stream_info, sub_stream, "subStream"),
    JSON_INT_FIELD(camera_stream_info, smart_stream_support, "SupportSmartStream"),
    JSON_INT_FIELD(camera_stream_info, smart_stream, "SmartStream"),
    JSON_INT_FIELD(camera_stream_info, smart_stream_level, "SmartStreamLevel"),
    JSON_INT_FIELD(camera_stream_info, sub_smart_stream_support, "SubSupportSmartStream"),
    JSON_INT_FIELD(camera_stream_info, sub_smart_stream, "SubSmartStream"),
    JSON_INT_FIELD(camera_stream_info, sub_smart_stream_level, "SubSmartStreamLevel"),
};
// Each stream object, after "curRes" and "res".
inline constexpr std::array kStreamCaps{
    JSON_INT_FIELD(camera_stream_caps, framerate_max, "framerateMax"),
    JSON_INT_FIELD(camera_stream_caps, framerate_min, "framerateMin"),
    JSON_INT_FIELD(camera_stream_caps, bitrate_max, "bitrateMax"),
    JSON_INT_FIELD(camera_stream_caps, bitrate_min, "bitrateMin"),
    JSON_INT_FIELD(camera_stream_caps, framerate, "framerate"),
    JSON_INT_FIELD(camera_stream_caps, bitrate, "bitrate"),
    JSON_INT_FIELD(camera_stream_caps, iframe_interval, "iframeinterval"),
    JSON_INT_FIELD(camera_stream_caps, iframe_interval_min, "iframeIntervalMin"),
    JSON_INT_FIELD(camera_stream_caps, iframe_interval_max, "iframeIntervalMax"),
    JSON_INT_FIELD(camera_stream_caps, bitrate_control, "bitrateCtrl"),
};
// Encoded last in the "/2009" answer, after the "main" and "sub" stream objects. It is read from
// the same reply record as kStreamState and kStreamSmart.
inline constexpr std::array kStreamGops{
    JSON_INT_FIELD(camera_stream_info, main_gop, "mainGop"),
    JSON_INT_FIELD(camera_stream_info, sub_gop, "subGop"),
    JSON_INT_FIELD(camera_stream_info, third_gop, "thirdGop"),
};

}  // namespace camera_stream_fields

}  // namespace nvr::camera
