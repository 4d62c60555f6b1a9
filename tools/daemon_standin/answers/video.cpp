// Video analytics and events: motion detection, the motion dialog and its copies, video loss.
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "tools/daemon_standin/answer_table.h"

namespace {

// The camera's live motion map: a camera of the asked channel with motion detection on, a grid
// of "0" cells with one row of "1" cells, sensitivity 50.
std::vector<uint8_t> motion_map_of(std::span<const uint8_t> query) {
    motion_map_reply map{};
    // A query shorter than four bytes leaves channel 0 from the value-initialized reply, not -1 as
    // asked_channel would give.
    if (query.size() >= sizeof(int32_t))
        std::memcpy(&map.channel, query.data(), sizeof map.channel);
    map.enable = 1;
    // Bytes 0..87 become '0', then bytes 22..43 become '1', so with 22-cell rows the second row is
    // all ones. Any bytes past the 88th keep their zero.
    std::memset(map.map, '0', 22 * 4);
    std::memset(map.map + 22, '1', 22);
    map.sensitivity = 50;
    map.result = 0;
    return record_bytes(map);
}

// What the cameras of the 64 channels hold: their own OSD and their privacy masks, as the
// recorder last set them (a camera never set shows its channel name and one mask).
class CameraPictures {
  public:
    // osd indexes the array unchecked: the channel must lie in 0..kChannelListEntries-1.
    // camera_osd_of ensures this through asked_channel. A copy is returned, so the caller reads it
    // after the lock is released.
    camera_osd_config osd(int32_t channel) {
        std::lock_guard lock(mutex_);
        return osd_[channel];
    }
    void set_osd(const camera_osd_config& config) {
        std::lock_guard lock(mutex_);
        // config.channel indexes the array unchecked; set_camera_osd range-checks it before
        // calling.
        osd_[config.channel] = config;
    }
    camera_privacy_masks masks(int32_t channel) {
        std::lock_guard lock(mutex_);
        return masks_[channel];
    }
    // channels holds one character per channel, and only entries equal to '1' are updated.
    // Example: "0100…" changes channel 1 alone. Each marked channel gets the same enable, count,
    // area and mosaic values. id, sdk_version, color_list and max_mask_sum keep their construction
    // values.
    void set_masks(const privacy_mask_set_msg& message) {
        std::lock_guard lock(mutex_);
        for (int32_t channel = 0; channel < kChannelListEntries; ++channel) {
            if (message.channels[channel] != '1')
                continue;
            camera_privacy_masks& masks = masks_[channel];
            masks.enable = message.enable;
            masks.num = message.num;
            masks.area_enable = message.area_mask_enable;
            masks.mosaic_num = message.mosaic_num;
            std::memcpy(masks.areas, message.areas, sizeof masks.areas);
        }
    }

    // Names are 1-based, so channel 0 shows "IPC1". The two memcpy lengths, 8 and 12, are the
    // texts' characters plus their terminating zero.
    CameraPictures() {
        for (int32_t channel = 0; channel < kChannelListEntries; ++channel) {
            camera_osd_config& osd = osd_[channel];
            osd.channel = channel;
            osd.enable_text = 1;
            std::snprintf(osd.text_name, sizeof osd.text_name, "IPC%d", channel + 1);
            osd.enable_date = 1;
            osd.dateformat = 2;
            camera_privacy_masks& masks = masks_[channel];
            masks.id = channel;
            masks.enable = 1;
            masks.num = 1;
            std::memcpy(masks.sdk_version, "SDK 2.1", 8);
            masks.max_ptz_zoom_ratio = 30;
            std::memcpy(masks.color_list, "white,black", 12);
            masks.areas[0] = camera_mask_area{0, 1, 10, 20, 100, 50, 1, 1, "mask0"};
            masks.color_support = 1;
            masks.max_mask_sum = 4;
        }
    }

  private:
    // One mutex guards both arrays, so an OSD read and a mask update never run at once.
    std::mutex mutex_;
    std::array<camera_osd_config, kChannelListEntries> osd_{};
    std::array<camera_privacy_masks, kChannelListEntries> masks_{};
};

CameraPictures& cameras() {
    // A function-local static is built on first use, and C++11 makes that construction
    // thread-safe.
    static CameraPictures pictures;
    return pictures;
}

// The channel a query names, or -1 outside 0..63.
int32_t asked_channel(std::span<const uint8_t> query) {
    int32_t channel = -1;
    if (query.size() >= sizeof channel)
        std::memcpy(&channel, query.data(), sizeof channel);
    // A short query and a negative or too-large channel both give -1, and every caller below
    // treats -1 as "no such camera".
    return channel >= 0 && channel < kChannelListEntries ? channel : -1;
}

// A camera of a channel outside 0..63 is offline (channel -1).
std::vector<uint8_t> camera_osd_of(std::span<const uint8_t> query) {
    int32_t channel = asked_channel(query);
    camera_osd_config offline{};
    offline.channel = -1;
    // The offline record is built even for a valid channel; only the choice below decides which
    // record is answered.
    return record_bytes(channel < 0 ? offline : cameras().osd(channel));
}

std::vector<uint8_t> set_camera_osd(std::span<const uint8_t> message) {
    // Out-of-range channels answer the word -1 and change nothing; valid ones are stored and
    // answer 0.
    auto set = payload_as<osd_config_set_msg>(message);
    if (set.config.channel < 0 || set.config.channel >= kChannelListEntries)
        return int32_words({-1});
    cameras().set_osd(set.config);
    return int32_words({0});
}

std::vector<uint8_t> camera_masks_of(std::span<const uint8_t> query) {
    int32_t channel = asked_channel(query);
    // For an unknown channel the answer is an empty payload, not a record with channel -1 as the
    // OSD query gives.
    return channel < 0 ? std::vector<uint8_t>{} : record_bytes(cameras().masks(channel));
}

// The fisheye modes of each channel's camera, as last set (mount 1, display 2, correct 0 before).
class FisheyeModes {
  public:
    fisheye_mode of(int32_t channel) {
        std::lock_guard lock(mutex_);
        auto found = modes_.find(channel);
        // The map holds only channels that were set. Others answer a default built on the fly,
        // which is not inserted.
        return found != modes_.end() ? found->second : fisheye_mode{channel, 1, 2, 0, 0};
    }
    void set(const fisheye_mode& mode) {
        std::lock_guard lock(mutex_);
        // The fifth field is forced to 0 whatever the message carried. fisheye_mode_of puts -1
        // there for an invalid channel, so it serves as the result.
        modes_[mode.channel] =
            fisheye_mode{mode.channel, mode.mount, mode.display, mode.correct, 0};
    }

