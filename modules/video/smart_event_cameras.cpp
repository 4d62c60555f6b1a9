// The cameras' side of the smart events (VCA): the detection settings each camera keeps
// (regions, lines, counting lines, left and removed objects, analysis settings), read and
// written through the daemon. A setter saves the smart event's dialog on the recorder, then
// sends the camera its record and answers the camera's status.
#include <cstring>
#include <memory>
#include <type_traits>

#include "core/json_build.h"
#include "core/schedule_codec.h"
#include "modules/video/smart_events.h"
#include "modules/video/vca_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace vca_fields;

namespace {

constexpr int32_t kLineCrossing = 4;
constexpr int32_t kPeopleCounting = 7;
constexpr int32_t kLeftRemove = 8;
constexpr int32_t kDefaultWidth = 1920;
constexpr int32_t kDefaultHeight = 1080;

// ---- Reading a request ----------------------------------------------------------------------

// The copy targets of "copyChn" ("0"/"1" per channel) into the record's copy field; their mask.
uint64_t read_copy_channels(json_object* request, char (&copy_channels)[kVcaCopyBytes]) {
    if (!json_member_present(request, "copyChn"))
        return 0;
    json_member_text(request, "copyChn", copy_channels, sizeof copy_channels);
    return channel_mask_of_text(copy_channels, sizeof copy_channels);
}

// Saves the request's "dialog" under the smart event and copies it to "copyChn".
void save_dialog(json_object* request, int32_t index, char (&copy_channels)[kVcaCopyBytes]) {
    uint64_t targets = read_copy_channels(request, copy_channels);
    save_smart_event_dialog_data(index, json_object_object_get(request, "dialog"), targets);
}

// The picture size a line setter converts with: the request's, 1920 x 1080 where it has none.
int32_t size_or(json_object* request, const char* key, int32_t fallback) {
    return json_member_present(request, key) ? json_member_int(request, key) : fallback;
}

// Element i of array member `key` as an int, for i below the array's length; false past it.
bool element_int(json_object* request, const char* key, std::size_t i, int32_t& value) {
    json_object* element = json_array_element(json_array_member(request, key), i);
    if (element == nullptr)
        return false;
    value = json_object_get_int(element);
    return true;
}

// The polygons a region type reads of each region: none (0), the first (1), all (2 and up).
int polygons_of(int32_t region_type) {
    return region_type <= 0 ? 0 : (region_type == 1 ? 1 : kVcaPolygons);
}

void read_polygons(json_object* entry, int count, vca_polygon (&polygons)[kVcaPolygons]) {
    json_object* list = json_array_member(entry, "region");
    for (int p = 0; p < count; ++p) {
        json_object* polygon = json_array_element(list, static_cast<std::size_t>(p));
        if (polygon == nullptr)
            return;
        json_member_text(polygon, "polygonX", polygons[p].x, sizeof polygons[p].x);
        json_member_text(polygon, "polygonY", polygons[p].y, sizeof polygons[p].y);
    }
}

// The multi-region block: up to 4 entries of "regionInfo", each read by `fill` with the
// polygons its region type allows.
template <class Entry, class Fill>
void read_regions(json_object* request, int32_t region_type, Entry (&entries)[kVcaRegionEntries],
                  Fill fill) {
    const int polygons = polygons_of(region_type);
    if (polygons == 0)
        return;
    json_object* list = json_array_member(request, "regionInfo");
    for (std::size_t r = 0; r < kVcaRegionEntries; ++r) {
        json_object* entry = json_array_element(list, r);
        if (entry == nullptr)
            return;
        fill(entry, entries[r]);
        read_polygons(entry, polygons, entries[r].polygons);
    }
}

void fill_region_entry(json_object* entry, vca_region_entry& region) {
    region.enable = json_member_int(entry, "enable");
    region.time = json_member_int(entry, "time");
    region.obj_type = json_member_int(entry, "objType");
}

void fill_leftremove_entry(json_object* entry, vca_leftremove_entry& region) {
    region.left_enable = json_member_int(entry, "leftEnable");
    region.remove_enable = json_member_int(entry, "removeEnable");
}

// The rectangle members of a "position" object, converted to the picture.
vca_rect rect_to_camera(json_object* position, const char* prefix, int32_t width, int32_t height) {
    auto member = [&](const char* name) {
        return json_member_int(position, (std::string(prefix) + name).c_str());
    };
    return {to_camera(member("StartX"), width, kDrawingWidth),
            to_camera(member("StartY"), height, kDrawingHeight),
            to_camera(member("Width"), width, kDrawingWidth),
            to_camera(member("Height"), height, kDrawingHeight)};
}

// ---- The camera's answer ----------------------------------------------------------------------

template <class M>
void send_to_camera(const M& message, int error_kind = kTextResponse) {
    kVideoLink.ask_or_reply_error(message, error_kind);
}

// A region event: the record, its regions, the dialog saved under the request's "type", the
// record sent as M (or as Exit when "type" is not 0 and Exit is given).
template <class M, class Exit = M>
void set_region_event(const char* text, std::span<const JsonField> fields) {
    JsonPtr request = parse_request_object(text);
    std::optional<region_request> set = decode_checked<region_request>(request.get(), fields);
    if (!set)
        return;
    vca_region_record& record = set->record;
    read_regions(request.get(), record.region_type, record.regions, fill_region_entry);
    save_dialog(request.get(), set->index, record.copy_channels);
    if (set->index != 0 && !std::is_same_v<M, Exit>)
        send_to_camera(Exit{record});
    else
        send_to_camera(M{record});
}

json_object* position_object(const vca_rect& min, const vca_rect& max) {
    json_object* position = json_object_new_object();
    add_int(position, "minStartX", min.x);
    add_int(position, "minStartY", min.y);
    add_int(position, "minWidth", min.width);
    add_int(position, "minHeight", min.height);
    add_int(position, "maxStartX", max.x);
    add_int(position, "maxStartY", max.y);
    add_int(position, "maxWidth", max.width);
    add_int(position, "maxHeight", max.height);
    return position;
}

vca_rect rect_to_browser(const vca_rect& rect, int32_t width, int32_t height) {
    return {to_browser(rect.x, width, kDrawingWidth, true),
            to_browser(rect.y, height, kDrawingHeight, true),
            to_browser(rect.width, width, kDrawingWidth, true),
            to_browser(rect.height, height, kDrawingHeight, true)};
}

void add_settings(json_object* answer, const vca_settings_record& settings) {
    add_int(answer, "fps", settings.fps);
    add_int(answer, "mode", settings.mode);
    add_int(answer, "installation", settings.installation);
    add_int(answer, "analysis", settings.analysis);
    add_int(answer, "width", settings.width);
    add_int(answer, "height", settings.height);
}

json_object* settings_position(const vca_settings_record& settings) {
    json_object* list = json_object_new_array();
    json_array_append(
        list, position_object(rect_to_browser(settings.min_rect, settings.width, settings.height),
                              rect_to_browser(settings.max_rect, settings.width, settings.height)));
    return list;
}

json_object* line_entry(int32_t direction, const LinePoints& points) {
    json_object* entry = json_object_new_object();
    add_int(entry, "direction", direction);
    add_text(entry, "position", position_text(points).c_str());
    return entry;
}

}  // namespace

