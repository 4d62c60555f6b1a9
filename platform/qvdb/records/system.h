// System administration records: users and the factory user list, the address access filter,
// the alarm sound files, display, maintenance, automatic reboot, UPnP, and what the device is.
#pragma once

#include <functional>

#include "platform/qvdb/qvdb_functions.h"

constexpr int kMaxUsers = 100;

// ---- User: one slot (0..99) of the user table --------------------------------------------
// Channel texts hold one character per channel, "1" = allowed. masks[] are the bit masks of the
// four channel texts in the same order (local live view, local playback, remote live view,
// remote playback), bit i for character i < 32.
#define QVDB_USER_FIELDS(X, R)              \
    X(R, int32_t, id, 1)                    \
    X(R, int32_t, enable, 1)                \
    X(R, char, name, 64)                    \
    X(R, char, password, 33)                \
    X(R, qvdb::pad_byte, pad0, 3)           \
    X(R, int32_t, type, 1)                  \
    X(R, char, localliveview, 65)           \
    X(R, char, localplayback, 65)           \
    X(R, char, remoteliveview, 65)          \
    X(R, char, remoteplayback, 65)          \
    X(R, qvdb::pad_byte, reserved, 52)      \
    X(R, int32_t, local_live_view, 1)       \
    X(R, int32_t, local_playback, 1)        \
    X(R, int32_t, local_retrieve, 1)        \
    X(R, int32_t, local_smart_analysis, 1)  \
    X(R, int32_t, local_event, 1)           \
    X(R, int32_t, local_camera, 1)          \
    X(R, int32_t, local_storage, 1)         \
    X(R, int32_t, local_settings, 1)        \
    X(R, int32_t, local_status, 1)          \
    X(R, int32_t, local_shutdown, 1)        \
    X(R, int32_t, remote_live_view, 1)      \
    X(R, int32_t, remote_playback, 1)       \
    X(R, int32_t, remote_retrieve, 1)       \
    X(R, int32_t, remote_smart_analysis, 1) \
    X(R, int32_t, remote_event, 1)          \
    X(R, int32_t, remote_camera, 1)         \
    X(R, int32_t, remote_storage, 1)        \
    X(R, int32_t, remote_settings, 1)       \
    X(R, int32_t, remote_status, 1)         \
    X(R, int32_t, remote_shutdown, 1)       \
    X(R, int32_t, permission, 1)            \
    X(R, int32_t, remote_permission, 1)     \
    X(R, uint32_t, masks, 4)
QVDB_RECORD(user_record, QVDB_USER_FIELDS)
static_assert(sizeof(user_record) == 528);
static_assert(offsetof(user_record, name) == 8);
static_assert(offsetof(user_record, password) == 72);
static_assert(offsetof(user_record, type) == 108);
static_assert(offsetof(user_record, localliveview) == 112);
static_assert(offsetof(user_record, localplayback) == 177);
static_assert(offsetof(user_record, remoteliveview) == 242);
static_assert(offsetof(user_record, remoteplayback) == 307);
static_assert(offsetof(user_record, reserved) == 372);
static_assert(offsetof(user_record, local_live_view) == 424);
static_assert(offsetof(user_record, local_shutdown) == 460);
static_assert(offsetof(user_record, remote_live_view) == 464);
static_assert(offsetof(user_record, remote_shutdown) == 500);
static_assert(offsetof(user_record, permission) == 504);
static_assert(offsetof(user_record, remote_permission) == 508);
static_assert(offsetof(user_record, masks) == 512);

// ---- Factory user: the user list of the factory preset database (kOemDbPath), slots 0..99 ---
#define QVDB_OEM_USER_FIELDS(X, R)      \
    X(R, int32_t, id, 1)                \
    X(R, int32_t, enable, 1)            \
    X(R, char, name, 64)                \
    X(R, char, password, 33)            \
    X(R, qvdb::pad_byte, pad0, 3)       \
    X(R, int32_t, type, 1)              \
    X(R, int32_t, permission, 1)        \
    X(R, int32_t, remote_permission, 1) \
    X(R, qvdb::pad_byte, reserved, 16)
