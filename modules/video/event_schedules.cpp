// Event action schedules: the schedules and action values of motion, video loss and recorder
// alarm inputs, one source at a time or for a list of targets ("cnt" and "chnid"). A list's
// missing entries read as 0; ids outside the source table (64 channels, 16 alarm inputs) are
// skipped.
#include <cstring>
#include <memory>
#include <vector>

#include "core/events/event_actions.h"
#include "core/events/event_fields.h"
#include "core/events/schedule_requests.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace event_fields;
using qvdb::txn;

namespace {

// ---- Workers -----------------------------------------------------------------------------------

// Whether a target's record is rewritten: always, or only when one of the values differs (the
// changed mask).
enum class Rewrite { Every, WhenChanged };

// The new values of a batch, as fields of a record of the sources' kind.
struct BatchValues {
    const qvdb::kind_def* records;
    const void* values;
    std::span<const JsonField> fields;
    Rewrite rewrite;
};

bool same_field(const JsonField& row, const unsigned char* a, const unsigned char* b) {
    if (row.type == JsonFieldType::Text) {
        return std::strncmp(reinterpret_cast<const char*>(a + row.offset),
                            reinterpret_cast<const char*>(b + row.offset), row.width) == 0;
    }
    return std::memcmp(a + row.offset, b + row.offset, row.width) == 0;
}

// Stores the values in the targets' records; `written` gets the mask of the records rewritten.
int store_values(txn& t, uint64_t targets, const BatchValues& batch, uint64_t& written) {
    const auto* values = static_cast<const unsigned char*>(batch.values);
    std::vector<unsigned char> record(batch.records->layout->size);
    written = 0;
    for (int32_t id = 0; id < batch.records->ids.size(); ++id) {
        if (!(targets >> id & 1))
            continue;
        if (t.read(*batch.records, nullptr, {id, 0}, record.data()) < 0)
            return -1;
        bool differs = false;
        for (const JsonField& row : batch.fields) {
            if (same_field(row, record.data(), values))
                continue;
            differs = true;
            std::memcpy(record.data() + row.offset, values + row.offset, row.width);
        }
        if (!differs && batch.rewrite == Rewrite::WhenChanged)
            continue;
        written |= uint64_t{1} << id;
        if (t.write(*batch.records, nullptr, {id, 0}, record.data()) != 0)
            return -1;
    }
    return 0;
}

// The targets of a batch request among the ids of the sources' table.
BatchList batch_targets(json_object* request, const qvdb::kind_def& records) {
    return batch_list(request, "cnt", "chnid", records.ids.size(), MissingEntries::AsZero);
}

// A batch schedule setter ("/6121" in full): the request's values stored in the targets'
// records, its schedule copied to every target, one transaction; "OK"; the daemon is told with
// the target mask. Bad JSON, no schedule or a value of the wrong type: no answer (400), nothing
// stored.
template <class Record, DeclaredMessage Changed>
void set_batch_schedule(const char* text, std::span<const JsonField> body,
                        const qvdb::kind<Record>& records, std::span<const JsonField> fields,
                        const qvdb::kind_def& schedules, Rewrite rewrite) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), body) != 0)
        return;
    std::unique_ptr<schedule_record> schedule = request_schedule(request.get());
    if (!schedule)
        return;
    Record values{};
    json_decode_fields(request.get(), fields, values);
    const uint64_t targets = batch_targets(request.get(), records).mask;
    qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        uint64_t written = 0;
        if (store_values(t, targets, {&records, &values, fields, rewrite}, written) != 0)
            return -1;
        return write_to_targets(t, schedules, nullptr, schedule.get(), targets);
    });
    answer_text("OK");
    kVideoLink.tell(Changed{targets});
}