namespace vca_fields {

void write_line_answer(const vca_line_record& record) {
    JsonPtr answer(json_object_new_object());
    json_object* lines = json_object_new_array();
    for (const vca_line& line : record.lines) {
        LinePoints points{line.start_x, line.start_y, line.end_x, line.end_y};
        json_array_append(
            lines, line_entry(line.direction,
                              points_to_browser(points, record.width, record.height, false)));
    }
    json_object_object_add(answer.get(), "line", lines);
    add_int(answer.get(), "enable", record.enable);
    add_int(answer.get(), "width", record.width);
    add_int(answer.get(), "height", record.height);
    add_int(answer.get(), "objtype", record.objtype);
    answer_json(answer.get());
}

void write_people_answer(const vca_people_record& record) {
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "width", record.width);
    add_int(answer.get(), "height", record.height);
    add_int(answer.get(), "osdEnable", record.osd_enable);
    add_int(answer.get(), "osdFontSize", record.osd_font_size);
    add_int(answer.get(), "osdTextPos", record.osd_text_pos);
    add_int(answer.get(), "osdType", record.osd_type);
    add_int(answer.get(), "sensitivity", record.sensitivity);
    add_int(answer.get(), "lineNum", record.line_count);
    auto per_line = [&](const char* key, auto value_of) {
        json_object* values = json_object_new_array();
        for (const vca_count_line& line : record.lines)
            json_array_append(values, json_object_new_int(value_of(line)));
        json_object_object_add(answer.get(), key, values);
    };
    per_line("lineEnable", [](const vca_count_line& l) { return l.enable; });
    per_line("autoResetEnable", [](const vca_count_line& l) { return l.auto_reset_enable; });
    per_line("direction", [](const vca_count_line& l) { return l.direction; });
    per_line("showCntEnable", [](const vca_count_line& l) { return l.show_count_enable; });
    per_line("startX", [](const vca_count_line& l) { return l.start_x; });
    per_line("startY", [](const vca_count_line& l) { return l.start_y; });
    per_line("stopX", [](const vca_count_line& l) { return l.stop_x; });
    per_line("stopY", [](const vca_count_line& l) { return l.stop_y; });
    per_line("autoResetWeekday", [](const vca_count_line& l) { return l.auto_reset_weekday; });
    per_line("autoResetHour", [](const vca_count_line& l) { return l.auto_reset_hour; });
    per_line("autoResetMin", [](const vca_count_line& l) { return l.auto_reset_min; });
    per_line("autoResetSec", [](const vca_count_line& l) { return l.auto_reset_sec; });
    json_object* positions = json_object_new_array();
    for (const vca_count_line& line : record.lines) {
        LinePoints points{line.start_x, line.start_y, line.stop_x, line.stop_y};
        json_array_append(
            positions, json_object_new_string(position_text(points_to_browser(points, record.width,
                                                                              record.height, true))
                                                  .c_str()));
    }
    json_object_object_add(answer.get(), "position", positions);
    answer_json(answer.get());
}

