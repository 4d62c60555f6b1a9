// The recorder's alarm inputs (0..15): the short pages (list, one input with its schedule, its
// name, its trigger) and the full page with every linked action and the copy to other inputs.
#include <array>
#include <memory>

#include "core/events/event_actions.h"
#include "core/events/schedule_requests.h"
#include "core/schedule_codec.h"
#include "modules/alarm/alarm_module.h"

namespace nvr::alarm {

using namespace alarm_fields;
using qvdb::txn;

namespace {

// The action type the short page's schedule stores in every plan.
constexpr int32_t kAlarmInPlanAction = 6;

// The short page's schedule: 8 days of 12 [start, end] plans, each with action type 6 whatever
// the request holds; null without a "schedule" array.
std::unique_ptr<schedule_record> alarm_in_schedule(json_object* request) {
    json_object* days = json_array_member(request, "schedule");
    if (days == nullptr)
        return nullptr;
    auto schedule = std::make_unique<schedule_record>();
    for (int d = 0; d < kScheduleDays; ++d) {
        json_object* plans = json_array_element(days, static_cast<std::size_t>(d));
        for (int p = 0; p < kScheduleJsonPlans; ++p) {
            schedule_segment& plan = schedule->days[d].plans[p];
            read_schedule_plan(json_array_element(plans, static_cast<std::size_t>(p)), plan, "",
                               false);
            plan.action = kAlarmInPlanAction;
        }
    }
    return schedule;
}

// Updates the input the checked "alarm" names (its first row) with the rows: absent members read
// 0 or "(null)", the triggered-channel mask follows the text. Stores the schedule when given, in
// the same transaction. The input's id.
int32_t update_alarm_input(json_object* alarm, std::span<const JsonField> rows,
                           const schedule_record* schedule) {
    alarm_in_record values{};
    json_decode_fields(alarm, rows, values);
    const int32_t id = values.id;
    qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        alarm_in_record input;
        if (t.read(qvdb::kAlarmIn, {id, 0}, &input) < 0)
            return -1;
        json_decode_fields(alarm, rows, input);
        input.tri_channel_mask =
            channel_mask_of_text(input.tri_channels, sizeof input.tri_channels);
        if (t.write(qvdb::kAlarmIn, {id, 0}, input) != 0)
            return -1;
        return schedule ? t.write(qvdb::kAlarmInSchedule, {id, 0}, *schedule) : 0;
    });
    return id;
}

// "OK", 1404 and the log record of a short-page change of input `id`.
void answer_and_report(int32_t id) {
    answer_text("OK");
    kAlarmLink.tell(alarm_in_changed_msg{id});
    kAlarmLink.log_channel(LogOperation::SettingsChanged, LogArea::AlarmInput, id);
}

// The record's members and actions of "/6027", from the top level and then from "dialog" (a
// member in both places: the dialog's). The number of record members present.
int apply_dialog(txn& t, const EventSource& source, json_object* request, json_object* dialog,
                 alarm_in_record& input) {
    int present = 0;
    for (json_object* object : {request, dialog}) {
        if (object == nullptr)
            continue;
        if (save_action_parts(t, source, object, DialogScope::Full) < 0)
            return -1;
        present += apply_alarm_outputs(source.id, object, input) +
                   apply_present_members(object, kAlarmInDialogRows, input);
    }
    return present;
}

// The disarming record, edited with alarm input 0 only, when the request names one of its
// members.
int store_disarming(txn& t, json_object* request) {
    bool named = false;
    for (const JsonField& row : kDisarmingRows) named |= json_member_present(request, row.key);
    if (!named)
        return 0;
    disarming_record disarming;
    if (t.read(qvdb::kDisarming, {}, &disarming) < 0)
        return -1;
    json_decode_fields(request, kDisarmingRows, disarming, JsonAbsent::Keep);
    return t.write(qvdb::kDisarming, {}, disarming);
}

// The edited input's settings (all but its id and name), schedules and actions stored for the
// targets.
int copy_alarm_input(txn& t, const alarm_in_record& input, uint64_t targets) {
    for (int32_t target = 0; target < kMaxAlarmIns; ++target) {
        if (!(targets >> target & 1))
            continue;
        alarm_in_record copy;
        if (t.read(qvdb::kAlarmIn, {target, 0}, &copy) < 0)
            return -1;
        alarm_in_record settings = input;
        settings.id = target;
        std::memcpy(settings.name, copy.name, sizeof settings.name);
        if (t.write(qvdb::kAlarmIn, {target, 0}, settings) != 0)
            return -1;
    }
    return copy_action_parts(t, alarm_in_source(input.id), targets);
}

}  // namespace

