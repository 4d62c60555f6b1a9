// Messages of the camera parameters the daemon relays to the cameras (image, display, generic
// settings, watermark, event stream, audio, capabilities, auto tracking, day/night templates,
// detection areas, camera schedules, logs, recording days, camera firmware upgrade).
//
// The messages name the channel first and carry the camera's values unchanged; the layouts of
// the larger records (beyond the fields the pages name) are this recorder's, shared with the
// daemon: each is pinned below by its size and offsets. Replies come from the cameras through
// the daemon: a reply shorter than its record is no reply, counts inside a reply are clamped to
// their tables and texts end at their fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"
#include "platform/qvdb/records/actions.h"
#include "platform/qvdb/records/camera.h"

// A channel selection text: 64 characters "0"/"1" and a NUL.
inline constexpr int kSelectionTextSize = 65;

// ---- Watermark ----------------------------------------------------------------------------------

// A camera's watermark (reply 6213, 44 bytes).
struct watermark_record {
    int32_t channel;
    int32_t enable;
    int32_t reserved;
    char watermark[32];
};
static_assert(sizeof(watermark_record) == 44);
static_assert(offsetof(watermark_record, watermark) == 12);

struct watermark_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 1213, .reply = 6213, .name = "query a camera watermark"};
    using reply_record = watermark_record;
    int32_t channel;
};
static_assert(sizeof(watermark_query_msg) == 4);

// Sets the watermark of the channel and of the channels its copy selection names (the channel's
// own character always "1"); the reply is a result word.
struct watermark_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 1216, .reply = 6216, .name = "set a camera watermark"};
    int32_t channel;
    int32_t enable;
    int32_t reserved;
    char watermark[32];  // at most 31 characters
    char copy[kSelectionTextSize];
    uint8_t padding[3];
};
static_assert(sizeof(watermark_set_msg) == 112);
static_assert(offsetof(watermark_set_msg, watermark) == 12);
static_assert(offsetof(watermark_set_msg, copy) == 44);

// ---- Image enhancement --------------------------------------------------------------------------

// A camera's image enhancement values (228 bytes), as the camera reports and takes them.
struct image_enhancement {
    int32_t smartir;
    int32_t wdrstarthour;
    int32_t wdrstartminute;
    int32_t wdrstophour;
    int32_t wdrstopminute;
    int32_t regiontype;
    int32_t hlcnight;
    int32_t redgain;
    int32_t bluegain;
    int32_t exposetime;
    int32_t exposegain;
    int32_t wdraflevel;
    int32_t exposurectrl;
    int32_t hlclevel;
    int32_t enblur;
    int32_t deblur;
    int32_t lens_type;
    int32_t reduce_video_stuttering;
    char sdkversion[32];
    uint8_t reserved[124];
};
static_assert(sizeof(image_enhancement) == 228);
static_assert(offsetof(image_enhancement, sdkversion) == 72);

// Reply 8221: the channel, then its values.
struct image_enhancement_record {
    int32_t channel;
    image_enhancement values;
};
static_assert(sizeof(image_enhancement_record) == 232);

struct image_enhancement_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3221, .reply = 8221, .name = "query camera image enhancement"};
    using reply_record = image_enhancement_record;
    int32_t channel;
};
static_assert(sizeof(image_enhancement_query_msg) == 4);

// Applies the values to the listed channels (unused entries -1); sent without waiting.
struct image_enhancement_set_msg {
    static constexpr MessageFacts kFacts{.type = 3280, .name = "set camera image enhancement"};
    int32_t channels[64];
    int32_t type;
    image_enhancement values;
};
static_assert(sizeof(image_enhancement_set_msg) == 488);
static_assert(offsetof(image_enhancement_set_msg, type) == 256);
static_assert(offsetof(image_enhancement_set_msg, values) == 260);

// ---- Image display ------------------------------------------------------------------------------

// Reply 8223: a camera's display values.
struct image_display_record {
    int32_t channel;
    int32_t colorkiller;
    int32_t exposurectrl;
    int32_t lighttype;
    int32_t mirctrl;
    int32_t localdisplay;
    int32_t ircutaddaytonight;
    int32_t ircutadnighttoday;
    int32_t corridormode;
    int32_t imagerotation;
    int32_t chipninterface;
    int32_t near_smartir_value;
    int32_t sensortype;
    char productmodel[32];
    char softversion[32];
    int32_t smokeddomecover;
    int32_t smartwhitestrength;
    int32_t dn_refocus;
    char sdkversion[32];
    int32_t structuretype;
    int32_t keep_correct_aspect_ratio;
};
static_assert(sizeof(image_display_record) == 168);
static_assert(offsetof(image_display_record, productmodel) == 52);
static_assert(offsetof(image_display_record, sdkversion) == 128);

