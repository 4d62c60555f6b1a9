// System information and general settings: the device facts the daemon reports ("/1009",
// "/1020"), host name and device id ("/1012"), display and audio outputs ("/6080", "/6081"),
// retention ("/1016", "/1017"), automatic reboot ("/1032", "/1033"), UPnP ("/1030", "/1031"),
// the web interface's languages ("/1001") and the user-event record ("/1014").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/web_utils.h"
#include "modules/system/system_info_fields.h"
#include "modules/system/system_module.h"
#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::system {

namespace {

constexpr const char* kLanguagesFile = "/opt/app/www/webfile/json/languages.json";
constexpr const char* kLanguagesBackup = "/opt/app/www/webfile/json/languages_bak.json";
constexpr const char* kLanguagesLock = "/tmp/cgilockfile";
constexpr std::size_t kMinLanguages = 19;
constexpr std::size_t kUptimeBytes = 64;

void add_int(json_object* object, const char* key, int value) {
    json_object_object_add(object, key, json_object_new_int(value));
}
void add_text(json_object* object, const char* key, const std::string& text) {
    json_object_object_add(object, key, json_object_new_string(text.c_str()));
}

std::string param_text(const char* key, std::size_t size, const char* fallback) {
    std::string value(size, '\0');
    get_param_value(kConfigDbPath, key, value.data(), static_cast<int>(size), fallback);
    return value.c_str();
}

int param_int(const char* key, int fallback) {
    return get_param_int(kConfigDbPath, key, fallback);
}

std::string uptime_text() {
    char output[kUptimeBytes + 1];
    const char* const argv[] = {"uptime", nullptr};
    if (read_program_output(argv, output, sizeof output) < 0)
        return "";
    return uptime_summary(output);
}

json_object* resource_object(const device_record& device) {
    json_object* resource = json_object_new_object();
    add_int(resource, "displayNum", device.displays);
    add_int(resource, "maxAudioOut", device.max_audio_outputs);
    add_int(resource, "maxNetworkLan", device.network_interfaces);
    add_int(resource, "maxSensor", device.max_sensors);
    add_int(resource, "maxAlarm", device.max_alarm_outputs);
    add_int(resource, "maxCameras", device.max_cameras);
    add_int(resource, "masRs485", device.rs485_ports);
    return resource;
}

// Sets the network record's host name (at most 127 characters) in one read-modify-write, so a
// concurrent change of the other network settings is kept.
void store_host_name(const char* host_name) {
    qvdb::update(kConfigDbPath, qvdb::kNetwork, {0, 0}, [host_name](network_record& network) {
        std::snprintf(network.host_name, sizeof network.host_name, "%s", host_name);
        return true;
    });
}

void tell_host_name_and_id(int32_t device_id) {
    kSystemLink.tell(device_id_msg{device_id});
    config_changed_msg changed{};
    std::snprintf(changed.area, sizeof changed.area, "hostname");
    kSystemLink.tell(changed);
}

bool allowed_retention(int32_t months) {
    for (int allowed : {-1, 0, 1, 2, 4, 6, 8, 10, 12}) {
        if (months == allowed)
            return true;
    }
    return false;
}

// A non-empty JSON string member.
bool non_empty_text(json_object* object, const char* key) {
    json_object* member = nullptr;
    return json_object_object_get_ex(object, key, &member) &&
           json_object_is_type(member, json_type_string) && json_object_get_string_len(member) > 0;
}

// Exactly "defaultLan" (a non-empty string) and "list": at least 19 objects with non-empty
// "value" and "name" and a boolean "isDefault".
bool valid_language_list(json_object* request) {
    if (!json_object_is_type(request, json_type_object) ||
        json_object_object_length(request) != 2 || !non_empty_text(request, "defaultLan"))
        return false;
    json_object* list = json_array_member(request, "list");
    if (json_array_size(list) < kMinLanguages)
        return false;
    for (std::size_t i = 0; i < json_array_size(list); ++i) {
        json_object* language = json_array_element(list, i);
        json_object* is_default = nullptr;
        if (!json_object_is_type(language, json_type_object) ||
            !non_empty_text(language, "value") || !non_empty_text(language, "name") ||
            !json_object_object_get_ex(language, "isDefault", &is_default) ||
            !json_object_is_type(is_default, json_type_boolean))
            return false;
    }
    return true;
}

}  // namespace

