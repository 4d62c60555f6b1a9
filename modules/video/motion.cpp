// Motion detection: the motion page of a channel, its setters, the motion dialog with its copy to
// other channels, and the camera's live motion map.
#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "core/events/event_actions.h"
#include "core/events/schedule_requests.h"
#include "core/json_build.h"
#include "core/schedule_codec.h"
#include "modules/video/motion_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace motion_fields;
using qvdb::txn;

namespace {

// The smart-motion schedule the recorder sets: days 0 to 6 enabled, all four slots 00:00-24:00.
smart_motion_schedule all_day_schedule(int32_t channel, std::span<const int32_t> targets) {
    smart_motion_schedule schedule{};
    schedule.channel = channel;
    for (int32_t day = 0; day < 7; ++day) {
        schedule.days[day].day = day;
        schedule.days[day].enable = 1;
        for (auto& slot : schedule.days[day].slots) {
            slot[0] = 0;
            slot[1] = 0;
            slot[2] = 24;
            slot[3] = 0;
        }
    }
    for (int32_t target : targets) schedule.list[schedule.count++] = target;
    return schedule;
}

// The channels of a mask, lowest first.
struct ChannelList {
    std::array<int32_t, kChannelListEntries> ids{};
    std::size_t count = 0;
    std::span<const int32_t> list() const { return {ids.data(), count}; }
};
ChannelList channels_of(uint64_t mask) {
    ChannelList channels;
    for (int32_t channel = 0; channel < kChannelCount; ++channel) {
        if (mask >> channel & 1)
            channels.ids[channels.count++] = channel;
    }
    return channels;
}

smart_motion_switch_msg smart_motion_switch(int32_t channel, bool on,
                                            std::span<const int32_t> targets) {
    smart_motion_switch_msg message{};
    message.channel = channel;
    message.enable = on ? 1 : 0;
    for (int32_t target : targets) message.list[message.count++] = target;
    return message;
}

// Smart motion of one channel: the switch, and when it is on the all-day schedule.
void tell_smart_motion(int32_t channel, int32_t enable_qv) {
    const bool on = enable_qv == 1;
    kVideoLink.tell(smart_motion_switch(channel, on, {}));
    if (on)
        kVideoLink.tell(smart_motion_schedule_msg{all_day_schedule(channel, {})});
}

// What a saved dialog did: the channel it was about (-1: none) and the number of changes.
struct DialogSave {
    int32_t channel = -1;
    int changes = 0;
};

// Saves a motion dialog inside the transaction. The motion record is written when one of its
// members was present; -1 when a write failed.
int save_motion_dialog(txn& t, json_object* dialog, DialogScope scope, DialogSave& saved) {
    saved = {};
    int32_t channel = json_member_int(dialog, "chnid");
    if (dialog == nullptr || !is_channel(channel))
        return 0;
    int ptz_written = save_action_parts(t, motion_source(channel), dialog, scope);
    if (ptz_written < 0)
        return -1;
    motion_record motion;
    if (t.read(qvdb::kMotion, {channel, 0}, &motion) < 0)
        return -1;
    std::span<const JsonField> rows = scope == DialogScope::Full
                                          ? std::span<const JsonField>(kMotionDialogRows)
                                          : std::span<const JsonField>(kMotionActionRows);
    int changes = apply_alarm_outputs(channel, dialog, motion) +
                  apply_present_members(dialog, rows, motion) + ptz_written;
    if (changes > 0 && t.write(qvdb::kMotion, {channel, 0}, motion) != 0)
        return -1;
    saved = {channel, changes};
    return 0;
}

// Saves the dialog in one transaction: what it did, nothing when the transaction failed.
DialogSave store_dialog(json_object* dialog, DialogScope scope) {
    DialogSave saved;
    int stored = qvdb::write_transaction(
        kConfigDbPath, [&](txn& t) { return save_motion_dialog(t, dialog, scope, saved); });
    return stored == 0 ? saved : DialogSave{};
}

// 1403 for the channel a dialog was saved for.
void tell_dialog_saved(const DialogSave& saved) {
    if (saved.channel >= 0)
        kVideoLink.tell(motion_changed_msg{saved.channel});
}

// The edited channel's motion record with the dialog's sensitivity and smart-motion flag, stored
// for the channel and every copy target; then every action part copied to the targets.
int copy_motion(txn& t, const motion_dialog_request& values, uint64_t targets) {
    motion_record motion;
    if (t.read(qvdb::kMotion, {values.chnid, 0}, &motion) < 0)
        return -1;
    motion.sensitivity = values.sensitivity;
    motion.enable_qv = values.enable_qv;
    const uint64_t written = targets | channel_bit(values.chnid);
    for (int32_t channel = 0; channel < kChannelCount; ++channel) {
        if ((written >> channel & 1) && t.write(qvdb::kMotion, {channel, 0}, motion) != 0)
            return -1;
    }
    return copy_action_parts(t, motion_source(values.chnid), targets);
}

motion_dialog_msg motion_dialog_message(const motion_dialog_request& values,
                                        std::span<const int32_t> targets) {
    motion_dialog_msg message{};
    copy_text(message.table, values.motion_table);
    message.sensitivity = values.sensitivity;
    message.channel = values.chnid;
    message.smart_motion = values.enable_qv;
    for (int32_t target : targets) message.list[message.count++] = target;
    message.enable_ai = values.enable_ai;
    message.detection = values.detection;
    return message;
}

}  // namespace