void write_settings_answer(const vca_settings_record& record) {
    JsonPtr answer(json_object_new_object());
    add_settings(answer.get(), record);
    add_int(answer.get(), "vcaType", record.vca_type);
    json_object_object_add(answer.get(), "position", settings_position(record));
    answer_json(answer.get());
}

void write_ipc_line_answer(const ipc_vca_line_record& record) {
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "chnid", record.channel);
    add_int(answer.get(), "width", record.width);
    add_int(answer.get(), "height", record.height);
    add_int(answer.get(), "sensitivity", record.sensitivity);
    add_int(answer.get(), "enable", record.enable);
    add_int(answer.get(), "objtype", record.objtype);
    json_object* lines = json_object_new_array();
    for (const ipc_vca_line& line : record.lines) {
        LinePoints points{line.start_x, line.start_y, line.end_x, line.end_y};
        json_array_append(
            lines, line_entry(line.direction,
                              points_to_browser(points, record.width, record.height, false)));
    }
    json_object_object_add(answer.get(), "line", lines);
    answer_json(answer.get());
}

void write_ipc_settings_answer(const ipc_vca_settings_record& record) {
    JsonPtr answer(json_object_new_object());
    add_settings(answer.get(), record.settings);
    json_object_object_add(answer.get(), "position", settings_position(record.settings));
    answer_json(answer.get());
}

}  // namespace vca_fields

// "/6132": {"channel", "type"} → the camera's region entrance (type 0: 3237) or exit (3238).
// A channel outside 0..63, bad JSON or no answer: the JSON error response.
int on_get_vca_region(char* text) {
    std::optional<region_query> query =
        decode_checked_or_reply_error<region_query>(text, kRegionQuery, kJsonResponse);
    if (!query)
        return 0;
    if (query->type == 0)
        send_to_camera(vca_entrance_query_msg{{query->channel}}, kJsonResponse);
    else
        send_to_camera(vca_exit_query_msg{{query->channel}}, kJsonResponse);
    return 0;
}

