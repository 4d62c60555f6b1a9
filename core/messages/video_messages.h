// Messages of video analytics and events: motion detection, its dialog and its copies, the
// video-loss actions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"

inline constexpr int kMotionTableBytes = 300;  // the motion grid as the cameras take it
inline constexpr int kChannelListEntries = 64;

// The motion settings of a channel changed.
struct motion_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1403, .name = "motion changed"};
    int32_t channel;
};
static_assert(sizeof(motion_changed_msg) == 4);

// Sets a camera's motion grid and sensitivity.
struct motion_map_set_msg {
    static constexpr MessageFacts kFacts{.type = 3207, .name = "set the motion map"};
    int32_t zero;
    char table[kMotionTableBytes];
    int32_t sensitivity;
    int32_t channel;
    uint8_t reserved[28];
};
static_assert(sizeof(motion_map_set_msg) == 340);
static_assert(offsetof(motion_map_set_msg, sensitivity) == 304);

// One record of the camera's live motion map (reply 8206).
struct motion_map_reply {
    int32_t enable;
    char map[kMotionTableBytes];
    int32_t sensitivity;
    int32_t channel;
    int32_t result;
    int32_t model_type;
    int32_t fish_display;
    int32_t fish_transfer;
    int32_t fish_install;
    int32_t ai_enable;
    int32_t reserved;
};
static_assert(sizeof(motion_map_reply) == 340);
static_assert(offsetof(motion_map_reply, ai_enable) == 332);

// Asks for a camera's live motion map.
struct motion_map_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3206, .reply = 8206, .name = "query the motion map"};
    using reply_record = motion_map_reply;
    int32_t channel;
};
static_assert(sizeof(motion_map_query_msg) == 4);

// Smart motion on or off for a channel (and the channels of the list).
struct smart_motion_switch_msg {
    static constexpr MessageFacts kFacts{.type = 3212, .name = "smart motion switch"};
    int32_t channel;
    int32_t enable;
    int32_t list[kChannelListEntries];
    int32_t count;
};
static_assert(sizeof(smart_motion_switch_msg) == 268);

// One day of the smart-motion schedule: four time slots {start hour, start minute, end hour,
// end minute}.
struct smart_motion_day {
    uint8_t reserved[64];
    int32_t day;
    int32_t enable;
    int32_t slots[4][4];
};
static_assert(sizeof(smart_motion_day) == 136);

// The smart-motion schedule of a channel (3209) or of the copy targets (3252): days 0 to 6.
struct smart_motion_schedule {
    int32_t channel;
    smart_motion_day days[7];
    int32_t list[kChannelListEntries];
    int32_t count;
};
static_assert(sizeof(smart_motion_schedule) == 1216);
static_assert(offsetof(smart_motion_schedule, list) == 956);

struct smart_motion_schedule_msg : smart_motion_schedule {
    static constexpr MessageFacts kFacts{.type = 3209, .name = "smart motion schedule"};
};
struct smart_motion_schedule_copy_msg : smart_motion_schedule {
    static constexpr MessageFacts kFacts{.type = 3252, .name = "smart motion schedule copy"};
};
static_assert(sizeof(smart_motion_schedule_msg) == 1216);
static_assert(sizeof(smart_motion_schedule_copy_msg) == 1216);

// The camera-side values of a saved motion dialog and the channels it is copied to.
struct motion_dialog_msg {
    static constexpr MessageFacts kFacts{.type = 3251, .name = "motion dialog"};
    char table[kMotionTableBytes];
    int32_t sensitivity;
    int32_t channel;
    int32_t smart_motion;
    int32_t list[kChannelListEntries];
    int32_t count;
    int32_t enable_ai;
    int32_t detection;
};
static_assert(sizeof(motion_dialog_msg) == 580);
static_assert(offsetof(motion_dialog_msg, list) == 312);

// The channels a motion dialog was copied to.
struct motion_copy_msg {
    static constexpr MessageFacts kFacts{.type = 1410, .name = "motion copied"};
    uint64_t mask;
};
static_assert(sizeof(motion_copy_msg) == 8);

// The video-loss settings of the masked channels changed.
struct video_loss_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1414, .name = "video loss changed"};
    uint64_t mask;
};
static_assert(sizeof(video_loss_changed_msg) == 8);