std::string uptime_summary(std::string_view output) {
    std::size_t users = output.find("users");
    if (users != std::string_view::npos)
        return std::string(users >= 5 ? output.substr(0, users - 5) : output);
    std::size_t first_l = output.find('l');
    if (first_l != std::string_view::npos && first_l >= 2)
        return std::string(output.substr(0, first_l - 2));
    return std::string(output);
}

// "/1009", "/1020": the daemon's device facts with parameters and the uptime (JSON); the JSON
// error response when it does not answer.
int on_get_system_info(char* text) {
    kSystemLink.ask_or_reply_error(system_info_msg{}, kJsonResponse);
    return 0;
}

// Reply 8400: a reply without a whole record answers nothing (the handler's wait then ends in
// the JSON error response).
bool on_get_system_info_cb(int count, void* payload) {
    std::optional<device_record> found = reply_record<device_record>(count, payload, 0);
    if (!found)
        return false;
    const device_record& device = *found;
    std::string model = reply_text(device.model);
    std::string serial = reply_text(device.serial_number);
    JsonPtr answer(json_object_new_object());
    add_text(answer.get(), "hostName", "");
    add_text(answer.get(), "deviceName", model);
    add_int(answer.get(), "deviceId", device.device_id);
    add_text(answer.get(), "product", model);
    add_text(answer.get(), "hwver", reply_text(device.hardware_version));
    add_text(answer.get(), "software", reply_text(device.software_version));
    add_int(answer.get(), "oemversion", device.oem_version);
    add_text(answer.get(), "sn", serial);
    add_text(answer.get(), "prefix", reply_text(device.serial_prefix));
    add_text(answer.get(), "pluginVersion", param_text("plugin_version", 32, "1.0"));
    add_text(answer.get(), "mpluginVersion", param_text("mplugin_version", 32, "1.0"));
    add_text(answer.get(), "macAddress", reply_text(device.mac));
    add_int(answer.get(), "qvddns", device.ddns_service);
    add_text(answer.get(), "uptime", uptime_text());
    add_text(answer.get(), "sncode", serial);
    json_object_object_add(answer.get(), "resource", resource_object(device));
    add_int(answer.get(), "qvfsDbup", param_int("qvfs_dbup", 0));
    add_int(answer.get(), "transProtocol", param_int("transport_protocol", 0));
    add_int(answer.get(), "streamInfo", param_int("stream_information", 0));
    add_int(answer.get(), "oemonlineupdate", param_int("oemupdateonline", 0));
    add_text(answer.get(), "company", param_text("company", 64, "Quarnvale"));
    add_int(answer.get(), "isSupportTalk", device.two_way_talk);
    answer_json(answer.get());
    return true;
}

// "/1012": {"hostName", "deviceId" 1-255} → the host name and the device id stored and
// announced, "OK". A bad request: no answer.
int on_set_system_info(char* text) {
    std::optional<system_info_request> request =
        decode_checked<system_info_request>(text, system_info_fields::kSetSystemInfo);
    if (!request)
        return 0;
    store_host_name(request->host_name);
    set_param_int(kConfigDbPath, "deviceid", request->device_id);
    tell_host_name_and_id(request->device_id);
    answer_text("OK");
    return 0;
}

