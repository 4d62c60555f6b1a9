// PTZ control: movements, presets, patterns, tours run and stop, zoom, the camera's own PTZ
// commands and LED, the PTZ information page and the camera's basic PTZ settings. Every command
// goes to the daemon, which forwards it to the camera; speeds and fisheye presets also go to the
// camera's own web settings ("vsetting.html").
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/device_sizes.h"
#include "core/json_build.h"
#include "modules/ptz/ptz_module.h"

namespace nvr::ptz {

using namespace ptz_fields;

namespace {

constexpr int32_t kActionSetPreset = 22;
constexpr int32_t kActionAutoFocusMove = 21;
constexpr int32_t kActionAutoFocus = 12;
constexpr char kCameraSettingsPage[] = "vsetting.html";

// One key of the camera's web settings, to be relayed with 3226.
set_ipc_common_param_msg camera_setting(int32_t channel, const char* key, const char* value) {
    set_ipc_common_param_msg setting{};
    setting.setting.chnid = channel;
    std::snprintf(setting.setting.http_name, sizeof setting.setting.http_name, "%s",
                  kCameraSettingsPage);
    std::snprintf(setting.setting.key, sizeof setting.setting.key, "%s", key);
    std::snprintf(setting.setting.value, sizeof setting.setting.value, "%s", value);
    return setting;
}

// "ptzspeed" takes the speed minus one, never less than 1 (in 64 bits: any int32 speed).
set_ipc_common_param_msg speed_setting(int32_t channel, int32_t speed) {
    char value[24];
    std::snprintf(value, sizeof value, "%lld",
                  static_cast<long long>(std::max<int64_t>(int64_t{speed} - 1, 1)));
    return camera_setting(channel, "ptzspeed", value);
}

// The daemon's action code of a pattern action (0 for an unknown one).
int32_t pattern_action_code(int32_t action) {
    static constexpr int32_t kCodes[] = {26, 21, 25, 27, 40};
    return action >= 0 && action < int32_t(std::size(kCodes)) ? kCodes[action] : 0;
}

// A tour key request told with M; "OK".
template <DeclaredMessage M>
int tell_tour(const char* text) {
    std::optional<ptz_tour_key> key = decode_checked<ptz_tour_key>(text, kTourKeyRequest);
    if (!key)
        return 0;
    answer_text("OK");
    kPtzLink.tell(M{*key});
    kPtzLink.log_channel(LogOperation::PtzControl, LogArea::System, key->channel);
    return 0;
}

// A request told as it was decoded; "OK".
template <DeclaredMessage M, std::size_t N>
int tell_request(const char* text, const std::array<JsonField, N>& fields, int32_t M::*channel) {
    std::optional<M> message = decode_checked<M>(text, fields);
    if (!message)
        return 0;
    answer_text("OK");
    kPtzLink.tell(*message);
    kPtzLink.log_channel(LogOperation::PtzControl, LogArea::System, (*message).*channel);
    return 0;
}

json_object* preset_list(const ptz_info_reply& info) {
    json_object* presets = json_object_new_array();
    for (const ptz_preset_state& preset : info.presets) {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "enable", json_object_new_int(preset.enable));
        json_object_object_add(item, "name",
                               json_object_new_string(reply_text(preset.name).c_str()));
        json_array_append(presets, item);
    }
    return presets;
}

// Each tour's rows up to its first preset id below 1.
json_object* tour_list(const ptz_info_reply& info) {
    json_object* tours = json_object_new_array();
    for (const ptz_tour_columns& tour : info.tours) {
        json_object* rows = json_object_new_array();
        for (int row = 0; row < kPtzTourRows && tour.presets[row] >= 1; ++row) {
            json_object* item = json_object_new_object();
            json_object_object_add(item, "preset_id", json_object_new_int(tour.presets[row]));
            json_object_object_add(item, "speed", json_object_new_int(tour.speeds[row]));
            json_object_object_add(item, "timeout", json_object_new_int(tour.times[row]));
            json_array_append(rows, item);
        }
        json_array_append(tours, rows);
    }
    return tours;
}

}  // namespace

// "/5000": moves the camera (a second command focuses after an auto-focus move), then relays
// the pan speed to the camera; its reply answers.
int on_send_ptz_cmd(char* text) {
    std::optional<command_request> request = decode_checked<command_request>(text, kCommandRequest);
    if (!request || request->command.channel >= max_cameras())
        return 0;
    ptz_command command = request->command;
    kPtzLink.tell(ptz_command_msg{command});
    if (command.action == kActionAutoFocusMove && request->is_auto_focus == 1) {
        command.action = kActionAutoFocus;
        kPtzLink.tell(ptz_command_msg{command});
    }
    kPtzLink.ask_or_reply_error(speed_setting(command.channel, command.pan_speed), kTextResponse);
    kPtzLink.log_channel(LogOperation::PtzControl, LogArea::System, command.channel);
    return 0;
}

