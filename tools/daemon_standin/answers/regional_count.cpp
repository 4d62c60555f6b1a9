// Regional people counting. The stand-in keeps each channel's counting settings as its camera
// would: a camera starts with sensitivity 50, its whole picture as object limits and region 0
// enabled over the whole picture; a setting (1221) replaces them, and the query (1220) answers
// what the channel's camera holds, its channel echoed.
#include <array>
#include <cstdio>
#include <memory>
#include <mutex>

#include "tools/daemon_standin/answer_table.h"

namespace {

constexpr int kChannels = 64;

regional_count_record factory_settings(int32_t channel) {
    regional_count_record record{};
    record.chnid = channel;
    record.sensitivity = 50;
    record.max_obj_width = 100;
    record.max_obj_height = 100;
    record.regions[0].enable = 1;
    std::snprintf(record.regions[0].polygon_x, sizeof record.regions[0].polygon_x, "0,100,100,0");
    std::snprintf(record.regions[0].polygon_y, sizeof record.regions[0].polygon_y, "0,0,100,100");
    return record;
}

class KeptCounting {
  public:
    std::vector<uint8_t> settings_of(std::span<const uint8_t> message) {
        const int32_t channel = payload_as<regional_count_query_msg>(message).channel;
        auto record = std::make_unique<regional_count_record>();
        if (channel < 0 || channel >= kChannels) {
            record->result = -1;
            record->chnid = channel;
            return record_bytes(*record);
        }
        std::lock_guard lock(mutex_);
        *record = cameras_[channel] ? *cameras_[channel] : factory_settings(channel);
        record->result = 0;
        return record_bytes(*record);
    }

    std::vector<uint8_t> set(std::span<const uint8_t> message) {
        auto wanted =
            std::make_unique<regional_count_set_msg>(payload_as<regional_count_set_msg>(message));
        const int32_t channel = wanted->record.chnid;
        if (channel < 0 || channel >= kChannels)
            return int32_words({-1});
        std::lock_guard lock(mutex_);
        cameras_[channel] = std::make_unique<regional_count_record>(wanted->record);
        return int32_words({0});
    }

  private:
    std::mutex mutex_;
    std::array<std::unique_ptr<regional_count_record>, kChannels> cameras_;
};

KeptCounting& kept_counting() {
    static KeptCounting counting;
    return counting;
}

const AnswerRows kRegionalCountAnswers{
    answer_built<regional_count_query_msg>(
        [](std::span<const uint8_t> message) { return kept_counting().settings_of(message); }),
    answer_built<regional_count_set_msg>(
        [](std::span<const uint8_t> message) { return kept_counting().set(message); }),
};

}  // namespace
