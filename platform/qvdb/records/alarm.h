// Alarm records: the recorder's 16 alarm inputs and 4 alarm outputs with their schedules and
// action stores, the disarming settings, and the alarm inputs (4) and outputs (2) of each camera.
#pragma once

#include "platform/qvdb/records/actions.h"

// The 16 recorder alarm inputs. They give kAlarmIns its inclusive id range {0, 15} below, and
// alarm_in plus each of its per-input schedule and parameter stores share that range.
constexpr int kMaxAlarmIns = 16;
// The 4 recorder alarm outputs. kAlarmOuts = {0, 3} keys both the alarm_out records and their
// schedules.
constexpr int kMaxAlarmOuts = 4;
// Alarm inputs per camera. kCameraAlarmInRange = {0, 3} serves as the sub key of the
// channel-and-input kinds, and as the variant range of the stores whose names carry %d.
constexpr int kCameraAlarmIns = 4;
// Alarm outputs per camera. The two output kinds spell their sub range inline as {0,
// kCameraAlarmOuts - 1}, that is {0, 1}.
constexpr int kCameraAlarmOuts = 2;

// ---- Alarm output of the recorder (0..3) --------------------------------------------------------
#define QVDB_ALARM_OUT_FIELDS(X, R) \
    X(R, int32_t, id, 1)            \
    X(R, char, name, 256)           \
    X(R, int32_t, type, 1)          \
    X(R, int32_t, enable, 1)        \
    X(R, int32_t, duration_time, 1)
// No padding arises: 4 + 256 + 4 + 4 + 4 = 272 bytes. The static_assert after this line pins that
// size, so adding or resizing a field must change it deliberately.
QVDB_RECORD(alarm_out_record, QVDB_ALARM_OUT_FIELDS)
static_assert(sizeof(alarm_out_record) == 272);

// ---- Alarm input of the recorder (0..15) with its linked actions --------------------------------
// tri_channel_mask has bit n for character n of tri_channels; tri_chn_alarms and tri_chn_alarms2
// are the camera alarm-output texts of the action codecs.
#define QVDB_ALARM_IN_FIELDS(X, R)               \
    X(R, int32_t, id, 1)                         \
    X(R, int32_t, enable, 1)                     \
    X(R, char, name, 256)                        \
    X(R, int32_t, type, 1)                       \
    X(R, char, tri_channels, 65)                 \
    X(R, qvdb::pad_byte, pad1, 3)                \
    X(R, uint64_t, tri_channel_mask, 1)          \
    X(R, int32_t, tri_alarms, 1)                 \
    X(R, int32_t, interval, 1)                   \
    X(R, char, tri_snapshot, 65)                 \
    X(R, char, tri_chn_alarms, 65)               \
    X(R, char, tri_chn_alarms2, 65)              \
    X(R, qvdb::pad_byte, pad2, 1)                \
    X(R, int32_t, audio_id, 1)                   \
    X(R, int32_t, email_enable, 1)               \
    X(R, int32_t, email_interval, 1)             \
    X(R, int32_t, email_pic_enable, 1)           \
    X(R, char, tri_channels_pic, 65)             \
    X(R, qvdb::pad_byte, pad3, 3)                \
    X(R, int32_t, ptz_interval, 1)               \
    X(R, int32_t, alarmout_interval, 1)          \
    X(R, int32_t, white_interval, 1)             \
    X(R, int32_t, warning_light_interval, 1)     \
    X(R, int32_t, http_notification_interval, 1) \
    X(R, int32_t, audible_enable, 1)             \
    X(R, int32_t, audible_interval, 1)           \
    X(R, qvdb::pad_byte, pad4, 4)
