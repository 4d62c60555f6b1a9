// Camera streams and network addresses: a channel's stream capabilities and settings, stream
// settings for one channel or many, and a camera's address change, alone or in a batch whose
// results are asked for later. Nothing is stored here: the daemon applies the settings to the
// cameras and its reply is the answer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/json_build.h"
#include "frontend/request_state.h"
#include "modules/camera/camera_module.h"

namespace nvr::camera {

namespace {

using namespace camera_stream_fields;

constexpr int32_t kUnset = -1;
constexpr int32_t kStreamInfoValid = 0;

// What the "/2009" answer takes from the configuration: the requested channel's camera and name,
// read by the handler before it asks (the reply's own channel is not trusted).
struct stream_page_camera {
    int32_t channel = -1;
    camera_record camera{};
    osd_record osd{};
};
stream_page_camera g_stream_page;

void forget_stream_page() {
    g_stream_page = {};
}
NVR_RESET_AFTER_REQUEST(forget_stream_page);

// The stream settings message with every member the page does not set at -1.
camera_stream_set_msg unset_stream_settings() {
    camera_stream_set_msg settings{};
    settings.transmit_protocol = kUnset;
    settings.sync_time = kUnset;
    settings.reserved0 = kUnset;
    settings.record_type = kUnset;
    settings.et_framerate = kUnset;
    settings.et_iframe_interval = kUnset;
    settings.et_bitrate = kUnset;
    std::fill(std::begin(settings.reserved3), std::end(settings.reserved3), kUnset);
    return settings;
}

// "0"/"1" per channel of the selection, NUL-terminated.
void select_channels(uint64_t mask, camera_stream_set_msg& settings) {
    channel_text_of_mask(mask, settings.selection, sizeof settings.selection);
}

// The channels "chans" selects: entry n non-zero selects channel n (the first 64 entries count).
uint64_t selected_channels(json_object* request) {
    json_object* chans = json_array_member(request, "chans");
    const std::size_t entries = std::min<std::size_t>(json_array_size(chans), kMaxChannels);
    uint64_t mask = 0;
    for (std::size_t n = 0; n < entries; ++n) {
        if (json_object_get_int(json_array_element(chans, n)) != 0)
            mask |= channel_bit(static_cast<int>(n));
    }
    return mask;
}

// {"width", "height", "name": "<width>*<height>"} per resolution up to the first pair with a zero
// member, and the index of the last pair equal to the current size (0 when none is).
json_object* stream_object(const camera_stream_caps& caps) {
    json_object* list = json_object_new_array();
    int32_t current = 0;
    for (int32_t i = 0; i < kStreamResolutions; ++i) {
        const stream_resolution& pair = caps.resolutions[i];
        if (pair.width == 0 || pair.height == 0)
            break;
        if (pair.width == caps.width && pair.height == caps.height)
            current = i;
        char name[32];
        std::snprintf(name, sizeof name, "%d*%d", pair.width, pair.height);
        json_object* entry = json_object_new_object();
        add_int(entry, "width", pair.width);
        add_int(entry, "height", pair.height);
        add_text(entry, "name", name);
        json_array_append(list, entry);
    }
    json_object* stream = json_object_new_object();
    add_int(stream, "curRes", current);
    json_object_object_add(stream, "res", list);
    json_encode_fields(stream, kStreamCaps, caps);
    return stream;
}

const char* address_result_word(int32_t status) {
    switch (status) {
        case 0:
            return "OK";
        case 1:
            return "NETWORK_ERR";
        case 2:
            return "INVALID_USER";
        case 3:
            return "UNKNOWN_ERR";
        case 4:
            return "PROTO_NOT_SUPPORT";
        default:
            return "ERROR";
    }
}

}  // namespace

// "/2009": {"chnid": 0-63} → the camera's streams (3204, reply 8204), with the channel's name
// and camera settings as stored. A bad channel or no reply: the JSON error.
int on_get_camera_stream(char* text) {
    std::optional<camera_fields::channel_request> asked =
        decode_checked_or_reply_error<camera_fields::channel_request>(
            text, camera_fields::kChannelRequest, kJsonResponse);
    if (!asked)
        return 0;
    g_stream_page.channel = asked->chnid;
    read_camera(kConfigDbPath, &g_stream_page.camera, asked->chnid);
    read_osd(kConfigDbPath, &g_stream_page.osd, asked->chnid);
    kCameraLink.ask_or_reply_error(camera_stream_query_msg{asked->chnid}, kJsonResponse);
    return 0;
}

// Reply 8204: {"stateCode"} alone when the camera's state is not 0; else the whole page. A reply
// shorter than the record answers nothing (the handler answers the error).
bool on_get_camera_stream_cb(int count, void* payload) {
    std::optional<camera_stream_info> info = reply_record<camera_stream_info>(count, payload, 0);
    if (!info || g_stream_page.channel < 0)
        return false;
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "stateCode", info->state);
    if (info->state != kStreamInfoValid) {
        answer_json(answer.get());
        return true;
    }
    add_int(answer.get(), "id", g_stream_page.channel);
    add_field_text(answer.get(), "name", g_stream_page.osd.name);
    json_encode_fields(answer.get(), kStreamState, *info);
    json_encode_fields(answer.get(), kStreamCamera, g_stream_page.camera);
    json_encode_fields(answer.get(), kStreamSmart, *info);
    json_object_object_add(answer.get(), "main", stream_object(info->main));
    json_object_object_add(answer.get(), "sub", stream_object(info->sub));
    json_encode_fields(answer.get(), kStreamGops, *info);
    answer_json(answer.get());
    return true;
}

