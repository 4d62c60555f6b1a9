// Video loss of a channel: its values and schedule, and its page and dialog with the actions and
// their copy to other channels.
#include <memory>

#include "core/events/event_actions.h"
#include "core/events/schedule_requests.h"
#include "modules/video/video_loss_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace video_loss_fields;
using qvdb::txn;

namespace {

// The dialog's members of the video-loss record present in it, copied into the record: the
// number copied ("triChnAlarms" counted too).
int apply_dialog_members(int32_t channel, json_object* dialog, video_loss_record& record) {
    int present = apply_alarm_outputs(channel, dialog, record);
    for (const JsonField& row : kDialogRows) present += json_member_present(dialog, row.key);
    json_decode_fields(dialog, kDialogRows, record, JsonAbsent::Keep);
    return present;
}

// Saves a video-loss dialog of the channel inside the transaction: the actions it carries and
// the record when one of its members was there.
int save_dialog(txn& t, int32_t channel, json_object* dialog) {
    if (save_action_parts(t, video_loss_source(channel), dialog, DialogScope::Full) < 0)
        return -1;
    video_loss_record record;
    if (t.read(qvdb::kVideoLoss, {channel, 0}, &record) < 0)
        return -1;
    if (apply_dialog_members(channel, dialog, record) > 0 &&
        t.write(qvdb::kVideoLoss, {channel, 0}, record) != 0)
        return -1;
    return 0;
}

// The channel's record and every action part copied to the targets (the channel left out).
int copy_video_loss(txn& t, int32_t channel, uint64_t targets) {
    video_loss_record record;
    if (t.read(qvdb::kVideoLoss, {channel, 0}, &record) < 0)
        return -1;
    for (int32_t target = 0; target < kChannelCount; ++target) {
        if (!(targets >> target & 1))
            continue;
        record.chnid = target;
        if (t.write(qvdb::kVideoLoss, {target, 0}, record) != 0)
            return -1;
    }
    return copy_action_parts(t, video_loss_source(channel), targets);
}

}  // namespace

// "/6014": the video-loss values of the channel the text names (0..63); no answer otherwise.
int on_get_videolost_info(char* text) {
    std::optional<int32_t> channel = id_of_text(text, kChannelCount);
    if (!channel)
        return 0;
    video_loss_record record{};
    read_video_lost(kConfigDbPath, &record, *channel);
    answer_fields(kVideoLossAnswer, record);
    return 0;
}

// "/6015": the audible schedule of the channel the text names (0..63); no answer otherwise.
int on_get_videolost_schedule(char* text) {
    answer_schedule_of(text, read_videoloss_audible_schedule, kChannelCount);
    return 0;
}

// "/6016": the alarm outputs and interval of a channel's video loss ("enable" is checked, not
// stored) in one read-modify-write; 1402, logged on the channel, "OK". A bad request: no answer,
// nothing stored or sent.
int on_set_videolost_info(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<video_loss_record> values =
        decode_checked<video_loss_record>(request.get(), kVideoLossSetRequest);
    if (!values)
        return 0;
    const int32_t channel = values->chnid;
    int stored =
        qvdb::update(kConfigDbPath, qvdb::kVideoLoss, {channel, 0}, [&](video_loss_record& record) {
            json_decode_fields(request.get(), kVideoLossStored, record);
            return true;
        });
    if (stored != 0)
        return 0;
    kVideoLink.tell(video_loss_channel_changed_msg{channel});
    kVideoLink.log_channel(LogOperation::SettingsChanged, LogArea::VideoLoss, channel);
    answer_text("OK");
    return 0;
}

// "/6017": the video-loss schedule of "camId" and its "enable" (absent: 0), in one transaction;
// 1402, "OK". A channel outside 0..63 or no schedule: no answer, nothing stored.
int on_set_videolost_schedule(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<video_loss_record> values =
        decode_checked<video_loss_record>(request.get(), kVideoLossScheduleRequest);
    std::unique_ptr<schedule_record> schedule = request_schedule(request.get());
    if (!values || !schedule)
        return 0;
    const int32_t channel = values->chnid;
    int stored = qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        video_loss_record record;
        if (t.write(qvdb::kVideoLossSchedule, {channel, 0}, *schedule) != 0 ||
            t.read(qvdb::kVideoLoss, {channel, 0}, &record) < 0)
            return -1;
        record.enable = values->enable;
        return t.write(qvdb::kVideoLoss, {channel, 0}, record);
    });
    if (stored != 0)
        return 0;
    kVideoLink.tell(video_loss_channel_changed_msg{channel});
    answer_text("OK");
    return 0;
}

// "/6094": {"chnid"} → the channel's video-loss values with its schedules and actions (JSON).
// Bad JSON or a channel outside 0..63: the JSON error response.
int on_get_videoloss_info(char* text) {
    std::optional<channel_request> request = decode_checked<channel_request>(text, kChannelRequest);
    if (!request) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    answer_event_page<video_loss_page>(kVideoLossPage, video_loss_source(request->chnid),
                                       read_video_lost);
    return 0;
}

// "/6095": the video-loss dialog of "chnid" (when "dialog" is there) and its copy to the ids of
// "copyCnt"/"copyChn" (0..63, the channel itself left out), in one transaction; 1414 with the
// targets and the channel's own bit; "OK". Bad JSON or a channel outside 0..63: the JSON error
// response, nothing stored or sent.
int on_set_videoloss_info(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<channel_request> values =
        decode_checked<channel_request>(request.get(), kChannelRequest);
    if (!values) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    const int32_t channel = values->chnid;
    json_object* dialog = nullptr;
    json_object_object_get_ex(request.get(), "dialog", &dialog);
    const uint64_t targets =
        batch_list(request.get(), "copyCnt", "copyChn", kChannelCount).mask & ~channel_bit(channel);
    qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        if (dialog != nullptr && save_dialog(t, channel, dialog) != 0)
            return -1;
        return targets != 0 ? copy_video_loss(t, channel, targets) : 0;
    });
    kVideoLink.tell(video_loss_changed_msg{targets | channel_bit(channel)});
    answer_text("OK");
    return 0;
}

}  // namespace nvr::video
