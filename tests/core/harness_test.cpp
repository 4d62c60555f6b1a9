// The end-to-end harness itself: what the executable sees and what comes back.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "tests/core/core_test_support.h"

namespace {

using nvr::test::CgiRequest;
using nvr::test::CgiResult;
using nvr::test::CgiTest;

std::set<std::string> lines_of(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.insert(line);
    return lines;
}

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

}  // namespace
