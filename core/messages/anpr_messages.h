// Messages of number-plate recognition: the camera's recognition settings, its plate-format
// wildcards, its zoom state and support, and the action settings of a plate list changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"

inline constexpr int kAnprRegions = 64;
inline constexpr int kAnprRois = 4;
inline constexpr int kAnprPresets = 4;
inline constexpr int kAnprPolygons = 4;
inline constexpr int kAnprWildcards = 9;

// One area of interest of a camera's recognition: a name and its corners.
struct anpr_roi {
    char name[64];
    int32_t start_x;
    int32_t start_y;
    int32_t end_x;
    int32_t end_y;
};
static_assert(sizeof(anpr_roi) == 80);

// One detection polygon: a name and the polygon's X and Y lists as text.
struct anpr_polygon {
    char name[64];
    char polygon_x[64];
    char polygon_y[64];
};
static_assert(sizeof(anpr_polygon) == 192);

// A camera's recognition settings (set 3290, reply 8289). Texts need not end in a NUL in a reply.
struct anpr_settings {
    int32_t chnid;
    int32_t enable;
    int32_t resolution_width;
    int32_t resolution_height;
    int32_t area_x;
    int32_t area_y;
    int32_t area_width;
    int32_t area_height;
    int32_t day_night_mode_enable;
    int32_t scene;
    int32_t direction_enable;
    int32_t region_enable;
    int32_t roiid_enable;
    int32_t process_mode;
    int32_t repeat_check_time_value;
    int32_t repeat_check_time_unit;
    int32_t post_enable;
    int32_t post_type;
    int32_t post_tcp_port;
    char post_http_user[64];
    char post_http_password[64];
    char post_http_url[512];
    int32_t confidence;
    char region[kAnprRegions][32];
    char cur_area[32];
    int32_t in_night_mode;
    int32_t platecolor_enable;
    int32_t vehicletype_enable;
    int32_t vehiclecolor_enable;
    anpr_roi roi[kAnprRois];
    anpr_roi preset[kAnprPresets][kAnprRois];
    uint8_t reserved[264];
    int32_t night_mode_enable;
    int32_t night_mode_level;
    int32_t night_mode_starthour;
    int32_t night_mode_startminute;
    int32_t night_mode_stophour;
    int32_t night_mode_stopminute;
    int32_t night_mode_effective_mode;
    int32_t json_support;
    int32_t ir_led_external_support;
    int32_t vehicle_enhancement;
    int32_t vehicle_brand_enable;
    anpr_polygon normal_polygons[kAnprPolygons];
    int32_t ai_type;
};
static_assert(sizeof(anpr_settings) == 5496);
static_assert(offsetof(anpr_settings, post_http_user) == 76);
static_assert(offsetof(anpr_settings, confidence) == 716);
static_assert(offsetof(anpr_settings, region) == 720);
static_assert(offsetof(anpr_settings, cur_area) == 2768);
static_assert(offsetof(anpr_settings, roi) == 2816);
static_assert(offsetof(anpr_settings, preset) == 3136);
static_assert(offsetof(anpr_settings, reserved) == 4416);
static_assert(offsetof(anpr_settings, night_mode_enable) == 4680);
static_assert(offsetof(anpr_settings, json_support) == 4708);
static_assert(offsetof(anpr_settings, normal_polygons) == 4724);
static_assert(offsetof(anpr_settings, ai_type) == 5492);

// Asks for a camera's recognition settings.
struct anpr_settings_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3289, .reply = 8289, .name = "query number-plate recognition settings"};
    using reply_record = anpr_settings;
    int32_t chnid;
};
static_assert(sizeof(anpr_settings_query_msg) == 4);

// Sets a camera's recognition settings; the reply is a status (0 done).
struct anpr_settings_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 3290, .reply = 8290, .name = "set number-plate recognition settings"};
    anpr_settings settings;
};
static_assert(sizeof(anpr_settings_set_msg) == 5496);

// What a camera supports of recognition (reply 8293).
struct anpr_support {
    int32_t chnid;
    int32_t vca_support;
    int32_t vca_version;
};
static_assert(sizeof(anpr_support) == 12);

// Asks whether a camera recognises plates.
struct anpr_support_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3293, .reply = 8293, .name = "query number-plate recognition support"};
    using reply_record = anpr_support;
    int32_t chnid;
};
static_assert(sizeof(anpr_support_query_msg) == 4);

// A camera's zoom state (reply 6215).
struct ipc_zoom_state {
    int32_t chnid;
    int32_t state;
    int32_t zoom_number;
};
static_assert(sizeof(ipc_zoom_state) == 12);

// Asks for a camera's zoom state.
struct ipc_zoom_state_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 1215, .reply = 6215, .name = "query the camera zoom state"};
    using reply_record = ipc_zoom_state;
    int32_t chnid;
};
static_assert(sizeof(ipc_zoom_state_query_msg) == 4);

// The nine plate formats of a camera: on/off, character count and format text of each.
struct anpr_wildcard_table {
    int32_t enable[kAnprWildcards];
    int32_t cr_count[kAnprWildcards];
    char format[kAnprWildcards][16];
};
static_assert(sizeof(anpr_wildcard_table) == 216);

// A camera's plate-format wildcards (set 1208, reply 6207).
struct anpr_wildcards {
    int32_t chnid;
    int32_t filter;
    anpr_wildcard_table table;
    int32_t max_plate_char_num;
};
static_assert(sizeof(anpr_wildcards) == 228);
static_assert(offsetof(anpr_wildcards, table) == 8);
static_assert(offsetof(anpr_wildcards, max_plate_char_num) == 224);

// Asks for a camera's plate-format wildcards.
struct anpr_wildcards_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 1207, .reply = 6207, .name = "query the plate-format wildcards"};
    using reply_record = anpr_wildcards;
    int32_t chnid;
};
static_assert(sizeof(anpr_wildcards_query_msg) == 4);

// Sets a camera's plate-format wildcards; the reply is a status (0 done). The settings page
// sends it along without waiting.
struct anpr_wildcards_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 1208, .reply = 6208, .name = "set the plate-format wildcards"};
    anpr_wildcards wildcards;
};
static_assert(sizeof(anpr_wildcards_set_msg) == 228);

// The action settings of a channel's plate list (mode -1..2) changed.
struct anpr_actions_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1416, .name = "plate list actions changed"};
    int32_t chnid;
    int32_t mode;
};
static_assert(sizeof(anpr_actions_changed_msg) == 8);

using anpr_messages =
    MessageList<anpr_settings_query_msg, anpr_settings_set_msg, anpr_support_query_msg,
                ipc_zoom_state_query_msg, anpr_wildcards_query_msg, anpr_wildcards_set_msg,
                anpr_actions_changed_msg>;
