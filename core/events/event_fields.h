// The event action schedule pages' members: the source of a single setter, the values the batch
// setters store in every target's record, and the PTZ moves of events.
#pragma once

#include <array>
#include <cstdint>

#include "core/channel_mask.h"
#include "core/events/field_limits.h"
#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

namespace event_fields {

// The source of a single setter: a channel or a recorder alarm input, and for some a kind.
struct source_request {
    int32_t cam_id;
    int32_t type;
};

inline constexpr std::array kCamIdRequest{
    within(JSON_INT_FIELD(source_request, cam_id, "camId"), 0, kChannelCount - 1),
};
inline constexpr std::array kAlarmInIdRequest{
    within(JSON_INT_FIELD(source_request, cam_id, "camId"), 0, kMaxAlarmIns - 1),
};

// "/6118": the motion record's e-mail values.
inline constexpr std::array kMotionEmailRequest{
    within(JSON_INT_FIELD(motion_record, chnid, "camId"), 0, kChannelCount - 1),
    JSON_INT_FIELD(motion_record, email_enable, "enable"),
    JSON_INT_FIELD(motion_record, email_interval, "interval"),
};

// "/6119": type 1 stores the triggered channels, type 2 the alarm outputs.
inline constexpr std::array kMotionOthersRequest{
    within(JSON_INT_FIELD(source_request, cam_id, "camId"), 0, kChannelCount - 1),
    JSON_INT_FIELD(source_request, type, "type"),
};
inline constexpr std::array kMotionChannels{
    JSON_TEXT_FIELD(motion_record, tri_channels, "triChannels"),
};
inline constexpr std::array kMotionOutputs{
    JSON_INT_FIELD(motion_record, tri_alarms, "triAlarms"),
};

// The "schedule" a batch setter requires: 8 days of 12 [start, end, action type] plans. Its form
// is shown by an empty schedule of 8 days without plans.
json_object* encode_empty_schedule_request(const void* unused);
constexpr JsonField schedule_request_row() {
    JsonField row{"schedule", JsonFieldType::Custom};
    row.encode = encode_empty_schedule_request;
    return row.required_present();
}

// The values the batch setters store in each target's record.
inline constexpr std::array kVideoLossOutputs{
    JSON_INT_FIELD(video_loss_record, tri_alarms, "triAlarms"),
};
inline constexpr std::array kVideoLossAudible{
    JSON_INT_FIELD(video_loss_record, audible_enable, "enable"),
    JSON_INT_FIELD(video_loss_record, audible_interval, "interval"),
};
inline constexpr std::array kVideoLossEmail{
    JSON_INT_FIELD(video_loss_record, email_enable, "enable"),
    JSON_INT_FIELD(video_loss_record, email_interval, "interval"),
};
inline constexpr std::array kAlarmInAudible{
    JSON_INT_FIELD(alarm_in_record, audible_enable, "enable"),
    JSON_INT_FIELD(alarm_in_record, audible_interval, "interval"),
};
inline constexpr std::array kAlarmInEmail{
    JSON_INT_FIELD(alarm_in_record, email_enable, "enable"),
    JSON_INT_FIELD(alarm_in_record, email_interval, "interval"),
    JSON_TEXT_FIELD(alarm_in_record, tri_snapshot, "triSnapshot"),
};
// The batch schedule setters' requests: the schedule, then the values.
inline constexpr auto kVideoLossAudibleBody =
    join_fields(std::array{schedule_request_row()}, kVideoLossAudible);
inline constexpr auto kVideoLossEmailBody =
    join_fields(std::array{schedule_request_row()}, kVideoLossEmail);
inline constexpr auto kAlarmInAudibleBody =
    join_fields(std::array{schedule_request_row()}, kAlarmInAudible);
inline constexpr auto kAlarmInEmailBody =
    join_fields(std::array{schedule_request_row()}, kAlarmInEmail);

// "/6127": type 0 stores the triggered channels (with their mask), any other type the alarm
// outputs.
inline constexpr std::array kAlarmInOthersRequest{
    within(JSON_INT_FIELD(source_request, cam_id, "camId"), 0, kMaxAlarmIns - 1),
    JSON_INT_FIELD(source_request, type, "type"),
};
inline constexpr std::array kAlarmInOutputs{
    JSON_INT_FIELD(alarm_in_record, tri_alarms, "triAlarms"),
};
inline constexpr std::array kAlarmInChannels{
    JSON_TEXT_FIELD(alarm_in_record, tri_channels, "triChannels"),
};
// What a target takes of the triggered channels: the text and the mask made from it.
inline constexpr std::array kAlarmInChannelsStored{
    JSON_TEXT_FIELD(alarm_in_record, tri_channels, "triChannels"),
    JSON_U64_FIELD(alarm_in_record, tri_channel_mask, "triChannelMask"),
};

// The PTZ moves of events: an event type, its source (a channel, an alarm input, a
// people-counting group) and a PTZ camera (0: none; 1 to 64).
struct ptz_move_request {
    int32_t type;
    int32_t chn_id;
    int32_t old_chn_id;
    int32_t acto_ptz_channel;
    int32_t acto_ptz_type;
    int32_t acto_ptz_preset;
    int32_t acto_ptz_patrol;
    int32_t acto_ptz_pattern;
};

inline constexpr int kLastPtzCamera = kChannelCount;

inline constexpr std::array kPtzMoveRequest{
    within(JSON_INT_FIELD(ptz_move_request, type, "type"), 0, kPtzEventTypes - 1),
    within(JSON_INT_FIELD(ptz_move_request, chn_id, "chn_id"), 0, kChannelCount - 1),
    within(JSON_INT_FIELD(ptz_move_request, old_chn_id, "old_chn_id"), 0, kChannelCount - 1),
    within(JSON_INT_FIELD(ptz_move_request, acto_ptz_channel, "acto_ptz_channel"), 0,
           kLastPtzCamera),
    JSON_INT_FIELD(ptz_move_request, acto_ptz_type, "acto_ptz_type"),
    JSON_INT_FIELD(ptz_move_request, acto_ptz_preset, "acto_ptz_preset"),
    JSON_INT_FIELD(ptz_move_request, acto_ptz_patrol, "acto_ptz_patrol"),
    JSON_INT_FIELD(ptz_move_request, acto_ptz_pattern, "acto_ptz_pattern"),
};

}  // namespace event_fields
