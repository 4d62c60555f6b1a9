// PTZ. The stand-in keeps, per channel, the tours it was given (1264, cleared by 1257) and the
// basic settings it was given (1271); the PTZ information (1265, 1268) reports those tours, three
// named presets and no pattern, and 1270 answers the kept settings.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "tools/daemon_standin/answer_table.h"

namespace {

// The first three preset slots are reported enabled, named "Preset 1" to "Preset 3"; no preset is
// kept.
constexpr int kNamedPresets = 3;

// Tours and basic settings per channel, each created on its first write; one mutex guards both
// maps.
struct PtzState {
    std::mutex mutex;
    std::map<int32_t, std::array<ptz_tour_columns, kPtzTours>> tours;
    std::map<int32_t, ptz_basic_record> basics;
};
// A function-local static, built on the first call and shared by every connection.
PtzState& state() {
    static PtzState kept;
    return kept;
}

void keep_tour(std::span<const uint8_t> payload) {
    auto tour = payload_as<ptz_tour_set_msg>(payload);
    // An out-of-range tour id is dropped silently. The channel is not checked, so any channel
    // number gets an entry.
    if (tour.tour_id < 0 || tour.tour_id >= kPtzTours)
        return;
    std::lock_guard lock(state().mutex);
    // operator[] creates the channel's tours zeroed on first use. Only the given tour is replaced,
    // row by row, in its presets, times and speeds.
    ptz_tour_columns& columns = state().tours[tour.channel][tour.tour_id];
    for (int row = 0; row < kPtzTourRows; ++row) {
        columns.presets[row] = tour.stops[row].preset;
        columns.times[row] = tour.stops[row].time;
        columns.speeds[row] = tour.stops[row].speed;
    }
}

void clear_tour(std::span<const uint8_t> payload) {
    auto key = payload_as<ptz_tour_clear_msg>(payload).key;
    if (key.tour_id < 0 || key.tour_id >= kPtzTours)
        return;
    std::lock_guard lock(state().mutex);
    auto found = state().tours.find(key.channel);
    // Clearing zeroes only the presets, keeping times and speeds; an unknown channel is left
    // alone.
    if (found != state().tours.end())
        std::fill(std::begin(found->second[key.tour_id].presets),
                  std::end(found->second[key.tour_id].presets), 0);
}

std::vector<uint8_t> info_of(int32_t channel) {
    // The record is zeroed before filling, so presets past the third and every pattern read as
    // zero.
    auto info = std::make_unique<ptz_info_reply>();
    *info = {};
    for (int i = 0; i < kNamedPresets; ++i) {
        info->presets[i].enable = 1;
        std::snprintf(info->presets[i].name, sizeof info->presets[i].name, "Preset %d", i + 1);
    }
    std::lock_guard lock(state().mutex);
    auto found = state().tours.find(channel);
    // A channel with no kept tours reports every tour as zero.
    if (found != state().tours.end())
        std::copy(found->second.begin(), found->second.end(), info->tours);
    return record_bytes(*info);
}

std::vector<uint8_t> info(std::span<const uint8_t> payload) {
    return info_of(payload_as<ptz_info_msg>(payload).channel);
}

std::vector<uint8_t> fisheye_info(std::span<const uint8_t> payload) {
    return info_of(payload_as<fisheye_ptz_info_msg>(payload).channel);
}

std::vector<uint8_t> led(std::span<const uint8_t> payload) {
    // Every channel reports LED status 1.
    return record_bytes(led_status_reply{payload_as<led_status_msg>(payload).channel, 1});
}

std::vector<uint8_t> basic(std::span<const uint8_t> payload) {
    int32_t channel = payload_as<get_ptz_basic_msg>(payload).channel;
    std::lock_guard lock(state().mutex);
    auto found = state().basics.find(channel);
    ptz_basic_record record{};
    if (found != state().basics.end())
        record = found->second;
    // The channel is always echoed; a channel with nothing kept gets an otherwise zeroed record.
    record.chn_id = channel;
    return record_bytes(record);
}

std::vector<uint8_t> keep_basic(std::span<const uint8_t> payload) {
    ptz_basic_record record = payload_as<set_ptz_basic_msg>(payload).settings;
    std::lock_guard lock(state().mutex);
    // Keyed by the record's own channel, replacing any earlier settings; the answer is always 0.
    state().basics[record.chn_id] = record;
    return int32_words({0});
}

const AnswerRows kPtzAnswers{
    accept<ptz_command_msg>(),
    accept<ptz_preset_msg>(),
    accept<ptz_pattern_msg>(),
    accept<ptz_preset_call_msg>(),
    accept<ptz_zoom_msg>(),
    answer<ptz_control_msg>(int32_words({0})),  // the camera's result
    answer_built<led_status_msg>(led),
    accept<ptz_tour_run_msg>(),
    accept<ptz_tour_stop_msg>(),
    accept<ptz_tour_clear_msg>(clear_tour),
    accept<ptz_tour_set_msg>(keep_tour),
    accept<fisheye_tour_set_msg>(),
    answer_built<ptz_info_msg>(info),
    answer_built<fisheye_ptz_info_msg>(fisheye_info),
    answer_built<get_ptz_basic_msg>(basic),
    answer_built<set_ptz_basic_msg>(keep_basic),
    accept<ptz_port_changed_msg>(),
    answer<ptz_support_msg>(int32_words({0})),  // PTZ supported
};

}  // namespace
