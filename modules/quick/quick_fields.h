// The first-run wizard's requests: one switch or mode each, and one ONVIF camera on a channel.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::quick {

namespace quick_fields {

// The single value a switch or mode request carries. Each is required: a request without it
// would otherwise turn SSH off or set every channel's recording mode to 0.
struct quick_value {
    int32_t value;
};

inline constexpr std::array kSshRequest{
    JSON_INT_FIELD(quick_value, value, "sshEnable").required_in(0, 1)};
inline constexpr std::array kAutoLoginRequest{
    JSON_INT_FIELD(quick_value, value, "autoLoginEnable").required_in(0, 1)};
// A recording mode the recording pages know.
inline constexpr std::array kRecordModeRequest{
    JSON_INT_FIELD(quick_value, value, "recordMode").required_in(0, kLastRecordingMode)};
inline constexpr std::array kWizardRequest{
    JSON_INT_FIELD(quick_value, value, "wizardEnable").required_in(0, 1)};

// "/3304": an ONVIF camera on a channel (any of the 64, whatever "max_cameras" says). Absent
// credentials are stored as "(null)"; the password placeholder keeps the stored one.
inline constexpr std::array kCameraRequest{
    JSON_INT_FIELD(camera_record, id, "id").required_in(0, kMaxChannels - 1),
    JSON_INT_FIELD(camera_record, enable, "enable").required_in(0, 1),
    JSON_TEXT_FIELD(camera_record, ip_addr, "ipAddr").required_non_empty(),
    JSON_INT_FIELD(camera_record, manage_port, "managePort").required_in(0, INT_MAX),
    JSON_TEXT_FIELD(camera_record, user_name, "userName"),
    JSON_SECRET_FIELD(camera_record, password, "password"),
};

}  // namespace quick_fields

}  // namespace nvr::quick
