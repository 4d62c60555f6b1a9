// The recording pages' JSON members: holidays, the recording schedule of a channel in its page
// form (8 day objects of 48 plans), the recording modes and the recording parameters.
#pragma once

#include <array>
#include <climits>

#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::record {

namespace record_fields {

inline constexpr int kLastRecordMode = kLastRecordingMode;
inline constexpr int kLastRecordStream = 2;

// ---- Holidays ---------------------------------------------------------------------------------
inline constexpr std::array kHoliday{
    JSON_INT_FIELD(holiday_record, id, "id").required_in(0, kMaxHolidays - 1),
    JSON_INT_FIELD(holiday_record, enable, "enable").required_in(0, 1),
    JSON_TEXT_FIELD(holiday_record, name, "name"),
    JSON_INT_FIELD(holiday_record, type, "type").required_in(0, INT_MAX),
    JSON_INT_FIELD(holiday_record, start_year, "startYear"),
    JSON_INT_FIELD(holiday_record, start_mon, "startMon"),
    JSON_INT_FIELD(holiday_record, start_mday, "startMDay"),
    JSON_INT_FIELD(holiday_record, start_mweek, "startMWeek"),
    JSON_INT_FIELD(holiday_record, start_wday, "startWDay"),
    JSON_INT_FIELD(holiday_record, end_year, "endYear"),
    JSON_INT_FIELD(holiday_record, end_mon, "endMon"),
    JSON_INT_FIELD(holiday_record, end_mday, "endMDay"),
    JSON_INT_FIELD(holiday_record, end_mweek, "endMWeek"),
    JSON_INT_FIELD(holiday_record, end_wday, "endWDay"),
};

// ---- Recording schedule of a channel -----------------------------------------------------------
// [8 × {"wholedayEnable", "wholedayActionType", "plans": [48 × {"startTime", "endTime",
// "actionType"}]}], every day and plan present.
json_object* encode_record_schedule(const void* schedule);
// The page sends each plan as a positional [start, end, action type]; up to 48 plans a day; a
// day's action type counts only when the whole day is enabled. -1 when the member is not an
// array or a time is not a clock time 00:00 to 24:00 (a missing time of a present plan reads
// "(null)", which is none); an empty time is a plan not set.
int decode_record_schedule(json_object* member, void* schedule);
// A member that must be an array (a channel list): -1 otherwise. Its form is an array of ids
// (an empty list for the field, which only tells that the member is one).
int decode_id_list(json_object* member, void* present);
json_object* encode_id_list(const void* present);

// "/6040": the answer.
struct record_schedule_answer {
    int32_t id;
    schedule_record schedule;
};
inline constexpr std::array kRecordScheduleAnswer{
    JSON_INT_FIELD(record_schedule_answer, id, "id"),
    JSON_CUSTOM_FIELD(record_schedule_answer, schedule, "schedule", encode_record_schedule,
                      decode_record_schedule),
};

// "/6041": one schedule and recording mode for a list of channels.
struct record_schedule_request {
    int32_t cnt;
    int32_t chnid;  // 1 when "chnid" is a list (its entries are read as a batch list)
    int32_t recordplanmode;
    schedule_record schedule;
};
inline constexpr std::array kRecordScheduleRequest{
    JSON_INT_FIELD(record_schedule_request, cnt, "cnt").required_present(),
    JSON_CUSTOM_FIELD(record_schedule_request, chnid, "chnid", encode_id_list, decode_id_list)
        .required_present(),
    JSON_INT_FIELD(record_schedule_request, recordplanmode, "recordplanmode")
        .limited_to(0, kLastRecordMode),
    JSON_CUSTOM_FIELD(record_schedule_request, schedule, "schedule", encode_record_schedule,
                      decode_record_schedule)
        .required_present(),
};

// ---- Recording modes ---------------------------------------------------------------------------
// "/6042" answers and "/6043" takes {"records": [these]}.
inline constexpr std::array kRecordMode{
    JSON_INT_FIELD(record_settings_record, id, "id").required_in(0, kMaxChannels - 1),
    JSON_INT_FIELD(record_settings_record, mode, "mode").required_in(0, kLastRecordMode),
};

// ---- Recording parameters ----------------------------------------------------------------------
// "/6044": after "id", from the record settings and the camera.
inline constexpr std::array kRecordParams{
    JSON_INT_FIELD(record_settings_record, prerecord_on, "prevRecordOn"),
    JSON_INT_FIELD(record_settings_record, prerecord_duration, "prevRecordDuration"),
    JSON_INT_FIELD(record_settings_record, postrecord_on, "postRecordOn"),
    JSON_INT_FIELD(record_settings_record, postrecord_duration, "postRecordDuration"),
    JSON_INT_FIELD(record_settings_record, audio_enable, "audioEnable"),
};
inline constexpr std::array kCameraRecordStream{
    JSON_INT_FIELD(camera_record, record_stream, "recordStreamType")};
inline constexpr std::array kRecordExpiry{
    JSON_INT_FIELD(record_settings_record, expiry_date, "recordExpDate")};
inline constexpr std::array kCameraRecordFacts{
    JSON_INT_FIELD(camera_record, anr, "cameraAnr"),
    JSON_INT_FIELD(camera_record, enable, "camEnable"),
    JSON_INT_FIELD(camera_record, protocol, "camProtocol"),
    JSON_INT_FIELD(camera_record, poe_channel, "poeChannel"),
};

// "/6045": parameters stored on a list of channels.
struct record_params_request {
    int32_t cnt;
    int32_t chnid;  // 1 when "chnid" is a list
    int32_t cam_anr;
    record_settings_record params;  // id and mode unused
    int32_t record_stream;
};
inline constexpr std::array kRecordParamsRequest{
    JSON_INT_FIELD(record_params_request, cnt, "cnt").required_present(),
    JSON_CUSTOM_FIELD(record_params_request, chnid, "chnid", encode_id_list, decode_id_list)
        .required_present(),
    JSON_INT_FIELD(record_params_request, cam_anr, "camAnr").required_present(),
    JSON_INT_FIELD(record_params_request, params.prerecord_on, "prevRecordOn").required_in(0, 1),
    JSON_INT_FIELD(record_params_request, params.prerecord_duration, "prevRecordDuration")
        .required_in(0, INT_MAX),
    JSON_INT_FIELD(record_params_request, params.postrecord_on, "postRecordOn").required_in(0, 1),
    JSON_INT_FIELD(record_params_request, params.postrecord_duration, "postRecordDuration")
        .required_present(),
    JSON_INT_FIELD(record_params_request, params.audio_enable, "audioEnable").required_in(0, 1),
    JSON_INT_FIELD(record_params_request, record_stream, "recordStreamType")
        .required_in(0, kLastRecordStream),
    JSON_INT_FIELD(record_params_request, params.expiry_date, "recordExpDate"),
};

}  // namespace record_fields

}  // namespace nvr::record