// The pad fields keep alignment explicit. tri_channels ends at byte 333, so pad1 (3) brings
// tri_channel_mask to the 8-byte boundary 336. The three 65-byte texts end at 547, and pad2 puts
// audio_id at 548. tri_channels_pic ends at 629, and pad3 aligns ptz_interval to 632. pad4 rounds
// 660 up to 664, a multiple of the mask's 8-byte alignment.
QVDB_RECORD(alarm_in_record, QVDB_ALARM_IN_FIELDS)
static_assert(sizeof(alarm_in_record) == 664);
// Moving or resizing any field before the mask (id, enable, name, type, tri_channels, pad1) breaks
// this assert.
static_assert(offsetof(alarm_in_record, tri_channel_mask) == 336);
// Worked sum: 336 + 8 (mask) + 4 (tri_alarms) + 4 (interval) + 3 × 65 (the three texts) = 547. The
// one-byte pad2 then gives 548.
static_assert(offsetof(alarm_in_record, audio_id) == 548);

// ---- Disarming (edited with alarm input 0) ---------------------------------------------------
#define QVDB_DISARMING_FIELDS(X, R)  \
    X(R, int32_t, linkage_action, 1) \
    X(R, int32_t, disarm_action_mask, 1)
// Two int32s, 8 bytes. kDisarming declares no ids, so there is a single record, accessed through
// QVDB_SINGLE_FUNCTIONS(disarming, …).
QVDB_RECORD(disarming_record, QVDB_DISARMING_FIELDS)
static_assert(sizeof(disarming_record) == 8);

// ---- Camera alarm input name, and camera alarm output name and delay ------------------------
#define QVDB_CAMERA_ALARM_IN_NAME_FIELDS(X, R) \
    X(R, int32_t, chnid, 1)                    \
    X(R, int32_t, alarm_id, 1)                 \
    X(R, char, name, 64)
// chnid and alarm_id are the id_field and sub_field of kCameraAlarmInName, so both key parts are
// read from the record. The layout is 4 + 4 + 64 = 72 bytes.
QVDB_RECORD(camera_alarm_in_name_record, QVDB_CAMERA_ALARM_IN_NAME_FIELDS)
static_assert(sizeof(camera_alarm_in_name_record) == 72);

#define QVDB_CAMERA_ALARM_OUT_NAME_FIELDS(X, R) \
    X(R, int32_t, chnid, 1)                     \
    X(R, int32_t, alarm_id, 1)                  \
    X(R, char, name, 64)                        \
    X(R, int32_t, delay_time, 1)
// Same key pair as the input name plus delay_time, 4 + 4 + 64 + 4 = 76 bytes. Only the output name
// record carries a delay.
QVDB_RECORD(camera_alarm_out_name_record, QVDB_CAMERA_ALARM_OUT_NAME_FIELDS)
static_assert(sizeof(camera_alarm_out_name_record) == 76);

// ---- Camera alarm input and camera audio (volume) alarm of a channel, as relayed -----------
#define QVDB_CAMERA_IO_FIELDS(X, R)     \
    X(R, int32_t, chnid, 1)             \
    X(R, int32_t, enable, 1)            \
    X(R, uint64_t, tri_channel_mask, 1) \
    X(R, int32_t, tri_actions, 1)       \
    X(R, char, tri_channels, 65)        \
    X(R, qvdb::pad_byte, pad, 3)
// Shared by kCameraIo and kVolumeDetect: one layout, two stores. The mask lands at offset 8,
// already aligned after chnid and enable. tri_channels runs from 20 to 85, and the 3-byte pad
// rounds the record to 88.
QVDB_RECORD(camera_io_record, QVDB_CAMERA_IO_FIELDS)
static_assert(sizeof(camera_io_record) == 88);