// A single schedule setter: camId's schedule; "OK"; the daemon told about camId. Bad JSON: no
// answer; a source outside the table or no schedule: the text error.
template <DeclaredMessage Changed>
void set_source_schedule(const char* text, std::span<const JsonField> source_fields,
                         ScheduleWriter write) {
    JsonPtr request = parse_request(text);
    std::optional<SourceSchedule> set =
        checked_source_schedule(request.get(), source_fields, Refusal::TextError);
    if (!set)
        return;
    write(kConfigDbPath, set->schedule.get(), set->id);
    answer_text("OK");
    kVideoLink.tell(Changed{set->id});
}

// A PTZ schedule setter for a list of targets: camId's PTZ moves of the event type copied to the
// targets (each move's source set to the target), the request's schedule stored for every
// target, one transaction; "OK"; the daemon told with the target mask. Bad JSON: no answer; a
// source outside the table or no schedule: the text error.
template <DeclaredMessage Changed>
void set_ptz_schedule_batch(const char* text, std::span<const JsonField> source_fields,
                            const qvdb::kind_def& schedules, int32_t event_type) {
    JsonPtr request = parse_request(text);
    std::optional<SourceSchedule> set =
        checked_source_schedule(request.get(), source_fields, Refusal::TextError);
    if (!set)
        return;
    const uint64_t targets = batch_targets(request.get(), schedules).mask;
    qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        if (copy_ptz_moves(t, set->id, event_type, targets) != 0)
            return -1;
        return write_to_targets(t, schedules, nullptr, set->schedule.get(), targets);
    });
    answer_text("OK");
    kVideoLink.tell(Changed{targets});
}

}  // namespace

// ---- Motion -----------------------------------------------------------------------------------

// "/6152": {"camId", "schedule"} → "OK": the channel's effective motion schedule; 1403.
int on_set_move_effective_sche(char* text) {
    set_source_schedule<motion_changed_msg>(text, kCamIdRequest, write_motion_effective_schedule);
    return 0;
}

// "/6159": {"camId", "schedule"} → "OK": the channel's motion PTZ schedule; 1403.
int on_set_move_ptz_sche(char* text) {
    set_source_schedule<motion_changed_msg>(text, kCamIdRequest, write_motion_ptz_schedule);
    return 0;
}

// "/6118": {"camId", "enable", "interval", "schedule"} → "OK": the motion record's e-mail values
// and the e-mail schedule, one transaction; 1403. Bad JSON: no answer; a channel outside 0..63
// or no schedule: the text error.
int on_set_move_email_sche(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<SourceSchedule> set =
        checked_source_schedule(request.get(), kCamIdRequest, Refusal::TextError);
    if (!set)
        return 0;
    qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        motion_record motion;
        if (t.read(qvdb::kMotion, {set->id, 0}, &motion) < 0)
            return -1;
        json_decode_fields(request.get(), kMotionEmailRequest, motion);
        if (t.write(qvdb::kMotion, {set->id, 0}, motion) != 0)
            return -1;
        return t.write(qvdb::kMotionEmailSchedule, {set->id, 0}, *set->schedule);
    });
    answer_text("OK");
    kVideoLink.tell(motion_changed_msg{set->id});
    return 0;
}

// "/6119": {"camId", "type", "triChannels" (type 1) or "triAlarms" (type 2)} → "OK": the motion
// record's triggered channels (and their mask) or alarm outputs; other types store the record
// as it is. 1403; logged on camId + 1. Bad JSON: no answer; a channel outside 0..63: the text
// error.
int on_set_move_others(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<source_request> source =
        checked_source(request.get(), kMotionOthersRequest, Refusal::TextError);
    if (!source)
        return 0;
    qvdb::update(kConfigDbPath, qvdb::kMotion, {source->cam_id, 0}, [&](motion_record& motion) {
        if (source->type == 1) {
            json_decode_fields(request.get(), kMotionChannels, motion);
            motion.tri_channel_mask =
                channel_mask_of_text(motion.tri_channels, sizeof motion.tri_channels);
        } else if (source->type == 2) {
            json_decode_fields(request.get(), kMotionOutputs, motion);
        }
        return true;
    });
    answer_text("OK");
    kVideoLink.tell(motion_changed_msg{source->cam_id});
    kVideoLink.log_channel(LogOperation::SettingsChanged, LogArea::Motion, source->cam_id);
    return 0;
}