bool on_get_vca_region_cb(int count, void* payload) {
    return answer_first_record<vca_region_record>(
        count, payload, kJsonResponse,
        [](const vca_region_record& record) { answer_fields(kRegionAnswer, record); });
}

// "/6157": {"channel"} → {"support", "type"} of the camera (3257); both -1 when the camera
// answers without a record. Bad JSON or no answer: the JSON error response.
int on_get_vca_support(char* text) {
    std::optional<vca_channel_query> query =
        decode_checked_or_reply_error<vca_channel_query>(text, kSupportQuery, kJsonResponse);
    if (query)
        send_to_camera(vca_support_query_msg{*query}, kJsonResponse);
    return 0;
}

bool on_get_vca_support_cb(int count, void* payload) {
    std::optional<vca_support_reply> reply = reply_record<vca_support_reply>(count, payload, 0);
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "support", reply ? reply->support : -1);
    add_int(answer.get(), "type", reply ? reply->type : -1);
    answer_json(answer.get());
    return true;
}

// The camera setters' replies: status 0 "OK", any other "FAILED".
NVR_COMMON_CALLBACK(on_cgi_common_result_cb)

// "/6133": region entrance ("type" 0, 3244) or exit (any other type, 3245). Bad JSON, a channel
// outside 0..63 or a type outside 0..8: no answer, nothing stored or sent.
int on_set_vca_region(char* text) {
    set_region_event<vca_entrance_set_msg, vca_exit_set_msg>(text, kRegionRequest);
    return 0;
}

// "/6135": advanced motion (3246).
int on_set_vca_motion(char* text) {
    set_region_event<vca_motion_set_msg>(text, kMotionRequest);
    return 0;
}

// "/6137": tamper detection (3247): channel, enable and sensitivity.
int on_set_vca_tamper(char* text) {
    set_region_event<vca_tamper_set_msg>(text, kTamperRequest);
    return 0;
}

// "/6141": loitering (3249).
int on_set_vca_loitering(char* text) {
    set_region_event<vca_loitering_set_msg>(text, kLoiteringRequest);
    return 0;
}

// "/6143": human detection (3250).
int on_set_vca_human(char* text) {
    set_region_event<vca_human_set_msg>(text, kHumanRequest);
    return 0;
}

// "/6139": line crossing (3248, 612 bytes): the 4 lines' positions converted from the drawing
// area to the picture ("width", "height", 1920 x 1080 by default), the dialog saved under smart
// event 4. Bad JSON or a channel outside 0..63: no answer, nothing stored or sent.
int on_set_vca_line(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<vca_line_set_msg> set =
        decode_checked<vca_line_set_msg>(request.get(), kLineRequest);
    if (!set)
        return 0;
    const int32_t width = size_or(request.get(), "width", kDefaultWidth);
    const int32_t height = size_or(request.get(), "height", kDefaultHeight);
    json_object* lines = json_array_member(request.get(), "line");
    for (std::size_t i = 0; i < kVcaLines; ++i) {
        json_object* entry = json_array_element(lines, i);
        if (entry == nullptr)
            break;
        char position[kVcaPolygonBytes];
        json_member_text(entry, "position", position, sizeof position);
        LinePoints points = points_to_camera(parse_position(position), width, height);
        set->lines[i].start_x = points.x1;
        set->lines[i].start_y = points.y1;
        set->lines[i].end_x = points.x2;
        set->lines[i].end_y = points.y2;
        set->lines[i].direction = json_member_int(entry, "direction");
    }
    set->width = 0;
    set->height = 0;
    save_dialog(request.get(), kLineCrossing, set->copy_channels);
    send_to_camera(*set);
    return 0;
}

