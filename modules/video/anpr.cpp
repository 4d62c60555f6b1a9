// Number-plate recognition: the actions of each plate list of a channel, the camera's
// recognition settings and plate-format wildcards, and the plate lists of "anpr.db".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/events/event_actions.h"
#include "core/json_build.h"
#include "modules/video/anpr_fields.h"
#include "modules/video/video_module.h"
#include "platform/qvstd/qvstd.h"

namespace nvr::video {

using namespace anpr_fields;
using qvdb::txn;

namespace {

// ---- The actions of a plate list ----------------------------------------------------------------

// Where each list mode keeps its actions. The overall mode keeps its effective schedule only:
// it shares no store with the visitors' list and has no PTZ moves.
const EventFamily kOverallActions{{&qvdb::kAnprEffectiveSchedule}, false};

EventFamily list_family(const qvdb::kind_def& white, const qvdb::kind_def& warning_light,
                        const qvdb::kind_def& http, const qvdb::kind_def& white_params,
                        const qvdb::kind_def& warning_light_params,
                        const qvdb::kind_def& http_params) {
    return {{&qvdb::kAnprEffectiveSchedule, &qvdb::kAnprAudibleSchedule, &qvdb::kAnprMailSchedule,
             &qvdb::kAnprPtzSchedule, &white, &warning_light, &http, &white_params,
             &warning_light_params, &http_params},
            true};
}

const EventFamily kBlockListActions =
    list_family(qvdb::kLpr_black_WhiteledSchedule, qvdb::kLpr_black_WarningLightSchedule,
                qvdb::kLpr_black_HttpSchedule, qvdb::kLpr_black_WhiteledParams,
                qvdb::kLpr_black_WarningLightParams, qvdb::kLpr_black_HttpParams);
const EventFamily kAllowListActions =
    list_family(qvdb::kLpr_white_WhiteledSchedule, qvdb::kLpr_white_WarningLightSchedule,
                qvdb::kLpr_white_HttpSchedule, qvdb::kLpr_white_WhiteledParams,
                qvdb::kLpr_white_WarningLightParams, qvdb::kLpr_white_HttpParams);
const EventFamily kVisitorActions =
    list_family(qvdb::kLpr_vistor_WhiteledSchedule, qvdb::kLpr_vistor_WarningLightSchedule,
                qvdb::kLpr_vistor_HttpSchedule, qvdb::kLpr_vistor_WhiteledParams,
                qvdb::kLpr_vistor_WarningLightParams, qvdb::kLpr_vistor_HttpParams);

// The PTZ moves of list mode m are those of PTZ event type m + 15.
constexpr int kAnprPtzTypeOffset = 15;

// The plate list `mode` (-1..2) of a channel as an event source.
EventSource anpr_source(int32_t channel, int32_t mode) {
    switch (mode) {
        case 0:
            return {&kBlockListActions, channel, mode, mode + kAnprPtzTypeOffset};
        case 1:
            return {&kAllowListActions, channel, mode, mode + kAnprPtzTypeOffset};
        case 2:
            return {&kVisitorActions, channel, mode, mode + kAnprPtzTypeOffset};
        default:
            return {&kOverallActions, channel, kOverallMode, -1};
    }
}

constexpr auto kActionRows = action_record_rows<event_action_record>();

// ---- The camera's recognition settings ----------------------------------------------------------

// The settings "/6182" sends: every member of the request, the detection polygons only for a
// camera of JSON support whose AI type is a plate camera's.
anpr_settings_set_msg settings_of(json_object* request) {
    anpr_settings_set_msg message{};
    json_decode_fields(request, kSettingsSet, message.settings);
    if (message.settings.json_support != 0 && on_cgi_is_qv_lpr(message.settings.ai_type))
        json_decode_fields(request, kPolygonsMember, message.settings);
    return message;
}

// The wildcards of "formatData" when it names a channel 0..63.
std::optional<anpr_wildcards_set_msg> format_data_of(json_object* request) {
    json_object* format = nullptr;
    if (!json_object_object_get_ex(request, "formatData", &format) ||
        !json_object_is_type(format, json_type_object))
        return std::nullopt;
    return decode_checked<anpr_wildcards_set_msg>(format, kWildcardsSet);
}

// ---- Plate lists --------------------------------------------------------------------------------

// A plate text of a request: a string, URL-decoded and cut to 63 characters, not empty.
bool take_plate(json_object* text, char (&plate)[64]) {
    if (!json_object_is_type(text, json_type_string))
        return false;
    return get_url_decode(json_object_get_string(text), plate, sizeof plate) > 0;
}

// A list type of a request: a string, cut to 15 characters.
bool take_type(json_object* text, char (&type)[16]) {
    if (!json_object_is_type(text, json_type_string))
        return false;
    std::snprintf(type, sizeof type, "%s", json_object_get_string(text));
    return true;
}

bool take_deleted(json_object* element, anpr_list_entry& entry) {
    return take_plate(element, entry.plate);
}

// [type, plate].
bool take_added(json_object* element, anpr_list_entry& entry) {
    return json_array_size(element) >= 2 && take_type(json_array_element(element, 0), entry.type) &&
           take_plate(json_array_element(element, 1), entry.plate);
}

// [old plate, type, new plate].
bool take_edited(json_object* element, anpr_list_edit& edit) {
    return json_array_size(element) >= 3 &&
           take_plate(json_array_element(element, 0), edit.old_plate) &&
           take_type(json_array_element(element, 1), edit.entry.type) &&
           take_plate(json_array_element(element, 2), edit.entry.plate);
}

// The entries of the request's "plate" list: its first min(cnt, list length) elements, the walk
// ending at the first element `take` refuses.
template <class Entry>
std::vector<Entry> plates_of(json_object* request, int32_t cnt,
                             bool (*take)(json_object*, Entry&)) {
    json_object* list = json_array_member(request, "plate");
    const std::size_t count = std::min(static_cast<std::size_t>(cnt), json_array_size(list));
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Entry entry{};
        if (!take(json_array_element(list, i), entry))
            break;
        entries.push_back(entry);
    }
    return entries;
}

// The plate count of a parsed request, or the error response of `error_kind`.
std::optional<plate_count_request> plate_count_or_reply_error(json_object* request,
                                                              int error_kind) {
    std::optional<plate_count_request> count =
        decode_checked<plate_count_request>(request, kPlateCount);
    if (!count)
        cgi_error_to_webserver(error_kind);
    return count;
}

}  // namespace

