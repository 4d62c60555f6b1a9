// Alarm inputs and outputs: the recorder's and those of its cameras.
#include <cstring>

#include "tools/daemon_standin/answer_table.h"

namespace {

int32_t asked_channel(std::span<const uint8_t> query) {
    int32_t channel = 0;
    if (query.size() >= sizeof channel)
        std::memcpy(&channel, query.data(), sizeof channel);
    return channel;
}

// A camera with one alarm output (normally open, idle); the second is listed off.
std::vector<uint8_t> camera_alarm_outputs_of(std::span<const uint8_t> query) {
    camera_alarm_out_state state{};
    state.channel = asked_channel(query);
    state.type[0] = 0;
    state.status[0] = 0;
    state.count = 1;
    return record_bytes(state);
}

// A camera with two alarm inputs: input 0 enabled and idle, input 1 enabled, normally closed and
// alarming.
std::vector<uint8_t> camera_alarm_inputs_of(std::span<const uint8_t> query) {
    camera_alarm_in_state state{};
    state.channel = asked_channel(query);
    state.enable[0] = 1;
    state.enable[1] = 1;
    state.type[1] = 1;
    state.status[1] = 1;
    state.count = 2;
    return record_bytes(state);
}

const AnswerRows kAlarmAnswers{
    accept<alarm_in_changed_msg>(),
    accept<alarm_out_changed_msg>(),
    accept<alarm_out_switch_msg>(),
    accept<alarm_ins_changed_msg>(),
    accept<camera_alarm_ins_changed_msg>(),
    accept<camera_alarm_outs_changed_msg>(),
    answer_built<camera_alarm_out_query_msg>(camera_alarm_outputs_of),
    answer_built<camera_alarm_in_query_msg>(camera_alarm_inputs_of),
    accept<camera_alarm_out_settings_msg>(),
    accept<camera_alarm_in_settings_msg>(),
    accept<camera_alarm_out_switch_msg>(),
};

}  // namespace
