// POS terminals (0..7) with their linked actions, and the face detection of a channel: stored in
// one transaction, then sent to the daemon, whose result is the answer.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/events/camera_events.h"
#include "modules/camera/camera_module.h"

namespace nvr::camera {

using namespace camera_page_fields;
using qvdb::txn;

namespace {

inline constexpr auto kActionRows = action_record_rows<event_action_record>();
constexpr std::size_t kCaptureModes = sizeof(face_event_record::capture_modes) / sizeof(int32_t);

// A terminal's settings, its action record and its actions (schedules and parameters) from the
// request: present members replace the stored values. 0 or -1.
int store_pos(txn& t, int32_t terminal, json_object* request) {
    pos_setting_record settings;
    event_action_record actions;
    if (t.read(qvdb::kPosSetting, {terminal, 0}, &settings) < 0 ||
        t.read(qvdb::kPosEvent, {terminal, 0}, &actions) < 0)
        return -1;
    json_decode_fields(request, kPosMembers, settings, JsonAbsent::Keep);
    apply_alarm_outputs(terminal, request, actions);
    apply_present_members(request, kActionRows, actions);
    actions.chnid = terminal;
    if (t.write(qvdb::kPosSetting, {terminal, 0}, settings) != 0 ||
        t.write(qvdb::kPosEvent, {terminal, 0}, actions) != 0)
        return -1;
    return save_action_parts(t, pos_source(terminal), request, DialogScope::Full) < 0 ? -1 : 0;
}

// The channel's face detection from the request (present members replace the stored ones, a
// password sent back as the placeholder keeps the stored one) and its four schedules. The
// stored settings in *stored. 0 or -1.
int store_face(txn& t, int32_t channel, json_object* request, face_event_record& stored) {
    if (t.read(qvdb::kFaceEvent, {channel, 0}, &stored) < 0)
        return -1;
    json_decode_fields(request, kFaceRequest, stored, JsonAbsent::Keep);
    stored.chnid = channel;
    if (t.write(qvdb::kFaceEvent, {channel, 0}, stored) != 0)
        return -1;
    return save_action_parts(t, face_source(channel), request, DialogScope::WithoutHttpAndPtz) < 0
               ? -1
               : 0;
}

}  // namespace

namespace camera_page_fields {

json_object* encode_capture_modes(const void* field) {
    const auto* modes = static_cast<const int32_t*>(field);
    json_object* list = json_object_new_array();
    for (std::size_t i = 0; i < kCaptureModes; ++i)
        json_array_append(list, json_object_new_int(modes[i]));
    return list;
}

// An absent member clears the modes; a member that is not an array is refused.
int decode_capture_modes(json_object* member, void* field) {
    json_object* list = json_as_array(member);
    if (member != nullptr && list == nullptr)
        return -1;
    int32_t modes[kCaptureModes] = {};
    for (std::size_t i = 0; i < std::min(json_array_size(list), kCaptureModes); ++i)
        modes[i] = json_object_get_int(json_array_element(list, i));
    std::memcpy(field, modes, sizeof modes);
    return 0;
}

}  // namespace camera_page_fields

// 8381: {"status": the daemon's result}.
NVR_COMMON_CALLBACK(on_cgi_common_json_cb)

// "/2073": {"id": 0..7} → the terminal's settings and linked actions (JSON); the JSON error
// otherwise.
int on_cgi_get_pos_info(char* text) {
    std::optional<pos_setting_record> request =
        decode_checked_or_reply_error<pos_setting_record>(text, kPosRequest, kJsonResponse);
    if (!request)
        return 0;
    auto page = std::make_unique<pos_page>();
    read_pos_settings(kConfigDbPath, &page->settings, request->id);
    read_pos_event(kConfigDbPath, &page->actions.record, request->id);
    read_event_page(pos_source(request->id), page->actions);
    answer_fields(kPosAnswer, *page);
    return 0;
}

// "/2074": {"id": 0..7, members to change, action members, "effective", "whiteInfo",
// "httpParams"} → {"res"}: stored in one transaction, then 1421 asked. Bad JSON, a failed
// check or store, or no reply: the JSON error.
int on_cgi_set_pos_info(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<pos_setting_record> edited =
        decode_checked<pos_setting_record>(request.get(), kPosSetRequest);
    if (!edited || qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
                       return store_pos(t, edited->id, request.get());
                   }) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    kCameraLink.ask_or_reply_error(pos_changed_msg{edited->id}, kJsonResponse);
    return 0;
}

// "/2077": {"chnId": 0..63, the face detection members, "effective", "audible", "email",
// "ptz"} → {"status"}: stored in one transaction, then 3383 (the enable) told and 3381 (the
// stored settings) asked. Bad JSON, a failed check or store, or no reply: the JSON error.
int on_cgi_set_face_config(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<face_event_record> edited =
        decode_checked<face_event_record>(request.get(), kFaceRequest);
    face_event_record stored{};
    if (!edited || qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
                       return store_face(t, edited->chnid, request.get(), stored);
                   }) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    kCameraLink.tell(face_enable_msg{stored.enable});
    auto message = std::make_unique<face_config_msg>();
    message->settings = stored;
    kCameraLink.ask_or_reply_error(*message, kJsonResponse);
    return 0;
}

}  // namespace nvr::camera
