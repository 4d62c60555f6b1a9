// Messages of video analytics and events: motion detection, its dialog and its copies, the
// video-loss actions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"

inline constexpr int kMotionTableBytes = 300;  // the motion grid as the cameras take it
inline constexpr int kChannelListEntries = 64;

// The motion settings of a channel changed.
struct motion_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1403, .name = "motion changed"};
    int32_t channel;
};
static_assert(sizeof(motion_changed_msg) == 4);

// Sets a camera's motion grid and sensitivity.
struct motion_map_set_msg {
    static constexpr MessageFacts kFacts{.type = 3207, .name = "set the motion map"};
    int32_t zero;
    char table[kMotionTableBytes];
    int32_t sensitivity;
    int32_t channel;
    uint8_t reserved[28];
};
static_assert(sizeof(motion_map_set_msg) == 340);
static_assert(offsetof(motion_map_set_msg, sensitivity) == 304);

// One record of the camera's live motion map (reply 8206).
struct motion_map_reply {
    int32_t enable;
    char map[kMotionTableBytes];
    int32_t sensitivity;
    int32_t channel;
    int32_t result;
    int32_t model_type;
    int32_t fish_display;
    int32_t fish_transfer;
    int32_t fish_install;
    int32_t ai_enable;
    int32_t reserved;
};
static_assert(sizeof(motion_map_reply) == 340);
static_assert(offsetof(motion_map_reply, ai_enable) == 332);

// Asks for a camera's live motion map.
struct motion_map_query_msg {
    static constexpr MessageFacts kFacts{
        .type = 3206, .reply = 8206, .name = "query the motion map"};
    using reply_record = motion_map_reply;
    int32_t channel;
};
static_assert(sizeof(motion_map_query_msg) == 4);

// Smart motion on or off for a channel (and the channels of the list).
struct smart_motion_switch_msg {
    static constexpr MessageFacts kFacts{.type = 3212, .name = "smart motion switch"};
    int32_t channel;
    int32_t enable;
    int32_t list[kChannelListEntries];
    int32_t count;
};
static_assert(sizeof(smart_motion_switch_msg) == 268);

// One day of the smart-motion schedule: four time slots {start hour, start minute, end hour,
// end minute}.
struct smart_motion_day {
    uint8_t reserved[64];
    int32_t day;
    int32_t enable;
    int32_t slots[4][4];
};
static_assert(sizeof(smart_motion_day) == 136);

// The smart-motion schedule of a channel (3209) or of the copy targets (3252): days 0 to 6.
struct smart_motion_schedule {
    int32_t channel;
    smart_motion_day days[7];
    int32_t list[kChannelListEntries];
    int32_t count;
};
static_assert(sizeof(smart_motion_schedule) == 1216);
static_assert(offsetof(smart_motion_schedule, list) == 956);

struct smart_motion_schedule_msg : smart_motion_schedule {
    static constexpr MessageFacts kFacts{.type = 3209, .name = "smart motion schedule"};
};
struct smart_motion_schedule_copy_msg : smart_motion_schedule {
    static constexpr MessageFacts kFacts{.type = 3252, .name = "smart motion schedule copy"};
};
static_assert(sizeof(smart_motion_schedule_msg) == 1216);
static_assert(sizeof(smart_motion_schedule_copy_msg) == 1216);

// The camera-side values of a saved motion dialog and the channels it is copied to.
struct motion_dialog_msg {
    static constexpr MessageFacts kFacts{.type = 3251, .name = "motion dialog"};
    char table[kMotionTableBytes];
    int32_t sensitivity;
    int32_t channel;
    int32_t smart_motion;
    int32_t list[kChannelListEntries];
    int32_t count;
    int32_t enable_ai;
    int32_t detection;
};
static_assert(sizeof(motion_dialog_msg) == 580);
static_assert(offsetof(motion_dialog_msg, list) == 312);

// The channels a motion dialog was copied to.
struct motion_copy_msg {
    static constexpr MessageFacts kFacts{.type = 1410, .name = "motion copied"};
    uint64_t mask;
};
static_assert(sizeof(motion_copy_msg) == 8);

// The video-loss settings of the masked channels changed.
struct video_loss_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1414, .name = "video loss changed"};
    uint64_t mask;
};
static_assert(sizeof(video_loss_changed_msg) == 8);

using video_messages =
    MessageList<motion_changed_msg, motion_map_set_msg, motion_map_query_msg,
                smart_motion_switch_msg, smart_motion_schedule_msg, smart_motion_schedule_copy_msg,
                motion_dialog_msg, motion_copy_msg, video_loss_changed_msg>;
