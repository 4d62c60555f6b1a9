// Camera channel records: the camera and its OSD name, privacy masks, the protocol and model
// lists, exposure, and the stored camera pages (people counting, POS terminals, report backup,
// face detection).
#pragma once

#include "platform/qvdb/records/actions.h"

// 64 channels, which matches the 64-bit tri_channel_mask fields and the 64 privacy-mask records
// read_privacy_masks returns.
constexpr int kMaxChannels = 64;

// ---- Camera of a channel ---------------------------------------------------------------------
// type is set to 1 when the channel is cleared; record_stream and anr are the recording
// settings' fields (bulk-updated as "camera"."record_stream" and "camera"."anr").
#define QVDB_CAMERA_FIELDS(X, R)        \
    X(R, int32_t, id, 1)                \
    X(R, int32_t, type, 1)              \
    X(R, int32_t, enable, 1)            \
    X(R, char, user_name, 64)           \
    X(R, char, password, 64)            \
    X(R, char, ip_addr, 64)             \
    X(R, char, main_source_path, 256)   \
    X(R, char, sub_source_path, 256)    \
    X(R, int32_t, manage_port, 1)       \
    X(R, int32_t, protocol, 1)          \
    X(R, int32_t, transmit_protocol, 1) \
    X(R, int32_t, record_stream, 1)     \
    X(R, int32_t, sub_stream_enable, 1) \
    X(R, int32_t, sync_time, 1)         \
    X(R, int32_t, main_rtsp_port, 1)    \
    X(R, int32_t, sub_rtsp_port, 1)     \
    X(R, char, main_rtsp_url, 256)      \
    X(R, char, sub_rtsp_url, 256)       \
    X(R, int32_t, poe_channel, 1)       \
    X(R, char, mac_addr, 32)            \
    X(R, int32_t, physical_port, 1)     \
    X(R, int32_t, minor_id, 1)          \
    X(R, char, ddns, 64)                \
    X(R, int32_t, https_port, 1)        \
    X(R, int32_t, anr, 1)               \
    X(R, qvdb::pad_byte, reserved, 32)
// Every field is an int32 or a char array sized in multiples of 4, so no padding arises. id, type
// and enable take 12 bytes. Three 64-byte texts and two 256-byte paths then end at 12 + 192 + 512
// = 716, the asserted offset of manage_port. reserved (32) closes the record at 1408.
QVDB_RECORD(camera_record, QVDB_CAMERA_FIELDS)
static_assert(sizeof(camera_record) == 1408);
static_assert(offsetof(camera_record, manage_port) == 716);
// manage_port through sub_rtsp_port are eight int32s: 716 + 8 × 4 = 748.
static_assert(offsetof(camera_record, main_rtsp_url) == 748);
// Worked sum: the two URLs end at 748 + 512 = 1260. poe_channel adds 4, mac_addr 32, physical_port
// and minor_id 8, ddns 64 and https_port 4, giving 1372. reserved then fills 1376..1408.
static_assert(offsetof(camera_record, anr) == 1372);

// ---- OSD of a channel: its name (the camera name shown everywhere) and overlay placement -----
// Positions are doubles; the struct lays them out at 8-byte offsets on every target.
#define QVDB_OSD_FIELDS(X, R)     \
    X(R, int32_t, id, 1)          \
    X(R, char, name, 64)          \
    X(R, int32_t, show_name, 1)   \
    X(R, int32_t, show_date, 1)   \
    X(R, int32_t, show_week, 1)   \
    X(R, int32_t, date_format, 1) \
    X(R, int32_t, time_format, 1) \
    X(R, double, date_pos_x, 1)   \
    X(R, double, date_pos_y, 1)   \
    X(R, double, name_pos_x, 1)   \
    X(R, double, name_pos_y, 1)   \
    X(R, int32_t, alpha, 1)       \
    X(R, qvdb::pad_byte, pad, 4)
// id (4) and name (64) end at 68, and five int32 settings end at 88, a multiple of 8, so
// date_pos_x needs no pad. The four doubles fill 88..120 and alpha 120..124. pad rounds the record
// to 128, a multiple of 8.
QVDB_RECORD(osd_record, QVDB_OSD_FIELDS)
static_assert(sizeof(osd_record) == 128);
// Any field inserted before the doubles that is not a multiple of 8 bytes would shift them off
// this offset.
static_assert(offsetof(osd_record, date_pos_x) == 88);
static_assert(offsetof(osd_record, alpha) == 120);

