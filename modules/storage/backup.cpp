// eSATA and automatic backup: the stored eSATA backup settings, the backup's state, the disk
// recordings are exported to, eSATA formatting and the format progress.
#include <optional>

#include "modules/storage/storage_common.h"
#include "modules/storage/storage_fields.h"
#include "modules/storage/storage_module.h"

namespace nvr::storage {

using namespace storage;

namespace {

constexpr int32_t kExportDiskType = 5;

}  // namespace

// "/6220": the stored eSATA backup settings.
int on_get_esata_auto_backup_info(char* text) {
    esata_auto_backup_record settings{};
    read_esata_auto_backup(kConfigDbPath, &settings);
    answer_fields(storage_fields::kEsataBackupFields, settings);
    return 0;
}

// "/6221": {"stopBackup", settings}: the settings are stored when stopBackup is 0; then the
// daemon starts or stops the backup → {"result"}. Bad JSON: no answer.
int on_set_esata_auto_backup_info(char* text) {
    std::optional<storage_fields::esata_backup_request> request =
        decode_checked<storage_fields::esata_backup_request>(text,
                                                             storage_fields::kEsataBackupRequest);
    if (!request)
        return 0;
    if (request->stop == 0)
        write_esata_auto_backup(kConfigDbPath, &request->settings);
    kStorageLink.ask_or_reply_error(esata_backup_msg{request->stop}, kJsonResponse);
    return 0;
}

bool on_set_esata_auto_backup_info_cb(int count, void* payload) {
    return answer_first_int("result", count, payload);
}

// "/6222": {"status", "percent", "last_time", "capacity"} of the running backup.
int on_get_esata_auto_backup_status(char* text) {
    kStorageLink.ask_or_reply_error(esata_backup_status_msg{}, kJsonResponse);
    return 0;
}

bool on_get_esata_auto_backup_status_cb(int count, void* payload) {
    if (std::optional<esata_backup_state> state =
            reply_record<esata_backup_state>(count, payload, 0)) {
        answer_fields(storage_fields::kEsataBackupState, *state);
        return true;
    }
    return false;
}

// "/6223": {"port", "result": 0} of the first export disk (type 5), else {"result": -1}.
int on_get_export_disk_info(char* text) {
    kStorageLink.ask_or_reply_error(export_disks_msg{}, kJsonResponse);
    return 0;
}

bool on_get_export_disk_info_cb(int count, void* payload) {
    JsonPtr answer(json_object_new_object());
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        export_disk_record disk = *reply_record<export_disk_record>(count, payload, i);
        if (disk.type == kExportDiskType) {
            json_object_object_add(answer.get(), "port", json_object_new_int(disk.port));
            found = true;
        }
    }
    json_object_object_add(answer.get(), "result", json_object_new_int(found ? 0 : -1));
    answer_json(answer.get());
    return true;
}

// "/6224": {"port" 0..36}: the eSATA disk formatted → {"result"}. Another port:
// {status:"CGI ERROR"}. Bad JSON: no answer.
int on_format_esata_disk(char* text) {
    JsonPtr request = parse_request(text);
    if (!request)
        return 0;
    std::optional<esata_format_msg> format =
        decode_checked<esata_format_msg>(request.get(), storage_fields::kEsataFormatRequest);
    if (format)
        kStorageLink.ask_or_reply_error(*format, kJsonResponse);
    else
        cgi_error_to_webserver(kJsonResponse);
    return 0;
}

bool on_format_esata_disk_web_cb(int count, void* payload) {
    return answer_first_int("result", count, payload);
}

// "/6225": {"status"} of the automatic backup.
int on_get_auto_backup_status(char* text) {
    kStorageLink.ask_or_reply_error(auto_backup_status_msg{}, kJsonResponse);
    return 0;
}

bool on_cgi_get_auto_backup_status_cb(int count, void* payload) {
    return answer_first_int("status", count, payload);
}

// "/6226": the automatic backup stopped → {"result"}.
int on_set_auto_backup_stop(char* text) {
    kStorageLink.ask_or_reply_error(auto_backup_stop_msg{}, kJsonResponse);
    return 0;
}

bool on_cgi_set_auto_backup_stop_cb(int count, void* payload) {
    return answer_first_int("result", count, payload);
}

// "/6227": {"status", "port", "type", "percent"} of the first format the daemon reports.
int on_get_format_info(char* text) {
    kStorageLink.ask_or_reply_error(format_states_msg{}, kJsonResponse);
    return 0;
}

bool on_cgi_get_format_info_cb(int count, void* payload) {
    if (std::optional<format_state_record> state =
            reply_record<format_state_record>(count, payload, 0)) {
        answer_fields(storage_fields::kFormatState, *state);
        return true;
    }
    return false;
}

}  // namespace nvr::storage