// The video-loss settings of one channel changed.
struct video_loss_channel_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1402, .name = "video loss of a channel changed"};
    int32_t channel;
};
static_assert(sizeof(video_loss_channel_changed_msg) == 4);

// ---- Alarm inputs and audio alarms of the cameras
// ------------------------------------------------

// A camera's alarm input as the camera reports it (reply 8213).
struct camera_io_reply {
    int32_t reserved;
    int32_t channel;
    int32_t enable;
    int32_t type;
    int32_t tri_actions;
    uint8_t reserved2[4];
    char tri_channels[68];  // no NUL guaranteed
};
static_assert(sizeof(camera_io_reply) == 92);

// A camera's audio (volume) alarm as the camera reports it (reply 8215).
struct camera_volume_reply {
    int32_t reserved;
    int32_t channel;
    int32_t enable;
    int32_t type;
    int32_t volume;
    int32_t duration;
    int32_t on_event;
    int32_t off_event;
    int32_t ongoing_event;
    int32_t tri_actions;
    uint8_t reserved2[4];
    char tri_channels[68];  // no NUL guaranteed
};
static_assert(sizeof(camera_volume_reply) == 112);
static_assert(offsetof(camera_volume_reply, tri_channels) == 44);

struct camera_io_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3213, .reply = 8213, .name = "query a camera alarm input"};
    using reply_record = camera_io_reply;
    int32_t channel;
};
static_assert(sizeof(camera_io_query_msg) == 4);

struct camera_volume_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3215, .reply = 8215, .name = "query a camera audio alarm"};
    using reply_record = camera_volume_reply;
    int32_t channel;
};
static_assert(sizeof(camera_volume_query_msg) == 4);

// Applies a camera's alarm input.
struct camera_io_set_msg {
    static constexpr MessageFacts kFacts{.type = 3214, .name = "set a camera alarm input"};
    int32_t channel;
    int32_t enable;
    int32_t type;
};
static_assert(sizeof(camera_io_set_msg) == 12);

// Applies a camera's audio alarm.
struct camera_volume_set_msg {
    static constexpr MessageFacts kFacts{.type = 3216, .name = "set a camera audio alarm"};
    int32_t channel;
    int32_t enable;
    int32_t type;
    int32_t volume;
    int32_t duration;
    int32_t on_event;
    int32_t off_event;
    int32_t ongoing_event;
};
static_assert(sizeof(camera_volume_set_msg) == 32);

// ---- System exceptions
// ----------------------------------------------------------------------------

// The exception actions changed.
struct exceptions_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 2104, .name = "exception actions changed", .no_payload = true};
};
// The HTTP notifications of the exceptions changed.
struct exception_http_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 3394, .name = "exception HTTP notifications changed", .no_payload = true};
};

// ---- OSD and privacy masks ----------------------------------------------------------------------

// The recorder's OSD of a channel changed: {channel, 1, 0}.
struct osd_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1007, .name = "OSD changed"};
    int32_t channel;
    int32_t changed;
    int32_t reserved;
};
static_assert(sizeof(osd_changed_msg) == 12);

inline constexpr int kOsdTextBytes = 256;

// A camera's own OSD configuration (set 3210, reply 8211): in a reply, channel >= 0 means the
// camera answered; the request kind is the last word.
struct camera_osd_config {
    int32_t channel;
    int32_t enable_text;
    char text_name[kOsdTextBytes];
    int32_t textpos;
    int32_t enable_date;
    int32_t datepos;
    int32_t dateformat;
    int32_t font_size;
    int32_t enable_text_sub;
    char text_name_sub[kOsdTextBytes];
    int32_t textpos_sub;
    int32_t enable_date_sub;
    int32_t datepos_sub;
    int32_t dateformat_sub;
    int32_t font_size_sub;
    uint8_t reserved[280];
    int32_t type;
};
static_assert(sizeof(camera_osd_config) == 848);
static_assert(offsetof(camera_osd_config, enable_text_sub) == 284);
static_assert(offsetof(camera_osd_config, text_name_sub) == 288);
static_assert(offsetof(camera_osd_config, font_size_sub) == 560);
static_assert(offsetof(camera_osd_config, type) == 844);