// ---- Privacy masks of a channel: 24 areas ----------------------------------------------------
#define QVDB_PRIVACY_AREA_FIELDS(X, R) \
    X(R, int32_t, area_id, 1)          \
    X(R, int32_t, enable, 1)           \
    X(R, int32_t, start_x, 1)          \
    X(R, int32_t, start_y, 1)          \
    X(R, int32_t, area_width, 1)       \
    X(R, int32_t, area_height, 1)      \
    X(R, int32_t, width, 1)            \
    X(R, int32_t, height, 1)           \
    X(R, int32_t, fill_color, 1)
// Nine int32s, 36 bytes. The 24-element array in privacy_mask_record depends on this size.
QVDB_RECORD(privacy_area, QVDB_PRIVACY_AREA_FIELDS)
static_assert(sizeof(privacy_area) == 36);

#define QVDB_PRIVACY_MASK_FIELDS(X, R) \
    X(R, int32_t, id, 1)               \
    X(R, privacy_area, areas, 24)
// 4 + 24 × 36 = 868 bytes. area_id sits inside each element, separate from the record's id, which
// is the channel key of kPrivacyMask.
QVDB_RECORD(privacy_mask_record, QVDB_PRIVACY_MASK_FIELDS)
static_assert(sizeof(privacy_mask_record) == 868);

// ---- Camera protocols (0..7) and camera models -----------------------------------------------
#define QVDB_IPC_PROTOCOL_FIELDS(X, R)  \
    X(R, int32_t, id, 1)                \
    X(R, int32_t, enable, 1)            \
    X(R, int32_t, protocol_function, 1) \
    X(R, int32_t, display_model, 1)     \
    X(R, char, name, 64)
// Four int32s and a 64-byte name: 16 + 64 = 80 bytes.
QVDB_RECORD(ipc_protocol_record, QVDB_IPC_PROTOCOL_FIELDS)
static_assert(sizeof(ipc_protocol_record) == 80);

// A camera model, keyed by the camera record's protocol value; its second field is the protocol.
#define QVDB_IPC_MODEL_FIELDS(X, R) \
    X(R, int32_t, id, 1)            \
    X(R, int32_t, protocol, 1)      \
    X(R, int32_t, alarm_type, 1)    \
    X(R, int32_t, default_model, 1) \
    X(R, char, name, 64)
// Same 80-byte shape as ipc_protocol_record. The key is id; protocol is an ordinary field.
QVDB_RECORD(ipc_model_record, QVDB_IPC_MODEL_FIELDS)
static_assert(sizeof(ipc_model_record) == 80);

// kIpcProtocol ids run 0..7.
constexpr int kMaxIpcProtocols = 8;
// kIpcModel ids run 0..63, the span of camera protocol values a model can be stored under.
constexpr int kMaxIpcModels = 64;

// ---- Exposure of a channel's camera ----------------------------------------------------------
#define QVDB_EXPOSURE_FIELDS(X, R)  \
    X(R, int32_t, chnid, 1)         \
    X(R, int32_t, exposure, 1)      \
    X(R, int32_t, exposure_time, 1) \
    X(R, int32_t, gain_level, 1)
// Four int32s, 16 bytes, keyed by chnid through kExposure.
QVDB_RECORD(exposure_record, QVDB_EXPOSURE_FIELDS)
static_assert(sizeof(exposure_record) == 16);

// ---- People counting: nine groups ------------------------------------------------------------
#define QVDB_PEOPLECNT_GROUP_FIELDS(X, R) \
    X(R, int32_t, groupid, 1)             \
    X(R, int32_t, enable, 1)              \
    X(R, int32_t, stays, 1)               \
    X(R, int32_t, liveview_auto_reset, 1) \
    X(R, int32_t, auto_day, 1)            \
    X(R, int32_t, liveview_font_size, 1)  \
    X(R, char, name, 64)                  \
    X(R, char, auto_day_time, 64)         \
    X(R, char, tri_channels, 65)          \
    X(R, char, liveview_green_tips, 128)  \
    X(R, char, liveview_red_tips, 128)    \
    X(R, qvdb::pad_byte, pad, 3)
