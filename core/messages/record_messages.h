// Messages of recording schedules and holidays.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"

// The holiday list changed.
struct holidays_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 1401, .name = "holidays changed", .no_payload = true};
};

// Channels whose recording mode changed (bit n: channel n).
struct record_mode_mask_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1413, .name = "recording modes changed"};
    uint64_t channels;
};
static_assert(sizeof(record_mode_mask_changed_msg) == 8);

// Channels a recording schedule was copied to.
struct record_schedule_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1411, .name = "recording schedules changed"};
    uint64_t channels;
};
static_assert(sizeof(record_schedule_changed_msg) == 8);

// One channel's recording mode changed (one message per channel).
struct record_mode_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1407, .name = "recording mode changed"};
    int32_t channel;
};
static_assert(sizeof(record_mode_changed_msg) == 4);

// Channels whose recording parameters changed, in request order (unused entries 0).
struct record_params_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1310, .name = "recording parameters changed"};
    int32_t channels[64];
    int32_t count;
};
static_assert(sizeof(record_params_changed_msg) == 260);

// The daemon's answer to an ANR change: a result per channel (0: done).
struct anr_result_record {
    int32_t channels[64];
    int32_t results[64];
    int32_t count;
    int32_t flag;  // non-zero when some change failed
};
static_assert(sizeof(anr_result_record) == 520);
static_assert(offsetof(anr_result_record, count) == 512);

// Turns the cameras' ANR (recording on the camera while the recorder is unreachable) on or off
// on the listed channels.
struct anr_change_msg {
    static constexpr MessageFacts kFacts{.type = 2285, .reply = 7285, .name = "change ANR"};
    using reply_record = anr_result_record;
    int32_t channels[64];
    int32_t count;
    int32_t anr;
};
static_assert(sizeof(anr_change_msg) == 264);

// Whether the channel's camera supports recording as the daemon sees it.
struct record_support_record {
    int32_t channel;
    int32_t support;
};
static_assert(sizeof(record_support_record) == 8);

struct record_support_msg {
    static constexpr MessageFacts kFacts{.type = 2286, .reply = 7286, .name = "recording support"};
    using reply_record = record_support_record;
    int32_t channel;
};
static_assert(sizeof(record_support_msg) == 4);

// The streams the recorder can record, primary and secondary (size entries of each).
struct record_streams_record {
    int32_t primary[64];
    int32_t secondary[64];
    int32_t size;
};
static_assert(sizeof(record_streams_record) == 516);

struct record_streams_msg {
    static constexpr MessageFacts kFacts{
        .type = 3218, .reply = 8218, .name = "recording streams", .no_payload = true};
    using reply_record = record_streams_record;
};

using record_messages =
    MessageList<holidays_changed_msg, record_mode_mask_changed_msg, record_schedule_changed_msg,
                record_mode_changed_msg, record_params_changed_msg, anr_change_msg,
                record_support_msg, record_streams_msg>;
