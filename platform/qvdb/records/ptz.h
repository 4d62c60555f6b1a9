// PTZ records: the PTZ port, speeds and tours of each channel, and the PTZ moves events trigger.
#pragma once

#include "platform/qvdb/records/actions.h"

// ---- PTZ port of a channel ---------------------------------------------------------------------
#define QVDB_PTZ_PORT_FIELDS(X, R) \
    X(R, int32_t, channel, 1)      \
    X(R, int32_t, baud_rate, 1)    \
    X(R, int32_t, data_bits, 1)    \
    X(R, int32_t, stop_bits, 1)    \
    X(R, int32_t, parity_type, 1)  \
    X(R, int32_t, protocol, 1)     \
    X(R, int32_t, address, 1)      \
    X(R, int32_t, reserved, 1)     \
    X(R, int32_t, connect_type, 1)
QVDB_RECORD(ptz_port_record, QVDB_PTZ_PORT_FIELDS)
static_assert(sizeof(ptz_port_record) == 36);

// ---- PTZ speeds of a channel ("foucs" is the page's spelling) ----------------------------------
#define QVDB_PTZ_SPEED_FIELDS(X, R) \
    X(R, int32_t, channel, 1)       \
    X(R, int32_t, pan_speed, 1)     \
    X(R, int32_t, tilt_speed, 1)    \
    X(R, int32_t, zoom_speed, 1)    \
    X(R, int32_t, foucs_speed, 1)
QVDB_RECORD(ptz_speed_record, QVDB_PTZ_SPEED_FIELDS)
static_assert(sizeof(ptz_speed_record) == 20);

// ---- PTZ tours of a channel: 8 tours of 48 stops (preset 0: empty) ------------------------------
#define QVDB_PTZ_TOUR_STOP_FIELDS(X, R) \
    X(R, int32_t, preset, 1)            \
    X(R, int32_t, time, 1)              \
    X(R, int32_t, speed, 1)
QVDB_RECORD(ptz_tour_stop, QVDB_PTZ_TOUR_STOP_FIELDS)
static_assert(sizeof(ptz_tour_stop) == 12);

#define QVDB_PTZ_TOUR_FIELDS(X, R) X(R, ptz_tour_stop, stops, 48)
QVDB_RECORD(ptz_tour, QVDB_PTZ_TOUR_FIELDS)
static_assert(sizeof(ptz_tour) == 576);

#define QVDB_PTZ_TOURS_FIELDS(X, R) X(R, ptz_tour, tours, 8)
QVDB_RECORD(ptz_tour_record, QVDB_PTZ_TOURS_FIELDS)
static_assert(sizeof(ptz_tour_record) == 4608);

// PTZ event types: the source of a move is an alarm input (type 0), a channel (motion 1, video
// loss 2, smart event index + 5, number-plate list mode + 15, counting region + 22, camera alarm
// input k + 26) or a people-counting group (20, stored apart).
constexpr int kPtzEventAlarmIn = 0;
constexpr int kPtzEventMotion = 1;
constexpr int kPtzEventVideoLoss = 2;
constexpr int kPtzEventPeopleCount = 20;
constexpr int kPtzEventCountingRegion = 22;  // region 0; regions 1 to 3 follow
constexpr int kPtzEventCameraAlarmIn = 26;
constexpr int kPtzEventTypes = 30;

namespace qvdb {

inline constexpr auto kPtzPort =
    declare<ptz_port_record>({.name = "ptz_port",
                              .ids = kChannels,
                              .id_field = "channel",
                              .factory = R"({"baud_rate":9600,"data_bits":8,"stop_bits":1})",
                              .about = "serial PTZ port of a channel"});
inline constexpr auto kPtzSpeed = declare<ptz_speed_record>(
    {.name = "ptz_speed", .ids = kChannels, .id_field = "channel", .about = "PTZ speeds"});
inline constexpr auto kPtzTour = declare<ptz_tour_record>(
    {.name = "ptz_tour", .ids = kChannels, .about = "the 8 PTZ tours of a channel"});
inline constexpr auto kPtzParams = declare<ptz_params_record>(
    {.name = "ptz_params",
     .ids = kChannels,
     .subs = {0, kPtzEventTypes - 1},
     .about = "PTZ moves of an event source (id) for an event type (sub)"});

// Every kind of this header, for the kind registry (qvdb_kinds.cpp).
inline constexpr const kind_def* kPtzKinds[] = {
    &kPtzPort,
    &kPtzSpeed,
    &kPtzTour,
    &kPtzParams,
};

}  // namespace qvdb

QVDB_KEYED_FUNCTIONS(ptz_port, ptz_port_record, qvdb::kPtzPort)
QVDB_KEYED_FUNCTIONS(ptz_speed, ptz_speed_record, qvdb::kPtzSpeed)
inline int read_ptz_tour(const char* db, ptz_tour_record* tours, int channel) {
    return qvdb::status(qvdb::get(db, qvdb::kPtzTour, nullptr, {channel, 0}, tours));
}
inline int write_ptz_tour(const char* db, const ptz_tour_record* tours, int channel) {
    return qvdb::put(db, qvdb::kPtzTour, nullptr, {channel, 0}, tours);
}

// ---- PTZ moves of events ------------------------------------------------------------------------

// The list of (event type, source channel): entries[0..*count) are the used entries (PTZ camera
// above 0), in the order stored. The channel and type must be in range, else -1.
int read_ptz_params(const char* db, ptz_action_entry* entries, int event_type, int source,
                    int* count);
// Adds *entry to its source's list, or replaces the entry of the same PTZ camera.
int write_ptz_params(const char* db, const ptz_action_entry* entry, int event_type);
// Replaces the whole list of the source by entries[0..64) (the used ones are kept).
int write_ptz_params_all(const char* db, const ptz_action_entry* entries, int event_type,
                         int source);
// Moves the entry of entry->acto_ptz_channel from the list of old_source to entry->chn_id's.
int update_ptz_params(const char* db, const ptz_action_entry* entry, int event_type,
                      int old_source);
// Removes the entry of entry->acto_ptz_channel from entry->chn_id's list.
int delete_ptz_params(const char* db, const ptz_action_entry* entry, int event_type);
// Stores entries[0..64) as the list of every channel of mask (each entry's source set to it).
int copy_ptz_params_all(const char* db, const ptz_action_entry* entries, int event_type,
                        uint64_t mask);
// The same for a people-counting group (event type 20), whose lists are kept per group.
int read_peoplecnt_ptz_params(const char* db, ptz_action_entry* entries, int group, int* count);
int write_peoplecnt_ptz_params(const char* db, const ptz_action_entry* entry);
int write_peoplecnt_ptz_params_ex(const char* db, const ptz_action_entry* entries, int group);
int update_peoplecnt_ptz_params(const char* db, const ptz_action_entry* entry, int old_group);
int delete_peoplecnt_ptz_params(const char* db, const ptz_action_entry* entry);