int save_motion_dialog_data(json_object* dialog) {
    DialogSave saved = store_dialog(dialog, DialogScope::Full);
    tell_dialog_saved(saved);
    return saved.changes;
}

// "/6010": {"chnid"} → the channel's motion record, its schedules and actions (JSON). Bad JSON
// or a channel outside 0..63: the JSON error response.
int on_get_movedetect_info(char* text) {
    std::optional<channel_request> request = decode_checked<channel_request>(text, kChannelRequest);
    if (!request) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    answer_event_page<motion_page>(kMotionPage, motion_source(request->chnid), read_motion);
    return 0;
}

// "/6011": the channel number → the channel's AUDIBLE schedule. The page's motion schedule is
// stored by "/6013" and "/6113" in a record of its own; this getter has always served the
// audible one. Empty text or a channel outside 0..63: no answer.
int OnGetMotionSchedule(char* text) {
    answer_schedule_of(text, read_motion_audible_schedule, kChannelCount);
    return 0;
}

// "/6012": one channel's motion values → "OK". The record is built from zero (the e-mail, PTZ,
// light, sound and HTTP values are cleared). Tells 1403, the motion map (3207) and smart motion
// (3212, with 3209 when on); logs the change on camId + 1. Bad JSON or a failed check: no
// answer, nothing stored or sent.
int on_set_movedetect_info(char* text) {
    std::optional<motion_record> motion = decode_checked<motion_record>(text, kMotionSetRequest);
    if (!motion)
        return 0;
    motion->tri_channel_mask =
        channel_mask_of_text(motion->tri_channels, sizeof motion->tri_channels);
    write_motion(kConfigDbPath, &*motion);
    answer_text("OK");
    kVideoLink.tell(motion_changed_msg{motion->chnid});
    motion_map_set_msg map{};
    copy_text(map.table, motion->motion_table);
    map.sensitivity = motion->sensitivity;
    map.channel = motion->chnid;
    kVideoLink.tell(map);
    tell_smart_motion(motion->chnid, motion->enable_qv);
    kVideoLink.log_channel(LogOperation::SettingsChanged, LogArea::Motion, motion->chnid);
    return 0;
}

// "/6013": {"camId", "schedule"} → "OK": the channel's motion schedule, then 1403. Bad JSON, a
// channel outside 0..63 or no schedule: no answer, nothing stored.
int OnSetMotionSchedule(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<SourceSchedule> set =
        checked_source_schedule(request.get(), event_fields::kCamIdRequest, Refusal::Silent);
    if (!set)
        return 0;
    write_motion_schedule(kConfigDbPath, set->schedule.get(), set->id);
    answer_text("OK");
    kVideoLink.tell(motion_changed_msg{set->id});
    return 0;
}

// "/6098": {"id"} → the camera's live motion map (3206, waited). No answer for a bad request;
// the text error when the daemon does not answer with a map.
int on_get_motion_map(char* text) {
    std::optional<motion_map_request> request =
        decode_checked<motion_map_request>(text, kMotionMapRequest);
    if (!request)
        return 0;
    kVideoLink.ask_or_reply_error(motion_map_query_msg{request->id}, kTextResponse);
    return 0;
}

// Reply 8206: the first map answers; an empty reply answers nothing (the handler then answers
// the error).
bool on_get_motion_map_cb(int count, void* payload) {
    std::optional<motion_map_reply> map = reply_record<motion_map_reply>(count, payload, 0);
    if (!map)
        return false;
    answer_fields(kMotionMapAnswer, *map);
    return true;
}

