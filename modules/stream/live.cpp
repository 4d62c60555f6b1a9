// Live view: starting and stopping live streams, the live image values, stream addresses and
// external ports, the live-view log entries, transcoding of a playback and the busy state.
#include <cstdio>
#include <cstdlib>

#include "core/json_build.h"
#include "frontend/cgic.h"
#include "modules/stream/stream_module.h"
#include "platform/qvfs/qvfs.h"

namespace nvr::stream {

using namespace stream_fields;

namespace {

constexpr int32_t kImageDefault = 128;
constexpr int kImageLogDetail = 107;
constexpr int kMaxAddressRecords = 64;

// value × 100 / 255 rounded half up, in 64 bits (the optional values are not range-checked).
int32_t image_percent(int32_t value) {
    int64_t twice = int64_t{value} * 200 + 255;  // 2 × (value × 100 / 255 + 1/2) × 255
    int64_t quotient = twice / 510;
    if (twice % 510 != 0 && twice < 0)
        --quotient;  // floor, for negative values
    return static_cast<int32_t>(quotient);
}

// "/4014", "/4017", "/4024": a channel's log entry; "OK".
int log_channel_text(const char* text, LogOperation operation) {
    std::optional<int32_t> channel = request_id(text, kChannelCount);
    if (!channel)
        return 0;
    answer_text("OK");
    kStreamLink.log_channel(operation, LogArea::System, *channel);
    return 0;
}

// The address answer's "nvr" member for one stream, keys prefixed "main" or "sub".
void add_stream_access(json_object* nvr, const std::string& prefix,
                       const camera_stream_access& access) {
    add_field_text(nvr, (prefix + "Username").c_str(), access.user_name);
    add_field_text(nvr, (prefix + "Password").c_str(), access.password);
    add_int(nvr, (prefix + "Port").c_str(), access.port);
    add_int(nvr, (prefix + "ExternalPort").c_str(), access.external_port);
    add_int(nvr, (prefix + "DDNSPort").c_str(), access.ddns_port);
    add_field_text(nvr, (prefix + "ResPath").c_str(), access.resource_path);
    add_int(nvr, (prefix + "ExternalHttpPort").c_str(), access.external_http_port);
    add_int(nvr, (prefix + "DDNSHttpPort").c_str(), access.ddns_http_port);
}

}  // namespace

void answer_status(const char* status) {
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_string(status));
    answer_json(answer.get());
}

// "/4010": starts a channel's live stream; the reply answers (and logs the live view).
int on_start_live(char* text) {
    std::optional<live_stream_key> key = decode_checked<live_stream_key>(text, kLiveRequest);
    if (!key)
        return 0;
    kStreamLink.ask_or_reply_error(start_live_msg{*key}, kJsonResponse);
    return 0;
}

// Reply 8500: the stream's address; the live view is logged for the reply's channel (no
// channel when the reply names none of 0..63).
bool on_start_live_cb(int count, void* payload) {
    std::optional<live_stream_reply> reply = reply_record<live_stream_reply>(count, payload, 0);
    if (!reply) {
        cgi_error_to_webserver(kJsonResponse);
        return true;
    }
    if (reply->result < 0) {
        stream::answer_status("ERROR");
    } else {
        JsonPtr answer(json_object_new_object());
        json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
        add_int(answer.get(), "port", reply->port);
        add_int(answer.get(), "direct", reply->direct);
        add_field_text(answer.get(), "rtspAddr", reply->rtsp_address);
        add_field_text(answer.get(), "resPath", reply->resource_path);
        answer_json(answer.get());
        kStreamLink.log_channel(LogOperation::LiveView, LogArea::System,
                                is_channel(reply->channel) ? reply->channel : -1);
    }
    return true;
}

// "/4011": stops a channel's live stream.
int on_stop_live(char* text) {
    std::optional<live_stream_key> key = decode_checked<live_stream_key>(text, kLiveRequest);
    if (!key)
        return 0;
    key->stream_from = 0;
    answer_text("OK");
    kStreamLink.tell(stop_live_msg{*key});
    return 0;
}

// "/4012": stops every live stream.
int on_stop_all_live(char* text) {
    answer_text("OK");
    kStreamLink.tell(stop_all_live_msg{});
    return 0;
}

