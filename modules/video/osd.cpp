// OSD and privacy masks: the recorder's OSD of a channel, the cameras' own OSD, the recorder's
// privacy masks and the cameras' privacy masks and mosaic areas.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "modules/video/osd_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace osd_fields;

namespace {

// The recorder keeps every channel's masks; a library count never reaches past them.
using StoredMasks = std::array<privacy_mask_record, kChannelCount>;

JsonPtr stored_masks_answer(const StoredMasks& masks, int count) {
    JsonPtr answer(json_object_new_array());
    for (int i = 0; i < clamp_count(count, kChannelCount); ++i) {
        json_object* entry = json_object_new_object();
        json_object_object_add(entry, "id", json_object_new_int(masks[i].id));
        json_object* areas = json_object_new_array();
        for (const privacy_area& area : masks[i].areas) {
            json_object* item = json_object_new_object();
            json_encode_fields(item, kStoredAreaAnswer, area);
            json_array_append(areas, item);
        }
        json_object_object_add(entry, "area", areas);
        json_array_append(answer.get(), entry);
    }
    return answer;
}

// The areas a "/6019" request sends: the first num + mosaicNum elements of "area" (each count
// taken as 0 when negative), at most the message's 28 and the elements present.
std::size_t requested_area_count(const privacy_mask_set_msg& message, json_object* areas) {
    const int64_t wanted =
        int64_t{std::max(message.num, 0)} + int64_t{std::max(message.mosaic_num, 0)};
    return std::min<std::size_t>(clamp_count(wanted, kCameraMaskAreas), json_array_size(areas));
}

void decode_areas(json_object* areas, std::size_t count, privacy_mask_set_msg& message) {
    for (std::size_t i = 0; i < count; ++i)
        json_decode_fields(json_array_element(areas, i), kCameraAreaFields, message.areas[i]);
}

// "1" for every channel of the list, "0" for the others (all 64 bytes, no NUL).
void flag_channels(const BatchList& channels, char (&flags)[kChannelCount]) {
    std::memset(flags, '0', sizeof flags);
    for (int32_t channel : channels.list()) flags[channel] = '1';
}

// One camera record of "/6115": its members and its first maxMaskSum areas (at most 28), each
// with the fixed canvas 460 x 260 and its corners as the page draws them.
json_object* camera_masks_entry(const camera_privacy_masks& record) {
    json_object* entry = json_object_new_object();
    json_encode_fields(entry, kCameraMasksAnswer, record);
    json_object* areas = json_object_new_array();
    const int shown = clamp_count(record.max_mask_sum, kCameraMaskAreas);
    for (int i = 0; i < shown; ++i) {
        const camera_mask_area& area = record.areas[i];
        json_object* item = json_object_new_object();
        json_encode_fields(item, std::span(kCameraAreaFields).first(6), area);
        json_object_object_add(item, "width", json_object_new_int(460));
        json_object_object_add(item, "height", json_object_new_int(260));
        json_encode_fields(item, std::span(kCameraAreaFields).subspan(6, 1), area);
        json_object_object_add(item, "left", json_object_new_int(area.start_x));
        json_object_object_add(item, "top", json_object_new_int(area.start_y));
        json_object_object_add(item, "right", json_object_new_int(area.area_width));
        json_object_object_add(item, "bottom", json_object_new_int(area.area_height));
        json_encode_fields(item, std::span(kCameraAreaFields).subspan(7), area);
        json_array_append(areas, item);
    }
    json_object_object_add(entry, "area", areas);
    return entry;
}

}  // namespace

// "/6000": the recorder's OSD of the channel the text names (0..63); no answer otherwise.
int on_get_osd_info(char* text) {
    std::optional<int32_t> channel = request_id(text, kChannelCount);
    if (!channel)
        return 0;
    osd_record osd{};
    if (read_osd(kConfigDbPath, &osd, *channel) != 0)
        return 0;
    answer_fields(kOsdAnswer, osd);
    return 0;
}

// "/6001": the name, switches, positions and alpha of a channel's OSD, changed in one
// read-modify-write; tells the daemon (1007) and answers "OK". A bad request: no answer, nothing
// stored.
int on_set_osd_info(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<osd_record> values = decode_checked<osd_record>(request.get(), kOsdSetRequest);
    if (!values)
        return 0;
    int stored = qvdb::update(kConfigDbPath, qvdb::kOsd, {values->id, 0}, [&](osd_record& osd) {
        json_decode_fields(request.get(), kOsdSetRequest, osd, JsonAbsent::Keep);
        return true;
    });
    if (stored != 0)
        return 0;
    kVideoLink.tell(osd_changed_msg{values->id, 1, 0});
    answer_text("OK");
    return 0;
}