// "/6080": the display record, the host name and the display parameters.
int on_get_general_info(char* text) {
    display_record display{};
    read_display(kConfigDbPath, &display);
    network_record network{};
    read_network(kConfigDbPath, &network);
    general_settings settings{};
    settings.display_mode = std::atoi(param_text("display_mode", 16, "0").c_str());
    settings.hdmihotplug = std::atoi(param_text("hdmihotplug", 16, "1").c_str());
    settings.main_resolution = display.main_resolution;
    settings.hdmi_audio_on = display.hdmi_audio_on;
    settings.homologous = param_int("homologous", 1);
    settings.cur_control = display.cur_control;
    settings.sub_enable = display.sub_enable;
    settings.sub_resolution = display.sub_resolution;
    settings.audio_output_on = display.audio_output_on;
    settings.audio_volume = display.audio_volume;
    settings.device_id = std::atoi(param_text("deviceid", 8, "255").c_str());
    std::snprintf(settings.hostname, sizeof settings.hostname, "%s",
                  reply_text(network.host_name).c_str());
    settings.wizard_enable = std::atoi(param_text("wizard_enable", 16, "0").c_str());
    settings.hide_taskbar = std::atoi(param_text("hide_taskbar", 16, "0").c_str());
    settings.hide_toolbar = std::atoi(param_text("hide_toolbar", 16, "0").c_str());
    answer_fields(system_info_fields::kGeneralAnswer, settings);
    return 0;
}

int check_general_info(json_object* request) {
    if (json_check_fields(request, system_info_fields::kGeneralRequest) != 0)
        return -1;
    return json_member_int(request, "audioVolume") % 10 == 0 ? 0 : -1;
}

// "/6081": the display and audio outputs, host name, device id and display parameters stored,
// the daemon told, the change logged; "SUB" when the second output was in control, else "OK";
// then the restart when the outputs' sharing changed. A bad request: no answer.
int on_set_general_info(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || check_general_info(request.get()) != 0)
        return 0;
    general_settings settings{};
    json_decode_fields(request.get(), system_info_fields::kGeneralRequest, settings);
    bool restart = settings.is_homologous_changed != 0;

    display_record stored{};
    display_record display{};
    qvdb::update(kConfigDbPath, qvdb::kDisplay, {0, 0}, [&](display_record& record) {
        stored = record;
        record.main_resolution = settings.main_resolution;
        record.audio_output_on = settings.audio_output_on;
        record.audio_volume = settings.audio_volume;
        record.audio_stereo = settings.audio_stereo;
        record.hdmi_audio_on = settings.hdmi_audio_on;
        record.sub_resolution = settings.sub_resolution;
        if (restart)
            record.sub_enable = settings.homologous == 0 ? 1 : 0;
        display = record;
        return true;
    });
    if (restart) {
        set_param_int(kConfigDbPath, "homologous", settings.homologous);
        set_param_value(kConfigDbPath, "quick_screen", settings.homologous == 0 ? "1" : "0");
    }
    if (display.sub_enable != settings.sub_enable && stored.cur_control == 0 && !restart)
        kSystemLink.tell(sub_output_msg{settings.sub_enable});

    store_host_name(settings.hostname);
    set_param_int(kConfigDbPath, "deviceid", settings.device_id);
    set_param_int(kConfigDbPath, "wizard_enable", settings.wizard_enable);
    set_param_int(kConfigDbPath, "display_mode", settings.display_mode);
    set_param_int(kConfigDbPath, "hdmihotplug", settings.hdmihotplug);
    set_param_int(kConfigDbPath, "stream_information", settings.stream_info);

    tell_host_name_and_id(settings.device_id);
    if (stored.main_resolution != settings.main_resolution ||
        stored.sub_resolution != settings.sub_resolution) {
        kSystemLink.tell(output_resolution_msg{0, settings.main_resolution});
        kSystemLink.tell(output_resolution_msg{1, settings.sub_resolution});
        kSystemLink.tell(apply_resolution_msg{});
    }
    kSystemLink.tell(
        audio_output_msg{settings.hdmi_audio_on, settings.audio_output_on, settings.audio_volume});
    kSystemLink.log(LogOperation::SettingsChanged, LogArea::GeneralSettings);
    answer_text(stored.cur_control != 0 ? "SUB" : "OK");
    if (restart)
        kSystemLink.tell(restart_msg{});
    return 0;
}

