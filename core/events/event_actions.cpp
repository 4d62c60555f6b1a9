/*
 * Reads, saves and copies the actions an event source triggers. Each EventFamily lists, per
 * ActionPart, the configuration kind that stores that part, null where the event has none, plus
 * where its PTZ moves live. An EventSource adds the id, variant and PTZ event type of one source,
 * and locate turns a part into the store name and key to use. read_event_actions fills an
 * event_actions from the configuration, save_action_parts parses a page dialog into the same parts
 * within a transaction, and copy_action_parts repeats a source's stored parts onto the other ids
 * of a mask. The encode_*_member functions turn stored records into the JSON members of the pages.
 */
#include "core/events/event_actions.h"

#include <memory>
#include <string_view>
#include <vector>

#include "core/json_array.h"
#include "core/schedule_codec.h"

using qvdb::txn;

// Motion, alarm input and video loss keep each action part in its own kind. A null entry is a part
// the event does not have, and reading, saving and copying all skip it.
const EventFamily kMotionActions{
    {&qvdb::kMotionEffectiveSchedule, &qvdb::kMotionAudibleSchedule, &qvdb::kMotionEmailSchedule,
     &qvdb::kMotionPtzSchedule, &qvdb::kMotionWhiteledSchedule, &qvdb::kMotionWarningLightSchedule,
     &qvdb::kMotionHttpSchedule, &qvdb::kMotionWhiteledParams, &qvdb::kMotionWarningLightParams,
     &qvdb::kMotionHttpParams},
    true};

const EventFamily kAlarmInActions{
    {&qvdb::kAlarmInEffectiveSchedule, &qvdb::kAlarmInAudibleSchedule, &qvdb::kAlarmInEmailSchedule,
     &qvdb::kAlarmInPtzSchedule, &qvdb::kAlarmInWhiteledSchedule,
     &qvdb::kAlarmInWarningLightSchedule, &qvdb::kAlarmInHttpSchedule,
     &qvdb::kAlarmInWhiteledParams, &qvdb::kAlarmInWarningLightParams, &qvdb::kAlarmInHttpParams},
    true};

// A camera alarm input's PTZ moves are always those of its channel and input.
const EventFamily kCameraAlarmInActions{
    {&qvdb::kCameraAlarmInEffectiveSchedule, &qvdb::kCameraAlarmInAudibleSchedule,
     &qvdb::kCameraAlarmInMailSchedule, &qvdb::kCameraAlarmInPtzSchedule,
     &qvdb::kCameraAlarmInWhiteledSchedule, &qvdb::kCameraAlarmInWarningLightSchedule,
     &qvdb::kCameraAlarmInHttpSchedule, &qvdb::kCameraAlarmInWhiteledParams,
     &qvdb::kCameraAlarmInWarningLightParams, &qvdb::kCameraAlarmInHttpParams},
    false};

// Video loss has no effective schedule of its own among its actions.
const EventFamily kVideoLossActions{
    {nullptr, &qvdb::kVideoLossAudibleSchedule, &qvdb::kVideoLossEmailSchedule,
     &qvdb::kVideoLossPtzSchedule, &qvdb::kVideoLossWhiteledSchedule,
     &qvdb::kVideoLossWarningLightSchedule, &qvdb::kVideoLossHttpSchedule,
     &qvdb::kVideoLossWhiteledParams, &qvdb::kVideoLossWarningLightParams,
     &qvdb::kVideoLossHttpParams},
    true};

// The smart events' parts, with or without an effective schedule of their own.
constexpr EventFamily smart_event_family(const qvdb::kind_def* effective) {
    // Every smart event shares the VCA white-LED, warning-light and HTTP kinds; a null `effective`
    // drops the effective schedule part.
    return {{effective, &qvdb::kSmartEventAudibleSchedule, &qvdb::kSmartEventMailSchedule,
             &qvdb::kSmartEventPtzSchedule, &qvdb::kVcaWhiteledSchedule,
             &qvdb::kVcaWarningLightSchedule, &qvdb::kVcaHttpSchedule, &qvdb::kVcaWhiteledParams,
             &qvdb::kVcaWarningLightParams, &qvdb::kVcaHttpParams},
            true};
}
const EventFamily kSmartEventActions = smart_event_family(&qvdb::kSmartEventEffectiveSchedule);
// Used for smart event 7 by smart_event_source, so that index has no effective schedule to read,
// save or copy.
const EventFamily kPeopleCountingActions = smart_event_family(nullptr);

