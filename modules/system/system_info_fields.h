// System information and general settings: the requests' and answers' members.
#pragma once

#include <array>
#include <climits>
#include <string>
#include <string_view>

#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::system {

// The "uptime" text of the system information from the output of the uptime program: cut five
// characters before "users" when it names them, else two characters before the first "l"; the
// whole output when neither cut lies inside it.
std::string uptime_summary(std::string_view output);

// A row whose integer member is checked only when present (an absent one reads 0).
constexpr JsonField when_present_in(JsonField row, int low, int high) {
    row.min = low;
    row.max = high;
    return row;
}

// "/1012": the host name and the device id.
struct system_info_request {
    char host_name[128];
    int32_t device_id;
};

// "/6080" answers and "/6081" takes the general settings: the display record's values, the
// host name of the network record and parameters.
struct general_settings {
    int32_t display_mode;
    int32_t hdmihotplug;
    int32_t main_resolution;
    int32_t hdmi_audio_on;
    int32_t homologous;
    int32_t cur_control;
    int32_t sub_enable;
    int32_t sub_resolution;
    int32_t audio_output_on;
    int32_t audio_volume;
    int32_t device_id;
    char hostname[128];
    int32_t wizard_enable;
    int32_t hide_taskbar;
    int32_t hide_toolbar;
    // request only
    int32_t audio_stereo;
    int32_t is_homologous_changed;
    int32_t stream_info;
};

// UPnP: the stored record and the recorder's own HTTP and RTSP ports.
struct upnp_info {
    upnp_record upnp;
    int32_t http_port;
    int32_t rtsp_port;
};

namespace system_info_fields {

inline constexpr std::array kSetSystemInfo{
    JSON_TEXT_FIELD(system_info_request, host_name, "hostName").required_non_empty(),
    JSON_INT_FIELD(system_info_request, device_id, "deviceId").required_in(1, 255),
};

inline constexpr std::array kGeneralAnswer{
    JSON_INT_FIELD(general_settings, display_mode, "displayMode"),
    JSON_INT_FIELD(general_settings, hdmihotplug, "hdmihotplug"),
    JSON_INT_FIELD(general_settings, main_resolution, "mainResolution"),
    JSON_INT_FIELD(general_settings, hdmi_audio_on, "hdmiAudioOn"),
    JSON_INT_FIELD(general_settings, homologous, "homologous"),
    JSON_INT_FIELD(general_settings, cur_control, "curControl"),
    JSON_INT_FIELD(general_settings, sub_enable, "subEnable"),
    JSON_INT_FIELD(general_settings, sub_resolution, "subResolution"),
    JSON_INT_FIELD(general_settings, audio_output_on, "audioOutputOn"),
    JSON_INT_FIELD(general_settings, audio_volume, "audioVolume"),
    JSON_INT_FIELD(general_settings, device_id, "deviceId"),
    JSON_TEXT_FIELD(general_settings, hostname, "hostname"),
    JSON_INT_FIELD(general_settings, wizard_enable, "wizardEnable"),
    JSON_INT_FIELD(general_settings, hide_taskbar, "hideTaskBar"),
    JSON_INT_FIELD(general_settings, hide_toolbar, "hideToolBar"),
};

// "/6081": three members must be present; the others, when present, within their ranges
// ("audioVolume" also a multiple of 10, checked apart).
inline constexpr std::array kGeneralRequest{
    JSON_INT_FIELD(general_settings, main_resolution, "mainResolution").required_present(),
    when_present_in(JSON_INT_FIELD(general_settings, audio_output_on, "audioOutputOn"), 0, 1),
    when_present_in(JSON_INT_FIELD(general_settings, audio_volume, "audioVolume"), 0, 100),
    when_present_in(JSON_INT_FIELD(general_settings, hdmi_audio_on, "hdmiAudioOn"), 0, 1),
    JSON_INT_FIELD(general_settings, sub_resolution, "subResolution").required_present(),
    when_present_in(JSON_INT_FIELD(general_settings, wizard_enable, "wizardEnable"), 0, 1),
    JSON_TEXT_FIELD(general_settings, hostname, "hostname").required_present(),
    when_present_in(JSON_INT_FIELD(general_settings, device_id, "deviceId"), 0, 256),
    when_present_in(JSON_INT_FIELD(general_settings, display_mode, "displayMode"), 0, 1),
    when_present_in(JSON_INT_FIELD(general_settings, sub_enable, "subEnable"), 0, 1),
    JSON_INT_FIELD(general_settings, audio_stereo, "audioStereo"),
    JSON_INT_FIELD(general_settings, homologous, "homologous"),
    JSON_INT_FIELD(general_settings, is_homologous_changed, "isHomologousChanged"),
    JSON_INT_FIELD(general_settings, hdmihotplug, "hdmihotplug"),
    JSON_INT_FIELD(general_settings, stream_info, "streamInfo"),
};

inline constexpr std::array kMaintenance{
    JSON_INT_FIELD(disk_maintain_record, log_retention, "logRetention").required_in(-1, 12),
    JSON_INT_FIELD(disk_maintain_record, photo_retention, "photoRetention").required_in(-1, 12),
};

inline constexpr std::array kAutoReboot{
    JSON_INT_FIELD(autoreboot_record, enable, "enable"),
    JSON_INT_FIELD(autoreboot_record, wday, "wday"),
    JSON_INT_FIELD(autoreboot_record, hour, "hour"),
    JSON_INT_FIELD(autoreboot_record, minutes, "minutes"),
    JSON_INT_FIELD(autoreboot_record, seconds, "seconds"),
};

// "/1031" sets these four of the stored record.
inline constexpr std::array kUpnpRequest{
    JSON_INT_FIELD(upnp_record, enable, "enable"),
    JSON_INT_FIELD(upnp_record, type, "type"),
    JSON_INT_FIELD(upnp_record, external_http_port, "external_http_port"),
    JSON_INT_FIELD(upnp_record, external_rtsp_port, "external_rtsp_port"),
};

inline constexpr std::array kUpnpAnswer{
    JSON_INT_FIELD(upnp_info, upnp.enable, "enable"),
    JSON_INT_FIELD(upnp_info, upnp.type, "type"),
    JSON_INT_FIELD(upnp_info, upnp.external_http_port, "external_http_port"),
    JSON_INT_FIELD(upnp_info, upnp.http_status, "http_status"),
    JSON_INT_FIELD(upnp_info, upnp.external_rtsp_port, "external_rtsp_port"),
    JSON_INT_FIELD(upnp_info, upnp.rtsp_status, "rtsp_status"),
    JSON_INT_FIELD(upnp_info, http_port, "http_port"),
    JSON_INT_FIELD(upnp_info, rtsp_port, "rtsp_port"),
};

}  // namespace system_info_fields

}  // namespace nvr::system
