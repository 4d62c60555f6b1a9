// The alarm pages' members: the recorder's alarm outputs and inputs, and the alarm inputs and
// outputs of the cameras.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/events/event_actions.h"
#include "core/events/field_limits.h"
#include "core/json_fields.h"
#include "core/messages/alarm_messages.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::alarm {

namespace alarm_fields {

// ---- Recorder alarm outputs ------------------------------------------------------------------
// An output with its schedule ("/6021"); "/6020" lists the outputs by the first five rows.
struct alarm_out_page {
    // Holding the record at offset 0 (asserted below) means every record.x row of this page has
    // the same offset as x within a bare alarm_out_record.
    alarm_out_record record;
    schedule_record effective;
};
// The build fails if a member is placed before record, which would shift every record.x offset in
// kAlarmOutPage.
static_assert(offsetof(alarm_out_page, record) == 0);

inline constexpr std::array kAlarmOutPage{
    JSON_INT_FIELD(alarm_out_page, record.id, "id"),
    JSON_TEXT_FIELD(alarm_out_page, record.name, "name"),
    JSON_INT_FIELD(alarm_out_page, record.type, "type"),
    JSON_INT_FIELD(alarm_out_page, record.enable, "enable"),
    JSON_INT_FIELD(alarm_out_page, record.duration_time, "durationTime"),
    JSON_CUSTOM_FIELD(alarm_out_page, effective, "effective", encode_schedule_member, nullptr),
};
// Takes the first five rows (id, name, type, enable, durationTime) and drops the "effective"
// schedule. Reordering kAlarmOutPage changes what the list holds.
inline constexpr std::span<const JsonField> kAlarmOutListElement(kAlarmOutPage.data(), 5);

// One shape serves both id checks. kAlarmOutRequest bounds alarmId by the output count and
// kAlarmInRequest by the input count, each up to count - 1; with the 16 inputs the handlers list,
// that is 0..15.
struct alarm_id_request {
    int32_t alarm_id;
};
inline constexpr std::array kAlarmOutRequest{
    JSON_INT_FIELD(alarm_id_request, alarm_id, "alarmId").required_in(0, kMaxAlarmOuts - 1),
};
inline constexpr std::array kAlarmInRequest{
    JSON_INT_FIELD(alarm_id_request, alarm_id, "alarmId").required_in(0, kMaxAlarmIns - 1),
};

// "/6022": each member present replaces its field. A copy takes all but the name.
inline constexpr std::array kAlarmOutChanges{
    JSON_TEXT_FIELD(alarm_out_record, name, "name"),
    JSON_INT_FIELD(alarm_out_record, enable, "enable"),
    JSON_INT_FIELD(alarm_out_record, type, "type"),
    JSON_INT_FIELD(alarm_out_record, duration_time, "durationTime"),
};

// "/6023".
struct alarm_out_switch_request {
    // Neither switch member carries a required_in or required_present rule, unlike the id and
    // camera requests here.
    int32_t id;
    int32_t enable;
};
inline constexpr std::array kAlarmOutSwitch{
    JSON_INT_FIELD(alarm_out_switch_request, id, "id"),
    JSON_INT_FIELD(alarm_out_switch_request, enable, "enable"),
};

// ---- Recorder alarm inputs -------------------------------------------------------------------
// "/6060" lists the first six rows, "/6061" answers all eight.
inline constexpr std::array kAlarmInShort{
    JSON_INT_FIELD(alarm_in_record, id, "id"),
    JSON_INT_FIELD(alarm_in_record, enable, "enable"),
    JSON_TEXT_FIELD(alarm_in_record, name, "name"),
    JSON_INT_FIELD(alarm_in_record, type, "type"),
    JSON_TEXT_FIELD(alarm_in_record, tri_channels, "triChannels"),
    JSON_INT_FIELD(alarm_in_record, tri_alarms, "triAlarms"),
    JSON_INT_FIELD(alarm_in_record, interval, "interval"),
    JSON_TEXT_FIELD(alarm_in_record, tri_snapshot, "triSnapshot"),
};
// Six of kAlarmInShort's rows. Its last two, interval and triSnapshot, stay out of the "/6060"
// list, but "/6061" answers them.
inline constexpr std::span<const JsonField> kAlarmInListElement(kAlarmInShort.data(), 6);

// "/6062" and "/6064" check "alarm" so; "/6062" stores every row, "/6064" all but "enable".
inline constexpr std::array kAlarmInSetRequest{
    JSON_INT_FIELD(alarm_in_record, id, "id").required_in(0, kMaxAlarmIns - 1),
    JSON_INT_FIELD(alarm_in_record, enable, "enable").required_in(0, 2),
    JSON_TEXT_FIELD(alarm_in_record, name, "name"),
    JSON_INT_FIELD(alarm_in_record, type, "type").required_in(0, 1),
    JSON_TEXT_FIELD(alarm_in_record, tri_channels, "triChannels").required_present(),
    JSON_INT_FIELD(alarm_in_record, tri_alarms, "triAlarms").required_in(0, INT_MAX),
    JSON_INT_FIELD(alarm_in_record, interval, "interval").required_in(0, INT_MAX),
};
// The set rows without "enable", decoded by "/6064" so that a trigger change keeps the stored
// enable. kAlarmInTriggerBody still checks with the full kAlarmInSetRequest, so "enable" is still
// held to 0..2 there even though it is not stored.
inline constexpr auto kAlarmInTriggerRows = without(kAlarmInSetRequest, "enable");

// "/6063": "alarm" names the input and carries its name, type and enable.
inline constexpr std::array kAlarmInNameRequest{
    JSON_INT_FIELD(alarm_in_record, id, "camId").required_in(0, kMaxAlarmIns - 1),
    JSON_TEXT_FIELD(alarm_in_record, name, "name").required_present(),
    JSON_INT_FIELD(alarm_in_record, type, "type").required_in(0, 1),
    JSON_INT_FIELD(alarm_in_record, enable, "enable").required_in(0, 2),
};

// The request bodies of "/6062", "/6063" and "/6064": the input in "alarm" ("/6062" with its
// "schedule": 8 lists of 12 [start, end] plans).
inline constexpr std::array kAlarmInSetBody{
    json_object_row("alarm", kAlarmInSetRequest).required_present(),
    JsonField{"schedule", JsonFieldType::Custom}.required_present(),
};
// Only "alarm" is checked and no schedule is needed. Its rows read the input's id from "camId",
// not "id".
inline constexpr std::array kAlarmInNameBody{
    json_object_row("alarm", kAlarmInNameRequest).required_present(),
};
// The same check on "alarm" as "/6062" makes, but without kAlarmInSetBody's required "schedule".
inline constexpr std::array kAlarmInTriggerBody{
    json_object_row("alarm", kAlarmInSetRequest).required_present(),
};

// "/6026": an input with all its linked actions.
struct alarm_in_page {
    // The stored input, read from the configuration database by the page's reader; the page adds
    // the linked actions and an audio mask that the record does not hold.
    alarm_in_record record;
    event_actions actions;
    // Encoded as "audioIdMask" from the page itself, not from the record.
    int32_t audio_id_mask;
};
// The build fails unless tri_chn_alarms2 starts exactly 65 bytes after tri_chn_alarms in
// alarm_in_record.
static_assert(offsetof(alarm_in_record, tri_chn_alarms2) ==
              offsetof(alarm_in_record, tri_chn_alarms) + 65);

// The full page names two members differently from the short pages: the id is "alarmId" and the
// type "alarmType", where kAlarmInShort uses "id" and "type". A client sending the short keys to
// "/6027" would not match these.
inline constexpr std::array kAlarmInPage{
    JSON_INT_FIELD(alarm_in_page, record.id, "alarmId"),
    JSON_TEXT_FIELD(alarm_in_page, record.name, "name"),
    JSON_INT_FIELD(alarm_in_page, record.type, "alarmType"),
    JSON_INT_FIELD(alarm_in_page, record.enable, "enable"),
    JSON_INT_FIELD(alarm_in_page, record.tri_alarms, "triAlarms"),
    JSON_INT_FIELD(alarm_in_page, record.interval, "interval"),
    JSON_INT_FIELD(alarm_in_page, record.email_interval, "email_interval"),
    JSON_INT_FIELD(alarm_in_page, record.email_pic_enable, "email_pic_enable"),
    JSON_TEXT_FIELD(alarm_in_page, record.tri_channels_pic, "tri_channels_pic"),
    JSON_INT_FIELD(alarm_in_page, record.ptz_interval, "ptz_interval"),
    JSON_INT_FIELD(alarm_in_page, record.alarmout_interval, "alarmout_interval"),
    JSON_TEXT_FIELD(alarm_in_page, record.tri_channels, "triChannels"),
    JSON_TEXT_FIELD(alarm_in_page, record.tri_snapshot, "triSnapshot"),
    EVENT_PAGE_SCHEDULE(alarm_in_page, effective, "effective"),
    EVENT_PAGE_SCHEDULE(alarm_in_page, audible, "audible"),
    EVENT_PAGE_SCHEDULE(alarm_in_page, email, "email"),
    EVENT_PAGE_SCHEDULE(alarm_in_page, ptz, "ptz"),
    EVENT_PAGE_ALARM_OUTPUTS(alarm_in_page, "triChnAlarms"),
    EVENT_PAGE_SCHEDULE(alarm_in_page, white, "white"),
    EVENT_PAGE_WHITE_PARAMS(alarm_in_page, "whiteInfo"),
    JSON_INT_FIELD(alarm_in_page, record.white_interval, "white_interval"),
    EVENT_PAGE_SCHEDULE(alarm_in_page, warning_light, "warningLight"),
    EVENT_PAGE_WARNING_LIGHT_PARAMS(alarm_in_page, "warningLightInfo"),
    JSON_INT_FIELD(alarm_in_page, record.warning_light_interval, "warning_light_interval"),
    JSON_INT_FIELD(alarm_in_page, record.audio_id, "audioId"),
    JSON_INT_FIELD(alarm_in_page, audio_id_mask, "audioIdMask"),
    EVENT_PAGE_PTZ_MOVES(alarm_in_page, "ptzParams"),
};

// "/6027": the input's members a dialog may change.
inline constexpr auto kAlarmInDialogRows =
    join_fields(std::array{JSON_INT_FIELD(alarm_in_record, type, "alarmType"),
                           JSON_TEXT_FIELD(alarm_in_record, name, "name"),
                           JSON_TEXT_FIELD(alarm_in_record, tri_snapshot, "triSnapshot")},
                action_record_rows<alarm_in_record>());
// store_disarming checks for either key to decide whether to touch the disarming record at all. It
// then decodes with absent members kept, so a request naming one member leaves the other as
// stored.
inline constexpr std::array kDisarmingRows{
    JSON_INT_FIELD(disarming_record, linkage_action, "linkageAction"),
    JSON_INT_FIELD(disarming_record, disarm_action_mask, "disarmActionMask"),
};

// ---- Camera alarm inputs and outputs ---------------------------------------------------------
struct camera_request {
    // chnid is shared by the three camera checks below; alarm_cnt is checked only by the two set
    // requests.
    int32_t chnid;
    int32_t alarm_cnt;
};
// Channel ids run from 0 to kChannelCount - 1.
inline constexpr std::array kCameraRequest{
    JSON_INT_FIELD(camera_request, chnid, "chnid").required_in(0, kChannelCount - 1),
};
// alarmCnt is a count, so its upper bound is kCameraAlarmIns itself, one above where an id range
// would stop.
inline constexpr std::array kCameraAlarmInSetRequest{
    JSON_INT_FIELD(camera_request, chnid, "chnid").required_in(0, kChannelCount - 1),
    JSON_INT_FIELD(camera_request, alarm_cnt, "alarmCnt").required_in(0, kCameraAlarmIns),
};
// The output count goes through within() instead of required_in(); it is the only camera check
// built that way.
inline constexpr std::array kCameraAlarmOutSetRequest{
    JSON_INT_FIELD(camera_request, chnid, "chnid").required_in(0, kChannelCount - 1),
    within(JSON_INT_FIELD(camera_request, alarm_cnt, "alarmCnt"), 0, kCameraAlarmOuts),
};

// One camera alarm input as "/6024" answers it: the daemon's state, the stored name and actions.
struct camera_alarm_in_page {
    // The camera input's stored actions. The rows below read its intervals, audio id, trigger
    // channels and picture channels from here.
    event_action_record record;
    event_actions actions;
    int32_t audio_id_mask;
    // These four members lie outside the stored record and lead the answer as alarmEnable,
    // alarmType, alarmStatus and alarmName.
    int32_t alarm_enable;
    int32_t alarm_type;
    int32_t alarm_status;
    char alarm_name[64];
};
// The same 65-byte spacing check as for alarm_in_record, here applied to the camera's
// event_action_record.
static_assert(offsetof(event_action_record, tri_chn_alarms2) ==
              offsetof(event_action_record, tri_chn_alarms) + 65);

// Compared with kAlarmInPage, this page has no id or triSnapshot row. It adds alarmStatus and the
// HTTP notification rows (http_notification_interval, httpSche, httpParams).
inline constexpr std::array kCameraAlarmInPage{
    JSON_INT_FIELD(camera_alarm_in_page, alarm_enable, "alarmEnable"),
    JSON_INT_FIELD(camera_alarm_in_page, alarm_type, "alarmType"),
    JSON_INT_FIELD(camera_alarm_in_page, alarm_status, "alarmStatus"),
    JSON_TEXT_FIELD(camera_alarm_in_page, alarm_name, "alarmName"),
    EVENT_PAGE_SCHEDULE(camera_alarm_in_page, effective, "effective"),
    EVENT_PAGE_SCHEDULE(camera_alarm_in_page, audible, "audible"),
    JSON_INT_FIELD(camera_alarm_in_page, record.interval, "interval"),
    JSON_INT_FIELD(camera_alarm_in_page, record.audio_id, "audioId"),
    JSON_INT_FIELD(camera_alarm_in_page, audio_id_mask, "audioIdMask"),
    EVENT_PAGE_SCHEDULE(camera_alarm_in_page, email, "email"),
    JSON_INT_FIELD(camera_alarm_in_page, record.email_interval, "email_interval"),
    JSON_INT_FIELD(camera_alarm_in_page, record.email_pic_enable, "email_pic_enable"),
    JSON_TEXT_FIELD(camera_alarm_in_page, record.tri_channels_pic, "tri_channels_pic"),
    EVENT_PAGE_SCHEDULE(camera_alarm_in_page, ptz, "ptz"),
    JSON_INT_FIELD(camera_alarm_in_page, record.ptz_interval, "ptz_interval"),
    EVENT_PAGE_PTZ_MOVES(camera_alarm_in_page, "ptzParams"),
    JSON_INT_FIELD(camera_alarm_in_page, record.alarmout_interval, "alarmout_interval"),
    JSON_INT_FIELD(camera_alarm_in_page, record.tri_alarms, "triAlarms"),
    JSON_TEXT_FIELD(camera_alarm_in_page, record.tri_channels, "triChannels"),
    EVENT_PAGE_ALARM_OUTPUTS(camera_alarm_in_page, "triChnAlarms"),
    EVENT_PAGE_SCHEDULE(camera_alarm_in_page, white, "white"),
    EVENT_PAGE_WHITE_PARAMS(camera_alarm_in_page, "whiteInfo"),
    JSON_INT_FIELD(camera_alarm_in_page, record.white_interval, "white_interval"),
    EVENT_PAGE_SCHEDULE(camera_alarm_in_page, warning_light, "warningLight"),
    EVENT_PAGE_WARNING_LIGHT_PARAMS(camera_alarm_in_page, "warningLightInfo"),
    JSON_INT_FIELD(camera_alarm_in_page, record.warning_light_interval, "warning_light_interval"),
    JSON_INT_FIELD(camera_alarm_in_page, record.http_notification_interval,
                   "http_notification_interval"),
    EVENT_PAGE_SCHEDULE(camera_alarm_in_page, http, "httpSche"),
    EVENT_PAGE_HTTP_PARAMS(camera_alarm_in_page, "httpParams"),
};

// What "/6025" stores of a camera alarm input beside its dialog: "alarm"[k].
struct camera_alarm_state {
    // One struct serves both state arrays. The input rows use enable, type and name; the output
    // rows use type, delay_time and name, so each decode leaves the other array's extra member
    // untouched.
    int32_t enable;
    int32_t type;
    char name[64];
    // Read only by kCameraAlarmOutState.
    int32_t delay_time;
};
// These keys match the leading keys of kCameraAlarmInPage, so the state that "/6024" answers can
// be sent back to "/6025" under the same names.
inline constexpr std::array kCameraAlarmInState{
    JSON_INT_FIELD(camera_alarm_state, enable, "alarmEnable"),
    JSON_INT_FIELD(camera_alarm_state, type, "alarmType"),
    JSON_TEXT_FIELD(camera_alarm_state, name, "alarmName"),
};
// The output state has no enable member; its name row comes last, after delayTime.
inline constexpr std::array kCameraAlarmOutState{
    JSON_INT_FIELD(camera_alarm_state, type, "alarmType"),
    JSON_INT_FIELD(camera_alarm_state, delay_time, "delayTime"),
    JSON_TEXT_FIELD(camera_alarm_state, name, "alarmName"),
};

// One camera alarm output as "/6028" answers it.
struct camera_alarm_out_page {
    int32_t alarm_type;
    int32_t alarm_status;
    // The name and delay time sit in camera_alarm_out_name_record and are reached as name.name and
    // name.delay_time, while the type and status are the page's own members.
    camera_alarm_out_name_record name;
    schedule_record effective;
};
// "effective" is encoded by encode_schedule_member, the same way as the schedule row of
// kAlarmOutPage.
inline constexpr std::array kCameraAlarmOutPage{
    JSON_INT_FIELD(camera_alarm_out_page, alarm_type, "alarmType"),
    JSON_INT_FIELD(camera_alarm_out_page, alarm_status, "alarmStatus"),
    JSON_TEXT_FIELD(camera_alarm_out_page, name.name, "alarmName"),
    JSON_INT_FIELD(camera_alarm_out_page, name.delay_time, "delayTime"),
    JSON_CUSTOM_FIELD(camera_alarm_out_page, effective, "effective", encode_schedule_member,
                      nullptr),
};

// "/6033".
struct camera_alarm_out_switch_request {
    // None of the three members carries a required_in or required_present rule, unlike the camera
    // set requests above.
    int32_t chnid;
    int32_t alarm_id;
    int32_t state;
};
inline constexpr std::array kCameraAlarmOutSwitch{
    JSON_INT_FIELD(camera_alarm_out_switch_request, chnid, "chnid"),
    JSON_INT_FIELD(camera_alarm_out_switch_request, alarm_id, "alarmId"),
    JSON_INT_FIELD(camera_alarm_out_switch_request, state, "state"),
};

}  // namespace alarm_fields

}  // namespace nvr::alarm