// Six int32s take 24 bytes, and the two 64-byte texts end at 152. tri_channels (65) ends at 217
// and the two 128-byte tip texts at 473. pad brings the record to 476, a multiple of 4.
QVDB_RECORD(peoplecnt_group_record, QVDB_PEOPLECNT_GROUP_FIELDS)
static_assert(sizeof(peoplecnt_group_record) == 476);

// Nine groups, ids 0..8. read_peoplecnt_settings fills groups[0..9), and write_peoplecnt_settings
// accepts a count of at most 9.
constexpr int kMaxPeopleCountGroups = 9;

// ---- POS terminals ------------------------------------------------------------------------------
#define QVDB_POS_SETTING_FIELDS(X, R)    \
    X(R, int32_t, id, 1)                 \
    X(R, int32_t, enable, 1)             \
    X(R, char, name, 64)                 \
    X(R, int32_t, protocol, 1)           \
    X(R, int32_t, connection_mode, 1)    \
    X(R, char, ip, 64)                   \
    X(R, int32_t, port, 1)               \
    X(R, int32_t, nvr_port, 1)           \
    X(R, int32_t, clear_time, 1)         \
    X(R, int32_t, liveview_display, 1)   \
    X(R, int32_t, display_channel, 1)    \
    X(R, int32_t, area_height, 1)        \
    X(R, int32_t, character_encoding, 1) \
    X(R, char, privacy1, 64)             \
    X(R, char, privacy2, 64)             \
    X(R, char, privacy3, 64)             \
    X(R, int32_t, start_y, 1)
// 368 bytes with no padding: every text is 64 bytes and every other field is an int32.
QVDB_RECORD(pos_setting_record, QVDB_POS_SETTING_FIELDS)
static_assert(sizeof(pos_setting_record) == 368);

// Eight terminals, ids 0..7, shared by the setting, event, schedule and parameter stores of POS.
constexpr int kMaxPosTerminals = 8;

// ---- Automatic backup of the counting reports ---------------------------------------------
#define QVDB_PEOPLECNT_AUTO_BACKUP_FIELDS(X, R) \
    X(R, int32_t, report_type, 1)               \
    X(R, int32_t, enable, 1)                    \
    X(R, char, tri_channels, 65)                \
    X(R, char, tri_groups, 16)                  \
    X(R, qvdb::pad_byte, pad, 3)                \
    X(R, int32_t, line_mask, 1)                 \
    X(R, int32_t, stay_length_type, 1)          \
    X(R, int32_t, stay_length_value, 1)         \
    X(R, int32_t, backup_day, 1)                \
    X(R, char, backup_time, 32)                 \
    X(R, int32_t, file_format, 1)               \
    X(R, int32_t, email, 1)
// From offset 8, tri_channels (65) and tri_groups (16) end at byte 89, and pad realigns line_mask
// to 92. After three more int32s, backup_time (32) runs 108..140. file_format and email close the
// record at 148.
QVDB_RECORD(peoplecnt_auto_backup_record, QVDB_PEOPLECNT_AUTO_BACKUP_FIELDS)
static_assert(sizeof(peoplecnt_auto_backup_record) == 148);

// ---- Face detection of a channel --------------------------------------------------------------
#define QVDB_FACE_EVENT_FIELDS(X, R)       \
    X(R, int32_t, chnid, 1)                \
    X(R, int32_t, enable, 1)               \
    X(R, char, polygon_x, 64)              \
    X(R, char, polygon_y, 64)              \
    X(R, int32_t, mutually_exclusive, 1)   \
    X(R, char, shield, 64)                 \
    X(R, int32_t, upload_enable, 1)        \
    X(R, int32_t, upload_file_type, 1)     \
    X(R, int32_t, http_enable, 1)          \
    X(R, int32_t, http_notify_interval, 1) \
    X(R, char, http_url, 256)              \
    X(R, char, http_user, 64)              \
    X(R, char, http_password, 64)          \
    X(R, int32_t, record_seconds, 1)       \
    X(R, int32_t, prerecord_seconds, 1)    \
    X(R, int32_t, post_enable, 1)          \
    X(R, int32_t, post_type, 1)            \
    X(R, int32_t, capture_modes, 8)        \
    X(R, int32_t, capture_quality, 1)      \
    X(R, int32_t, snapshot, 1)
