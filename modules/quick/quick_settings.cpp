// The first-run wizard's one-shot settings: SSH access, automatic local login, the recording mode
// of every channel, whether the wizard shows again, and one ONVIF camera on a channel. Each is
// stored, answered "OK" and, where the daemon must react, told without waiting. Nothing is
// logged. A bad request (not JSON, a value missing or out of its range) stores and sends nothing.
#include <cstdio>
#include <optional>

#include "modules/quick/quick_module.h"

namespace nvr::quick {

namespace {

using namespace quick_fields;

constexpr int32_t kOnvifProtocol = 0;

// Stores the value of a switch request in the named parameter and answers "OK".
void set_switch_parameter(const char* text, std::span<const JsonField> fields,
                          const char* parameter) {
    std::optional<quick_value> wanted = decode_checked<quick_value>(text, fields);
    if (!wanted)
        return;
    set_param_int(kConfigDbPath, parameter, wanted->value);
    answer_text("OK");
}

}  // namespace

// "/3300": {"sshEnable": 0 or 1} → "OK"; the port record's SSH switch changed in one
// read-modify-write (its other fields as stored), then 1702 "more".
int on_set_quick_ssh(char* text) {
    std::optional<quick_value> wanted = decode_checked<quick_value>(text, kSshRequest);
    if (!wanted)
        return 0;
    qvdb::update(kConfigDbPath, qvdb::kPort, {}, [&](port_record& ports) {
        ports.enable_ssh = wanted->value;
        return true;
    });
    answer_text("OK");
    config_changed_msg changed{};
    std::snprintf(changed.area, sizeof changed.area, "%s", "more");
    kQuickLink.tell(changed);
    return 0;
}

// "/3301": {"autoLoginEnable": 0 or 1} → "OK" ("local_auth_enable").
int on_set_quick_auto_login(char* text) {
    set_switch_parameter(text, kAutoLoginRequest, "local_auth_enable");
    return 0;
}

// "/3302": {"recordMode": a recording mode} → "OK": the mode of all 64 channels in one
// transaction (a request cut off leaves every channel as it was), then 1407 for each channel in
// ascending order. "ERROR" and nothing sent when the modes could not be stored.
int on_set_quick_record_mode(char* text) {
    std::optional<quick_value> wanted = decode_checked<quick_value>(text, kRecordModeRequest);
    if (!wanted)
        return 0;
    const int stored = qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        for (int32_t channel = 0; channel < kMaxChannels; ++channel) {
            record_settings_record record{};
            if (t.read(qvdb::kRecordSettings, {channel, 0}, &record) < 0)
                return -1;
            record.mode = wanted->value;
            if (t.write(qvdb::kRecordSettings, {channel, 0}, record) != 0)
                return -1;
        }
        return 0;
    });
    if (stored != 0) {
        answer_text("ERROR");
        return 0;
    }
    answer_text("OK");
    for (int32_t channel = 0; channel < kMaxChannels; ++channel)
        kQuickLink.tell(record_mode_changed_msg{channel});
    return 0;
}

// "/3303": {"wizardEnable": 0 or 1} → "OK" ("wizard_enable").
int on_set_quick_wizard(char* text) {
    set_switch_parameter(text, kWizardRequest, "wizard_enable");
    return 0;
}

// "/3304": {"id", "enable", "ipAddr", "managePort", "userName", "password"} → "OK": the channel's
// camera record takes them with protocol ONVIF (its other fields as stored), then 1201 when
// enabled, 1202 when disabled.
int on_set_quick_camera(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<camera_record> wanted =
        decode_checked<camera_record>(request.get(), kCameraRequest);
    if (!wanted)
        return 0;
    const int32_t channel = wanted->id;
    qvdb::update(kConfigDbPath, qvdb::kCamera, {channel, 0}, [&](camera_record& camera) {
        json_decode_fields(request.get(), kCameraRequest, camera);
        camera.protocol = kOnvifProtocol;
        return true;
    });
    answer_text("OK");
    if (wanted->enable == 1)
        kQuickLink.tell(camera_added_msg{channel});
    else
        kQuickLink.tell(camera_deleted_msg{channel});
    return 0;
}

}  // namespace nvr::quick