struct image_display_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3223, .reply = 8223, .polls = kWait120s, .name = "query camera image display"};
    using reply_record = image_display_record;
    int32_t channel;
};
static_assert(sizeof(image_display_query_msg) == 4);

// Sets a camera's display values; the reply is a status (0 done).
struct image_display_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 3224, .reply = 8224, .name = "set camera image display"};
    int32_t channel;
    int32_t type;
    int32_t colorkiller;
    int32_t exposurectrl;
    int32_t lighttype;
    int32_t mirctrl;
    int32_t localdisplay;
    int32_t ircutaddaytonight;
    int32_t ircutadnighttoday;
    int32_t corridormode;
    int32_t smokeddomecover;
    int32_t smartwhitestrength;
    int32_t dn_refocus;
    int32_t keep_correct_aspect_ratio;
    int32_t near_smartir_value;
    int32_t powerline_freq;
    int32_t dn_mode;
    int32_t ir_led_level;
    int32_t image_rotation;
    uint8_t reserved[288];
};
static_assert(sizeof(image_display_set_msg) == 364);
static_assert(offsetof(image_display_set_msg, powerline_freq) == 60);

// ---- Generic camera settings ("/2023"; "/2024" sends set_ipc_common_param_msg) -----------------

// Reads one key of a camera's web settings; the reply is the same record with its value.
struct ipc_common_param_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3225, .reply = 8225, .name = "query a camera setting"};
    using reply_record = ipc_common_param_record;
    ipc_common_param_record setting;
};
static_assert(sizeof(ipc_common_param_query_msg) == 392);

// ---- Local GUI command, chip code, motion, camera models --------------------------------------

// A command text for the recorder's local GUI; the reply (9002, or 9003) has a 16-byte header
// and the result text from offset 16 (one-byte records: the count is the payload size).
struct gui_command_msg {
    static constexpr MessageFacts kFacts{
        .type = 4002, .reply = 9002, .alt_reply = 9003, .name = "local GUI command"};
    using reply_record = char;
    char command[100];  // at most 99 characters
};
static_assert(sizeof(gui_command_msg) == 100);
inline constexpr int kGuiReplyTextOffset = 16;

// The chip code of the recorder; the reply is its text.
struct chip_code_msg {
    static constexpr MessageFacts kFacts{
        .type = 4004, .reply = 9004, .name = "chip code", .no_payload = true};
    using reply_record = char;
};

// Reply 8307: bit n set while channel n detects motion.
struct motion_status_record {
    uint64_t mask;
};
static_assert(sizeof(motion_status_record) == 8);

struct motion_status_msg {
    static constexpr MessageFacts kFacts{
        .type = 3307, .reply = 8307, .name = "motion status", .no_payload = true};
    using reply_record = motion_status_record;
};

// A channel's camera: address, model and firmware (reply 7507, and 64 of them in 7505).
struct camera_model_record {
    int32_t channel;
    char ipaddr[32];
    char model[64];
    char fwversion[64];
};
static_assert(sizeof(camera_model_record) == 164);
static_assert(offsetof(camera_model_record, model) == 36);
static_assert(offsetof(camera_model_record, fwversion) == 100);

struct channels_model_msg {
    static constexpr MessageFacts kFacts{
        .type = 2505, .reply = 7505, .name = "camera models", .no_payload = true};
    using reply_record = camera_model_record;
};

struct camera_model_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 2507, .reply = 7507, .name = "query a camera model"};
    using reply_record = camera_model_record;
    int32_t channel;
};
static_assert(sizeof(camera_model_query_msg) == 4);

// ---- Event stream, LPR night mode ---------------------------------------------------------------

// Reply 6217 (24 bytes).
struct event_stream_record {
    int32_t channel;
    int32_t enable;
    int32_t framerate;
    int32_t bitrate;
    int32_t iframeinterval;
    int32_t reserved;
};
static_assert(sizeof(event_stream_record) == 24);

struct event_stream_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 1217, .reply = 6217, .name = "query a camera event stream"};
    using reply_record = event_stream_record;
    int32_t channel;
    int32_t fisheye_type;
};
static_assert(sizeof(event_stream_query_msg) == 8);

