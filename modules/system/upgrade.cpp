// Firmware upgrade of the recorder and its cameras: the local upgrade from an image the web
// server wrote into "/dev/shm", the camera upgrade, and the online upgrade (check, download,
// install, discard) that the daemon runs against the upgrade server.
//
// An image is removed when the upgrade that uses it ends, whether it succeeded, failed, timed
// out or the request was cut off (the request tracks it like an upload). A daemon result of 0
// is success; any other number is the daemon's error code; no reply is never a success.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "frontend/cgi_request_files.h"
#include "frontend/request_state.h"
#include "modules/system/maintenance_fields.h"
#include "modules/system/system_module.h"
#include "platform/devroot/device_root.h"

namespace nvr::system {

namespace {

constexpr const char* kRecorderImage = "/dev/shm/updateFM.bin";
constexpr const char* kCameraImage = "/dev/shm/updateIPCFM.bin";
constexpr auto kPreparationPause = std::chrono::milliseconds(500);
constexpr std::size_t kResetWordSize = 8;  // the second word of "/1010": at most 7 characters

// The result of the last 1713 (reply 6713), read after the wait.
std::atomic<int32_t> g_upgrade_result{0};

void forget_upgrade_result() {
    g_upgrade_result = 0;
}
NVR_RESET_AFTER_REQUEST(forget_upgrade_result);

bool image_present(const char* image) {
    return access(nvr::device_path(image).c_str(), F_OK) == 0;
}

// The image is removed when this request ends, however it ends.
void remove_image_when_done(const char* image) {
    std::string path = nvr::device_path(image);
    if (access(path.c_str(), F_OK) == 0)
        nvr::cgi::track_request_file(path.c_str());
}

// The reset flag of "/1010": its second word (after " & ", at most 7 characters) is "reset" or
// "reset=<n>" with n not 0.
int32_t reset_flag_of(std::string_view text) {
    std::size_t split = text.find(" & ");
    if (split == std::string_view::npos)
        return 0;
    std::string word(text.substr(split + 3, kResetWordSize - 1));
    word = word.substr(0, word.find_first_of(" &"));
    if (word == "reset")
        return 1;
    if (!word.starts_with("reset="))
        return 0;
    return std::atoi(word.c_str() + 6) != 0 ? 1 : 0;
}

// Sends 1713 and waits: the daemon's result, or nothing without a reply.
std::optional<int32_t> flash_recorder(int32_t reset) {
    g_upgrade_result = 0;
    if (kSystemLink.ask(upgrade_msg{reset}) == 0)
        return std::nullopt;
    return g_upgrade_result.load();
}

void log_and_restart() {
    kSystemLink.log(LogOperation::Restart, LogArea::System);
    kSystemLink.tell(restart_msg{});
}

void answer_res(int32_t res) {
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "res", json_object_new_int(res));
    answer_json(answer.get());
}

}  // namespace

