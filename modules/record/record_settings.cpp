// Recording modes and parameters of the channels, and the two questions the daemon answers
// (does a channel's camera support recording, which streams can be recorded).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "core/device_sizes.h"
#include "core/json_build.h"
#include "modules/record/record_module.h"

namespace nvr::record {

namespace {

using namespace record_fields;

constexpr int kRtspProtocol = 1;

template <typename Record>
std::array<Record, kMaxChannels> read_all_channels(int (*reader)(const char*, Record*, int*)) {
    std::array<Record, kMaxChannels> records{};
    int count = 0;
    reader(kConfigDbPath, records.data(), &count);
    return records;
}

// Turning ANR off is always accepted; turning it on only for an enabled camera that is not on
// a PoE port and not an RTSP camera.
bool anr_change_accepted(const camera_record& camera, int32_t anr) {
    return anr == 0 ||
           (camera.enable != 0 && camera.poe_channel == 0 && camera.protocol != kRtspProtocol);
}

// The elements of a "/6043" request, when there are at most 64 and each names a channel and a
// mode; null otherwise.
json_object* checked_mode_elements(json_object* request) {
    json_object* elements = json_array_member(request, "records");
    if (elements == nullptr || json_array_size(elements) > kMaxChannels)
        return nullptr;
    for (std::size_t i = 0; i < json_array_size(elements); ++i) {
        if (json_check_fields(json_array_element(elements, i), kRecordMode) != 0)
            return nullptr;
    }
    return elements;
}

// "/6045" on one channel, inside the request's transaction: its recording parameters (keeping
// its mode), the camera's recorded stream and, when the camera accepts it, its ANR flag (the
// channel then joins the ANR list).
int store_channel_params(qvdb::txn& t, const record_params_request& change, int32_t channel,
                         anr_change_msg& anr) {
    record_settings_record record{};
    camera_record camera{};
    if (t.read(qvdb::kRecordSettings, {channel, 0}, &record) < 0 ||
        t.read(qvdb::kCamera, {channel, 0}, &camera) < 0)
        return -1;
    record_settings_record updated = change.params;
    updated.id = record.id;
    updated.mode = record.mode;
    if (t.write(qvdb::kRecordSettings, {channel, 0}, updated) != 0)
        return -1;
    const bool stream_changes = camera.record_stream != change.record_stream;
    const bool anr_changes =
        camera.anr != change.cam_anr && anr_change_accepted(camera, change.cam_anr);
    if (!stream_changes && !anr_changes)
        return 0;
    camera.record_stream = change.record_stream;
    if (anr_changes) {
        camera.anr = change.cam_anr;
        anr.channels[anr.count++] = channel;
    }
    return t.write(qvdb::kCamera, {channel, 0}, camera);
}

}  // namespace

int check_record_param_info(json_object* request) {
    return json_check_fields(request, kRecordParamsRequest);
}

// "/6042": {"records": [{"id", "mode"}]} of the first max_cameras channels (at most 64).
int on_get_record_mode_info(char* text) {
    const auto records = read_all_channels<record_settings_record>(read_records);
    const int shown = max_cameras();
    JsonPtr list(json_object_new_array());
    for (const record_settings_record& record : std::span(records).first(shown)) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, kRecordMode, record);
        json_array_append(list.get(), item);
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "records", list.release());
    answer_json(answer.get());
    return 0;
}

// "/6043": {"records": [{"id", "mode"}]} → "OK": element i sets the mode of channel i (its
// "id" is checked, not used). "ERROR" and nothing stored for a bad element, more than 64 or no
// list; bad JSON: no answer. Tells 1407 per channel stored, after the answer.
int on_set_record_mode_info(char* text) {
    JsonPtr request = parse_request(text);
    if (!request)
        return 0;
    json_object* elements = checked_mode_elements(request.get());
    if (elements == nullptr) {
        answer_text("ERROR");
        return 0;
    }
    const int count = static_cast<int>(json_array_size(elements));
    qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        for (int channel = 0; channel < count; ++channel) {
            record_settings_record record{};
            if (t.read(qvdb::kRecordSettings, {channel, 0}, &record) < 0)
                return -1;
            record.id = channel;
            record.mode = json_member_int(json_array_element(elements, channel), "mode");
            if (t.write(qvdb::kRecordSettings, {channel, 0}, record) != 0)
                return -1;
        }
        return 0;
    });
    kRecordLink.log(LogOperation::SettingsChanged, LogArea::RecordMode);
    answer_text("OK");
    for (int channel = 0; channel < count; ++channel)
        kRecordLink.tell(record_mode_changed_msg{channel});
    return 0;
}