// ---- Video loss -------------------------------------------------------------------------------

// "/6123": {"cnt", "chnid", "triAlarms"} → "OK": the alarm outputs of the targets whose value
// differs; 1414 with those; the change logged with the target mask. A bad request: no answer
// (400).
int on_set_videolost_others(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), kVideoLossOutputs) != 0)
        return 0;
    video_loss_record values{};
    json_decode_fields(request.get(), kVideoLossOutputs, values);
    const uint64_t targets = batch_targets(request.get(), qvdb::kVideoLoss).mask;
    uint64_t changed = 0;
    int stored = qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        return store_values(t, targets,
                            {&qvdb::kVideoLoss, &values, kVideoLossOutputs, Rewrite::WhenChanged},
                            changed);
    });
    answer_text("OK");
    kVideoLink.tell(video_loss_changed_msg{stored == 0 ? changed : 0});
    kVideoLink.log_mask(LogOperation::SettingsChanged, LogArea::Motion, targets);
    return 0;
}

// "/6121": {"schedule", "enable", "interval", "cnt", "chnid"} → "OK": the audible enable and
// interval of the targets whose values differ, the audible schedule of every target; 1414 with
// the target mask.
int on_set_videolost_audible_sche(char* text) {
    set_batch_schedule<video_loss_record, video_loss_changed_msg>(
        text, kVideoLossAudibleBody, qvdb::kVideoLoss, kVideoLossAudible,
        qvdb::kVideoLossAudibleSchedule, Rewrite::WhenChanged);
    return 0;
}

// "/6122": the same for the e-mail enable, interval and schedule.
int on_set_videolost_email_sche(char* text) {
    set_batch_schedule<video_loss_record, video_loss_changed_msg>(
        text, kVideoLossEmailBody, qvdb::kVideoLoss, kVideoLossEmail, qvdb::kVideoLossEmailSchedule,
        Rewrite::WhenChanged);
    return 0;
}

// "/6165": {"camId", "schedule", "cnt", "chnid"} → "OK": camId's video-loss PTZ moves copied to
// the targets, the PTZ schedule of every target; 1414 with the target mask.
int on_set_videoloss_ptz_sche(char* text) {
    set_ptz_schedule_batch<video_loss_changed_msg>(text, kCamIdRequest, qvdb::kVideoLossPtzSchedule,
                                                   kPtzEventVideoLoss);
    return 0;
}

// ---- Recorder alarm inputs --------------------------------------------------------------------

// "/6127": {"camId", "type", "cnt", "chnid", "triChannels" (type 0) or "triAlarms"} → "OK":
// every target gets the triggered channels (text and 64-bit mask) or the alarm outputs, and
// camId's effective schedule; 1415 with the target mask; logged with it. Bad JSON: no answer;
// an alarm input outside 0..15: the text error, nothing stored.
int on_set_alarm_others(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<source_request> source =
        checked_source(request.get(), kAlarmInOthersRequest, Refusal::TextError);
    if (!source)
        return 0;
    alarm_in_record values{};
    std::span<const JsonField> stored_fields = kAlarmInOutputs;
    if (source->type == 0) {
        json_decode_fields(request.get(), kAlarmInChannels, values);
        values.tri_channel_mask =
            channel_mask_of_text(values.tri_channels, sizeof values.tri_channels);
        stored_fields = kAlarmInChannelsStored;
    } else {
        json_decode_fields(request.get(), kAlarmInOutputs, values);
    }
    const uint64_t targets = batch_targets(request.get(), qvdb::kAlarmIn).mask;
    qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        auto schedule = std::make_unique<schedule_record>();
        if (t.read(qvdb::kAlarmInEffectiveSchedule, {source->cam_id, 0}, schedule.get()) < 0)
            return -1;
        uint64_t written = 0;
        if (store_values(t, targets, {&qvdb::kAlarmIn, &values, stored_fields, Rewrite::Every},
                         written) != 0)
            return -1;
        return write_to_targets(t, qvdb::kAlarmInEffectiveSchedule, nullptr, schedule.get(),
                                targets);
    });
    answer_text("OK");
    kVideoLink.tell(alarm_ins_changed_msg{targets});
    kVideoLink.log_mask(LogOperation::SettingsChanged, LogArea::Motion, targets);
    return 0;
}

