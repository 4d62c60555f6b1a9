// End-to-end test harness: runs an executable as the web server would run nvr.cgi, in a fresh
// device root, against the daemon stand-in, and hands the test what came out.
//
// Usage:
//
//   #include "tests/harness/cgi_harness.h"
//
//   using nvr::test::CgiTest;
//
//   TEST_F(CgiTest, TimeChangeIsStoredAnsweredAndReported) {
//       set_standin_rules("1701 delay=5\n");            // optional: change the daemon's answers
//       nvr::test::CgiResult result = run_cgi(nvr::test::post_json("/7001", R"({...})"));
//       EXPECT_EQ(result.exit_status, 0);
//       EXPECT_EQ(result.out, "Content-type: text/plain\r\n\r\nOK");  // exact bytes
//       std::vector<nvr::test::DaemonMessage> sent = daemon_messages();  // all recorded
//       ASSERT_EQ(sent.size(), 3u);
//       EXPECT_EQ(sent[0].type, 1701);
//       EXPECT_EQ(sent[0].text_at(0, 32), "\"2026-12-07 04:36:32\"");
//       cgi_log_info record = sent[2].log_record();    // 3485: the 672-byte record
//       EXPECT_EQ(record.sub_type, 225);
//       // the database: open db_path() with SQLite or read it through the qvdb functions
//   }
//
// CMake of the test folder:
//
//   add_executable(my_tests my_test.cpp)
//   target_link_libraries(my_tests PRIVATE nvr_test_harness GTest::gtest_main)
//   add_dependencies(my_tests nvr_cgi)   # run_cgi runs the built nvr.cgi
//   gtest_discover_tests(my_tests)
//
// Every test of the fixture gets its own device root (a temporary folder with the recorder's
// folders "/mnt/nand/app", "/var/run", "/tmp", "/dev/shm") and its own stand-in, started in
// SetUp and stopped (SIGTERM, clean exit expected) in TearDown. The root is removed unless the
// test failed; its path is then printed.
//
// The executable sees only NVR_ROOT, the sanitizer options of the test process and the CGI
// variables of the request (REQUEST_METHOD, PATH_INFO, QUERY_STRING, CONTENT_TYPE,
// CONTENT_LENGTH, HTTP_COOKIE, REMOTE_ADDR, HTTP_HOST, each set when not empty) plus extra_env.
// request.executable runs another program than nvr.cgi (e.g. a test build of the entry).
//
// Two modes. By default every request runs a new nvr.cgi process (CGI). When the test process's
// environment has NVR_TEST_FASTCGI=1 (CTest runs every end-to-end program a second time so, its
// tests named "fastcgi:..."), the requests for the built nvr.cgi go through persistent nvr.cgi
// processes serving FastCGI, as a web server's pool would run them: one process per device root
// and process environment, several requests (every run_cgi of a test) through one process in the
// test's order, ended with SIGUSR1 in TearDown (a failure is added unless it exits with 0 and
// without a sanitizer report). The process environment is NVR_ROOT, the sanitizer options and the
// extra_env variables that are not CGI variables (PATH, TZ, NVR_* settings); the CGI variables go
// in the request's parameters. Requests for other executables and start_executable stay CGI.
// A test that cannot hold in the second mode (it signals or measures the process itself) starts
// with: if (nvr::test::fastcgi_mode()) GTEST_SKIP() << "why";
//
// Stand-in rules (one line per message type; the last line naming a type wins; see
// tools/daemon_standin/README.md):
//   "3504 int=1"            answer 3504 with the int32 payload 1 (reply type from the table)
//   "1701 silent"           never answer 1701
//   "1701 nopayload"        answer with a reply that has no payload (null payload pointer)
//   "1701 delay=300"        answer after 300 ms
//   "3265 payload=0a000000" answer with these bytes; "9000 reply=14000 zeros=8" answers a type
//                           the table does not know
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/oplog.h"

namespace nvr::test {

// One message the stand-in received, in arrival order.
struct DaemonMessage {
    uint32_t pid = 0;          // sending process (a persistent process's request: its sender id)
    uint32_t process_pid = 0;  // sending process, always
    uint32_t seq = 0;          // sender's sequence number
    int32_t type = 0;
    std::vector<uint8_t> payload;

