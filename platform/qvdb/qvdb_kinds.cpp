// The kind registry, the files and their factory parameters, and the factory values and names
// that depend on a key (channel names, camera protocols, store names of the smart events).
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/qvdb/qvdb_engine.h"

namespace qvdb {

namespace {

// Builds, on first call only, one flat list of the eight kind arrays in the order written here,
// and hands back the same list after that. find_kind searches it in this order, so where two kinds
// could hold a store, the kind from the earlier array wins. The list is allocated once and never
// deleted, so the reference stays valid for the life of the process.
const std::vector<const kind_def*>& registry() {
    static const auto* kinds = [] {
        auto* all = new std::vector<const kind_def*>;
        using area = std::span<const kind_def* const>;
        for (area kinds :
             {area(kSystemKinds), area(kNetworkKinds), area(kCameraKinds), area(kAlarmKinds),
              area(kPtzKinds), area(kRecordKinds), area(kStorageKinds), area(kEventKinds)}) {
            all->insert(all->end(), kinds.begin(), kinds.end());
        }
        return all;
    }();
    return *kinds;
}

// Named parameters a new device starts with. Those marked clear are settings that a factory
// reset removes (callers then read their defaults); every other key, known or not, is kept.
constexpr factory_param kConfigParams[] = {
    {"max_cameras", "32", on_reset::keep},
    {"alarm_in", "16", on_reset::keep},
    {"alarm_out", "4", on_reset::keep},
};
// These keys are the ones qvdb_factory_reset deletes from "param" through setting_params(). None
// of them is in kConfigParams, so add_factory_params does not put them back, and readers get their
// own defaults afterwards.
constexpr const char* kSettingParams[] = {
    "access_filter_enable",
    "access_filter_type",
    "ch_access",
    "decode",
    "display_mode",
    "enable_push_msg",
    "group_mode",
    "hdmihotplug",
    "hide_taskbar",
    "hide_toolbar",
    "homologous",
    "httpsenable",
    "local_auth_enable",
    "push_type",
    "pushmsg_alarmin_type",
    "quick_screen",
    "raidmode",
    "session_check",
    "session_idle_minutes",
    "stream_information",
    "transport_protocol",
    "video_push_stream",
    "wizard_enable",
};

// The config file gets kConfigParams as its factory parameters. Rows of its older "user" table
// become records of kind "user", and it creates no extra table.
const file_def kConfigFile{file_kind::config, kConfigParams, true, "user", nullptr};
// The factory-users file has no factory parameters. Rows of its older "user" table become records
// of kind "oem_user".
const file_def kFactoryUsersFile{file_kind::factory_users, {}, false, "oem_user", nullptr};
// The plate lists: the type of each plate, by plate text.
const file_def kPlatesFile{file_kind::plates,
                           {},
                           true,
                           nullptr,
                           "CREATE TABLE IF NOT EXISTS plate (plate TEXT PRIMARY KEY NOT NULL, "
                           "type TEXT NOT NULL) WITHOUT ROWID"};

// Indexed by key id: ids 0, 1 and 2 get these names from the protocol and model factories.
constexpr const char* kProtocolNames[] = {"ONVIF", "RTSP", "QVSF"};

// Indexed by exception number. The two trailing entries are empty strings, so get_exception_name
// succeeds for them with an empty name.
constexpr const char* kExceptionNames[kMaxExceptions] = {
    "hdd_full",
    "hdd_error",
    "no_hdd",
    "network_disconnect",
    "ip_conflict",
    "illegal_access",
    "record_failed",
    "video_signal_exception",
    "raid_degraded",
    "fan_error",
    "temperature_high",
    "poe_overload",
    "",
    "",
};

// snprintf cuts the name to size - 1 characters and ends it with a NUL whenever size is above
// zero.
void copy_name(char* to, size_t size, const char* from) {
    std::snprintf(to, size, "%s", from);
}

// The store name of smart-event index `index` for kind 0 (schedule) or 1 (parameters).
int vca_table_name(int kind, int index, char* name, int size, const char* schedule,
                   const char* params) {
    // Only kinds 0 and 1 and indexes from 0 below kSmartEvents are accepted; anything else writes
    // nothing.
    if (!name || size <= 0 || (kind != 0 && kind != 1) || index < 0 || index >= kSmartEvents)
        return -1;
    // For example, kind 0, index 2 and schedule "whiteled_esche" give "vca2_whiteled_esche".
    int written = std::snprintf(name, static_cast<size_t>(size), "vca%d_%s", index,
                                kind == 0 ? schedule : params);
    // snprintf returns the length it wanted to write. A name cut to fit therefore returns -1, even
    // though the buffer holds the cut, terminated text.
    return written > 0 && written < size ? 0 : -1;
}

}  // namespace

std::span<const kind_def* const> all_kinds() {
    return registry();
}

// A null store returns null at once. Otherwise this is a linear search in registry order that
// returns the first kind for which holds_store is true, or null when none matches.
const kind_def* find_kind(const char* store) {
    if (!store)
        return nullptr;
    for (const kind_def* kind : registry()) {
        if (holds_store(*kind, store))
            return kind;
    }
    return nullptr;
}

// Any file kind other than factory_users and plates maps to the config file.
const file_def& file_of(file_kind kind) {
    switch (kind) {
        case file_kind::factory_users:
            return kFactoryUsersFile;
        case file_kind::plates:
            return kPlatesFile;
        default:
            return kConfigFile;
    }
}

std::span<const char* const> setting_params() {
    return kSettingParams;
}

// The key is ignored, so every camera starts with type 1.
void camera_factory(camera_record& camera, key) {
    camera.type = 1;
}

// Names are 1-based (id 0 gives "CAM1"), cut to the size of the name field.
void osd_factory(osd_record& osd, key k) {
    std::snprintf(osd.name, sizeof osd.name, "CAM%d", k.id + 1);
}

void ipc_protocol_factory(ipc_protocol_record& protocol, key k) {
    // Only ids below the size of the name table are enabled and named; a record for any larger id
    // is left as it was passed in.
    if (k.id < static_cast<int>(std::size(kProtocolNames))) {
        protocol.enable = 1;
        copy_name(protocol.name, sizeof protocol.name, kProtocolNames[k.id]);
    }
}

// The model for id n points at protocol n and is marked as that protocol's default.
void ipc_model_factory(ipc_model_record& model, key k) {
    if (k.id < static_cast<int>(std::size(kProtocolNames))) {
        model.protocol = k.id;
        model.default_model = 1;
        copy_name(model.name, sizeof model.name, kProtocolNames[k.id]);
    }
}

}  // namespace qvdb

