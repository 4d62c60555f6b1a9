// Number-plate recognition: the cameras' recognition settings and plate-format wildcards as the
// recorder last set them, their support and zoom state.
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "tools/daemon_standin/answer_table.h"

namespace {

// The channel a query or a set names, or -1 outside 0..63.
int32_t named_channel(std::span<const uint8_t> payload) {
    // Starts at -1 so a payload shorter than four bytes names no channel. A channel at or past
    // kAnprRegions also becomes -1, which keeps every accepted value a valid index into the
    // per-channel arrays below.
    int32_t channel = -1;
    if (payload.size() >= sizeof channel)
        std::memcpy(&channel, payload.data(), sizeof channel);
    return channel >= 0 && channel < kAnprRegions ? channel : -1;
}

// A camera's settings before the recorder sets them. Some texts fill their whole field without a
// NUL, as a camera may send them.
anpr_settings first_settings(int32_t channel) {
    // Value-initialised, so every field not set here is zero.
    anpr_settings s{};
    s.chnid = channel;
    s.enable = 1;
    s.resolution_width = 1920;
    s.resolution_height = 1080;
    s.area_width = 1920;
    s.area_height = 1080;
    s.post_tcp_port = 8080;
    std::memcpy(s.post_http_user, "admin", 6);
    std::memcpy(s.post_http_password, "plate-post", 11);
    // The whole URL field is filled with 'u' and only its start is overwritten with the scheme, so
    // the field holds no terminating NUL.
    std::memset(s.post_http_url, 'u', sizeof s.post_http_url);
    std::memcpy(s.post_http_url, "http://", 7);
    s.confidence = 80;
    std::memcpy(s.region[0], "Gate", 5);
    // The second region name fills its field with 'R' and has no terminating NUL.
    std::memset(s.region[1], 'R', sizeof s.region[1]);
    std::memcpy(s.cur_area, "Gate", 5);
    s.roi[0] = anpr_roi{"lane", 10, 20, 300, 400};
    s.preset[1][2] = anpr_roi{"preset12", 1, 2, 3, 4};
    s.night_mode_level = 2;
    s.json_support = 1;
    s.normal_polygons[0] = anpr_polygon{"zone", "1,2,3", "4,5,6"};
    s.ai_type = 11;
    return s;
}

anpr_wildcards first_wildcards(int32_t channel) {
    anpr_wildcards w{};
    w.chnid = channel;
    w.filter = 1;
    w.table.enable[0] = 1;
    w.table.cr_count[0] = 7;
    // Eight bytes copy the seven format characters and their NUL.
    std::memcpy(w.table.format[0], "AAA9999", 8);
    // This format entry fills its field with '9' and has no terminating NUL.
    std::memset(w.table.format[8], '9', sizeof w.table.format[8]);
    w.max_plate_char_num = 10;
    return w;
}

// What the cameras of the 64 channels hold.
class PlateCameras {
  public:
    // Each channel starts from its own first settings and wildcards, with chnid equal to its
    // index.
    PlateCameras() {
        for (int32_t channel = 0; channel < kAnprRegions; ++channel) {
            settings_[channel] = first_settings(channel);
            wildcards_[channel] = first_wildcards(channel);
        }
    }
    anpr_settings settings(int32_t channel) {
        // Returns a copy taken under the lock, so a set running on another connection's thread
        // cannot change the record while it is copied.
        std::lock_guard lock(mutex_);
        return settings_[channel];
    }
    void set_settings(const anpr_settings& settings) {
        std::lock_guard lock(mutex_);
        // The record's own chnid is used as the index with no check here. The caller must have
        // made sure it lies in 0..kAnprRegions-1.
        settings_[settings.chnid] = settings;
    }
    anpr_wildcards wildcards(int32_t channel) {
        std::lock_guard lock(mutex_);
        return wildcards_[channel];
    }
    void set_wildcards(const anpr_wildcards& wildcards) {
        std::lock_guard lock(mutex_);
        wildcards_[wildcards.chnid] = wildcards;
    }

  private:
    std::mutex mutex_;
    std::array<anpr_settings, kAnprRegions> settings_{};
    std::array<anpr_wildcards, kAnprRegions> wildcards_{};
};

// Built on first use, so every channel's first records are made the first time any plate handler
// runs.
PlateCameras& plate_cameras() {
    static PlateCameras cameras;
    return cameras;
}

// A camera outside 0..63 is offline: no record.
std::vector<uint8_t> settings_of(std::span<const uint8_t> query) {
    int32_t channel = named_channel(query);
    // An empty payload stands for the offline camera.
    return channel < 0 ? std::vector<uint8_t>{} : record_bytes(plate_cameras().settings(channel));
}

std::vector<uint8_t> set_settings(std::span<const uint8_t> message) {
    // The message is copied before the check, and a payload shorter than the message reads as
    // zeros past its end.
    anpr_settings settings = payload_as<anpr_settings_set_msg>(message).settings;
    if (named_channel(message) < 0)
        return int32_words({-1});
    plate_cameras().set_settings(settings);
    // Status 0 after storing; the next settings_of for that channel answers this record.
    return int32_words({0});
}

std::vector<uint8_t> wildcards_of(std::span<const uint8_t> query) {
    int32_t channel = named_channel(query);
    return channel < 0 ? std::vector<uint8_t>{} : record_bytes(plate_cameras().wildcards(channel));
}

std::vector<uint8_t> set_wildcards(std::span<const uint8_t> message) {
    anpr_wildcards wildcards = payload_as<anpr_wildcards_set_msg>(message).wildcards;
    if (named_channel(message) < 0)
        return int32_words({-1});
    plate_cameras().set_wildcards(wildcards);
    return int32_words({0});
}

// Every camera recognises plates (support 1, version 2); cameras outside 0..63 do not.
std::vector<uint8_t> support_of(std::span<const uint8_t> query) {
    int32_t channel = named_channel(query);
    // Example: channel 5 answers {5, 1, 2}; channel 70 answers {-1, 0, 0}.
    return record_bytes(channel < 0 ? anpr_support{-1, 0, 0} : anpr_support{channel, 1, 2});
}

// A camera at rest (state 0) at zoom 1.
std::vector<uint8_t> zoom_state_of(std::span<const uint8_t> query) {
    // Echoes the named channel even when it is -1 (out of range), rather than answering an empty
    // payload as the other queries do.
    return record_bytes(ipc_zoom_state{named_channel(query), 0, 1});
}

// Six of the rows build their answers from the kept cameras; only anpr_actions_changed is recorded
// without an answer.
const AnswerRows kAnprAnswers{
    answer_built<anpr_settings_query_msg>(settings_of),
    answer_built<anpr_settings_set_msg>(set_settings),
    answer_built<anpr_support_query_msg>(support_of),
    answer_built<ipc_zoom_state_query_msg>(zoom_state_of),
    answer_built<anpr_wildcards_query_msg>(wildcards_of),
    answer_built<anpr_wildcards_set_msg>(set_wildcards),
    accept<anpr_actions_changed_msg>(),
};

}  // namespace