// "/3000" is a relay: a channel's live image values.
void stream_fields::answer_live_image(const live_image_reply& image) {
    if (image.result < 0) {
        stream::answer_status("ERROR");
        return;
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
    json_encode_fields(answer.get(), kImageAnswer, image);
    answer_json(answer.get());
}

// "/3001": sets a channel's live image; logs the five values as percentages.
int on_set_live_image(char* text) {
    std::optional<set_live_image_msg> image =
        decode_checked<set_live_image_msg>(text, kSetImageRequest);
    if (!image)
        return 0;
    answer_text("OK");
    kStreamLink.tell(*image);
    const live_image_values& v = image->image;
    const int32_t percents[] = {image_percent(v.brightness), image_percent(v.contrast),
                                image_percent(v.saturation), image_percent(v.sharpness),
                                image_percent(v.noise_reduction)};
    cgi_log_info record = ModuleLink::new_log_record(LogOperation::LiveImage, LogArea::System);
    record.channel = log_channel_number(image->channel);
    qvfs_log_pack_detail(&record, kImageLogDetail, percents, sizeof percents);
    kStreamLink.send_log(record);
    return 0;
}

// "/3002": the text is a channel; its live image goes back to the defaults.
int on_reset_live_image(char* text) {
    std::optional<int32_t> channel = request_id(text, kChannelCount);
    if (!channel)
        return 0;
    set_live_image_msg reset{
        *channel, {kImageDefault, kImageDefault, kImageDefault, kImageDefault, kImageDefault, 0}};
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "ChannelId", *channel);
    for (const char* key : {"Brightness", "Contrast", "Saturation", "Sharpness", "NoiseReduction"})
        add_int(answer.get(), key, kImageDefault);
    answer_json(answer.get());
    kStreamLink.tell(reset);
    return 0;
}

int on_log_stream_op1(char* text) {
    return log_channel_text(text, LogOperation::StreamAction);
}

int on_log_live_view(char* text) {
    return log_channel_text(text, LogOperation::LiveView);
}

// "/4017": the log entry carries the web server's authenticated user instead of the cookie's.
int on_log_stream_op2(char* text) {
    std::optional<int32_t> channel = request_id(text, kChannelCount);
    if (!channel)
        return 0;
    answer_text("OK");
    cgi_log_info record =
        ModuleLink::new_log_record(LogOperation::ServerUserAction, LogArea::System);
    record.channel = log_channel_number(*channel);
    std::snprintf(record.user, sizeof record.user, "%s", cgiRemoteUser ? cgiRemoteUser : "");
    kStreamLink.send_log(record);
    return 0;
}

// "/4015", "/4016": "OK" for a channel 0..63.
int on_stream_channel_check(char* text) {
    if (request_id(text, kChannelCount))
        answer_text("OK");
    return 0;
}

int on_stream_channel_check2(char* text) {
    return on_stream_channel_check(text);
}

// "/4018": the stream addresses of the cameras.
int on_get_rtsp_addr(char* text) {
    kStreamLink.ask_or_reply_error(rtsp_addresses_msg{}, kJsonResponse);
    return 0;
}

// Reply 8503: one record per camera (64 at most).
bool on_get_rtsp_addr_cb(int count, void* payload) {
    count = clamp_count(count, kMaxAddressRecords);
    JsonPtr answer(json_object_new_object());
    json_object* cameras = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        rtsp_address_reply camera = *reply_record<rtsp_address_reply>(count, payload, i);
        json_object* item = json_object_new_object();
        json_object* ipc = json_object_new_object();
        add_field_text(ipc, "main", camera.main_address);
        add_field_text(ipc, "sub", camera.sub_address);
        json_object_object_add(item, "ipc", ipc);
        json_object* nvr = json_object_new_object();
        add_stream_access(nvr, "main", camera.main);
        add_stream_access(nvr, "sub", camera.sub);
        json_object_object_add(item, "nvr", nvr);
        json_array_append(cameras, item);
    }
    json_object_object_add(answer.get(), "rtspaddr", cameras);
    answer_json(answer.get());
    return true;
}

// "/4021": the external ports of the recorder.
int on_get_extern_ports(char* text) {
    kStreamLink.ask_or_reply_error(extern_ports_msg{}, kJsonResponse);
    return 0;
}

// Reply 8506; an empty reply is answered with nothing at all.
bool on_get_extern_ports_cb(int count, void* payload) {
    if (std::optional<extern_ports_reply> ports =
            reply_record<extern_ports_reply>(count, payload, 0)) {
        JsonPtr answer(json_object_new_object());
        add_int(answer.get(), "upnp_extern_port", ports->upnp_external_port);
        add_int(answer.get(), "ddns_extern_port", ports->ddns_external_port);
        answer_json(answer.get());
    }
    return true;
}

// "/4025" and "/4026" are relays (stream_module.h): their answers.
void stream_fields::answer_transcoding_set(const transcoding_reply& state) {
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), kTranscodingAnswer, state);
    json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
    answer_json(answer.get());
}

// "/3004" is a relay: whether the recorder's streams are busy.
void stream_fields::answer_stream_busy(const int32_t& busy) {
    stream::answer_status(busy != 0 ? "BUSY" : "OK");
}

}  // namespace nvr::stream
