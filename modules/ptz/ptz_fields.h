// The PTZ requests: their records and declared field tables.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/json_fields.h"
#include "core/messages/ptz_messages.h"
#include "core/relay.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::ptz {

namespace ptz_fields {

// Upper bound of every channel range in these tables, so requests accept channels 0..63.
constexpr int kLastChannel = 63;

// The same row limited to [low, high] when present (an absent member reads 0).
constexpr JsonField within(JsonField row, int low, int high) {
    // Only the bounds change; the row's presence rule stays, so an absent member still decodes as
    // 0, which lies inside every range used here because each low bound is 0.
    row.min = low;
    row.max = high;
    return row;
}

// ---- Control ------------------------------------------------------------------------------------

struct command_request {
    // The movement told to the daemon as decoded; on_send_ptz_cmd also relays its pan_speed to the
    // camera as "ptzspeed".
    ptz_command command;
    // Not part of the told command: when 1 and the action is 21, a second command with action 12
    // follows the first.
    int32_t is_auto_focus;
};

// "/5000": a movement.
inline constexpr std::array kCommandRequest{
    JSON_INT_FIELD(command_request, command.channel, "channelId").required_in(0, kLastChannel),
    JSON_INT_FIELD(command_request, command.action, "action").required_in(0, INT_MAX),
    JSON_INT_FIELD(command_request, command.pan_speed, "panSpeed"),
    JSON_INT_FIELD(command_request, command.tilt_speed, "tiltSpeed"),
    JSON_INT_FIELD(command_request, command.zoom_speed, "zoomSpeed"),
    JSON_INT_FIELD(command_request, command.focus_speed, "focusSpeed"),
    JSON_INT_FIELD(command_request, command.fisheye_type, "fisheyeType"),
    JSON_INT_FIELD(command_request, command.stream_id, "streamId"),
    JSON_INT_FIELD(command_request, is_auto_focus, "isAutoFocus"),
};

// "/5001": a preset; one id more than the 300 presets is accepted. The name (30 characters at
// most) is sent for action 22 only.
inline constexpr std::array kPresetRequest{
    JSON_INT_FIELD(ptz_command, channel, "channelId").required_in(0, kLastChannel),
    JSON_INT_FIELD(ptz_command, preset_id, "presetId").required_in(0, kPtzPresets),
    JSON_INT_FIELD(ptz_command, action, "action").required_in(0, INT_MAX),
    JSON_INT_FIELD(ptz_command, pan_speed, "panSpeed").required_in(0, INT_MAX),
    JSON_INT_FIELD(ptz_command, tilt_speed, "tiltSpeed").required_in(0, INT_MAX),
    JSON_INT_FIELD(ptz_command, zoom_speed, "zoomSpeed").required_in(0, INT_MAX),
    JSON_INT_FIELD(ptz_command, focus_speed, "focusSpeed").required_in(0, INT_MAX),
    JSON_TEXT_FIELD(ptz_command, preset_name, "name").cut_to(31),
    JSON_INT_FIELD(ptz_command, fisheye_type, "fisheyeType"),
    JSON_INT_FIELD(ptz_command, stream_id, "streamId"),
};

// "/5008": the speed is relayed as the speed minus one with a floor of 1, e.g. Speed 5 gives "4",
// and Speed 0 or 1 gives "1".
struct speed_request {
    int32_t channel;
    int32_t speed;
};
// Neither member carries a presence or range rule.
inline constexpr std::array kSpeedRequest{
    JSON_INT_FIELD(speed_request, channel, "chn"),
    JSON_INT_FIELD(speed_request, speed, "Speed"),
};

// Shared by tour run and tour stop; the decoded key is told unchanged and its channel is logged.
inline constexpr std::array kTourKeyRequest{
    JSON_INT_FIELD(ptz_tour_key, channel, "chn"),
    JSON_INT_FIELD(ptz_tour_key, tour_id, "tourid"),
    JSON_INT_FIELD(ptz_tour_key, fisheye_type, "fisheyeType"),
    JSON_INT_FIELD(ptz_tour_key, stream_id, "streamId"),
};

// action indexes the pattern code table {26, 21, 25, 27, 40}, e.g. action 2 sends code 25 and any
// action outside 0..4 sends 0; pattern_id travels in the command's preset_id.
struct pattern_request {
    int32_t action;
    int32_t channel;
    int32_t pattern_id;
};
inline constexpr std::array kPatternRequest{
    JSON_INT_FIELD(pattern_request, action, "action"),
    JSON_INT_FIELD(pattern_request, channel, "chn"),
    JSON_INT_FIELD(pattern_request, pattern_id, "tourid"),
};

// A nonzero fisheye_type asks for the fisheye info of stream_id; with 0 the stream is not sent.
struct info_request {
    int32_t channel;
    int32_t fisheye_type;
    int32_t stream_id;
};
inline constexpr std::array kInfoRequest{
    JSON_INT_FIELD(info_request, channel, "chn"),
    JSON_INT_FIELD(info_request, fisheye_type, "fisheyeType"),
    JSON_INT_FIELD(info_request, stream_id, "streamId"),
};

// Decodes straight into the message, which tell_request tells as is and whose channel member it
// logs.
inline constexpr std::array kPresetCallRequest{
    JSON_INT_FIELD(ptz_preset_call_msg, channel, "channelId"),
    JSON_INT_FIELD(ptz_preset_call_msg, action, "action"),
};

// The channel arrives under "camId" here, not "chn" or "channelId".
inline constexpr std::array kZoomRequest{
    JSON_INT_FIELD(ptz_zoom_msg, channel, "camId"),
    JSON_INT_FIELD(ptz_zoom_msg, zoom, "Zoom"),
    JSON_INT_FIELD(ptz_zoom_msg, zoom_speed, "ZoomSpeed"),
};

// The channel range is the only check; a failed decode sends a JSON error to the webserver instead
// of asking the camera.
inline constexpr std::array kControlRequest{
    JSON_INT_FIELD(ptz_control_msg, channel, "chnid").required_in(0, kLastChannel),
    JSON_INT_FIELD(ptz_control_msg, command, "ptzCmd"),
};

// Only the channel is decoded, and it must be present and within 0..63.
inline constexpr std::array kLedStatusRequest{
    JSON_INT_FIELD(led_status_msg, channel, "chnid").required_in(0, kLastChannel),
};
inline constexpr std::array kLedStatusAnswer{
    JSON_INT_FIELD(led_status_reply, channel, "chnid"),
    JSON_INT_FIELD(led_status_reply, status, "status"),
};

// Replies of one int32 word: a control's result, a settings change's status.
inline constexpr std::array kResultAnswer{json_int_row<int32_t>("res", 0)};
inline constexpr std::array kStatusAnswer{json_int_row<int32_t>("status", 0)};

// The key is "chnId" with a capital I, unlike the "chnid" of other requests.
inline constexpr std::array kGetBasicRequest{
    JSON_INT_FIELD(get_ptz_basic_msg, channel, "chnId"),
};

// The basic settings, in the order of the "/5011" answer (after "status").
inline constexpr std::array kBasicFields{
    JSON_INT_FIELD(ptz_basic_record, chn_id, "chnId"),
    JSON_INT_FIELD(ptz_basic_record, zoom_status, "zoomStatus"),
    JSON_INT_FIELD(ptz_basic_record, pan_tilt_status, "panTiltStatus"),
    JSON_INT_FIELD(ptz_basic_record, preset_status, "presetStatus"),
    JSON_INT_FIELD(ptz_basic_record, patrol_status, "patrolStatus"),
    JSON_INT_FIELD(ptz_basic_record, pattern_status, "patternStatus"),
    JSON_INT_FIELD(ptz_basic_record, auto_scan_status, "autoScanStatus"),
    JSON_INT_FIELD(ptz_basic_record, preset_freezing, "presetFreezing"),
    JSON_INT_FIELD(ptz_basic_record, preset_speed, "presetSpeed"),
    JSON_INT_FIELD(ptz_basic_record, manual_speed, "manualSpeed"),
    JSON_INT_FIELD(ptz_basic_record, patrol_recovering, "patrolRecovering"),
    JSON_INT_FIELD(ptz_basic_record, patrol_recovery_time, "patrolRecoveryTime"),
    JSON_INT_FIELD(ptz_basic_record, focus_mode, "focusMode"),
    JSON_INT_FIELD(ptz_basic_record, min_focus_distance, "minFocusDistance"),
    JSON_INT_FIELD(ptz_basic_record, resume_time, "resumeTime"),
    JSON_INT_FIELD(ptz_basic_record, fan_working_mode, "fanWorkingMode"),
};
// The sixteen basic settings followed by "channelMask"; it decodes a ptz_basic_record, which the
// static_assert below lets stand for the whole set_ptz_basic_msg.
inline constexpr auto kSetBasicRequest = join_fields(
    kBasicFields, std::array{JSON_TEXT_FIELD(ptz_basic_record, channel_mask, "channelMask")});
// "status" leads, then the basic settings, and channelMask is not answered.
inline constexpr auto kBasicAnswer =
    join_fields(std::array{JSON_INT_FIELD(ptz_basic_record, status, "status")}, kBasicFields);
// The settings message is the settings record alone: the record's table decodes it.
static_assert(offsetof(set_ptz_basic_msg, settings) == 0 &&
              sizeof(set_ptz_basic_msg) == sizeof(ptz_basic_record));

// ---- Configuration ------------------------------------------------------------------------------

inline constexpr std::array kPortChannelRequest{
    JSON_INT_FIELD(ptz_port_record, channel, "chnid").required_in(0, kLastChannel),
};
// The "/6050" answer.
inline constexpr std::array kPortAnswer{
    JSON_INT_FIELD(ptz_port_record, channel, "camId"),
    JSON_INT_FIELD(ptz_port_record, connect_type, "connectType"),
    JSON_INT_FIELD(ptz_port_record, baud_rate, "baudRate"),
    JSON_INT_FIELD(ptz_port_record, data_bits, "dataBits"),
    JSON_INT_FIELD(ptz_port_record, stop_bits, "stopBits"),
    JSON_INT_FIELD(ptz_port_record, parity_type, "parityType"),
    JSON_INT_FIELD(ptz_port_record, protocol, "protocol"),
    JSON_INT_FIELD(ptz_port_record, address, "address"),
};
// "/6051": every member required; the channels are the "cnt" first of "chnid" (an array).
struct port_request {
    // How many leading entries of the "chnid" array are taken; batch_list keeps those of them that
    // are channels 0..63.
    int32_t cnt;
    // Declared only so that the check requires a "chnid" member; the channels themselves are read
    // from that array by batch_list.
    int32_t chnid_present;
    // Its channel is not in the table: on_set_ptzport_info copies the record once per listed
    // channel and sets the channel of each copy.
    ptz_port_record port;
};
// Ranges: connectType 0..1, dataBits 5..8, parityType 0..2, protocol 0..13, and baud rate, stop
// bits and address just non-negative.
inline constexpr std::array kPortRequest{
    JSON_INT_FIELD(port_request, cnt, "cnt").required_present(),
    JSON_INT_FIELD(port_request, chnid_present, "chnid").required_present(),
    JSON_INT_FIELD(port_request, port.connect_type, "connectType").required_in(0, 1),
    JSON_INT_FIELD(port_request, port.baud_rate, "baudRate").required_in(0, INT_MAX),
    JSON_INT_FIELD(port_request, port.data_bits, "dataBits").required_in(5, 8),
    JSON_INT_FIELD(port_request, port.stop_bits, "stopBits").required_in(0, INT_MAX),
    JSON_INT_FIELD(port_request, port.parity_type, "parityType").required_in(0, 2),
    JSON_INT_FIELD(port_request, port.protocol, "protocol").required_in(0, 13),
    JSON_INT_FIELD(port_request, port.address, "address").required_in(0, INT_MAX),
};

inline constexpr std::array kSupportRequest{
    JSON_INT_FIELD(ptz_support_msg, channel, "camId"),
};
// Reply 6262: "-1" when the camera has no PTZ, else "0".
void answer_ptz_support(const int32_t& support);
// The text is a description; answer_ptz_support maps -1 to "-1" and any other value, e.g. 3, to
// "0".
inline constexpr AnswerWriter<int32_t> kSupportAnswer{"-1 (no PTZ) or 0 as text",
                                                      answer_ptz_support};

// "/6053", "/6054": the channel must be 0..63.
inline constexpr std::array kSpeedChannelRequest{
    within(JSON_INT_FIELD(ptz_speed_record, channel, "camId"), 0, kLastChannel),
};
// Serves both the "/6053" answer and, joined, the "/6054" request, so renaming a key changes both.
inline constexpr std::array kStoredSpeeds{
    JSON_INT_FIELD(ptz_speed_record, pan_speed, "pan_speed"),
    JSON_INT_FIELD(ptz_speed_record, tilt_speed, "tilt_speed"),
    JSON_INT_FIELD(ptz_speed_record, zoom_speed, "zoom_speed"),
    JSON_INT_FIELD(ptz_speed_record, foucs_speed, "foucs_speed"),
};
// Channel first, then the four speeds; the speeds carry no rule, so an absent speed is stored as
// 0.
inline constexpr auto kSetSpeedsRequest = join_fields(kSpeedChannelRequest, kStoredSpeeds);

// "/6055", "/6056", "/6057": a tour of the table (8 tours of 48 rows) and its rows; nothing
// outside it is ever addressed.
struct tour_request {
    // Bounded to 0..63 by each of the three tables below.
    int32_t channel;
    // 0-based in the set and clear forms and used directly as the index into the stored tours;
    // 1-based in the fisheye form.
    int32_t tour_id;
    // How many "path" entries are read and copied; a row beyond the path array reads zeros.
    int32_t rows;
    // Read only by the fisheye set and the clear forms, and never bounded.
    int32_t stream_id;
    // Read only by the clear form, which passes it on in the tour key.
    int32_t fisheye_type;
};
// tour_id 0..7 selects the stored tour and rowsize 0..48 bounds the copy, e.g. rowsize 3 replaces
// rows 0..2 and leaves rows 3..47 as stored.
inline constexpr std::array kTourSetRequest{
    within(JSON_INT_FIELD(tour_request, channel, "chn"), 0, kLastChannel),
    within(JSON_INT_FIELD(tour_request, tour_id, "tourid"), 0, kPtzTours - 1),
    within(JSON_INT_FIELD(tour_request, rows, "rowsize"), 0, kPtzTourRows),
};
// The fisheye form counts tours from 1.
inline constexpr std::array kFisheyeTourSetRequest{
    within(JSON_INT_FIELD(tour_request, channel, "chn"), 0, kLastChannel),
    JSON_INT_FIELD(tour_request, tour_id, "tourid").required_in(1, kPtzTours),
    JSON_INT_FIELD(tour_request, stream_id, "streamId"),
    within(JSON_INT_FIELD(tour_request, rows, "rowsize"), 0, kPtzTourRows),
};
// Only channel and tour are bounded because they index the stored table; fisheyeType and streamId
// go to the daemon in the clear message.
inline constexpr std::array kTourClearRequest{
    within(JSON_INT_FIELD(tour_request, channel, "chn"), 0, kLastChannel),
    within(JSON_INT_FIELD(tour_request, tour_id, "tourid"), 0, kPtzTours - 1),
    JSON_INT_FIELD(tour_request, fisheye_type, "fisheyeType"),
    JSON_INT_FIELD(tour_request, stream_id, "streamId"),
};

}  // namespace ptz_fields

}  // namespace nvr::ptz
