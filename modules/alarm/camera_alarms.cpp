// The alarm inputs (0..3) and outputs (0..1) of a channel's camera: their live state comes from
// the daemon, their names, delays, schedules and linked actions are stored by the recorder and
// copied to other channels on request.
#include <array>
#include <memory>

#include "core/events/event_actions.h"
#include "core/schedule_codec.h"
#include "modules/alarm/alarm_module.h"

namespace nvr::alarm {

using namespace alarm_fields;
using qvdb::txn;

namespace {

// Entries of a "dialog" list read at most: one per camera contact is expected.
constexpr std::size_t kMaxDialogEntries = 64;

// The request of a camera setter, checked by the table. Bad JSON or a failed check: the JSON
// error, nothing.
std::optional<camera_request> checked_camera(json_object* request,
                                             std::span<const JsonField> fields) {
    std::optional<camera_request> camera = decode_checked<camera_request>(request, fields);
    if (!camera)
        cgi_error_to_webserver(kJsonResponse);
    return camera;
}

// The channels a camera dialog is copied to: "copyChn" of "copyCnt", but not the edited one.
uint64_t copy_targets(json_object* request, int32_t edited) {
    return get_copy_flag_by_json(request, "copyChn", "copyCnt") & ~channel_bit(edited);
}

// Calls save(k, entry) for each entry of the "dialog" list whose "alarmId" is 0..contacts-1
// (the others are skipped); stops at the first -1.
template <class Save>
int for_each_dialog_entry(json_object* request, int32_t contacts, Save save) {
    json_object* entries = json_array_member(request, "dialog");
    for (std::size_t i = 0; i < std::min(json_array_size(entries), kMaxDialogEntries); ++i) {
        json_object* entry = json_array_element(entries, i);
        int32_t k = json_member_int(entry, "alarmId");
        if (entry == nullptr || k < 0 || k >= contacts)
            continue;
        if (save(k, entry) != 0)
            return -1;
    }
    return 0;
}

// "alarm"[k] of the request, the members the table names (absent ones read 0 or "(null)").
camera_alarm_state alarm_state(json_object* request, int32_t k, std::span<const JsonField> fields) {
    camera_alarm_state state{};
    json_decode_fields(json_array_element(json_array_member(request, "alarm"), k), fields, state);
    return state;
}

bool has_alarm_state(json_object* request, int32_t k) {
    return json_array_element(json_array_member(request, "alarm"), k) != nullptr;
}

// ---- Camera alarm inputs ---------------------------------------------------------------------

// One input's dialog entry: its schedules, actions and PTZ moves, and its action record (members
// at the top level first, the entry's own winning).
int save_camera_alarm_in(txn& t, int32_t channel, int32_t k, json_object* request,
                         json_object* entry) {
    const EventSource source = camera_alarm_in_source(channel, k);
    if (save_action_parts(t, source, entry, DialogScope::Full) < 0)
        return -1;
    event_action_record event;
    if (t.read(qvdb::kCameraAlarmInEvent, {channel, k}, &event) < 0)
        return -1;
    static constexpr auto kRows = action_record_rows<event_action_record>();
    for (json_object* object : {request, entry}) {
        apply_alarm_outputs(channel, object, event);
        apply_present_members(object, kRows, event);
    }
    return t.write(qvdb::kCameraAlarmInEvent, {channel, k}, event);
}

// "alarm"[k] for the inputs below alarmCnt: the name, and the enable on the action record.
int save_camera_alarm_in_names(txn& t, int32_t channel, int32_t inputs, json_object* request) {
    for (int32_t k = 0; k < inputs; ++k) {
        if (!has_alarm_state(request, k))
            continue;
        camera_alarm_state state = alarm_state(request, k, kCameraAlarmInState);
        camera_alarm_in_name_record name{channel, k, {}};
        std::memcpy(name.name, state.name, sizeof name.name);
        event_action_record event;
        if (t.write(qvdb::kCameraAlarmInName, {channel, k}, name) != 0 ||
            t.read(qvdb::kCameraAlarmInEvent, {channel, k}, &event) < 0)
            return -1;
        event.enable = state.enable;
        if (t.write(qvdb::kCameraAlarmInEvent, {channel, k}, event) != 0)
            return -1;
    }
    return 0;
}

// Every input of the channel (action record, name, schedules, actions, PTZ moves) stored for the
// targets.
int copy_camera_alarm_ins(txn& t, int32_t channel, uint64_t targets) {
    for (int32_t k = 0; k < kCameraAlarmIns; ++k) {
        event_action_record event;
        camera_alarm_in_name_record name;
        if (t.read(qvdb::kCameraAlarmInEvent, {channel, k}, &event) < 0 ||
            t.read(qvdb::kCameraAlarmInName, {channel, k}, &name) < 0 ||
            write_to_targets(t, qvdb::kCameraAlarmInEvent, nullptr, &event, targets, channel, k) ||
            write_to_targets(t, qvdb::kCameraAlarmInName, nullptr, &name, targets, channel, k) ||
            copy_action_parts(t, camera_alarm_in_source(channel, k), targets) != 0)
            return -1;
    }
    return 0;
}

camera_alarm_in_settings_msg camera_alarm_in_settings(json_object* request, int32_t inputs,
                                                      uint64_t mask) {
    camera_alarm_in_settings_msg message{};
    for (int32_t k = 0; k < inputs; ++k) {
        camera_alarm_state state = alarm_state(request, k, kCameraAlarmInState);
        message.inputs[k] = {0, state.enable, k, state.type};
    }
    message.count = inputs;
    message.mask = mask;
    return message;
}

// ---- Camera alarm outputs --------------------------------------------------------------------

// "alarm"[k] of the outputs: name (63 characters) and delay; the delay copied to the targets.
int save_camera_alarm_outs(txn& t, int32_t channel, json_object* request, uint64_t targets) {
    for (int32_t k = 0; k < kCameraAlarmOuts; ++k) {
        if (!has_alarm_state(request, k))
            continue;
        camera_alarm_state state = alarm_state(request, k, kCameraAlarmOutState);
        camera_alarm_out_name_record output{channel, k, {}, state.delay_time};
        std::memcpy(output.name, state.name, sizeof output.name);
        if (t.write(qvdb::kCameraAlarmOutName, {channel, k}, output) != 0)
            return -1;
        for (int32_t target = 0; target < kChannelCount; ++target) {
            if (!(targets >> target & 1))
                continue;
            camera_alarm_out_name_record copy;
            if (t.read(qvdb::kCameraAlarmOutName, {target, k}, &copy) < 0)
                return -1;
            copy.delay_time = state.delay_time;
            if (t.write(qvdb::kCameraAlarmOutName, {target, k}, copy) != 0)
                return -1;
        }
    }
    return 0;
}

camera_alarm_out_settings_msg camera_alarm_out_settings(json_object* request, int32_t count,
                                                        uint64_t mask) {
    camera_alarm_out_settings_msg message{};
    for (int32_t k = 0; k < kCameraAlarmOuts; ++k)
        message.outputs[k] = {0, k, alarm_state(request, k, kCameraAlarmOutState).type};
    message.count = count;
    message.mask = mask;
    return message;
}

// A reply callback's body: `answer` makes the answer of the reply's state record when it names
// a channel; a reply naming none answers the JSON error (and ends the wait). A reply without a
// record answers nothing (false).
template <class State, class Answer>
bool answer_checked_state(int count, void* payload, Answer answer) {
    std::optional<State> state = reply_record<State>(count, payload, 0);
    if (!state)
        return false;
    if (is_channel(state->channel))
        answer(*state);
    else
        cgi_error_to_webserver(kJsonResponse);
    return true;
}

// {"chnid", "alarmCnt", "alarm": [...]} with the elements made by element(k) for k < elements.
template <class Element>
void answer_camera_alarms(int32_t channel, int32_t count, int32_t elements, Element element) {
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "chnid", json_object_new_int(channel));
    json_object_object_add(answer.get(), "alarmCnt", json_object_new_int(count));
    json_object* list = json_object_new_array();
    for (int32_t k = 0; k < elements; ++k) json_array_append(list, element(k));
    json_object_object_add(answer.get(), "alarm", list);
    answer_json(answer.get());
}

// A camera getter: the checked channel is asked about (the query made by query_of), the reply
// callback answers. Bad JSON, a bad channel or no reply: the JSON error.
template <DeclaredMessage Query>
void ask_about_camera(const char* text, Query (*query_of)(int32_t channel)) {
    JsonPtr request = parse_request(text);
    std::optional<camera_request> camera = checked_camera(request.get(), kCameraRequest);
    if (camera)
        kAlarmLink.ask_or_reply_error(query_of(camera->chnid), kJsonResponse);
}

camera_alarm_in_query_msg camera_alarm_in_query(int32_t channel) {
    camera_alarm_in_query_msg query{};
    query.channel = channel;
    query.inputs = kCameraAlarmIns;
    return query;
}

camera_alarm_out_query_msg camera_alarm_out_query(int32_t channel) {
    return {channel};
}

// A camera setter: the checked request stored with its copies by store(t, request, camera,
// targets) in one transaction; "OK"; the settings message made by settings_of(request, count,
// mask) and Changed with the mask of the channel and its copies. Bad JSON, chnid or alarmCnt:
// the JSON error.
template <DeclaredMessage Changed, class Store, class Settings>
void set_camera_alarms(const char* text, std::span<const JsonField> fields, Store store,
                       Settings settings_of) {
    JsonPtr request = parse_request(text);
    std::optional<camera_request> camera = checked_camera(request.get(), fields);
    if (!camera)
        return;
    const uint64_t targets = copy_targets(request.get(), camera->chnid);
    qvdb::write_transaction(kConfigDbPath,
                            [&](txn& t) { return store(t, request.get(), *camera, targets); });
    answer_text("OK");
    const uint64_t mask = targets | channel_bit(camera->chnid);
    kAlarmLink.tell(settings_of(request.get(), camera->alarm_cnt, mask));
    kAlarmLink.tell(Changed{mask});
}

// "/6025" inside its transaction: each dialog entry, the "alarm" members, the copies.
int store_camera_alarm_ins(txn& t, json_object* request, const camera_request& camera,
                           uint64_t targets) {
    const int32_t channel = camera.chnid;
    int saved = for_each_dialog_entry(request, kCameraAlarmIns, [&](int32_t k, json_object* entry) {
        return save_camera_alarm_in(t, channel, k, request, entry);
    });
    if (saved != 0 || save_camera_alarm_in_names(t, channel, camera.alarm_cnt, request) != 0)
        return -1;
    return copy_camera_alarm_ins(t, channel, targets);
}

// "/6029" inside its transaction: each dialog entry's schedule, the "alarm" members with the
// delays copied.
int store_camera_alarm_outs(txn& t, json_object* request, const camera_request& camera,
                            uint64_t targets) {
    const int32_t channel = camera.chnid;
    int saved =
        for_each_dialog_entry(request, kCameraAlarmOuts, [&](int32_t k, json_object* entry) {
            auto schedule = std::make_unique<schedule_record>();
            if (get_schedule_by_json(entry, "effective", schedule.get()) != 0)
                return 0;
            return t.write(qvdb::kCameraAlarmOutSchedule, {channel, k}, *schedule);
        });
    if (saved != 0)
        return -1;
    return save_camera_alarm_outs(t, channel, request, targets);
}

}  // namespace

