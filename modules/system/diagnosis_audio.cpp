// The diagnosis package the daemon makes and its one download, and the custom alarm sound
// files: upload, take into a slot, list, rename, delete, play.
//
// Display names of the sounds travel in URL-safe Base64 (they become file names in "/tmp");
// a name whose encoding would not fit 127 characters is refused.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/device_files.h"
#include "modules/system/maintenance_fields.h"
#include "modules/system/system_module.h"
#include "platform/debuglog/debug_log.h"
#include "platform/devroot/device_root.h"
#include "platform/qvstd/qvstd.h"

namespace nvr::system {

NVR_COMMON_CALLBACK(on_cgi_common_json_cb)

namespace {

constexpr const char* kTemporaryFolder = "/tmp";
constexpr const char* kDiagnosisBusyMarker = "/tmp/tmp_diagnostic";
constexpr std::string_view kDiagnosisPrefix = "diagnosis";
constexpr std::string_view kDiagnosisSuffix = ".tar.gz";
constexpr std::size_t kDiagnosisTextSize = 256;  // "/6311" reads at most 255 characters
constexpr std::size_t kEncodedPathSize = 1024;
constexpr std::size_t kEncodedNameSize = 128;  // at most 127 characters
constexpr int32_t kAudioSlotMask = 1023;       // ten slots

// ---- Diagnosis ----

// The package's device path from a reply 8528: a text from byte 8 ended inside the payload.
std::optional<std::string> diagnosis_path(int bytes, const void* payload) {
    const char* text = static_cast<const char*>(payload) + kDiagnosisPathOffset;
    if (payload == nullptr || bytes <= static_cast<int>(kDiagnosisPathOffset))
        return std::nullopt;
    std::size_t room = static_cast<std::size_t>(bytes) - kDiagnosisPathOffset;
    std::size_t length = strnlen(text, room);
    if (length == room || length == 0)
        return std::nullopt;
    return std::string(text, length);
}

// A package the daemon makes: "diagnosis...tar.gz" directly in "/tmp".
bool is_diagnosis_name(std::string_view name) {
    return name.size() > kDiagnosisPrefix.size() + kDiagnosisSuffix.size() &&
           name.starts_with(kDiagnosisPrefix) && name.ends_with(kDiagnosisSuffix);
}

// ---- Sounds ----

// The display name in URL-safe Base64, when it fits 127 characters.
std::optional<std::string> encoded_name(std::string_view name) {
    char encoded[kEncodedNameSize];
    int length = base64EncodeUrl(reinterpret_cast<const unsigned char*>(name.data()),
                                 static_cast<int>(name.size()), encoded, sizeof encoded);
    if (length <= 0)
        return std::nullopt;
    return std::string(encoded, static_cast<std::size_t>(length));
}

std::string temporary_path(const std::string& name) {
    return nvr::device_path(kTemporaryFolder) + "/" + name;
}

// Sends an audio slot message; once the daemon answered (its reply wrote the status), the
// change is logged. Without a reply: the JSON error.
template <typename Message>
void ask_and_log(const Message& message) {
    if (kSystemLink.ask_or_reply_error(message, kJsonResponse))
        kSystemLink.log(LogOperation::SettingsChanged, LogArea::AudioFiles);
}

// A slot of reply 9012 as the list shows it: the name decoded (left out when it does not
// decode).
json_object* audio_file_object(const audio_file_entry& entry) {
    json_object* item = json_object_new_object();
    json_encode_fields(item, maintenance_fields::kAudioFileElement, entry);
    unsigned char name[kEncodedNameSize + 1] = {};
    std::string encoded = reply_text(entry.name);
    if (base64DecodeUrl(encoded.c_str(), name, kEncodedNameSize) >= 0) {
        json_object_object_add(item, "name",
                               json_object_new_string(reinterpret_cast<const char*>(name)));
    }
    return item;
}

}  // namespace

// "/6310": the daemon makes the diagnosis package in "/tmp" (3528) → "OK/<URL-encoded package
// path>\r\n"; "Failed" while an export runs ("/tmp/tmp_diagnostic"), when the daemon fails or
// does not answer.
int on_export_diagnosis(char* text) {
    if (access(nvr::device_path(kDiagnosisBusyMarker).c_str(), F_OK) == 0) {
        answer_text("Failed");
        return 0;
    }
    diagnosis_export_msg message{};
    std::snprintf(message.folder, sizeof message.folder, "%s", kTemporaryFolder);
    if (kSystemLink.ask(message) == 0)
        answer_text("Failed");
    return 0;
}

// Reply 8528 (bytes): a result of 0 or more with the package's path.
bool on_export_diagnosis_cb(int count, void* payload) {
    std::optional<int32_t> result = reply_record<int32_t>(count / 4, payload, 0);
    std::optional<std::string> path =
        result && *result >= 0 ? diagnosis_path(count, payload) : std::nullopt;
    char encoded[kEncodedPathSize];
    if (path && get_url_encode(path->c_str(), encoded, sizeof encoded) >= 0)
        answer_text(("OK/" + std::string(encoded) + "\r\n").c_str());
    else
        answer_text("Failed");
    return true;
}

// "/6311": the URL-encoded path of a diagnosis package → the package as a download, then it is
// removed. Only a regular file "diagnosis...tar.gz" directly in "/tmp" is served; nothing
// otherwise.
int on_download_diagnosis(char* text) {
    char decoded[kDiagnosisTextSize];
    std::string request(text, strnlen(text, kDiagnosisTextSize - 1));
    if (get_url_decode(request.c_str(), decoded, sizeof decoded) < 0)
        return 0;
    std::string_view path(decoded);
    std::string folder = std::string(kTemporaryFolder) + "/";
    if (!path.starts_with(folder) || !is_diagnosis_name(path.substr(folder.size())))
        return 0;
    std::string name(path.substr(folder.size()));
    std::string package = file_in_folder(kTemporaryFolder, name);
    if (package.empty() || !answer_download(package, name.c_str()))
        return 0;
    unlink(package.c_str());
    return 0;
}

// "/6320": the sound slots in use (4012) → {"audioFileList": [{"id", "enable", "name"}...],
// "status": 0}; the JSON error without an answer.
int on_get_audio_file_list(char* text) {
    kSystemLink.ask_or_reply_error(audio_file_list_msg{}, kJsonResponse);
    return 0;
}

// Reply 9012: the ten slots (fewer are read as sent; none: the JSON error).
bool on_get_audio_file_list_cb(int count, void* payload) {
    if (count < 1) {
        cgi_error_to_webserver(kJsonResponse);
        return true;
    }
    JsonPtr answer(json_object_new_object());
    json_object* list = json_object_new_array();
    for (int i = 0; i < clamp_count(count, kAudioFileSlots); ++i) {
        audio_file_entry entry = *reply_record<audio_file_entry>(count, payload, i);
        if (entry.enable == 1)
            json_array_append(list, audio_file_object(entry));
    }
    json_object_object_add(answer.get(), "audioFileList", list);
    json_object_object_add(answer.get(), "status", json_object_new_int(0));
    answer_json(answer.get());
    return true;
}

// "/6321": an uploaded sound: a name whose extension holds ".wav" (or ".WAV") is kept in
// "/tmp" under its name in URL-safe Base64 → "CGI OK status:[0], data:[<encoded name>]"; any
// other upload is removed → "CGI ERROR status:[-1], data:[...]".
int on_upload_audio_file(char* text) {
    std::string upload = uploaded_file(text);
    std::string name = upload.substr(upload.rfind('/') + 1);
    std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    std::optional<std::string> encoded = upload.empty() ? std::nullopt : encoded_name(name);
    bool kept = encoded &&
                (extension.find(".wav") != std::string::npos ||
                 extension.find(".WAV") != std::string::npos) &&
                std::rename(upload.c_str(), temporary_path(*encoded).c_str()) == 0;
    int32_t result = kept ? 0 : -1;
    if (!kept) {
        if (!upload.empty())
            unlink(upload.c_str());
        cgi_log("system", __LINE__, __func__,
                "htx upload_audio_file ret:[%d], pData:[%s], name:[%s]", result, text,
                encoded.value_or("").c_str());
    }
    on_cgi_common_text_cb(nullptr, result, encoded.value_or("").c_str());
    return 0;
}

// "/6322": {"uploadName", "name"}: the upload "/tmp/<uploadName>" ("/6321") takes the display
// name (encoded) and the daemon takes it into a free slot (4013) → {"status"}; logged once the
// daemon answered. The JSON error for an upload that is not a plain file of "/tmp" or a name
// whose encoding does not fit.
int on_add_audio_file(char* text) {
    std::optional<maintenance_fields::audio_add_request> request =
        decode_checked<maintenance_fields::audio_add_request>(text,
                                                              maintenance_fields::kAudioAddRequest);
    std::string upload = request ? file_in_folder(kTemporaryFolder, request->upload_name) : "";
    std::optional<std::string> encoded =
        upload.empty() ? std::nullopt : encoded_name(request->name);
    if (!encoded || std::rename(upload.c_str(), temporary_path(*encoded).c_str()) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    audio_file_add_msg message{};
    std::snprintf(message.name, sizeof message.name, "%s", encoded->c_str());
    ask_and_log(message);
    return 0;
}

// "/6323": {"idMask"} with at least one of the ten slot bits → the daemon frees the slots
// (4014) → {"status"}, logged. Otherwise the JSON error.
int on_del_audio_files(char* text) {
    std::optional<audio_file_delete_msg> message =
        decode_checked<audio_file_delete_msg>(text, maintenance_fields::kAudioDeleteRequest);
    if (!message || (message->id_mask & kAudioSlotMask) == 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    ask_and_log(*message);
    return 0;
}

// "/6324": {"id", "name"} → the daemon renames the slot (4015) → {"status"}, logged. The JSON
// error for an empty name or one whose encoding does not fit.
int on_edit_audio_file(char* text) {
    std::optional<maintenance_fields::audio_edit_request> request =
        decode_checked<maintenance_fields::audio_edit_request>(
            text, maintenance_fields::kAudioEditRequest);
    std::optional<std::string> encoded = request ? encoded_name(request->name) : std::nullopt;
    if (!encoded) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    audio_file_edit_msg message{};
    message.entry.id = request->id;
    message.entry.enable = 1;
    std::snprintf(message.entry.name, sizeof message.entry.name, "%s", encoded->c_str());
    ask_and_log(message);
    return 0;
}

// "/6325": {"id"} → the daemon plays the slot (4016) → {"status"}; the JSON error otherwise.
int on_send_audio_file_id(char* text) {
    std::optional<audio_file_play_msg> message = decode_checked_or_reply_error<audio_file_play_msg>(
        text, maintenance_fields::kAudioPlayRequest, kJsonResponse);
    if (!message)
        return 0;
    kSystemLink.ask_or_reply_error(*message, kJsonResponse);
    return 0;
}

}  // namespace nvr::system
