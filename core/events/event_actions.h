// What an event source triggers, as the configuration keeps it: seven weekly schedules (the
// effective one and one per action), the white-LED, warning-light and HTTP-notification
// parameters and the PTZ moves. Motion of a channel, a recorder alarm input and an alarm input of
// a channel's camera keep the same parts under kinds of their own; an EventSource names them, so
// that a page is read, a dialog saved and a source copied to others by one set of functions.
//
// Dialogs are saved inside the caller's transaction (qvdb::write_transaction), so that a dialog
// and its copies are stored whole or not at all.
#pragma once

#include <json-c/json.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "core/action_codecs.h"
#include "core/channel_mask.h"
#include "core/json_fields.h"
#include "core/request.h"
#include "platform/qvdb/qvdb.h"

enum class ActionPart {
    Effective,
    Audible,
    Email,
    Ptz,
    White,
    WarningLight,
    Http,
    WhiteParams,
    WarningLightParams,
    HttpParams,
};
inline constexpr std::size_t kActionParts = 10;

// The kinds a family of event sources keeps its parts under, in ActionPart order (null: a part
// the family does not have, never read, written or copied). A kind whose
// name holds "%d" is a family of stores numbered by the source's variant; a kind with sub keys
// takes the variant as sub key.
struct EventFamily {
    std::array<const qvdb::kind_def*, kActionParts> kinds;
    // True when a dialog may name the PTZ list it writes ("ptzChnId", "ptzType").
    bool ptz_named_by_dialog;
    // Where the family keeps its PTZ moves: the moves of every event type (kPtzParams, keyed by
    // the source and its PTZ event type), a list kind of its own (keyed by the source alone), or
    // none (null: a dialog's "ptzParams" is not read).
    const qvdb::kind_def* ptz_moves = &qvdb::kPtzParams;
    // The dialog's names of the warning-light schedule and parameters.
    const char* warning_light_key = "warningLight";
    const char* warning_light_params_key = "warningLightInfo";
};

extern const EventFamily kMotionActions;
extern const EventFamily kAlarmInActions;
extern const EventFamily kCameraAlarmInActions;
extern const EventFamily kVideoLossActions;
// A smart event of a channel (index 0..8, the variant); people counting (index 7) keeps its
// effective schedule in the camera, not among its actions.
extern const EventFamily kSmartEventActions;
extern const EventFamily kPeopleCountingActions;
// A counting region of a channel: region 0 keeps its parameters in stores of its own, regions 1
// to 3 in numbered ones; the effective schedule is the camera's.
extern const EventFamily kCountingRegionActions;
extern const EventFamily kNumberedCountingRegionActions;

// Where one part of one source is stored.
struct ActionLocation {
    const qvdb::kind_def* kind;
    std::string store;  // empty: the kind's own name
    qvdb::key key;

    const char* store_name() const { return store.empty() ? nullptr : store.c_str(); }
};

// One event source: a family, the source's id (channel or alarm input) and its variant (the
// camera alarm input 0..3 of a channel; 0 otherwise).
struct EventSource {
    const EventFamily* family;
    int32_t id;
    int32_t variant;
    int32_t ptz_type;  // the PTZ event type of its moves

    // The part of this source, or of the source `id` of the same variant.
    ActionLocation locate(ActionPart part) const { return locate(part, id); }
    ActionLocation locate(ActionPart part, int32_t other_id) const;
};

EventSource motion_source(int32_t channel);
EventSource video_loss_source(int32_t channel);
EventSource alarm_in_source(int32_t alarm_in);
EventSource camera_alarm_in_source(int32_t channel, int32_t alarm_id);
// Smart event `index` (0..8) of a channel; its PTZ moves are of event type index + 5.
EventSource smart_event_source(int32_t channel, int32_t index);
// Counting region 0..3 of a channel.
EventSource counting_region_source(int32_t channel, int32_t region);

// Every part of a source, as read.
struct event_actions {
    schedule_record effective;
    schedule_record audible;
    schedule_record email;
    schedule_record ptz;
    schedule_record white;
    schedule_record warning_light;
    schedule_record http;
    whiteled_params_record white_params;
    warning_light_params_record warning_light_params;
    http_notification_record http_params;
    ptz_params_record ptz_moves;
};

// Reads every part of the source (factory values where nothing was stored) and its PTZ moves.
void read_event_actions(const EventSource& source, event_actions& actions);

// ---- Saving a dialog (inside the caller's transaction) ----------------------------------------
enum class DialogScope {
    Full,               // every part
    WithoutHttpAndPtz,  // no HTTP-notification schedule or parameters, no PTZ moves
};

// Writes the schedules and parameters the dialog carries ("effective", "audible", "email",
// "ptz", "white", "warningLight", "httpSche", "whiteInfo", "warningLightInfo", "httpParams"; the
// family names the two warning-light members) and the PTZ moves of "ptzParams". -1 when a write
// failed (the transaction is then rolled back); otherwise the number of PTZ lists written (0 or 1).
int save_action_parts(qvdb::txn& t, const EventSource& source, json_object* dialog,
                      DialogScope scope);

// Writes the record under every masked id of the kind's table but `skip` (-1: none), with the
// store name and sub key given. 0, or -1 when a write failed.
int write_to_targets(qvdb::txn& t, const qvdb::kind_def& kind, const char* store,
                     const void* record, uint64_t mask, int32_t skip = -1, int32_t sub = 0);

// The PTZ moves of (source, event type) stored for every masked channel but the source, each
// move's source set to the target. 0, or -1 when a write failed.
int copy_ptz_moves(qvdb::txn& t, int32_t source, int32_t event_type, uint64_t mask);