// "/6024": {"chnid": 0..63} → the camera's alarm inputs (3298, waited) with their stored names
// and actions. Bad JSON, a bad channel or no reply: the JSON error.
int on_get_camera_alarm_input(char* text) {
    ask_about_camera(text, camera_alarm_in_query);
    return 0;
}

// Reply 8298: one element per input below the reply's count (at most 4).
bool on_get_camera_alarm_input_cb(int count, void* payload) {
    return answer_checked_state<camera_alarm_in_state>(
        count, payload, [](const camera_alarm_in_state& state) {
            const int32_t channel = state.channel;
            const int32_t inputs = clamp_count(state.count, kCameraAlarmIns);
            answer_camera_alarms(channel, inputs, inputs, [&](int32_t k) {
                auto page = std::make_unique<camera_alarm_in_page>();
                read_alarm_chnIn_event(kConfigDbPath, &page->record, channel, k);
                read_event_page(camera_alarm_in_source(channel, k), *page);
                page->alarm_enable = state.enable[k];
                page->alarm_type = state.type[k];
                page->alarm_status = state.status[k];
                camera_alarm_in_name_record name;
                read_alarm_chnIn_event_name(kConfigDbPath, &name, channel, k);
                std::memcpy(page->alarm_name, name.name, sizeof page->alarm_name);
                json_object* element = json_object_new_object();
                json_encode_fields(element, kCameraAlarmInPage, *page);
                return element;
            });
        });
}

