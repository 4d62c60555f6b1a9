// The requests of device maintenance and of the firmware upgrade, and their answers.
#pragma once

#include <array>

#include "core/json_fields.h"
#include "core/messages/system_messages.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::system {

namespace maintenance_fields {

// "/1006": what a factory restore keeps (absent: 0).
struct restore_request {
    int32_t keep_ip;
    int32_t keep_user;
};
inline constexpr std::array kRestoreRequest{
    JSON_INT_FIELD(restore_request, keep_ip, "keepIp"),
    JSON_INT_FIELD(restore_request, keep_user, "keepUser"),
};

// "/ipc": cameras addressed in runs from a start address.
struct camera_ip_batch {
    char startip[32];
    int32_t chn_num;  // addresses, the last octet counting up from the start address
    int32_t chn_fre;  // channels given each address
};
inline constexpr std::array kCameraIpBatch{
    JSON_TEXT_FIELD(camera_ip_batch, startip, "startip"),
    JSON_INT_FIELD(camera_ip_batch, chn_num, "chnNum"),
    JSON_INT_FIELD(camera_ip_batch, chn_fre, "chnFre"),
};

// "/6300", "/6301": the filter's switches (parameters) and its list.
struct access_filter_switches {
    int32_t filter_enable;
    int32_t filter_type;
};
inline constexpr std::array kAccessFilterSwitches{
    JSON_INT_FIELD(access_filter_switches, filter_enable, "filterEnable"),
    JSON_INT_FIELD(access_filter_switches, filter_type, "filterType"),
};
inline constexpr std::array kAccessFilterElement{
    JSON_INT_FIELD(access_filter_record, address_type, "address_type"),
    JSON_TEXT_FIELD(access_filter_record, address, "address"),
};

// "/6322": an upload ("/6321") taken into a sound slot under a display name.
struct audio_add_request {
    char upload_name[128];
    char name[128];
};
inline constexpr std::array kAudioAddRequest{
    JSON_TEXT_FIELD(audio_add_request, upload_name, "uploadName"),
    JSON_TEXT_FIELD(audio_add_request, name, "name"),
};
inline constexpr std::array kAudioDeleteRequest{
    JSON_INT_FIELD(audio_file_delete_msg, id_mask, "idMask"),
};
// "/6324": a slot renamed.
struct audio_edit_request {
    int32_t id;
    char name[128];
};
inline constexpr std::array kAudioEditRequest{
    JSON_INT_FIELD(audio_edit_request, id, "id"),
    JSON_TEXT_FIELD(audio_edit_request, name, "name"),
};
inline constexpr std::array kAudioPlayRequest{
    JSON_INT_FIELD(audio_file_play_msg, id, "id"),
};
// "/6320": a slot in use.
inline constexpr std::array kAudioFileElement{
    JSON_INT_FIELD(audio_file_entry, id, "id"),
    JSON_INT_FIELD(audio_file_entry, enable, "enable"),
};

// ---- Firmware upgrade ----

inline constexpr std::array kCameraUpgradeRequest{
    JSON_INT_FIELD(camera_upgrade_msg, chnid, "chnid"),
    JSON_INT_FIELD(camera_upgrade_msg, reset, "reset"),
};
inline constexpr std::array kCameraUpgradeAnswer{
    JSON_INT_FIELD(camera_upgrade_result, chnid, "chnid"),
    JSON_INT_FIELD(camera_upgrade_result, status, "status"),
};

// "/6085", "/6086": which image (0 the recorder's, 1 the cameras') and where to fetch it.
struct online_request {
    int32_t type;
    char url[128];
};
inline constexpr std::array kOnlineDownloadRequest{
    JSON_INT_FIELD(online_request, type, "type").required_in(0, 1),
    JSON_TEXT_FIELD(online_request, url, "url"),
};
inline constexpr std::array kOnlineDiscardRequest{
    JSON_INT_FIELD(online_request, type, "type").required_in(0, 1),
};

// "/6089": the channels to check, one "0"/"1" per channel.
struct camera_check_request {
    char ch[65];
};
inline constexpr std::array kCameraCheckRequest{
    JSON_TEXT_FIELD(camera_check_request, ch, "ch"),
};

inline constexpr std::array kFirmwareVersion{
    JSON_INT_FIELD(firmware_version, state, "state"),
    JSON_INT_FIELD(firmware_version, file_size, "fileSize"),
    JSON_TEXT_FIELD(firmware_version, softversion, "softversion"),
    JSON_TEXT_FIELD(firmware_version, url, "url"),
    JSON_TEXT_FIELD(firmware_version, description, "description"),
};

}  // namespace maintenance_fields

}  // namespace nvr::system