// Asks for a camera's OSD configuration.
struct osd_config_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3211, .reply = 8211, .name = "query the camera OSD"};
    using reply_record = camera_osd_config;
    int32_t channel;
};
static_assert(sizeof(osd_config_query_msg) == 4);

// Sets a camera's OSD configuration; the reply is a status (0 done, -1 not supported).
struct osd_config_set_msg {
    static constexpr MessageFacts kFacts{.type = 3210, .reply = 8210, .name = "set the camera OSD"};
    camera_osd_config config;
};
static_assert(sizeof(osd_config_set_msg) == 848);

inline constexpr int kCameraMaskAreas = 28;

// One privacy-mask or mosaic area of a camera.
struct camera_mask_area {
    int32_t area_id;
    int32_t enable;
    int32_t start_x;
    int32_t start_y;
    int32_t area_width;
    int32_t area_height;
    int32_t fill_color;
    int32_t ratio;
    char name[64];
};
static_assert(sizeof(camera_mask_area) == 96);

// Sets the privacy masks of the flagged cameras ("1" per target channel).
struct privacy_mask_set_msg {
    static constexpr MessageFacts kFacts{.type = 2509, .name = "set camera privacy masks"};
    char channels[64];
    uint8_t reserved1[12];
    int32_t enable;
    int32_t num;
    int32_t cgi_sdk_flag;
    uint8_t reserved2[36];
    int32_t area_mask_enable;
    uint8_t reserved3[64];
    camera_mask_area areas[kCameraMaskAreas];
    int32_t mosaic_support;
    int32_t mosaic_num;
    uint64_t del_mask;
    uint8_t reserved4[8];
};
static_assert(sizeof(privacy_mask_set_msg) == 2904);
static_assert(offsetof(privacy_mask_set_msg, enable) == 76);
static_assert(offsetof(privacy_mask_set_msg, area_mask_enable) == 124);
static_assert(offsetof(privacy_mask_set_msg, areas) == 192);
static_assert(offsetof(privacy_mask_set_msg, mosaic_support) == 2880);
static_assert(offsetof(privacy_mask_set_msg, del_mask) == 2888);

// One record of a camera's privacy masks (reply 7502).
struct camera_privacy_masks {
    int32_t id;
    int32_t enable;
    int32_t num;
    int32_t cgi_sdk_flag;
    char sdk_version[32];
    int32_t max_ptz_zoom_ratio;
    int32_t area_enable;
    char color_list[64];
    camera_mask_area areas[kCameraMaskAreas];
    int32_t mosaic_support;
    int32_t mosaic_num;
    uint8_t reserved[8];
    int32_t color_support;
    int32_t max_mask_sum;
};
static_assert(sizeof(camera_privacy_masks) == 2832);
static_assert(offsetof(camera_privacy_masks, areas) == 120);
static_assert(offsetof(camera_privacy_masks, mosaic_support) == 2808);
static_assert(offsetof(camera_privacy_masks, max_mask_sum) == 2828);

// Asks for a camera's privacy masks.
struct privacy_mask_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 2502, .reply = 7502, .name = "query camera privacy masks"};
    using reply_record = camera_privacy_masks;
    int32_t channel;
};
static_assert(sizeof(privacy_mask_query_msg) == 4);

// Asks for a camera's model type (an int32).
struct ipc_model_type_msg {
    static constexpr MessageFacts kFacts{
        .type = 2503, .reply = 7503, .name = "query the camera model type"};
    int32_t channel;
};
static_assert(sizeof(ipc_model_type_msg) == 4);

// Deletes one privacy-mask area of a camera.
struct privacy_mask_delete_msg {
    static constexpr MessageFacts kFacts{.type = 2508, .name = "delete a camera privacy mask"};
    int32_t channel;
    int32_t area_id;
};
static_assert(sizeof(privacy_mask_delete_msg) == 8);

// Puts a camera's privacy mask in edit mode; the reply is a result word.
struct privacy_edit_msg {
    static constexpr MessageFacts kFacts{
        .type = 3353, .reply = 8353, .name = "edit a camera privacy mask"};
    int32_t channel;
    int32_t mask_id;
};
static_assert(sizeof(privacy_edit_msg) == 8);

// ---- Snapshots ----------------------------------------------------------------------------------