// Region 0 of a counting region. It keeps its moves in the shared PTZ table keyed by event type,
// and it reads its warning-light schedule and parameters from the members "warnLight" and
// "warnLightInfo".
const EventFamily kCountingRegionActions{
    {nullptr, &qvdb::kRegionalPcntAudibleSchedule, &qvdb::kRegionalPcntEmailSchedule,
     &qvdb::kRegionalPcntPtzSchedule, &qvdb::kRegionalPcntWhiteledSchedule,
     &qvdb::kRegionalPcntWarningLightSchedule, &qvdb::kRegionalPcntHttpSchedule,
     &qvdb::kRegionalPcntWhiteledParams, &qvdb::kRegionalPcntWarningLightParams,
     &qvdb::kRegionalPcntHttpParams},
    false,
    &qvdb::kPtzParams,
    "warnLight",
    "warnLightInfo"};

// The other regions: the same, except that the three parameter parts use the numbered kinds.
const EventFamily kNumberedCountingRegionActions{
    {nullptr, &qvdb::kRegionalPcntAudibleSchedule, &qvdb::kRegionalPcntEmailSchedule,
     &qvdb::kRegionalPcntPtzSchedule, &qvdb::kRegionalPcntWhiteledSchedule,
     &qvdb::kRegionalPcntWarningLightSchedule, &qvdb::kRegionalPcntHttpSchedule,
     &qvdb::kRegionalPcntNWhiteledParams, &qvdb::kRegionalPcntNWarningLightParams,
     &qvdb::kRegionalPcntNHttpParams},
    false,
    &qvdb::kPtzParams,
    "warnLight",
    "warnLightInfo"};

