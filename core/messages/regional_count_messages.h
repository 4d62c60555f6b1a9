// Messages of regional people counting: a camera's counting regions, asked for and set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"
#include "platform/qvdb/records/actions.h"

inline constexpr int kCountingRegionCount = 4;

// One counting region of a camera: its polygon and its stay thresholds.
struct counting_region {
    int32_t enable;
    char polygon_x[64];
    char polygon_y[64];
    int32_t max_stay_enable;
    int32_t max_stay_value;
    int32_t min_stay_enable;
    int32_t min_stay_value;
    int32_t max_stay_time_enable;
    int32_t max_stay_time_value;
};
static_assert(sizeof(counting_region) == 156);

// A camera's regional counting settings (reply 6220; the payload of 1221), with its effective
// schedule in the camera's form.
struct regional_count_record {
    int32_t result;  // in replies
    int32_t chnid;
    int32_t sensitivity;
    int32_t min_obj_x;
    int32_t min_obj_y;
    int32_t min_obj_width;
    int32_t min_obj_height;
    int32_t max_obj_x;
    int32_t max_obj_y;
    int32_t max_obj_width;
    int32_t max_obj_height;
    counting_region regions[kCountingRegionCount];
    uint8_t reserved[68];
    schedule_record effective;
};
static_assert(sizeof(regional_count_record) == 28448);
static_assert(offsetof(regional_count_record, regions) == 44);
static_assert(offsetof(regional_count_record, effective) == 736);

// Asks a channel's camera for its counting regions.
struct regional_count_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 1220, .reply = 6220, .name = "camera counting regions"};
    using reply_record = regional_count_record;
    int32_t channel;
};
static_assert(sizeof(regional_count_query_msg) == 4);

// Sets a camera's counting regions; the reply is one int32 result.
struct regional_count_set_msg {
    static constexpr MessageFacts kFacts{
        .type = 1221, .reply = 6221, .name = "set camera counting regions"};
    regional_count_record record;
};
static_assert(sizeof(regional_count_set_msg) == 28448);

using regional_count_messages = MessageList<regional_count_query_msg, regional_count_set_msg>;