QVDB_RECORD(oem_user_record, QVDB_OEM_USER_FIELDS)
static_assert(sizeof(oem_user_record) == 136);
static_assert(offsetof(oem_user_record, password) == 72);
static_assert(offsetof(oem_user_record, type) == 108);
static_assert(offsetof(oem_user_record, permission) == 112);
static_assert(offsetof(oem_user_record, remote_permission) == 116);
static_assert(offsetof(oem_user_record, reserved) == 120);

// ---- Session: a signed-in browser ------------------------------------------------------------
// Kept under (owner, number): the owner is the signed-in user's slot (0..99), or
// kLinkSessionOwner for a session opened by an e-mail link; an owner has at most
// kSessionsPerOwner sessions. Only a hash of the session id is stored (SHA-256, hexadecimal).
// Times are seconds of the recorder's boot clock, which a change of the wall clock leaves alone.
constexpr int kLinkSessionOwner = kMaxUsers;
constexpr int kSessionsPerOwner = 8;
#define QVDB_SESSION_FIELDS(X, R) \
    X(R, int64_t, created, 1)     \
    X(R, int64_t, last_seen, 1)   \
    X(R, int32_t, owner, 1)       \
    X(R, int32_t, number, 1)      \
    X(R, int32_t, serial, 1)      \
    X(R, char, id_hash, 65)       \
    X(R, char, user, 64)          \
    X(R, char, address, 46)       \
    X(R, qvdb::pad_byte, pad0, 5)
QVDB_RECORD(session_record, QVDB_SESSION_FIELDS)
static_assert(sizeof(session_record) == 208);
static_assert(offsetof(session_record, id_hash) == 28);

// ---- Sign-in failures: of one user's name (by slot) ------------------------------------------
// failures counts the attempts since the last success (a forgotten run starts again); no
// attempt is admitted before blocked_until. Times as in the session record.
#define QVDB_SIGNIN_FAILURE_FIELDS(X, R) \
    X(R, int64_t, last_failure, 1)       \
    X(R, int64_t, blocked_until, 1)      \
    X(R, int32_t, id, 1)                 \
    X(R, int32_t, failures, 1)
QVDB_RECORD(signin_failure_record, QVDB_SIGNIN_FAILURE_FIELDS)
static_assert(sizeof(signin_failure_record) == 24);

// ---- Sign-in failures from one client address: of any name (user -1) or of one user's name
// (user: its slot). The address is kept as its whole text; a slot is taken by the first free one,
// else by the run whose last failure is oldest. Counts and times as above.
#define QVDB_ADDRESS_FAILURE_FIELDS(X, R) \
    X(R, int64_t, last_failure, 1)        \
    X(R, int64_t, blocked_until, 1)       \
    X(R, int32_t, id, 1)                  \
    X(R, int32_t, failures, 1)            \
    X(R, int32_t, user, 1)                \
    X(R, char, address, 46)               \
    X(R, qvdb::pad_byte, pad0, 6)
QVDB_RECORD(address_failure_record, QVDB_ADDRESS_FAILURE_FIELDS)
static_assert(sizeof(address_failure_record) == 80);

constexpr int kSigninAddressSlots = 512;
constexpr int kAnyUser = -1;

// ---- Access filter: one address of the filter list (at most 100, in list order) ------------
#define QVDB_ACCESS_FILTER_FIELDS(X, R) \
    X(R, int32_t, address_type, 1)      \
    X(R, char, address, 32)
QVDB_RECORD(access_filter_record, QVDB_ACCESS_FILTER_FIELDS)
static_assert(sizeof(access_filter_record) == 36);

constexpr int kMaxAccessFilters = 100;

// ---- Alarm sound file: one of the 10 custom sound slots ------------------------------------
// name is the display name in URL-safe Base64.
#define QVDB_ALARM_AUDIO_FILE_FIELDS(X, R) \
    X(R, int32_t, id, 1)                   \
    X(R, int32_t, enable, 1)               \
    X(R, char, name, 128)
QVDB_RECORD(alarm_audio_file_record, QVDB_ALARM_AUDIO_FILE_FIELDS)
static_assert(sizeof(alarm_audio_file_record) == 136);

constexpr int kMaxAlarmAudioFiles = 10;

