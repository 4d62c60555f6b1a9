// The names of every alarm output and input, the recorder's and its cameras', for the pages that
// pick one.
#include <array>
#include <memory>
#include <span>

#include "modules/alarm/alarm_module.h"

namespace nvr::alarm {

namespace {

// {"nvr": [the recorder's names], "camera": [64 × [the names of camera contacts 0..K-1]]}.
template <class Recorder, class Camera, std::size_t K>
void answer_names(std::span<const Recorder> recorder,
                  const std::array<std::array<Camera, kChannelCount>, K>& cameras) {
    JsonPtr answer(json_object_new_object());
    json_object* own = json_object_new_array();
    for (const Recorder& contact : recorder) json_array_append(own, json_field_text(contact.name));
    json_object_object_add(answer.get(), "nvr", own);
    json_object* channels = json_object_new_array();
    for (int32_t channel = 0; channel < kChannelCount; ++channel) {
        json_object* names = json_object_new_array();
        for (const auto& contact : cameras)
            json_array_append(names, json_field_text(contact[channel].name));
        json_array_append(channels, names);
    }
    json_object_object_add(answer.get(), "camera", channels);
    answer_json(answer.get());
}

// Contact k of every channel's camera, read by `read_names(db, records, 64, k)`.
template <class Camera, std::size_t K>
std::unique_ptr<std::array<std::array<Camera, kChannelCount>, K>> camera_names(
    int (*read_names)(const char*, Camera*, int, int)) {
    auto names = std::make_unique<std::array<std::array<Camera, kChannelCount>, K>>();
    for (std::size_t k = 0; k < K; ++k)
        read_names(kConfigDbPath, (*names)[k].data(), kChannelCount, static_cast<int>(k));
    return names;
}

}  // namespace

// "/6032": the names of the recorder's 4 alarm outputs and of the cameras' 2.
int on_get_all_alarmout_names(char* text) {
    std::array<alarm_out_record, kMaxAlarmOuts> outputs{};
    int count = 0;
    read_alarm_outs(kConfigDbPath, outputs.data(), &count);
    auto cameras =
        camera_names<camera_alarm_out_name_record, kCameraAlarmOuts>(read_alarm_chnOut_event_names);
    answer_names<alarm_out_record>(std::span(outputs).first(clamp_count(count, kMaxAlarmOuts)),
                                   *cameras);
    return 0;
}

// "/6034": the names of the recorder's 16 alarm inputs and of the cameras' 4.
int on_get_all_alarmin_names(char* text) {
    auto inputs = std::make_unique<std::array<alarm_in_record, kMaxAlarmIns>>();
    int count = 0;
    read_alarm_ins(kConfigDbPath, inputs->data(), &count);
    auto cameras =
        camera_names<camera_alarm_in_name_record, kCameraAlarmIns>(read_alarm_chnIn_event_names);
    answer_names<alarm_in_record>(std::span(*inputs).first(clamp_count(count, kMaxAlarmIns)),
                                  *cameras);
    return 0;
}

}  // namespace nvr::alarm