namespace {

// The counting lines' per-line members of "/6145" (arrays of 4, one value per line).
void read_count_lines(json_object* request, vca_people_record& record) {
    struct PerLine {
        const char* key;
        void (*store)(vca_count_line& line, int32_t value);
    };
    static constexpr PerLine kPerLine[] = {
        {"lineEnable", [](vca_count_line& l, int32_t v) { l.enable = static_cast<uint8_t>(v); }},
        {"autoResetEnable",
         [](vca_count_line& l, int32_t v) { l.auto_reset_enable = static_cast<uint8_t>(v); }},
        {"direction", [](vca_count_line& l, int32_t v) { l.direction = static_cast<uint8_t>(v); }},
        {"showCntEnable",
         [](vca_count_line& l, int32_t v) { l.show_count_enable = static_cast<uint8_t>(v); }},
        {"autoResetWeekday", [](vca_count_line& l, int32_t v) { l.auto_reset_weekday = v; }},
        {"autoResetHour", [](vca_count_line& l, int32_t v) { l.auto_reset_hour = v; }},
        {"autoResetMin", [](vca_count_line& l, int32_t v) { l.auto_reset_min = v; }},
        {"autoResetSec", [](vca_count_line& l, int32_t v) { l.auto_reset_sec = v; }},
        {"alarmEnable", [](vca_count_line& l, int32_t v) { l.alarm_enable = v; }},
    };
    for (const PerLine& member : kPerLine) {
        int32_t value = 0;
        for (std::size_t i = 0; i < kVcaLines && element_int(request, member.key, i, value); ++i)
            member.store(record.lines[i], value);
    }
    int32_t value = 0;
    for (std::size_t i = 0; i < 4 && element_int(request, "totalAlarmThreshold", i, value); ++i)
        record.total_alarm_thresholds[i] = value;
    json_object* thresholds = json_array_member(request, "alarmThreshold");
    for (std::size_t i = 0; i < kVcaLines; ++i) {
        json_object* line = json_as_array(json_array_element(thresholds, i));
        for (std::size_t j = 0; j < 4; ++j) {
            json_object* threshold = json_array_element(line, j);
            if (threshold == nullptr)
                break;
            record.lines[i].alarm_thresholds[j] = json_object_get_int(threshold);
        }
    }
}

// The counting lines' "position" texts, converted to the picture like the crossing lines.
void read_count_positions(json_object* request, vca_people_record& record) {
    const int32_t width = record.width > 0 ? record.width : kDefaultWidth;
    const int32_t height = record.height > 0 ? record.height : kDefaultHeight;
    json_object* positions = json_array_member(request, "position");
    for (std::size_t i = 0; i < kVcaLines; ++i) {
        json_object* text = json_array_element(positions, i);
        if (text == nullptr)
            break;
        LinePoints points =
            points_to_camera(parse_position(json_object_get_string(text)), width, height);
        record.lines[i].start_x = points.x1;
        record.lines[i].start_y = points.y1;
        record.lines[i].stop_x = points.x2;
        record.lines[i].stop_y = points.y2;
    }
}

bool any_line_enabled(const vca_people_record& record) {
    for (const vca_count_line& line : record.lines) {
        if (line.enable != 0)
            return true;
    }
    return false;
}

}  // namespace

// "/6145": people counting (3254, 28072 bytes). The smart event's action record must be
// stored (else the text error, nothing sent); its enable becomes 1 when a line is enabled, else
// 0. The lines' positions are converted from the drawing area like those of "/6139" (so that
// "/6144" reads back what was set); the camera's effective schedule goes in its camera form.
// Bad JSON or a channel outside 0..63: no answer.
int on_set_vca_people(char* text) {
    JsonPtr request = parse_request_object(text);
    auto set = std::make_unique<vca_people_set_msg>();
    if (!is_request_object(request.get()) || json_check_fields(request.get(), kPeopleRequest) != 0)
        return 0;
    json_decode_fields(request.get(), kPeopleRequest, static_cast<vca_people_record&>(*set));
    event_action_record action;
    if (read_smart_event(kConfigDbPath, &action, set->channel, kPeopleCounting) != 0) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    set->osd_type = static_cast<uint8_t>(json_member_int(request.get(), "osdType"));
    read_count_lines(request.get(), *set);
    read_count_positions(request.get(), *set);
    auto effective = std::make_unique<schedule_record>();
    static_assert(sizeof(schedule_record) == sizeof set->effective);
    if (get_schedule_by_json_ipc(request.get(), "effective", effective.get()) == 0)
        std::memcpy(set->effective, effective.get(), sizeof set->effective);
    action.enable = any_line_enabled(*set) ? 1 : 0;
    write_smart_event(kConfigDbPath, &action, kPeopleCounting);
    save_dialog(request.get(), kPeopleCounting, set->copy_channels);
    send_to_camera(*set);
    return 0;
}

