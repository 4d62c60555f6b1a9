// The fisheye pages' members: a fisheye camera's modes, and the probe and modes of a camera
// before it is added.
#pragma once

#include <array>
#include <cstdint>

#include "core/channel_mask.h"
#include "core/json_fields.h"
#include "core/messages/video_messages.h"
#include "core/relay.h"

namespace nvr::video {

namespace fisheye_fields {

// "/6130": {"id"} of the camera asked.
inline constexpr std::array kModeRequest{
    JSON_INT_FIELD(fisheye_mode_query_msg, channel, "id").required_in(0, kChannelCount - 1),
};
inline constexpr std::array kModeAnswer{
    JSON_INT_FIELD(fisheye_mode, channel, "chnid"),
    JSON_INT_FIELD(fisheye_mode, result, "result"),
    JSON_INT_FIELD(fisheye_mode, mount, "fishmount"),
    JSON_INT_FIELD(fisheye_mode, display, "fishdisplay"),
    JSON_INT_FIELD(fisheye_mode, correct, "fishcorrect"),
};

// "/6131": the camera (0..63) and its modes.
inline constexpr std::array kModeSetRequest{
    JSON_INT_FIELD(fisheye_mode_set_msg, mode.channel, "chnid").required_in(0, kChannelCount - 1),
    JSON_INT_FIELD(fisheye_mode_set_msg, mode.correct, "fishcorrect"),
    JSON_INT_FIELD(fisheye_mode_set_msg, mode.mount, "fishmount"),
    JSON_INT_FIELD(fisheye_mode_set_msg, mode.display, "fishdisplay"),
};
// Reply 8231: "OK" for status 0, else "FAILED" (text).
void write_mode_set_status(const int32_t& status);
inline constexpr AnswerWriter<int32_t> kModeSetAnswer{"text: OK or FAILED", write_mode_set_status};

// "/6196": the camera probed (texts at most 63 characters).
inline constexpr std::array kProbeRequest{
    JSON_TEXT_FIELD(fisheye_probe_msg, camera.ddns, "ddns"),
    JSON_TEXT_FIELD(fisheye_probe_msg, camera.ipaddr, "ipaddr"),
    JSON_TEXT_FIELD(fisheye_probe_msg, camera.username, "username"),
    JSON_TEXT_FIELD(fisheye_probe_msg, camera.password, "password"),
    JSON_INT_FIELD(fisheye_probe_msg, camera.port, "port"),
};
// Reply 8373: "support" 1 or 0 (any other value the camera reports), then its modes.
void write_probe_answer(const fisheye_probe_reply& reply);
inline constexpr AnswerWriter<fisheye_probe_reply> kProbeAnswer{
    "JSON: {\"support\" (1 or 0), \"transfer\", \"install\", \"display\", \"streamCnt\"}",
    write_probe_answer};

// "/6197": the probed camera and the modes applied.
inline constexpr std::array kApplyRequest{
    JSON_TEXT_FIELD(fisheye_apply_msg, camera.ddns, "ddns"),
    JSON_TEXT_FIELD(fisheye_apply_msg, camera.ipaddr, "ipaddr"),
    JSON_TEXT_FIELD(fisheye_apply_msg, camera.username, "username"),
    JSON_TEXT_FIELD(fisheye_apply_msg, camera.password, "password"),
    JSON_INT_FIELD(fisheye_apply_msg, camera.port, "port"),
    JSON_INT_FIELD(fisheye_apply_msg, transfer, "transfer"),
    JSON_INT_FIELD(fisheye_apply_msg, install, "install"),
    JSON_INT_FIELD(fisheye_apply_msg, display, "display"),
};
inline constexpr std::array kResAnswer{json_int_row<int32_t>("res", 0)};

}  // namespace fisheye_fields

}  // namespace nvr::video