// ---- The actions of a plate list ----------------------------------------------------------------

int save_anpr_dialog_data(txn& t, json_object* dialog, event_action_record* record, int mode,
                          int channel) {
    if (dialog == nullptr || record == nullptr)
        return 0;
    int ptz_written = save_action_parts(t, anpr_source(channel, mode), dialog, DialogScope::Full);
    if (ptz_written < 0)
        return -1;
    return apply_alarm_outputs(channel, dialog, *record) +
           apply_present_members(dialog, kActionRows, *record) + ptz_written;
}

// "/6179": {"chnid", "mode"} → the list's actions (JSON); the overall mode (-1) answers its
// effective schedule only. Bad JSON, a channel outside 0..63 or a mode outside -1..2: the JSON
// error response.
int on_get_anpr_mode_params(char* text) {
    std::optional<mode_request> request =
        decode_checked_or_reply_error<mode_request>(text, kModeRequest, kJsonResponse);
    if (!request)
        return 0;
    auto page = std::make_unique<anpr_page>();
    page->mode = request->mode;
    read_anpr_event(kConfigDbPath, &page->record, request->chnid, request->mode);
    if (request->mode == kOverallMode) {
        read_anpr_effective_schedule(kConfigDbPath, &page->actions.effective, request->chnid,
                                     kOverallMode);
        answer_fields(kOverallPage, *page);
        return 0;
    }
    read_event_page(anpr_source(request->chnid, request->mode), *page);
    answer_fields(kListPage, *page);
    return 0;
}

