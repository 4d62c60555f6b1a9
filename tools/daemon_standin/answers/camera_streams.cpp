// The camera streams and addresses. The stand-in keeps each channel's stream settings, as its
// camera would: every channel starts at 1920*1080 main and 704*576 sub streams, a settings
// message (3203) changes the channels it selects and answers their mask, and the streams query
// (3204) answers what the channel's camera holds. The batch address changes (3229) are kept by
// MAC address, each successful, until their results are asked for (3230).
#include <array>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tools/daemon_standin/answer_table.h"

namespace {

constexpr int kChannels = 64;

// Bit n for each "1" at character n of the selection text.
uint64_t selected(const char (&selection)[65]) {
    uint64_t mask = 0;
    for (int n = 0; n < kChannels && selection[n] != '\0'; ++n) {
        if (selection[n] == '1')
            mask |= uint64_t{1} << n;
    }
    return mask;
}

constexpr stream_resolution kMainSizes[] = {{1920, 1080}, {1280, 720}, {704, 576}};
constexpr stream_resolution kSubSizes[] = {{704, 576}, {640, 360}, {352, 288}};

struct camera_streams {
    camera_stream_caps main;
    camera_stream_caps sub;
    int32_t sub_enable;
};

template <std::size_t N>
camera_stream_caps stream_of(const stream_resolution (&sizes)[N], int32_t bitrate) {
    camera_stream_caps caps{};
    for (std::size_t i = 0; i < N; ++i) caps.resolutions[i] = sizes[i];
    caps.framerate_max = 30;
    caps.framerate_min = 1;
    caps.bitrate_max = 8192;
    caps.bitrate_min = 64;
    caps.width = sizes[0].width;
    caps.height = sizes[0].height;
    caps.framerate = 25;
    caps.bitrate = bitrate;
    caps.iframe_interval = 50;
    caps.iframe_interval_min = 1;
    caps.iframe_interval_max = 200;
    return caps;
}

// A member of the settings message is applied unless the page left it at -1.
void apply(int32_t& kept, int32_t wanted) {
    if (wanted != -1)
        kept = wanted;
}

class KeptStreams {
  public:
    KeptStreams() {
        for (camera_streams& streams : channels_) {
            streams.main = stream_of(kMainSizes, 4096);
            streams.sub = stream_of(kSubSizes, 512);
            streams.sub_enable = 1;
        }
    }

    std::vector<uint8_t> set(std::span<const uint8_t> message) {
        const camera_stream_set_msg settings = payload_as<camera_stream_set_msg>(message);
        const uint64_t mask = selected(settings.selection);
        std::lock_guard lock(mutex_);
        for (int channel = 0; channel < kChannels; ++channel) {
            if (mask >> channel & 1)
                apply_settings(settings, channels_[channel]);
        }
        const channel_mask_words applied{static_cast<uint32_t>(mask),
                                         static_cast<uint32_t>(mask >> 32)};
        return record_bytes(applied);
    }

    std::vector<uint8_t> info(std::span<const uint8_t> message) {
        const int32_t channel = payload_as<camera_stream_query_msg>(message).channel;
        camera_stream_info info{};
        info.channel = channel;
        if (channel < 0 || channel >= kChannels) {
            info.state = 1;  // no camera there
            return record_bytes(info);
        }
        std::lock_guard lock(mutex_);
        const camera_streams& streams = channels_[channel];
        info.main = streams.main;
        info.sub = streams.sub;
        info.sub_enable = streams.sub_enable;
        info.video_type_enable = 1;
        info.main_stream = 1;
        info.sub_stream = 1;
        info.main_gop = streams.main.iframe_interval;
        info.sub_gop = streams.sub.iframe_interval;
        return record_bytes(info);
    }

  private:
    static void apply_settings(const camera_stream_set_msg& settings, camera_streams& streams) {
        apply(streams.sub_enable, settings.sub_enable);
        apply(streams.main.video_type, settings.main_video_type);
        apply(streams.main.width, settings.main_width);
        apply(streams.main.height, settings.main_height);
        apply(streams.main.framerate, settings.main_framerate);
        apply(streams.main.bitrate, settings.main_bitrate);
        apply(streams.main.iframe_interval, settings.main_iframe_interval);
        apply(streams.main.bitrate_control, settings.main_bitrate_control);
        apply(streams.sub.video_type, settings.sub_video_type);
        apply(streams.sub.width, settings.sub_width);
        apply(streams.sub.height, settings.sub_height);
        apply(streams.sub.framerate, settings.sub_framerate);
        apply(streams.sub.bitrate, settings.sub_bitrate);
        apply(streams.sub.iframe_interval, settings.sub_iframe_interval);
        apply(streams.sub.bitrate_control, settings.sub_bitrate_control);
    }

    std::mutex mutex_;
    std::array<camera_streams, kChannels> channels_;
};

KeptStreams& kept_streams() {
    static KeptStreams streams;
    return streams;
}

// The batch address changes not yet reported, by MAC address, answered in the order of their
// addresses (the changes come as separate messages, whose order of arrival is not kept).
class KeptAddressChanges {
  public:
    void add(std::span<const uint8_t> message) {
        const camera_batch_address_msg change = payload_as<camera_batch_address_msg>(message);
        std::lock_guard lock(mutex_);
        if (macs_.size() < kAddressResults)
            macs_.emplace(change.change.mac_addr,
                          strnlen(change.change.mac_addr, sizeof change.change.mac_addr));
    }
    std::vector<uint8_t> results() {
        camera_address_results results{};
        std::lock_guard lock(mutex_);
        results.count = static_cast<int32_t>(macs_.size());
        auto* entry = results.entries;
        for (const std::string& mac : macs_) {
            std::snprintf(entry->mac_addr, sizeof entry->mac_addr, "%s", mac.c_str());
            ++entry;
        }
        macs_.clear();
        return record_bytes(results);
    }

  private:
    std::mutex mutex_;
    std::set<std::string> macs_;
};

KeptAddressChanges& kept_address_changes() {
    static KeptAddressChanges changes;
    return changes;
}

const AnswerRows kCameraStreamAnswers{
    answer_built<camera_stream_set_msg>(
        [](std::span<const uint8_t> message) { return kept_streams().set(message); }),
    answer_built<camera_stream_query_msg>(
        [](std::span<const uint8_t> message) { return kept_streams().info(message); }),
    answer<camera_address_msg>(int32_words({0})),  // status 0: the camera took its address
    accept<camera_batch_address_msg>(
        [](std::span<const uint8_t> message) { kept_address_changes().add(message); }),
    answer_built<camera_address_results_msg>(
        [](std::span<const uint8_t>) { return kept_address_changes().results(); }),
};

}  // namespace
