// Device maintenance: restart and restart polling, factory restore, the configuration's export,
// download and import through the profile tool, the parameter resets, the refused download.
//
// The profile tool ("qvprofile") writes the export into "/tmp" and its device path into the
// export marker "/tmp/.export_down_file"; it restores only a whole export of its own, in one
// step, and refuses anything else without changing the configuration.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/device_files.h"
#include "core/host.h"
#include "modules/system/maintenance_fields.h"
#include "modules/system/system_module.h"
#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb.h"
#include "platform/qvdb/qvdb_store.h"

namespace nvr::system {

namespace {

constexpr const char* kDaemonReadyMarker = "/tmp/qvcore";
constexpr const char* kExportMarker = "/tmp/.export_down_file";
constexpr const char* kExportFolder = "/tmp";
constexpr const char* kProfileTool = "qvprofile";
constexpr std::size_t kExportMarkerAnswerSize = 256;     // what "/1007" reads of the marker
constexpr std::size_t kExportMarkerDownloadSize = 1168;  // what "/1013" reads of it
constexpr int32_t kRepairedInterval = 20;

// Up to size - 1 bytes of the marker, without a trailing line break; nothing when it is absent.
std::optional<std::string> read_export_marker(std::size_t size) {
    std::FILE* file = std::fopen(nvr::device_path(kExportMarker).c_str(), "rbe");
    if (file == nullptr)
        return std::nullopt;
    std::string text(size - 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    text.resize(strnlen(text.c_str(), text.size()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool run_profile_tool(const char* option, const char* argument) {
    std::string tool = tool_program(kProfileTool);
    const char* const argv[] = {tool.c_str(), option, argument, nullptr};
    return run_program(argv) == 0;
}

// A channel-0 event or e-mail interval of 0 becomes 20; the record is written only when one
// was 0, read and written in one transaction.
void repair_motion_intervals() {
    motion_record motion{};
    if (read_motion(kConfigDbPath, &motion, 0) != 0 ||
        (motion.interval != 0 && motion.email_interval != 0)) {
        return;
    }
    qvdb::update(kConfigDbPath, qvdb::kMotion, {0, 0}, [](motion_record& stored) {
        if (stored.interval != 0 && stored.email_interval != 0)
            return false;
        if (stored.interval == 0)
            stored.interval = kRepairedInterval;
        if (stored.email_interval == 0)
            stored.email_interval = kRepairedInterval;
        return true;
    });
}

}  // namespace

// "/1004": logs the restart, tells the daemon (1703) and answers "OK".
int on_restart_device(char* text) {
    kSystemLink.log(LogOperation::Restart, LogArea::System);
    kSystemLink.tell(restart_msg{});
    answer_text("OK");
    return 0;
}

// "/1005": "OK" once the restarted daemon is up ("/tmp/qvcore" readable), else "NO OK". Also
// repairs the motion intervals of channel 0.
int on_get_restart_state(char* text) {
    repair_motion_intervals();
    bool up = access(nvr::device_path(kDaemonReadyMarker).c_str(), R_OK) == 0;
    answer_text(up ? "OK" : "NO OK");
    return 0;
}

// "/1006": {"keepIp", "keepUser"} → "OK" first; then the daemon restores the factory
// configuration (3311, 3410), the restore is logged and the recorder restarts (1703). No text
// or bad JSON: nothing.
int on_restore_device(char* text) {
    std::optional<maintenance_fields::restore_request> keep =
        decode_checked<maintenance_fields::restore_request>(text,
                                                            maintenance_fields::kRestoreRequest);
    if (!keep)
        return 0;
    answer_text("OK");
    kSystemLink.tell(factory_restore_msg{keep->keep_ip, keep->keep_user});
    kSystemLink.tell(factory_restore_apply_msg{});
    kSystemLink.log(LogOperation::FactoryRestore, LogArea::System);
    kSystemLink.tell(restart_msg{});
    return 0;
}

// "/1007": the profile tool exports the configuration into "/tmp" → "OK filename=<name>\r\n"
// with the export's name from the marker, "OK" without one, "CGI ERROR" when the tool fails
// (not logged).
int on_export_config(char* text) {
    if (!run_profile_tool("-e", kExportFolder)) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    std::string answer = "OK";
    std::optional<std::string> marker = read_export_marker(kExportMarkerAnswerSize);
    if (marker && marker->find('/') != std::string::npos)
        answer = "OK filename=" + marker->substr(marker->rfind('/') + 1) + "\r\n";
    kSystemLink.log(LogOperation::ConfigExport, LogArea::System);
    answer_text(answer.c_str());
    return 0;
}

// "/1013": the export the marker names as a download, then the export is removed (one download
// per export). Only a regular file directly in "/tmp" is served. Nothing otherwise.
int on_download_config(char* text) {
    std::optional<std::string> marker = read_export_marker(kExportMarkerDownloadSize);
    std::string folder = std::string(kExportFolder) + "/";
    if (!marker || !marker->starts_with(folder))
        return 0;
    std::string name = marker->substr(folder.size());
    std::string path = file_in_folder(kExportFolder, name);
    if (path.empty() || !answer_download(path, name.c_str()))
        return 0;
    unlink(path.c_str());
    return 0;
}

// "/1008": the uploaded file restores the configuration through the profile tool → "OK" (and
// logged), or "CGI ERROR" when the tool refuses it (a file that is not a whole export of the
// tool changes nothing). The upload is removed either way. No text: nothing.
int on_import_config(char* text) {
    if (*text == '\0')
        return 0;
    std::string upload = uploaded_file(text);
    bool restored = !upload.empty() && run_profile_tool("-i", upload.c_str());
    if (!upload.empty())
        unlink(upload.c_str());
    if (!restored) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    answer_text("OK");
    kSystemLink.log(LogOperation::ConfigImport, LogArea::System);
    return 0;
}

// "/1019": an upload nobody wants; it is removed when the request ends. No content.
int on_ignore_upload(char* text) {
    answer_no_content();
    return 0;
}

// "/dw.cgi": "NG download".
int on_refuse_download(char* text) {
    answer_text("NG download");
    return 0;
}

// "/1023": parameter "qvfs_dbup" back to 0 → "OK".
int on_clear_fs_dbup(char* text) {
    set_param_int(kConfigDbPath, "qvfs_dbup", 0);
    answer_text("OK");
    return 0;
}

// "/1024": parameter "permission_update" back to 0 → "OK".
int on_clear_permission_update(char* text) {
    set_param_int(kConfigDbPath, "permission_update", 0);
    answer_text("OK");
    return 0;
}

}  // namespace nvr::system