// The reply is a result word.
struct event_stream_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 1218, .reply = 6218, .name = "set a camera event stream"};
    int32_t channel;
    int32_t reserved;
    int32_t enable;
    int32_t framerate;
    int32_t bitrate;
    int32_t iframeinterval;
};
static_assert(sizeof(event_stream_set_msg) == 24);
static_assert(offsetof(event_stream_set_msg, enable) == 8);

// Reply 6219.
struct lpr_night_mode_record {
    int32_t channel;
    int32_t night_mode;
};
static_assert(sizeof(lpr_night_mode_record) == 8);

struct lpr_night_mode_msg {
    static constexpr MessageFacts kFacts{
        .type = 1219, .reply = 6219, .name = "query a camera LPR night mode"};
    using reply_record = lpr_night_mode_record;
    int32_t channel;
};
static_assert(sizeof(lpr_night_mode_msg) == 4);

// ---- Audio, system information, custom parameters ----------------------------------------------

inline constexpr int kAudioValueSlots = 32;
inline constexpr int kAudioOptionSlots = 56;
inline constexpr int kAudioOptionValues = 16;

// One audio option of a camera: its name and the values it takes.
struct audio_option {
    char name[32];
    int32_t count;
    int32_t values[kAudioOptionValues];
};
static_assert(sizeof(audio_option) == 100);

// Reply 8371 (5996 bytes): the values, then the lists of choices (counts clamped to their
// tables when read).
struct audio_info_record {
    int32_t res;
    int32_t support;
    int32_t support_mode;
    int32_t support_input_mode;
    int32_t channel;
    int32_t audio_enable;
    int32_t audio_mode;
    int32_t denoise;
    int32_t output_volume;
    int32_t audio_bitrate;
    int32_t config;
    int32_t encode_value;
    int32_t sample_rate_value;
    int32_t bitrate_count;
    int32_t bitrates[kAudioValueSlots];
    int32_t sample_rate_count;
    int32_t sample_rates[kAudioValueSlots];
    int32_t option_count;
    audio_option options[kAudioOptionSlots];
    uint8_t reserved[76];
};
static_assert(sizeof(audio_info_record) == 5996);
static_assert(offsetof(audio_info_record, bitrate_count) == 52);
static_assert(offsetof(audio_info_record, sample_rate_count) == 184);
static_assert(offsetof(audio_info_record, option_count) == 316);
static_assert(offsetof(audio_info_record, options) == 320);

struct audio_info_query_msg {
    static constexpr MessageFacts kFacts{.type = 3371, .reply = 8371, .name = "query camera audio"};
    using reply_record = audio_info_record;
    int32_t channel;
};
static_assert(sizeof(audio_info_query_msg) == 4);

// Sets a camera's audio and copies it to the channels of the mask; the reply is a status.
struct audio_info_set_msg {
    static constexpr MessageFacts kFacts{.type = 3372, .reply = 8372, .name = "set camera audio"};
    uint64_t copy_mask;
    int32_t channel;
    int32_t audio_enable;
    int32_t audio_mode;
    int32_t denoise;
    int32_t encoding;
    int32_t sample_rate;
    int32_t input_gain;
    int32_t input_mode;
    int32_t audio_gain_control;
    int32_t output_volume;
    int32_t audio_bitrate;
    int32_t speaker_vol;
    int32_t two_way_speaker_vol;
    int32_t two_way_out_vol;
};
static_assert(sizeof(audio_info_set_msg) == 64);
static_assert(offsetof(audio_info_set_msg, channel) == 8);
static_assert(offsetof(audio_info_set_msg, two_way_out_vol) == 60);

// Reply 8376 (912 bytes).
struct ipc_system_info_record {
    int32_t res;
    int32_t audio_support;
    int32_t audio_support_mode;
    int32_t audio_line_input_support;
    int32_t system_speaker_support;
    int32_t system_manual_speed_support;
    int32_t system_auto_tracking_support;
    uint8_t reserved[884];
};
static_assert(sizeof(ipc_system_info_record) == 912);

struct ipc_system_info_msg {
    static constexpr MessageFacts kFacts{
        .type = 3376, .reply = 8376, .name = "query camera capabilities"};
    using reply_record = ipc_system_info_record;
    int32_t channel;
};
static_assert(sizeof(ipc_system_info_msg) == 4);