// "/6125": {"schedule", "enable", "interval", "cnt", "chnid"} → "OK": the audible enable and
// interval of the targets whose values differ, the audible schedule of every target; 1415.
int on_set_alarmin_audible_sche(char* text) {
    set_batch_schedule<alarm_in_record, alarm_ins_changed_msg>(
        text, kAlarmInAudibleBody, qvdb::kAlarmIn, kAlarmInAudible, qvdb::kAlarmInAudibleSchedule,
        Rewrite::WhenChanged);
    return 0;
}

// "/6126": {"schedule", "enable", "interval", "triSnapshot", "cnt", "chnid"} → "OK": every
// target gets the e-mail enable, interval, snapshot channels and schedule; 1415.
int on_set_alarmin_email_sche(char* text) {
    set_batch_schedule<alarm_in_record, alarm_ins_changed_msg>(
        text, kAlarmInEmailBody, qvdb::kAlarmIn, kAlarmInEmail, qvdb::kAlarmInEmailSchedule,
        Rewrite::Every);
    return 0;
}

// "/6167": as "/6165" for alarm inputs (PTZ event type 0); 1415.
int on_set_alarmin_ptz_sche(char* text) {
    set_ptz_schedule_batch<alarm_ins_changed_msg>(text, kAlarmInIdRequest,
                                                  qvdb::kAlarmInPtzSchedule, kPtzEventAlarmIn);
    return 0;
}

// "/6170": {"camId", "schedule"} → "OK": the alarm input's effective schedule; 1404.
int on_set_alarmin_effective_sche(char* text) {
    set_source_schedule<alarm_in_changed_msg>(text, kAlarmInIdRequest,
                                              write_alarmin_effective_schedule);
    return 0;
}

// ---- Schedule getters: the request text is the source's number ---------------------------------
// The source's schedule as 8 arrays of 12 plan objects; no answer for a number outside the
// source table.
#define SCHEDULE_GETTER(handler, reader, sources)  \
    int handler(char* text) {                      \
        answer_schedule_of(text, reader, sources); \
        return 0;                                  \
    }

SCHEDULE_GETTER(on_get_move_effective_sche, read_motion_effective_schedule, kChannelCount)
SCHEDULE_GETTER(on_get_move_email_sche, read_motion_email_schedule, kChannelCount)
SCHEDULE_GETTER(on_get_move_ptz_sche, read_motion_ptz_schedule, kChannelCount)
SCHEDULE_GETTER(on_get_videolost_email_sche, read_videoloss_email_schedule, kChannelCount)
SCHEDULE_GETTER(on_get_videoloss_ptz_sche, read_videoloss_ptz_schedule, kChannelCount)
SCHEDULE_GETTER(on_get_alarmin_audible_sche, read_alarmin_audible_schedule, kMaxAlarmIns)
SCHEDULE_GETTER(on_get_alarmin_email_sche, read_alarmin_email_schedule, kMaxAlarmIns)
SCHEDULE_GETTER(on_get_alarmin_ptz_sche, read_alarmin_ptz_schedule, kMaxAlarmIns)
SCHEDULE_GETTER(on_get_alarmin_effective_sche, read_alarmin_effective_schedule, kMaxAlarmIns)

}  // namespace nvr::video