  private:
    std::mutex mutex_;
    std::map<int32_t, fisheye_mode> modes_;
};

FisheyeModes& fisheye_modes() {
    static FisheyeModes modes;
    return modes;
}

// A camera outside 0..63 answers result -1.
std::vector<uint8_t> fisheye_mode_of(std::span<const uint8_t> query) {
    int32_t channel = asked_channel(query);
    return record_bytes(channel < 0 ? fisheye_mode{-1, 0, 0, 0, -1} : fisheye_modes().of(channel));
}

std::vector<uint8_t> set_fisheye_mode(std::span<const uint8_t> message) {
    fisheye_mode mode = payload_as<fisheye_mode_set_msg>(message).mode;
    // The range check keeps the map's keys within 0..kChannelListEntries-1.
    if (mode.channel < 0 || mode.channel >= kChannelListEntries)
        return int32_words({-1});
    fisheye_modes().set(mode);
    return int32_words({0});
}

// A camera's alarm input and audio alarm: on, type 1, triggering its own channel.
template <typename Reply>
std::vector<uint8_t> camera_alarm_of(std::span<const uint8_t> query) {
    Reply reply{};
    reply.channel = asked_channel(query);
    reply.enable = 1;
    reply.type = 1;
    reply.tri_actions = 3;
    // Only the first kChannelListEntries trigger characters are set to '0'. Example: channel 5
    // then gets '1' at index 5. Channel -1 keeps all zeros, and the reply echoes channel -1.
    std::memset(reply.tri_channels, '0', kChannelListEntries);
    if (reply.channel >= 0)
        reply.tri_channels[reply.channel] = '1';
    return record_bytes(reply);
}

// accept rows send no reply, though some run an action. answer rows send a fixed payload, and
// answer_built rows build theirs from each message.
const AnswerRows kVideoAnswers{
    accept<motion_changed_msg>(),
    accept<motion_map_set_msg>(),
    answer_built<motion_map_query_msg>(motion_map_of),
    accept<smart_motion_switch_msg>(),
    accept<smart_motion_schedule_msg>(),
    accept<smart_motion_schedule_copy_msg>(),
    accept<motion_dialog_msg>(),
    accept<motion_copy_msg>(),
    accept<video_loss_changed_msg>(),
    accept<video_loss_channel_changed_msg>(),
    answer_built<camera_io_query_msg>(camera_alarm_of<camera_io_reply>),
    answer_built<camera_volume_query_msg>(camera_alarm_of<camera_volume_reply>),
    accept<camera_io_set_msg>(),
    accept<camera_volume_set_msg>(),
    accept<exceptions_changed_msg>(),
    accept<exception_http_changed_msg>(),
    accept<osd_changed_msg>(),
    answer_built<osd_config_query_msg>(camera_osd_of),
    answer_built<osd_config_set_msg>(set_camera_osd),
    accept<privacy_mask_set_msg>([](std::span<const uint8_t> message) {
        // The mask set is accepted without a reply, but its masks are stored, so a later
        // privacy_mask_query for those channels answers them.
        cameras().set_masks(payload_as<privacy_mask_set_msg>(message));
    }),
    answer_built<privacy_mask_query_msg>(camera_masks_of),
    answer<ipc_model_type_msg>(int32_words({1})),
    accept<privacy_mask_delete_msg>(),
    answer<privacy_edit_msg>(int32_words({0})),
    accept<snapshot_params_changed_msg>(),
    accept<snapshot_schedule_changed_msg>(),
    accept<snapshot_switch_msg>(),
    answer_built<fisheye_mode_query_msg>(fisheye_mode_of),
    answer_built<fisheye_mode_set_msg>(set_fisheye_mode),
    answer<fisheye_probe_msg>(record_bytes(fisheye_probe_reply{1, 2, 1, 3, 2})),
    answer<fisheye_apply_msg>(int32_words({0})),
};

}  // namespace
