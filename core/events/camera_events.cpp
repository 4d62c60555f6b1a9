#include "core/events/camera_events.h"

// A group's PTZ moves are a list of their own (event type 20), no warning light.
const EventFamily kPeopleCountActions{
    {&qvdb::kPeopleCountEffectiveSchedule, &qvdb::kPeopleCountAudibleSchedule,
     &qvdb::kPeopleCountEmailSchedule, &qvdb::kPeopleCountPtzSchedule,
     &qvdb::kPeopleCountWhiteledSchedule, nullptr, &qvdb::kPeopleCountHttpSchedule,
     &qvdb::kPeopleCountWhiteled, nullptr, &qvdb::kPeopleCountHttpParams},
    false,
    &qvdb::kPeopleCountPtz};

// A POS terminal keeps its effective schedule, white-LED and HTTP-notification parameters.
const EventFamily kPosActions{{&qvdb::kPosSchedule, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, &qvdb::kPosWhiteledParams, nullptr, &qvdb::kPosHttpParams},
                              false,
                              nullptr};

// Face detection keeps four schedules; its HTTP notification is part of its own record.
const EventFamily kFaceActions{
    {&qvdb::kFaceEffectiveSchedule, &qvdb::kFaceAudibleSchedule, &qvdb::kFaceEmailSchedule,
     &qvdb::kFacePtzSchedule, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    false,
    nullptr};

EventSource people_count_source(int32_t group) {
    return {&kPeopleCountActions, group, 0, kPtzEventPeopleCount};
}

EventSource pos_source(int32_t terminal) {
    return {&kPosActions, terminal, 0, 0};
}

EventSource face_source(int32_t channel) {
    return {&kFaceActions, channel, 0, 0};
}