// "/1016": the retention of logs and pictures.
int on_get_auto_maintenance(char* text) {
    disk_maintain_record retention{};
    read_disk_maintain_info(kConfigDbPath, &retention);
    answer_fields(system_info_fields::kMaintenance, retention);
    return 0;
}

// "/1017": both retentions, each -1, 0, 1, 2, 4, 6, 8, 10 or 12 → stored, "OK", 2102. A bad
// request: no answer.
int on_set_auto_maintenance(char* text) {
    std::optional<disk_maintain_record> retention =
        decode_checked<disk_maintain_record>(text, system_info_fields::kMaintenance);
    if (!retention || !allowed_retention(retention->log_retention) ||
        !allowed_retention(retention->photo_retention))
        return 0;
    write_disk_maintain_info(kConfigDbPath, &*retention);
    answer_text("OK");
    kSystemLink.tell(maintenance_changed_msg{});
    return 0;
}

// "/1032": the automatic reboot.
int on_get_auto_reboot(char* text) {
    autoreboot_record reboot{};
    read_autoreboot_conf(kConfigDbPath, &reboot);
    answer_fields(system_info_fields::kAutoReboot, reboot);
    return 0;
}

// "/1033": the five values (absent ones 0) stored, "OK", 1718. Bad JSON: no answer.
int on_set_auto_reboot(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), system_info_fields::kAutoReboot) != 0)
        return 0;
    qvdb::update(kConfigDbPath, qvdb::kAutoreboot, {0, 0}, [&](autoreboot_record& reboot) {
        json_decode_fields(request.get(), system_info_fields::kAutoReboot, reboot);
        return true;
    });
    answer_text("OK");
    kSystemLink.tell(autoreboot_changed_msg{});
    return 0;
}

// "/1030": the stored UPnP mapping with the recorder's HTTP and RTSP ports.
int on_get_upnp_info(char* text) {
    upnp_info info{};
    read_upnp(kConfigDbPath, &info.upnp);
    port_record ports{};
    read_port(kConfigDbPath, &ports);
    info.http_port = ports.http_port;
    info.rtsp_port = ports.rtsp_port;
    answer_fields(system_info_fields::kUpnpAnswer, info);
    return 0;
}

// "/1031": the stored mapping with the request's enable, type and external ports (absent ones
// 0) goes to the daemon, which applies and stores it; "OK". Bad JSON: no answer.
int on_set_upnp_info(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), system_info_fields::kUpnpRequest) != 0)
        return 0;
    upnp_msg message{};
    read_upnp(kConfigDbPath, &message.upnp);
    json_decode_fields(request.get(), system_info_fields::kUpnpRequest, message.upnp);
    answer_text("OK");
    kSystemLink.tell(message);
    return 0;
}

// "/1001": a language list replaces "languages.json" as sent (through "languages_bak.json",
// renamed over it under the lock); "OK", or "FAILED" when it could not be written. A list that
// is not valid: no answer.
int on_change_language(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || !valid_language_list(request.get()))
        return 0;
    std::string backup = nvr::device_path(kLanguagesBackup);
    int lock = file_lock(nvr::device_path(kLanguagesLock).c_str());
    std::size_t length = std::strlen(text);
    bool replaced = length > 0 && qv_wirte_file_data(backup.c_str(), text, length) == 0 &&
                    std::rename(backup.c_str(), nvr::device_path(kLanguagesFile).c_str()) == 0;
    file_unlock(lock);
    answer_text(replaced ? "OK" : "FAILED");
    return 0;
}

// "/1014": the user-event record (202), "OK".
int on_record_user_event(char* text) {
    kSystemLink.log(LogOperation::GeneralSettings, LogArea::System);
    answer_text("OK");
    return 0;
}

}  // namespace nvr::system