// Reply 8377 (520 bytes): the camera's answer to a URL of its own.
struct custom_param_record {
    int32_t res;
    int32_t channel;
    char data[512];
};
static_assert(sizeof(custom_param_record) == 520);

struct custom_param_msg {
    static constexpr MessageFacts kFacts{.type = 3377, .reply = 8377, .name = "query a camera URL"};
    using reply_record = custom_param_record;
    int32_t channel;
    char url[256];
};
static_assert(sizeof(custom_param_msg) == 260);

// ---- Auto tracking ------------------------------------------------------------------------------

// A camera's auto tracking (reply 8294, 28056 bytes): the values, the tracking area (4 points),
// the weekly schedule.
struct auto_tracking_record {
    int32_t channel;
    int32_t enable;
    int32_t show;
    int32_t sensitivity;
    int32_t time;
    int32_t manual_tracking;
    int32_t zoom_mode;
    int32_t zoom_number;
    int32_t human_vehicle_support;
    int32_t tracking_object;
    int32_t report_motion;
    int32_t area[8];
    uint8_t reserved[268];
    schedule_record schedule;
};
static_assert(sizeof(auto_tracking_record) == 28056);
static_assert(offsetof(auto_tracking_record, area) == 44);
static_assert(offsetof(auto_tracking_record, schedule) == 344);

struct auto_tracking_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3294, .reply = 8294, .name = "query camera auto tracking"};
    using reply_record = auto_tracking_record;
    int32_t channel;
};
static_assert(sizeof(auto_tracking_query_msg) == 4);

// Sets a camera's auto tracking and copies it to the channels of the mask; the reply is a result.
struct auto_tracking_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 3375, .reply = 8375, .name = "set camera auto tracking"};
    uint64_t copy_mask;
    auto_tracking_record tracking;
};
static_assert(sizeof(auto_tracking_set_msg) == 28064);

// ---- Day/night templates ------------------------------------------------------------------------

inline constexpr int kDayNightTemplates = 19;

struct day_night_template {
    int32_t id;
    int32_t enable;
    int32_t start_hour;
    int32_t start_minute;
    int32_t end_hour;
    int32_t end_minute;
    int32_t exposure_level;
    int32_t max_shutter;
    int32_t min_shutter;
    int32_t gain_level;
    int32_t ir_cut_latency;
    int32_t ir_cut_state;
    int32_t ir_led_state;
    int32_t color_mode;
};
static_assert(sizeof(day_night_template) == 56);

// A channel's day/night templates (1128 bytes; the count clamped to the table when read).
struct day_night_record {
    int32_t channel;
    int32_t type;
    int32_t count;
    day_night_template templates[kDayNightTemplates];
    uint8_t reserved[52];
};
static_assert(sizeof(day_night_record) == 1128);
static_assert(offsetof(day_night_record, templates) == 12);

struct day_night_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3278, .reply = 8278, .name = "query camera day/night templates"};
    using reply_record = day_night_record;
    int32_t channel;
};
static_assert(sizeof(day_night_query_msg) == 4);

// Sets the templates it carries (sent without waiting).
struct day_night_set_msg {
    static constexpr MessageFacts kFacts{.type = 3279, .name = "set camera day/night templates"};
    day_night_record templates;
};
static_assert(sizeof(day_night_set_msg) == 1128);

// ---- Detection areas ----------------------------------------------------------------------------

struct detect_area {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(detect_area) == 16);

inline constexpr int kReportedDetectAreas = 19;
inline constexpr int kSetDetectAreas = 35;

// Reply 8271 (364 bytes): the whole frame, then the areas (count clamped when read).
struct detect_areas_record {
    int32_t channel;
    int32_t enable;
    detect_area frame;
    char sdkversion[32];
    int32_t count;
    detect_area areas[kReportedDetectAreas];
};
static_assert(sizeof(detect_areas_record) == 364);
static_assert(offsetof(detect_areas_record, sdkversion) == 24);
static_assert(offsetof(detect_areas_record, areas) == 60);

struct detect_areas_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3271, .reply = 8271, .name = "query camera detection areas"};
    using reply_record = detect_areas_record;
    int32_t channel;
};
static_assert(sizeof(detect_areas_query_msg) == 4);