    // The little-endian int32 at a byte offset (a failure is added past the end).
    int32_t int32_at(size_t offset) const;
    // The NUL-terminated text of a fixed-width field.
    std::string text_at(size_t offset, size_t width) const;
    // The operation log record of a 3485 (672 bytes) or 3509 (680 bytes) message.
    cgi_log_info log_record() const;
    cgi_log_info_mask log_record_mask() const;

    // The payload as the declared message it should be (a failure is added when the type or
    // the size differ, and a zeroed message returned).
    template <typename M>
    M as() const {
        M message{};
        if (type != M::kFacts.type || payload.size() != sizeof(M)) {
            ADD_FAILURE() << "message " << type << " of " << payload.size() << " bytes is not a "
                          << M::kFacts.name << " (" << M::kFacts.type << ", " << sizeof(M)
                          << " bytes)";
            return message;
        }
        std::memcpy(&message, payload.data(), sizeof(M));
        return message;
    }
};

struct CgiRequest {
    std::string method = "GET";
    std::string path_info;
    std::string query_string;
    std::string content_type;
    std::optional<std::string> content_length;  // default: the body's size when there is a body
    std::string cookie;
    std::string remote_addr = "192.168.1.100";
    std::string http_host = "192.168.1.10";
    std::vector<std::pair<std::string, std::string>> extra_env;
    std::string body;                    // standard input
    std::string executable;              // empty: the built nvr.cgi
    std::vector<std::string> arguments;  // after the program name
};

CgiRequest get_request(std::string path_info, std::string query_string = "");
CgiRequest post_json(std::string path_info, std::string body);
CgiRequest post_form(std::string path_info, std::string body);

struct CgiResult {
    int exit_status = -1;  // exit status, or -1 when ended by a signal
    int term_signal = 0;   // the signal that ended it, or 0
    // The sender of the messages the request sent (DaemonMessage::pid): the process's id in a
    // CGI run. A persistent process sends with its own id in every request it serves, so there
    // the harness gives the messages of each request a sender id of their own (kRequestSenderBase
    // and up, never a process id).
    uint32_t pid = 0;
    uint32_t process_pid = 0;  // the process that served it
    std::string out;           // standard output, exact bytes
    std::string err;           // standard error (sanitizer reports land here)
};

// Sender ids the harness gives the requests of persistent processes (above every process id).
inline constexpr uint32_t kRequestSenderBase = 0x40000000u;

// A persistent process that has ended.
struct EndedProcess {
    pid_t pid = -1;
    int exit_status = -1;  // -1 when ended by a signal
    int term_signal = 0;
    int requests = 0;  // requests it answered
    std::string err;   // everything it wrote to its standard error
};

// A fresh temporary folder standing for the recorder's "/".
class DeviceRoot {
  public:
    DeviceRoot();
    ~DeviceRoot();
    DeviceRoot(const DeviceRoot&) = delete;
    DeviceRoot& operator=(const DeviceRoot&) = delete;

    const std::string& path() const { return path_; }
    // A fixed device path ("/mnt/nand/app/qvdb.db") inside this root.
    std::string device_path(std::string_view fixed) const;
    // Keep the folder when the object goes (to look at it after a failure).
    void keep() { keep_ = true; }

  private:
    std::string path_;
    bool keep_ = false;
};

// The daemon stand-in running in a device root.
class StandinProcess {
  public:
    StandinProcess() = default;
    ~StandinProcess();
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    // Starts it and waits (bounded) until its socket accepts connections. It never outlives
    // the thread that started it (the kernel sends it SIGTERM): start it from the main thread.
    bool start(const std::string& root);
    // SIGTERM and wait: the exit status, -1 when it did not exit cleanly or was not running.
    int stop();
    // The running stand-in's process id, or -1.
    pid_t pid() const { return pid_; }

