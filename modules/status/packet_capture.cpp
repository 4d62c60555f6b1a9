// Packet capture: "/8005" starts tcpdump on an interface into a capture folder, "/8006" ends
// it, "/8007" sends the capture's files as a tar archive. Programs run by argument vector with
// their streams on /dev/null and a session of their own; the capture and its watchdog (coreutils
// timeout, ending it after 300 s) are stopped through the watchdog's pid kept in
// "/var/run/packet_capture.pid", never by name. Files are renamed and removed with the C library,
// only in the capture folder and only those named as a capture names them.
#include <arpa/inet.h>
#include <dirent.h>
#include <net/if.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/device_files.h"
#include "core/host.h"
#include "core/netif.h"
#include "core/unique_fd.h"
#include "frontend/cgic.h"
#include "modules/status/status_module.h"
#include "platform/devroot/device_root.h"
#include "platform/qvnet/net_addr.h"

namespace nvr::status {

namespace {

constexpr const char* kCapturePidFile = "/var/run/packet_capture.pid";
constexpr const char* kCapturePrefix = "rvpcap-";
constexpr std::size_t kCaptureTimeDigits = 14;
constexpr const char* kArchiveName = "packet.tar";
constexpr const char* kCaptureSeconds = "300";
constexpr int kStopWaitSteps = 200;  // of 10 ms

struct CaptureRequest {
    char ip[64];
    char port[32];
    char nic[8];
    char mnt_path[128];
};

// A folder captures may be written to: "/tmp", or a disk mounted directly under "/mnt" (not the
// recorder's own "/mnt/nand" and "/mnt/nand2"); it must exist as a folder, not a link.
bool capture_folder_allowed(std::string_view folder) {
    std::optional<std::string> disk = name_in_folder(folder, "/mnt");
    bool allowed = folder == "/tmp" || (disk && *disk != "nand" && *disk != "nand2");
    return allowed && IsDirExisted(nvr::device_path(folder).c_str()) == 0;
}

bool is_capture_name(std::string_view name) {
    if (name.size() != std::strlen(kCapturePrefix) + kCaptureTimeDigits ||
        name.substr(0, std::strlen(kCapturePrefix)) != kCapturePrefix)
        return false;
    for (char c : name.substr(std::strlen(kCapturePrefix))) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool is_address(const char* text) {
    unsigned char bytes[16];
    return inet_pton(AF_INET, text, bytes) == 1 || inet_pton(AF_INET6, text, bytes) == 1;
}

bool is_port(const char* text) {
    if (*text == '\0' || std::strlen(text) > 5)
        return false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    }
    int port = std::atoi(text);
    return port >= 1 && port <= 65535;
}

bool request_valid(const CaptureRequest& request) {
    return if_nametoindex(request.nic) != 0 && (request.ip[0] == '\0' || is_address(request.ip)) &&
           (request.port[0] == '\0' || is_port(request.port)) &&
           capture_folder_allowed(request.mnt_path);
}

// The capture filter: the interface's own addresses, then the asked host and port.
std::string capture_filter(const CaptureRequest& request) {
    if_netconf conf{};
    if_get_netconf(request.nic, &conf);
    char ipv6[kIpv6AddressSize] = "";
    char prefix[kIpv6PrefixSize] = "";
    if (net_get_ipv6_ifaddr(0, request.nic, ipv6, prefix) != 0)
        net_get_ipv6_ifaddr(1, request.nic, ipv6, prefix);
    std::string own;
    if (conf.ip[0] != '\0')
        own = std::string("host ") + conf.ip;
    if (ipv6[0] != '\0')
        own += (own.empty() ? "host " : " || host ") + std::string(ipv6);
    std::string filter = own;
    auto add = [&filter](const std::string& term) {
        filter += (filter.empty() ? "" : " && ") + term;
    };
    if (request.ip[0] != '\0')
        add(std::string("host ") + request.ip);
    if (request.port[0] != '\0')
        add(std::string("port ") + request.port);
    return filter;
}

std::string capture_file_name() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "rvpcap-%Y%m%d%H%M%S", &local);
    return name;
}

