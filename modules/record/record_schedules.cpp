// Recording schedules: one channel's schedule with all its 48 plans a day, and one schedule
// copied to a list of channels together with their recording mode. The daemon is told which
// channels changed mode (1413) and which got the schedule (1411).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/schedule_codec.h"
#include "modules/record/record_module.h"

namespace nvr::record {

namespace {

json_object* day_json(const schedule_day& day) {
    json_object* object = json_object_new_object();
    json_object_object_add(object, "wholedayEnable", json_object_new_int(day.valid));
    json_object_object_add(object, "wholedayActionType", json_object_new_int(day.whole_day_action));
    json_object* plans = json_object_new_array();
    for (const schedule_segment& plan : day.plans)
        json_array_append(plans, schedule_plan_json(plan).release());
    json_object_object_add(object, "plans", plans);
    return object;
}

void read_day(json_object* object, schedule_day& day) {
    day.valid = json_member_int(object, "wholedayEnable");
    day.whole_day_action = day.valid != 0 ? json_member_int(object, "wholedayActionType") : 0;
    json_object* plans = json_array_member(object, "plans");
    for (std::size_t p = 0; p < std::size(day.plans); ++p)
        read_schedule_plan(json_array_element(plans, p), day.plans[p], "(null)");
}

// Every plan's start and end are clock times (or empty: no plan).
bool has_clock_times(const schedule_record& schedule) {
    for (const schedule_day& day : schedule.days) {
        for (const schedule_segment& plan : day.plans) {
            if (!json_text_has_form(plan.start, JsonTextForm::ClockTime) ||
                !json_text_has_form(plan.end, JsonTextForm::ClockTime))
                return false;
        }
    }
    return true;
}

// "/6041" on one channel, inside the request's transaction: the schedule, and the mode where it
// differs. 1 when the mode changed, 0 when it was kept, -1 on failure.
int store_schedule_and_mode(qvdb::txn& t, const record_fields::record_schedule_request& change,
                            int32_t channel) {
    record_settings_record settings{};
    if (t.read(qvdb::kRecordSettings, {channel, 0}, &settings) < 0 ||
        t.write(qvdb::kRecordSchedule, {channel, 0}, change.schedule) != 0)
        return -1;
    if (settings.mode == change.recordplanmode)
        return 0;
    settings.mode = change.recordplanmode;
    return t.write(qvdb::kRecordSettings, {channel, 0}, settings) == 0 ? 1 : -1;
}

// The last "chnid" entry the batch read (entries past the list read 0), whatever its value:
// the operation log record names it + 1. 0 for an empty batch.
int32_t last_listed_channel(json_object* request) {
    int64_t wanted = json_object_get_int64(json_object_object_get(request, "cnt"));
    if (wanted <= 0)
        return 0;
    json_object* list = json_array_member(request, "chnid");
    std::size_t last = static_cast<std::size_t>(std::min<int64_t>(wanted, BatchList::kMaxEntries));
    return json_object_get_int(json_array_element(list, last - 1));
}

}  // namespace

json_object* record_fields::encode_record_schedule(const void* field) {
    const auto* schedule = static_cast<const schedule_record*>(field);
    json_object* days = json_object_new_array();
    for (const schedule_day& day : schedule->days) json_array_append(days, day_json(day));
    return days;
}

int record_fields::decode_record_schedule(json_object* member, void* field) {
    if (json_as_array(member) == nullptr)
        return -1;
    auto* schedule = static_cast<schedule_record*>(field);
    *schedule = schedule_record{};
    for (std::size_t d = 0; d < std::size(schedule->days); ++d)
        read_day(json_array_element(member, d), schedule->days[d]);
    return has_clock_times(*schedule) ? 0 : -1;
}

int record_fields::decode_id_list(json_object* member, void* field) {
    int32_t is_list = json_as_array(member) != nullptr ? 1 : 0;
    std::memcpy(field, &is_list, sizeof is_list);
    return is_list ? 0 : -1;
}

json_object* record_fields::encode_id_list(const void*) {
    return json_object_new_array();
}

int check_record_info(json_object* request) {
    return json_check_fields(request, record_fields::kRecordScheduleRequest);
}

// "/6040": the request text names the channel → {"id", "schedule"}. Not a channel: no answer.
int on_get_record_info(char* text) {
    std::optional<int32_t> id = request_id(text, kChannelCount);
    if (!id)
        return 0;
    const int channel = *id;
    record_settings_record settings{};
    read_record(kConfigDbPath, &settings, channel);
    auto answer = std::make_unique<record_fields::record_schedule_answer>();
    answer->id = settings.id;
    read_record_schedule(kConfigDbPath, &answer->schedule, channel);
    answer_fields(record_fields::kRecordScheduleAnswer, *answer);
    return 0;
}

// "/6041": {"cnt", "chnid", "recordplanmode", "schedule"} → "OK". Copies the schedule to every
// listed channel (at most 64, each once; entries past the list read as channel 0), stores the
// mode where it differs, tells 1413 (mode changed) and 1411 (schedule copied), and reports the
// change on the last listed channel + 1. Bad JSON, no "cnt", no "chnid" list or no "schedule"
// list: no answer.
int on_set_record_info(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<record_fields::record_schedule_request> change =
        decode_checked<record_fields::record_schedule_request>(
            request.get(), record_fields::kRecordScheduleRequest);
    if (!change)
        return 0;
    BatchList channels =
        batch_list(request.get(), "cnt", "chnid", kMaxChannels, MissingEntries::AsZero);
    uint64_t mode_changed = 0;
    qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        mode_changed = 0;
        for (int32_t channel : channels.list()) {
            int result = store_schedule_and_mode(t, *change, channel);
            if (result < 0)
                return -1;
            if (result == 1)
                mode_changed |= channel_bit(channel);
        }
        return 0;
    });
    kRecordLink.tell(record_mode_mask_changed_msg{mode_changed});
    kRecordLink.tell(record_schedule_changed_msg{channels.mask});
    kRecordLink.log_channel(LogOperation::SettingsChanged, LogArea::RecordSchedule,
                            last_listed_channel(request.get()));
    answer_text("OK");
    return 0;
}

}  // namespace nvr::record
