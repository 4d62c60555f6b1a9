// Video analytics and events: motion detection, the motion dialog and its copies, video loss.
#include <cstring>

#include "tools/daemon_standin/answer_table.h"

namespace {

// The camera's live motion map: a camera of the asked channel with motion detection on, a grid
// of "0" cells with one row of "1" cells, sensitivity 50.
std::vector<uint8_t> motion_map_of(std::span<const uint8_t> query) {
    motion_map_reply map{};
    if (query.size() >= sizeof(int32_t))
        std::memcpy(&map.channel, query.data(), sizeof map.channel);
    map.enable = 1;
    std::memset(map.map, '0', 22 * 4);
    std::memset(map.map + 22, '1', 22);
    map.sensitivity = 50;
    map.result = 0;
    return record_bytes(map);
}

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
};

}  // namespace
