// Debug lines in "/mnt/nand/cgi_log.txt".
#include "platform/debuglog/debug_log.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/core/core_test_support.h"

namespace {

namespace fs = std::filesystem;

// Each test starts with /mnt/nand present under the device root and no cgi_log.txt, so log_text()
// holds only that test's lines.
class DebugLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(test_root().device_path("/mnt/nand"));
        fs::remove(log_path());
    }
    std::string log_path() const { return test_root().device_path("/mnt/nand/cgi_log.txt"); }
    std::string log_text() const {
        std::ifstream file(log_path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

// Regex for each line's prefix: the bracketed tag, a date and time, then two spaces before the
// caller's text.
const char kStamp[] = R"(\[varko debug\] \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}  )";

TEST_F(DebugLogTest, LinesAreAppendedInTheFixedFormat) {
    ASSERT_EQ(cgi_log("dispatchreq", 12, "main", "request %s took %d ms", "/7000", 3), 0);
    ASSERT_EQ(cgi_log("OnSystem", 7, "", "plain"), 0);
    std::regex expected(std::string("^") + kStamp +
                        "dispatchreq:12 in main: request /7000 took 3 ms\n" + kStamp +
                        "OnSystem:7 in : plain\n$");
    EXPECT_TRUE(std::regex_match(log_text(), expected)) << log_text();
}

TEST_F(DebugLogTest, ALongLineIsCutTo2047Characters) {
    // A 3000-character message gives a file of exactly 2047 bytes whose last byte is 'm', so the
    // cut line carries no trailing newline.
    ASSERT_EQ(cgi_log("f", 1, "g", "%s", std::string(3000, 'm').c_str()), 0);
    std::string text = log_text();
    EXPECT_EQ(text.size(), 2047u);
    EXPECT_EQ(text.back(), 'm');
}

TEST_F(DebugLogTest, AMissingFolderLosesTheLine) {
    const std::string folder = test_root().device_path("/mnt/nand");
    // With the folder renamed away the log file cannot be opened: cgi_log returns -1, and no file
    // appears once the folder is restored.
    fs::rename(folder, folder + ".away");
    EXPECT_EQ(cgi_log("f", 1, "g", "lost"), -1);
    fs::rename(folder + ".away", folder);
    EXPECT_FALSE(fs::exists(log_path()));
}

}  // namespace
