// System administration: sign-in, user accounts, maintenance options, system information and
// general settings.
#include <cstdio>

#include "platform/qvdb/qvdb.h"
#include "tools/daemon_standin/answer_table.h"

namespace {

// What the recorder is: the device record of the configuration database, with the texts a
// recorder reports filled in where the record has none.
std::vector<uint8_t> system_info(std::span<const uint8_t>) {
    device_record device{};
    read_device(kConfigDbPath, &device);
    auto fill = [](char* field, std::size_t size, const char* text) {
        if (field[0] == '\0')
            std::snprintf(field, size, "%s", text);
    };
    fill(device.serial_number, sizeof device.serial_number, "N2412000001");
    fill(device.serial_prefix, sizeof device.serial_prefix, "N24");
    fill(device.model, sizeof device.model, "NVR-6432");
    fill(device.software_version, sizeof device.software_version, "7x.7.0.9");
    fill(device.hardware_version, sizeof device.hardware_version, "V1.0");
    mac_conf_record mac{};
    read_mac_conf(kConfigDbPath, &mac);
    fill(device.mac, sizeof device.mac, mac.mac[0] != '\0' ? mac.mac : "02:00:5E:10:00:01");
    return record_bytes(device);
}

// The daemon stores the UPnP mapping it applies (the web back end only reads it).
void keep_upnp(std::span<const uint8_t> message) {
    upnp_record upnp = payload_as<upnp_msg>(message).upnp;
    write_upnp(kConfigDbPath, &upnp);
}

// And the second display output it switched.
void keep_sub_output(std::span<const uint8_t> message) {
    int32_t enable = payload_as<sub_output_msg>(message).enable;
    qvdb::update(kConfigDbPath, qvdb::kDisplay, {0, 0}, [enable](display_record& display) {
        display.sub_enable = enable;
        return true;
    });
}

const AnswerRows kSystemAnswers{
    answer<mail_login_msg>(int32_words({0})),    // verdict: 0 = accepted
    accept<users_changed_msg>(),                 // with or without a user id
    answer<poe_password_msg>(int32_words({0})),  // the daemon's result number
    accept<poe_password_notice_msg>(),
    accept<web_language_msg>(),
    answer_built<system_info_msg>(system_info),
    accept<device_id_msg>(),
    accept<sub_output_msg>(keep_sub_output),
    accept<output_resolution_msg>(),
    accept<apply_resolution_msg>(),
    accept<audio_output_msg>(),
    accept<maintenance_changed_msg>(),
    accept<autoreboot_changed_msg>(),
    accept<upnp_msg>(keep_upnp),
};

}  // namespace
