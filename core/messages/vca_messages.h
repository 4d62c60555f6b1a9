// Messages of the smart events (VCA) of the cameras: the detection settings the daemon relays to
// a camera (regions, lines, counting lines, left and removed objects, analysis settings), the
// camera's support, the people counter's reset, and the notice that a channel's smart-event
// actions changed. Little-endian int32 unless said otherwise; texts NUL-terminated in their
// fields (a camera's texts are read up to their field's end).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"

inline constexpr int kVcaRegionGridBytes = 300;  // the detection grid as text
inline constexpr int kVcaPolygonBytes = 64;      // "x1,x2,..." of a polygon, as text
inline constexpr int kVcaCopyBytes = 65;         // "0"/"1" per channel, the copy targets
inline constexpr int kVcaRegionEntries = 4;      // the regions of a multi-region camera
inline constexpr int kVcaPolygons = 5;           // polygons of one region
inline constexpr int kVcaLines = 4;              // crossing lines and counting lines
inline constexpr int kVcaScheduleBytes = 27712;  // a weekly schedule record

// A query of one channel's camera.
struct vca_channel_query {
    int32_t channel;
};
static_assert(sizeof(vca_channel_query) == 4);

// ---- Regions: entrance, exit, advanced motion, tamper, loitering, human detection ----------

// One polygon of a region.
struct vca_polygon {
    uint8_t reserved[4];
    char x[kVcaPolygonBytes];
    char y[kVcaPolygonBytes];
    uint8_t reserved2[60];
};
static_assert(sizeof(vca_polygon) == 192);

// One region of a multi-region camera.
struct vca_region_entry {
    int32_t enable;
    uint8_t reserved[4];
    int32_t time;
    int32_t obj_type;
    vca_polygon polygons[kVcaPolygons];
};
static_assert(sizeof(vca_region_entry) == 976);

// A region event's detection settings (events 0, 1, 2, 3, 5, 6; a tamper camera reads only
// the channel, enable and sensitivity; "size" is loitering's, "tracks" human detection's).
struct vca_region_record {
    int32_t channel;
    int32_t enable;
    uint8_t reserved[16];
    int32_t sensitivity;
    uint8_t reserved2[12];
    char region[kVcaRegionGridBytes];
    int32_t time;  // advanced motion's ignore time, loitering's time
    int32_t objtype;
    char polygon_x[kVcaPolygonBytes];
    char polygon_y[kVcaPolygonBytes];
    char copy_channels[kVcaCopyBytes];
    uint8_t pad[3];
    int32_t region_type;
    int32_t region_scene;
    vca_region_entry regions[kVcaRegionEntries];
    uint8_t reserved3[4];
    int32_t size;
    int32_t tracks;
    uint8_t reserved4[12];
};
static_assert(sizeof(vca_region_record) == 4480);
static_assert(offsetof(vca_region_record, sensitivity) == 24);
static_assert(offsetof(vca_region_record, region) == 40);
static_assert(offsetof(vca_region_record, time) == 340);
static_assert(offsetof(vca_region_record, polygon_x) == 348);
static_assert(offsetof(vca_region_record, copy_channels) == 476);
static_assert(offsetof(vca_region_record, region_type) == 544);
static_assert(offsetof(vca_region_record, regions) == 552);
static_assert(offsetof(vca_region_record, size) == 4460);

// ---- Line crossing --------------------------------------------------------------------------

// One crossing line in camera coordinates.
struct vca_line {
    int32_t start_x;
    int32_t start_y;
    int32_t end_x;
    int32_t end_y;
    int32_t direction;
    int32_t reserved[26];
};
static_assert(sizeof(vca_line) == 124);

// The line-crossing settings; width and height are the camera's picture (0 in a set).
struct vca_line_record {
    int32_t channel;
    int32_t enable;
    int32_t width;
    int32_t height;
    vca_line lines[kVcaLines];
    int32_t objtype;
    char copy_channels[kVcaCopyBytes];
    uint8_t reserved[31];
};
static_assert(sizeof(vca_line_record) == 612);
static_assert(offsetof(vca_line_record, lines) == 16);
static_assert(offsetof(vca_line_record, objtype) == 512);
static_assert(offsetof(vca_line_record, copy_channels) == 516);

// ---- Analysis settings ----------------------------------------------------------------------

// A rectangle in camera coordinates.
struct vca_rect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
static_assert(sizeof(vca_rect) == 16);

struct vca_settings_record {
    int32_t channel;
    int32_t vca_type;
    int32_t fps;
    int32_t mode;
    int32_t installation;
    int32_t analysis;
    int32_t width;
    int32_t height;
    vca_rect min_rect;
    vca_rect max_rect;
};
static_assert(sizeof(vca_settings_record) == 64);
static_assert(offsetof(vca_settings_record, min_rect) == 32);

// ---- Left and removed objects ---------------------------------------------------------------

