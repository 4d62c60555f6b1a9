// qvdb_admin, run as the run command runs it, on the test's device root.
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/harness/cgi_harness.h"
#include "tests/qvdb/qvdb_test_support.h"

extern char** environ;

namespace {

using qvdb_test::FreshDevice;

int run_admin(std::vector<std::string> args) {
    args = nvr::test::launch_command(QVDB_ADMIN_PATH, std::move(args));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class AdminToolTest : public FreshDevice {};

TEST_F(AdminToolTest, AddUserCreatesAnAdministratorWithEveryRightAndReplacesItsPassword) {
    ASSERT_EQ(run_admin({"adduser", "admin", "21232F297A57A5A743894A0E4A801FC3"}), 0);
    ASSERT_EQ(run_admin({"adduser", "admin", "00000000000000000000000000000001"}), 0);
    ASSERT_EQ(run_admin({"adduser", "operator", "0123456789abcdef0123456789abcdef", "2"}), 0);

    EXPECT_EQ(read_user_count(kConfigDbPath), 2);
    user_record u{};
    u.id = -1;
    ASSERT_EQ(read_user_by_name(kConfigDbPath, &u, "admin"), 0);
    EXPECT_EQ(u.id, 0);
    EXPECT_STREQ(u.password, "00000000000000000000000000000001");
    EXPECT_EQ(u.type, 0);
    EXPECT_EQ(std::string(u.localliveview), std::string(64, '1'));
    EXPECT_EQ(std::string(u.remoteplayback), std::string(64, '1'));
    EXPECT_EQ(u.local_live_view, 1);
    EXPECT_EQ(u.local_shutdown, 1);
    EXPECT_EQ(u.remote_live_view, 1);
    EXPECT_EQ(u.remote_shutdown, 1);
    EXPECT_EQ(u.masks[0], 0xFFFFFFFFu);
    EXPECT_EQ(u.masks[3], 0xFFFFFFFFu);
    u.id = -1;
    ASSERT_EQ(read_user_by_name(kConfigDbPath, &u, "operator"), 0);
    EXPECT_EQ(u.type, 2);
}

TEST_F(AdminToolTest, RefusesBadArgumentsWithoutStoringAnything) {
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"adduser", "admin"},
        {"adduser", "admin", "21232f297a57a5a743894a0e4a801fc"},
        {"adduser", "admin", "21232f297a57a5a743894a0e4a801fcg"},
        {"adduser", "", "21232f297a57a5a743894a0e4a801fc3"},
        {"adduser", std::string(64, 'n'), "21232f297a57a5a743894a0e4a801fc3"},
        {"adduser", "admin", "21232f297a57a5a743894a0e4a801fc3", "4"},
        {"adduser", "admin", "21232f297a57a5a743894a0e4a801fc3", "x"},
        {"set-param", "model"},
        {"remove", "admin"},
    };
    for (const auto& args : refused) EXPECT_EQ(run_admin(args), 2) << args.size();
    EXPECT_EQ(read_user_count(kConfigDbPath), 0);
}

TEST_F(AdminToolTest, SetParamStoresNumbersAsIntegersAndTextAsIs) {
    ASSERT_EQ(run_admin({"set-param", "max_cameras", "64"}), 0);
    ASSERT_EQ(run_admin({"set-param", "software_version", "7x.7.1.0"}), 0);
    ASSERT_EQ(run_admin({"set-param", "poepsd", "007"}), 0);
    EXPECT_EQ(get_param_int(kConfigDbPath, "max_cameras", 0), 64);
    char buf[32];
    ASSERT_EQ(get_param_value(kConfigDbPath, "software_version", buf, sizeof buf, ""), 0);
    EXPECT_STREQ(buf, "7x.7.1.0");
    ASSERT_EQ(get_param_value(kConfigDbPath, "poepsd", buf, sizeof buf, ""), 0);
    EXPECT_STREQ(buf, "007");
    qvdb_test::RawDb raw;
    EXPECT_EQ(raw.scalar("SELECT typeof(value) FROM param WHERE key = 'max_cameras'"), "integer");
}

}  // namespace
