// The regional people counting pages' members: the camera's counting settings and regions, and
// the recorder's actions of each region.
#pragma once

#include <array>
#include <cstdint>

#include "core/channel_mask.h"
#include "core/events/event_actions.h"
#include "core/json_fields.h"
#include "core/messages/regional_count_messages.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::video {

namespace regional_count_fields {

// "/6096": {"chnid": 0..63}.
struct channel_request {
    int32_t chnid;
};
inline constexpr std::array kChannelRequest{
    JSON_INT_FIELD(channel_request, chnid, "chnid").required_in(0, kChannelCount - 1),
};

// The camera's counting settings, in requests and answers after "chnid".
inline constexpr std::array kCountSettings{
    JSON_INT_FIELD(regional_count_record, sensitivity, "sensitivity"),
    JSON_INT_FIELD(regional_count_record, min_obj_x, "minObjX"),
    JSON_INT_FIELD(regional_count_record, min_obj_y, "minObjY"),
    JSON_INT_FIELD(regional_count_record, min_obj_width, "minObjWidth"),
    JSON_INT_FIELD(regional_count_record, min_obj_height, "minObjHeight"),
    JSON_INT_FIELD(regional_count_record, max_obj_x, "maxObjX"),
    JSON_INT_FIELD(regional_count_record, max_obj_y, "maxObjY"),
    JSON_INT_FIELD(regional_count_record, max_obj_width, "maxObjWidth"),
    JSON_INT_FIELD(regional_count_record, max_obj_height, "maxObjHeight"),
};

// One element of "regional" (polygons of at most 63 characters).
inline constexpr std::array kRegion{
    JSON_INT_FIELD(counting_region, enable, "enable"),
    JSON_TEXT_FIELD(counting_region, polygon_x, "polygonX"),
    JSON_TEXT_FIELD(counting_region, polygon_y, "polygonY"),
    JSON_INT_FIELD(counting_region, max_stay_enable, "maxStayEnable"),
    JSON_INT_FIELD(counting_region, max_stay_value, "maxStayValue"),
    JSON_INT_FIELD(counting_region, min_stay_enable, "minStayEnable"),
    JSON_INT_FIELD(counting_region, min_stay_value, "minStayValue"),
    JSON_INT_FIELD(counting_region, max_stay_time_enable, "maxStayTimeEnable"),
    JSON_INT_FIELD(counting_region, max_stay_time_value, "maxStayTimeValue"),
};

// "/6097": the channel and the camera's settings; "copyChn" ("0"/"1" per channel) names the
// channels the regions' actions are copied to. "regional", "effective" and "action" are read
// apart.
struct copy_request {
    char copy_chn[65];
};
inline constexpr std::array kSetChannel{
    JSON_INT_FIELD(regional_count_record, chnid, "chnid").required_in(0, kChannelCount - 1),
};
inline constexpr std::array kCopyChannels{
    JSON_TEXT_FIELD(copy_request, copy_chn, "copyChn"),
};
inline constexpr auto kSetRequest = join_fields(kSetChannel, kCountSettings, kCopyChannels);

// The recorder's actions of one region, as the query answers them (no warning light).
struct region_actions_page {
    event_action_record record;
    event_actions actions;
};
inline constexpr std::array kRegionActions{
    EVENT_PAGE_SCHEDULE(region_actions_page, audible, "audible"),
    JSON_INT_FIELD(region_actions_page, record.interval, "interval"),
    JSON_INT_FIELD(region_actions_page, record.audio_id, "audioId"),
    EVENT_PAGE_SCHEDULE(region_actions_page, email, "email"),
    JSON_INT_FIELD(region_actions_page, record.email_interval, "email_interval"),
    JSON_INT_FIELD(region_actions_page, record.email_pic_enable, "email_pic_enable"),
    JSON_TEXT_FIELD(region_actions_page, record.tri_channels_pic, "tri_channels_pic"),
    EVENT_PAGE_SCHEDULE(region_actions_page, ptz, "ptz"),
    JSON_INT_FIELD(region_actions_page, record.ptz_interval, "ptz_interval"),
    EVENT_PAGE_PTZ_MOVES(region_actions_page, "ptzParams"),
    EVENT_PAGE_SCHEDULE(region_actions_page, white, "white"),
    EVENT_PAGE_WHITE_PARAMS(region_actions_page, "whiteInfo"),
    JSON_INT_FIELD(region_actions_page, record.white_interval, "white_interval"),
    EVENT_PAGE_SCHEDULE(region_actions_page, http, "httpSche"),
    EVENT_PAGE_HTTP_PARAMS(region_actions_page, "httpParams"),
    JSON_INT_FIELD(region_actions_page, record.http_notification_interval,
                   "http_notification_interval"),
    JSON_INT_FIELD(region_actions_page, record.alarmout_interval, "alarmout_interval"),
    JSON_INT_FIELD(region_actions_page, record.tri_alarms, "triAlarms"),
    JSON_TEXT_FIELD(region_actions_page, record.tri_channels, "triChannels"),
    EVENT_PAGE_ALARM_OUTPUTS(region_actions_page, "triChnAlarms"),
};

// What a dialog entry of "action" stores in the region's record when present.
inline constexpr auto kRegionActionRows = action_record_rows<event_action_record>();

}  // namespace regional_count_fields

}  // namespace nvr::video
