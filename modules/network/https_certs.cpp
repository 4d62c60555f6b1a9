// HTTPS certificates: a self-signed certificate or a signing request made by the daemon from the
// page's subject, the request's download and deletion, installing a signed certificate from an
// upload, deleting the certificate, its details, and the HTTPS switch.
//
// Files: the certificate folder "/mnt/nand/ssl" holds the installed certificate "ssl_cert.pem"
// and its previous copy "ssl_cert_save.pem"; "/mnt/nand/ssl/tmp" the signing request
// "ssl_cert.csr"; "/mnt/nand/ssl/demoCA" the signing tree the daemon uses. Certificates may
// carry their key: they get owner-only modes.
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/device_files.h"
#include "core/host.h"
#include "frontend/cgic.h"
#include "frontend/request_state.h"
#include "modules/network/network_module.h"
#include "modules/network/network_shared.h"
#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::network {

namespace {

constexpr const char* kCertDir = "/mnt/nand/ssl";
constexpr const char* kRequestDir = "/mnt/nand/ssl/tmp";
constexpr const char* kCertFile = "/mnt/nand/ssl/ssl_cert.pem";
constexpr const char* kSavedCertFile = "/mnt/nand/ssl/ssl_cert_save.pem";
constexpr const char* kRequestFile = "/mnt/nand/ssl/tmp/ssl_cert.csr";
constexpr const char* kStrayRequestFile = "/mnt/nand/ssl/ssl_cert.csr";
constexpr const char* kRequestName = "ssl_cert.csr";
constexpr const char* kSigningTree = "/mnt/nand/ssl/demoCA";

constexpr mode_t kFolderMode = 0755;   // files decide who reads them
constexpr mode_t kPrivateMode = 0600;  // certificates (with their keys) and the signing tree
constexpr mode_t kPrivateFolderMode = 0700;
constexpr int kSelectorCertificate = 0;
constexpr int kSelectorRequest = 2;
constexpr int kInstallAccepted = 1;

// The daemon's verdict on an installed certificate (reply 8318), read after the wait.
std::atomic<int32_t> g_install_verdict{0};

void forget_install_verdict() {
    g_install_verdict = 0;
}
NVR_RESET_AFTER_REQUEST(forget_install_verdict);

std::string path_of(const char* fixed) {
    return nvr::device_path(fixed);
}

// Makes the folder (and those above it) when missing, giving a new one the mode.
void make_folder(const char* fixed, mode_t mode) {
    std::string path = path_of(fixed);
    std::error_code ignored;
    if (std::filesystem::create_directories(path, ignored))
        chmod(path.c_str(), mode);
}

bool write_private_file(const std::string& path, std::string_view contents) {
    std::FILE* file = std::fopen(path.c_str(), "we");
    if (file == nullptr)
        return false;
    chmod(path.c_str(), kPrivateMode);
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    return std::fclose(file) == 0 && written;
}

// A fresh signing tree: "demoCA" with "newcerts", an empty "index.txt" and "serial" 01.
void prepare_signing_tree() {
    make_folder(kCertDir, kFolderMode);
    std::string tree = path_of(kSigningTree);
    std::error_code ignored;
    std::filesystem::remove_all(tree, ignored);
    make_folder(kSigningTree, kPrivateFolderMode);
    mkdir((tree + "/newcerts").c_str(), kPrivateFolderMode);
    write_private_file(tree + "/index.txt", "");
    write_private_file(tree + "/serial", "01\n");
}

// Puts the certificate that was installed before back (or removes the refused one when there
// was none).
void restore_previous_certificate(bool had_previous) {
    if (had_previous)
        copy_file(path_of(kSavedCertFile).c_str(), path_of(kCertFile).c_str(), kPrivateMode);
    else
        DeleteFile(path_of(kCertFile).c_str());
}

}  // namespace

// "/7080": the subject (and for install type 0 the validity) → the daemon makes the key and a
// self-signed certificate or a signing request in a fresh signing tree → "OK"; "CGI ERROR"
// when it does not answer. A bad request: no answer (400).
int on_create_https_cert(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request || json_check_fields(request.get(), cert_fields::kCreateRequest) != 0)
        return 0;
    create_cert_msg message{};
    json_decode_fields(request.get(), cert_fields::kSubject, message.params);
    if (message.params.install_type == 0)
        json_decode_fields(request.get(), cert_fields::kValidity, message.params);
    prepare_signing_tree();
    make_folder(kRequestDir, kFolderMode);
    kNetworkLink.ask_or_reply_error(message, kTextResponse);
    return 0;
}

// Reply 8316: the daemon made it.
bool on_resp_create_cert(int count, void* payload) {
    answer_text("OK");
    return true;
}