// Worked layout: two 64-byte polygon texts run 8..136, shield 140..204, and http_url 220..476. The
// user and password texts end at 604, and capture_modes holds 8 int32s at 620..652. snapshot ends
// the record at 660.
QVDB_RECORD(face_event_record, QVDB_FACE_EVENT_FIELDS)
static_assert(sizeof(face_event_record) == 660);

// ---- Camera setting: one key of a camera's own web settings, relayed to the camera -----------
// Not stored: the payload of the camera-parameter relay (get and set) and of the PTZ pages'
// speed and fisheye-preset settings. The page name may be left empty.
#define QVDB_IPC_COMMON_PARAM_FIELDS(X, R) \
    X(R, int32_t, chnid, 1)                \
    X(R, char, page_name, 64)              \
    X(R, char, http_name, 64)              \
    X(R, char, key, 128)                   \
    X(R, char, value, 128)                 \
    X(R, qvdb::pad_byte, reserved, 4)
// Only a record type: no declare<ipc_common_param_record> appears in this file, so none of the
// kind helpers apply to it.
QVDB_RECORD(ipc_common_param_record, QVDB_IPC_COMMON_PARAM_FIELDS)
static_assert(sizeof(ipc_common_param_record) == 392);
// 4 (chnid) + 64 (page_name) = 68.
static_assert(offsetof(ipc_common_param_record, http_name) == 68);
// 68 + 64 (http_name) = 132.
static_assert(offsetof(ipc_common_param_record, key) == 132);
// 132 + 128 (key) = 260. value ends at 388, and reserved adds 4 for a total of 392.
static_assert(offsetof(ipc_common_param_record, value) == 260);