namespace qvdb {

// Inclusive bounds, as the about texts spell them: {0, 15} covers the 16 inputs.
inline constexpr range kAlarmIns{0, kMaxAlarmIns - 1};
// {0, 3}: the four recorder outputs.
inline constexpr range kAlarmOuts{0, kMaxAlarmOuts - 1};
// {0, 3}: the four inputs of each camera, used both as subs and as variants below.
inline constexpr range kCameraAlarmInRange{0, kCameraAlarmIns - 1};

// Keyed by the record's own id field, so the stored key and the id inside the record come from one
// value.
inline constexpr auto kAlarmOut =
    declare<alarm_out_record>({.name = "alarm_out",
                               .ids = kAlarmOuts,
                               .id_field = "id",
                               .about = "an alarm output of the recorder, 0..3"});
// No id_field is given, so unlike kAlarmOut the key is not taken from a field of the record.
inline constexpr auto kAlarmOutSchedule =
    declare<schedule_record>({.name = "alarm_out_schedule", .ids = kAlarmOuts});
// Takes kEventActionFactory as its factory, the same one the event_action_record kinds use,
// although its record type is alarm_in_record.
inline constexpr auto kAlarmIn = declare<alarm_in_record>(
    {.name = "alarm_in",
     .ids = kAlarmIns,
     .id_field = "id",
     .factory = kEventActionFactory,
     .about = "an alarm input of the recorder, 0..15, with its linked actions"});
// The store names are not uniform. This one is alarm_in_schedule, while the ones below use
// alarmin_ and, for white LED and warning light, an esche suffix. They are kept exactly as
// written.
inline constexpr auto kAlarmInSchedule =
    declare<schedule_record>({.name = "alarm_in_schedule", .ids = kAlarmIns});
inline constexpr auto kAlarmInEffectiveSchedule =
    declare<schedule_record>({.name = "alarmin_effective_schedule", .ids = kAlarmIns});
inline constexpr auto kAlarmInAudibleSchedule =
    declare<schedule_record>({.name = "alarmin_audible_schedule", .ids = kAlarmIns});
inline constexpr auto kAlarmInEmailSchedule =
    declare<schedule_record>({.name = "alarmin_email_schedule", .ids = kAlarmIns});
inline constexpr auto kAlarmInPtzSchedule =
    declare<schedule_record>({.name = "alarmin_ptz_schedule", .ids = kAlarmIns});
inline constexpr auto kAlarmInWhiteledSchedule =
    declare<schedule_record>({.name = "alarmin_whiteled_esche", .ids = kAlarmIns});
inline constexpr auto kAlarmInWarningLightSchedule =
    declare<schedule_record>({.name = "alarmin_warning_light_esche", .ids = kAlarmIns});
inline constexpr auto kAlarmInHttpSchedule =
    declare<schedule_record>({.name = "alarmin_http_notification_sche", .ids = kAlarmIns});
inline constexpr auto kAlarmInWhiteledParams =
    declare<whiteled_params_record>({.name = "alarm_in_white_led_params", .ids = kAlarmIns});
inline constexpr auto kAlarmInWarningLightParams = declare<warning_light_params_record>(
    {.name = "alarm_in_warning_light_params", .ids = kAlarmIns});
// http_notification_record names its key field channel, but here that field holds the recorder
// alarm input 0..15, not a camera channel.
inline constexpr auto kAlarmInHttpParams = declare<http_notification_record>(
    {.name = "alarmin_http_notification_params", .ids = kAlarmIns, .id_field = "channel"});
// No ids and no id_field: one record for the whole recorder.
inline constexpr auto kDisarming =
    declare<disarming_record>({.name = "disarming", .about = "linkage and disarm actions"});

// Two-part key. The channel comes from the record's chnid and the input 0..3 is the sub. No
// sub_field is declared, so write_alarm_chnIn_event takes the sub as a separate argument.
inline constexpr auto kCameraAlarmInEvent = declare<event_action_record>(
    {.name = "alarm_chnIn_event",
     .ids = kChannels,
     .subs = kCameraAlarmInRange,
     .id_field = "chnid",
     .factory = kEventActionFactory,
     .about = "actions of camera alarm input sub (0..3) of a channel"});
// Unlike the event kind, both key parts live in the record: chnid as id and alarm_id as sub.
inline constexpr auto kCameraAlarmInName =
    declare<camera_alarm_in_name_record>({.name = "alarm_chnIn_event_name",
                                          .ids = kChannels,
                                          .subs = kCameraAlarmInRange,
                                          .id_field = "chnid",
                                          .sub_field = "alarm_id",
                                          .about = "name of a camera alarm input"});
// Schedules keyed by channel and input through .subs. Compare the white-LED, warning-light and
// HTTP stores further down, which use .variants instead.
inline constexpr auto kCameraAlarmInEffectiveSchedule = declare<schedule_record>(
    {.name = "alarm_chnIn_effective_schedule", .ids = kChannels, .subs = kCameraAlarmInRange});
inline constexpr auto kCameraAlarmInAudibleSchedule = declare<schedule_record>(
    {.name = "alarm_chnIn_audible_schedule", .ids = kChannels, .subs = kCameraAlarmInRange});
inline constexpr auto kCameraAlarmInMailSchedule = declare<schedule_record>(
    {.name = "alarm_chnIn_mail_schedule", .ids = kChannels, .subs = kCameraAlarmInRange});
inline constexpr auto kCameraAlarmInPtzSchedule = declare<schedule_record>(
    {.name = "alarm_chnIn_ptz_schedule", .ids = kChannels, .subs = kCameraAlarmInRange});
// The white-LED, warning-light and HTTP stores of camera alarm input k: one store per k.
inline constexpr auto kCameraAlarmInWhiteledSchedule = declare<schedule_record>(
    {.name = "alarm_chnIn%d_whiteled_esche", .ids = kChannels, .variants = kCameraAlarmInRange});
// Params of input k sit in the store whose %d is k, and each such store is keyed by channel only.
inline constexpr auto kCameraAlarmInWhiteledParams = declare<whiteled_params_record>(
    {.name = "alarm_chnIn%d_white_led_params", .ids = kChannels, .variants = kCameraAlarmInRange});
inline constexpr auto kCameraAlarmInWarningLightSchedule =
    declare<schedule_record>({.name = "alarm_chnIn%d_warning_light_esche",
                              .ids = kChannels,
                              .variants = kCameraAlarmInRange});
inline constexpr auto kCameraAlarmInWarningLightParams =
    declare<warning_light_params_record>({.name = "alarm_chnIn%d_warning_light_params",
                                          .ids = kChannels,
                                          .variants = kCameraAlarmInRange});
inline constexpr auto kCameraAlarmInHttpSchedule =
    declare<schedule_record>({.name = "alarm_chnIn%d_http_notification_sche",
                              .ids = kChannels,
                              .variants = kCameraAlarmInRange});
// As with kAlarmInHttpParams, the key field of http_notification_record is channel; here it does
// hold the camera channel.
inline constexpr auto kCameraAlarmInHttpParams =
    declare<http_notification_record>({.name = "alarm_chnIn%d_http_notification_params",
                                       .ids = kChannels,
                                       .variants = kCameraAlarmInRange,
                                       .id_field = "channel"});
// The sub range is written inline as {0, 1}, since no named range constant exists for camera
// outputs.
inline constexpr auto kCameraAlarmOutName = declare<camera_alarm_out_name_record>(
    {.name = "alarm_chnOut_event_name",
     .ids = kChannels,
     .subs = {0, kCameraAlarmOuts - 1},
     .id_field = "chnid",
     .sub_field = "alarm_id",
     .about = "name and delay of camera alarm output sub (0..1) of a channel"});
// Schedules keyed by channel and output 0..1, with no key field taken from the record.
inline constexpr auto kCameraAlarmOutSchedule =
    declare<schedule_record>({.name = "alarm_chnOut_effective_schedule",
                              .ids = kChannels,
                              .subs = {0, kCameraAlarmOuts - 1}});
// Keyed by channel only; the helpers at the end of this header always pass 0 as the second key
// part.
inline constexpr auto kCameraIo =
    declare<camera_io_record>({.name = "cameraio",
                               .ids = kChannels,
                               .id_field = "chnid",
                               .about = "the alarm input of a channel's camera"});
// Same record type and key as kCameraIo under a different store name. Which store a record lands
// in depends only on the kind passed to get or put.
inline constexpr auto kVolumeDetect =
    declare<camera_io_record>({.name = "volumedetect",
                               .ids = kChannels,
                               .id_field = "chnid",
                               .about = "the audio (volume) alarm of a channel's camera"});

// Every kind of this header, for the kind registry (qvdb_kinds.cpp).
inline constexpr const kind_def* kAlarmKinds[] = {
    &kAlarmOut,
    &kAlarmOutSchedule,
    &kAlarmIn,
    &kAlarmInSchedule,
    &kAlarmInEffectiveSchedule,
    &kAlarmInAudibleSchedule,
    &kAlarmInEmailSchedule,
    &kAlarmInPtzSchedule,
    &kAlarmInWhiteledSchedule,
    &kAlarmInWarningLightSchedule,
    &kAlarmInHttpSchedule,
    &kAlarmInWhiteledParams,
    &kAlarmInWarningLightParams,
    &kAlarmInHttpParams,
    &kDisarming,
    &kCameraAlarmInEvent,
    &kCameraAlarmInName,
    &kCameraAlarmInEffectiveSchedule,
    &kCameraAlarmInAudibleSchedule,
    &kCameraAlarmInMailSchedule,
    &kCameraAlarmInPtzSchedule,
    &kCameraAlarmInWhiteledSchedule,
    &kCameraAlarmInWhiteledParams,
    &kCameraAlarmInWarningLightSchedule,
    &kCameraAlarmInWarningLightParams,
    &kCameraAlarmInHttpSchedule,
    &kCameraAlarmInHttpParams,
    &kCameraAlarmOutName,
    &kCameraAlarmOutSchedule,
    &kCameraIo,
    &kVolumeDetect,
};

}  // namespace qvdb