// Copies every part of the source, and its PTZ moves, to the sources of the masked ids (the
// ids of the family's table; the source's own id is skipped). 0, or -1 when a write failed.
int copy_action_parts(qvdb::txn& t, const EventSource& from, uint64_t mask);

// The action members of a dialog present in `object`, copied into the record (absent ones keep
// their values): the number copied. The triggered-channel mask follows the text.
template <class Record>
int apply_present_members(json_object* object, std::span<const JsonField> rows, Record& record) {
    int present = 0;
    for (const JsonField& row : rows) {
        if (json_member_present(object, row.key))
            ++present;
    }
    json_decode_fields(object, rows, record, JsonAbsent::Keep);
    record.tri_channel_mask = channel_mask_of_text(record.tri_channels, sizeof record.tri_channels);
    return present;
}

// "triChnAlarms" of the dialog into the record's two camera alarm-output texts: 1 when the
// member was there, else 0 (the texts unchanged).
template <class Record>
int apply_alarm_outputs(int32_t event_channel, json_object* dialog, Record& record) {
    static_assert(offsetof(Record, tri_chn_alarms2) ==
                  offsetof(Record, tri_chn_alarms) + sizeof record.tri_chn_alarms);
    event_alarmout_entry pair[2];
    if (get_event_chn_alarmout_by_object(event_channel, dialog, "triChnAlarms", pair) != 0)
        return 0;
    static_assert(sizeof pair[0].alarm_out == sizeof record.tri_chn_alarms);
    std::memcpy(record.tri_chn_alarms, pair[0].alarm_out, sizeof record.tri_chn_alarms);
    std::memcpy(record.tri_chn_alarms2, pair[1].alarm_out, sizeof record.tri_chn_alarms2);
    return 1;
}

// The action members every event record shares, as the dialogs and pages name them.
template <class Record>
constexpr std::array<JsonField, 12> action_record_rows() {
    return {
        JSON_INT_FIELD(Record, tri_alarms, "triAlarms"),
        JSON_INT_FIELD(Record, interval, "interval"),
        JSON_INT_FIELD(Record, audio_id, "audioId"),
        JSON_INT_FIELD(Record, email_interval, "email_interval"),
        JSON_INT_FIELD(Record, email_pic_enable, "email_pic_enable"),
        JSON_TEXT_FIELD(Record, tri_channels_pic, "tri_channels_pic"),
        JSON_INT_FIELD(Record, ptz_interval, "ptz_interval"),
        JSON_INT_FIELD(Record, alarmout_interval, "alarmout_interval"),
        JSON_INT_FIELD(Record, white_interval, "white_interval"),
        JSON_INT_FIELD(Record, warning_light_interval, "warning_light_interval"),
        JSON_INT_FIELD(Record, http_notification_interval, "http_notification_interval"),
        JSON_TEXT_FIELD(Record, tri_channels, "triChannels"),
    };
}

// ---- Pages -------------------------------------------------------------------------------------
// A page is a struct holding the source's record, its actions and the mask of the alarm sound
// files in use; its answer is one field table whose rows name the record's fields and, through
// the rows below, the actions.
json_object* encode_schedule_member(const void* schedule);
json_object* encode_white_params_member(const void* row);
json_object* encode_warning_light_params_member(const void* row);
json_object* encode_http_params_member(const void* record);
json_object* encode_ptz_moves_member(const void* list);
// The two adjacent 65-byte camera alarm-output texts, as ["first", "second"].
json_object* encode_alarm_outputs_member(const void* texts);

#define EVENT_PAGE_SCHEDULE(Page, part, key) \
    JSON_CUSTOM_FIELD(Page, actions.part, key, encode_schedule_member, nullptr)
#define EVENT_PAGE_WHITE_PARAMS(Page, key) \
    JSON_CUSTOM_FIELD(Page, actions.white_params, key, encode_white_params_member, nullptr)
#define EVENT_PAGE_WARNING_LIGHT_PARAMS(Page, key)                                                 \
    JSON_CUSTOM_FIELD(Page, actions.warning_light_params, key, encode_warning_light_params_member, \
                      nullptr)
#define EVENT_PAGE_HTTP_PARAMS(Page, key) \
    JSON_CUSTOM_FIELD(Page, actions.http_params, key, encode_http_params_member, nullptr)
#define EVENT_PAGE_PTZ_MOVES(Page, key) \
    JSON_CUSTOM_FIELD(Page, actions.ptz_moves, key, encode_ptz_moves_member, nullptr)
#define EVENT_PAGE_ALARM_OUTPUTS(Page, key)                         \
    json_custom_row<char[2 * sizeof(Page::record.tri_chn_alarms)]>( \
        key, offsetof(Page, record.tri_chn_alarms), encode_alarm_outputs_member, nullptr)

// Reads the source's actions and the sound-file mask into the page (its record is the
// caller's).
template <class Page>
void read_event_page(const EventSource& source, Page& page) {
    read_event_actions(source, page.actions);
    page.audio_id_mask = get_audio_file_id_mask();
}

// Answers the page of the source: its record (read_record(db, record, id)), its actions and the
// sound-file mask, by the page's rows.
template <class Page, class Record>
void answer_event_page(std::span<const JsonField> rows, const EventSource& source,
                       int (*read_record)(const char*, Record*, int)) {
    auto page = std::make_unique<Page>();
    read_record(kConfigDbPath, &page->record, source.id);
    read_event_page(source, *page);
    answer_fields(rows, *page);
}
