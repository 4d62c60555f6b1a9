// Storage quotas per channel (kept by the daemon) and storage groups: which channels each of
// the 16 groups records and which group each disk belongs to.
#include <array>
#include <optional>

#include "core/device_sizes.h"
#include "modules/storage/storage_common.h"
#include "modules/storage/storage_fields.h"
#include "modules/storage/storage_module.h"

namespace nvr::storage {

using namespace storage;

namespace {

constexpr int kQuotaHeaderWords = 2;  // enable, count

json_object* quota_list(int words, const void* payload, int announced) {
    constexpr int kWordsPerEntry = sizeof(quota_state) / sizeof(int32_t);
    int carried = (words - kQuotaHeaderWords) / kWordsPerEntry;
    int listed = std::min(clamp_count(announced, kQuotaEntries), carried);
    const void* entries = static_cast<const unsigned char*>(payload) + 2 * sizeof(int32_t);
    json_object* list = json_object_new_array();
    for (int i = 0; i < listed; ++i) {
        json_object* element = json_object_new_object();
        json_encode_fields(element, storage_fields::kQuotaElement,
                           *reply_record<quota_state>(listed, entries, i));
        json_array_append(list, element);
    }
    return list;
}

// The channel texts of the 16 groups.
json_object* group_channel_texts(const std::array<disk_group_record, kMaxDiskGroups>& groups) {
    json_object* texts = json_object_new_array();
    for (const disk_group_record& group : groups) {
        json_array_append(texts, json_object_new_string(reply_text(group.channels).c_str()));
    }
    return texts;
}

// Per port 1..36: the group + 1 of the disk stored there, 0 when none exists.
json_object* disk_groups() {
    std::array<disk_record, kMaxDisks> stored{};
    int count = 0;
    read_disks(kConfigDbPath, stored.data(), &count);
    std::array<int32_t, kMaxDisks> by_port{};
    for (const disk_record& disk : std::span(stored.data(), clamp_count(count, kMaxDisks))) {
        if (exists(disk) && is_disk_port(disk.id))
            by_port[disk.id - 1] = disk.group + 1;
    }
    json_object* list = json_object_new_array();
    for (int32_t group : by_port) json_array_append(list, json_object_new_int(group));
    return list;
}

quota_set_msg quota_settings_of(const storage_fields::quota_request& request) {
    quota_set_msg message{};
    message.enable = request.enable;
    for (int i = 0; i < clamp_count(request.quotas.present, kQuotaEntries); ++i) {
        const storage_fields::quota_entry_request& entry = request.quotas.entries[i];
        message.entries[i].channel = static_cast<uint8_t>(entry.channel);
        message.entries[i].video_quota = entry.video_quota;
        message.entries[i].picture_quota = entry.picture_quota;
    }
    return message;
}

}  // namespace

// "/6208": the quotas the daemon keeps, with the groups' channels, each disk's group, the
// channel count and the group mode.
int on_get_quota_info(char* text) {
    kStorageLink.ask_or_reply_error(quota_get_msg{}, kJsonResponse);
    return 0;
}

// Reply 8529 (int32 words): enable, count, then the entries; only the entries the count names,
// the table holds and the payload carries whole are listed. A reply without the two words
// answers nothing (the handler answers the error).
bool on_get_quota_info_cb(int words, void* payload) {
    std::optional<int32_t> enable = reply_record<int32_t>(words, payload, 0);
    std::optional<int32_t> count = reply_record<int32_t>(words, payload, 1);
    if (!enable || !count)
        return false;
    std::array<disk_group_record, kMaxDiskGroups> groups{};
    read_groups(kConfigDbPath, groups.data());
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "enable", json_object_new_int(*enable));
    json_object_object_add(answer.get(), "quota_array", quota_list(words, payload, *count));
    json_object_object_add(answer.get(), "channel", group_channel_texts(groups));
    json_object_object_add(answer.get(), "disk", disk_groups());
    json_object_object_add(answer.get(), "max_chan", json_object_new_int(max_cameras()));
    json_object_object_add(answer.get(), "group_enable",
                           json_object_new_int(get_param_int(kConfigDbPath, "group_mode", 0)));
    answer_json(answer.get());
    return true;
}

// "/6209": {"enable", "quota_array": [{"channel", "video_quota", "picture_quota"}]}: at most 64
// entries, those without a channel 0..63 left out → "OK" or "Error"; the text CGI ERROR when
// the daemon does not answer. No "enable": no answer.
int on_set_quota_info(char* text) {
    std::optional<storage_fields::quota_request> request =
        decode_checked<storage_fields::quota_request>(text, storage_fields::kQuotaRequest);
    if (request)
        kStorageLink.ask_or_reply_error(quota_settings_of(*request), kTextResponse);
    return 0;
}

bool on_set_quota_info_cb(int count, void* payload) {
    return answer_ok_or_error(count, payload);
}

// "/6210": {"group_enable", "channel": [texts]} → "OK". 0 turns the groups off. Otherwise the
// mode is turned on when it was off, and each group given (at most 16, group i from text i)
// moves from its stored channels to the new ones. The daemon is told each change. Bad JSON: no
// answer.
int on_set_group_info(char* text) {
    std::optional<storage_fields::group_request> request =
        decode_checked<storage_fields::group_request>(text, storage_fields::kGroupRequest);
    if (!request)
        return 0;
    bool switch_on = request->enable != 0 && get_param_int(kConfigDbPath, "group_mode", 0) == 0;
    if (request->enable == 0 || switch_on)
        set_param_int(kConfigDbPath, "group_mode", request->enable);
    std::array<disk_group_record, kMaxDiskGroups> stored{};
    if (request->enable != 0)
        read_groups(kConfigDbPath, stored.data());
    answer_text("OK");

    if (request->enable == 0 || switch_on)
        kStorageLink.tell(group_mode_msg{request->enable});
    if (request->enable == 0)
        return 0;
    const storage_fields::group_texts& groups = request->groups;
    for (int i = 0; i < clamp_count(groups.present, kMaxDiskGroups); ++i) {
        group_channels_msg change{};
        change.group = i;
        copy_text(change.channels, groups.texts[i]);
        copy_text(change.stored_channels, stored[i].channels);
        kStorageLink.tell(change);
    }
    kStorageLink.tell(groups_changed_msg{});
    return 0;
}

}  // namespace nvr::storage
