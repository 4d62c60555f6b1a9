// The motion pages' members: the motion page ("/6010"), the motion setters and the dialog, the
// live motion map.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/events/event_actions.h"
#include "core/events/field_limits.h"
#include "core/json_fields.h"
#include "core/messages/video_messages.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::video {

namespace motion_fields {

struct channel_request {
    int32_t chnid;
};

// "/6010": {"chnid": 0..63}.
inline constexpr std::array kChannelRequest{
    within(JSON_INT_FIELD(channel_request, chnid, "chnid"), 0, kChannelCount - 1),
};

// Everything "/6010" answers about one channel.
struct motion_page {
    motion_record record;
    event_actions actions;
    int32_t audio_id_mask;
};
static_assert(offsetof(motion_record, tri_chn_alarms2) ==
              offsetof(motion_record, tri_chn_alarms) + 65);

inline constexpr std::array kMotionPage{
    JSON_INT_FIELD(motion_page, record.chnid, "chnid"),
    JSON_INT_FIELD(motion_page, record.enable, "enable"),
    JSON_INT_FIELD(motion_page, record.sensitivity, "sensitivity"),
    JSON_TEXT_FIELD(motion_page, record.tri_channels, "triChannels"),
    JSON_INT_FIELD(motion_page, record.tri_alarms, "triAlarms"),
    JSON_INT_FIELD(motion_page, record.interval, "interval"),
    JSON_INT_FIELD(motion_page, record.enable_qv, "enableQV"),
    JSON_TEXT_FIELD(motion_page, record.motion_table, "motionTable"),
    JSON_INT_FIELD(motion_page, record.email_enable, "email_enable"),
    JSON_INT_FIELD(motion_page, record.email_interval, "email_interval"),
    JSON_INT_FIELD(motion_page, record.email_pic_enable, "email_pic_enable"),
    JSON_TEXT_FIELD(motion_page, record.tri_channels_pic, "tri_channels_pic"),
    JSON_INT_FIELD(motion_page, record.ptz_interval, "ptz_interval"),
    JSON_INT_FIELD(motion_page, record.alarmout_interval, "alarmout_interval"),
    JSON_INT_FIELD(motion_page, record.http_notification_interval, "http_notification_interval"),
    EVENT_PAGE_SCHEDULE(motion_page, effective, "effective"),
    EVENT_PAGE_SCHEDULE(motion_page, audible, "audible"),
    EVENT_PAGE_SCHEDULE(motion_page, email, "email"),
    EVENT_PAGE_SCHEDULE(motion_page, ptz, "ptz"),
    EVENT_PAGE_ALARM_OUTPUTS(motion_page, "triChnAlarms"),
    EVENT_PAGE_SCHEDULE(motion_page, white, "white"),
    EVENT_PAGE_WHITE_PARAMS(motion_page, "whiteInfo"),
    JSON_INT_FIELD(motion_page, record.white_interval, "white_interval"),
    EVENT_PAGE_SCHEDULE(motion_page, warning_light, "warningLight"),
    EVENT_PAGE_WARNING_LIGHT_PARAMS(motion_page, "warningLightInfo"),
    JSON_INT_FIELD(motion_page, record.warning_light_interval, "warning_light_interval"),
    EVENT_PAGE_SCHEDULE(motion_page, http, "httpSche"),
    EVENT_PAGE_HTTP_PARAMS(motion_page, "httpParams"),
    JSON_INT_FIELD(motion_page, record.audio_id, "audioId"),
    JSON_INT_FIELD(motion_page, audio_id_mask, "audioIdMask"),
    EVENT_PAGE_PTZ_MOVES(motion_page, "ptzParams"),
};

// The cameras' motion sensitivity runs from 0 to 100.
inline constexpr int kMaxSensitivity = 100;

// "/6012": every member required; enable may be 2; numbers are not negative, the sensitivity at
// most 100. The motion table keeps 367 characters; the triggered channels are a channel
// selection ("0" and "1", at most 64).
inline constexpr std::array kMotionSetRequest{
    JSON_INT_FIELD(motion_record, chnid, "camId").required_in(0, kChannelCount - 1),
    JSON_INT_FIELD(motion_record, enable, "enable").required_in(0, 2),
    JSON_INT_FIELD(motion_record, sensitivity, "sensitivity").required_in(0, kMaxSensitivity),
    JSON_TEXT_FIELD(motion_record, tri_channels, "triChannels")
        .required_present()
        .in_form(JsonTextForm::ChannelSelection),
    JSON_INT_FIELD(motion_record, tri_alarms, "triAlarms").required_in(0, INT_MAX),
    JSON_INT_FIELD(motion_record, interval, "interval").required_in(0, INT_MAX),
    JSON_TEXT_FIELD(motion_record, motion_table, "motionTable").required_present(),
    JSON_INT_FIELD(motion_record, enable_qv, "enableQV").required_present(),
};

// "/6113": the members set on the stored record (absent ones read 0), with "schedule".
inline constexpr std::array kMotionAndScheduleRequest{
    within(JSON_INT_FIELD(motion_record, chnid, "camId"), 0, kChannelCount - 1),
    JSON_INT_FIELD(motion_record, sensitivity, "sensitivity").limited_to(0, kMaxSensitivity),
    JSON_INT_FIELD(motion_record, enable_qv, "enableQV"),
    JSON_INT_FIELD(motion_record, enable, "enable"),
    JSON_INT_FIELD(motion_record, tri_alarms, "triAlarms"),
    JSON_INT_FIELD(motion_record, interval, "interval"),
};

// "/6114": the members set on the stored record (absent ones read 0 or "(null)").
inline constexpr std::array kMotionUpdateRequest{
    within(JSON_INT_FIELD(motion_record, chnid, "camId"), 0, kChannelCount - 1),
    JSON_INT_FIELD(motion_record, sensitivity, "sensitivity").limited_to(0, kMaxSensitivity),
    JSON_TEXT_FIELD(motion_record, tri_channels, "triChannels")
        .in_form(JsonTextForm::ChannelSelection),
    JSON_INT_FIELD(motion_record, tri_alarms, "triAlarms"),
    JSON_INT_FIELD(motion_record, interval, "interval"),
    JSON_INT_FIELD(motion_record, enable_qv, "enableQV"),
};

// The motion record's members a dialog may carry ("email_enable" is not one of them).
inline constexpr auto kMotionDialogRows =
    join_fields(std::array{JSON_INT_FIELD(motion_record, enable, "enable")},
                action_record_rows<motion_record>());
// "/6117" saves the same dialog without the HTTP notification.
inline constexpr auto kMotionActionRows = without(kMotionDialogRows, "http_notification_interval");

// The top-level members of "/6112" (beside "dialog", "copyCnt" and "copyChn"): what the cameras
// are told. The motion table keeps 299 characters.
struct motion_dialog_request {
    int32_t chnid;
    int32_t enable_qv;
    int32_t sensitivity;
    int32_t enable_ai;
    int32_t detection;
    char motion_table[kMotionTableBytes];
};

inline constexpr std::array kMotionDialogRequest{
    within(JSON_INT_FIELD(motion_dialog_request, chnid, "chnid"), 0, kChannelCount - 1),
    JSON_INT_FIELD(motion_dialog_request, enable_qv, "enableQV"),
    JSON_INT_FIELD(motion_dialog_request, sensitivity, "sensitivity"),
    JSON_INT_FIELD(motion_dialog_request, enable_ai, "enableAI"),
    JSON_INT_FIELD(motion_dialog_request, detection, "detection"),
    JSON_TEXT_FIELD(motion_dialog_request, motion_table, "motionTable"),
};

// "/6098": {"id": 0 or more}.
struct motion_map_request {
    int32_t id;
};
inline constexpr std::array kMotionMapRequest{
    JSON_INT_FIELD(motion_map_request, id, "id").required_in(0, INT_MAX),
};

// The "/6098" answer, from the first record of the daemon's reply.
inline constexpr std::array kMotionMapAnswer{
    JSON_TEXT_FIELD(motion_map_reply, map, "map"),
    JSON_INT_FIELD(motion_map_reply, sensitivity, "sensitivity"),
    JSON_INT_FIELD(motion_map_reply, result, "result"),
    JSON_INT_FIELD(motion_map_reply, enable, "enable"),
    JSON_INT_FIELD(motion_map_reply, model_type, "modelType"),
    JSON_INT_FIELD(motion_map_reply, fish_display, "fishdisplay"),
    JSON_INT_FIELD(motion_map_reply, fish_transfer, "fishtransfer"),
    JSON_INT_FIELD(motion_map_reply, fish_install, "fishinstall"),
    JSON_INT_FIELD(motion_map_reply, ai_enable, "enableAI"),
};

}  // namespace motion_fields

}  // namespace nvr::video