// "/6180": the dialog of a channel's list and its "enable", saved in one transaction (the record
// written when one of its members changed); 1416 {chnid, mode} whatever changed; "OK". Bad JSON,
// a channel outside 0..63 or a mode outside -1..2: the JSON error response, nothing stored or
// sent.
int on_set_anpr_mode_params(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<mode_request> values = decode_checked<mode_request>(request.get(), kModeRequest);
    if (!values) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    const qvdb::key key{values->chnid, values->mode};
    json_object* dialog = nullptr;
    json_object_object_get_ex(request.get(), "dialog", &dialog);
    int stored = qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        event_action_record record;
        if (t.read(qvdb::kAnprEvent, key, &record) < 0)
            return -1;
        int changes = save_anpr_dialog_data(t, dialog, &record, key.sub, key.id);
        if (changes < 0)
            return -1;
        if (json_member_present(request.get(), "enable")) {
            record.enable = json_member_int(request.get(), "enable");
            ++changes;
        }
        return changes > 0 ? t.write(qvdb::kAnprEvent, key, record) : 0;
    });
    if (stored != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    answer_text("OK");
    kVideoLink.tell(anpr_actions_changed_msg{key.id, key.sub});
    return 0;
}

// ---- The camera's recognition settings ----------------------------------------------------------

// "/6182": the dialog of the overall mode (its effective schedule and the record's members,
// stored in one transaction), the wildcards of "formatData" (1208, not waited, when it names a
// channel 0..63), then the camera's settings (3290, waited): "OK" or "FAILED". Bad JSON or a
// channel outside 0..63: the JSON error response, nothing stored or sent.
int on_set_anpr_settings(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!is_request_object(request.get()) || json_check_fields(request.get(), kSettingsSet) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    const anpr_settings_set_msg settings = settings_of(request.get());
    const int32_t channel = settings.settings.chnid;
    json_object* dialog = nullptr;
    if (json_object_object_get_ex(request.get(), "dialog", &dialog)) {
        qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
            event_action_record record;
            if (t.read(qvdb::kAnprEvent, {channel, kOverallMode}, &record) < 0)
                return -1;
            int changes = save_anpr_dialog_data(t, dialog, &record, kOverallMode, channel);
            if (changes < 0)
                return -1;
            return changes > 0 ? t.write(qvdb::kAnprEvent, {channel, kOverallMode}, record) : 0;
        });
    }
    if (std::optional<anpr_wildcards_set_msg> wildcards = format_data_of(request.get()))
        kVideoLink.tell(*wildcards);
    kVideoLink.ask_or_reply_error(settings, kJsonResponse);
    return 0;
}

bool on_set_anpr_settings_cb(int count, void* payload) {
    return answer_first_record<int32_t>(count, payload, kJsonResponse,
                                        fisheye_fields::write_mode_set_status);
}

// ---- Plate lists --------------------------------------------------------------------------------