// "/5001": a preset action ("OK" at once); a fisheye camera's new preset is also set in the
// camera's web settings, whose reply answers.
int on_preset_op(char* text) {
    std::optional<ptz_command> preset = decode_checked<ptz_command>(text, kPresetRequest);
    if (!preset || preset->channel >= max_cameras())
        return 0;
    if (preset->action != kActionSetPreset)
        std::memset(preset->preset_name, 0, sizeof preset->preset_name);
    bool fisheye_preset = preset->fisheye_type == 1 && preset->action == kActionSetPreset;
    if (!fisheye_preset)
        answer_text("OK");
    kPtzLink.tell(ptz_preset_msg{*preset});
    if (fisheye_preset) {
        char value[128];
        std::snprintf(value, sizeof value, "%d:%d:%s", preset->stream_id, preset->preset_id,
                      preset->preset_name);
        kPtzLink.ask_or_reply_error(camera_setting(preset->channel, "ipncptz=setfishpreset", value),
                                    kTextResponse);
    }
    kPtzLink.log_channel(LogOperation::PtzControl, LogArea::Ptz, preset->channel);
    return 0;
}

// "/5008": the camera's PTZ speed.
int on_set_ipc_speed(char* text) {
    std::optional<speed_request> request = decode_checked<speed_request>(text, kSpeedRequest);
    if (!request)
        return 0;
    kPtzLink.ask_or_reply_error(speed_setting(request->channel, request->speed), kTextResponse);
    kPtzLink.log_channel(LogOperation::PtzControl, LogArea::Ptz, request->channel);
    return 0;
}

// Reply 8226: the camera took the setting.
bool on_set_ipc_common_cb(int count, void* payload) {
    answer_text("OK");
    return true;
}

int on_set_ptz_tour_run(char* text) {
    return tell_tour<ptz_tour_run_msg>(text);
}

int on_set_ptz_tour_stop(char* text) {
    return tell_tour<ptz_tour_stop_msg>(text);
}

// "/5004": a pattern action by its page number ("tourid" names the pattern).
int on_set_ptz_pattern(char* text) {
    std::optional<pattern_request> request = decode_checked<pattern_request>(text, kPatternRequest);
    if (!request)
        return 0;
    answer_text("OK");
    ptz_command command{};
    command.channel = request->channel;
    command.action = pattern_action_code(request->action);
    command.preset_id = request->pattern_id;
    kPtzLink.tell(ptz_pattern_msg{command});
    kPtzLink.log_channel(LogOperation::PtzControl, LogArea::Ptz, request->channel);
    return 0;
}

// "/5005": presets, tours, patterns and states of a PTZ camera (a fisheye camera's by stream).
int on_get_ptz_info(char* text) {
    std::optional<info_request> request = decode_checked<info_request>(text, kInfoRequest);
    if (!request)
        return 0;
    if (request->fisheye_type != 0)
        kPtzLink.ask_or_reply_error(fisheye_ptz_info_msg{request->channel, request->stream_id},
                                    kJsonResponse);
    else
        kPtzLink.ask_or_reply_error(ptz_info_msg{request->channel}, kJsonResponse);
    return 0;
}

// Replies 6265 and 6268.
bool on_ptz_reply_info(int count, void* payload) {
    std::optional<ptz_info_reply> info = reply_record<ptz_info_reply>(count, payload, 0);
    JsonPtr answer(json_object_new_object());
    if (!info) {
        json_object_object_add(answer.get(), "status", json_object_new_string("Error"));
    } else {
        json_object* o = answer.get();
        json_object_object_add(o, "status", json_object_new_string("OK"));
        json_object_object_add(o, "PRESET", preset_list(*info));
        json_object_object_add(o, "TOUR", tour_list(*info));
        json_object* patterns = json_object_new_array();
        for (int32_t enable : info->patterns) {
            json_object* item = json_object_new_object();
            json_object_object_add(item, "enable", json_object_new_int(enable));
            json_array_append(patterns, item);
        }
        json_object_object_add(o, "PATTERN", patterns);
        json_object_object_add(o, "autoscan_status", int_list(info->autoscan_status));
        json_object* tour_status = json_object_new_array();
        for (const auto& statuses : info->tour_status)
            json_array_append(tour_status, int_list(statuses));
        json_object_object_add(o, "tour_status", tour_status);
    }
    answer_json(answer.get());
    return true;
}

int on_set_ptz_preset_call(char* text) {
    return tell_request<ptz_preset_call_msg>(text, kPresetCallRequest,
                                             &ptz_preset_call_msg::channel);
}

int on_set_ptz_zomm(char* text) {
    return tell_request<ptz_zoom_msg>(text, kZoomRequest, &ptz_zoom_msg::channel);
}

// "/5009": a PTZ command of the camera's own; the reply's result answers.
int on_cgi_set_ptz_control(char* text) {
    std::optional<ptz_control_msg> control = decode_checked<ptz_control_msg>(text, kControlRequest);
    if (!control) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    kPtzLink.ask_or_reply_error(*control, kJsonResponse);
    kPtzLink.log_channel(LogOperation::PtzControl, LogArea::Ptz, control->channel);
    return 0;
}

// Reply 8361: {"res": the result}.
bool on_cgi_set_ptz_control_cb(int count, void* payload) {
    return relay_reply<ptz_control_msg, &kResultAnswer, RelayError::JsonAlways>(count, payload);
}

}  // namespace nvr::ptz
