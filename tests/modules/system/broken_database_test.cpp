// A configuration database that cannot be used never opens the door: a request without a valid
// session is refused whatever state the file is in. The store moves a broken file aside (kept)
// and restores its newest good copy, so that sign-in works again; a file held by another process
// is left alone.
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

namespace fs = std::filesystem;
using modtest::PrintTo;

const std::string kUnauthorized = "Status: 401 Unauthorized\r\n\r\n";
constexpr char kDigest[] = "5f4dcc3b5aa765d61d8327deb882cf99";

std::string login(const std::string& name) {
    return R"({"userName": ")" + name + R"(", "md5": ")" + kDigest + R"("})";
}

// Runs nvr.cgi as root without the right to pass over file permissions, as an unprivileged
// process would be.
void without_permission_override(CgiRequest& request) {
    request.arguments = {"--bounding-set=-dac_override,-dac_read_search", "--",
                         nvr::test::built_cgi_path()};
    request.executable = "/usr/bin/setpriv";
}

struct BrokenCase {
    const char* name;
    std::function<void(const std::string& file)> breaks;
    bool needs_permissions = false;  // the request runs without the permission override
};

class BrokenDatabase : public ModuleTest, public ::testing::WithParamInterface<BrokenCase> {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        db(R"(put user {"id": 0, "enable": 1, "name": "admin", "type": 0, "password": ")" +
           std::string(kDigest) + "\"}\nset-param session_check 1\nset-param model kept-model\n");
        // The next use of the file copies its good state.
        fs::remove(db_path() + ".good");
        ASSERT_EQ(login_type(post("/1000", login("admin"))), 0);
        ASSERT_TRUE(fs::is_regular_file(db_path() + ".good"));
    }

    int login_type(const CgiResult& result) {
        JsonPtr answer =
            parse_json(result.out.substr(std::min(result.out.size(), kTextHeader.size())));
        return answer ? int_member(answer.get(), "type") : -99;
    }

    // The broken files kept beside the database (their journals left out).
    std::vector<fs::path> kept_files() {
        std::vector<fs::path> kept;
        for (const fs::directory_entry& entry :
             fs::directory_iterator(fs::path(db_path()).parent_path())) {
            std::string name = entry.path().filename().string();
            if (name.rfind("qvdb.db.broken-", 0) == 0 && !name.ends_with("-wal"))
                kept.push_back(entry.path());
        }
        return kept;
    }
};

void overwrite_header(const std::string& file) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(0);
    out << "this is no database header, not at all.";
}

TEST_P(BrokenDatabase, NothingIsAdmittedThenTheGoodCopyIsBackAndSignInWorks) {
    GetParam().breaks(db_path());
    standin().clear_messages();
    CgiRequest anonymous = nvr::test::get_request("/6070");
    if (GetParam().needs_permissions)
        without_permission_override(anonymous);
    CgiResult refused = run(anonymous);
    EXPECT_EQ(refused.out, kUnauthorized);
    EXPECT_NE(refused.err.find("restored from"), std::string::npos) << refused.err;
    EXPECT_TRUE(daemon_messages().empty());

    std::vector<fs::path> kept = kept_files();
    ASSERT_EQ(kept.size(), 1u) << "the broken file is kept";
    EXPECT_TRUE(fs::is_regular_file(db_path()));
    EXPECT_EQ(login_type(post("/1000", login("admin"))), 0);
    EXPECT_EQ(stored_param("model"), "kept-model");
    EXPECT_EQ(request("/6070", "").out, kUnauthorized);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDatabase,
    ::testing::Values(
        BrokenCase{"CorruptHeader", overwrite_header},
        BrokenCase{"Truncated",
                   [](const std::string& file) { fs::resize_file(file, 8192 + 4096); }},
        BrokenCase{"AFolderInItsPlace",
                   [](const std::string& file) {
                       for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file + suffix);
                       fs::create_directory(file);
                       std::ofstream(file + "/inside") << "x";
                   }},
        BrokenCase{"NotReadable", [](const std::string& file) { chmod(file.c_str(), 0); }, true}),
    [](const auto& info) { return info.param.name; });

// Neither a copy of its own nor an export: the file starts again with the factory values and the
// factory users.
TEST_F(BrokenDatabase, WithoutAnyCopyTheFactoryUsersSignIn) {
    db(R"(put oem_user {"id": 0, "enable": 1, "name": "owner", "type": 0, "password": ")" +
       std::string(kDigest) + "\"}\n");
    fs::remove(db_path() + ".good");
    overwrite_header(db_path());
    EXPECT_EQ(request("/6070", "").out, kUnauthorized);
    EXPECT_EQ(kept_files().size(), 1u);
    EXPECT_EQ(login_type(post("/1000", login("owner"))), 0);
    EXPECT_EQ(login_type(post("/1000", login("admin"))), -1);
}

// The profile tool's export, newer than the store's copy, is the newest good state.
TEST_F(BrokenDatabase, ANewerExportIsRestored) {
    db("set-param model exported-model\nexport /tmp/config.db\n");
    std::ofstream(device_path("/tmp/.export_down_file")) << "/tmp/config.db";
    fs::last_write_time(db_path() + ".good",
                        fs::last_write_time(device_path("/tmp/config.db")) - std::chrono::hours(1));
    overwrite_header(db_path());
    EXPECT_EQ(request("/6070", "").out, kUnauthorized);
    EXPECT_EQ(stored_param("model"), "exported-model");
}

// Another process holds the file in exclusive locking mode: nothing is admitted, and the file,
// which is sound, is neither moved nor replaced.
TEST_F(BrokenDatabase, AFileHeldByAnotherProcessOpensNoDoorAndStays) {
    // A persistent process keeps its connection, and the file cannot be taken exclusively while
    // any connection is open: the request meets the held file in a new process.
    nvr::test::stop_persistent_processes(root());
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db_path().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    standin().clear_messages();
    CgiResult refused = run(nvr::test::get_request("/6102", "disk=1"));
    sqlite3_close(holder);
    EXPECT_EQ(refused.out, kUnauthorized);
    EXPECT_TRUE(daemon_messages().empty());
    EXPECT_TRUE(kept_files().empty());
    EXPECT_EQ(stored_param("model"), "kept-model");
}

}  // namespace
}  // namespace modtest