// The channels whose snapshot settings changed: channel[0..count).
struct snapshot_channels {
    int32_t channel[kChannelListEntries];
    int32_t count;
};
static_assert(sizeof(snapshot_channels) == 260);

// The snapshot parameters of the listed channels changed.
struct snapshot_params_changed_msg : snapshot_channels {
    static constexpr MessageFacts kFacts{.type = 1311, .name = "snapshot parameters changed"};
};
// The snapshot schedule of the listed channels changed.
struct snapshot_schedule_changed_msg : snapshot_channels {
    static constexpr MessageFacts kFacts{.type = 1312, .name = "snapshot schedule changed"};
};
static_assert(sizeof(snapshot_params_changed_msg) == 260);
static_assert(sizeof(snapshot_schedule_changed_msg) == 260);

// Starts (action 1) or stops (0) taking snapshots on the flagged channels.
struct snapshot_switch_msg {
    static constexpr MessageFacts kFacts{.type = 1313, .name = "start or stop snapshots"};
    int32_t action;
    int32_t flag[kChannelListEntries];
};
static_assert(sizeof(snapshot_switch_msg) == 260);

// ---- Fisheye cameras ----------------------------------------------------------------------------

// A fisheye camera's view: mounting, display and correction modes (result in replies only).
struct fisheye_mode {
    int32_t channel;
    int32_t mount;
    int32_t display;
    int32_t correct;
    int32_t result;
};
static_assert(sizeof(fisheye_mode) == 20);

// Asks for a fisheye camera's modes.
struct fisheye_mode_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3232, .reply = 8232, .name = "query the fisheye mode"};
    using reply_record = fisheye_mode;
    int32_t channel;
};
static_assert(sizeof(fisheye_mode_query_msg) == 4);

// Sets a fisheye camera's modes; the reply is a status (0 done).
struct fisheye_mode_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 3231, .reply = 8231, .name = "set the fisheye mode"};
    fisheye_mode mode;
};
static_assert(sizeof(fisheye_mode_set_msg) == 20);

// A camera to probe by address and credentials.
struct fisheye_camera {
    char ddns[64];
    char ipaddr[64];
    char username[64];
    char password[64];
    int32_t port;
};
static_assert(sizeof(fisheye_camera) == 260);

// What a probed camera supports (reply 8373).
struct fisheye_probe_reply {
    int32_t support;  // 1: a fisheye camera
    int32_t transfer;
    int32_t install;
    int32_t display;
    int32_t stream_count;
};
static_assert(sizeof(fisheye_probe_reply) == 20);

// Probes a camera before it is added.
struct fisheye_probe_msg {
    static constexpr MessageFacts kFacts{
        .type = 3373, .reply = 8373, .name = "probe a fisheye camera"};
    using reply_record = fisheye_probe_reply;
    fisheye_camera camera;
};
static_assert(sizeof(fisheye_probe_msg) == 260);

// Applies transfer, installation and display modes to a probed camera; the reply is a result.
struct fisheye_apply_msg {
    static constexpr MessageFacts kFacts{
        .type = 3374, .reply = 8374, .name = "apply fisheye modes"};
    fisheye_camera camera;
    int32_t transfer;
    int32_t install;
    int32_t display;
};
static_assert(sizeof(fisheye_apply_msg) == 272);
static_assert(offsetof(fisheye_apply_msg, transfer) == 260);

using video_messages = MessageList<
    motion_changed_msg, motion_map_set_msg, motion_map_query_msg, smart_motion_switch_msg,
    smart_motion_schedule_msg, smart_motion_schedule_copy_msg, motion_dialog_msg, motion_copy_msg,
    video_loss_changed_msg, osd_changed_msg, osd_config_query_msg, osd_config_set_msg,
    privacy_mask_set_msg, privacy_mask_query_msg, ipc_model_type_msg, privacy_mask_delete_msg,
    privacy_edit_msg, snapshot_params_changed_msg, snapshot_schedule_changed_msg,
    snapshot_switch_msg, fisheye_mode_query_msg, fisheye_mode_set_msg, fisheye_probe_msg,
    fisheye_apply_msg, video_loss_channel_changed_msg, camera_io_query_msg, camera_volume_query_msg,
    camera_io_set_msg, camera_volume_set_msg, exceptions_changed_msg, exception_http_changed_msg>;