namespace qvdb {

// Fills a default camera for key k. It is wired in through keyed_factory, so the default can
// depend on the channel being filled.
void camera_factory(camera_record& camera, key k);
// Default OSD for key k, used by kOsd.
void osd_factory(osd_record& osd, key k);
// Default protocol entry for key k, used by kIpcProtocol.
void ipc_protocol_factory(ipc_protocol_record& protocol, key k);
// Default model for key k, used by kIpcModel.
void ipc_model_factory(ipc_model_record& model, key k);

// {0, 8}: the nine people-counting groups.
inline constexpr range kPeopleCountGroups{0, kMaxPeopleCountGroups - 1};
// {0, 7}: the eight POS terminals.
inline constexpr range kPosTerminals{0, kMaxPosTerminals - 1};

// Keyed by the record's id; defaults come from camera_factory via keyed_factory.
inline constexpr auto kCamera =
    declare<camera_record>({.name = "camera",
                            .ids = kChannels,
                            .id_field = "id",
                            .keyed_factory = keyed_factory<camera_record, camera_factory>,
                            .about = "the camera of a channel: address, credentials, streams"});
// The name field here is the channel name that read_osd_name copies out; defaults come from
// osd_factory.
inline constexpr auto kOsd =
    declare<osd_record>({.name = "osd",
                         .ids = kChannels,
                         .id_field = "id",
                         .keyed_factory = keyed_factory<osd_record, osd_factory>,
                         .about = "channel name and overlay placement"});
// No factory is declared, unlike kCamera and kOsd.
inline constexpr auto kPrivacyMask =
    declare<privacy_mask_record>({.name = "privacy_mask",
                                  .ids = kChannels,
                                  .id_field = "id",
                                  .about = "the 24 privacy-mask areas of a channel"});
// One of only two kinds in this file that set .reset, here to on_reset::keep; kIpcModel is the
// other.
inline constexpr auto kIpcProtocol = declare<ipc_protocol_record>(
    {.name = "ipc_protocol",
     .ids = {0, kMaxIpcProtocols - 1},
     .id_field = "id",
     .keyed_factory = keyed_factory<ipc_protocol_record, ipc_protocol_factory>,
     .reset = on_reset::keep,
     .about = "a camera protocol 0..7"});
// Also on_reset::keep. Its id is the camera's protocol value, not the protocol field inside the
// record.
inline constexpr auto kIpcModel =
    declare<ipc_model_record>({.name = "ipc_model",
                               .ids = {0, kMaxIpcModels - 1},
                               .id_field = "id",
                               .keyed_factory = keyed_factory<ipc_model_record, ipc_model_factory>,
                               .reset = on_reset::keep,
                               .about = "a camera model, by the camera's protocol value"});
// No factory; the key is the chnid field.
inline constexpr auto kExposure = declare<exposure_record>(
    {.name = "exposure", .ids = kChannels, .id_field = "chnid", .about = "camera exposure"});
// Keyed by groupid 0..8; no factory is declared.
inline constexpr auto kPeopleCountGroup =
    declare<peoplecnt_group_record>({.name = "peoplecnt_settings",
                                     .ids = kPeopleCountGroups,
                                     .id_field = "groupid",
                                     .about = "a people-counting group 0..8"});
// event_action_record names its key field chnid, but here that field holds the people-counting
// group 0..8.
inline constexpr auto kPeopleCountEvent =
    declare<event_action_record>({.name = "peoplecnt_event",
                                  .ids = kPeopleCountGroups,
                                  .id_field = "chnid",
                                  .factory = kEventActionFactory,
                                  .about = "actions of a people-counting group"});
// No id_field: the group comes from the call argument, and both wled helpers pass {group, 0}.
inline constexpr auto kPeopleCountWhiteled =
    declare<whiteled_params_record>({.name = "peoplecnt_wled_params",
                                     .ids = kPeopleCountGroups,
                                     .about = "white LEDs of a people-counting group"});
// Keyed by group 0..8 like the white-LED store, with no key field taken from the record.
inline constexpr auto kPeopleCountPtz =
    declare<ptz_params_record>({.name = "peoplecnt_ptz_params",
                                .ids = kPeopleCountGroups,
                                .about = "PTZ moves of a people-counting group"});
// The people-counting schedules are keyed by group 0..8, not by channel.
inline constexpr auto kPeopleCountEffectiveSchedule =
    declare<schedule_record>({.name = "peoplecnt_effective_schedule", .ids = kPeopleCountGroups});
inline constexpr auto kPeopleCountAudibleSchedule =
    declare<schedule_record>({.name = "peoplecnt_audible_schedule", .ids = kPeopleCountGroups});
inline constexpr auto kPeopleCountEmailSchedule =
    declare<schedule_record>({.name = "peoplecnt_email_schedule", .ids = kPeopleCountGroups});
inline constexpr auto kPeopleCountPtzSchedule =
    declare<schedule_record>({.name = "peoplecnt_ptz_schedule", .ids = kPeopleCountGroups});
inline constexpr auto kPeopleCountWhiteledSchedule =
    declare<schedule_record>({.name = "peoplecnt_whiteled_schedule", .ids = kPeopleCountGroups});
// Spelled people_cnt_ here, unlike the peoplecnt_ stores above; the names are kept as written.
inline constexpr auto kPeopleCountHttpSchedule = declare<schedule_record>(
    {.name = "people_cnt_http_notification_sche", .ids = kPeopleCountGroups});
// The channel key field of http_notification_record holds the group number here.
inline constexpr auto kPeopleCountHttpParams =
    declare<http_notification_record>({.name = "people_cnt_http_notification_params",
                                       .ids = kPeopleCountGroups,
                                       .id_field = "channel"});
// Keyed by the record's id; write_pos_setting takes the key from record->id.
inline constexpr auto kPosSetting = declare<pos_setting_record>({.name = "pos_setting",
                                                                 .ids = kPosTerminals,
                                                                 .id_field = "id",
                                                                 .about = "a POS terminal 0..7"});
// chnid holds the terminal 0..7, not a camera channel.
inline constexpr auto kPosEvent =
    declare<event_action_record>({.name = "pos_event",
                                  .ids = kPosTerminals,
                                  .id_field = "chnid",
                                  .factory = kEventActionFactory,
                                  .about = "actions of a POS terminal"});
// One schedule per terminal 0..7.
inline constexpr auto kPosSchedule =
    declare<schedule_record>({.name = "pos_schedule", .ids = kPosTerminals});
// Keyed by terminal only; no key field is taken from the record.
inline constexpr auto kPosWhiteledParams =
    declare<whiteled_params_record>({.name = "pos_whiteled_params", .ids = kPosTerminals});
// The channel key field holds the terminal number.
inline constexpr auto kPosHttpParams = declare<http_notification_record>(
    {.name = "pos_http_notification_params", .ids = kPosTerminals, .id_field = "channel"});
// A single record for the whole recorder, since no ids are declared.
inline constexpr auto kPeopleCountAutoBackup = declare<peoplecnt_auto_backup_record>(
    {.name = "peoplecnt_auto_backup", .about = "automatic backup of the counting reports"});
// One face-detection record per channel, keyed by chnid; no factory.
inline constexpr auto kFaceEvent =
    declare<face_event_record>({.name = "face_event",
                                .ids = kChannels,
                                .id_field = "chnid",
                                .about = "face detection of a channel"});
// Face schedules are keyed by channel.
inline constexpr auto kFaceEffectiveSchedule =
    declare<schedule_record>({.name = "face_effective_schedule", .ids = kChannels});
inline constexpr auto kFaceAudibleSchedule =
    declare<schedule_record>({.name = "face_audible_schedule", .ids = kChannels});
inline constexpr auto kFaceEmailSchedule =
    declare<schedule_record>({.name = "face_email_schedule", .ids = kChannels});
inline constexpr auto kFacePtzSchedule =
    declare<schedule_record>({.name = "face_ptz_schedule", .ids = kChannels});

// Every kind of this header, for the kind registry (qvdb_kinds.cpp).
inline constexpr const kind_def* kCameraKinds[] = {
    &kCamera,
    &kOsd,
    &kPrivacyMask,
    &kIpcProtocol,
    &kIpcModel,
    &kExposure,
    &kPeopleCountGroup,
    &kPeopleCountEvent,
    &kPeopleCountWhiteled,
    &kPeopleCountPtz,
    &kPeopleCountEffectiveSchedule,
    &kPeopleCountAudibleSchedule,
    &kPeopleCountEmailSchedule,
    &kPeopleCountPtzSchedule,
    &kPeopleCountWhiteledSchedule,
    &kPeopleCountHttpSchedule,
    &kPeopleCountHttpParams,
    &kPosSetting,
    &kPosEvent,
    &kPosSchedule,
    &kPosWhiteledParams,
    &kPosHttpParams,
    &kPeopleCountAutoBackup,
    &kFaceEvent,
    &kFaceEffectiveSchedule,
    &kFaceAudibleSchedule,
    &kFaceEmailSchedule,
    &kFacePtzSchedule,
};

}  // namespace qvdb

