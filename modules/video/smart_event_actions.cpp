// The recorder's side of the smart events (VCA): the actions of each smart event of a channel
// ("/6148"-"/6151"), and the dialog the camera pages save with their settings.
#include <memory>
#include <span>

#include "core/events/event_actions.h"
#include "modules/video/smart_events.h"
#include "modules/video/vca_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace vca_fields;
using qvdb::txn;

namespace {

bool is_smart_event(int64_t index) {
    return index >= 0 && index < kSmartEvents;
}

// Saves the dialog's schedules, parameters and action members of smart event (channel, index)
// inside the transaction: the number of changes to the action record and the PTZ moves, or -1
// when a write failed.
int save_smart_event(txn& t, int32_t channel, int32_t index, json_object* dialog, DialogScope scope,
                     std::span<const JsonField> rows) {
    int ptz_written = save_action_parts(t, smart_event_source(channel, index), dialog, scope);
    if (ptz_written < 0)
        return -1;
    event_action_record action;
    if (t.read(qvdb::kSmartEvent, {channel, index}, &action) < 0)
        return -1;
    action.chnid = channel;
    int changes = apply_alarm_outputs(channel, dialog, action) +
                  apply_present_members(dialog, rows, action) + ptz_written;
    if (changes > 0 && t.write(qvdb::kSmartEvent, {channel, index}, action) != 0)
        return -1;
    return changes;
}

// The changes saved in one transaction, or -1 when nothing was stored.
int store_smart_event(int32_t channel, int32_t index, json_object* dialog, DialogScope scope,
                      std::span<const JsonField> rows) {
    int changes = 0;
    int stored = qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        changes = save_smart_event(t, channel, index, dialog, scope, rows);
        return changes < 0 ? -1 : 0;
    });
    return stored == 0 ? changes : -1;
}

void tell_smart_events_changed(uint64_t mask) {
    kVideoLink.tell(smart_event_changed_msg{mask});
}

}  // namespace

int save_smart_event_dialog_data(int index, json_object* dialog, uint64_t copy_mask) {
    if (!is_smart_event(index) || dialog == nullptr)
        return 0;
    const int32_t channel = json_member_int(dialog, "chnid");
    if (!is_channel(channel))
        return 0;
    int changes = store_smart_event(channel, index, dialog, DialogScope::Full, kActionDialogRows);
    if (changes < 0)
        return 0;
    uint64_t changed = channel_bit(channel);
    if ((copy_mask & ~changed) != 0 &&
        copy_smart_event_action(kConfigDbPath, index, channel, copy_mask) == 0)
        changed |= copy_mask;
    tell_smart_events_changed(changed);
    return changes;
}

// "/6148": {"chnid", "event"} → {"action": [the smart event's actions, schedules and PTZ
// moves]}. A channel outside 0..63 or an event outside 0..8: the JSON error response.
int on_get_smart_event_schedule(char* text) {
    std::optional<smart_event_request> request =
        decode_checked_or_reply_error<smart_event_request>(text, kSmartEventRequest, kJsonResponse);
    if (!request)
        return 0;
    auto page = std::make_unique<smart_event_page>();
    read_smart_event(kConfigDbPath, &page->record, request->chnid, request->event);
    page->record.chnid = request->chnid;
    page->event = request->event;
    read_event_page(smart_event_source(request->chnid, request->event), *page);
    JsonPtr action(json_object_new_object());
    json_encode_fields(action.get(), kSmartEventPage, *page);
    JsonPtr answer(json_object_new_object());
    json_object* list = json_object_new_array();
    json_array_append(list, action.release());
    json_object_object_add(answer.get(), "action", list);
    answer_json(answer.get());
    return 0;
}

// "/6149": {"chnid", "event", the dialog's members} → "OK": the schedules (without the HTTP
// notification), the light parameters and the action record with its "enable", in one
// transaction; then 1412 with the channel's bit. Bad JSON: no answer; a channel outside 0..63
// or an event outside 0..8: the text error response; nothing stored or sent.
int on_set_smart_event_schedule(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!is_request_object(request.get()))
        return 0;
    std::optional<smart_event_request> target =
        decode_checked<smart_event_request>(request.get(), kSmartEventRequest);
    if (!target) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    if (store_smart_event(target->chnid, target->event, request.get(),
                          DialogScope::WithoutHttpAndPtz, kActionScheduleRows) < 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    answer_text("OK");
    tell_smart_events_changed(channel_bit(target->chnid));
    return 0;
}

// "/6150": {"channel", "type", "event", "triAlarms" (type 0) or "triChannels" (type 1)} →
// "OK": the member stored in the smart event's action record (other types store it as it
// was), then 1412 with the channel's bit. "ERROT" when the channel (0..63) or the event (0..8)
// is bad or the channel never stored that event. Bad JSON: no answer.
int on_set_vca_allrtm_others(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!is_request_object(request.get()))
        return 0;
    std::optional<action_field_request> target =
        decode_checked<action_field_request>(request.get(), kAllRtmOthersRequest);
    int stored = -1;
    if (target) {
        stored = qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
            event_action_record action;
            if (t.read(qvdb::kSmartEvent, {target->channel, target->event}, &action) != 1)
                return -1;
            if (target->type == 0)
                json_decode_fields(request.get(), kActionOutputs, action);
            if (target->type == 1) {
                json_decode_fields(request.get(), kActionChannels, action);
                action.tri_channel_mask =
                    channel_mask_of_text(action.tri_channels, sizeof action.tri_channels);
            }
            return t.write(qvdb::kSmartEvent, {target->channel, target->event}, action);
        });
    }
    if (stored != 0) {
        answer_text("ERROT");
        return 0;
    }
    answer_text("OK");
    tell_smart_events_changed(channel_bit(target->channel));
    return 0;
}

// "/6151": {"channel", "type" (the smart event)} → the action record's common values. A
// channel outside 0..63, a type outside 0..8 or an event never stored: the text error
// response; bad JSON: no answer.
int on_get_vca_common_para(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!is_request_object(request.get()))
        return 0;
    std::optional<action_field_request> target =
        decode_checked<action_field_request>(request.get(), kCommonParaRequest);
    event_action_record action;
    if (!target || read_smart_event(kConfigDbPath, &action, target->channel, target->type) != 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    answer_fields(kCommonParaAnswer, action);
    return 0;
}

}  // namespace nvr::video
