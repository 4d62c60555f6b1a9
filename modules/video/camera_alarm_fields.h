// The pages of the cameras' own alarm inputs ("/6090", "/6091") and audio alarms ("/6092",
// "/6093").
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/channel_mask.h"
#include "core/json_fields.h"
#include "core/messages/video_messages.h"

namespace nvr::video {

namespace camera_alarm_fields {

// What "/6091" and "/6093" take; triChannels keeps 64 characters.
struct camera_alarm_request {
    // The channel of the camera, required 0..63 by both requests; it becomes the stored record's
    // channel and goes in the message sent to the camera.
    int32_t cam_id;
    int32_t enable;
    // Required 0 or more; sent to the camera with the request but never copied into the stored
    // record.
    int32_t type;
    // Only required to be present, with no range, and stored as it is.
    int32_t tri_actions;
    // 64 characters plus the NUL; its size must equal the stored record's, which stored_alarm
    // checks at compile time before copying it and building the channel mask.
    char tri_channels[65];
    // This and the three event fields below are read only by kVolumeRequest, each required 0 or
    // more, and are sent to the camera but not stored.
    int32_t volume;
    int32_t duration;
    int32_t on_event;
    int32_t off_event;
    int32_t ongoing_event;
};

// Only for integer members; the triggered channels use the text field directly.
#define CAMERA_ALARM_FIELD(field, key) JSON_INT_FIELD(camera_alarm_request, field, key)
// Read by "/6091"; if any check fails, decoding yields nothing, so there is no answer and nothing
// is stored.
inline constexpr std::array kCameraIoRequest{
    CAMERA_ALARM_FIELD(cam_id, "camId").required_in(0, kChannelCount - 1),
    CAMERA_ALARM_FIELD(enable, "enable").required_in(0, 1),
    CAMERA_ALARM_FIELD(type, "type").required_in(0, INT_MAX),
    CAMERA_ALARM_FIELD(tri_actions, "triActions").required_present(),
    JSON_TEXT_FIELD(camera_alarm_request, tri_channels, "triChannels").required_present(),
};
// Read by "/6093": the keys of kCameraIoRequest plus the audio values.
inline constexpr std::array kVolumeRequest{
    CAMERA_ALARM_FIELD(cam_id, "camId").required_in(0, kChannelCount - 1),
    CAMERA_ALARM_FIELD(enable, "enable").required_in(0, 1),
    CAMERA_ALARM_FIELD(type, "type").required_in(0, INT_MAX),
    CAMERA_ALARM_FIELD(volume, "volume").required_in(0, INT_MAX),
    CAMERA_ALARM_FIELD(duration, "duration").required_in(0, INT_MAX),
    CAMERA_ALARM_FIELD(on_event, "onEvent").required_in(0, INT_MAX),
    CAMERA_ALARM_FIELD(off_event, "offEvent").required_in(0, INT_MAX),
    CAMERA_ALARM_FIELD(ongoing_event, "ongoingEvent").required_in(0, INT_MAX),
    CAMERA_ALARM_FIELD(tri_actions, "triActions").required_present(),
    JSON_TEXT_FIELD(camera_alarm_request, tri_channels, "triChannels").required_present(),
};
#undef CAMERA_ALARM_FIELD

// The camera's reports; the triggered channels are answered up to their first NUL, at most 64
// characters (an answer row's width bounds the text it reads).
inline constexpr std::array kCameraIoAnswer{
    JSON_INT_FIELD(camera_io_reply, channel, "camId"),
    JSON_INT_FIELD(camera_io_reply, enable, "enable"),
    JSON_INT_FIELD(camera_io_reply, type, "type"),
    JSON_INT_FIELD(camera_io_reply, tri_actions, "triActions"),
    JSON_TEXT_FIELD(camera_io_reply, tri_channels, "triChannels").cut_to(kChannelCount),
};
inline constexpr std::array kVolumeAnswer{
    JSON_INT_FIELD(camera_volume_reply, channel, "camId"),
    JSON_INT_FIELD(camera_volume_reply, enable, "enable"),
    JSON_INT_FIELD(camera_volume_reply, type, "type"),
    JSON_INT_FIELD(camera_volume_reply, volume, "volume"),
    JSON_INT_FIELD(camera_volume_reply, duration, "duration"),
    JSON_INT_FIELD(camera_volume_reply, on_event, "onEvent"),
    JSON_INT_FIELD(camera_volume_reply, off_event, "offEvent"),
    JSON_INT_FIELD(camera_volume_reply, ongoing_event, "ongoingEvent"),
    JSON_INT_FIELD(camera_volume_reply, tri_actions, "triActions"),
    JSON_TEXT_FIELD(camera_volume_reply, tri_channels, "triChannels").cut_to(kChannelCount),
};

}  // namespace camera_alarm_fields

}  // namespace nvr::video