// "/6025": {"chnid": 0..63, "alarmCnt": 0..4, "dialog": [{"alarmId": 0..3, schedules,
// actions}], "alarm": [{"alarmEnable", "alarmType", "alarmName"}], "copyCnt", "copyChn"} →
// "OK". The inputs and their copies to the listed channels are one transaction; then 3325 and
// 1417 with the channel and its copies. Bad JSON, chnid or alarmCnt: the JSON error.
int on_set_camera_alarm_input(char* text) {
    set_camera_alarms<camera_alarm_ins_changed_msg>(
        text, kCameraAlarmInSetRequest, store_camera_alarm_ins, camera_alarm_in_settings);
    return 0;
}

// "/6028": {"chnid": 0..63} → the camera's two alarm outputs (3296, waited) with their stored
// names, delays and schedules. Bad JSON, a bad channel or no reply: the JSON error.
int on_get_camera_alarm_output(char* text) {
    ask_about_camera(text, camera_alarm_out_query);
    return 0;
}

// Reply 8296: both outputs are listed whatever the camera's count.
bool on_get_camera_alarm_output_cb(int count, void* payload) {
    return answer_checked_state<camera_alarm_out_state>(
        count, payload, [](const camera_alarm_out_state& state) {
            const int32_t channel = state.channel;
            answer_camera_alarms(channel, clamp_count(state.count, kCameraAlarmOuts),
                                 kCameraAlarmOuts, [&](int32_t k) {
                                     auto page = std::make_unique<camera_alarm_out_page>();
                                     page->alarm_type = state.type[k];
                                     page->alarm_status = state.status[k];
                                     read_alarm_chnOut_event_name(kConfigDbPath, &page->name,
                                                                  channel, k);
                                     read_alarm_chnOut_effective_schedule(
                                         kConfigDbPath, &page->effective, channel, k);
                                     json_object* element = json_object_new_object();
                                     json_encode_fields(element, kCameraAlarmOutPage, *page);
                                     return element;
                                 });
        });
}