// ---- Display outputs ---------------------------------------------------------------------------
#define QVDB_DISPLAY_FIELDS(X, R)       \
    X(R, int32_t, main_resolution, 1)   \
    X(R, qvdb::pad_byte, reserved1, 8)  \
    X(R, int32_t, hdmi_audio_on, 1)     \
    X(R, int32_t, audio_output_on, 1)   \
    X(R, int32_t, audio_volume, 1)      \
    X(R, int32_t, audio_stereo, 1)      \
    X(R, int32_t, sub_enable, 1)        \
    X(R, int32_t, sub_resolution, 1)    \
    X(R, qvdb::pad_byte, reserved2, 32) \
    X(R, int32_t, cur_control, 1)       \
    X(R, qvdb::pad_byte, reserved3, 28)
QVDB_RECORD(display_record, QVDB_DISPLAY_FIELDS)
static_assert(sizeof(display_record) == 100);
static_assert(offsetof(display_record, hdmi_audio_on) == 12);
static_assert(offsetof(display_record, cur_control) == 68);

// ---- Retention of logs and pictures (months: -1, 0, 1, 2, 4, 6, 8, 10, 12) -------------------
#define QVDB_DISK_MAINTAIN_FIELDS(X, R) \
    X(R, int32_t, log_retention, 1)     \
    X(R, int32_t, photo_retention, 1)
QVDB_RECORD(disk_maintain_record, QVDB_DISK_MAINTAIN_FIELDS)
static_assert(sizeof(disk_maintain_record) == 8);

// ---- Automatic reboot ---------------------------------------------------------------------------
#define QVDB_AUTOREBOOT_FIELDS(X, R) \
    X(R, int32_t, enable, 1)         \
    X(R, int32_t, wday, 1)           \
    X(R, int32_t, hour, 1)           \
    X(R, int32_t, minutes, 1)        \
    X(R, int32_t, seconds, 1)        \
    X(R, qvdb::pad_byte, reserved, 108)
QVDB_RECORD(autoreboot_record, QVDB_AUTOREBOOT_FIELDS)
static_assert(sizeof(autoreboot_record) == 128);

// ---- UPnP port mapping -----------------------------------------------------------------------
#define QVDB_UPNP_FIELDS(X, R)           \
    X(R, int32_t, enable, 1)             \
    X(R, int32_t, type, 1)               \
    X(R, qvdb::pad_byte, reserved, 128)  \
    X(R, int32_t, external_http_port, 1) \
    X(R, int32_t, http_status, 1)        \
    X(R, int32_t, external_rtsp_port, 1) \
    X(R, int32_t, rtsp_status, 1)
QVDB_RECORD(upnp_record, QVDB_UPNP_FIELDS)
static_assert(sizeof(upnp_record) == 152);
static_assert(offsetof(upnp_record, external_http_port) == 136);

// ---- Device: what the recorder is (the record of db_get_device, also the daemon's 8400) ------
#define QVDB_DEVICE_FIELDS(X, R)         \
    X(R, int32_t, device_id, 1)          \
    X(R, int32_t, max_cameras, 1)        \
    X(R, qvdb::pad_byte, reserved1, 8)   \
    X(R, int32_t, max_sensors, 1)        \
    X(R, int32_t, max_alarm_outputs, 1)  \
    X(R, qvdb::pad_byte, reserved2, 4)   \
    X(R, int32_t, max_audio_outputs, 1)  \
    X(R, int32_t, displays, 1)           \
    X(R, qvdb::pad_byte, reserved3, 8)   \
    X(R, int32_t, rs485_ports, 1)        \
    X(R, qvdb::pad_byte, reserved4, 4)   \
    X(R, int32_t, network_interfaces, 1) \
    X(R, qvdb::pad_byte, reserved5, 4)   \
    X(R, int32_t, oem_version, 1)        \
    X(R, qvdb::pad_byte, reserved6, 4)   \
    X(R, int32_t, ddns_service, 1)       \
    X(R, char, serial_number, 65)        \
    X(R, char, serial_prefix, 16)        \
    X(R, char, model, 32)                \
    X(R, char, software_version, 32)     \
    X(R, char, hardware_version, 32)     \
    X(R, qvdb::pad_byte, reserved7, 159) \
    X(R, char, mac, 44)                  \
    X(R, int32_t, two_way_talk, 1)       \
    X(R, qvdb::pad_byte, reserved8, 136)
