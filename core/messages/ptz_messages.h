// Messages of PTZ control and configuration, and the camera-setting relay they share with the
// camera pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"
#include "platform/qvdb/records/camera.h"
#include "platform/qvdb/records/ptz.h"

constexpr int kPtzPresets = 300;
constexpr int kPtzTours = 8;
constexpr int kPtzTourRows = 48;
constexpr int kPtzPatterns = 4;

// ---- PTZ commands -------------------------------------------------------------------------------

// A movement, preset or pattern command for a camera.
struct ptz_command {
    int32_t channel;
    int32_t action;
    int32_t preset_id;  // or the pattern id
    int32_t pan_speed;
    int32_t tilt_speed;
    int32_t zoom_speed;
    int32_t focus_speed;
    int32_t zero;
    char preset_name[32];
    int32_t fisheye_type;
    int32_t stream_id;
};
static_assert(sizeof(ptz_command) == 72);
static_assert(offsetof(ptz_command, preset_name) == 32);
static_assert(offsetof(ptz_command, fisheye_type) == 64);

struct ptz_command_msg {
    static constexpr MessageFacts kFacts{.type = 1251, .name = "PTZ command"};
    ptz_command command;
};
struct ptz_preset_msg {
    static constexpr MessageFacts kFacts{.type = 1253, .name = "PTZ preset"};
    ptz_command command;
};
struct ptz_pattern_msg {
    static constexpr MessageFacts kFacts{.type = 1254, .name = "PTZ pattern"};
    ptz_command command;
};

// Calls a preset (channel, action).
struct ptz_preset_call_msg {
    static constexpr MessageFacts kFacts{.type = 1266, .name = "PTZ preset call"};
    int32_t channel;
    int32_t action;
};
static_assert(sizeof(ptz_preset_call_msg) == 8);

struct ptz_zoom_msg {
    static constexpr MessageFacts kFacts{.type = 1267, .name = "PTZ zoom"};
    int32_t channel;
    int32_t zoom;
    int32_t zoom_speed;
};
static_assert(sizeof(ptz_zoom_msg) == 12);

// A PTZ command of the camera's own; the reply is its result.
struct ptz_control_msg {
    static constexpr MessageFacts kFacts{.type = 3361, .reply = 8361, .name = "PTZ control"};
    int32_t channel;
    int32_t command;
};
static_assert(sizeof(ptz_control_msg) == 8);

struct led_status_reply {
    int32_t channel;
    int32_t status;
};
struct led_status_msg {
    static constexpr MessageFacts kFacts{.type = 3363, .reply = 8363, .name = "camera LED status"};
    using reply_record = led_status_reply;
    int32_t channel;
};

// Sets one key of a camera's web settings; the reply's int32 is not read.
struct set_ipc_common_param_msg {
    static constexpr MessageFacts kFacts{
        .type = 3226, .reply = 8226, .name = "set a camera setting"};
    ipc_common_param_record setting;
};
static_assert(sizeof(set_ipc_common_param_msg) == 392);

// ---- Tours --------------------------------------------------------------------------------------

// A tour of a channel.
struct ptz_tour_key {
    int32_t channel;
    int32_t tour_id;
    uint8_t reserved[16];
    int32_t fisheye_type;
    int32_t stream_id;
};
static_assert(sizeof(ptz_tour_key) == 32);
static_assert(offsetof(ptz_tour_key, fisheye_type) == 24);

struct ptz_tour_run_msg {
    static constexpr MessageFacts kFacts{.type = 1260, .name = "run a PTZ tour"};
    ptz_tour_key key;
};
struct ptz_tour_stop_msg {
    static constexpr MessageFacts kFacts{.type = 1261, .name = "stop a PTZ tour"};
    ptz_tour_key key;
};
struct ptz_tour_clear_msg {
    static constexpr MessageFacts kFacts{.type = 1257, .name = "clear a PTZ tour"};
    ptz_tour_key key;
};

// The rows of one tour: the given ones, zeros after them.
struct ptz_tour_set_msg {
    static constexpr MessageFacts kFacts{.type = 1264, .name = "define a PTZ tour"};
    int32_t channel;
    int32_t tour_id;
    int32_t rows;
    ptz_tour_stop stops[kPtzTourRows];
};
static_assert(sizeof(ptz_tour_set_msg) == 588);