// "/6044": the request text names the channel → its recording parameters and camera facts.
int on_get_record_param_info(char* text) {
    std::optional<int32_t> channel = request_id(text, kChannelCount);
    if (!channel)
        return 0;
    record_settings_record settings{};
    camera_record camera{};
    read_record(kConfigDbPath, &settings, *channel);
    read_camera(kConfigDbPath, &camera, *channel);
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "id", json_object_new_int(*channel));
    json_encode_fields(answer.get(), kRecordParams, settings);
    json_encode_fields(answer.get(), kCameraRecordStream, camera);
    json_encode_fields(answer.get(), kRecordExpiry, settings);
    json_encode_fields(answer.get(), kCameraRecordFacts, camera);
    answer_json(answer.get());
    return 0;
}

// "/6045": parameters for the listed channels (at most 64, each once; entries past the list
// read as channel 0). Stores them, the recorded stream and the ANR flag where the camera
// accepts it; tells 1310, reports, then asks the cameras to change ANR (2285): the reply
// answers. A bad request: no answer.
int on_set_record_param_info(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<record_params_request> change =
        decode_checked<record_params_request>(request.get(), kRecordParamsRequest);
    if (!change)
        return 0;
    BatchList channels =
        batch_list(request.get(), "cnt", "chnid", kMaxChannels, MissingEntries::AsZero);

    record_params_changed_msg changed{};
    anr_change_msg anr{};
    qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        changed = record_params_changed_msg{};
        anr = anr_change_msg{};
        anr.anr = change->cam_anr;
        for (int32_t channel : channels.list()) {
            if (store_channel_params(t, *change, channel, anr) != 0)
                return -1;
            changed.channels[changed.count++] = channel;
        }
        return 0;
    });
    kRecordLink.tell(changed);
    kRecordLink.log(LogOperation::SettingsChanged, LogArea::RecordParameters);
    kRecordLink.ask_or_reply_error(anr, kJsonResponse);
    return 0;
}

// Reply 7285: {"resp": -1} when the daemon flags a failure and one of the listed channels
// (the reply's count, at most 64) failed; else {"resp": 0}. No record: the JSON error.
bool on_set_record_param_info_cb(int count, void* payload) {
    std::optional<anr_result_record> result = reply_record<anr_result_record>(count, payload, 0);
    if (!result) {
        cgi_error_to_webserver(kJsonResponse);
        return true;
    }
    std::span<const int32_t> results(result->results, clamp_count(result->count, kMaxChannels));
    bool refused = result->flag != 0 &&
                   std::any_of(results.begin(), results.end(), [](int32_t r) { return r != 0; });
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "resp", json_object_new_int(refused ? -1 : 0));
    answer_json(answer.get());
    return true;
}

// "/6046": the request text names the channel → the daemon answers its support (2286).
int on_get_record_support(char* text) {
    std::optional<int32_t> channel = request_id(text, kChannelCount);
    if (!channel)
        return 0;
    kRecordLink.ask_or_reply_error(record_support_msg{*channel}, kJsonResponse);
    return 0;
}

// Reply 7286: {"chnid", "support"}; no record: the JSON error.
bool on_get_record_support_cb(int count, void* payload) {
    std::optional<record_support_record> support =
        reply_record<record_support_record>(count, payload, 0);
    if (support) {
        JsonPtr answer(json_object_new_object());
        json_object_object_add(answer.get(), "chnid", json_object_new_int(support->channel));
        json_object_object_add(answer.get(), "support", json_object_new_int(support->support));
        answer_json(answer.get());
    } else {
        cgi_error_to_webserver(kJsonResponse);
    }
    return true;
}

// "/6047": the daemon answers the streams that can be recorded (3218).
int on_get_record_streams(char* text) {
    kRecordLink.ask_or_reply_error(record_streams_msg{}, kJsonResponse);
    return 0;
}

// Reply 8218: {"primary": [size], "secondary": [size], "size"}, size kept within 0 to 64; no
// record: the JSON error.
bool on_get_record_streams_cb(int count, void* payload) {
    std::optional<record_streams_record> streams =
        reply_record<record_streams_record>(count, payload, 0);
    if (!streams) {
        cgi_error_to_webserver(kJsonResponse);
        return true;
    }
    const int size = clamp_count(streams->size, kMaxChannels);
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "primary",
                           int_list(std::span(streams->primary).first(size)));
    json_object_object_add(answer.get(), "secondary",
                           int_list(std::span(streams->secondary).first(size)));
    json_object_object_add(answer.get(), "size", json_object_new_int(size));
    answer_json(answer.get());
    return true;
}

}  // namespace nvr::record