struct vca_leftremove_entry {
    int32_t left_enable;
    int32_t remove_enable;
    uint8_t reserved[8];
    vca_polygon polygons[kVcaPolygons];
};
static_assert(sizeof(vca_leftremove_entry) == 976);

struct vca_leftremove_record {
    int32_t channel;
    int32_t left_enable;
    int32_t remove_enable;
    int32_t min_time;
    int32_t sensitivity;
    char region[kVcaRegionGridBytes];
    char polygon_x[kVcaPolygonBytes];
    char polygon_y[kVcaPolygonBytes];
    char copy_channels[kVcaCopyBytes];
    uint8_t pad[3];
    int32_t region_type;
    int32_t region_scene;
    vca_leftremove_entry regions[kVcaRegionEntries];
    uint8_t reserved[40];
};
static_assert(sizeof(vca_leftremove_record) == 4468);
static_assert(offsetof(vca_leftremove_record, region) == 20);
static_assert(offsetof(vca_leftremove_record, copy_channels) == 448);
static_assert(offsetof(vca_leftremove_record, region_type) == 516);
static_assert(offsetof(vca_leftremove_record, regions) == 524);

// ---- People counting ------------------------------------------------------------------------

// One counting line: four flag bytes, its points in camera coordinates, the weekly reset time,
// its alarm and four alarm thresholds.
struct vca_count_line {
    uint8_t enable;
    uint8_t auto_reset_enable;
    uint8_t direction;
    uint8_t show_count_enable;
    int32_t start_x;
    int32_t start_y;
    int32_t stop_x;
    int32_t stop_y;
    int32_t auto_reset_weekday;
    int32_t auto_reset_hour;
    int32_t auto_reset_min;
    int32_t auto_reset_sec;
    int32_t alarm_enable;
    int32_t alarm_thresholds[4];
};
static_assert(sizeof(vca_count_line) == 56);

struct vca_people_record {
    int32_t channel;
    int32_t width;
    int32_t height;
    int32_t osd_enable;
    int32_t osd_font_size;
    int32_t osd_text_pos;
    int32_t sensitivity;
    uint8_t osd_type;
    uint8_t pad[3];
    int32_t line_count;
    int32_t trigger_type;
    int32_t trigger_enable;
    int32_t total_alarm_enable;
    int32_t total_alarm_thresholds[4];
    vca_count_line lines[kVcaLines];
    uint8_t effective[kVcaScheduleBytes];  // a weekly schedule, the camera form: days 0 to 6
    char copy_channels[kVcaCopyBytes];
    uint8_t reserved[7];
};
static_assert(sizeof(vca_people_record) == 28072);
static_assert(offsetof(vca_people_record, osd_type) == 28);
static_assert(offsetof(vca_people_record, line_count) == 32);
static_assert(offsetof(vca_people_record, total_alarm_thresholds) == 48);
static_assert(offsetof(vca_people_record, lines) == 64);
static_assert(offsetof(vca_people_record, effective) == 288);
static_assert(offsetof(vca_people_record, copy_channels) == 28000);

// ---- Support --------------------------------------------------------------------------------

struct vca_support_reply {
    int32_t first;
    int32_t support;
    int32_t type;
    uint8_t reserved[32];
};
static_assert(sizeof(vca_support_reply) == 44);

// ---- The second form (newer cameras) --------------------------------------------------------

struct ipc_vca_line {
    int32_t enable;
    int32_t objtype;
    int32_t direction;
    int32_t start_x;
    int32_t start_y;
    int32_t end_x;
    int32_t end_y;
    int32_t reserved;
};
static_assert(sizeof(ipc_vca_line) == 32);

struct ipc_vca_line_record {
    int32_t channel;
    int32_t width;
    int32_t height;
    int32_t sensitivity;
    int32_t enable;
    int32_t objtype;
    int32_t line_type;
    int32_t line_scene;
    ipc_vca_line lines[kVcaLines];
    char copy_channels[kVcaCopyBytes];
    uint8_t reserved[403];
};
static_assert(sizeof(ipc_vca_line_record) == 628);
static_assert(offsetof(ipc_vca_line_record, lines) == 32);
static_assert(offsetof(ipc_vca_line_record, copy_channels) == 160);

struct ipc_vca_settings_record {
    vca_settings_record settings;
    char copy_channels[kVcaCopyBytes];
    uint8_t reserved[227];
};
static_assert(sizeof(ipc_vca_settings_record) == 356);

// ---- The messages ---------------------------------------------------------------------------

#define VCA_QUERY(Msg, msg_type, reply_type, Record, label)        \
    struct Msg : vca_channel_query {                               \
        static constexpr MessageFacts kFacts{                      \
            .type = msg_type, .reply = reply_type, .name = label}; \
        using reply_record = Record;                               \
    };                                                             \
    static_assert(sizeof(Msg) == 4);
