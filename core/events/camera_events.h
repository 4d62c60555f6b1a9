// The event sources of the camera pages kept in the configuration: a people-counting group
// (0..8), a POS terminal (0..7) and the face detection of a channel. Their dialogs are read,
// saved and answered by the event-action layer (event_actions.h) like those of motion.
#pragma once

#include "core/events/event_actions.h"

extern const EventFamily kPeopleCountActions;
extern const EventFamily kPosActions;
extern const EventFamily kFaceActions;

EventSource people_count_source(int32_t group);
EventSource pos_source(int32_t terminal);
EventSource face_source(int32_t channel);