// "/6183": {"cnt" 1..10000, "plate": [plate, ...]} → the plates (URL-decoded, at most 63
// characters) deleted in one transaction, "OK". Bad JSON: the JSON error response; a bad count,
// no plate or a failed delete: the text error response.
int on_set_anpr_del_lpr_plate(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    std::optional<plate_count_request> count =
        plate_count_or_reply_error(request.get(), kTextResponse);
    if (!count)
        return 0;
    std::vector<anpr_list_entry> plates = plates_of(request.get(), count->cnt, take_deleted);
    if (plates.empty() ||
        delete_anpr_lists(kAnprDbPath, plates.data(), static_cast<int>(plates.size())) != 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    answer_text("OK");
    return 0;
}

// "/6184": {"cnt" 1..10000, "plate": [[type, plate], ...]} → the entries added or replaced in
// one transaction, {"count": n}. Bad JSON, a bad count, no entry or a failed write: the JSON
// error response.
int on_set_anpr_add_lpr_plate(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<plate_count_request> count =
        plate_count_or_reply_error(request.get(), kJsonResponse);
    if (!count)
        return 0;
    std::vector<anpr_list_entry> plates = plates_of(request.get(), count->cnt, take_added);
    const int added = static_cast<int>(plates.size());
    if (added == 0 || write_anpr_list_replace_batch(kAnprDbPath, plates.data(), added) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "count", added);
    answer_json(answer.get());
    return 0;
}

// "/6185": {"cnt" 1..10000, "plate": [[old plate, type, new plate], ...]} → each old plate
// replaced by the new entry, all in one transaction (an edit never loses its plate), "OK". An
// empty request: the JSON error response; bad JSON, a bad count, no entry or a failed edit: the
// text error response.
int on_set_anpr_update_lpr_plate(char* text) {
    if (text == nullptr || text[0] == '\0') {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    JsonPtr request = parse_request_object(text);
    std::optional<plate_count_request> count =
        plate_count_or_reply_error(request.get(), kTextResponse);
    if (!count)
        return 0;
    std::vector<anpr_list_edit> edits = plates_of(request.get(), count->cnt, take_edited);
    if (edits.empty() ||
        edit_anpr_lists(kAnprDbPath, edits.data(), static_cast<int>(edits.size())) != 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    answer_text("OK");
    return 0;
}

// ---- Custom members of the settings and wildcards -----------------------------------------------

namespace anpr_fields {

namespace {

using region_names = char[kAnprRegions][32];
using roi_list = anpr_roi[kAnprRois];
using preset_list = anpr_roi[kAnprPresets][kAnprRois];
using polygon_list = anpr_polygon[kAnprPolygons];

// {"name", "startX", "startY", "endX", <end_y_key>}: the presets spell their last key "endy".
json_object* roi_json(const anpr_roi& roi, const char* end_y_key) {
    json_object* object = json_object_new_object();
    add_field_text(object, "name", roi.name);
    add_int(object, "startX", roi.start_x);
    add_int(object, "startY", roi.start_y);
    add_int(object, "endX", roi.end_x);
    add_int(object, end_y_key, roi.end_y);
    return object;
}

void roi_from_json(json_object* object, const char* end_y_key, anpr_roi& roi) {
    json_member_text(object, "name", roi.name, sizeof roi.name);
    roi.start_x = json_member_int(object, "startX");
    roi.start_y = json_member_int(object, "startY");
    roi.end_x = json_member_int(object, "endX");
    roi.end_y = json_member_int(object, end_y_key);
}

// Calls fill(element i, i) for the first min(list length, capacity) elements while they are
// objects. 0, or -1 for a present member that is not a list.
template <class Fill>
int walk_objects(json_object* member, std::size_t capacity, Fill fill) {
    if (member == nullptr)
        return 0;
    json_object* list = json_as_array(member);
    if (list == nullptr)
        return -1;
    const std::size_t count = std::min(capacity, json_array_size(list));
    for (std::size_t i = 0; i < count; ++i) {
        json_object* element = json_array_element(list, i);
        if (!json_object_is_type(element, json_type_object))
            break;
        fill(element, i);
    }
    return 0;
}

}  // namespace

json_object* encode_regions(const void* field) {
    const auto& names = *static_cast<const region_names*>(field);
    json_object* list = json_object_new_array();
    for (const auto& name : names) json_array_append(list, json_field_text(name));
    return list;
}

// At most 64 names of at most 31 characters, the walk ending at the first that is no string.
int decode_regions(json_object* member, void* field) {
    auto& names = *static_cast<region_names*>(field);
    if (member == nullptr)
        return 0;
    json_object* list = json_as_array(member);
    if (list == nullptr)
        return -1;
    const std::size_t count = std::min<std::size_t>(kAnprRegions, json_array_size(list));
    for (std::size_t i = 0; i < count; ++i) {
        json_object* name = json_array_element(list, i);
        if (!json_object_is_type(name, json_type_string))
            break;
        std::snprintf(names[i], sizeof names[i], "%s", json_object_get_string(name));
    }
    return 0;
}

json_object* encode_rois(const void* field) {
    json_object* list = json_object_new_array();
    for (const anpr_roi& roi : *static_cast<const roi_list*>(field))
        json_array_append(list, roi_json(roi, "endY"));
    return list;
}

int decode_rois(json_object* member, void* field) {
    auto& rois = *static_cast<roi_list*>(field);
    return walk_objects(member, kAnprRois, [&](json_object* element, std::size_t i) {
        roi_from_json(element, "endY", rois[i]);
    });
}

json_object* encode_presets(const void* field) {
    json_object* list = json_object_new_array();
    for (const auto& preset : *static_cast<const preset_list*>(field)) {
        json_object* entries = json_object_new_array();
        for (const anpr_roi& roi : preset) json_array_append(entries, roi_json(roi, "endy"));
        json_array_append(list, entries);
    }
    return list;
}

// Entry i of preset p from element i of array p.
int decode_presets(json_object* member, void* field) {
    auto& presets = *static_cast<preset_list*>(field);
    if (member == nullptr)
        return 0;
    json_object* list = json_as_array(member);
    if (list == nullptr)
        return -1;
    const std::size_t count = std::min<std::size_t>(kAnprPresets, json_array_size(list));
    for (std::size_t p = 0; p < count; ++p) {
        json_object* entries = json_as_array(json_array_element(list, p));
        if (entries == nullptr)
            break;
        walk_objects(entries, kAnprRois, [&](json_object* element, std::size_t i) {
            roi_from_json(element, "endy", presets[p][i]);
        });
    }
    return 0;
}

json_object* encode_polygons(const void* field) {
    json_object* list = json_object_new_array();
    for (const anpr_polygon& polygon : *static_cast<const polygon_list*>(field)) {
        json_object* object = json_object_new_object();
        add_field_text(object, "name", polygon.name);
        add_field_text(object, "polygonX", polygon.polygon_x);
        add_field_text(object, "polygonY", polygon.polygon_y);
        json_array_append(list, object);
    }
    return list;
}

int decode_polygons(json_object* member, void* field) {
    auto& polygons = *static_cast<polygon_list*>(field);
    return walk_objects(member, kAnprPolygons, [&](json_object* element, std::size_t i) {
        json_member_text(element, "name", polygons[i].name, sizeof polygons[i].name);
        json_member_text(element, "polygonX", polygons[i].polygon_x, sizeof polygons[i].polygon_x);
        json_member_text(element, "polygonY", polygons[i].polygon_y, sizeof polygons[i].polygon_y);
    });
}

json_object* encode_wildcards(const void* field) {
    const auto& table = *static_cast<const anpr_wildcard_table*>(field);
    json_object* list = json_object_new_array();
    for (int i = 0; i < kAnprWildcards; ++i) {
        json_object* object = json_object_new_object();
        add_int(object, "enable", table.enable[i]);
        add_int(object, "cr_count", table.cr_count[i]);
        add_field_text(object, "format", table.format[i]);
        json_array_append(list, object);
    }
    return list;
}

int decode_wildcards(json_object* member, void* field) {
    auto& table = *static_cast<anpr_wildcard_table*>(field);
    return walk_objects(member, kAnprWildcards, [&](json_object* element, std::size_t i) {
        table.enable[i] = json_member_int(element, "enable");
        table.cr_count[i] = json_member_int(element, "cr_count");
        json_member_text(element, "format", table.format[i], sizeof table.format[i]);
    });
}

}  // namespace anpr_fields

}  // namespace nvr::video
