// The smart-event (VCA) pages: the camera's detection settings ("/6132"-"/6147", "/6157",
// "/6171", "/6172", "/6192"-"/6195") and the recorder's action settings of each smart event
// ("/6148"-"/6151", "/6154").
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/channel_mask.h"
#include "core/events/event_actions.h"
#include "core/events/field_limits.h"
#include "core/json_fields.h"
#include "core/messages/vca_messages.h"
#include "core/relay.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::video {

namespace vca_fields {

// The highest smart-event index. It is the upper bound of every "type" and "event" range below;
// with the 0..8 the setters use, kSmartEvents is 9.
inline constexpr int kLastSmartEvent = kSmartEvents - 1;

// ---- Camera queries -------------------------------------------------------------------------

inline constexpr std::array kChannelQuery{
    JSON_INT_FIELD(vca_channel_query, channel, "channel").required_in(0, kChannelCount - 1),
};
// The same record and range as kChannelQuery, read from "chnid" instead of "channel".
inline constexpr std::array kChnidQuery{
    JSON_INT_FIELD(vca_channel_query, channel, "chnid").required_in(0, kChannelCount - 1),
};
// "/6132": the type picks entrance (0) or exit (any other).
struct region_query {
    int32_t channel;
    int32_t type;
};
// Only the channel is bounded. "type" is read as any int, since every value other than 0 selects
// exit.
inline constexpr std::array kRegionQuery{
    JSON_INT_FIELD(region_query, channel, "channel").required_in(0, kChannelCount - 1),
    JSON_INT_FIELD(region_query, type, "type"),
};
// "/6157": the channel is passed to the camera as it is.
inline constexpr std::array kSupportQuery{
    JSON_INT_FIELD(vca_channel_query, channel, "channel"),
};

// These shorthands are undefined after the answers, because VCA_REGION_TEXT is defined again below
// for region_request with a different record.
#define VCA_REGION_ANSWER(field, key) JSON_INT_FIELD(vca_region_record, field, key)
#define VCA_REGION_TEXT(field, key) JSON_TEXT_FIELD(vca_region_record, field, key)
// Maps the same vca_region_record for several events. Each answer lists only the members its event
// uses, so the record's other fields are not part of that answer.
inline constexpr std::array kRegionAnswer{
    VCA_REGION_TEXT(region, "region"),
    VCA_REGION_ANSWER(enable, "enable"),
    VCA_REGION_ANSWER(sensitivity, "sensitivity"),
    VCA_REGION_ANSWER(objtype, "objtype"),
    VCA_REGION_TEXT(polygon_x, "polygonX"),
    VCA_REGION_TEXT(polygon_y, "polygonY"),
};
// The record's time field is named "ignore_time" here, while the loitering answer names the same
// field "time".
inline constexpr std::array kMotionAnswer{
    VCA_REGION_TEXT(region, "region"),
    VCA_REGION_ANSWER(enable, "enable"),
    VCA_REGION_ANSWER(sensitivity, "sensitivity"),
    VCA_REGION_ANSWER(time, "ignore_time"),
    VCA_REGION_ANSWER(objtype, "objtype"),
    VCA_REGION_TEXT(polygon_x, "polygonX"),
    VCA_REGION_TEXT(polygon_y, "polygonY"),
};
// Tamper has no region or polygon, only the enable and the sensitivity.
inline constexpr std::array kTamperAnswer{
    VCA_REGION_ANSWER(enable, "enable"),
    VCA_REGION_ANSWER(sensitivity, "sensitivity"),
};
// Loitering adds "time" and "size" to the region members of kRegionAnswer.
inline constexpr std::array kLoiteringAnswer{
    VCA_REGION_TEXT(region, "region"),      VCA_REGION_ANSWER(enable, "enable"),
    VCA_REGION_ANSWER(time, "time"),        VCA_REGION_ANSWER(size, "size"),
    VCA_REGION_ANSWER(objtype, "objtype"),  VCA_REGION_TEXT(polygon_x, "polygonX"),
    VCA_REGION_TEXT(polygon_y, "polygonY"),
};
// Human detection carries the enable and "tracks", with no region.
inline constexpr std::array kHumanAnswer{
    VCA_REGION_ANSWER(enable, "enable"),
    VCA_REGION_ANSWER(tracks, "tracks"),
};
#undef VCA_REGION_ANSWER
#undef VCA_REGION_TEXT
// Left and removed objects have their own record, with separate enables for each plus a minimum
// time.
inline constexpr std::array kLeftRemoveAnswer{
    JSON_TEXT_FIELD(vca_leftremove_record, region, "region"),
    JSON_INT_FIELD(vca_leftremove_record, left_enable, "left_enable"),
    JSON_INT_FIELD(vca_leftremove_record, remove_enable, "remove_enable"),
    JSON_INT_FIELD(vca_leftremove_record, min_time, "min_time"),
    JSON_INT_FIELD(vca_leftremove_record, sensitivity, "sensitivity"),
    JSON_TEXT_FIELD(vca_leftremove_record, polygon_x, "polygonX"),
    JSON_TEXT_FIELD(vca_leftremove_record, polygon_y, "polygonY"),
};

// Answers whose positions are converted from the camera's picture to the browser's area.
void write_line_answer(const vca_line_record& record);
// Pairs a description of the answer's shape with its writer. The four "position" texts use the
// same "x1;y1;x2;y2" form as parse_position and position_text.
inline constexpr AnswerWriter<vca_line_record> kLineWriter{
    "JSON: {\"line\": [4 x {\"direction\", \"position\": \"x1;y1;x2;y2\"}], \"enable\", "
    "\"width\", \"height\", \"objtype\"}, positions on the 460 x 260 drawing area",
    write_line_answer};
void write_people_answer(const vca_people_record& record);
// Per its text, each counting line gives 4 values per line member plus its own position text.
inline constexpr AnswerWriter<vca_people_record> kPeopleWriter{
    "JSON: the counting settings, 4 values per line member and 4 \"position\" texts on the "
    "drawing area",
    write_people_answer};
void write_settings_answer(const vca_settings_record& record);
// "position" holds two rectangles, the minimum and the maximum.
inline constexpr AnswerWriter<vca_settings_record> kSettingsWriter{
    "JSON: {\"fps\", \"mode\", \"installation\", \"analysis\", \"width\", \"height\", "
    "\"vcaType\", \"position\": [the minimum and maximum rectangles]}",
    write_settings_answer};
void write_ipc_line_answer(const ipc_vca_line_record& record);
// The second form's line answer also carries "chnid" and "sensitivity", which kLineWriter's
// description does not list.
inline constexpr AnswerWriter<ipc_vca_line_record> kIpcLineWriter{
    "JSON: {\"chnid\", \"width\", \"height\", \"sensitivity\", \"enable\", \"objtype\", "
    "\"line\": [4 x {\"direction\", \"position\"}]}",
    write_ipc_line_answer};
void write_ipc_settings_answer(const ipc_vca_settings_record& record);
// Unlike kSettingsWriter's description, this one lists neither "vcaType" nor the minimum and
// maximum rectangles.
inline constexpr AnswerWriter<ipc_vca_settings_record> kIpcSettingsWriter{
    "JSON: {\"fps\", \"mode\", \"installation\", \"analysis\", \"width\", \"height\", "
    "\"position\"}",
    write_ipc_settings_answer};

// ---- Camera setters -------------------------------------------------------------------------

// The index a setter saves its dialog under ("type"): a smart event, 0..8.
#define VCA_SMART_EVENT_INDEX(Record, field) \
    JSON_INT_FIELD(Record, field, "type").limited_to(0, kLastSmartEvent)
// Reads "chnid" into a top-level channel field, bounded to 0..kChannelCount - 1. region_request
// holds its channel inside record, so the tamper list below names record.channel directly instead
// of using this macro.
#define VCA_CHANNEL(Record) \
    JSON_INT_FIELD(Record, channel, "chnid").required_in(0, kChannelCount - 1)

// The region record of a setter and the index its dialog is saved under.
struct region_request {
    // The camera record the setter fills.
    vca_region_record record;
    // The dialog index read from "type", limited to 0..kLastSmartEvent.
    int32_t index;
};
// These write into the nested record, so each field path is "record.<field>".
#define VCA_REGION_ROW(field, key) JSON_INT_FIELD(region_request, record.field, key)
#define VCA_REGION_TEXT(field, key) JSON_TEXT_FIELD(region_request, record.field, key)
// The base list: channel, dialog index, enable and sensitivity. Region, motion, loitering and
// human requests are all built on it with join_fields.
inline constexpr std::array kTamperRequest{
    JSON_INT_FIELD(region_request, record.channel, "chnid").required_in(0, kChannelCount - 1),
    VCA_SMART_EVENT_INDEX(region_request, index),
    VCA_REGION_ROW(enable, "enable"),
    VCA_REGION_ROW(sensitivity, "sensitivity"),
};
// Adds the object type, the region and polygon texts, and the region type and scene to the base
// list.
inline constexpr std::array kRegionRequest = join_fields(
    kTamperRequest,
    std::array{VCA_REGION_ROW(objtype, "objtype"), VCA_REGION_TEXT(region, "region"),
               VCA_REGION_TEXT(polygon_x, "polygonX"), VCA_REGION_TEXT(polygon_y, "polygonY"),
               VCA_REGION_ROW(region_type, "regionType"),
               VCA_REGION_ROW(region_scene, "regionScene")});
// Motion reads the record's time field from "ignore_time".
inline constexpr std::array kMotionRequest =
    join_fields(kRegionRequest, std::array{VCA_REGION_ROW(time, "ignore_time")});
// Loitering reads the same time field from "time", plus "size".
inline constexpr std::array kLoiteringRequest = join_fields(
    kRegionRequest, std::array{VCA_REGION_ROW(time, "time"), VCA_REGION_ROW(size, "size")});
// Human detection is built on the tamper list, not the region list, so it carries no region,
// polygon or object type.
inline constexpr std::array kHumanRequest =
    join_fields(kTamperRequest, std::array{VCA_REGION_ROW(tracks, "tracks")});
#undef VCA_REGION_ROW
#undef VCA_REGION_TEXT

// "/6139": the line-crossing record; the picture defaults to 1920 x 1080.
inline constexpr std::array kLineRequest{
    VCA_CHANNEL(vca_line_record),
    JSON_INT_FIELD(vca_line_record, enable, "enable"),
    JSON_INT_FIELD(vca_line_record, objtype, "objtype"),
    JSON_INT_FIELD(vca_line_record, width, "width"),
    JSON_INT_FIELD(vca_line_record, height, "height"),
};

// "/6145": the counting settings; "osdType" (one byte) and the per-line members (arrays of 4)
// are read on their own.
inline constexpr std::array kPeopleRequest{
    VCA_CHANNEL(vca_people_record),
    JSON_INT_FIELD(vca_people_record, width, "width"),
    JSON_INT_FIELD(vca_people_record, height, "height"),
    JSON_INT_FIELD(vca_people_record, osd_enable, "osdEnable"),
    JSON_INT_FIELD(vca_people_record, osd_font_size, "osdFontSize"),
    JSON_INT_FIELD(vca_people_record, osd_text_pos, "osdTextPos"),
    JSON_INT_FIELD(vca_people_record, sensitivity, "sensitivity"),
    JSON_INT_FIELD(vca_people_record, line_count, "lineNum"),
    JSON_INT_FIELD(vca_people_record, trigger_type, "triggerType"),
    JSON_INT_FIELD(vca_people_record, trigger_enable, "triggerEnable"),
    JSON_INT_FIELD(vca_people_record, total_alarm_enable, "totalAlarmEnable"),
};

// "/6147" and "/6195": the analysis settings; the rectangles are read from "position".
inline constexpr std::array kSettingsRequest{
    VCA_CHANNEL(vca_settings_record),
    JSON_INT_FIELD(vca_settings_record, fps, "fps"),
    JSON_INT_FIELD(vca_settings_record, mode, "mode"),
    JSON_INT_FIELD(vca_settings_record, installation, "installation"),
    JSON_INT_FIELD(vca_settings_record, analysis, "analysis"),
    JSON_INT_FIELD(vca_settings_record, width, "width"),
    JSON_INT_FIELD(vca_settings_record, height, "height"),
};

// "/6171": left and removed objects.
inline constexpr std::array kLeftRemoveRequest{
    VCA_CHANNEL(vca_leftremove_record),
    JSON_INT_FIELD(vca_leftremove_record, left_enable, "left_enable"),
    JSON_INT_FIELD(vca_leftremove_record, remove_enable, "remove_enable"),
    JSON_INT_FIELD(vca_leftremove_record, min_time, "min_time"),
    JSON_INT_FIELD(vca_leftremove_record, sensitivity, "sensitivity"),
    JSON_TEXT_FIELD(vca_leftremove_record, region, "region"),
    JSON_TEXT_FIELD(vca_leftremove_record, polygon_x, "polygonX"),
    JSON_TEXT_FIELD(vca_leftremove_record, polygon_y, "polygonY"),
    JSON_INT_FIELD(vca_leftremove_record, region_type, "regionType"),
    JSON_INT_FIELD(vca_leftremove_record, region_scene, "regionScene"),
};

// "/6193": the second form's line crossing.
inline constexpr std::array kIpcLineRequest{
    VCA_CHANNEL(ipc_vca_line_record),
    JSON_INT_FIELD(ipc_vca_line_record, sensitivity, "sensitivity"),
    JSON_INT_FIELD(ipc_vca_line_record, width, "width"),
    JSON_INT_FIELD(ipc_vca_line_record, height, "height"),
    JSON_INT_FIELD(ipc_vca_line_record, line_type, "lineType"),
    JSON_INT_FIELD(ipc_vca_line_record, line_scene, "lineScene"),
};
#undef VCA_CHANNEL
#undef VCA_SMART_EVENT_INDEX

// ---- The recorder's action settings ---------------------------------------------------------

// "/6148" and "/6149": a channel and a smart event.
struct smart_event_request {
    // The channel, read from "chnid".
    int32_t chnid;
    // The smart event, read from "event".
    int32_t event;
};
// Both values are bounded: the channel to 0..kChannelCount - 1 and the event to
// 0..kLastSmartEvent.
inline constexpr std::array kSmartEventRequest{
    JSON_INT_FIELD(smart_event_request, chnid, "chnid").required_in(0, kChannelCount - 1),
    JSON_INT_FIELD(smart_event_request, event, "event").required_in(0, kLastSmartEvent),
};

// "/6150" and "/6151": the same named "channel" and "type" (and "event" for "/6150").
struct action_field_request {
    // The channel, read from "channel" on both pages.
    int32_t channel;
    // Read from "type"; bounded only in kCommonParaRequest.
    int32_t type;
    // Read only by kAllRtmOthersRequest; kCommonParaRequest does not list it.
    int32_t event;
};
// Here "type" is the bounded smart event, and event is never read.
inline constexpr std::array kCommonParaRequest{
    JSON_INT_FIELD(action_field_request, channel, "channel").required_in(0, kChannelCount - 1),
    JSON_INT_FIELD(action_field_request, type, "type").required_in(0, kLastSmartEvent),
};
// Here "type" is read without bounds, and "event" carries the bounded smart event instead.
inline constexpr std::array kAllRtmOthersRequest{
    JSON_INT_FIELD(action_field_request, channel, "channel").required_in(0, kChannelCount - 1),
    JSON_INT_FIELD(action_field_request, type, "type"),
    JSON_INT_FIELD(action_field_request, event, "event").required_in(0, kLastSmartEvent),
};
// Only the alarm outputs of the action record.
inline constexpr std::array kActionOutputs{
    JSON_INT_FIELD(event_action_record, tri_alarms, "triAlarms"),
};
// Only the trigger-channel text of the action record.
inline constexpr std::array kActionChannels{
    JSON_TEXT_FIELD(event_action_record, tri_channels, "triChannels"),
};

// "/6151": the action record's common values.
inline constexpr std::array kCommonParaAnswer{
    JSON_INT_FIELD(event_action_record, chnid, "chnid"),
    JSON_INT_FIELD(event_action_record, enable, "enable"),
    JSON_INT_FIELD(event_action_record, tri_alarms, "triAlarms"),
    JSON_INT_FIELD(event_action_record, interval, "interval"),
    JSON_INT_FIELD(event_action_record, email_interval, "email_interval"),
    JSON_INT_FIELD(event_action_record, email_pic_enable, "email_pic_enable"),
    JSON_TEXT_FIELD(event_action_record, tri_channels_pic, "tri_channels_pic"),
    JSON_TEXT_FIELD(event_action_record, tri_channels, "triChannels"),
};

// "/6148": one smart event's actions of a channel.
struct smart_event_page {
    // The action record; members named record.* in kSmartEventPage map here.
    event_action_record record;
    // The smart event, kept outside the action record and read from "event".
    int32_t event;
    // Target of the EVENT_PAGE_ entries: the schedules and the grouped alarm-output, light and PTZ
    // parameters.
    event_actions actions;
    // Read from "audioIdMask", beside the record's own "audioId".
    int32_t audio_id_mask;
};
// Mixes plain action-record members with EVENT_PAGE_ entries for six schedules ("effective",
// "audible", "email", "ptz", "white", "warningLight") and the grouped "triChnAlarms", "whiteInfo",
// "warningLightInfo" and "ptzParams".
inline constexpr std::array kSmartEventPage{
    JSON_INT_FIELD(smart_event_page, record.chnid, "chnid"),
    JSON_INT_FIELD(smart_event_page, event, "event"),
    JSON_INT_FIELD(smart_event_page, record.enable, "enable"),
    JSON_INT_FIELD(smart_event_page, record.tri_alarms, "triAlarms"),
    JSON_INT_FIELD(smart_event_page, record.interval, "interval"),
    JSON_INT_FIELD(smart_event_page, record.email_interval, "email_interval"),
    JSON_INT_FIELD(smart_event_page, record.email_pic_enable, "email_pic_enable"),
    JSON_TEXT_FIELD(smart_event_page, record.tri_channels_pic, "tri_channels_pic"),
    JSON_INT_FIELD(smart_event_page, record.ptz_interval, "ptz_interval"),
    JSON_INT_FIELD(smart_event_page, record.alarmout_interval, "alarmout_interval"),
    JSON_TEXT_FIELD(smart_event_page, record.tri_channels, "triChannels"),
    EVENT_PAGE_SCHEDULE(smart_event_page, effective, "effective"),
    EVENT_PAGE_SCHEDULE(smart_event_page, audible, "audible"),
    EVENT_PAGE_SCHEDULE(smart_event_page, email, "email"),
    EVENT_PAGE_SCHEDULE(smart_event_page, ptz, "ptz"),
    EVENT_PAGE_ALARM_OUTPUTS(smart_event_page, "triChnAlarms"),
    EVENT_PAGE_SCHEDULE(smart_event_page, white, "white"),
    EVENT_PAGE_WHITE_PARAMS(smart_event_page, "whiteInfo"),
    JSON_INT_FIELD(smart_event_page, record.white_interval, "white_interval"),
    EVENT_PAGE_SCHEDULE(smart_event_page, warning_light, "warningLight"),
    EVENT_PAGE_WARNING_LIGHT_PARAMS(smart_event_page, "warningLightInfo"),
    JSON_INT_FIELD(smart_event_page, record.warning_light_interval, "warning_light_interval"),
    JSON_INT_FIELD(smart_event_page, record.audio_id, "audioId"),
    JSON_INT_FIELD(smart_event_page, audio_id_mask, "audioIdMask"),
    EVENT_PAGE_PTZ_MOVES(smart_event_page, "ptzParams"),
};

// The action members a dialog carries (the full dialog of the camera setters), and those of
// "/6149": the enable, without the HTTP notification.
inline constexpr auto kActionDialogRows = action_record_rows<event_action_record>();
// "enable" comes first, then every dialog row except "http_notification_interval".
inline constexpr auto kActionScheduleRows =
    join_fields(std::array{JSON_INT_FIELD(event_action_record, enable, "enable")},
                without(kActionDialogRows, "http_notification_interval"));

// "/6154": resets a counting line of the camera.
inline constexpr std::array kClearPeopleRequest{
    JSON_INT_FIELD(vca_people_clear_msg, channel, "channel").required_in(0, kChannelCount - 1),
    JSON_INT_FIELD(vca_people_clear_msg, line, "line"),
    JSON_INT_FIELD(vca_people_clear_msg, reset_db, "resetdb"),
};

}  // namespace vca_fields

}  // namespace nvr::video
