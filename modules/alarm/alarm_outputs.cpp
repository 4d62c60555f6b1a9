// The recorder's alarm outputs (0..3): list, one output with its schedule, store with copies to
// other outputs, switch.
#include <array>
#include <memory>

#include "core/events/event_actions.h"
#include "core/schedule_codec.h"
#include "modules/alarm/alarm_module.h"

namespace nvr::alarm {

using namespace alarm_fields;
using qvdb::txn;

namespace {

// The outputs a "/6022" copies to: the first "copyCnt" of "copyChn" that are outputs, but not
// the edited one.
uint64_t copy_targets(json_object* request, int32_t edited) {
    return batch_list(request, "copyCnt", "copyChn", kMaxAlarmOuts).mask & ~channel_bit(edited);
}

// Stores the edited output (its schedule when the dialog carries one, the members present) and
// copies its enable, type, duration and schedule to the targets.
int store_alarm_output(txn& t, json_object* request, int32_t id, uint64_t targets) {
    auto schedule = std::make_unique<schedule_record>();
    json_object* dialog = json_object_object_get(request, "dialog");
    if (get_schedule_by_json(dialog, "effective", schedule.get()) == 0 &&
        t.write(qvdb::kAlarmOutSchedule, {id, 0}, *schedule) != 0)
        return -1;
    alarm_out_record output;
    if (t.read(qvdb::kAlarmOut, {id, 0}, &output) < 0)
        return -1;
    bool changed = false;
    for (const JsonField& row : kAlarmOutChanges) changed |= json_member_present(request, row.key);
    json_decode_fields(request, kAlarmOutChanges, output, JsonAbsent::Keep);
    if (changed && t.write(qvdb::kAlarmOut, {id, 0}, output) != 0)
        return -1;
    if (targets == 0)
        return 0;
    if (t.read(qvdb::kAlarmOutSchedule, {id, 0}, schedule.get()) < 0)
        return -1;
    for (int32_t target = 0; target < kMaxAlarmOuts; ++target) {
        if (!(targets >> target & 1))
            continue;
        alarm_out_record copy;
        if (t.read(qvdb::kAlarmOut, {target, 0}, &copy) < 0)
            return -1;
        copy.enable = output.enable;
        copy.type = output.type;
        copy.duration_time = output.duration_time;
        if (t.write(qvdb::kAlarmOut, {target, 0}, copy) != 0)
            return -1;
    }
    return write_to_targets(t, qvdb::kAlarmOutSchedule, nullptr, schedule.get(), targets);
}

}  // namespace

// "/6020": the JSON array of the four outputs {"id", "name", "type", "enable", "durationTime"}.
int on_get_alarm_outputs(char* text) {
    std::array<alarm_out_record, kMaxAlarmOuts> outputs{};
    int count = 0;
    read_alarm_outs(kConfigDbPath, outputs.data(), &count);
    JsonPtr list(json_object_new_array());
    for (const alarm_out_record& output :
         std::span(outputs).first(clamp_count(count, kMaxAlarmOuts))) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, kAlarmOutListElement, output);
        json_array_append(list.get(), item);
    }
    answer_json(list.get());
    return 0;
}

// "/6021": {"alarmId": 0..3} → the output with its "effective" schedule (JSON); the JSON error
// for anything else.
int on_get_alarm_output(char* text) {
    std::optional<alarm_id_request> request =
        decode_checked<alarm_id_request>(text, kAlarmOutRequest);
    if (!request) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    auto page = std::make_unique<alarm_out_page>();
    read_alarm_out(kConfigDbPath, &page->record, request->alarm_id);
    read_alarm_out_schedule(kConfigDbPath, &page->effective, request->alarm_id);
    answer_fields(kAlarmOutPage, *page);
    return 0;
}

// "/6022": {"alarmId": 0..3, "dialog": {"effective"}, members to change, "copyCnt", "copyChn"}
// → "OK". The output and its copies are one transaction; 1405 for the output and each copy;
// the change logged on alarmId + 1 with the mask of the output and its copies. A missing or bad
// alarmId or bad JSON: the text error, nothing stored.
int on_set_alarm_output(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<alarm_id_request> edited =
        decode_checked<alarm_id_request>(request.get(), kAlarmOutRequest);
    if (!edited) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    const int32_t id = edited->alarm_id;
    const uint64_t targets = copy_targets(request.get(), id);
    int stored = qvdb::write_transaction(
        kConfigDbPath, [&](txn& t) { return store_alarm_output(t, request.get(), id, targets); });
    answer_text("OK");
    kAlarmLink.tell(alarm_out_changed_msg{id});
    for (int32_t target = 0; target < kMaxAlarmOuts && stored == 0; ++target) {
        if (targets >> target & 1)
            kAlarmLink.tell(alarm_out_changed_msg{target});
    }
    kAlarmLink.log_mask(LogOperation::SettingsChanged, LogArea::AlarmOutput,
                        targets | channel_bit(id), id);
    return 0;
}

// "/6023": {"id", "enable"} → "OK": the daemon switches the output (1409); logged on id + 1.
// Nothing is stored. A bad request: no answer (400).
int on_set_alarm_output_enable(char* text) {
    std::optional<alarm_out_switch_request> output =
        decode_checked<alarm_out_switch_request>(text, kAlarmOutSwitch);
    if (!output)
        return 0;
    answer_text("OK");
    kAlarmLink.tell(alarm_out_switch_msg{output->id, output->enable});
    kAlarmLink.log_channel(LogOperation::SettingsChanged, LogArea::AlarmOutput, output->id);
    return 0;
}

}  // namespace nvr::alarm