namespace {

struct DialogSchedule {
    ActionPart part;
    const char* key;
};
// The schedule members a dialog may carry, one per schedule part; save_action_parts replaces
// WarningLight's key with the family's own.
constexpr DialogSchedule kDialogSchedules[] = {
    {ActionPart::Effective, "effective"}, {ActionPart::Audible, "audible"},
    {ActionPart::Email, "email"},         {ActionPart::Ptz, "ptz"},
    {ActionPart::White, "white"},         {ActionPart::WarningLight, "warningLight"},
    {ActionPart::Http, "httpSche"},
};

// The field of event_actions a part is read into. qvdb::get writes the part's record there, so
// each field must have the layout of its kind's record.
void* part_of(event_actions& actions, ActionPart part) {
    switch (part) {
        case ActionPart::Effective:
            return &actions.effective;
        case ActionPart::Audible:
            return &actions.audible;
        case ActionPart::Email:
            return &actions.email;
        case ActionPart::Ptz:
            return &actions.ptz;
        case ActionPart::White:
            return &actions.white;
        case ActionPart::WarningLight:
            return &actions.warning_light;
        case ActionPart::Http:
            return &actions.http;
        case ActionPart::WhiteParams:
            return &actions.white_params;
        case ActionPart::WarningLightParams:
            return &actions.warning_light_params;
        case ActionPart::HttpParams:
            return &actions.http_params;
    }
    return nullptr;
}

int write_part(txn& t, const ActionLocation& at, const void* record) {
    return t.write(*at.kind, at.store_name(), at.key, record);
}

// Calls write(id) for every masked id of the table other than `skip`; stops at the first -1.
template <class Write>
int for_each_target(uint64_t mask, const qvdb::range& ids, int32_t skip, Write write) {
    // With mask 0b1011, skip 1 and ids holding 0 to 31, ids 0 and 3 are written. Ids above 63 are
    // never reached, and writes done before a failure are not undone here.
    for (int32_t id = 0; id < 64; ++id) {
        if (!(mask >> id & 1) || id == skip || !ids.holds(id))
            continue;
        if (write(id) != 0)
            return -1;
    }
    return 0;
}

bool has_part(const EventSource& source, ActionPart part) {
    return source.family->kinds[static_cast<std::size_t>(part)] != nullptr;
}

// True when the family keeps its moves with those of every event type (keyed by event type).
bool moves_by_event_type(const EventFamily& family) {
    // Only the shared table kPtzParams is keyed by (id, event type); any other list kind is keyed
    // by the source id alone.
    return family.ptz_moves == &qvdb::kPtzParams;
}

// The PTZ list a dialog writes: its own source's, or the one "ptzChnId" and "ptzType" name
// where the family lets the dialog name it. A list kind of the family's own is keyed by the
// source alone.
qvdb::key ptz_list_of(const EventSource& source, json_object* dialog) {
    if (!moves_by_event_type(*source.family))
        return {source.id, 0};
    // When the family allows it, a dialog of source 3 that sends "ptzChnId" 5 and no "ptzType"
    // writes list (5, source.ptz_type).
    qvdb::key list{source.id, source.ptz_type};
    if (!source.family->ptz_named_by_dialog)
        return list;
    if (json_member_present(dialog, "ptzChnId"))
        list.id = json_member_int(dialog, "ptzChnId");
    if (json_member_present(dialog, "ptzType"))
        list.sub = json_member_int(dialog, "ptzType");
    return list;
}

int save_ptz_moves(txn& t, const EventSource& source, json_object* dialog) {
    const qvdb::kind_def* lists = source.family->ptz_moves;
    if (lists == nullptr)
        return 0;
    qvdb::key list_key = ptz_list_of(source, dialog);
    // The event type handed to the parser follows the list key, so a dialog-named "ptzType" also
    // sets the type the entries are parsed for.
    const int32_t event_type = moves_by_event_type(*source.family) ? list_key.sub : source.ptz_type;
    ptz_params_record list{};
    // An id or event type outside the kind's ranges, or a missing or unparsable "ptzParams",
    // writes nothing and returns 0. 1 reports a written list and -1 a failed write.
    if (!lists->ids.holds(list_key.id) || !lists->subs.holds(list_key.sub) ||
        get_ptz_params_by_json(list_key.id, event_type, json_array_member(dialog, "ptzParams"),
                               list.entries) != 0)
        return 0;
    return t.write(*lists, nullptr, list_key, &list) == 0 ? 1 : -1;
}

int save_parameters(txn& t, const EventSource& source, json_object* dialog, bool with_http) {
    // The table is heap-allocated. The parser clears all 64 rows and fills only row source.id, and
    // only that row is written.
    auto white = std::make_unique<std::array<whiteled_params_record, 64>>();
    // A missing "whiteInfo" skips the part rather than failing. The row index is used only after
    // the parser has accepted source.id, which it refuses outside 0 to 63.
    if (has_part(source, ActionPart::WhiteParams) &&
        get_white_params_by_json(source.id, *white, dialog, "whiteInfo") == 0 &&
        write_part(t, source.locate(ActionPart::WhiteParams), &(*white)[source.id]) != 0)
        return -1;
    auto warning = std::make_unique<std::array<warning_light_params_record, 64>>();
    if (has_part(source, ActionPart::WarningLightParams) &&
        get_warning_light_params_by_json(source.id, *warning, dialog,
                                         source.family->warning_light_params_key) == 0 &&
        write_part(t, source.locate(ActionPart::WarningLightParams), &(*warning)[source.id]) != 0)
        return -1;
    if (!with_http || !has_part(source, ActionPart::HttpParams))
        return 0;
    const ActionLocation http_at = source.locate(ActionPart::HttpParams);
    http_notification_record stored{};
    // The stored record is read first so that a password sent back as the placeholder keeps the
    // stored one; a failed read aborts the save.
    if (t.read(*http_at.kind, http_at.store_name(), http_at.key, &stored) < 0)
        return -1;
    http_notification_record http;
    if (get_http_params_by_json(source.id, &http, dialog, "httpParams", &stored) == 0 &&
        write_part(t, http_at, &http) != 0)
        return -1;
    return 0;
}

}  // namespace