// "/6147": the analysis settings (3260, 64 bytes): the first "position" object's minimum and
// maximum rectangles converted to the picture. No dialog. Bad JSON or a channel outside 0..63:
// no answer; no answer from the camera: the JSON error response.
int on_set_vca_settings(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<vca_settings_set_msg> set =
        decode_checked<vca_settings_set_msg>(request.get(), kSettingsRequest);
    if (!set)
        return 0;
    json_object* position = json_array_element(json_array_member(request.get(), "position"), 0);
    set->min_rect = rect_to_camera(position, "min", set->width, set->height);
    set->max_rect = rect_to_camera(position, "max", set->width, set->height);
    send_to_camera(*set, kJsonResponse);
    return 0;
}

// "/6171": left and removed objects (3269, 4468 bytes), the dialog saved under smart event 8.
int on_set_vca_leftremove(char* text) {
    JsonPtr request = parse_request_object(text);
    auto set = std::make_unique<vca_leftremove_set_msg>();
    if (!is_request_object(request.get()) ||
        json_check_fields(request.get(), kLeftRemoveRequest) != 0)
        return 0;
    json_decode_fields(request.get(), kLeftRemoveRequest,
                       static_cast<vca_leftremove_record&>(*set));
    read_regions(request.get(), set->region_type, set->regions, fill_leftremove_entry);
    save_dialog(request.get(), kLeftRemove, set->copy_channels);
    send_to_camera(*set);
    return 0;
}

// "/6193": the second form's line crossing (1210, 628 bytes): per line "position" (converted
// like "/6139"), "direction", "enable", "objtype"; the dialog saved under smart event 4.
int on_set_ipc_vca_line2(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<ipc_vca_line_set_msg> set =
        decode_checked<ipc_vca_line_set_msg>(request.get(), kIpcLineRequest);
    if (!set)
        return 0;
    const int32_t width = size_or(request.get(), "width", kDefaultWidth);
    const int32_t height = size_or(request.get(), "height", kDefaultHeight);
    json_object* lines = json_array_member(request.get(), "line");
    for (std::size_t i = 0; i < kVcaLines; ++i) {
        json_object* entry = json_array_element(lines, i);
        if (entry == nullptr)
            break;
        char position[kVcaPolygonBytes];
        json_member_text(entry, "position", position, sizeof position);
        LinePoints points = points_to_camera(parse_position(position), width, height);
        ipc_vca_line& line = set->lines[i];
        line = {json_member_int(entry, "enable"),
                json_member_int(entry, "objtype"),
                json_member_int(entry, "direction"),
                points.x1,
                points.y1,
                points.x2,
                points.y2,
                0};
    }
    save_dialog(request.get(), kLineCrossing, set->copy_channels);
    send_to_camera(*set);
    return 0;
}

// "/6195": the second form's analysis settings (1212, 356 bytes): the maximum rectangle of the
// first "position" object, converted; the copy targets of "copyChn".
int on_set_ipc_vca_settings2(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<vca_settings_record> settings =
        decode_checked<vca_settings_record>(request.get(), kSettingsRequest);
    if (!settings)
        return 0;
    ipc_vca_settings_set_msg set{};
    set.settings = *settings;
    json_object* position = json_array_element(json_array_member(request.get(), "position"), 0);
    set.settings.max_rect = rect_to_camera(position, "max", settings->width, settings->height);
    read_copy_channels(request.get(), set.copy_channels);
    send_to_camera(set);
    return 0;
}

}  // namespace nvr::video