// "/6029": {"chnid": 0..63, "alarmCnt": 0..2, "dialog": [{"alarmId": 0..1, "effective"}],
// "alarm": [{"alarmType", "delayTime", "alarmName"}], "copyCnt", "copyChn"} → "OK": the
// outputs' schedules, names and delays, each delay copied to the listed channels, one
// transaction; then 3324 and 1418 with the channel and its copies. Bad JSON, chnid or
// alarmCnt: the JSON error.
int on_set_camera_alarm_output(char* text) {
    set_camera_alarms<camera_alarm_outs_changed_msg>(
        text, kCameraAlarmOutSetRequest, store_camera_alarm_outs, camera_alarm_out_settings);
    return 0;
}

// "/6033": {"chnid", "alarmId", "state"} → "OK": the daemon switches the camera's output (3352).
// Text that is not JSON, or a member of the wrong type: the text error.
int on_set_camera_alarm_output_state(char* text) {
    std::optional<camera_alarm_out_switch_request> output =
        decode_checked_or_reply_error<camera_alarm_out_switch_request>(text, kCameraAlarmOutSwitch,
                                                                       kTextResponse);
    if (!output)
        return 0;
    answer_text("OK");
    kAlarmLink.tell(camera_alarm_out_switch_msg{output->chnid, output->alarm_id, output->state});
    return 0;
}

}  // namespace nvr::alarm
