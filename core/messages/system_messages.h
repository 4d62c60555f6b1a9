// Messages of system administration: sign-in, user accounts, maintenance options, device
// maintenance and the firmware upgrade.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"
#include "platform/qvdb/qvdb.h"

// The query text of an e-mail sign-in link; the daemon answers a verdict (int32, 0 = accepted).
struct mail_login_msg {
    static constexpr MessageFacts kFacts{.type = 3504, .reply = 8504, .name = "e-mail sign-in"};
    char link[256];
};
static_assert(sizeof(mail_login_msg) == 256);

// Every user may have changed: the daemon reloads the user table.
struct users_changed_msg {
    static constexpr MessageFacts kFacts{.type = 3505, .name = "users changed", .no_payload = true};
};
// One user changed: the same message type carrying the user's slot.
struct user_changed_msg {
    static constexpr MessageFacts kFacts{.type = 3505, .name = "user changed"};
    int32_t id;
};
static_assert(sizeof(user_changed_msg) == 4);

// Pushes the PoE camera password to the PoE cameras; the reply is the daemon's result number.
struct poe_password_msg {
    static constexpr MessageFacts kFacts{
        .type = 3265, .reply = 8265, .name = "push the PoE camera password", .no_payload = true};
};

// Tells the daemon that the PoE camera password was changed.
struct poe_password_notice_msg {
    static constexpr MessageFacts kFacts{
        .type = 3267, .name = "PoE camera password changed", .no_payload = true};
};

// The language of the web pages (int32 language number).
struct web_language_msg {
    static constexpr MessageFacts kFacts{.type = 4000, .name = "web language"};
    int32_t language;
};
static_assert(sizeof(web_language_msg) == 4);

// ---- System information and general settings --------------------------------------------------

// 3400 → 8400: what the recorder is, blocks of 592 bytes (the first is read).
struct system_info_msg {
    static constexpr MessageFacts kFacts{
        .type = 3400, .reply = 8400, .name = "system information", .no_payload = true};
    using reply_record = device_record;
};

// The device id (1705) the daemon announces.
struct device_id_msg {
    static constexpr MessageFacts kFacts{.type = 1705, .name = "device id"};
    int32_t device_id;
};
static_assert(sizeof(device_id_msg) == 4);

// The second display output on or off (1023).
struct sub_output_msg {
    static constexpr MessageFacts kFacts{.type = 1023, .name = "second display output"};
    int32_t enable;
};
static_assert(sizeof(sub_output_msg) == 4);

// A display output's resolution (1001: output 0 main, 1 second), then 1015 applies them.
struct output_resolution_msg {
    static constexpr MessageFacts kFacts{.type = 1001, .name = "display resolution"};
    int32_t output;
    int32_t resolution;
};
static_assert(sizeof(output_resolution_msg) == 8);
struct apply_resolution_msg {
    static constexpr MessageFacts kFacts{
        .type = 1015, .name = "apply display resolutions", .no_payload = true};
};

// The audio outputs (1002).
struct audio_output_msg {
    static constexpr MessageFacts kFacts{.type = 1002, .name = "audio outputs"};
    int32_t hdmi_audio_on;
    int32_t audio_output_on;
    int32_t audio_volume;
};
static_assert(sizeof(audio_output_msg) == 12);

// Retention of logs and pictures changed (2102), automatic reboot changed (1718).
struct maintenance_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 2102, .name = "retention changed", .no_payload = true};
};
struct autoreboot_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 1718, .name = "automatic reboot changed", .no_payload = true};
};

// The UPnP mapping to apply (3720); the daemon stores it.
struct upnp_msg {
    static constexpr MessageFacts kFacts{.type = 3720, .name = "UPnP mapping"};
    upnp_record upnp;
};
static_assert(sizeof(upnp_msg) == 152);

// ---- Device maintenance ---------------------------------------------------------------------

// Factory restore: what to keep (int32 each, 1 = keep); followed by 3410, then the restart.
struct factory_restore_msg {
    static constexpr MessageFacts kFacts{.type = 3311, .name = "factory restore"};
    int32_t keep_ip;
    int32_t keep_user;
};
static_assert(sizeof(factory_restore_msg) == 8);

// Sent after 3311: the daemon applies the restored configuration.
struct factory_restore_apply_msg {
    static constexpr MessageFacts kFacts{
        .type = 3410, .name = "apply the factory restore", .no_payload = true};
};

// The access filter list or its switches changed.
struct access_filter_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 1722, .name = "access filter changed", .no_payload = true};
};

// Makes the diagnosis package in a folder (the device path "/tmp", zero-filled). The reply is
// bytes: the result (int32, 0 or more = made), 4 unused bytes, the package's device path from
// byte 8, ended by a NUL inside the payload.
struct diagnosis_export_msg {
    static constexpr MessageFacts kFacts{
        .type = 3528, .reply = 8528, .polls = kWait240s, .name = "make the diagnosis package"};
    using reply_record = uint8_t;
    char folder[64];
};
static_assert(sizeof(diagnosis_export_msg) == 64);
constexpr std::size_t kDiagnosisPathOffset = 8;

// A custom alarm sound slot as the daemon keeps it: name is the display name in URL-safe
// Base64.
struct audio_file_entry {
    int32_t id;
    int32_t enable;  // 1 = slot in use
    char name[128];
};
static_assert(sizeof(audio_file_entry) == 136);
constexpr int kAudioFileSlots = 10;

