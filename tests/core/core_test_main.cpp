#include <cstdlib>
#include <optional>

#include "core/ipc.h"
#include "frontend/cgic.h"
#include "tests/core/core_test_support.h"

namespace {

std::optional<nvr::test::DeviceRoot> g_root;
nvr::test::StandinProcess g_standin;

// Runs only when tests run (not when they are listed): the device root is fixed for the whole
// process on first use, so NVR_ROOT is set before any test resolves a path.
class CoreTestEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        g_root.emplace();
        ::setenv("NVR_ROOT", g_root->path().c_str(), 1);
        ASSERT_TRUE(g_standin.start(g_root->path())) << "the daemon stand-in did not start";
    }
    void TearDown() override {
        EXPECT_EQ(g_standin.stop(), 0) << "the daemon stand-in did not stop cleanly";
        if (::testing::UnitTest::GetInstance()->failed_test_count() > 0)
            g_root->keep();
        g_root.reset();
    }
};

}  // namespace

nvr::test::DeviceRoot& test_root() {
    return *g_root;
}
nvr::test::StandinProcess& test_standin() {
    return g_standin;
}

CapturedOutput::CapturedOutput() : file_(std::tmpfile()), previous_(cgiOut) {
    cgiOut = file_;
}

CapturedOutput::~CapturedOutput() {
    cgiOut = previous_;
    std::fclose(file_);
}

// Flushes so buffered writes reach the file, then reads from the start. It seeks back to the end
// so later writes append after the text already returned.
std::string CapturedOutput::text() const {
    std::fflush(file_);
    std::string written;
    std::rewind(file_);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file_)) > 0) written.append(buffer, got);
    std::fseek(file_, 0, SEEK_END);
    return written;
}

// The global points into value_'s own buffer, so it stays valid exactly as long as this object
// lives.
ScopedCgiText::ScopedCgiText(char** global, std::string value)
    : global_(global), previous_(*global), value_(std::move(value)) {
    *global_ = value_.data();
}

ScopedCgiText::~ScopedCgiText() {
    *global_ = previous_;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new CoreTestEnvironment);
    return RUN_ALL_TESTS();
}
