// Packet capture with the real tcpdump and tar: "/8005" starts a capture, "/8006" ends it by its
// pid, "/8007" sends its files as a tar archive. Hostile request texts run nothing and touch
// nothing outside the capture folder.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Tests packet capture with the real tcpdump and tar under the harness's device root. "/8005"
// starts a capture and answers its folder and file name; the running capture's pid is read from
// /var/run/packet_capture.pid under that root. "/8006" stops it. "/8007", given the folder and
// file name as a path prefix, answers a header, the tar bytes and an "OK" tail, and removes the
// capture files. TearDown always posts "/8006", so a test that fails midway leaves no tcpdump
// running for the next one. The parameterized suites post refused start bodies and download paths
// and check that the file tree and database stay unchanged.
const std::string kArchiveHead =
    "Content-Type:application/octet-stream\r\nContent-Disposition: attachment; filename= "
    "packet.tar\r\n\r\n";
// Text that follows the archive bytes in a "/8007" answer.
const std::string kOkTail = "Content-type: text/plain\r\n\r\nOK";

// Uses lstat, so a dangling symlink also counts as existing.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

class CaptureTest : public ModuleTest {
  protected:
    // Stops any capture before the base teardown runs.
    void TearDown() override {
        post("/8006", "");  // never leave a capture running
        ModuleTest::TearDown();
    }
    // Reads the whole file as bytes; a missing file reads as "".
    std::string read_file(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The running capture's command line (its watchdog's arguments), "" when none runs.
    std::vector<std::string> capture_command() {
        // An empty or missing pid file means no capture runs. std::stoi then skips any trailing
        // newline.
        std::string pid = read_file(device_path("/var/run/packet_capture.pid"));
        std::vector<std::string> arguments;
        if (pid.empty())
            return arguments;
        std::string line = read_file("/proc/" + std::to_string(std::stoi(pid)) + "/cmdline");
        std::size_t start = 0;
        // /proc cmdline ends each argument with a NUL, so splitting at each NUL yields every
        // argument with none left over.
        for (std::size_t end; (end = line.find('\0', start)) != std::string::npos; start = end + 1)
            arguments.push_back(line.substr(start, end - start));
        return arguments;
    }
    // The archive part of a "/8007" answer, written where tar can read it.
    std::string archive_of(const CgiResult& result) {
        // Checks the head and the tail, then writes the bytes between them to /archive.tar under
        // the device root. The size check keeps substr from being given a negative length for a
        // short answer.
        EXPECT_EQ(result.out.substr(0, kArchiveHead.size()), kArchiveHead);
        EXPECT_TRUE(result.out.ends_with(kOkTail));
        std::string archive = device_path("/archive.tar");
        if (result.out.size() >= kArchiveHead.size() + kOkTail.size()) {
            std::ofstream(archive, std::ios::binary) << result.out.substr(
                kArchiveHead.size(), result.out.size() - kArchiveHead.size() - kOkTail.size());
        }
        return archive;
    }
};