// The process's command name ("timeout"), or "" when it has gone.
std::string command_of(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

bool has_ended(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(file, text);
    std::size_t close = text.rfind(')');
    return text.empty() || close == std::string::npos || close + 2 >= text.size() ||
           text[close + 2] == 'Z';
}

// Ends the capture the pid file names: its watchdog passes the signal on to tcpdump and goes
// once tcpdump has written its last packets; waits a little for that.
void stop_capture() {
    std::string pid_file = nvr::device_path(kCapturePidFile);
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    std::remove(pid_file.c_str());
    if (pid <= 1 || command_of(pid) != "timeout")
        return;
    kill(pid, SIGTERM);
    for (int step = 0; step < kStopWaitSteps && !has_ended(pid); ++step) {
        usleep(10000);
    }
}

// Removes the files of earlier captures ("rvpcap-*", regular files only) from the folder.
void remove_old_captures(const std::string& folder) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return;
    while (dirent* entry = readdir(directory)) {
        std::string path = folder + "/" + entry->d_name;
        if (std::strncmp(entry->d_name, kCapturePrefix, std::strlen(kCapturePrefix)) == 0 &&
            is_regular_file(path))
            unlink(path.c_str());
    }
    closedir(directory);
}

// tcpdump writes each packet as it comes (-U), so a capture ended early loses none, and keeps
// root's rights (-Z root) to write into the recorder's folders.
pid_t start_capture(const CaptureRequest& request, const std::string& file) {
    std::string filter = capture_filter(request);
    std::vector<const char*> argv{
        "timeout", "-s", "TERM",      kCaptureSeconds, "tcpdump", "-i", request.nic,
        "-s0",     "-U", "-Z",        "root",          "-W",      "2",  "-C",
        "25",      "-w", file.c_str()};
    if (!filter.empty())
        argv.push_back(filter.c_str());
    argv.push_back(nullptr);
    return start_program(argv.data());
}

}  // namespace

// "/8005": {"nic", "ip", "port", "mntPath"} → the capture started, {"dirPath", "fileName"}. An
// interface that does not exist, an address or port that is not one, or a folder that is not
// a capture folder: the JSON error response, nothing started or removed; so is a capture that
// cannot be started. Bad JSON: no answer.
int on_start_packet_capture(char* text) {
    JsonPtr json = parse_request(text);
    if (!json)
        return 0;
    CaptureRequest request{};
    json_member_text(json.get(), "ip", request.ip, sizeof request.ip);
    json_member_text(json.get(), "port", request.port, sizeof request.port);
    json_member_text(json.get(), "nic", request.nic, sizeof request.nic);
    json_member_text(json.get(), "mntPath", request.mnt_path, sizeof request.mnt_path);
    if (!request_valid(request)) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    std::string name = capture_file_name();
    std::string folder = nvr::device_path(request.mnt_path);
    stop_capture();
    remove_old_captures(folder);
    pid_t capture = start_capture(request, folder + "/" + name);
    if (capture < 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    std::ofstream(nvr::device_path(kCapturePidFile)) << capture << "\n";
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "dirPath", json_object_new_string(request.mnt_path));
    json_object_object_add(answer.get(), "fileName", json_object_new_string(name.c_str()));
    answer_json(answer.get());
    return 0;
}

// "/8006": the capture "/8005" started ends; "OK".
int on_stop_packet_capture(char* text) {
    stop_capture();
    answer_text("OK");
    return 0;
}

// "/8007": "<folder>/<capture name>" → the capture's files ("<name>0", "<name>1", "<name>") as
// "packet.tar", then "OK" as text in the same answer; the files and the archive are removed.
// An empty text, a folder that is not a capture folder or a name that is not a capture's:
// "CGI ERROR" (text), nothing touched.
int on_download_packet_capture(char* text) {
    std::string_view path(text != nullptr ? text : "");
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || !capture_folder_allowed(path.substr(0, slash)) ||
        !is_capture_name(path.substr(slash + 1))) {
        cgi_error_to_webserver(kTextResponse);
        return 0;
    }
    std::string folder = nvr::device_path(path.substr(0, slash));
    std::string name(path.substr(slash + 1));
    std::vector<std::string> archived;
    for (const std::string& file : {name + "0", name + "1", name}) {
        std::string from = folder + "/" + file;
        if (is_regular_file(from) && std::rename(from.c_str(), (from + ".pcap").c_str()) == 0)
            archived.push_back(file + ".pcap");
    }
    std::string archive = folder + "/" + kArchiveName;
    unlink(archive.c_str());
    std::vector<const char*> argv{"tar", "-cf", archive.c_str(), "-C", folder.c_str()};
    if (archived.empty()) {
        argv.insert(argv.end(), {"-T", "/dev/null"});
    } else {
        for (const std::string& file : archived) argv.push_back(file.c_str());
    }
    argv.push_back(nullptr);
    run_program_quietly(argv.data());
    bool sent = answer_download(archive, kArchiveName);
    unlink(archive.c_str());
    for (const std::string& file : archived) unlink((folder + "/" + file).c_str());
    if (sent)
        answer_text("OK");
    return 0;
}

}  // namespace nvr::status