// ---- Recorder alarm outputs and inputs ----------------------------------------------------------
QVDB_KEYED_FUNCTIONS(alarm_out, alarm_out_record, qvdb::kAlarmOut)
QVDB_TABLE_FUNCTIONS(alarm_outs, alarm_out_record, qvdb::kAlarmOut)
QVDB_SCHEDULE_FUNCTIONS(alarm_out, qvdb::kAlarmOutSchedule)
QVDB_KEYED_FUNCTIONS(alarm_in, alarm_in_record, qvdb::kAlarmIn)
QVDB_TABLE_FUNCTIONS(alarm_ins, alarm_in_record, qvdb::kAlarmIn)
QVDB_SCHEDULE_FUNCTIONS(alarm_in, qvdb::kAlarmInSchedule)
QVDB_SCHEDULE_FUNCTIONS(alarmin_effective, qvdb::kAlarmInEffectiveSchedule)
QVDB_SCHEDULE_FUNCTIONS(alarmin_audible, qvdb::kAlarmInAudibleSchedule)
QVDB_SCHEDULE_FUNCTIONS(alarmin_email, qvdb::kAlarmInEmailSchedule)
QVDB_SCHEDULE_FUNCTIONS(alarmin_ptz, qvdb::kAlarmInPtzSchedule)
QVDB_SINGLE_FUNCTIONS(disarming, disarming_record, qvdb::kDisarming)

