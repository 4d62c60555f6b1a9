// The record area's messages: the recording notices are recorded, the ANR change succeeds on
// every listed channel, every camera supports recording, and both stream lists offer the main
// and the sub stream.
#include <algorithm>
#include <cstring>

#include "tools/daemon_standin/answer_table.h"

namespace {

template <typename Message>
Message payload_as(std::span<const uint8_t> payload) {
    Message message{};
    std::memcpy(&message, payload.data(), std::min(payload.size(), sizeof message));
    return message;
}

// Echoes the request's channels and count, each with result 0.
std::vector<uint8_t> anr_results(std::span<const uint8_t> payload) {
    const auto request = payload_as<anr_change_msg>(payload);
    anr_result_record result{};
    std::memcpy(result.channels, request.channels, sizeof result.channels);
    result.count = request.count;
    return record_bytes(result);
}

std::vector<uint8_t> record_support(std::span<const uint8_t> payload) {
    return record_bytes(record_support_record{payload_as<record_support_msg>(payload).channel, 1});
}

std::vector<uint8_t> record_streams() {
    record_streams_record streams{};
    streams.primary[1] = 1;
    streams.secondary[1] = 1;
    streams.size = 2;
    return record_bytes(streams);
}

const AnswerRows kRecordAnswers{
    accept<holidays_changed_msg>(),
    accept<record_mode_mask_changed_msg>(),
    accept<record_schedule_changed_msg>(),
    accept<record_mode_changed_msg>(),
    accept<record_params_changed_msg>(),
    answer_built<anr_change_msg>(anr_results),
    answer_built<record_support_msg>(record_support),
    answer<record_streams_msg>(record_streams()),
};

}  // namespace