// "/6060": the JSON array of the 16 inputs {"id", "enable", "name", "type", "triChannels",
// "triAlarms"}.
int on_get_alarm_inputs(char* text) {
    auto inputs = std::make_unique<std::array<alarm_in_record, kMaxAlarmIns>>();
    int count = 0;
    read_alarm_ins(kConfigDbPath, inputs->data(), &count);
    JsonPtr list(json_object_new_array());
    for (const alarm_in_record& input :
         std::span(*inputs).first(clamp_count(count, kMaxAlarmIns))) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, kAlarmInListElement, input);
        json_array_append(list.get(), item);
    }
    answer_json(list.get());
    return 0;
}

// "/6061": the input number → {"alarm": {...}, "schedule": [8 × 12 plans]} (JSON). An empty
// text or an input outside 0..15: no answer.
int on_get_alarm_input(char* text) {
    std::optional<int32_t> id = id_of_text(text, kMaxAlarmIns);
    if (!id)
        return 0;
    alarm_in_record input;
    read_alarm_in(kConfigDbPath, &input, *id);
    auto schedule = std::make_unique<schedule_record>();
    read_alarm_in_schedule(kConfigDbPath, schedule.get(), *id);
    JsonPtr answer(json_object_new_object());
    json_object* alarm = json_object_new_object();
    json_encode_fields(alarm, kAlarmInShort, input);
    json_object_object_add(answer.get(), "alarm", alarm);
    json_object_object_add(answer.get(), "schedule",
                           get_schedule_json_object(schedule.get()).release());
    answer_json(answer.get());
    return 0;
}

// "/6062": {"alarm": {...}, "schedule": [8 × 12 [start, end]]} → "OK": the input's values and
// its schedule (action type 6 in every plan), one transaction; 1404; logged on id + 1. Bad JSON,
// a failed check or no schedule: no answer.
int on_set_alarm_input(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), kAlarmInSetBody) != 0)
        return 0;
    json_object* alarm = json_object_object_get(request.get(), "alarm");
    std::unique_ptr<schedule_record> schedule = alarm_in_schedule(request.get());
    if (!schedule) {
        cgi_refuse_request("schedule: a list of 8 days required");
        return 0;
    }
    answer_and_report(update_alarm_input(alarm, kAlarmInSetRequest, schedule.get()));
    return 0;
}

// "/6063": {"alarm": {"camId": 0..15, "name", "type": 0..1, "enable": 0..2}} → "OK": the input's
// name, type and enable; 1404; logged on camId + 1. Bad JSON or a failed check: no answer.
int on_set_alarm_input_name(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), kAlarmInNameBody) != 0)
        return 0;
    json_object* alarm = json_object_object_get(request.get(), "alarm");
    answer_and_report(update_alarm_input(alarm, kAlarmInNameRequest, nullptr));
    return 0;
}

// "/6064": "alarm" as for "/6062" → "OK": everything but the enable; 1404; logged on id + 1.
int on_set_alarm_input_trigger(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), kAlarmInTriggerBody) != 0)
        return 0;
    json_object* alarm = json_object_object_get(request.get(), "alarm");
    answer_and_report(update_alarm_input(alarm, kAlarmInTriggerRows, nullptr));
    return 0;
}

// "/6026": {"alarmId": 0..15} → the input with all its linked actions (JSON); the JSON error
// for anything else.
int on_get_nvr_alarm_input(char* text) {
    std::optional<alarm_id_request> request =
        decode_checked<alarm_id_request>(text, kAlarmInRequest);
    if (!request) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    answer_event_page<alarm_in_page>(kAlarmInPage, alarm_in_source(request->alarm_id),
                                     read_alarm_in);
    return 0;
}

// "/6027": {"alarmId": 0..15, members, "dialog": {schedules, "triChnAlarms"...}, "copyCnt",
// "copyChn"} → "OK". Every member present replaces its value; alarm input 0 also edits the
// disarming record. The input, its actions and the copies to the listed inputs (0..15 but
// itself) are one transaction; 1415 with the input and its copies. No log record. Bad JSON or
// a bad alarmId: the JSON error.
int on_set_nvr_alarm_input(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<alarm_id_request> edited =
        decode_checked<alarm_id_request>(request.get(), kAlarmInRequest);
    if (!edited) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    const int32_t id = edited->alarm_id;
    json_object* dialog = json_object_object_get(request.get(), "dialog");
    const uint64_t targets =
        batch_list(request.get(), "copyCnt", "copyChn", kMaxAlarmIns).mask & ~channel_bit(id);
    qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        alarm_in_record input;
        if (t.read(qvdb::kAlarmIn, {id, 0}, &input) < 0 ||
            apply_dialog(t, alarm_in_source(id), request.get(), dialog, input) < 0 ||
            t.write(qvdb::kAlarmIn, {id, 0}, input) != 0)
            return -1;
        if (id == 0 && store_disarming(t, request.get()) != 0)
            return -1;
        return copy_alarm_input(t, input, targets);
    });
    answer_text("OK");
    kAlarmLink.tell(alarm_ins_changed_msg{targets | channel_bit(id)});
    return 0;
}

}  // namespace nvr::alarm