// ---- Camera alarm inputs (channel, input 0..3) --------------------------------------------------
inline int read_alarm_chnIn_event(const char* db, event_action_record* record, int chnid,
                                  int alarm_id) {
    // Both key parts come from the arguments: {chnid, alarm_id}. status() turns get's result into
    // this function's int return.
    return qvdb::status(
        qvdb::get(db, qvdb::kCameraAlarmInEvent, nullptr, {chnid, alarm_id}, record));
}
// The record's own chnid decides the channel it is written under, while alarm_id picks the input.
inline int write_alarm_chnIn_event(const char* db, const event_action_record* record,
                                   int alarm_id) {
    // A null record returns -1 without calling put.
    return record ? qvdb::put(db, qvdb::kCameraAlarmInEvent, nullptr, {record->chnid, alarm_id},
                              record)
                  : -1;
}
inline int copy_alarm_chnIn_events(const char* db, const event_action_record* record, int alarm_id,
                                   uint64_t mask) {
    // mask is 64 bits, the same as kMaxChannels in camera.h. record, mask and alarm_id reach
    // copy_to unchanged, with no null check here.
    return qvdb::copy_to(db, qvdb::kCameraAlarmInEvent, nullptr, record, mask, alarm_id);
}
// Name of camera alarm input sub of channel id; read_alarm_chnIn_event_names(db, records, 64, k)
// gives input k of every channel.
QVDB_PAIR_KEYED_FUNCTIONS(alarm_chnIn_event_name, alarm_chnIn_event_names,
                          camera_alarm_in_name_record, qvdb::kCameraAlarmInName)