ActionLocation EventSource::locate(ActionPart part, int32_t other_id) const {
    // The part's kind must not be null; every caller in this file checks that first.
    const qvdb::kind_def* kind = family->kinds[static_cast<std::size_t>(part)];
    ActionLocation at{kind, {}, {other_id, 0}};
    std::string_view name = kind->name;
    // The variant goes into the store name when the kind's name has "%d": a name "x_%d" with
    // variant 2 gives store "x_2". Otherwise it goes into the key's sub when the kind has more
    // than one sub, and otherwise nowhere.
    if (std::size_t number = name.find("%d"); number != std::string_view::npos) {
        at.store.append(name.substr(0, number))
            .append(std::to_string(variant))
            .append(name.substr(number + 2));
    } else if (kind->subs.size() > 1) {
        at.key.sub = variant;
    }
    return at;
}

EventSource motion_source(int32_t channel) {
    return {&kMotionActions, channel, 0, kPtzEventMotion};
}

EventSource video_loss_source(int32_t channel) {
    return {&kVideoLossActions, channel, 0, kPtzEventVideoLoss};
}

EventSource alarm_in_source(int32_t alarm_in) {
    return {&kAlarmInActions, alarm_in, 0, kPtzEventAlarmIn};
}

EventSource camera_alarm_in_source(int32_t channel, int32_t alarm_id) {
    return {&kCameraAlarmInActions, channel, alarm_id, converse_chn_alarmid_to_event_in(alarm_id)};
}

EventSource smart_event_source(int32_t channel, int32_t index) {
    constexpr int32_t kPeopleCounting = 7;
    // Index 7 selects the family without an effective schedule; an index outside 0 to 8 gets PTZ
    // event type -1.
    return {index == kPeopleCounting ? &kPeopleCountingActions : &kSmartEventActions, channel,
            index, get_smart_event_ptz_type(index)};
}

EventSource counting_region_source(int32_t channel, int32_t region) {
    // Region r moves under event type kPtzEventCountingRegion + r, so each region of a channel has
    // its own list in the shared table.
    return {region == 0 ? &kCountingRegionActions : &kNumberedCountingRegionActions, channel,
            region, kPtzEventCountingRegion + region};
}

void read_event_actions(const EventSource& source, event_actions& actions) {
    for (std::size_t p = 0; p < kActionParts; ++p) {
        // Absent parts leave their fields of `actions` as the caller had them.
        if (source.family->kinds[p] == nullptr)
            continue;
        ActionLocation at = source.locate(static_cast<ActionPart>(p));
        qvdb::get(kConfigDbPath, *at.kind, at.store_name(), at.key,
                  part_of(actions, static_cast<ActionPart>(p)));
    }
    const qvdb::kind_def* lists = source.family->ptz_moves;
    if (lists == nullptr)
        return;
    int count = 0;
    // The shared table is read through read_ptz_params for (event type, id); a family's own list
    // kind is read whole under key (id, 0).
    if (moves_by_event_type(*source.family))
        read_ptz_params(kConfigDbPath, actions.ptz_moves.entries, source.ptz_type, source.id,
                        &count);
    else
        qvdb::get(kConfigDbPath, *lists, nullptr, {source.id, 0}, &actions.ptz_moves);
}

int save_action_parts(txn& t, const EventSource& source, json_object* dialog, DialogScope scope) {
    const bool full = scope == DialogScope::Full;
    // One heap buffer serves every schedule member in turn; a member the dialog lacks is skipped,
    // not cleared.
    auto schedule = std::make_unique<schedule_record>();
    for (const DialogSchedule& member : kDialogSchedules) {
        // A partial dialog leaves the HTTP schedule, the HTTP parameters and the PTZ moves
        // untouched.
        if ((!full && member.part == ActionPart::Http) ||
            source.family->kinds[static_cast<std::size_t>(member.part)] == nullptr)
            continue;
        const char* key =
            member.part == ActionPart::WarningLight ? source.family->warning_light_key : member.key;
        if (get_schedule_by_json(dialog, key, schedule.get()) == 0 &&
            write_part(t, source.locate(member.part), schedule.get()) != 0)
            return -1;
    }
    if (save_parameters(t, source, dialog, full) != 0)
        return -1;
    // A full save returns save_ptz_moves' result, so 1 after the moves were written; -1 from any
    // earlier write stops the rest.
    return full ? save_ptz_moves(t, source, dialog) : 0;
}

