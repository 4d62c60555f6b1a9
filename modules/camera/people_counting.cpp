// People counting: the nine groups, each group's linked actions, the counting reports' automatic
// backup. A change is stored first (one transaction), then the daemon is told and its result
// answered {"res"}.
#include <algorithm>
#include <array>
#include <memory>

#include "core/events/camera_events.h"
#include "modules/camera/camera_module.h"

namespace nvr::camera {

using namespace camera_page_fields;
using qvdb::txn;

namespace {

inline constexpr auto kGroupActionRows = action_record_rows<event_action_record>();

// The linked actions of a group as its "dialog" shows them.
JsonPtr group_dialog_json(int32_t group) {
    auto page = std::make_unique<action_page>();
    read_peoplecnt_event(kConfigDbPath, &page->record, group);
    read_event_page(people_count_source(group), *page);
    JsonPtr dialog(json_object_new_object());
    json_encode_fields(dialog.get(), kGroupDialog, *page);
    return dialog;
}

// The dialog's schedules, parameters and PTZ moves, and its members of the group's action
// record (written when one was present). 0, or -1 when a write failed.
int save_group_dialog(txn& t, int32_t group, json_object* dialog) {
    if (save_action_parts(t, people_count_source(group), dialog, DialogScope::Full) < 0)
        return -1;
    event_action_record record;
    if (t.read(qvdb::kPeopleCountEvent, {group, 0}, &record) < 0)
        return -1;
    const int present = apply_alarm_outputs(group, dialog, record) +
                        apply_present_members(dialog, kGroupActionRows, record);
    record.chnid = group;
    return present > 0 ? t.write(qvdb::kPeopleCountEvent, {group, 0}, record) : 0;
}

// The elements of "groups" that set groups 0..8 (at most 9; the rest are not read).
std::size_t group_count(json_object* groups) {
    return std::min<std::size_t>(json_array_size(groups), kMaxPeopleCountGroups);
}

bool groups_pass_checks(json_object* groups) {
    for (std::size_t i = 0; i < group_count(groups); ++i) {
        if (json_check_fields(json_array_element(groups, i), kGroupMembers) != 0)
            return false;
    }
    return true;
}

// Element i of "groups" into group i, with its dialog. 0 or -1.
int store_groups(txn& t, json_object* groups) {
    for (std::size_t i = 0; i < group_count(groups); ++i) {
        json_object* element = json_array_element(groups, i);
        if (element == nullptr)
            continue;
        const auto group = static_cast<int32_t>(i);
        peoplecnt_group_record record;
        if (t.read(qvdb::kPeopleCountGroup, {group, 0}, &record) < 0)
            return -1;
        json_decode_fields(element, kGroupMembers, record, JsonAbsent::Keep);
        record.groupid = group;
        if (t.write(qvdb::kPeopleCountGroup, {group, 0}, record) != 0)
            return -1;
        json_object* dialog = json_object_object_get(element, "dialog");
        if (dialog != nullptr && save_group_dialog(t, group, dialog) != 0)
            return -1;
    }
    return 0;
}

}  // namespace

// "/2066": {"action": int} → {"groups": [9 groups]}, each with "dialog" (its linked actions)
// when "action" is not 0; the JSON error for a bad request.
int on_cgi_get_peoplecnt_settings(char* text) {
    std::optional<action_request> request =
        decode_checked_or_reply_error<action_request>(text, kGroupsRequest, kJsonResponse);
    if (!request)
        return 0;
    std::array<peoplecnt_group_record, kMaxPeopleCountGroups> groups{};
    read_peoplecnt_settings(kConfigDbPath, groups.data());
    JsonPtr list(json_object_new_array());
    for (const peoplecnt_group_record& group : groups) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, kGroupAnswer, group);
        if (request->action != 0)
            json_object_object_add(item, "dialog", group_dialog_json(group.groupid).release());
        json_array_append(list.get(), item);
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "groups", list.release());
    answer_json(answer.get());
    return 0;
}

// "/2067": {"groups": [...]} → {"res"}: element i (at most 9) changes the members of group i it
// holds, and its "dialog" the group's linked actions, all in one transaction; then 2290 is asked.
// Bad JSON, a bad element, a failed store or no reply: the JSON error.
int on_cgi_set_peoplecnt_settings(char* text) {
    JsonPtr request = parse_request_object(text);
    json_object* groups = json_array_member(request.get(), "groups");
    if (!request || !groups_pass_checks(groups) ||
        qvdb::write_transaction(kConfigDbPath, [&](txn& t) { return store_groups(t, groups); }) !=
            0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    kCameraLink.ask_or_reply_error(peoplecnt_settings_changed_msg{0}, kJsonResponse);
    return 0;
}

// "/2069": {"groupid": 0..8} → the group's linked actions; the JSON error otherwise.
int on_cgi_get_peoplecnt_action(char* text) {
    std::optional<event_action_record> request =
        decode_checked_or_reply_error<event_action_record>(text, kGroupRequest, kJsonResponse);
    if (!request)
        return 0;
    answer_event_page<action_page>(kGroupActionAnswer, people_count_source(request->chnid),
                                   read_peoplecnt_event);
    return 0;
}

// "/2070": {"groupid": 0..8, the action members, schedules and parameters, at the top level or
// under "dialog" (the dialog's win)} → {"res"}: stored in one transaction, then 2293 asked.
// Bad JSON, a bad group, a failed store or no reply: the JSON error.
int on_cgi_set_peoplecnt_action(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<event_action_record> edited =
        decode_checked<event_action_record>(request.get(), kGroupActionRequest);
    json_object* dialog = json_object_object_get(request.get(), "dialog");
    if (!edited ||
        qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
            for (json_object* object : {request.get(), dialog}) {
                if (object != nullptr && save_group_dialog(t, edited->chnid, object) != 0)
                    return -1;
            }
            return 0;
        }) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    kCameraLink.ask_or_reply_error(peoplecnt_action_changed_msg{edited->chnid, 0}, kJsonResponse);
    return 0;
}

// "/2075": the counting reports' automatic backup (JSON).
int on_cgi_get_report_auto_backup(char*) {
    peoplecnt_auto_backup_record backup{};
    read_peoplecnt_auto_backup(kConfigDbPath, &backup);
    answer_fields(kReportBackup, backup);
    return 0;
}

// "/2076": the backup members to change → {"res"}: stored, then 1423 asked. Bad JSON, a failed
// check or store, or no reply: the JSON error.
int on_cgi_set_report_auto_backup(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request || json_check_fields(request.get(), kReportBackup) != 0 ||
        qvdb::update(kConfigDbPath, qvdb::kPeopleCountAutoBackup, {},
                     [&](peoplecnt_auto_backup_record& backup) {
                         json_decode_fields(request.get(), kReportBackup, backup, JsonAbsent::Keep);
                         return true;
                     }) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    kCameraLink.ask_or_reply_error(report_backup_changed_msg{}, kJsonResponse);
    return 0;
}

// 7290, 7293, 6421, 6423: {"res": the daemon's result}; a reply without it: the JSON error.
bool on_camera_page_result_cb(int count, void* payload) {
    return answer_first_record<int32_t>(count, payload, kJsonResponse,
                                        [](int32_t result) { answer_fields(kResAnswer, result); });
}

}  // namespace nvr::camera