QVDB_SUB_SCHEDULE_FUNCTIONS(alarm_chnIn_effective, qvdb::kCameraAlarmInEffectiveSchedule)
QVDB_SUB_SCHEDULE_FUNCTIONS(alarm_chnIn_audible, qvdb::kCameraAlarmInAudibleSchedule)
QVDB_SUB_SCHEDULE_FUNCTIONS(alarm_chnIn_mail, qvdb::kCameraAlarmInMailSchedule)
QVDB_SUB_SCHEDULE_FUNCTIONS(alarm_chnIn_ptz, qvdb::kCameraAlarmInPtzSchedule)

// ---- Camera alarm outputs (channel, output 0..1) ------------------------------------------------
QVDB_PAIR_KEYED_FUNCTIONS(alarm_chnOut_event_name, alarm_chnOut_event_names,
                          camera_alarm_out_name_record, qvdb::kCameraAlarmOutName)
// records[i] is channel i; output alarm_id of the masked channels is written.
inline int write_alarm_chnOut_event_names(const char* db,
                                          const camera_alarm_out_name_record* records, int count,
                                          int alarm_id, uint64_t mask) {
    // count, mask and alarm_id are passed unchanged to put_masked. The mask has the same 64-bit
    // width as the channel count.
    return qvdb::put_masked(db, qvdb::kCameraAlarmOutName, nullptr, records, count, mask, alarm_id);
}
// Schedules per channel and camera output 0..1.
QVDB_SUB_SCHEDULE_FUNCTIONS(alarm_chnOut_effective, qvdb::kCameraAlarmOutSchedule)

// The PTZ event type of camera alarm input alarm_id (0..3); the source of its PTZ moves is the
// channel. -1 for another alarm id.
int converse_chn_alarmid_to_event_in(int alarm_id);

// ---- Camera alarm input and audio alarm ---------------------------------------------------------
inline int write_cameraio(const char* db, const camera_io_record* record) {
    // Null gives -1. The sub part is always 0, since kCameraIo declares no subs.
    return record ? qvdb::put(db, qvdb::kCameraIo, nullptr, {record->chnid, 0}, record) : -1;
}
inline int read_cameraio(const char* db, camera_io_record* record, int chnid) {
    // Reads channel chnid with sub 0, matching write_cameraio.
    return qvdb::status(qvdb::get(db, qvdb::kCameraIo, nullptr, {chnid, 0}, record));
}
inline int write_volumedetect(const char* db, const camera_io_record* record) {
    // Same shape as write_cameraio but into the volumedetect store. Null gives -1.
    return record ? qvdb::put(db, qvdb::kVolumeDetect, nullptr, {record->chnid, 0}, record) : -1;
}
inline int read_volumedetect(const char* db, camera_io_record* record, int chnid) {
    // Reads channel chnid, sub 0, from volumedetect.
    return qvdb::status(qvdb::get(db, qvdb::kVolumeDetect, nullptr, {chnid, 0}, record));
}
