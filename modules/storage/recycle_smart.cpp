// Overwriting when the disks are full (recycle mode) and a disk's S.M.A.R.T. self-test verdict,
// both kept by the daemon.
#include <algorithm>
#include <optional>
#include <string_view>

#include "modules/storage/storage_common.h"
#include "modules/storage/storage_fields.h"
#include "modules/storage/storage_module.h"

namespace nvr::storage {

using namespace storage;

namespace {

constexpr std::string_view kSelfTestPassed = "PASSED";

// True when the attribute records hold the text "PASSED" (searched within their bytes only).
bool self_test_passed(int count, const void* payload) {
    if (payload == nullptr || count <= 0)
        return false;
    const char* bytes = static_cast<const char*>(payload);
    std::string_view records(bytes, static_cast<std::size_t>(count) * sizeof(smart_attribute));
    return records.find(kSelfTestPassed) != std::string_view::npos;
}

}  // namespace

// "/6204": {"mode", "esata"} → {"status": "OK"} once the daemon answered, whatever it answered.
// Bad JSON: no answer.
int on_set_recycle_mode(char* text) {
    if (std::optional<recycle_mode> modes =
            decode_checked<recycle_mode>(text, storage_fields::kRecycleFields))
        kStorageLink.ask_or_reply_error(recycle_set_msg{*modes}, kJsonResponse);
    return 0;
}

bool on_set_recycle_cb(int count, void* payload) {
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
    answer_json(answer.get());
    return true;
}

// "/6205": {"mode", "esata"} as the daemon keeps them.
int on_get_recycle_mode(char* text) {
    kStorageLink.ask_or_reply_error(recycle_get_msg{0}, kJsonResponse);
    return 0;
}

// Reply 8431: both words; a shorter reply answers nothing (the handler answers the error).
bool on_get_recycle_mode_cb(int count, void* payload) {
    if (std::optional<recycle_mode> modes = reply_record<recycle_mode>(count, payload, 0)) {
        answer_fields(storage_fields::kRecycleFields, *modes);
        return true;
    }
    return false;
}

// "/6206": {"num", "port": [..]}: the verdict of the disk of the last of the first num ports
// → {"selfEvaluation": 1 passed, else 0}. No port 1..36 there: no answer, nothing sent.
int on_get_smart_attr(char* text) {
    std::optional<storage_fields::port_list_request> request =
        decode_checked<storage_fields::port_list_request>(text, storage_fields::kPortListRequest);
    if (!request)
        return 0;
    std::span<const int32_t> ports = first_ports(*request, std::size(request->ports.ids));
    if (ports.empty() || !is_disk_port(ports.back()))
        return 0;
    kStorageLink.ask_or_reply_error(smart_attr_msg{ports.back()}, kJsonResponse);
    return 0;
}

bool on_get_smart_attr_cb(int count, void* payload) {
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "selfEvaluation",
                           json_object_new_int(self_test_passed(count, payload) ? 1 : 0));
    answer_json(answer.get());
    return true;
}

}  // namespace nvr::storage
