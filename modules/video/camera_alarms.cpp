// The cameras' own alarm inputs and audio alarms: read from the camera, stored on the recorder
// and applied to the camera.
#include <cstring>

#include "modules/video/camera_alarm_fields.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using namespace camera_alarm_fields;

namespace {

// The stored record of a request: channel, enable, actions, triggered channels and their mask.
camera_io_record stored_alarm(const camera_alarm_request& request) {
    camera_io_record record{};
    record.chnid = request.cam_id;
    record.enable = request.enable;
    record.tri_actions = request.tri_actions;
    static_assert(sizeof record.tri_channels == sizeof request.tri_channels);
    std::memcpy(record.tri_channels, request.tri_channels, sizeof record.tri_channels);
    record.tri_channel_mask = channel_mask_of_text(record.tri_channels, sizeof record.tri_channels);
    return record;
}

// Asks the camera of the channel the text names (0..63); no answer otherwise.
template <typename Query>
void ask_camera(const char* text) {
    std::optional<int32_t> channel = std::nullopt;
    if (text != nullptr && text[0] != '\0')
        channel = request_id(text, kChannelCount);
    if (channel)
        kVideoLink.ask_or_reply_error(Query{*channel}, kJsonResponse);
}

}  // namespace

// "/6090": the alarm input of the channel's camera (3213, waited); no answer for a channel
// outside 0..63, the JSON error when the daemon does not answer.
int on_get_cameraio_info(char* text) {
    ask_camera<camera_io_query_msg>(text);
    return 0;
}

bool on_get_cameraio_info_cb(int count, void* payload) {
    return answer_first_record<camera_io_reply>(
        count, payload, kJsonResponse,
        [](const camera_io_reply& reply) { answer_fields(kCameraIoAnswer, reply); });
}

// "/6091": stores the camera's alarm input, applies it (3214), logs it on the channel, "OK". A
// bad request: no answer, nothing stored or sent.
int on_set_cameraio_info(char* text) {
    std::optional<camera_alarm_request> request =
        decode_checked<camera_alarm_request>(text, kCameraIoRequest);
    if (!request)
        return 0;
    camera_io_record record = stored_alarm(*request);
    if (write_cameraio(kConfigDbPath, &record) != 0)
        return 0;
    kVideoLink.tell(camera_io_set_msg{request->cam_id, request->enable, request->type});
    kVideoLink.log_channel(LogOperation::SettingsChanged, LogArea::CameraIo, request->cam_id);
    answer_text("OK");
    return 0;
}

// "/6092": the audio alarm of the channel's camera (3215, waited), as "/6090".
int on_get_volumedetect_info(char* text) {
    ask_camera<camera_volume_query_msg>(text);
    return 0;
}

bool on_get_volumedetect_info_cb(int count, void* payload) {
    return answer_first_record<camera_volume_reply>(
        count, payload, kJsonResponse,
        [](const camera_volume_reply& reply) { answer_fields(kVolumeAnswer, reply); });
}

// "/6093": stores the camera's audio alarm, applies it (3216), logs it on the channel, "OK". A
// bad request: no answer, nothing stored or sent.
int on_set_volumedetect_info(char* text) {
    std::optional<camera_alarm_request> r =
        decode_checked<camera_alarm_request>(text, kVolumeRequest);
    if (!r)
        return 0;
    camera_io_record record = stored_alarm(*r);
    if (write_volumedetect(kConfigDbPath, &record) != 0)
        return 0;
    kVideoLink.tell(camera_volume_set_msg{r->cam_id, r->enable, r->type, r->volume, r->duration,
                                          r->on_event, r->off_event, r->ongoing_event});
    kVideoLink.log_channel(LogOperation::SettingsChanged, LogArea::AudioAlarm, r->cam_id);
    answer_text("OK");
    return 0;
}

}  // namespace nvr::video
