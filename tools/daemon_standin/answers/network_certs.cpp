/*
 * Makes and inspects the HTTPS key, certificate and signing request by running the openssl program
 * with an argument vector and a minimal environment, then stores the parameters in the
 * configuration database. create_certificate picks a self-signed certificate or a signing request
 * by install type. Both paths build the subject from the parameters, have openssl write
 * "<name>.new" files, and rename those over the fixed paths only after openssl succeeds.
 * check_installed_certificate parses the installed certificate and stores its details, and the two
 * delete handlers remove files. All four public handlers take one mutex, so certificate work from
 * different connection threads runs one at a time.
 */
#include "tools/daemon_standin/answers/network_certs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb.h"
#include "tools/daemon_standin/answer_table.h"
#include "tools/daemon_standin/answers/certificate_reader.h"

namespace {

// Fixed device paths; path_of maps each under the device root before use.
constexpr const char* kCertFolder = "/mnt/nand/ssl";
constexpr const char* kRequestFolder = "/mnt/nand/ssl/tmp";
constexpr const char* kCertFile = "/mnt/nand/ssl/ssl_cert.pem";
constexpr const char* kKeyFile = "/mnt/nand/ssl/ssl_key.pem";
constexpr const char* kRequestFile = "/mnt/nand/ssl/tmp/ssl_cert.csr";
constexpr const char* kRequestKeyFile = "/mnt/nand/ssl/tmp/ssl_req_key.pem";
// The pass phrase reaches openssl through this variable and never on its command line.
constexpr const char* kPasswordVariable = "NVR_CERT_KEY_PASSWORD";
// Install type 0 asks for the self-signed certificate; any other value asks for a signing request.
constexpr int kSelfSigned = 0;
// Selectors for the parameter store: 0 for the installed certificate's parameters, 2 for the
// signing request's.
constexpr int kSelectorCertificate = 0;
constexpr int kSelectorRequest = 2;
// Used when the requested validity is zero or negative.
constexpr int kDefaultValidityDays = 365;
constexpr std::size_t kMinimumPasswordLength = 4;  // shorter pass phrases leave the key plain

// The stand-in serves each connection on a thread of its own; certificate work is one at a time.
std::mutex g_certificate_work;

std::string path_of(const char* fixed) {
    return nvr::device_path(fixed);
}

template <std::size_t N>
std::string text_of(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Runs openssl with the arguments and, when given, a key pass phrase in its environment; its
// output goes nowhere. True when it exits with status 0.
bool run_openssl(const std::vector<std::string>& arguments, const std::string& password = {}) {
    // argv points into the strings of words, so words must stay alive until the spawn; it does,
    // being local to this call.
    std::vector<std::string> words{"openssl"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string path_variable = "PATH=/usr/bin:/bin";
    std::string password_variable = std::string(kPasswordVariable) + "=" + password;
    std::vector<char*> environment{path_variable.data()};
    // An empty pass phrase adds no variable at all.
    if (!password.empty())
        environment.push_back(password_variable.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // All three standard streams are /dev/null, so openssl has no input to prompt on.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned =
        posix_spawnp(&child, "openssl", &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    // Retries the wait only when a signal interrupts it.
    while (spawned == 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One subject attribute "/<name>=<value>", with the characters the subject syntax gives a
// meaning escaped; nothing for an empty value.
void add_attribute(std::string& subject, const char* name, const std::string& value) {
    // Escapes '/', '\\', '+' and '=' with a backslash: organization "A/B" becomes "/O=A\/B".
    if (value.empty())
        return;
    subject.append("/").append(name).append("=");
    for (char c : value) {
        if (c == '/' || c == '\\' || c == '+' || c == '=')
            subject.push_back('\\');
        subject.push_back(c);
    }
}

std::string subject_of(const ssl_params_record& params) {
    std::string subject;
    std::string country = text_of(params.country);
    // A country that is not exactly two characters is left out rather than failing the request.
    if (country.size() == 2)  // a country is two letters
        add_attribute(subject, "C", country);
    add_attribute(subject, "ST", text_of(params.province));
    add_attribute(subject, "L", text_of(params.region));
    add_attribute(subject, "O", text_of(params.organization));
    add_attribute(subject, "OU", text_of(params.company));
    add_attribute(subject, "CN", text_of(params.common_name));
    add_attribute(subject, "emailAddress", text_of(params.email));
    // With every field empty the subject falls back to "/CN=NVR".
    return subject.empty() ? "/CN=NVR" : subject;
}

template <std::size_t N>
void set_text(char (&field)[N], std::string_view text) {
    // Copies at most N-1 characters and always terminates; longer text is cut.
    std::snprintf(field, N, "%.*s", static_cast<int>(text.size()), text.data());
}

// The certificate's dates (and with_subject its country, common name and e-mail) into the
// parameters; false when the file holds no certificate.
bool read_certificate_details(const std::string& path, ssl_params_record* params,
                              bool with_subject) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // A missing file reads as empty text, and read_certificate's result alone decides.
    std::optional<CertificateDetails> details = read_certificate(text.str());
    if (!details)
        return false;
    if (with_subject) {
        set_text(params->country, details->country);
        set_text(params->common_name, details->common_name);
        set_text(params->email, details->email);
    }
    // The dates are stored as "<not before> - <not after>".
    set_text(params->dates, details->not_before + " - " + details->not_after);
    return true;
}

void make_folder(const char* fixed) {
    std::error_code ignored;
    // A failure here is ignored; the openssl run or the rename that follows fails instead.
    std::filesystem::create_directories(path_of(fixed), ignored);
}

// Moves the files made under "<name>.new" into place, owner-only.
bool put_in_place(std::initializer_list<const char*> files) {
    // Each file is made owner-only before its rename, so it never sits at the final path with
    // wider rights. The first failure stops the loop, possibly after earlier files have already
    // moved.
    for (const char* fixed : files) {
        std::string path = path_of(fixed);
        if (chmod((path + ".new").c_str(), 0600) != 0 ||
            std::rename((path + ".new").c_str(), path.c_str()) != 0)
            return false;
    }
    return true;
}

// params is taken by value because read_certificate_details fills in its dates before they are
// stored.
bool create_self_signed(ssl_params_record params) {
    make_folder(kCertFolder);
    // A validity of zero or less gives 365 days.
    int days = params.validity > 0 ? params.validity : kDefaultValidityDays;
    std::string certificate = path_of(kCertFile) + ".new";
    // Order: openssl writes the new key and certificate, with the key unencrypted by -nodes; the
    // dates are read from the new certificate; then key and certificate are renamed. The
    // parameters are stored only when every step succeeds, and a failure before the renames leaves
    // the installed files untouched.
    if (!run_openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                      "-nodes", "-keyout", path_of(kKeyFile) + ".new", "-out", certificate, "-days",
                      std::to_string(days), "-subj", subject_of(params)}) ||
        !read_certificate_details(certificate, &params, false) ||
        !put_in_place({kKeyFile, kCertFile}))
        return false;
    return write_ssl_params(kConfigDbPath, &params, kSelectorCertificate) == 0;
}

bool create_request(const ssl_params_record& params) {
    make_folder(kRequestFolder);
    std::string password = text_of(params.password);
    // The key is encrypted only with a pass phrase of at least four characters that is not the
    // text "(null)"; otherwise -nodes writes it plain. For example, "abc" gives a plain key.
    bool encrypt = password.size() >= kMinimumPasswordLength && password != "(null)";
    std::vector<std::string> arguments{"req",      "-new",
                                       "-newkey",  "ec",
                                       "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                       "-keyout",  path_of(kRequestKeyFile) + ".new",
                                       "-out",     path_of(kRequestFile) + ".new",
                                       "-subj",    subject_of(params)};
    if (encrypt) {
        // "env:" has openssl read the pass phrase from the named variable, which run_openssl sets
        // only for this call.
        arguments.insert(arguments.end(), {"-passout", std::string("env:") + kPasswordVariable});
    } else {
        arguments.push_back("-nodes");
    }
    if (!run_openssl(arguments, encrypt ? password : std::string()) ||
        !put_in_place({kRequestKeyFile, kRequestFile}))
        return false;
    // The request is no secret: the web pages offer it for download.
    chmod(path_of(kRequestFile).c_str(), 0644);
    // Stored under the request selector; no dates are read from a request.
    return write_ssl_params(kConfigDbPath, &params, kSelectorRequest) == 0;
}

}  // namespace

std::vector<uint8_t> create_certificate(std::span<const uint8_t> parameters) {
    ssl_params_record params{};
    // A payload shorter than the parameter record gets -1 before anything is made.
    if (parameters.size() < sizeof params)
        return int32_words({-1});
    std::memcpy(&params, parameters.data(), sizeof params);
    // Held across the whole creation, including the openssl run.
    std::lock_guard lock(g_certificate_work);
    bool made =
        params.install_type == kSelfSigned ? create_self_signed(params) : create_request(params);
    return int32_words({made ? 0 : -1});
}

std::vector<uint8_t> check_installed_certificate(std::span<const uint8_t>) {
    std::lock_guard lock(g_certificate_work);
    ssl_params_record params{};
    // The read's result is ignored; after a failed read the zeroed record gets only the
    // certificate's details.
    read_ssl_params(kConfigDbPath, &params, kSelectorCertificate);
    if (!read_certificate_details(path_of(kCertFile), &params, true))
        return int32_words({0});
    // Stored only when the file parses; the write's result does not change the answer 1.
    write_ssl_params(kConfigDbPath, &params, kSelectorCertificate);
    return int32_words({1});
}

void delete_certificate_request(std::span<const uint8_t>) {
    std::lock_guard lock(g_certificate_work);
    // Missing files are ignored, because unlink's results are not checked.
    unlink(path_of(kRequestFile).c_str());
    unlink(path_of(kRequestKeyFile).c_str());
}

void delete_certificate_key(std::span<const uint8_t>) {
    std::lock_guard lock(g_certificate_work);
    // Only the key is removed; the certificate file stays.
    unlink(path_of(kKeyFile).c_str());
}