// "/6002": a channel's new name (at most 31 characters); the rest of its OSD is kept (one
// read-modify-write). A request without a channel 0..63 or without a name: no answer, nothing
// stored.
int OnSetOSDName(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<osd_record> values = decode_checked<osd_record>(request.get(), kOsdNameRequest);
    if (!values)
        return 0;
    int stored = qvdb::update(kConfigDbPath, qvdb::kOsd, {values->id, 0}, [&](osd_record& osd) {
        std::memcpy(osd.name, values->name, sizeof osd.name);
        return true;
    });
    if (stored == 0)
        answer_text("OK");
    return 0;
}

namespace osd_fields {

// "/6997"'s answer: the camera's OSD and "disconnect": 1, or only "disconnect": 0 when the
// camera did not answer (a negative channel).
void write_osd_config_answer(const camera_osd_config& config) {
    JsonPtr answer(json_object_new_object());
    if (config.channel >= 0) {
        osd_config_set_msg message{config};
        json_encode_fields(answer.get(), kOsdConfigAnswer, message);
    }
    json_object_object_add(answer.get(), "disconnect",
                           json_object_new_int(config.channel >= 0 ? 1 : 0));
    answer_json(answer.get());
}

// "/6996"'s answer: the camera's status as text.
void write_osd_config_status(const int32_t& status) {
    answer_text(status == 0 ? "OK" : status == -1 ? "NO_SUPPORT" : "ERROR");
}

}  // namespace osd_fields

// "/6018": the recorder's privacy masks of every channel.
int on_get_privacy_masks(char*) {
    auto masks = std::make_unique<StoredMasks>();
    int count = 0;
    if (read_privacy_masks(kConfigDbPath, masks->data(), &count, 1) != 0)
        count = 0;
    answer_json(stored_masks_answer(*masks, count).get());
    return 0;
}

// "/6019": the masks and mosaic areas sent to the cameras of "chnid" (2509); nothing stored.
// A request without "cnt", "area" or "chnid": no answer, nothing sent.
int on_set_privacy_mask(char* text) {
    JsonPtr request = parse_request_object(text);
    json_object* object = request.get();
    if (!object || json_check_fields(object, kMaskSetRequest) != 0 ||
        !json_member_present(object, "cnt") || !json_member_present(object, "area") ||
        !json_member_present(object, "chnid"))
        return 0;
    auto message = std::make_unique<privacy_mask_set_msg>();
    json_decode_fields(object, kMaskSetRequest, *message);
    json_object* areas = json_array_member(object, "area");
    decode_areas(areas, requested_area_count(*message, areas), *message);
    flag_channels(batch_list(object, "cnt", "chnid", kChannelCount), message->channels);
    kVideoLink.tell(*message);
    answer_text("OK");
    return 0;
}

// "/6115": the camera's privacy masks → 2502, waiting.
int on_get_privacy_mask_ovf(char* text) {
    std::optional<privacy_mask_query_msg> query =
        decode_checked<privacy_mask_query_msg>(text, kCameraMasksRequest);
    if (query)
        kVideoLink.ask_or_reply_error(*query, kTextResponse);
    return 0;
}

// 7502: one entry per whole record of the reply; a reply without one answers the text error.
bool on_get_ipc_privacy_mask_cb(int count, void* payload) {
    if (count <= 0) {
        cgi_error_to_webserver(kTextResponse);
        return true;
    }
    JsonPtr answer(json_object_new_array());
    for (int i = 0; i < count; ++i) {
        std::optional<camera_privacy_masks> record =
            reply_record<camera_privacy_masks>(count, payload, i);
        if (record)
            json_array_append(answer.get(), camera_masks_entry(*record));
    }
    answer_json(answer.get());
    return true;
}

// "/6173": deletes one area of a camera's masks (2508) and answers "OK"; a channel outside 0..63
// or an area outside 0..24: the JSON error, nothing sent.
int on_delete_privacy_mask(char* text) {
    std::optional<privacy_mask_delete_msg> message =
        decode_checked<privacy_mask_delete_msg>(text, kMaskDeleteRequest);
    if (!message) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    kVideoLink.tell(*message);
    answer_text("OK");
    return 0;
}

}  // namespace nvr::video