// ---- Camera, OSD, privacy masks -----------------------------------------------------------------
QVDB_KEYED_FUNCTIONS(camera, camera_record, qvdb::kCamera)
QVDB_TABLE_FUNCTIONS(cameras, camera_record, qvdb::kCamera)
QVDB_KEYED_FUNCTIONS(osd, osd_record, qvdb::kOsd)
QVDB_KEYED_FUNCTIONS(privacy_mask, privacy_mask_record, qvdb::kPrivacyMask)
QVDB_KEYED_FUNCTIONS(exposure, exposure_record, qvdb::kExposure)
QVDB_KEYED_FUNCTIONS(face_event, face_event_record, qvdb::kFaceEvent)
QVDB_SCHEDULE_FUNCTIONS(face_effective, qvdb::kFaceEffectiveSchedule)
QVDB_SCHEDULE_FUNCTIONS(face_audible, qvdb::kFaceAudibleSchedule)
QVDB_SCHEDULE_FUNCTIONS(face_email, qvdb::kFaceEmailSchedule)
QVDB_SCHEDULE_FUNCTIONS(face_ptz, qvdb::kFacePtzSchedule)

// Stores the IPv4 address text (at most 31 characters) in the camera record of channel, keeping
// its other fields (read, change and write in one transaction).
int write_camera_ip(const char* db, int channel, const char* address);
// Copies the channel's name (NUL-terminated, at most 63 characters) into name (128 bytes).
int read_osd_name(const char* db, char* name, int channel);
// Every channel's privacy masks (64 records); `all` is accepted as the callers pass it.
int read_privacy_masks(const char* db, privacy_mask_record* records, int* count, int all);