// "/2010": one channel's stream settings (3203, only "id" selected) → {"res"}. A bad request:
// no answer; no reply: the text error. "audioEnable" is checked, not sent.
int on_set_camera_stream(char* text) {
    JsonPtr request = parse_request(text);
    if (!is_request_object(request.get()) || json_check_fields(request.get(), kStreamRequest) != 0)
        return 0;
    stream_request asked{};
    json_decode_fields(request.get(), kStreamChannel, asked);
    camera_stream_set_msg settings = unset_stream_settings();
    json_decode_fields(request.get(), kOneStream, settings);
    select_channels(channel_bit(asked.id), settings);
    kCameraLink.ask_or_reply_error(settings, kTextResponse);
    return 0;
}

// "/2030": stream settings for the channels "chans" selects (3203) → {"res"}. Only the members'
// types are checked; absent ones are sent as 0. Bad JSON: no answer; no reply: the JSON error.
int on_set_cameras_stream(char* text) {
    JsonPtr request = parse_request(text);
    if (!is_request_object(request.get()) || json_check_fields(request.get(), kManyStreams) != 0)
        return 0;
    camera_stream_set_msg settings = unset_stream_settings();
    json_decode_fields(request.get(), kManyStreams, settings);
    settings.video_type_enable = 1;
    settings.fisheye_type = 0;
    select_channels(selected_channels(request.get()), settings);
    kCameraLink.ask_or_reply_error(settings, kJsonResponse);
    return 0;
}

// Reply 8203: {"res": "0"/"1" per channel}, "1" where the settings were applied. A reply shorter
// than the mask answers nothing (the handler answers the error).
bool on_set_camera_stream_cb(int count, void* payload) {
    std::optional<channel_mask_words> applied = reply_record<channel_mask_words>(count, payload, 0);
    if (!applied)
        return false;
    char res[kMaxChannels + 1];
    channel_text_of_mask(uint64_t{applied->high} << 32 | applied->low, res, sizeof res);
    JsonPtr answer(json_object_new_object());
    add_text(answer.get(), "res", res);
    answer_json(answer.get());
    return true;
}

// "/2011": one camera's address change (3205) → {"resultString"} by the reply's status. A bad
// request: no answer; no reply: the JSON error.
int on_set_camera_address(char* text) {
    std::optional<camera_address_change> change =
        decode_checked<camera_address_change>(text, kAddressChange);
    if (change)
        kCameraLink.ask_or_reply_error(camera_address_msg{*change}, kJsonResponse);
    return 0;
}

// Reply 8205: the status word as {"resultString"}.
bool on_set_camera_address_cb(int count, void* payload) {
    if (count < 1)
        return false;
    JsonPtr answer(json_object_new_object());
    add_text(answer.get(), "resultString",
             address_result_word(reply_first_int(count, payload, kUnset)));
    answer_json(answer.get());
    return true;
}

// "/2032": {"cnt", "oIPCAddr": [changes with "channelId" and "modifynum"]} → "OK": one 3229
// per change, for the first min("cnt", the list's length, 64) elements; an element that is not
// an object ends the list. The changes are not checked (the page checked them). Bad JSON: no
// answer.
int on_set_cameras_address(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<batch_address_request> batch =
        decode_checked<batch_address_request>(request.get(), kBatchAddressCount);
    if (!batch)
        return 0;
    json_object* list = json_array_member(request.get(), "oIPCAddr");
    const std::size_t entries =
        std::min<std::size_t>({static_cast<std::size_t>(std::max(batch->cnt, 0)),
                               json_array_size(list), static_cast<std::size_t>(kAddressResults)});
    for (std::size_t i = 0; i < entries; ++i) {
        json_object* element = json_array_element(list, i);
        if (!json_object_is_type(element, json_type_object))
            break;
        camera_batch_address_msg message{};
        json_decode_fields(element, kAddressChange, message.change);
        batch_address_entry entry{};
        json_decode_fields(element, kBatchAddressEntry, entry);
        message.channel = entry.channel;
        message.modify_num = entry.modify_num;
        kCameraLink.tell(message);
    }
    answer_text("OK");
    return 0;
}

// "/2033": the results of the batch address changes (3230) → {"IPC": [{"mac", "result"}]}, the
// first min(count, 64) entries. No reply: the JSON error.
int on_get_cameras_address_result(char* text) {
    kCameraLink.ask_or_reply_error(camera_address_results_msg{}, kJsonResponse);
    return 0;
}

// Reply 8230: a reply shorter than the record answers nothing (the handler answers the error).
bool on_get_cameras_address_result_cb(int count, void* payload) {
    std::optional<camera_address_results> results =
        reply_record<camera_address_results>(count, payload, 0);
    if (!results)
        return false;
    json_object* list = json_object_new_array();
    const int entries = clamp_count(results->count, kAddressResults);
    for (int i = 0; i < entries; ++i) {
        json_object* entry = json_object_new_object();
        add_field_text(entry, "mac", results->entries[i].mac_addr);
        add_int(entry, "result", results->entries[i].result);
        json_array_append(list, entry);
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "IPC", list);
    answer_json(answer.get());
    return true;
}

}  // namespace nvr::camera
