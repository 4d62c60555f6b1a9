// The JSON members of the camera pages kept in the configuration: the effective schedules of a
// channel's detection events, the exposure preset, the people-counting groups and their linked
// actions, the POS terminals, the counting reports' automatic backup and face detection.
#pragma once

#include <array>
#include <cstdint>

#include "core/events/event_actions.h"
#include "core/events/field_limits.h"
#include "core/json_fields.h"
#include "core/messages/camera_page_messages.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::camera {

namespace camera_page_fields {

// This is an inclusive upper bound for the required_in ranges below, so every valid index lies in
// 0 to kMaxChannels - 1. For example, with 16 channels the accepted values are 0 to 15.
inline constexpr int kLastChannel = kMaxChannels - 1;
// This is the last valid group index. With the nine groups named below, "groupid" must lie in 0 to
// 8.
inline constexpr int kLastGroup = kMaxPeopleCountGroups - 1;
// This is the last valid POS terminal index, the inclusive bound for "id" in kPosRequest.
inline constexpr int kLastPosTerminal = kMaxPosTerminals - 1;

// ---- "/2035", "/2036": the effective schedules of a channel's detection events ---------------
struct effective_schedules_request {
    // The channel is checked against 0..kLastChannel in both tables that read into this struct.
    int32_t channel;
    int32_t start;  // the first and last event index written (0 motion, 1..8 smart events)
    // Together with start, this picks indices into kEffectiveScheduleKeys. For example, start 1
    // and end 1 write only "schedule_region_entrance".
    int32_t end;
};
// This request names only the channel. kSetEffectiveSchedulesRequest below adds the index range to
// it.
inline constexpr std::array kChannelRequest{
    JSON_INT_FIELD(effective_schedules_request, channel, "channel").required_in(0, kLastChannel),
};
// Only the channel carries a range in this table; start and end are read as plain integers.
inline constexpr std::array kSetEffectiveSchedulesRequest{
    JSON_INT_FIELD(effective_schedules_request, channel, "channel").required_in(0, kLastChannel),
    JSON_INT_FIELD(effective_schedules_request, start, "start"),
    JSON_INT_FIELD(effective_schedules_request, end, "end"),
};

// The event index of each schedule key: 0 is motion, i (1..8) the smart event i - 1.
inline constexpr std::array<const char*, 9> kEffectiveScheduleKeys{
    "schedule_motion",          "schedule_region_entrance",  "schedule_region_exit",
    "schedule_advanced_motion", "schedule_tamper_detection", "schedule_line_crossing",
    "schedule_loitering",       "schedule_human_detection",  "schedule_people_counting",
};

// ---- "/2048", "/2049": the exposure preset of a channel's camera ------------------------------
inline constexpr std::array kExposureChannel{
    JSON_INT_FIELD(exposure_record, chnid, "channel").required_in(0, kLastChannel),
};
// These three exposure members form the answer for one channel. kSetExposureRequest appends them
// after the channel.
inline constexpr std::array kExposureAnswer{
    JSON_INT_FIELD(exposure_record, exposure_time, "exposureTime"),
    JSON_INT_FIELD(exposure_record, gain_level, "gainLevel"),
    JSON_INT_FIELD(exposure_record, exposure, "exposure"),
};
// join_fields concatenates in argument order, so the set request has four rows: the channel,
// keeping its required range, followed by exposureTime, gainLevel and exposure.
inline constexpr auto kSetExposureRequest = join_fields(kExposureChannel, kExposureAnswer);

// ---- "/2066", "/2067": the nine people-counting groups ---------------------------------------
struct action_request {
    // This field carries no range, so every non-zero value has the same meaning as 1.
    int32_t action;  // non-zero: each group with its linked actions
};
// This table has a single row, without required_in, so the "action" member is not required.
inline constexpr std::array kGroupsRequest{JSON_INT_FIELD(action_request, action, "action")};

// A group's members as the setter takes them (element i of "groups" is group i).
inline constexpr std::array kGroupMembers{
    JSON_INT_FIELD(peoplecnt_group_record, enable, "enable"),
    JSON_INT_FIELD(peoplecnt_group_record, stays, "stays"),
    JSON_INT_FIELD(peoplecnt_group_record, liveview_auto_reset, "liveview_auto_reset"),
    JSON_INT_FIELD(peoplecnt_group_record, auto_day, "auto_day"),
    JSON_INT_FIELD(peoplecnt_group_record, liveview_font_size, "liveview_font_size"),
    JSON_TEXT_FIELD(peoplecnt_group_record, name, "name"),
    JSON_TEXT_FIELD(peoplecnt_group_record, auto_day_time, "auto_day_time"),
    JSON_TEXT_FIELD(peoplecnt_group_record, tri_channels, "tri_channels")
        .in_form(JsonTextForm::ChannelSelection),
    JSON_TEXT_FIELD(peoplecnt_group_record, liveview_green_tips, "liveview_green_tips"),
    JSON_TEXT_FIELD(peoplecnt_group_record, liveview_red_tips, "liveview_red_tips"),
};
// The answer puts "groupid" ahead of the shared members. The setter takes kGroupMembers without
// it, because the position of an element in "groups" already gives the group.
inline constexpr auto kGroupAnswer = join_fields(
    std::array{JSON_INT_FIELD(peoplecnt_group_record, groupid, "groupid")}, kGroupMembers);

// A source's linked actions as a page shows them: its action record, its actions, the mask of
// the alarm sound files in use.
struct action_page {
    // This is the stored action record. The dialog rows reach its members through "record." paths,
    // such as record.interval.
    event_action_record record;
    // These are the schedules and parameters that sit beside the record. The EVENT_PAGE_ rows are
    // written against action_page rather than event_action_record.
    event_actions actions;
    // This value exists only on the page, not in event_action_record. It is shown as "audioIdMask"
    // next to the record's "audioId".
    int32_t audio_id_mask;
};

// The "dialog" of a group in the "/2066" answer.
inline constexpr std::array kGroupDialog{
    JSON_INT_FIELD(action_page, record.tri_alarms, "triAlarms"),
    JSON_INT_FIELD(action_page, record.interval, "interval"),
    JSON_INT_FIELD(action_page, record.email_interval, "email_interval"),
    JSON_INT_FIELD(action_page, record.email_pic_enable, "email_pic_enable"),
    JSON_TEXT_FIELD(action_page, record.tri_channels_pic, "tri_channels_pic"),
    JSON_INT_FIELD(action_page, record.ptz_interval, "ptz_interval"),
    JSON_INT_FIELD(action_page, record.alarmout_interval, "alarmout_interval"),
    JSON_INT_FIELD(action_page, record.white_interval, "white_interval"),
    EVENT_PAGE_SCHEDULE(action_page, effective, "effective"),
    EVENT_PAGE_SCHEDULE(action_page, audible, "audible"),
    EVENT_PAGE_SCHEDULE(action_page, email, "email"),
    EVENT_PAGE_SCHEDULE(action_page, ptz, "ptz"),
    EVENT_PAGE_ALARM_OUTPUTS(action_page, "triChnAlarms"),
    EVENT_PAGE_SCHEDULE(action_page, white, "white"),
    EVENT_PAGE_WHITE_PARAMS(action_page, "whiteInfo"),
    JSON_INT_FIELD(action_page, record.audio_id, "audioId"),
    JSON_INT_FIELD(action_page, audio_id_mask, "audioIdMask"),
    EVENT_PAGE_PTZ_MOVES(action_page, "ptzParams"),
};

// ---- "/2069" to "/2072": one group's linked actions, its resets -------------------------------
inline constexpr JsonField kGroupId =
    JSON_INT_FIELD(event_action_record, chnid, "groupid").required_in(0, kLastGroup);
// kGroupId maps "groupid" onto event_action_record::chnid, so in these requests the record's chnid
// holds a group number in 0..kLastGroup rather than a channel. It is kept as a separate JsonField
// so that it can be wrapped here and joined below.
inline constexpr std::array kGroupRequest{kGroupId};
// What "/2070" takes: the group and the action record's members (the schedules and parameters
// of the dialog beside them).
inline constexpr auto kGroupActionRequest =
    join_fields(kGroupRequest, action_record_rows<event_action_record>());
// The answer starts with "groupid", read from record.chnid, and then holds the whole "/2066"
// dialog. After that come "triChannels", the HTTP notification interval, and the HTTP schedule and
// parameters. Rows appear in the order join_fields receives them.
inline constexpr auto kGroupActionAnswer =
    join_fields(std::array{JSON_INT_FIELD(action_page, record.chnid, "groupid")}, kGroupDialog,
                std::array{
                    JSON_TEXT_FIELD(action_page, record.tri_channels, "triChannels"),
                    JSON_INT_FIELD(action_page, record.http_notification_interval,
                                   "http_notification_interval"),
                    EVENT_PAGE_SCHEDULE(action_page, http, "httpSche"),
                    EVENT_PAGE_HTTP_PARAMS(action_page, "httpParams"),
                });
// This decodes "groupid" straight into the reset message's group member; values outside
// 0..kLastGroup are rejected by the range.
inline constexpr std::array kDbResetRequest{
    JSON_INT_FIELD(peoplecnt_db_reset_msg, group, "groupid").required_in(0, kLastGroup),
};
// This works like kDbResetRequest, but for the live view counter reset message.
inline constexpr std::array kLiveviewResetRequest{
    JSON_INT_FIELD(peoplecnt_liveview_reset_msg, group, "groupid").required_in(0, kLastGroup),
};
// Unlike the JSON_*_FIELD rows, this single "res" row is built by json_int_row and is not tied to
// a member of a named struct.
inline constexpr std::array kResAnswer{json_int_row<int32_t>("res", 0)};

// ---- "/2073", "/2074": the POS terminals ------------------------------------------------------
inline constexpr std::array kPosRequest{
    JSON_INT_FIELD(pos_setting_record, id, "id").required_in(0, kLastPosTerminal),
};
// "ip" must take IPv4 form, and "port" and "nvrPort" are limited to 0..kLastPort. The other
// members are read without a range.
inline constexpr std::array kPosMembers{
    JSON_INT_FIELD(pos_setting_record, enable, "enable"),
    JSON_TEXT_FIELD(pos_setting_record, name, "name"),
    JSON_INT_FIELD(pos_setting_record, protocol, "protocol"),
    JSON_INT_FIELD(pos_setting_record, connection_mode, "connectionMode"),
    JSON_TEXT_FIELD(pos_setting_record, ip, "ip").in_form(JsonTextForm::Ipv4Address),
    JSON_INT_FIELD(pos_setting_record, port, "port").limited_to(0, kLastPort),
    JSON_INT_FIELD(pos_setting_record, nvr_port, "nvrPort").limited_to(0, kLastPort),
    JSON_INT_FIELD(pos_setting_record, clear_time, "clearTime"),
    JSON_INT_FIELD(pos_setting_record, liveview_display, "liveviewDisplay"),
    JSON_INT_FIELD(pos_setting_record, display_channel, "displayChannel"),
    JSON_INT_FIELD(pos_setting_record, area_height, "areaHeight"),
    JSON_INT_FIELD(pos_setting_record, character_encoding, "characterEncodeing"),
    JSON_TEXT_FIELD(pos_setting_record, privacy1, "privacy1"),
    JSON_TEXT_FIELD(pos_setting_record, privacy2, "privacy2"),
    JSON_TEXT_FIELD(pos_setting_record, privacy3, "privacy3"),
    JSON_INT_FIELD(pos_setting_record, start_y, "startY"),
};
// The terminal "id", with its required range, comes first, followed by all of kPosMembers.
inline constexpr auto kPosSetRequest = join_fields(kPosRequest, kPosMembers);

// A terminal as "/2073" answers it: its settings, then its linked actions.
struct pos_page {
    // These are the terminal's own settings; kPosAnswer reads them through kPosSetRequest moved to
    // this member's offset.
    pos_setting_record settings;
    // This holds the terminal's linked actions, in the same layout a group's dialog uses.
    action_page actions;
};
// Rows of a record, moved to where the record lies inside a larger one.
template <std::size_t N>
constexpr std::array<JsonField, N> moved_by(const std::array<JsonField, N>& rows,
                                            std::size_t base) {
    // The input rows are copied, so the original table remains usable for the record on its own.
    std::array<JsonField, N> moved = rows;
    // Each row's offset is shifted by base, so a table written for a standalone record reads the
    // same members when that record sits base bytes into a larger one. For example, a row at
    // offset 8 with base 400 reads at offset 408.
    for (JsonField& row : moved) row.offset += base;
    // The result is returned by value and computed at compile time when base is a constant, as
    // every offsetof use here is.
    return moved;
}
// All three parts end up relative to pos_page. The settings rows, the terminal id included, move
// by the settings offset. The record rows move by the actions offset plus the record's offset
// within action_page. The EVENT_PAGE_ rows, already written against action_page, move by the
// actions offset alone.
inline constexpr auto kPosAnswer =
    join_fields(moved_by(kPosSetRequest, offsetof(pos_page, settings)),
                moved_by(action_record_rows<event_action_record>(),
                         offsetof(pos_page, actions) + offsetof(action_page, record)),
                moved_by(
                    std::array{
                        EVENT_PAGE_ALARM_OUTPUTS(action_page, "triChnAlarms"),
                        EVENT_PAGE_SCHEDULE(action_page, effective, "effective"),
                        EVENT_PAGE_WHITE_PARAMS(action_page, "whiteInfo"),
                        EVENT_PAGE_HTTP_PARAMS(action_page, "httpParams"),
                    },
                    offsetof(pos_page, actions)));

// ---- "/2075", "/2076": the counting reports' automatic backup --------------------------------
inline constexpr std::array kReportBackup{
    JSON_INT_FIELD(peoplecnt_auto_backup_record, report_type, "reportType"),
    JSON_INT_FIELD(peoplecnt_auto_backup_record, enable, "enable"),
    JSON_TEXT_FIELD(peoplecnt_auto_backup_record, tri_channels, "triChannels")
        .in_form(JsonTextForm::ChannelSelection),
    JSON_TEXT_FIELD(peoplecnt_auto_backup_record, tri_groups, "triGroups"),
    JSON_INT_FIELD(peoplecnt_auto_backup_record, line_mask, "lineMask"),
    JSON_INT_FIELD(peoplecnt_auto_backup_record, stay_length_type, "stayLengthType"),
    JSON_INT_FIELD(peoplecnt_auto_backup_record, stay_length_value, "stayLengthValue"),
    JSON_INT_FIELD(peoplecnt_auto_backup_record, backup_day, "backupDay"),
    JSON_TEXT_FIELD(peoplecnt_auto_backup_record, backup_time, "backupTime"),
    JSON_INT_FIELD(peoplecnt_auto_backup_record, file_format, "fileFormat"),
    JSON_INT_FIELD(peoplecnt_auto_backup_record, email, "email"),
};

// ---- "/2077": face detection of a channel ---------------------------------------------------
// "captureModeArray": at most 8 integers (the rest of the field zero).
json_object* encode_capture_modes(const void* field);
// This is the counterpart of encode_capture_modes. Both take a raw pointer to the capture_modes
// field and are called only through the JSON_CUSTOM_FIELD row in kFaceRequest.
int decode_capture_modes(json_object* member, void* field);

// "chnId" must lie in 0..kLastChannel. "httpPassword" goes through JSON_SECRET_FIELD, unlike the
// other text members, and "captureModeArray" is read and written by the custom encode and decode
// pair above.
inline constexpr std::array kFaceRequest{
    JSON_INT_FIELD(face_event_record, chnid, "chnId").required_in(0, kLastChannel),
    JSON_INT_FIELD(face_event_record, enable, "enable"),
    JSON_TEXT_FIELD(face_event_record, polygon_x, "polygonX"),
    JSON_TEXT_FIELD(face_event_record, polygon_y, "polygonY"),
    JSON_INT_FIELD(face_event_record, mutually_exclusive, "mutuallyExclusive"),
    JSON_TEXT_FIELD(face_event_record, shield, "shield"),
    JSON_INT_FIELD(face_event_record, upload_enable, "uploadEnable"),
    JSON_INT_FIELD(face_event_record, upload_file_type, "uploadFileType"),
    JSON_INT_FIELD(face_event_record, http_enable, "httpEnable"),
    JSON_INT_FIELD(face_event_record, http_notify_interval, "httpNotifyInterval"),
    JSON_TEXT_FIELD(face_event_record, http_url, "httpUrl"),
    JSON_TEXT_FIELD(face_event_record, http_user, "httpUser"),
    JSON_SECRET_FIELD(face_event_record, http_password, "httpPassword"),
    JSON_INT_FIELD(face_event_record, record_seconds, "recordSeconds"),
    JSON_INT_FIELD(face_event_record, prerecord_seconds, "prerecordSeconds"),
    JSON_INT_FIELD(face_event_record, post_enable, "postEnable"),
    JSON_INT_FIELD(face_event_record, post_type, "postType"),
    JSON_CUSTOM_FIELD(face_event_record, capture_modes, "captureModeArray", encode_capture_modes,
                      decode_capture_modes),
    JSON_INT_FIELD(face_event_record, capture_quality, "captureQuality"),
    JSON_INT_FIELD(face_event_record, snapshot, "snapshot"),
};

}  // namespace camera_page_fields

}  // namespace nvr::camera