// "/7081": {"enable", "checkfile"} and the installed certificate's details. Without a
// certificate HTTPS is switched off and the answer is {"enable": 0, "checkfile": "NOFILE"}.
int on_get_cert_info(char* text) {
    JsonPtr answer(json_object_new_object());
    if (IsFileExisted(path_of(kCertFile).c_str()) != 0) {
        set_param_int(kConfigDbPath, "httpsenable", 0);
        json_object_object_add(answer.get(), "enable", json_object_new_int(0));
        json_object_object_add(answer.get(), "checkfile", json_object_new_string("NOFILE"));
        answer_json(answer.get());
        return 0;
    }
    json_object_object_add(answer.get(), "enable",
                           json_object_new_int(get_param_int(kConfigDbPath, "httpsenable", 0)));
    ssl_params_record params{};
    read_ssl_params(kConfigDbPath, &params, kSelectorCertificate);
    json_object_object_add(answer.get(), "checkfile", json_object_new_string("OK"));
    json_encode_fields(answer.get(), cert_fields::kCertDetails, params);
    answer_json(answer.get());
    return 0;
}

// "/7082": the signing request as the download "ssl_cert.csr", or "NotFile".
int on_download_cert_req(char* text) {
    std::string path = path_of(kRequestFile);
    if (!is_regular_file(path)) {
        answer_text("NotFile");
        return 0;
    }
    if (!answer_download(path, kRequestName))
        answer_text("NotFile");
    return 0;
}

// "/7083": the daemon deletes the signing request → "OK".
int on_delete_cert_req(char* text) {
    answer_text("OK");
    kNetworkLink.tell(delete_cert_request_msg{});
    return 0;
}

// "/7084": the uploaded certificate replaces the installed one (kept as "ssl_cert_save.pem")
// and the daemon checks it: "OK" when it accepts it; "Error" when it refuses it (the previous
// certificate is put back) or when the upload cannot be installed (nothing changes, the daemon
// is not asked); "CGI ERROR" when it does not answer (the new one stays).
int on_install_cert(char* text) {
    if (*text == '\0')
        return 0;
    std::string upload = uploaded_file(text);
    std::string installed = path_of(kCertFile);
    make_folder(kCertDir, kFolderMode);
    bool had_previous = is_regular_file(installed);
    if (upload.empty() ||
        (had_previous &&
         copy_file(installed.c_str(), path_of(kSavedCertFile).c_str(), kPrivateMode) != 0) ||
        RemoveFile(upload.c_str(), installed.c_str()) != 0) {
        answer_text("Error");
        return 0;
    }
    chmod(installed.c_str(), kPrivateMode);
    g_install_verdict = 0;
    if (kNetworkLink.ask_or_reply_error(install_cert_msg{}, kTextResponse) &&
        g_install_verdict != kInstallAccepted)
        restore_previous_certificate(had_previous);
    return 0;
}

// Reply 8318: "OK" when the first word is 1, else "Error".
bool on_resp_install_cert(int count, void* payload) {
    g_install_verdict = reply_first_int(count, payload, 0);
    answer_text(g_install_verdict == kInstallAccepted ? "OK" : "Error");
    return true;
}

// "/7085": switches HTTPS off, deletes the certificate, stores blank details, tells 3320 and
// 3322 (off) → "OK".
int on_delete_cert(char* text) {
    set_param_int(kConfigDbPath, "httpsenable", 0);
    DeleteFile(path_of(kCertFile).c_str());
    DeleteFile(path_of(kStrayRequestFile).c_str());
    ssl_params_record params{};
    for (char* field : {params.country, params.common_name, params.email, params.dates})
        field[0] = ' ';
    write_ssl_params(kConfigDbPath, &params, kSelectorCertificate);
    kNetworkLink.tell(delete_cert_msg{});
    kNetworkLink.tell(https_switch_msg{0});
    answer_text("OK");
    return 0;
}

// "/7086": {"httpsenable"} → "OK" (told to the daemon, then stored); switching on without a
// certificate answers "NOFILE" and changes nothing. Bad JSON: no answer.
int on_set_https_enable(char* text) {
    std::optional<cert_fields::https_switch> wanted = decode_checked<cert_fields::https_switch>(
        parse_request_object(text).get(), cert_fields::kHttpsSwitch);
    if (!wanted)
        return 0;
    if (wanted->enable != 0 && !is_regular_file(path_of(kCertFile))) {
        answer_text("NOFILE");
        return 0;
    }
    kNetworkLink.tell(https_switch_msg{wanted->enable});
    set_param_int(kConfigDbPath, "httpsenable", wanted->enable);
    answer_text("OK");
    return 0;
}

// "/7087": {"enable": the HTTPS switch}.
int on_get_https_enable(char* text) {
    answer_json_int("enable", get_param_int(kConfigDbPath, "httpsenable", 0));
    return 0;
}

// "/7089": {"checkfile": "NOFILE"} without a signing request, else "OK" and its details.
int on_get_cert_req_info(char* text) {
    JsonPtr answer(json_object_new_object());
    if (!is_regular_file(path_of(kRequestFile))) {
        json_object_object_add(answer.get(), "checkfile", json_object_new_string("NOFILE"));
        answer_json(answer.get());
        return 0;
    }
    ssl_params_record params{};
    read_ssl_params(kConfigDbPath, &params, kSelectorRequest);
    json_object_object_add(answer.get(), "checkfile", json_object_new_string("OK"));
    json_encode_fields(answer.get(), cert_fields::kRequestDetails, params);
    answer_json(answer.get());
    return 0;
}

}  // namespace nvr::network