// The sound slots (reply 9012: the 10 slots).
struct audio_file_list_msg {
    static constexpr MessageFacts kFacts{
        .type = 4012, .reply = 9012, .name = "list the alarm sound files", .no_payload = true};
    using reply_record = audio_file_entry;
};

// Takes the upload "/tmp/<name>" (the encoded name) into a free slot; reply: status (int32).
struct audio_file_add_msg {
    static constexpr MessageFacts kFacts{
        .type = 4013, .reply = 9013, .name = "add an alarm sound file"};
    char name[128];
};
static_assert(sizeof(audio_file_add_msg) == 128);

// Frees the slots of a mask (bit i = slot i, ten bits); reply: status (int32).
struct audio_file_delete_msg {
    static constexpr MessageFacts kFacts{
        .type = 4014, .reply = 9014, .name = "delete alarm sound files"};
    int32_t id_mask;
};
static_assert(sizeof(audio_file_delete_msg) == 4);

// Renames a slot; reply: status (int32).
struct audio_file_edit_msg {
    static constexpr MessageFacts kFacts{
        .type = 4015, .reply = 9015, .name = "rename an alarm sound file"};
    audio_file_entry entry;
};
static_assert(sizeof(audio_file_edit_msg) == 136);

// Plays a slot; reply: status (int32).
struct audio_file_play_msg {
    static constexpr MessageFacts kFacts{
        .type = 4016, .reply = 9016, .name = "play an alarm sound file"};
    int32_t id;
};
static_assert(sizeof(audio_file_play_msg) == 4);

// ---- Firmware upgrade -------------------------------------------------------------------------

// Prepares an upgrade (the daemon frees memory for the image); never answered.
struct upgrade_prepare_msg {
    static constexpr MessageFacts kFacts{
        .type = 1721, .name = "prepare the upgrade", .no_payload = true};
};

// Flashes the recorder image "/dev/shm/updateFM.bin"; reset 1 restores the factory
// configuration afterwards. Reply: the result (int32, 0 = flashed, else the daemon's error
// code, never 1).
struct upgrade_msg {
    static constexpr MessageFacts kFacts{
        .type = 1713, .reply = 6713, .polls = kWait240s, .name = "upgrade the recorder"};
    int32_t reset;
};
static_assert(sizeof(upgrade_msg) == 4);

// The camera image's path, zero-filled.
constexpr std::size_t kImagePathSize = 256;

// The result of a camera upgrade.
struct camera_upgrade_result {
    int32_t chnid;
    int32_t status;
};
static_assert(sizeof(camera_upgrade_result) == 8);

// Upgrades a channel's camera from an image (device path).
struct camera_upgrade_msg {
    static constexpr MessageFacts kFacts{
        .type = 3350, .reply = 8350, .polls = kWait600s, .name = "upgrade a camera"};
    using reply_record = camera_upgrade_result;
    int32_t chnid;
    int32_t reset;
    char image[kImagePathSize];
};
static_assert(sizeof(camera_upgrade_msg) == 264);

// Stops the camera upgrade; never answered.
struct camera_upgrade_stop_msg {
    static constexpr MessageFacts kFacts{
        .type = 3351, .name = "stop the camera upgrade", .no_payload = true};
};

// A firmware version the upgrade server offers (one per camera channel in 8365).
struct firmware_version {
    int32_t state;
    int32_t file_size;
    char softversion[64];
    char url[128];
    char description[128];
};
static_assert(sizeof(firmware_version) == 328);
static_assert(offsetof(firmware_version, url) == 72);
static_assert(offsetof(firmware_version, description) == 200);

// Asks the upgrade server for the recorder's newest version (reply 6715: one version).
struct online_version_msg {
    static constexpr MessageFacts kFacts{
        .type = 1715, .reply = 6715, .name = "check the online upgrade", .no_payload = true};
    using reply_record = firmware_version;
};

// Downloads an image into a device path; reply: the result (int32).
struct online_download_msg {
    static constexpr MessageFacts kFacts{
        .type = 1716, .reply = 6716, .polls = kWait240s, .name = "download an upgrade image"};
    char url[128];
    char target[128];
};
static_assert(sizeof(online_download_msg) == 256);

// Discards the downloaded camera image; reply: the result (int32).
struct online_discard_msg {
    static constexpr MessageFacts kFacts{
        .type = 1717, .reply = 6717, .name = "discard the camera image", .no_payload = true};
};

// Asks the upgrade server for the newest version of the cameras of a channel mask (reply 8365:
// 64 versions, one per channel).
struct camera_online_check_msg {
    static constexpr MessageFacts kFacts{.type = 3365,
                                         .reply = 8365,
                                         .polls = kWait120s,
                                         .name = "check the cameras' online upgrade"};
    using reply_record = firmware_version;
    uint64_t mask;
};
static_assert(sizeof(camera_online_check_msg) == 8);

using system_messages =
    MessageList<mail_login_msg, users_changed_msg, user_changed_msg, poe_password_msg,
                poe_password_notice_msg, web_language_msg, system_info_msg, device_id_msg,
                sub_output_msg, output_resolution_msg, apply_resolution_msg, audio_output_msg,
                maintenance_changed_msg, autoreboot_changed_msg, upnp_msg, factory_restore_msg,
                factory_restore_apply_msg, access_filter_changed_msg, diagnosis_export_msg,
                audio_file_list_msg, audio_file_add_msg, audio_file_delete_msg, audio_file_edit_msg,
                audio_file_play_msg, upgrade_prepare_msg, upgrade_msg, camera_upgrade_msg,
                camera_upgrade_stop_msg, online_version_msg, online_download_msg,
                online_discard_msg, camera_online_check_msg>;