// Sets a camera's detection areas (sent without waiting).
struct detect_areas_set_msg {
    static constexpr MessageFacts kFacts{.type = 3288, .name = "set camera detection areas"};
    int32_t channel;
    int32_t enable;
    int32_t count;
    detect_area areas[kSetDetectAreas];
    uint8_t reserved[12];
};
static_assert(sizeof(detect_areas_set_msg) == 584);
static_assert(offsetof(detect_areas_set_msg, areas) == 12);

struct detect_area_delete_msg {
    static constexpr MessageFacts kFacts{.type = 3284, .name = "delete a camera detection area"};
    int32_t channel;
    int32_t area_id;
};
static_assert(sizeof(detect_area_delete_msg) == 8);

// ---- Camera schedules ---------------------------------------------------------------------------

// A channel's weekly schedule kept by its camera (27716 bytes).
struct camera_schedule_record {
    int32_t channel;
    schedule_record schedule;
};
static_assert(sizeof(camera_schedule_record) == 27716);

// One plan of the exposure schedule: a schedule plan with its exposure time and gain level.
struct exposure_plan {
    char start[32];
    char end[32];
    int32_t action;
    int32_t exposure_time;
    int32_t gain_level;
};
static_assert(sizeof(exposure_plan) == 76);

// A channel's exposure schedule (29188 bytes): 8 days of 48 plans.
struct exposure_schedule_record {
    int32_t channel;
    exposure_plan plans[8][48];
};
static_assert(sizeof(exposure_schedule_record) == 29188);

struct camera_schedule_a_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3273, .reply = 8273, .name = "query camera schedule A"};
    using reply_record = camera_schedule_record;
    int32_t channel;
};
struct exposure_schedule_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3275, .reply = 8275, .name = "query camera exposure schedule"};
    using reply_record = exposure_schedule_record;
    int32_t channel;
};
struct camera_schedule_c_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3277, .reply = 8277, .name = "query camera schedule C"};
    using reply_record = camera_schedule_record;
    int32_t channel;
};
// Sent without waiting.
struct camera_schedule_a_set_msg {
    static constexpr MessageFacts kFacts{.type = 3281, .name = "set camera schedule A"};
    camera_schedule_record schedule;
};
struct exposure_schedule_set_msg {
    static constexpr MessageFacts kFacts{.type = 3282, .name = "set camera exposure schedule"};
    exposure_schedule_record schedule;
};
struct camera_schedule_c_set_msg {
    static constexpr MessageFacts kFacts{.type = 3283, .name = "set camera schedule C"};
    camera_schedule_record schedule;
};
static_assert(sizeof(camera_schedule_a_set_msg) == 27716);
static_assert(sizeof(exposure_schedule_set_msg) == 29188);
static_assert(sizeof(camera_schedule_c_set_msg) == 27716);

// ---- Camera event schedule ----------------------------------------------------------------------

// A camera's detection event (reply 8358, 28040 bytes): values, the detection map mask text and
// the effective schedule (camera form).
struct ipc_event_schedule_record {
    int32_t channel;
    int32_t enable;
    int32_t sensitivity;
    int32_t is_nt_platform;
    char map_mask[312];
    schedule_record effective;
};
static_assert(sizeof(ipc_event_schedule_record) == 28040);
static_assert(offsetof(ipc_event_schedule_record, effective) == 328);

struct ipc_event_schedule_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3358, .reply = 8358, .name = "query a camera event schedule"};
    using reply_record = ipc_event_schedule_record;
    int32_t channel;
};
static_assert(sizeof(ipc_event_schedule_query_msg) == 4);

// Sets it and copies it to the channels of the mask; the reply is a result.
struct ipc_event_schedule_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 3366, .reply = 8366, .name = "set a camera event schedule"};
    uint64_t copy_mask;
    ipc_event_schedule_record event;
};
static_assert(sizeof(ipc_event_schedule_set_msg) == 28048);

// ---- Camera log, recording days -----------------------------------------------------------------

// Reads a camera's log; the reply is the log text (one-byte records).
struct ipc_log_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3360, .reply = 8360, .polls = kWait120s, .name = "query a camera log"};
    using reply_record = char;
    int32_t channel;
    int32_t main_type;
    int32_t sub_type;
    char time[64];
};
static_assert(sizeof(ipc_log_query_msg) == 76);

inline constexpr int kMonthDays = 31;

// Reply 8493 (132 bytes): day n + 1 of the month has recordings when days[n] is not 0.
struct record_days_record {
    int32_t channel;
    int32_t days[kMonthDays];
    int32_t reserved;
};
static_assert(sizeof(record_days_record) == 132);