QVDB_RECORD(device_record, QVDB_DEVICE_FIELDS)
static_assert(sizeof(device_record) == 592);
static_assert(offsetof(device_record, max_sensors) == 16);
static_assert(offsetof(device_record, max_audio_outputs) == 28);
static_assert(offsetof(device_record, rs485_ports) == 44);
static_assert(offsetof(device_record, network_interfaces) == 52);
static_assert(offsetof(device_record, oem_version) == 60);
static_assert(offsetof(device_record, serial_number) == 72);
static_assert(offsetof(device_record, serial_prefix) == 137);
static_assert(offsetof(device_record, model) == 153);
static_assert(offsetof(device_record, software_version) == 185);
static_assert(offsetof(device_record, hardware_version) == 217);
static_assert(offsetof(device_record, mac) == 408);
static_assert(offsetof(device_record, two_way_talk) == 452);

// ---- MAC address of the first interface, as bare hexadecimal text --------------------------
#define QVDB_MAC_CONF_FIELDS(X, R) X(R, char, mac, 32)
QVDB_RECORD(mac_conf_record, QVDB_MAC_CONF_FIELDS)
static_assert(sizeof(mac_conf_record) == 32);

namespace qvdb {

inline constexpr auto kUser = declare<user_record>({.name = "user",
                                                    .ids = {0, kMaxUsers - 1},
                                                    .id_field = "id",
                                                    .rows = listing::stored_only,
                                                    .reset = on_reset::keep_with_users,
                                                    .about = "a user slot 0..99 (enable 0: free)"});
inline constexpr auto kOemUser =
    declare<oem_user_record>({.name = "oem_user",
                              .ids = {0, kMaxUsers - 1},
                              .id_field = "id",
                              .rows = listing::stored_only,
                              .reset = on_reset::keep,
                              .file = file_kind::factory_users,
                              .about = "a user of the factory preset database, slot 0..99"});
inline constexpr auto kSession = declare<session_record>(
    {.name = "session",
     .ids = {0, kLinkSessionOwner},
     .subs = {0, kSessionsPerOwner - 1},
     .id_field = "owner",
     .sub_field = "number",
     .rows = listing::stored_only,
     .reset = on_reset::keep_with_users,
     .about = "a signed-in session: owner (user slot, 100 for an e-mail link), number 0..7"});
inline constexpr auto kSigninFailureUser =
    declare<signin_failure_record>({.name = "signin_failure_user",
                                    .ids = {0, kMaxUsers - 1},
                                    .id_field = "id",
                                    .rows = listing::stored_only,
                                    .about = "failed sign-ins of the user of a slot 0..99"});
inline constexpr auto kSigninFailureAddress = declare<address_failure_record>(
    {.name = "signin_failure_address",
     .ids = {0, kSigninAddressSlots - 1},
     .id_field = "id",
     .rows = listing::stored_only,
     .about = "failed sign-ins from one address (of any name, or of one user), slot 0..511"});
inline constexpr auto kAccessFilter = declare<access_filter_record>(
    {.name = "access_filter",
     .ids = {0, kMaxAccessFilters - 1},
     .rows = listing::stored_only,
     .about = "an address of the access filter list, by list position"});
inline constexpr auto kAlarmAudioFile =
    declare<alarm_audio_file_record>({.name = "alarm_audio_file",
                                      .ids = {0, kMaxAlarmAudioFiles - 1},
                                      .id_field = "id",
                                      .about = "a custom alarm sound slot 0..9"});
inline constexpr auto kDisplay =
    declare<display_record>({.name = "display", .about = "display outputs"});
inline constexpr auto kDiskMaintain = declare<disk_maintain_record>(
    {.name = "disk_maintain", .about = "retention of logs and pictures"});
inline constexpr auto kAutoreboot =
    declare<autoreboot_record>({.name = "autoreboot", .about = "automatic reboot"});
inline constexpr auto kUpnp = declare<upnp_record>(
    {.name = "upnp", .reset = on_reset::keep_with_network, .about = "UPnP port mapping"});
inline constexpr auto kDevice = declare<device_record>(
    {.name = "device",
     .factory = R"({"device_id":255,"max_cameras":32,"max_sensors":16,"max_alarm_outputs":4,)"
                R"("max_audio_outputs":1,"displays":1,"rs485_ports":1,"network_interfaces":1})",
     .reset = on_reset::keep,
     .about = "what the recorder is: channel and port counts, model"});
inline constexpr auto kMacConf = declare<mac_conf_record>(
    {.name = "mac_conf", .reset = on_reset::keep, .about = "MAC address of the first interface"});

// Every kind of this header, for the kind registry (qvdb_kinds.cpp).
inline constexpr const kind_def* kSystemKinds[] = {
    &kUser,         &kOemUser,        &kSession, &kSigninFailureUser, &kSigninFailureAddress,
    &kAccessFilter, &kAlarmAudioFile, &kDisplay, &kDiskMaintain,      &kAutoreboot,
    &kUpnp,         &kDevice,         &kMacConf,
};

}  // namespace qvdb