// "/1010": "temp & <query>" (the image is in "/dev/shm/updateFM.bin"): the daemon flashes it
// (1713, reset flag from the query's "reset") → "OK", then the restart (logged, 1703) and its
// "OK"; the daemon's error code as a number on failure; "0" when it does not answer. Logged
// before. No text: "CGI ERROR".
int on_upgrade_system(char* text) {
    if (*text == '\0') {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    remove_image_when_done(kRecorderImage);
    kSystemLink.log(LogOperation::Upgrade, LogArea::System);
    std::optional<int32_t> result = flash_recorder(reset_flag_of(text));
    if (result && *result == 0) {
        answer_text("OK");
        log_and_restart();
        answer_text("OK");
        return 0;
    }
    char answer[12];
    std::snprintf(answer, sizeof answer, "%d", result.value_or(0));
    answer_text(answer);
    return 0;
}

// Reply 6713: the result of the flash, kept for the handler; a reply without a whole number is
// no reply.
bool on_upgrade_system_cb(int count, void* payload) {
    std::optional<int32_t> result = reply_record<int32_t>(count, payload, 0);
    if (!result)
        return false;
    g_upgrade_result = *result;
    return true;
}

// "/1011": "OK" when no recorder image waits in "/dev/shm", "Error" when one does.
int on_clean_upgrade_files(char* text) {
    answer_text(image_present(kRecorderImage) ? "Error" : "OK");
    return 0;
}

// "/1034": the daemon prepares the upgrade (1721) → {"res": 0} half a second later.
int on_cgi_upgrade_system_init(char* text) {
    kSystemLink.tell(upgrade_prepare_msg{});
    std::this_thread::sleep_for(kPreparationPause);
    answer_res(0);
    return 0;
}

// "/6082": "OK" when the camera image is in "/dev/shm", "Error" when not.
int on_upgrade_camera(char* text) {
    answer_text(image_present(kCameraImage) ? "OK" : "Error");
    return 0;
}

// "/6083": {"chnid", "reset"} (absent: 0): the daemon upgrades the channel's camera from the
// camera image (3350) → {"chnid", "status"}; "CGI ERROR" when it does not answer. Bad JSON: the
// JSON error. The image is removed when the request ends.
int on_start_upgrade_camera(char* text) {
    std::optional<camera_upgrade_msg> upgrade = decode_checked_or_reply_error<camera_upgrade_msg>(
        text, maintenance_fields::kCameraUpgradeRequest, kJsonResponse);
    if (!upgrade)
        return 0;
    std::snprintf(upgrade->image, sizeof upgrade->image, "%s", kCameraImage);
    remove_image_when_done(kCameraImage);
    kSystemLink.ask_or_reply_error(*upgrade, kTextResponse);
    return 0;
}

bool on_start_upgrade_camera_cb(int count, void* payload) {
    return answer_first_record<camera_upgrade_result>(
        count, payload, kJsonResponse, [](const camera_upgrade_result& result) {
            answer_fields(maintenance_fields::kCameraUpgradeAnswer, result);
        });
}

// "/6084": the camera image is removed, the daemon stops the camera upgrade (3351) → "OK".
int on_stop_upgrade_camera(char* text) {
    unlink(nvr::device_path(kCameraImage).c_str());
    kSystemLink.tell(camera_upgrade_stop_msg{});
    answer_text("OK");
    return 0;
}

// "/6087": the newest recorder version the upgrade server offers (1715) → {"state",
// "fileSize", "softversion", "url", "description"}; while a download runs, the polls show its
// progress (state, bytes so far). "CGI ERROR" when the daemon does not answer.
int on_check_nvr_online_upgrade(char* text) {
    kSystemLink.ask_or_reply_error(online_version_msg{}, kTextResponse);
    return 0;
}

bool on_check_nvr_online_upgrade_cb(int count, void* payload) {
    return answer_first_record<firmware_version>(
        count, payload, kJsonResponse, [](const firmware_version& version) {
            answer_fields(maintenance_fields::kFirmwareVersion, version);
        });
}

// "/6088": installs the downloaded recorder image: preparation (1721), logged, flashed (1713,
// no reset) → {"res": 0}, then the restart (logged, 1703); {"res": <code>} when the daemon
// fails; the JSON error when it does not answer (never a success).
int on_nvr_online_upgrade(char* text) {
    kSystemLink.tell(upgrade_prepare_msg{});
    remove_image_when_done(kRecorderImage);
    kSystemLink.log(LogOperation::Upgrade, LogArea::System);
    std::optional<int32_t> result = flash_recorder(0);
    if (!result) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    answer_res(*result);
    if (*result == 0)
        log_and_restart();
    return 0;
}

// "/6085": {"type": 0 recorder or 1 cameras, "url"}: preparation (1721), then the daemon
// downloads the image into its file in "/dev/shm" (1716) → {"res"}; "CGI ERROR" when it does
// not answer. Bad JSON or another type: the JSON error, nothing sent.
int on_get_online_upgrade(char* text) {
    std::optional<maintenance_fields::online_request> request =
        decode_checked_or_reply_error<maintenance_fields::online_request>(
            text, maintenance_fields::kOnlineDownloadRequest, kJsonResponse);
    if (!request)
        return 0;
    online_download_msg download{};
    std::snprintf(download.url, sizeof download.url, "%s", request->url);
    std::snprintf(download.target, sizeof download.target, "%s",
                  request->type == 0 ? kRecorderImage : kCameraImage);
    kSystemLink.tell(upgrade_prepare_msg{});
    kSystemLink.ask_or_reply_error(download, kTextResponse);
    return 0;
}

// Replies 6716, 6717: {"res": <result>}; a reply without a result answers the JSON error.
bool on_online_result_cb(int count, void* payload) {
    return answer_first_record<int32_t>(count, payload, kJsonResponse, answer_res);
}

// "/6086": {"type"}: 0 removes the recorder image → {"res": 0} (nothing sent); 1 lets the
// daemon discard the camera image (1717) → {"res"}, "CGI ERROR" when it does not answer. Bad
// JSON or another type: the JSON error.
int on_del_online_upgrade(char* text) {
    std::optional<maintenance_fields::online_request> request =
        decode_checked_or_reply_error<maintenance_fields::online_request>(
            text, maintenance_fields::kOnlineDiscardRequest, kJsonResponse);
    if (!request)
        return 0;
    if (request->type == 0) {
        unlink(nvr::device_path(kRecorderImage).c_str());
        answer_res(0);
        return 0;
    }
    kSystemLink.ask_or_reply_error(online_discard_msg{}, kTextResponse);
    return 0;
}

// "/6089": {"ch": "0"/"1" per channel, the scan ending at any other character} → the newest
// camera versions for those channels (3365) → {"check": [64 versions in channel order]};
// "CGI ERROR" when the daemon does not answer. Bad JSON: the JSON error.
int on_check_ipc_online_upgrade(char* text) {
    std::optional<maintenance_fields::camera_check_request> request =
        decode_checked_or_reply_error<maintenance_fields::camera_check_request>(
            text, maintenance_fields::kCameraCheckRequest, kJsonResponse);
    if (!request)
        return 0;
    camera_online_check_msg check{};
    for (int i = 0; i < kMaxChannels && (request->ch[i] == '0' || request->ch[i] == '1'); ++i) {
        if (request->ch[i] == '1')
            check.mask |= uint64_t{1} << i;
    }
    kSystemLink.ask_or_reply_error(check, kTextResponse);
    return 0;
}

// Reply 8365: all 64 versions, or the JSON error when fewer came.
bool on_check_ipc_online_upgrade_cb(int count, void* payload) {
    if (count < kMaxChannels) {
        cgi_error_to_webserver(kJsonResponse);
        return true;
    }
    JsonPtr answer(json_object_new_object());
    json_object* list = json_object_new_array();
    for (int i = 0; i < kMaxChannels; ++i) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, maintenance_fields::kFirmwareVersion,
                           *reply_record<firmware_version>(count, payload, i));
        json_array_append(list, item);
    }
    json_object_object_add(answer.get(), "check", list);
    answer_json(answer.get());
    return true;
}

}  // namespace nvr::system