int get_vca_white_table_name(int kind, int index, char* name, int size) {
    return qvdb::vca_table_name(kind, index, name, size, "whiteled_esche", "white_led_params");
}

int get_vca_warning_light_table_name(int kind, int index, char* name, int size) {
    return qvdb::vca_table_name(kind, index, name, size, "warning_light_esche",
                                "warning_light_params");
}

int get_vca_http_table_name(int kind, int index, char* name, int size) {
    return qvdb::vca_table_name(kind, index, name, size, "http_notification_sche",
                                "http_notification_params");
}

// The name may be cut to size - 1 characters, and unlike the smart-event names this still returns
// 0.
int get_exception_name(int index, char* name, int size) {
    if (!name || size <= 0 || index < 0 || index >= kMaxExceptions)
        return -1;
    qvdb::copy_name(name, static_cast<size_t>(size), qvdb::kExceptionNames[index]);
    return 0;
}

// Maps a camera alarm input number to an event input number. For example, alarm 0 gives
// kPtzEventCameraAlarmIn and alarm 1 gives the next one; negative numbers and numbers from
// kCameraAlarmIns up give -1.
int converse_chn_alarmid_to_event_in(int alarm_id) {
    return alarm_id >= 0 && alarm_id < kCameraAlarmIns ? kPtzEventCameraAlarmIn + alarm_id : -1;
}
