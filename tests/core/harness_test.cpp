// The end-to-end harness itself: what the executable sees and what comes back, and a stand-in
// that never outlives its test.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "platform/qvsock/qv_frame.h"
#include "tests/core/core_test_support.h"

namespace {

using nvr::test::CgiRequest;
using nvr::test::CgiResult;
using nvr::test::CgiTest;

// Returns a set, so line order and duplicates do not affect the comparison.
std::set<std::string> lines_of(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.insert(line);
    return lines;
}

// /usr/bin/env prints its environment one variable per line. After the sanitizer options are
// dropped, every other variable must match the expected set exactly, so any extra one fails the
// test.
TEST_F(CgiTest, ExecutableSeesOnlyTheRootTheSanitizerOptionsAndTheRequest) {
    CgiRequest request = nvr::test::post_json("/7001", "{}");
    request.executable = "/usr/bin/env";
    request.cookie = "userName=admin";
    request.extra_env = {{"SERVER_PORT", "80"}};
    CgiResult result = run_cgi(request);
    ASSERT_EQ(result.exit_status, 0);
    std::set<std::string> seen = lines_of(result.out);
    std::erase_if(seen, [](const std::string& line) {
        return line.starts_with("ASAN_OPTIONS=") || line.starts_with("UBSAN_OPTIONS=") ||
               line.starts_with("LSAN_OPTIONS=");
    });
    // The test never sets REMOTE_ADDR or HTTP_HOST, so these values come from run_cgi.
    // CONTENT_LENGTH is 2, the size of "{}".
    std::set<std::string> expected = {"NVR_ROOT=" + root(),
                                      "REQUEST_METHOD=POST",
                                      "PATH_INFO=/7001",
                                      "CONTENT_TYPE=application/json",
                                      "CONTENT_LENGTH=2",
                                      "HTTP_COOKIE=userName=admin",
                                      "REMOTE_ADDR=192.168.1.100",
                                      "HTTP_HOST=192.168.1.10",
                                      "SERVER_PORT=80"};
    EXPECT_EQ(seen, expected);
}

TEST_F(CgiTest, StandardInputAndOutputAreExactBytes) {
    // A 1 MiB body of bytes i*7 mod 256 contains NUL and every byte value, so any truncation or
    // text translation in either direction would break the equality.
    std::string body(1 << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    CgiRequest request = nvr::test::post_form("/1000", body);
    request.executable = "/bin/cat";
    CgiResult result = run_cgi(request);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(result.out == body);
}

TEST_F(CgiTest, ExitStatusIsReported) {
    CgiRequest request = nvr::test::get_request("/7000");
    request.executable = "/bin/false";
    CgiResult result = run_cgi(request);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.term_signal, 0);
    EXPECT_TRUE(daemon_messages().empty());
}

// A test process that dies without stopping its stand-in (a crash, an abort, a kill) takes the
// stand-in with it. Left running, it would hold CTest's output open until CTest's timeout.
TEST(StandinProcessTest, EndsWhenTheTestProcessDies) {
    nvr::test::DeviceRoot root;
    int reported[2];
    ASSERT_EQ(::pipe(reported), 0);
    pid_t test_process = ::fork();
    if (test_process == 0) {
        nvr::test::StandinProcess standin;
        pid_t standin_pid = standin.start(root.path()) ? standin.pid() : -1;
        [[maybe_unused]] ssize_t ignored = ::write(reported[1], &standin_pid, sizeof standin_pid);
        ::_exit(0);  // dies without stopping it
    }
    ::close(reported[1]);
    pid_t standin_pid = -1;
    ASSERT_EQ(::read(reported[0], &standin_pid, sizeof standin_pid), sizeof standin_pid);
    ::close(reported[0]);
    ::waitpid(test_process, nullptr, 0);
    ASSERT_GT(standin_pid, 0) << "the stand-in did not start";

    // A stopping stand-in closes its socket.
    const std::string socket_path = root.device_path("/var/run/qvsocket");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool listening = true;
    while (listening && std::chrono::steady_clock::now() < deadline) {
        int fd = qvsock::connect_unix(socket_path);
        listening = fd >= 0;
        if (listening) {
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (listening)
        ::kill(standin_pid, SIGKILL);
    EXPECT_FALSE(listening) << "the stand-in outlived the process that started it";
}

}  // namespace