TEST_F(CaptureTest, ACaptureOnLoopbackIsDownloadedAsATarArchive) {
    // The listener binds loopback port 0, so the kernel picks a free port, and getsockname reads
    // it back.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    listen(listener, 8);
    std::string port = std::to_string(ntohs(address.sin_port));

    CgiResult started = post("/8005", R"({"nic": "lo", "ip": "127.0.0.1", "port": ")" + port +
                                          R"(", "mntPath": "/tmp"})");
    JsonPtr answer =
        parse_json(started.out.substr(std::min(started.out.size(), kJsonHeader.size())));
    ASSERT_TRUE(answer) << started.out;
    // The start answer has exactly these two members.
    EXPECT_EQ(keys_of(answer.get()), (std::vector<std::string>{"dirPath", "fileName"}));
    EXPECT_EQ(text_member(answer.get(), "dirPath"), "/tmp");
    std::string name = text_member(answer.get(), "fileName");
    // 21 characters, the length of the rvpcap- names used in the download tests below.
    ASSERT_EQ(name.size(), 21u);
    // The capture filter is the last argument of the running command.
    EXPECT_EQ(capture_command().back(), "host 127.0.0.1 && host 127.0.0.1 && port " + port);

    // tcpdump opens its first file once it captures.
    std::string first = device_path("/tmp/" + name + "0");
    // Waits up to about 5 seconds for tcpdump's first file, the name with "0" appended.
    for (int i = 0; i < 5000 && !exists(first); ++i) usleep(1000);
    ASSERT_TRUE(exists(first));
    // Three accepted and closed connections, each giving several packets on the captured port.
    for (int i = 0; i < 3; ++i) {
        int client = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        int accepted = accept(listener, nullptr, nullptr);
        close(accepted);
        close(client);
    }
    close(listener);
    // tcpdump writes each packet as it reads it: wait until six have reached the file.
    struct stat info {};
    // Waits for the 24-byte pcap file header plus six packets counted at 70 bytes each, up to
    // about 5 seconds.
    for (int i = 0; i < 5000 && (stat(first.c_str(), &info) != 0 || info.st_size < 24 + 6 * 70);
         ++i)
        usleep(1000);
    EXPECT_EQ(post("/8006", "").out, text_answer("OK"));
    EXPECT_TRUE(capture_command().empty());

    CgiResult downloaded = get("/8007", "/tmp/" + name);
    std::string archive = archive_of(downloaded);
    // The archive holds the single capture file, renamed with ".pcap".
    EXPECT_EQ(command_output("tar -tf " + archive), name + "0.pcap\n");
    std::string folder = device_path("/extracted");
    mkdir(folder.c_str(), 0755);
    command_output("tar -xf " + archive + " -C " + folder);
    std::string packets = command_output("tcpdump -nr " + folder + "/" + name + "0.pcap port " +
                                         port + " 2>/dev/null");
    // tcpdump prints one line per packet read back from the extracted file.
    EXPECT_GE(std::count(packets.begin(), packets.end(), '\n'), 6) << packets;
    // A download removes the capture file, its ".pcap" copy and the temporary packet.tar.
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(first + ".pcap"));
    EXPECT_FALSE(exists(device_path("/tmp/packet.tar")));
}

TEST_F(CaptureTest, StartRemovesOldCapturesOnly) {
    // Starting removes an older rvpcap- file but keeps any other file in the folder.
    std::ofstream(device_path("/tmp/rvpcap-20260101000000")) << "old";
    std::ofstream(device_path("/tmp/keep.txt")) << "keep";
    CgiResult started = post("/8005", R"({"nic": "lo", "ip": "", "port": "", "mntPath": "/tmp"})");
    ASSERT_EQ(started.out.substr(0, kJsonHeader.size()), kJsonHeader) << started.out;
    EXPECT_FALSE(exists(device_path("/tmp/rvpcap-20260101000000")));
    EXPECT_TRUE(exists(device_path("/tmp/keep.txt")));
    std::vector<std::string> command = capture_command();
    ASSERT_FALSE(command.empty());
    EXPECT_EQ(command.back(), "host 127.0.0.1");
}

struct HostileCase {
    const char* name;
    std::string request;
};

class CaptureRefusals : public CaptureTest, public ::testing::WithParamInterface<HostileCase> {};

// Each hostile member is refused: nothing runs, nothing is written or removed.
TEST_P(CaptureRefusals, RunNothingAndTouchNothing) {
    // A started capture would remove the old rvpcap- file, so its survival shows start never ran.
    // The /mnt/nand files show that a refused mntPath is not cleaned either.
    std::ofstream(device_path("/tmp/rvpcap-20260101000000")) << "old";
    mkdir(device_path("/mnt/nand/sub").c_str(), 0755);
    std::ofstream(device_path("/mnt/nand/rvpcap-20260101000000")) << "config";
    CgiResult result = post("/8005", GetParam().request);
    EXPECT_EQ(result.out, json_answer(kJsonError));
    EXPECT_FALSE(exists(device_path("/var/run/packet_capture.pid")));
    EXPECT_TRUE(exists(device_path("/tmp/rvpcap-20260101000000")));
    EXPECT_TRUE(exists(device_path("/mnt/nand/rvpcap-20260101000000")));
    EXPECT_FALSE(exists(device_path("/tmp/canary")));
    // This path lies outside the device root, where a shell command in the request would create
    // it.
    EXPECT_FALSE(exists("/tmp/nvr-capture-canary"));
}