// ---- Users ------------------------------------------------------------------------------------
// Reads slot u->id (0..99). A slot never written reads as a free slot: a zeroed record that keeps
// the id, and returns 0 (it is the same as a deleted user). -1 for an id out of range or failure.
int read_user(const char* db, user_record* u);
// Fills *u with the enabled user whose name is exactly `name` (the lowest id when several).
// When there is none, or on failure, *u is left as the caller preset it (so a preset id of -1
// stays -1) and -1 is returned.
int read_user_by_name(const char* db, user_record* u, const char* name);
// Fills users[0..*count) with the stored slots (enabled or not) in id order; at most 100.
int read_users(const char* db, user_record* users, int* count);
// Number of enabled users, -1 on failure.
int read_user_count(const char* db);
// Stores *u (enable as given) in the lowest free slot (never written, or enable 0) and sets u->id.
// -1 when all 100 slots are in use; the slot search and the write are one transaction.
int add_user(const char* db, user_record* u);
// What add_user_if_new did.
enum add_user_result { kUserAdded = 0, kUserNameUsed = 1, kUserTableFull = 2, kUserFailed = -1 };
// Like add_user, but stores nothing when an enabled user already has u->name (or, when given,
// the name `also_taken`: a page that compares names on a prefix passes the prefix): the name
// check, the slot search and the write are one transaction, so two concurrent adds of one name
// cannot both succeed.
add_user_result add_user_if_new(const char* db, user_record* u, const char* also_taken = nullptr);
// Stores *u into slot u->id (0..99, else -1).
int write_user(const char* db, const user_record* u);
// Reads slot id (a slot never written reads as a free one), lets change() edit it and, when
// change returns true, writes it back, in one transaction: concurrent changes of one user lose
// nothing. When `name` is given and an enabled user other than id has that name, nothing is
// written. change() may run more than once (a busy database runs the work again), each time on
// a fresh read. Returns 0 (written or left as it was), kUserNameUsed, or -1 (failure, or an id
// outside 0..99).
int update_user(const char* db, int id, const char* name,
                const std::function<bool(user_record&)>& change);
// Fills users[0..*count) with the factory users of the preset database, in id order; at most
// 100. -1 when the file does not exist (it is never created by reading).
int read_users_oem(const char* db, oem_user_record* users, int* count);
// Stores one factory user (slot u->id, 0..99): for the factory tool and tests.
int write_user_oem(const char* db, const oem_user_record* u);

// ---- Access filter ------------------------------------------------------------------------------

// The stored list in order into records[0..*count) (at most 100).
int read_access_filter(const char* db, access_filter_record* records, int* count);
// Replaces the whole list by records[0..count) in one transaction (count 0..100, else -1).
int write_access_filter(const char* db, const access_filter_record* records, int count);

// ---- Alarm sound files: all 10 slots, records[i] is slot i ------------------------------------
int read_alarm_audio_file(const char* db, alarm_audio_file_record* records);

QVDB_SINGLE_FUNCTIONS(display, display_record, qvdb::kDisplay)
QVDB_SINGLE_FUNCTIONS(disk_maintain_info, disk_maintain_record, qvdb::kDiskMaintain)
QVDB_SINGLE_FUNCTIONS(autoreboot_conf, autoreboot_record, qvdb::kAutoreboot)
QVDB_SINGLE_FUNCTIONS(upnp, upnp_record, qvdb::kUpnp)
QVDB_SINGLE_FUNCTIONS(mac_conf, mac_conf_record, qvdb::kMacConf)
QVDB_SINGLE_FUNCTIONS(device, device_record, qvdb::kDevice)

// The device record (0 or -1), as the live-view handlers name it.
inline int db_get_device(const char* db, device_record* device) {
    return read_device(db, device);
}
