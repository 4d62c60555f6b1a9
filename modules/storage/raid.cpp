// RAID arrays: creating and removing an array, hot spares and rebuilding. The daemon does the
// work; each reply answers "OK" or "Error", a silent daemon the text CGI ERROR.
#include <optional>

#include "modules/storage/storage_common.h"
#include "modules/storage/storage_fields.h"
#include "modules/storage/storage_module.h"

namespace nvr::storage {

using namespace storage;

namespace {

constexpr int kFirstArray = 10;
constexpr int kLastArray = 16;

// The creation record: the member ports are the numbers of the bits 0..15 set in the mask, in
// ascending order; the member count is the one requested.
create_raid_msg creation_of(const storage_fields::raid_request& request) {
    create_raid_msg message{};
    message.id = request.id;
    message.enable = request.enable;
    message.level = request.level;
    message.member_count = request.member_count;
    int used = 0;
    for (int bit = 0; bit < kRaidMemberSlots; ++bit) {
        if ((request.member_mask >> bit) & 1)
            message.members[used++] = bit;
    }
    return message;
}

// The array id of a "/6105" text: a JSON integer 10..16.
std::optional<int> array_id(const char* text) {
    JsonPtr request = parse_request(text);
    if (!request || !json_object_is_type(request.get(), json_type_int))
        return std::nullopt;
    int64_t id = json_object_get_int64(request.get());
    if (id < kFirstArray || id > kLastArray)
        return std::nullopt;
    return static_cast<int>(id);
}

}  // namespace

int check_raid_info(json_object* request) {
    return json_check_fields(request, storage_fields::kCreateRaidRequest);
}

// "/6104": a new array {"id" 10..15, "enable", "level", "sata_cnt", "sata_port"} → "OK" or
// "Error". A failed check: no answer, nothing sent.
int on_create_raid(char* text) {
    std::optional<storage_fields::raid_request> request =
        decode_checked<storage_fields::raid_request>(text, storage_fields::kCreateRaidRequest);
    if (request)
        kStorageLink.ask_or_reply_error(creation_of(*request), kTextResponse);
    return 0;
}

bool on_create_raid_cb(int count, void* payload) {
    return answer_ok_or_error(count, payload);
}

// "/6105": the array id as a JSON number 10..16 → "OK" or "Error". Anything else: no answer.
int on_remove_raid(char* text) {
    if (std::optional<int> id = array_id(text))
        kStorageLink.ask_or_reply_error(remove_raid_msg{*id, {}}, kTextResponse);
    return 0;
}

// Replies 8421 and 8496: an array or a disk removed.
bool on_remove_raid_cb(int count, void* payload) {
    return answer_ok_or_error(count, payload);
}

// "/6106": {"port", "hotflag"}: a hot spare made (hotflag not 0) or released → "OK" or "Error".
// Bad JSON: no answer.
int on_set_hot_space(char* text) {
    std::optional<storage_fields::hot_spare_request> request =
        decode_checked<storage_fields::hot_spare_request>(text, storage_fields::kHotSpareRequest);
    if (!request)
        return 0;
    if (request->hot != 0)
        kStorageLink.ask_or_reply_error(hot_spare_add_msg{request->port}, kTextResponse);
    else
        kStorageLink.ask_or_reply_error(hot_spare_release_msg{request->port}, kTextResponse);
    return 0;
}

bool on_create_space_cb(int count, void* payload) {
    return answer_ok_or_error(count, payload);
}

bool on_remove_space_cb(int count, void* payload) {
    return answer_ok_or_error(count, payload);
}

// "/6107": {"diskport", "raidport"} → "OK" or "Error". Bad JSON: no answer.
int on_rebuild_raid(char* text) {
    if (std::optional<rebuild_raid_msg> request =
            decode_checked<rebuild_raid_msg>(text, storage_fields::kRebuildRequest))
        kStorageLink.ask_or_reply_error(*request, kTextResponse);
    return 0;
}

bool on_rebuild_raid_cb(int count, void* payload) {
    return answer_ok_or_error(count, payload);
}

}  // namespace nvr::storage
