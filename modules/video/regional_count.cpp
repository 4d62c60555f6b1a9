// Regional people counting: a camera's counting regions with the recorder's actions of each
// region, read and set. The camera's settings travel through the daemon; the actions (record,
// schedules, light and HTTP parameters, PTZ moves of event type region + 22) are the recorder's,
// per channel and region.
#include <cstring>
#include <memory>
#include <optional>

#include "core/json_build.h"
#include "core/schedule_codec.h"
#include "frontend/request_state.h"
#include "modules/video/regional_count_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace regional_count_fields;
using qvdb::txn;

namespace {

// What the "/6096" answer takes from the configuration: the requested channel and its regions'
// actions, read by the handler before it asks (the reply's own channel is not trusted).
struct asked_regions {
    int32_t channel = -1;
    JsonPtr actions;
};
asked_regions g_asked;

void forget_asked_regions() {
    g_asked = {};
}
NVR_RESET_AFTER_REQUEST(forget_asked_regions);

// The "action" array: the recorder's actions of regions 0 to 3 of the channel.
JsonPtr region_actions_of(int32_t channel) {
    JsonPtr list(json_object_new_array());
    auto page = std::make_unique<region_actions_page>();
    for (int32_t region = 0; region < kCountingRegionCount; ++region) {
        *page = {};
        qvdb::read(kConfigDbPath, qvdb::kRegionalPcntEvent, {channel, region}, &page->record);
        read_event_actions(counting_region_source(channel, region), page->actions);
        json_object* entry = json_object_new_object();
        json_encode_fields(entry, kRegionActions, *page);
        json_array_append(list.get(), entry);
    }
    return list;
}

// The camera's settings from the request: the limits, the first four "regional" entries (a
// missing one ends them) and the effective schedule in the camera's form.
regional_count_record camera_settings_of(json_object* request) {
    regional_count_record record{};
    json_decode_fields(request, kSetChannel, record);
    json_decode_fields(request, kCountSettings, record);
    json_object* regions = json_array_member(request, "regional");
    for (int32_t r = 0; r < kCountingRegionCount; ++r) {
        json_object* entry = json_array_element(regions, static_cast<std::size_t>(r));
        if (!json_object_is_type(entry, json_type_object))
            break;
        json_decode_fields(entry, kRegion, record.regions[r]);
    }
    get_schedule_by_json_ipc(request, "effective", &record.effective);
    return record;
}

// One "action" entry saved for the channel's region and copied to the targets: its schedules,
// parameters and PTZ moves, then the region's action record with the members present.
int save_region_actions(txn& t, int32_t channel, int32_t region, json_object* entry,
                        uint64_t targets) {
    const EventSource source = counting_region_source(channel, region);
    if (save_action_parts(t, source, entry, DialogScope::Full) < 0)
        return -1;
    event_action_record record;
    if (t.read(qvdb::kRegionalPcntEvent, {channel, region}, &record) < 0)
        return -1;
    apply_present_members(entry, kRegionActionRows, record);
    apply_alarm_outputs(channel, entry, record);
    if (t.write(qvdb::kRegionalPcntEvent, {channel, region}, record) != 0)
        return -1;
    if (targets == 0)
        return 0;
    if (copy_action_parts(t, source, targets) != 0)
        return -1;
    return write_to_targets(t, qvdb::kRegionalPcntEvent, nullptr, &record, targets, channel,
                            region);
}

// Every entry of "action" (at most one per region; a missing one ends them) in one transaction.
int save_actions(int32_t channel, json_object* request, uint64_t targets) {
    json_object* actions = json_array_member(request, "action");
    return qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        for (int32_t region = 0; region < kCountingRegionCount; ++region) {
            json_object* entry = json_array_element(actions, static_cast<std::size_t>(region));
            if (!json_object_is_type(entry, json_type_object))
                break;
            if (save_region_actions(t, channel, region, entry, targets) != 0)
                return -1;
        }
        return 0;
    });
}

}  // namespace

// "/6096": {"chnid": 0..63} → the camera's counting settings (1220, reply 6220) with the
// recorder's actions of its four regions. A bad channel or no reply: the JSON error.
int on_cgi_get_ipc_regional_info(char* text) {
    std::optional<channel_request> asked =
        decode_checked_or_reply_error<channel_request>(text, kChannelRequest, kJsonResponse);
    if (!asked)
        return 0;
    g_asked.channel = asked->chnid;
    g_asked.actions = region_actions_of(asked->chnid);
    kVideoLink.ask_or_reply_error(regional_count_query_msg{asked->chnid}, kJsonResponse);
    return 0;
}

// Reply 6220: a reply shorter than the record answers nothing (the handler answers the error).
bool on_cgi_get_ipc_regional_info_cb(int count, void* payload) {
    auto settings = std::make_unique<regional_count_record>();
    if (count < 1 || payload == nullptr || g_asked.channel < 0)
        return false;
    std::memcpy(settings.get(), payload, sizeof *settings);
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "result", settings->result);
    add_int(answer.get(), "chnid", g_asked.channel);
    json_encode_fields(answer.get(), kCountSettings, *settings);
    json_object* regions = json_object_new_array();
    for (const counting_region& region : settings->regions) {
        json_object* entry = json_object_new_object();
        json_encode_fields(entry, kRegion, region);
        json_array_append(regions, entry);
    }
    json_object_object_add(answer.get(), "regional", regions);
    json_object_object_add(answer.get(), "effective",
                           get_schedule_json_object_ipc(&settings->effective).release());
    json_object_object_add(answer.get(), "action", json_object_get(g_asked.actions.get()));
    answer_json(answer.get());
    return true;
}

// "/6097": the camera's counting settings and the recorder's actions of its regions → {"res"}.
// The actions of each "action" entry (region 0 to 3) are stored for the channel and copied to
// the channels of "copyChn", in one transaction, before the camera is asked (1221): they stay
// stored when it fails. Bad JSON or a channel outside 0..63: the JSON error, nothing stored or
// sent; no reply: the JSON error.
int on_cgi_set_ipc_regional_info(char* text) {
    JsonPtr request = parse_request(text);
    if (!is_request_object(request.get()) || json_check_fields(request.get(), kSetRequest) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    auto settings = std::make_unique<regional_count_set_msg>();
    settings->record = camera_settings_of(request.get());
    const int32_t channel = settings->record.chnid;
    copy_request copy{};
    json_decode_fields(request.get(), kCopyChannels, copy);
    const uint64_t targets =
        channel_mask_of_text(copy.copy_chn, sizeof copy.copy_chn) & ~channel_bit(channel);
    save_actions(channel, request.get(), targets);
    kVideoLink.ask_or_reply_error(*settings, kJsonResponse);
    return 0;
}

// Reply 6221: {"res": the camera's result}.
bool on_cgi_set_ipc_regional_info_cb(int count, void* payload) {
    if (count < 1)
        return false;
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "res", reply_first_int(count, payload, -1));
    answer_json(answer.get());
    return true;
}

}  // namespace nvr::video