int write_to_targets(txn& t, const qvdb::kind_def& kind, const char* store, const void* record,
                     uint64_t mask, int32_t skip, int32_t sub) {
    return for_each_target(mask, kind.ids, skip, [&](int32_t target) {
        return t.write(kind, store, {target, sub}, record);
    });
}

int copy_ptz_moves(txn& t, int32_t source, int32_t event_type, uint64_t mask) {
    ptz_params_record moves;
    if (t.read(qvdb::kPtzParams, {source, event_type}, &moves) < 0)
        return -1;
    // The source id is skipped. In each copy, every entry with a PTZ camera (acto_ptz_channel
    // above 0) gets the target as chn_id, and entries without one are copied as they are.
    return for_each_target(mask, qvdb::kPtzParams.ids, source, [&](int32_t target) {
        ptz_params_record copy = moves;
        for (ptz_action_entry& entry : copy.entries) {
            if (entry.acto_ptz_channel > 0)
                entry.chn_id = target;
        }
        return t.write(qvdb::kPtzParams, {target, event_type}, copy);
    });
}

int copy_action_parts(txn& t, const EventSource& from, uint64_t mask) {
    std::vector<unsigned char> record;
    for (std::size_t p = 0; p < kActionParts; ++p) {
        if (from.family->kinds[p] == nullptr)
            continue;
        const ActionLocation at = from.locate(static_cast<ActionPart>(p));
        // One buffer, resized to each kind's record size and zeroed, carries each part from the
        // source to the targets.
        record.assign(at.kind->layout->size, 0);
        if (t.read(*at.kind, at.store_name(), at.key, record.data()) < 0)
            return -1;
        // Targets are written under the source's store name and sub, so they receive the part of
        // the same variant.
        if (write_to_targets(t, *at.kind, at.store_name(), record.data(), mask, from.id,
                             at.key.sub) != 0)
            return -1;
    }
    // The families that keep their moves apart (people-counting groups) are never copied.
    if (!moves_by_event_type(*from.family))
        return 0;
    return copy_ptz_moves(t, from.id, from.ptz_type, mask);
}

// ---- Pages -------------------------------------------------------------------------------------

json_object* encode_schedule_member(const void* schedule) {
    // Each encoder hands ownership of the new JSON object to the caller by releasing the JsonPtr.
    return get_schedule_json_object(static_cast<const schedule_record*>(schedule)).release();
}

json_object* encode_white_params_member(const void* row) {
    return whiteled_entries_json(*static_cast<const whiteled_params_record*>(row)).release();
}

json_object* encode_warning_light_params_member(const void* row) {
    return warning_light_entries_json(*static_cast<const warning_light_params_record*>(row))
        .release();
}

json_object* encode_http_params_member(const void* record) {
    return http_params_json(*static_cast<const http_notification_record*>(record)).release();
}

json_object* encode_ptz_moves_member(const void* list) {
    return ptz_entries_json(static_cast<const ptz_params_record*>(list)->entries).release();
}

json_object* encode_alarm_outputs_member(const void* texts) {
    // The record holds two adjacent 65-byte texts. strnlen bounds each, so a text that fills all
    // 65 bytes without a NUL still makes a 65-character string, and the temporaries live until the
    // call returns.
    constexpr std::size_t kText = 65;
    const char* first = static_cast<const char*>(texts);
    const char* second = first + kText;
    return get_event_chn_alarmout_object(std::string(first, strnlen(first, kText)).c_str(),
                                         std::string(second, strnlen(second, kText)).c_str())
        .release();
}