struct record_month {
    int32_t year;
    int32_t month;  // 1 to 12
};
static_assert(sizeof(record_month) == 8);

// The days of a month that hold recordings of the selected channels.
struct record_days_msg {
    static constexpr MessageFacts kFacts{
        .type = 3493, .reply = 8493, .name = "query recording days"};
    using reply_record = record_days_record;
    int32_t stream;  // 1: the sub stream's recordings
    char channels[kSelectionTextSize];
    uint8_t padding[3];
    record_month month;
};
static_assert(sizeof(record_days_msg) == 80);
static_assert(offsetof(record_days_msg, month) == 72);

// Reply 8100 (36 bytes each): a day text of 31 characters, "0" for a day without recordings.
// No page of this recorder sends the query; the camera module still answers its reply.
struct record_days_text_record {
    int32_t channel;
    char days[32];
};
static_assert(sizeof(record_days_text_record) == 36);

struct record_days_text_msg {
    static constexpr MessageFacts kFacts{
        .type = 3100, .reply = 8100, .name = "query recording days as text"};
    using reply_record = record_days_text_record;
    int32_t channel;
};
static_assert(sizeof(record_days_text_msg) == 4);

// ---- Camera firmware upgrade --------------------------------------------------------------------

// An upgrade of the cameras of a mask: from the image uploaded ("/2078": file size, reset mask
// inverted: bit n set keeps channel n's settings) or online ("/2080": reset flag, image URL).
struct camera_upgrade_request {
    uint64_t channel_mask;
    uint64_t keep_mask;
    int32_t file_size;
    int32_t reset;
    char url[256];
};
static_assert(sizeof(camera_upgrade_request) == 280);

// Reply 8386 and 8379 (264 bytes): the mask being upgraded and each channel's status.
struct camera_upgrade_state_record {
    uint64_t channel_mask;
    int32_t status[64];
};
static_assert(sizeof(camera_upgrade_state_record) == 264);

// The reply is a result word.
struct cameras_upgrade_msg {
    static constexpr MessageFacts kFacts{
        .type = 3385, .reply = 8385, .name = "upgrade cameras from an image"};
    camera_upgrade_request upgrade;
};
static_assert(sizeof(cameras_upgrade_msg) == 280);

struct cameras_upgrade_state_msg {
    static constexpr MessageFacts kFacts{
        .type = 3386, .reply = 8386, .name = "camera upgrade state", .no_payload = true};
    using reply_record = camera_upgrade_state_record;
};

// The cameras download and apply their image; the reply comes when they are done (20 minutes).
struct cameras_upgrade_online_msg {
    static constexpr MessageFacts kFacts{
        .type = 3379, .reply = 8379, .polls = kWait1200s, .name = "upgrade cameras online"};
    using reply_record = camera_upgrade_state_record;
    camera_upgrade_request upgrade;
};
static_assert(sizeof(cameras_upgrade_online_msg) == 280);

// Stops the upgrade (sent without waiting).
struct cameras_upgrade_stop_msg {
    static constexpr MessageFacts kFacts{.type = 3390, .name = "stop camera upgrade"};
    int32_t stop;
};
static_assert(sizeof(cameras_upgrade_stop_msg) == 4);

using camera_param_messages =
    MessageList<watermark_query_msg, watermark_set_msg, image_enhancement_query_msg,
                image_enhancement_set_msg, image_display_query_msg, image_display_set_msg,
                ipc_common_param_query_msg, gui_command_msg, chip_code_msg, motion_status_msg,
                channels_model_msg, camera_model_query_msg, event_stream_query_msg,
                event_stream_set_msg, lpr_night_mode_msg, audio_info_query_msg, audio_info_set_msg,
                ipc_system_info_msg, custom_param_msg, auto_tracking_query_msg,
                auto_tracking_set_msg, day_night_query_msg, day_night_set_msg,
                detect_areas_query_msg, detect_areas_set_msg, detect_area_delete_msg,
                camera_schedule_a_query_msg, exposure_schedule_query_msg,
                camera_schedule_c_query_msg, camera_schedule_a_set_msg, exposure_schedule_set_msg,
                camera_schedule_c_set_msg, ipc_event_schedule_query_msg, ipc_event_schedule_set_msg,
                ipc_log_query_msg, record_days_msg, record_days_text_msg, cameras_upgrade_msg,
                cameras_upgrade_state_msg, cameras_upgrade_online_msg, cameras_upgrade_stop_msg>;