    // Replaces the rules (atomically; the stand-in reads them before every message).
    void set_rules(const std::string& rules);
    // Returns once every connection opened before the call has been read to its end (bounded).
    bool sync();
    // Every message received so far (after sync), control messages excluded: sender by sender
    // in the order they first sent, each sender's messages in the order it sent them (messages of
    // one process can travel on several connections, read side by side). A sender is a process,
    // or one request of a persistent process (see CgiResult::pid).
    std::vector<DaemonMessage> messages();
    std::vector<DaemonMessage> messages_of_type(int32_t type);
    // Forgets the messages received so far (after sync).
    void clear_messages();
    // The operation log records the stand-in keeps, as stored (time of arrival stamped).
    std::vector<cgi_log_info> kept_log_records();

  private:
    std::string file(std::string_view fixed) const;

    std::string root_;
    pid_t pid_ = -1;
};

// Runs the executable with the request's CGI environment in the device root; bounded in time
// (a run that hangs is killed and reported as a failure). In FastCGI mode a request for the built
// nvr.cgi goes through run_persistent instead.
CgiResult run_executable(const CgiRequest& request, const std::string& root);

// True when the test process runs the end-to-end tests in FastCGI mode (NVR_TEST_FASTCGI=1).
bool fastcgi_mode();
// Runs the request in a new process, whatever the mode.
CgiResult run_as_cgi(const CgiRequest& request, const std::string& root);
// Sends the request for the built nvr.cgi through a persistent process of the root, whatever
// the mode. Returns once the root's stand-in (if one runs) has recorded the request's messages.
CgiResult run_persistent(const CgiRequest& request, const std::string& root);
// Ends the root's persistent processes (SIGUSR1, bounded); adds a failure for each that does not
// exit with 0 or whose standard error holds a sanitizer report. True when all ended cleanly.
bool stop_persistent_processes(const std::string& root);
// The root's persistent processes that have ended (by their request bound, a crash, or stop),
// in the order they ended.
std::vector<EndedProcess> ended_persistent_processes(const std::string& root);

// Puts a copy of a new device's configuration database (see CgiTest::db_path) in a root.
void copy_new_device_database(const std::string& root);
// Every row of every table of a configuration database file, as text.
std::string database_snapshot(const std::string& db_file);

// Starts the executable with the request's CGI environment and its body (at most a pipe's
// buffer, 64 KB) on standard input, its output discarded, and returns its process id (-1 when it
// cannot start): the caller ends it or waits for it (a test that kills writers mid-change).
pid_t start_executable(const CgiRequest& request, const std::string& root);

// Path of the nvr.cgi built with the tests.
const char* built_cgi_path();

// The command line that runs a program with these arguments: the program itself, or, for a
// program of the build tree when NVR_TEST_EMULATOR names an emulator ("qemu-arm-static"), the
// emulator running it. A cross build's tests set it where the kernel cannot run the built
// programs itself (no binfmt_misc registration); programs of the machine run as they are.
std::vector<std::string> launch_command(const std::string& program,
                                        std::vector<std::string> arguments = {});

class CgiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the request; returns once the stand-in has recorded every message the run sent.
    CgiResult run_cgi(const CgiRequest& request);

    const std::string& root() const { return root_->path(); }
    std::string device_path(std::string_view fixed) const { return root_->device_path(fixed); }
    // The configuration database file, "/mnt/nand/app/qvdb.db" in this root. Every root starts
    // with a copy of a new device's database, made once per test program, whose request check
    // is off (the named parameter "session_check" is 0): requests need no session.
    std::string db_path() const { return device_path("/mnt/nand/app/qvdb.db"); }
    // Every row of every table of the configuration database, as text: equal snapshots mean
    // nothing was stored.
    std::string database_snapshot() const;

    std::vector<DaemonMessage> daemon_messages() { return standin_.messages(); }
    std::vector<DaemonMessage> daemon_messages_of_type(int32_t type) {
        return standin_.messages_of_type(type);
    }
    void set_standin_rules(const std::string& rules) { standin_.set_rules(rules); }
    StandinProcess& standin() { return standin_; }

  private:
    std::optional<DeviceRoot> root_;
    StandinProcess standin_;
};

}  // namespace nvr::test
