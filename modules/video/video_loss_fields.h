// The video-loss pages' members: the video-loss values of a channel ("/6014", "/6016", "/6017")
// and its page and dialog with the actions ("/6094", "/6095").
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/channel_mask.h"
#include "core/events/event_actions.h"
#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::video {

namespace video_loss_fields {

// Inclusive upper bound for every required_in(0, kLastChannel) range below. It is kChannelCount -
// 1, so the "0..63" of the comments holds only while kChannelCount is 64. The same count bounds
// the copy loop of "/6095", whose targets are bits of a uint64_t mask.
inline constexpr int kLastChannel = kChannelCount - 1;

// "/6014": the values of the channel.
inline constexpr std::array kVideoLossAnswer{
    JSON_INT_FIELD(video_loss_record, chnid, "camId"),
    JSON_INT_FIELD(video_loss_record, enable, "enable"),
    JSON_INT_FIELD(video_loss_record, tri_alarms, "triAlarms"),
    JSON_INT_FIELD(video_loss_record, interval, "interval"),
};

// "/6016": every member required; "enable" (0..2) is checked, not stored.
inline constexpr std::array kVideoLossSetRequest{
    JSON_INT_FIELD(video_loss_record, chnid, "camId").required_in(0, kLastChannel),
    JSON_INT_FIELD(video_loss_record, enable, "enable").required_in(0, 2),
    JSON_INT_FIELD(video_loss_record, tri_alarms, "triAlarms").required_in(0, INT_MAX),
    JSON_INT_FIELD(video_loss_record, interval, "interval").required_in(0, INT_MAX),
};
// What "/6016" stores.
inline constexpr std::array kVideoLossStored{
    JSON_INT_FIELD(video_loss_record, tri_alarms, "triAlarms"),
    JSON_INT_FIELD(video_loss_record, interval, "interval"),
};

// "/6017": the channel (0..63), its schedule and "enable" (absent: 0).
inline constexpr std::array kVideoLossScheduleRequest{
    JSON_INT_FIELD(video_loss_record, chnid, "camId").required_in(0, kLastChannel),
    JSON_INT_FIELD(video_loss_record, enable, "enable"),
};

// "/6094", "/6095": {"chnid": 0..63}.
struct channel_request {
    // The only member decoded. decode_checked rejects a request whose "chnid" is absent or outside
    // 0..kLastChannel. "/6094" reads the page of video_loss_source(chnid) with it. "/6095" saves
    // the dialog under it and clears its bit from the copy targets, so a channel never copies onto
    // itself.
    int32_t chnid;
};
// Shared by "/6094" and "/6095" and named for both in the module list. When decoding fails, either
// handler answers cgi_error_to_webserver(kJsonResponse) and stores nothing.
inline constexpr std::array kChannelRequest{
    JSON_INT_FIELD(channel_request, chnid, "chnid").required_in(0, kLastChannel),
};

// Everything "/6094" answers about one channel.
struct video_loss_page {
    // The stored video-loss record, filled by read_video_lost through answer_event_page. The
    // JSON_INT_FIELD rows of kVideoLossPage reach it by record.member paths.
    video_loss_record record;
    // The actions answered for video_loss_source(chnid). The EVENT_PAGE_* rows of kVideoLossPage
    // are not record paths, unlike the JSON_INT_FIELD rows.
    event_actions actions;
    // Not a member of video_loss_record, so read_video_lost does not fill it. No "/6095" dialog
    // row stores it either. It is answered as "audioIdMask" beside "audioId".
    int32_t audio_id_mask;
};

// "/6094" answers these rows. The record members that "/6095" can set come back through
// kDialogRows, which has the same members except "chnid". The dialog's "triChnAlarms" goes through
// apply_alarm_outputs instead.
inline constexpr std::array kVideoLossPage{
    JSON_INT_FIELD(video_loss_page, record.chnid, "chnid"),
    JSON_INT_FIELD(video_loss_page, record.enable, "enable"),
    JSON_INT_FIELD(video_loss_page, record.tri_alarms, "triAlarms"),
    JSON_INT_FIELD(video_loss_page, record.interval, "interval"),
    JSON_INT_FIELD(video_loss_page, record.email_interval, "email_interval"),
    JSON_INT_FIELD(video_loss_page, record.ptz_interval, "ptz_interval"),
    JSON_INT_FIELD(video_loss_page, record.alarmout_interval, "alarmout_interval"),
    JSON_INT_FIELD(video_loss_page, record.white_interval, "white_interval"),
    JSON_INT_FIELD(video_loss_page, record.http_notification_interval,
                   "http_notification_interval"),
    EVENT_PAGE_SCHEDULE(video_loss_page, audible, "audible"),
    EVENT_PAGE_SCHEDULE(video_loss_page, email, "email"),
    EVENT_PAGE_SCHEDULE(video_loss_page, ptz, "ptz"),
    EVENT_PAGE_ALARM_OUTPUTS(video_loss_page, "triChnAlarms"),
    EVENT_PAGE_SCHEDULE(video_loss_page, white, "white"),
    EVENT_PAGE_WHITE_PARAMS(video_loss_page, "whiteInfo"),
    EVENT_PAGE_SCHEDULE(video_loss_page, warning_light, "warningLight"),
    EVENT_PAGE_WARNING_LIGHT_PARAMS(video_loss_page, "warningLightInfo"),
    JSON_INT_FIELD(video_loss_page, record.warning_light_interval, "warning_light_interval"),
    EVENT_PAGE_SCHEDULE(video_loss_page, http, "httpSche"),
    EVENT_PAGE_HTTP_PARAMS(video_loss_page, "httpParams"),
    JSON_INT_FIELD(video_loss_page, record.audio_id, "audioId"),
    JSON_INT_FIELD(video_loss_page, audio_id_mask, "audioIdMask"),
    EVENT_PAGE_PTZ_MOVES(video_loss_page, "ptzParams"),
};

// The record's members a "/6095" dialog sets when present ("triChnAlarms" apart).
inline constexpr std::array kDialogRows{
    JSON_INT_FIELD(video_loss_record, enable, "enable"),
    JSON_INT_FIELD(video_loss_record, tri_alarms, "triAlarms"),
    JSON_INT_FIELD(video_loss_record, interval, "interval"),
    JSON_INT_FIELD(video_loss_record, audio_id, "audioId"),
    JSON_INT_FIELD(video_loss_record, email_interval, "email_interval"),
    JSON_INT_FIELD(video_loss_record, ptz_interval, "ptz_interval"),
    JSON_INT_FIELD(video_loss_record, alarmout_interval, "alarmout_interval"),
    JSON_INT_FIELD(video_loss_record, white_interval, "white_interval"),
    JSON_INT_FIELD(video_loss_record, warning_light_interval, "warning_light_interval"),
    JSON_INT_FIELD(video_loss_record, http_notification_interval, "http_notification_interval"),
};

}  // namespace video_loss_fields

}  // namespace nvr::video
