// Messages of alarm inputs and outputs: the recorder's own and those of its cameras.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"

// The settings of one recorder alarm input changed.
struct alarm_in_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1404, .name = "alarm input changed"};
    int32_t id;
};
static_assert(sizeof(alarm_in_changed_msg) == 4);

// The settings of one recorder alarm output changed.
struct alarm_out_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1405, .name = "alarm output changed"};
    int32_t id;
};
static_assert(sizeof(alarm_out_changed_msg) == 4);

// Switches a recorder alarm output (nothing is stored).
struct alarm_out_switch_msg {
    static constexpr MessageFacts kFacts{.type = 1409, .name = "switch an alarm output"};
    int32_t id;
    int32_t enable;
};
static_assert(sizeof(alarm_out_switch_msg) == 8);

// The settings of the masked recorder alarm inputs changed.
struct alarm_ins_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1415, .name = "alarm inputs changed"};
    uint64_t mask;
};
static_assert(sizeof(alarm_ins_changed_msg) == 8);

// The camera alarm inputs of the masked channels changed.
struct camera_alarm_ins_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1417, .name = "camera alarm inputs changed"};
    uint64_t mask;
};
static_assert(sizeof(camera_alarm_ins_changed_msg) == 8);

// The camera alarm outputs of the masked channels changed.
struct camera_alarm_outs_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1418, .name = "camera alarm outputs changed"};
    uint64_t mask;
};
static_assert(sizeof(camera_alarm_outs_changed_msg) == 8);

// One record of a camera's alarm-output state (reply 8296).
struct camera_alarm_out_state {
    int32_t channel;
    int32_t type[2];
    int32_t status[2];
    int32_t count;
};
static_assert(sizeof(camera_alarm_out_state) == 24);

// Asks for the alarm outputs of a channel's camera.
struct camera_alarm_out_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3296, .reply = 8296, .name = "query camera alarm outputs"};
    using reply_record = camera_alarm_out_state;
    int32_t channel;
};
static_assert(sizeof(camera_alarm_out_query_msg) == 4);

// One record of a camera's alarm-input state (reply 8298).
struct camera_alarm_in_state {
    int32_t channel;
    int32_t enable[4];
    int32_t type[4];
    int32_t status[4];
    int32_t count;
};
static_assert(sizeof(camera_alarm_in_state) == 56);

// Asks for the alarm inputs of a channel's camera: the channel, and 4 (the inputs asked for) in
// the last word.
struct camera_alarm_in_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3298, .reply = 8298, .name = "query camera alarm inputs"};
    using reply_record = camera_alarm_in_state;
    int32_t channel;
    int32_t reserved[12];
    int32_t inputs;
};
static_assert(sizeof(camera_alarm_in_query_msg) == 56);
static_assert(offsetof(camera_alarm_in_query_msg, inputs) == 52);

// The alarm-output settings of a camera, for the edited channel and its copy targets.
struct camera_alarm_out_settings_msg {
    static constexpr MessageFacts kFacts{.type = 3324, .name = "camera alarm output settings"};
    struct output {
        int32_t zero;
        int32_t index;
        int32_t type;
    };
    output outputs[2];
    int32_t count;
    int32_t zero;
    uint64_t mask;
};
static_assert(sizeof(camera_alarm_out_settings_msg) == 40);
static_assert(offsetof(camera_alarm_out_settings_msg, count) == 24);
static_assert(offsetof(camera_alarm_out_settings_msg, mask) == 32);

// The alarm-input settings of a camera, for the edited channel and its copy targets.
struct camera_alarm_in_settings_msg {
    static constexpr MessageFacts kFacts{.type = 3325, .name = "camera alarm input settings"};
    struct input {
        int32_t zero;
        int32_t enable;
        int32_t index;
        int32_t type;
    };
    input inputs[4];
    int32_t count;
    int32_t zero;
    uint64_t mask;
};
static_assert(sizeof(camera_alarm_in_settings_msg) == 80);
static_assert(offsetof(camera_alarm_in_settings_msg, count) == 64);
static_assert(offsetof(camera_alarm_in_settings_msg, mask) == 72);

// Switches an alarm output of a channel's camera.
struct camera_alarm_out_switch_msg {
    static constexpr MessageFacts kFacts{.type = 3352, .name = "switch a camera alarm output"};
    int32_t channel;
    int32_t alarm_id;
    int32_t state;
};
static_assert(sizeof(camera_alarm_out_switch_msg) == 12);

using alarm_messages =
    MessageList<alarm_in_changed_msg, alarm_out_changed_msg, alarm_out_switch_msg,
                alarm_ins_changed_msg, camera_alarm_ins_changed_msg, camera_alarm_outs_changed_msg,
                camera_alarm_out_query_msg, camera_alarm_in_query_msg,
                camera_alarm_out_settings_msg, camera_alarm_in_settings_msg,
                camera_alarm_out_switch_msg>;