// A tour as columns: preset ids, then times (or timeouts), then speeds.
struct ptz_tour_columns {
    int32_t presets[kPtzTourRows];
    int32_t times[kPtzTourRows];
    int32_t speeds[kPtzTourRows];
};
static_assert(sizeof(ptz_tour_columns) == 576);

// A fisheye camera's tour (index 0..7): only the addressed tour is filled.
struct fisheye_tour_set_msg {
    static constexpr MessageFacts kFacts{.type = 1269, .name = "define a fisheye PTZ tour"};
    int32_t channel;
    int32_t stream_id;
    int32_t tour_index;
    ptz_tour_columns tours[kPtzTours];
};
static_assert(sizeof(fisheye_tour_set_msg) == 4620);

// ---- PTZ information and settings ---------------------------------------------------------------

struct ptz_preset_state {
    int32_t enable;
    char name[32];
};

// Presets, tours (timeouts in the time column), patterns and states of a PTZ camera.
struct ptz_info_reply {
    ptz_preset_state presets[kPtzPresets];
    ptz_tour_columns tours[kPtzTours];
    int32_t patterns[kPtzPatterns];
    int32_t tour_status[5][8];
    int32_t autoscan_status[5];
};
static_assert(sizeof(ptz_info_reply) == 15604);
static_assert(offsetof(ptz_info_reply, tours) == 10800);
static_assert(offsetof(ptz_info_reply, patterns) == 15408);
static_assert(offsetof(ptz_info_reply, tour_status) == 15424);
static_assert(offsetof(ptz_info_reply, autoscan_status) == 15584);

struct ptz_info_msg {
    static constexpr MessageFacts kFacts{.type = 1265, .reply = 6265, .name = "PTZ information"};
    using reply_record = ptz_info_reply;
    int32_t channel;
};
struct fisheye_ptz_info_msg {
    static constexpr MessageFacts kFacts{
        .type = 1268, .reply = 6268, .name = "fisheye PTZ information"};
    using reply_record = ptz_info_reply;
    int32_t channel;
    int32_t stream_id;
};

// The camera's basic PTZ settings.
struct ptz_basic_record {
    int32_t status;
    int32_t chn_id;
    int32_t zoom_status;
    int32_t pan_tilt_status;
    int32_t preset_status;
    int32_t patrol_status;
    int32_t pattern_status;
    int32_t auto_scan_status;
    int32_t preset_freezing;
    int32_t preset_speed;
    int32_t manual_speed;
    int32_t patrol_recovering;
    int32_t patrol_recovery_time;
    int32_t focus_mode;
    int32_t min_focus_distance;
    int32_t resume_time;
    int32_t fan_working_mode;
    char channel_mask[65];
    uint8_t reserved[3];
};
static_assert(sizeof(ptz_basic_record) == 136);
static_assert(offsetof(ptz_basic_record, fan_working_mode) == 64);
static_assert(offsetof(ptz_basic_record, channel_mask) == 68);

struct get_ptz_basic_msg {
    static constexpr MessageFacts kFacts{.type = 1270, .reply = 6270, .name = "PTZ basic settings"};
    using reply_record = ptz_basic_record;
    int32_t channel;
};
// The reply is a status (int32).
struct set_ptz_basic_msg {
    static constexpr MessageFacts kFacts{
        .type = 1271, .reply = 6271, .name = "set the PTZ basic settings"};
    ptz_basic_record settings;
};

// ---- PTZ port and support -----------------------------------------------------------------------

// A channel's PTZ port settings were stored (int32 channel).
struct ptz_port_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1252, .name = "PTZ port changed"};
    int32_t channel;
};

// Whether a camera supports PTZ (int32 reply: -1 not supported).
struct ptz_support_msg {
    static constexpr MessageFacts kFacts{.type = 1262, .reply = 6262, .name = "PTZ support"};
    int32_t channel;
};

using ptz_messages =
    MessageList<ptz_command_msg, ptz_preset_msg, ptz_pattern_msg, ptz_preset_call_msg, ptz_zoom_msg,
                ptz_control_msg, led_status_msg, set_ipc_common_param_msg, ptz_tour_run_msg,
                ptz_tour_stop_msg, ptz_tour_clear_msg, ptz_tour_set_msg, fisheye_tour_set_msg,
                ptz_info_msg, fisheye_ptz_info_msg, get_ptz_basic_msg, set_ptz_basic_msg,
                ptz_port_changed_msg, ptz_support_msg>;