// ---- Protocols and models ----------------------------------------------------------------------
// The protocol list (8 entries) in a list the caller releases with release_ipc_protocol.
int read_ipc_protocols(const char* db, ipc_protocol_record** list, int* count);
void release_ipc_protocol(ipc_protocol_record* list);
// Single-record access to a protocol by id 0..7, alongside the list read above.
QVDB_KEYED_FUNCTIONS(ipc_protocol, ipc_protocol_record, qvdb::kIpcProtocol)
// The model stored for a camera's protocol value.
int read_ipc_model(const char* db, ipc_model_record* model, int value);
// The named models of a protocol in a list the caller releases with ipc_destroy.
int read_ipc_models_by_protocol(const char* db, ipc_model_record** models, int protocol,
                                int* count);
void ipc_destroy(ipc_model_record* models);
inline int write_ipc_model(const char* db, const ipc_model_record* model) {
    // Null gives -1. The key is model->id, which holds the camera's protocol value; the record's
    // protocol field is not part of the key.
    return model ? qvdb::put(db, qvdb::kIpcModel, nullptr, {model->id, 0}, model) : -1;
}

// ---- People counting ----------------------------------------------------------------------------

// groups[0..9): every group.
int read_peoplecnt_settings(const char* db, peoplecnt_group_record* groups);
// Stores groups[0..count) as groups 0..count-1 (count at most 9) in one transaction.
int write_peoplecnt_settings(const char* db, const peoplecnt_group_record* groups, int count);
// Event actions of group 0..8, keyed through the chnid field of event_action_record.
QVDB_KEYED_FUNCTIONS(peoplecnt_event, event_action_record, qvdb::kPeopleCountEvent)
inline int read_peoplecnt_wled_params(const char* db, whiteled_params_record* row, int group) {
    // Key {group, 0} comes from the argument; status() turns get's result into this function's int
    // return.
    return qvdb::status(qvdb::get(db, qvdb::kPeopleCountWhiteled, nullptr, {group, 0}, row));
}
inline int write_peoplecnt_wled_params(const char* db, const whiteled_params_record* row,
                                       int group) {
    // row is stored under group regardless of any id inside it.
    return qvdb::put(db, qvdb::kPeopleCountWhiteled, nullptr, {group, 0}, row);
}
// Schedules of group 0..8.
QVDB_SCHEDULE_FUNCTIONS(peoplecnt_effective, qvdb::kPeopleCountEffectiveSchedule)
QVDB_SCHEDULE_FUNCTIONS(peoplecnt_audible, qvdb::kPeopleCountAudibleSchedule)
QVDB_SCHEDULE_FUNCTIONS(peoplecnt_email, qvdb::kPeopleCountEmailSchedule)
QVDB_SCHEDULE_FUNCTIONS(peoplecnt_ptz, qvdb::kPeopleCountPtzSchedule)
QVDB_SCHEDULE_FUNCTIONS(peoplecnt_whiteled, qvdb::kPeopleCountWhiteledSchedule)
QVDB_SINGLE_FUNCTIONS(peoplecnt_auto_backup, peoplecnt_auto_backup_record,
                      qvdb::kPeopleCountAutoBackup)

// ---- POS terminals ------------------------------------------------------------------------------
inline int read_pos_settings(const char* db, pos_setting_record* record, int id) {
    // Reads one terminal despite the plural name, using key {id, 0}.
    return qvdb::status(qvdb::get(db, qvdb::kPosSetting, nullptr, {id, 0}, record));
}
inline int write_pos_setting(const char* db, const pos_setting_record* record) {
    // Null gives -1; otherwise the terminal comes from record->id.
    return record ? qvdb::put(db, qvdb::kPosSetting, nullptr, {record->id, 0}, record) : -1;
}
// Event actions of terminal 0..7.
QVDB_KEYED_FUNCTIONS(pos_event, event_action_record, qvdb::kPosEvent)
QVDB_SCHEDULE_FUNCTIONS(pos, qvdb::kPosSchedule)
