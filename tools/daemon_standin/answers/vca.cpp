// Smart events (VCA): what each channel's camera keeps of its detection settings. A query
// answers the camera's record (its channel echoed; a camera never set has its detections off,
// sensitivity 50 and a 1920 x 1080 picture); a set stores the record the recorder sent (the
// camera keeps its own picture size) and answers status 0, or -1 for a channel outside 0..63.
#include <cstring>
#include <mutex>
#include <vector>

#include "tools/daemon_standin/answer_table.h"

namespace {

constexpr int32_t kChannels = 64;
constexpr int32_t kPictureWidth = 1920;
constexpr int32_t kPictureHeight = 1080;

int32_t channel_of(std::span<const uint8_t> payload) {
    int32_t channel = -1;
    if (payload.size() >= sizeof channel)
        std::memcpy(&channel, payload.data(), sizeof channel);
    return channel;
}

bool is_channel(int32_t channel) {
    return channel >= 0 && channel < kChannels;
}

// A camera's factory record of a kind, for a channel.
template <class Record>
Record factory_record(int32_t channel) {
    Record record{};
    if constexpr (requires { record.settings; }) {
        record.settings = factory_record<vca_settings_record>(channel);
    } else {
        record.channel = channel;
    }
    if constexpr (requires { record.sensitivity; })
        record.sensitivity = 50;
    if constexpr (requires { record.width; }) {
        record.width = kPictureWidth;
        record.height = kPictureHeight;
    }
    return record;
}

// The records of one kind the 64 cameras keep.
template <class Record>
class Kept {
  public:
    Kept() {
        for (int32_t channel = 0; channel < kChannels; ++channel)
            records_[channel] = factory_record<Record>(channel);
    }
    std::vector<uint8_t> answer(int32_t channel) {
        std::lock_guard lock(mutex_);
        return is_channel(channel) ? record_bytes(records_[channel])
                                   : record_bytes(factory_record<Record>(channel));
    }
    // The camera keeps its own picture size.
    bool store(int32_t channel, Record record) {
        if (!is_channel(channel))
            return false;
        std::lock_guard lock(mutex_);
        if constexpr (requires { record.width; }) {
            record.width = records_[channel].width;
            record.height = records_[channel].height;
        }
        records_[channel] = record;
        return true;
    }

  private:
    std::mutex mutex_;
    std::vector<Record> records_ = std::vector<Record>(kChannels);
};

// The records of one kind (named by the type of its query) the cameras keep.
template <class Record, int Kind>
Kept<Record>& kept() {
    static Kept<Record> records;
    return records;
}

template <class Query>
std::vector<uint8_t> query_answer(std::span<const uint8_t> payload) {
    return kept<typename Query::reply_record, Query::kFacts.type>().answer(channel_of(payload));
}

// A set stores the record under the kind of its query.
template <class Set, class Query>
std::vector<uint8_t> set_answer(std::span<const uint8_t> payload) {
    using Record = typename Query::reply_record;
    static_assert(sizeof(Set) == sizeof(Record));
    Set set = payload_as<Set>(payload);
    bool stored = kept<Record, Query::kFacts.type>().store(channel_of(payload),
                                                           static_cast<const Record&>(set));
    return int32_words({stored ? 0 : -1});
}

// Every camera supports the smart events, of type 1.
const vca_support_reply kSupport{0, 1, 1, {}};

const AnswerRows kVcaAnswers{
    answer_built<vca_entrance_query_msg>(query_answer<vca_entrance_query_msg>),
    answer_built<vca_exit_query_msg>(query_answer<vca_exit_query_msg>),
    answer_built<vca_motion_query_msg>(query_answer<vca_motion_query_msg>),
    answer_built<vca_tamper_query_msg>(query_answer<vca_tamper_query_msg>),
    answer_built<vca_line_query_msg>(query_answer<vca_line_query_msg>),
    answer_built<vca_loitering_query_msg>(query_answer<vca_loitering_query_msg>),
    answer_built<vca_human_query_msg>(query_answer<vca_human_query_msg>),
    answer_built<vca_people_query_msg>(query_answer<vca_people_query_msg>),
    answer_built<vca_leftremove_query_msg>(query_answer<vca_leftremove_query_msg>),
    answer_built<vca_settings_query_msg>(query_answer<vca_settings_query_msg>),
    answer_built<ipc_vca_line_query_msg>(query_answer<ipc_vca_line_query_msg>),
    answer_built<ipc_vca_settings_query_msg>(query_answer<ipc_vca_settings_query_msg>),
    answer<vca_support_query_msg>(record_bytes(kSupport)),
    answer_built<vca_entrance_set_msg>(set_answer<vca_entrance_set_msg, vca_entrance_query_msg>),
    answer_built<vca_exit_set_msg>(set_answer<vca_exit_set_msg, vca_exit_query_msg>),
    answer_built<vca_motion_set_msg>(set_answer<vca_motion_set_msg, vca_motion_query_msg>),
    answer_built<vca_tamper_set_msg>(set_answer<vca_tamper_set_msg, vca_tamper_query_msg>),
    answer_built<vca_line_set_msg>(set_answer<vca_line_set_msg, vca_line_query_msg>),
    answer_built<vca_loitering_set_msg>(set_answer<vca_loitering_set_msg, vca_loitering_query_msg>),
    answer_built<vca_human_set_msg>(set_answer<vca_human_set_msg, vca_human_query_msg>),
    answer_built<vca_people_set_msg>(set_answer<vca_people_set_msg, vca_people_query_msg>),
    answer_built<vca_leftremove_set_msg>(
        set_answer<vca_leftremove_set_msg, vca_leftremove_query_msg>),
    answer_built<vca_settings_set_msg>(set_answer<vca_settings_set_msg, vca_settings_query_msg>),
    answer_built<ipc_vca_line_set_msg>(set_answer<ipc_vca_line_set_msg, ipc_vca_line_query_msg>),
    answer_built<ipc_vca_settings_set_msg>(
        set_answer<ipc_vca_settings_set_msg, ipc_vca_settings_query_msg>),
    answer<vca_people_clear_msg>(int32_words({0})),
    accept<smart_event_changed_msg>(),
};

}  // namespace