// Shell text in nic, ip, port or mntPath is refused, as are an unknown interface, a port over
// 65535, "..", the /mnt/nand folder and a missing mntPath.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureRefusals,
    ::testing::Values(
        HostileCase{"Nic", R"({"nic": "lo;touch /tmp/nvr-capture-canary", "mntPath": "/tmp"})"},
        HostileCase{"UnknownNic", R"({"nic": "nosuch0", "mntPath": "/tmp"})"},
        HostileCase{"Ip", R"({"nic": "lo", "ip": "1.2.3.4' || touch /tmp/nvr-capture-canary",)"
                          R"( "mntPath": "/tmp"})"},
        HostileCase{"Port", R"({"nic": "lo", "port": "80;touch /tmp/nvr-capture-canary",)"
                            R"( "mntPath": "/tmp"})"},
        HostileCase{"PortRange", R"({"nic": "lo", "port": "70000", "mntPath": "/tmp"})"},
        HostileCase{"MntShell", R"({"nic": "lo", "mntPath": "/tmp;touch canary"})"},
        HostileCase{"MntDotDot", R"({"nic": "lo", "mntPath": "/tmp/../mnt/nand"})"},
        HostileCase{"MntConfig", R"({"nic": "lo", "mntPath": "/mnt/nand"})"},
        HostileCase{"MntAbsent", R"({"nic": "lo"})"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST_F(CaptureTest, BadJsonGetsNoAnswer) {
    // A body that is not JSON gets the bad-request answer rather than the JSON error.
    EXPECT_TRUE(is_bad_request_answer(post("/8005", "{").out));
}

struct DownloadCase {
    const char* name;
    std::string path;
};

class DownloadRefusals : public CaptureTest, public ::testing::WithParamInterface<DownloadCase> {};

// A refused download answers "CGI ERROR", leaves the database bytes and both files in place, and
// makes no ".pcap" copy of the database.
TEST_P(DownloadRefusals, AnswerTheErrorAndTouchNothing) {
    std::string database = read_file(db_path());
    std::ofstream(device_path("/tmp/rvpcap-20261207043632")) << "capture";
    std::ofstream(device_path("/tmp/other.pcap")) << "other";
    EXPECT_EQ(get("/8007", GetParam().path).out, text_answer("CGI ERROR"));
    EXPECT_EQ(read_file(db_path()), database);
    EXPECT_TRUE(exists(device_path("/tmp/rvpcap-20261207043632")));
    EXPECT_TRUE(exists(device_path("/tmp/other.pcap")));
    EXPECT_FALSE(exists(device_path("/mnt/nand/app/qvdb.db.pcap")));
}

// Refused paths: an empty path, one without a slash, the database, "..", a name without the
// rvpcap- prefix, and shell text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DownloadRefusals,
    ::testing::Values(DownloadCase{"Empty", ""}, DownloadCase{"NoSlash", "rvpcap-20261207043632"},
                      DownloadCase{"Database", "/mnt/nand/app/qvdb.db"},
                      DownloadCase{"DotDot", "/tmp/../tmp/rvpcap-20261207043632"},
                      DownloadCase{"NotACapture", "/tmp/other"},
                      DownloadCase{"Shell", "/tmp/rvpcap-2026120704363;rm"}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) {
        return std::string(info.param.name);
    });

// Only files that start with the given prefix are archived, in suffix order, each with ".pcap"
// appended. Both the originals and their copies are removed, and other.pcap stays.
TEST_F(CaptureTest, DownloadArchivesTheCapturesFilesOnly) {
    std::ofstream(
        device_path("/tmp/rvpcap-20261207043632"
                    "0"))
        << "first";
    std::ofstream(
        device_path("/tmp/rvpcap-20261207043632"
                    "1"))
        << "second";
    std::ofstream(device_path("/tmp/other.pcap")) << "other";
    std::string archive = archive_of(get("/8007", "/tmp/rvpcap-20261207043632"));
    EXPECT_EQ(command_output("tar -tf " + archive),
              "rvpcap-202612070436320.pcap\nrvpcap-202612070436321.pcap\n");
    EXPECT_FALSE(exists(device_path("/tmp/rvpcap-202612070436320")));
    EXPECT_FALSE(exists(device_path("/tmp/rvpcap-202612070436321.pcap")));
    EXPECT_TRUE(exists(device_path("/tmp/other.pcap")));
}

TEST_F(CaptureTest, DownloadWithoutFilesIsAnEmptyArchive) {
    CgiResult result = get("/8007", "/tmp/rvpcap-20261207043632");
    // With no capture files, the archive is a single 10240-byte tar record, tar's default size for
    // an empty archive.
    EXPECT_EQ(result.out.size(), kArchiveHead.size() + 10240 + kOkTail.size());
    EXPECT_EQ(command_output("tar -tf " + archive_of(result)), "");
}

}  // namespace
}  // namespace modtest
