// The number-plate recognition pages' members: the actions of a channel's plate list ("/6179",
// "/6180"), the camera's recognition settings ("/6181", "/6182"), its support and zoom state
// ("/6186", "/6189"), its plate-format wildcards ("/6190", "/6191") and the plate lists
// ("/6183"-"/6185").
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/channel_mask.h"
#include "core/events/event_actions.h"
#include "core/events/field_limits.h"
#include "core/json_fields.h"
#include "core/messages/anpr_messages.h"
#include "core/relay.h"
#include "modules/video/fisheye_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::video {

namespace anpr_fields {

inline constexpr int kLastChannel = kChannelCount - 1;
// List modes: -1 overall (the effective schedule only), 0 block list, 1 allow list, 2 visitors.
inline constexpr int kOverallMode = -1;
inline constexpr int kLastMode = 2;
// A plate request names 1 to 10,000 plates.
inline constexpr int kMostPlates = 10000;

// ---- The actions of a plate list ---------------------------------------------------------------

// "/6179", "/6180": the channel (0..63) and the list mode (-1..2).
struct mode_request {
    int32_t chnid;
    int32_t mode;
};
inline constexpr std::array kModeRequest{
    JSON_INT_FIELD(mode_request, chnid, "chnid").required_in(0, kLastChannel),
    JSON_INT_FIELD(mode_request, mode, "mode").required_in(kOverallMode, kLastMode),
};

// Everything "/6179" answers about one list of one channel.
struct anpr_page {
    int32_t mode;
    event_action_record record;
    event_actions actions;
    int32_t audio_id_mask;
};

// The overall mode keeps its effective schedule only.
inline constexpr std::array kOverallPage{
    JSON_INT_FIELD(anpr_page, record.chnid, "chnid"),
    JSON_INT_FIELD(anpr_page, mode, "mode"),
    EVENT_PAGE_SCHEDULE(anpr_page, effective, "effective"),
};

inline constexpr std::array kListPage{
    JSON_INT_FIELD(anpr_page, record.chnid, "chnid"),
    JSON_INT_FIELD(anpr_page, mode, "mode"),
    JSON_INT_FIELD(anpr_page, record.enable, "enable"),
    JSON_INT_FIELD(anpr_page, record.tri_alarms, "triAlarms"),
    JSON_INT_FIELD(anpr_page, record.interval, "interval"),
    JSON_INT_FIELD(anpr_page, record.email_interval, "email_interval"),
    JSON_INT_FIELD(anpr_page, record.email_pic_enable, "email_pic_enable"),
    JSON_TEXT_FIELD(anpr_page, record.tri_channels_pic, "tri_channels_pic"),
    JSON_INT_FIELD(anpr_page, record.ptz_interval, "ptz_interval"),
    JSON_INT_FIELD(anpr_page, record.alarmout_interval, "alarmout_interval"),
    JSON_INT_FIELD(anpr_page, record.white_interval, "white_interval"),
    JSON_INT_FIELD(anpr_page, record.warning_light_interval, "warning_light_interval"),
    JSON_INT_FIELD(anpr_page, record.http_notification_interval, "http_notification_interval"),
    JSON_TEXT_FIELD(anpr_page, record.tri_channels, "triChannels"),
    EVENT_PAGE_SCHEDULE(anpr_page, audible, "audible"),
    EVENT_PAGE_SCHEDULE(anpr_page, email, "email"),
    EVENT_PAGE_SCHEDULE(anpr_page, ptz, "ptz"),
    EVENT_PAGE_SCHEDULE(anpr_page, effective, "effective"),
    EVENT_PAGE_ALARM_OUTPUTS(anpr_page, "triChnAlarms"),
    EVENT_PAGE_SCHEDULE(anpr_page, white, "white"),
    EVENT_PAGE_WHITE_PARAMS(anpr_page, "whiteInfo"),
    EVENT_PAGE_SCHEDULE(anpr_page, warning_light, "warningLight"),
    EVENT_PAGE_WARNING_LIGHT_PARAMS(anpr_page, "warningLightInfo"),
    EVENT_PAGE_SCHEDULE(anpr_page, http, "httpSche"),
    EVENT_PAGE_HTTP_PARAMS(anpr_page, "httpParams"),
    JSON_INT_FIELD(anpr_page, record.audio_id, "audioId"),
    JSON_INT_FIELD(anpr_page, audio_id_mask, "audioIdMask"),
    EVENT_PAGE_PTZ_MOVES(anpr_page, "ptzParams"),
};

// ---- The camera's recognition settings ----------------------------------------------------------

// Custom members of the settings: the 64 region names, the 4 areas of interest, the 4 presets of
// 4 areas and the 4 detection polygons (their texts bounded by their fields both ways).
json_object* encode_regions(const void* field);
int decode_regions(json_object* member, void* field);
json_object* encode_rois(const void* field);
int decode_rois(json_object* member, void* field);
json_object* encode_presets(const void* field);
int decode_presets(json_object* member, void* field);
json_object* encode_polygons(const void* field);
int decode_polygons(json_object* member, void* field);

#define ANPR_INT(field, key) JSON_INT_FIELD(anpr_settings, field, key)
#define ANPR_TEXT(field, key) JSON_TEXT_FIELD(anpr_settings, field, key)
#define ANPR_CUSTOM(field, key, codec) \
    JSON_CUSTOM_FIELD(anpr_settings, field, key, encode_##codec, decode_##codec)
// The settings as "/6181" answers them and "/6182" takes them, in the answer's order.
inline constexpr std::array kSettingsMembers{
    ANPR_INT(chnid, "chnid"),
    ANPR_INT(enable, "enable"),
    ANPR_INT(resolution_width, "resolution_width"),
    ANPR_INT(resolution_height, "resolution_height"),
    ANPR_INT(area_x, "area_x"),
    ANPR_INT(area_y, "area_y"),
    ANPR_INT(area_width, "area_width"),
    ANPR_INT(area_height, "area_height"),
    ANPR_INT(day_night_mode_enable, "day_night_mode_enable"),
    ANPR_INT(scene, "scene"),
    ANPR_INT(direction_enable, "direction_enable"),
    ANPR_INT(region_enable, "region_enable"),
    ANPR_INT(roiid_enable, "roiid_enable"),
    ANPR_INT(process_mode, "process_mode"),
    ANPR_INT(repeat_check_time_value, "repeat_check_time_value"),
    ANPR_INT(repeat_check_time_unit, "repeat_check_time_unit"),
    ANPR_INT(post_enable, "post_enable"),
    ANPR_INT(post_type, "post_type"),
    ANPR_INT(post_tcp_port, "post_tcp_port"),
    ANPR_TEXT(post_http_user, "post_http_user"),
    // The camera keeps this password, not the recorder: the page shows it and sends it back.
    ANPR_TEXT(post_http_password, "post_http_password"),
    ANPR_TEXT(post_http_url, "post_http_url"),
    ANPR_INT(confidence, "confidence"),
    ANPR_INT(night_mode_enable, "night_mode_enable"),
    ANPR_INT(night_mode_level, "night_mode_level"),
    ANPR_INT(night_mode_starthour, "night_mode_starthour"),
    ANPR_INT(night_mode_startminute, "night_mode_startminute"),
    ANPR_INT(night_mode_stophour, "night_mode_stophour"),
    ANPR_INT(night_mode_stopminute, "night_mode_stopminute"),
    ANPR_INT(night_mode_effective_mode, "night_mode_effective_mode"),
    ANPR_CUSTOM(region, "region", regions),
    ANPR_TEXT(cur_area, "cur_area"),
    ANPR_INT(in_night_mode, "in_night_mode"),
    ANPR_CUSTOM(roi, "roi", rois),
    ANPR_CUSTOM(preset, "preset", presets),
    ANPR_INT(platecolor_enable, "platecolorEnable"),
    ANPR_INT(vehicletype_enable, "vehicletypeEnable"),
    ANPR_INT(vehiclecolor_enable, "vehiclecolorEnable"),
    ANPR_INT(json_support, "jsonSupport"),
    ANPR_INT(ir_led_external_support, "irLedExternalSupport"),
    ANPR_INT(vehicle_enhancement, "vehicleEnhancement"),
    ANPR_INT(vehicle_brand_enable, "vehicleBrandEnable"),
    ANPR_INT(ai_type, "aitype"),
    ANPR_CUSTOM(normal_polygons, "normalPolygons", polygons),
};
#undef ANPR_INT
#undef ANPR_TEXT
#undef ANPR_CUSTOM

// "/6181", "/6186", "/6189", "/6190": {"chnid": 0..63}.
inline constexpr std::array kSettingsQuery{
    JSON_INT_FIELD(anpr_settings_query_msg, chnid, "chnid").required_in(0, kLastChannel),
};
inline constexpr std::array kSupportQuery{
    JSON_INT_FIELD(anpr_support_query_msg, chnid, "chnid").required_in(0, kLastChannel),
};
inline constexpr std::array kZoomQuery{
    JSON_INT_FIELD(ipc_zoom_state_query_msg, chnid, "chnid").required_in(0, kLastChannel),
};
inline constexpr std::array kWildcardsQuery{
    JSON_INT_FIELD(anpr_wildcards_query_msg, chnid, "chnid").required_in(0, kLastChannel),
};

// "/6182": the channel (0..63) and the settings; "normalPolygons" is taken apart (only from a
// camera of JSON support whose AI type is a plate camera's).
inline constexpr std::array kSettingsSet = join_fields(
    std::array{JSON_INT_FIELD(anpr_settings, chnid, "chnid").required_in(0, kLastChannel)},
    without(without(kSettingsMembers, "chnid"), "normalPolygons"));
inline constexpr std::array kPolygonsMember{
    JSON_CUSTOM_FIELD(anpr_settings, normal_polygons, "normalPolygons", encode_polygons,
                      decode_polygons),
};

// ---- Support, zoom state ------------------------------------------------------------------------

inline constexpr std::array kSupportAnswer{
    JSON_INT_FIELD(anpr_support, chnid, "chnid"),
    JSON_INT_FIELD(anpr_support, vca_support, "vca_support"),
    JSON_INT_FIELD(anpr_support, vca_version, "vca_version"),
};
inline constexpr std::array kZoomAnswer{
    JSON_INT_FIELD(ipc_zoom_state, chnid, "chnid"),
    JSON_INT_FIELD(ipc_zoom_state, state, "state"),
    JSON_INT_FIELD(ipc_zoom_state, zoom_number, "zoomNumber"),
};

// ---- Plate-format wildcards ---------------------------------------------------------------------

// The nine formats as [{"enable", "cr_count", "format"}, ...]: answered all nine; taken up to
// nine, the walk ending at the first element that is not an object, formats cut to 15 characters.
json_object* encode_wildcards(const void* field);
int decode_wildcards(json_object* member, void* field);

inline constexpr std::array kWildcardsAnswer{
    JSON_INT_FIELD(anpr_wildcards, chnid, "chnid"),
    JSON_INT_FIELD(anpr_wildcards, filter, "filter"),
    JSON_INT_FIELD(anpr_wildcards, max_plate_char_num, "maxPlateCharNum"),
    JSON_CUSTOM_FIELD(anpr_wildcards, table, "wildcards", encode_wildcards, decode_wildcards),
};
inline constexpr std::array kWildcardsSet{
    JSON_INT_FIELD(anpr_wildcards_set_msg, wildcards.chnid, "chnid").required_in(0, kLastChannel),
    JSON_INT_FIELD(anpr_wildcards_set_msg, wildcards.filter, "filter"),
    JSON_INT_FIELD(anpr_wildcards_set_msg, wildcards.max_plate_char_num, "maxPlateCharNum"),
    JSON_CUSTOM_FIELD(anpr_wildcards_set_msg, wildcards.table, "wildcards", encode_wildcards,
                      decode_wildcards),
};

// Replies 8290 and 6208: "OK" for status 0, else "FAILED" (text).
inline constexpr AnswerWriter<int32_t> kStatusAnswer{"text: OK or FAILED",
                                                     fisheye_fields::write_mode_set_status};

// ---- Plate lists --------------------------------------------------------------------------------

// "/6183"-"/6185": how many plates the "plate" list names (1..10,000).
struct plate_count_request {
    int32_t cnt;
};
inline constexpr std::array kPlateCount{
    JSON_INT_FIELD(plate_count_request, cnt, "cnt").required_in(1, kMostPlates),
};

}  // namespace anpr_fields

}  // namespace nvr::video