// "/6112": the motion dialog of "chnid" and its copy to "copyChn" → "OK". The dialog, the
// edited channel's new sensitivity and smart-motion flag and the copies to the targets (motion
// record, every schedule, the light and HTTP parameters, the PTZ moves) are one transaction.
// Then the copy is logged (3509) and the cameras told: 3251, 1410, 3212, and 3252 when smart
// motion is on. Bad JSON or a channel outside 0..63: no answer, nothing stored or sent.
int on_set_motion_batch_setting(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<motion_dialog_request> values =
        decode_checked<motion_dialog_request>(request.get(), kMotionDialogRequest);
    if (!values)
        return 0;
    json_object* dialog = json_object_object_get(request.get(), "dialog");
    const uint64_t targets = get_copy_flag_by_json(request.get(), "copyChn", "copyCnt");
    const ChannelList target_list = channels_of(targets);

    DialogSave saved;
    int stored = qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        if (save_motion_dialog(t, dialog, DialogScope::Full, saved) != 0)
            return -1;
        return copy_motion(t, *values, targets);
    });
    answer_text("OK");
    tell_dialog_saved(stored == 0 ? saved : DialogSave{});
    kVideoLink.log_mask(LogOperation::SettingsChanged, LogArea::Motion, targets);
    kVideoLink.tell(motion_dialog_message(*values, target_list.list()));
    kVideoLink.tell(motion_copy_msg{targets});
    kVideoLink.tell(smart_motion_switch(values->chnid, values->enable_qv == 1, target_list.list()));
    if (values->enable_qv == 1)
        kVideoLink.tell(smart_motion_schedule_copy_msg{all_day_schedule(0, target_list.list())});
    return 0;
}

// "/6113": motion values and the motion schedule of camId → "OK"; 1403 after each, then smart
// motion. Absent values read 0. Bad JSON, a channel outside 0..63 or no schedule: no answer.
int on_set_movedetect_and_schedule(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<motion_record> values =
        decode_checked<motion_record>(request.get(), kMotionAndScheduleRequest);
    std::unique_ptr<schedule_record> schedule = request_schedule(request.get());
    if (!values || !schedule)
        return 0;
    const int32_t channel = values->chnid;
    qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        motion_record motion;
        if (t.read(qvdb::kMotion, {channel, 0}, &motion) < 0)
            return -1;
        json_decode_fields(request.get(), kMotionAndScheduleRequest, motion);
        if (t.write(qvdb::kMotion, {channel, 0}, motion) != 0)
            return -1;
        return t.write(qvdb::kMotionSchedule, {channel, 0}, *schedule);
    });
    answer_text("OK");
    kVideoLink.tell(motion_changed_msg{channel});
    kVideoLink.tell(motion_changed_msg{channel});
    tell_smart_motion(channel, values->enable_qv);
    return 0;
}

// "/6114": part of camId's motion record (sensitivity, triggered channels and their mask, alarm
// outputs, interval, smart motion; absent ones read 0 or "(null)") → "OK"; 1403; logged on
// camId + 1. The other values are kept. Bad JSON or a channel outside 0..63: no answer.
int on_update_movedetect_info(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<motion_record> values =
        decode_checked<motion_record>(request.get(), kMotionUpdateRequest);
    if (!values)
        return 0;
    const int32_t channel = values->chnid;
    qvdb::update(kConfigDbPath, qvdb::kMotion, {channel, 0}, [&](motion_record& motion) {
        json_decode_fields(request.get(), kMotionUpdateRequest, motion);
        motion.tri_channel_mask =
            channel_mask_of_text(motion.tri_channels, sizeof motion.tri_channels);
        return true;
    });
    answer_text("OK");
    kVideoLink.tell(motion_changed_msg{channel});
    kVideoLink.log_channel(LogOperation::SettingsChanged, LogArea::Motion, channel);
    return 0;
}

// "/6117": a motion dialog without the HTTP notification and the PTZ moves, "chnid" and the
// dialog's members at the top level → "OK"; 1403. The motion record is written only when one
// of its members was there. Bad JSON or a channel outside 0..63: the JSON error response.
int on_set_move_action(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), kMotionActionRows) != 0 ||
        !is_channel(json_member_int(request.get(), "chnid"))) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    DialogSave saved = store_dialog(request.get(), DialogScope::WithoutHttpAndPtz);
    answer_text("OK");
    tell_dialog_saved(saved);
    return 0;
}

}  // namespace nvr::video