#define VCA_SET(Msg, msg_type, reply_type, Record, label)          \
    struct Msg : Record {                                          \
        static constexpr MessageFacts kFacts{                      \
            .type = msg_type, .reply = reply_type, .name = label}; \
    };                                                             \
    static_assert(sizeof(Msg) == sizeof(Record));

VCA_QUERY(vca_entrance_query_msg, 3237, 8237, vca_region_record, "query region entrance")
VCA_QUERY(vca_exit_query_msg, 3238, 8238, vca_region_record, "query region exit")
VCA_QUERY(vca_motion_query_msg, 3239, 8239, vca_region_record, "query advanced motion")
VCA_QUERY(vca_tamper_query_msg, 3240, 8240, vca_region_record, "query tamper detection")
VCA_QUERY(vca_line_query_msg, 3241, 8241, vca_line_record, "query line crossing")
VCA_QUERY(vca_loitering_query_msg, 3242, 8242, vca_region_record, "query loitering")
VCA_QUERY(vca_human_query_msg, 3243, 8243, vca_region_record, "query human detection")
VCA_QUERY(vca_people_query_msg, 3253, 8253, vca_people_record, "query people counting")
VCA_QUERY(vca_leftremove_query_msg, 3268, 8268, vca_leftremove_record,
          "query left and removed objects")
VCA_QUERY(vca_support_query_msg, 3257, 8257, vca_support_reply, "query smart-event support")
VCA_QUERY(ipc_vca_line_query_msg, 1209, 6209, ipc_vca_line_record,
          "query line crossing (second form)")
VCA_QUERY(ipc_vca_settings_query_msg, 1211, 6211, ipc_vca_settings_record,
          "query analysis settings (second form)")

// The analysis settings take up to two minutes to read.
struct vca_settings_query_msg : vca_channel_query {
    static constexpr MessageFacts kFacts{
        .type = 3259, .reply = 8259, .polls = kWait120s, .name = "query analysis settings"};
    using reply_record = vca_settings_record;
};
static_assert(sizeof(vca_settings_query_msg) == 4);

// Setters: the record; the reply is a status word (0 done).
VCA_SET(vca_entrance_set_msg, 3244, 8244, vca_region_record, "set region entrance")
VCA_SET(vca_exit_set_msg, 3245, 8245, vca_region_record, "set region exit")
VCA_SET(vca_motion_set_msg, 3246, 8246, vca_region_record, "set advanced motion")
VCA_SET(vca_tamper_set_msg, 3247, 8247, vca_region_record, "set tamper detection")
VCA_SET(vca_line_set_msg, 3248, 8248, vca_line_record, "set line crossing")
VCA_SET(vca_loitering_set_msg, 3249, 8249, vca_region_record, "set loitering")
VCA_SET(vca_human_set_msg, 3250, 8250, vca_region_record, "set human detection")
VCA_SET(vca_people_set_msg, 3254, 8254, vca_people_record, "set people counting")
VCA_SET(vca_settings_set_msg, 3260, 8260, vca_settings_record, "set analysis settings")
VCA_SET(vca_leftremove_set_msg, 3269, 8269, vca_leftremove_record, "set left and removed objects")
VCA_SET(ipc_vca_line_set_msg, 1210, 6210, ipc_vca_line_record, "set line crossing (second form)")
VCA_SET(ipc_vca_settings_set_msg, 1212, 6212, ipc_vca_settings_record,
        "set analysis settings (second form)")
#undef VCA_QUERY
#undef VCA_SET

// Resets a camera's people counter: {channel, 0, 0, line, reset the database}.
struct vca_people_clear_msg {
    static constexpr MessageFacts kFacts{
        .type = 3261, .reply = 8261, .name = "clear the people count"};
    int32_t channel;
    int32_t zero[2];
    int32_t line;
    int32_t reset_db;
};
static_assert(sizeof(vca_people_clear_msg) == 20);

// The smart-event actions of the masked channels changed.
struct smart_event_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1412, .name = "smart events changed"};
    uint64_t mask;
};
static_assert(sizeof(smart_event_changed_msg) == 8);

using vca_messages = MessageList<
    vca_entrance_query_msg, vca_exit_query_msg, vca_motion_query_msg, vca_tamper_query_msg,
    vca_line_query_msg, vca_loitering_query_msg, vca_human_query_msg, vca_people_query_msg,
    vca_leftremove_query_msg, vca_support_query_msg, vca_settings_query_msg, ipc_vca_line_query_msg,
    ipc_vca_settings_query_msg, vca_entrance_set_msg, vca_exit_set_msg, vca_motion_set_msg,
    vca_tamper_set_msg, vca_line_set_msg, vca_loitering_set_msg, vca_human_set_msg,
    vca_people_set_msg, vca_settings_set_msg, vca_leftremove_set_msg, ipc_vca_line_set_msg,
    ipc_vca_settings_set_msg, vca_people_clear_msg, smart_event_changed_msg>;
