// Device maintenance: restart, restart polling, factory restore, the configuration's export,
// download and import with the profile tool, parameter resets.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/messages/catalog.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

namespace fs = std::filesystem;

// Expected outputs that the tests compare whole against CgiResult::out, not just a prefix of it.
const std::string kOk = text_answer("OK");
const std::string kCgiError = text_answer("CGI ERROR");
// A client file name a shell would run: had anything given it to one, "marker" would appear.
const char* const kHostileName = "a $(touch marker) `touch marker2` \";touch marker3;\".bin";

// Table cases for the shared RequestCases fixture: a name, the request id, its input and the exact
// expected output, which is empty where the names say the handler does or answers nothing, such as
// a restore whose JSON stops at "{keepIp".
const RequestCase kCases[] = {
    {"RestoreWithoutTextDoesNothing", "/1006", "", ""},
    {"RestoreWithBadJsonDoesNothing", "/1006", "{keepIp", ""},
    {"RefusedDownload", "/dw.cgi", "", text_answer("NG download")},
    {"DownloadWithoutExportAnswersNothing", "/1013", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Maintenance, RequestCases, ::testing::ValuesIn(kCases), case_name);

class Maintenance : public ModuleTest {
  protected:
    // A GET of the signed-in administrator (the log records carry the cookie's user).
    CgiResult get_as_admin(const std::string& path) {
        CgiRequest request = nvr::test::get_request(path);
        request.cookie = "userName=admin";
        return run(request);
    }
    // The file the handlers see as "/tmp/<name>", placed under the test's device root by
    // device_path.
    std::string tmp(const std::string& name) const { return device_path("/tmp/" + name); }

    // Reads one camera row with the database tool's dump command and returns its ip_addr text, so
    // a test can see whether a restore or import rewrote that row.
    std::string camera_address(int channel) {
        JsonPtr camera = parse_json(db("dump camera " + std::to_string(channel)));
        return text_member(camera.get(), "ip_addr");
    }
    // Stores only ip_addr on that camera row. The JSON is pasted together, so the address must
    // hold no quote.
    void set_camera_address(int channel, const std::string& address) {
        db("put camera " + std::to_string(channel) + " {\"ip_addr\":\"" + address + "\"}");
    }

    // Exports and downloads the configuration: the downloaded bytes.
    std::string export_and_download() {
        // /1007 is the export, and it must name nvr_config.bin before /1013 has anything to serve.
        EXPECT_EQ(get("/1007").out, text_answer("OK filename=nvr_config.bin\r\n"));
        CgiResult download = get("/1013");
        const std::string headers =
            "Content-Type:application/octet-stream\r\n"
            "Content-Disposition: attachment; filename= nvr_config.bin\r\n\r\n";
        EXPECT_TRUE(download.out.starts_with(headers));
        // Serving removes the exported file, so a second /1013 without a new export finds nothing
        // (see DownloadWithoutExportAnswersNothing).
        EXPECT_FALSE(fs::exists(tmp("nvr_config.bin"))) << "one download per export";
        // Drops the fixed headers. std::min keeps substr from throwing when the output is shorter
        // than they are, so a short answer yields an empty profile after the starts_with check has
        // already failed.
        return download.out.substr(std::min(headers.size(), download.out.size()));
    }

    // Looks both in the device's /tmp and in this process's working directory, the two places a
    // shell started by the handler could have created marker, marker2 or marker3.
    void expect_no_marker_files() {
        for (const std::string& folder : {device_path("/tmp"), fs::current_path().string()}) {
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_FALSE(entry.path().filename().string().starts_with("marker"))
                    << entry.path();
        }
    }

    std::string integrity() {
        sqlite3* handle = nullptr;
        std::string verdict;
        if (sqlite3_open_v2(db_path().c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(handle, "PRAGMA integrity_check", -1, &stmt, nullptr);
            if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
                verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            sqlite3_finalize(stmt);
        }
        // Called even when the open failed, because sqlite3_open_v2 can still hand back a handle
        // that must be released. Closing a null handle does nothing.
        sqlite3_close(handle);
        return verdict;
    }
};

TEST_F(Maintenance, RestartIsLoggedAndToldAnsweringOk) {
    EXPECT_EQ(get_as_admin("/1004").out, kOk);
    std::vector<DaemonMessage> sent = sent_messages();
    // The order is part of the contract: the log record goes out first, and sent[0] is checked as
    // that record, with user admin from the cookie.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3485, 1703}));
    expect_log_record(sent[0], 200, 900, "admin");
}

TEST_F(Maintenance, RestartStateFollowsTheDaemonMarker) {
    // Only whether /tmp/qvcore exists counts. Without it the state is "NO OK", and an empty file
    // is enough to turn the answer to OK.
    EXPECT_EQ(get("/1005").out, text_answer("NO OK"));
    write_file(tmp("qvcore"), "");
    EXPECT_EQ(get("/1005").out, kOk);
    // Polling the restart state tells the daemon nothing.
    EXPECT_TRUE(sent_messages().empty());
}

TEST_F(Maintenance, RestartStateRepairsOnlyZeroMotionIntervals) {
    // Both channels start with interval 0, and channel 0 also has email_interval 7. After one
    // /1005, channel 0's interval becomes 20, its email_interval is untouched and channel 1 still
    // has 0.
    db("put motion 0 {\"interval\":0,\"email_interval\":7}\n"
       "put motion 1 {\"interval\":0,\"email_interval\":0}");
    get("/1005");
    JsonPtr channel0 = parse_json(db("dump motion 0"));
    EXPECT_EQ(int_member(channel0.get(), "interval"), 20);
    EXPECT_EQ(int_member(channel0.get(), "email_interval"), 7);
    JsonPtr channel1 = parse_json(db("dump motion 1"));
    EXPECT_EQ(int_member(channel1.get(), "interval"), 0) << "only channel 0 is repaired";
}

TEST_F(Maintenance, FactoryRestoreAnswersFirstThenRestoresAndRestarts) {
    // A non-default address on camera 3 lets the test see the restore replace the camera table.
    set_camera_address(3, "10.0.0.3");
    EXPECT_EQ(post("/1006", R"({"keepIp": 1, "keepUser": 0})").out, kOk);
    std::vector<DaemonMessage> sent = sent_messages();
    // The restore flags come first, so the daemon learns them before the log record at sent[2] and
    // before the restart.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3311, 3410, 3485, 1703}));
    factory_restore_msg flags = sent[0].as<factory_restore_msg>();
    EXPECT_EQ(flags.keep_ip, 1);
    EXPECT_EQ(flags.keep_user, 0);
    expect_log_record(sent[2], 215, 900, "admin");
    // The daemon (the stand-in) restored the factory configuration.
    EXPECT_NE(camera_address(3), "10.0.0.3");
}

// An empty object is accepted, and both keep flags go out as 0.
TEST_F(Maintenance, AbsentKeepFlagsAreZero) {
    EXPECT_EQ(post("/1006", "{}").out, kOk);
    factory_restore_msg flags = sent_messages()[0].as<factory_restore_msg>();
    EXPECT_EQ(flags.keep_ip, 0);
    EXPECT_EQ(flags.keep_user, 0);
}

// Back up, change, restore: the setting is back and the database is whole.
TEST_F(Maintenance, ExportDownloadAndImportRestoreTheConfiguration) {
    // A camera row and a plain parameter are both changed after the export, so the import has to
    // bring back both tables.
    set_camera_address(5, "10.0.0.5");
    db("set-param time_zone 17");
    std::string profile = export_and_download();
    ASSERT_GT(profile.size(), 0u);
    set_camera_address(5, "10.9.9.9");
    db("set-param time_zone 3");
    // Forgets the export's messages, so only the import's messages are counted below.
    standin().clear_messages();

    // The upload's name holds shell syntax. The import must still answer OK, and
    // expect_no_marker_files checks that nothing ran it.
    CgiResult imported = run(upload_request("/1008", kHostileName, profile));
    EXPECT_EQ(imported.out, kOk);
    EXPECT_EQ(camera_address(5), "10.0.0.5");
    EXPECT_EQ(stored_param("time_zone"), "17");
    EXPECT_EQ(integrity(), "ok");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3485}));
    expect_log_record(sent[0], 214, 900, "admin");
    expect_no_marker_files();
    // Afterwards /tmp holds only the export marker: the uploaded profile was deleted.
    for (const auto& entry : fs::directory_iterator(device_path("/tmp")))
        EXPECT_EQ(entry.path().filename(), ".export_down_file") << "the upload is removed";
}

TEST_F(Maintenance, ExportIsLoggedBeforeItsAnswer) {
    EXPECT_EQ(get_as_admin("/1007").out, text_answer("OK filename=nvr_config.bin\r\n"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3485}));
    expect_log_record(sent[0], 213, 900, "admin");
    // The marker file holds the device path of the export, which /1013 later reads to know what to
    // serve.
    EXPECT_EQ(file_contents(tmp(".export_down_file")), "/tmp/nvr_config.bin");
}

TEST_F(Maintenance, FailedExportAnswersCgiErrorUnlogged) {
    // The marker's place is taken by a folder: the tool cannot write it.
    fs::create_directories(tmp(".export_down_file/x"));
    // The export fails because .export_down_file is a directory. The answer is CGI ERROR and no
    // log record goes out, so the log is written only after a successful export.
    EXPECT_EQ(get("/1007").out, kCgiError);
    EXPECT_TRUE(sent_messages().empty());
}

// Files that are not a whole export of the tool change nothing and are removed.
TEST_F(Maintenance, ForeignFilesAreRefused) {
    set_camera_address(5, "10.0.0.5");
    std::string profile = export_and_download();
    set_camera_address(5, "10.9.9.9");
    standin().clear_messages();
    std::string plain_sqlite;
    {
        // A database of another program: an SQLite file that is no export.
        std::string path = tmp("other.db");
        // Builds a valid SQLite file whose tables rec and param do not make an export. Its bytes
        // are kept and the file is removed, so /tmp holds only what the uploads leave.
        sqlite3* handle = nullptr;
        sqlite3_open(path.c_str(), &handle);
        sqlite3_exec(handle, "CREATE TABLE rec (x); CREATE TABLE param (y);", nullptr, nullptr,
                     nullptr);
        sqlite3_close(handle);
        plain_sqlite = file_contents(path);
        fs::remove(path);
    }
    // Each one must be refused and deleted from /tmp: a text file, filler bytes, the first half of
    // a real export, zero bytes, and another program's database.
    const std::pair<const char*, std::string> foreign[] = {
        {"certificate.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"},
        {"random.bin", std::string(8192, '\x7f')},
        {"truncated.bin", profile.substr(0, profile.size() / 2)},
        {"empty.bin", ""},
        {"other.db", plain_sqlite},
    };
    for (const auto& [name, contents] : foreign) {
        EXPECT_EQ(run(upload_request("/1008", name, contents)).out, kCgiError) << name;
        EXPECT_FALSE(fs::exists(tmp(name))) << name;
    }
    // Camera 5 keeps the address set after the export: no refused file restored anything, and the
    // database stays whole.
    EXPECT_EQ(camera_address(5), "10.9.9.9");
    EXPECT_EQ(integrity(), "ok");
    EXPECT_TRUE(sent_messages().empty());
}

// The download serves only a regular file directly in "/tmp" and deletes nothing else.
TEST_F(Maintenance, DownloadServesOnlyAnExportInTheTemporaryFolder) {
    // Each marker aims outside /tmp, goes through a symlink, names /tmp itself or is a relative
    // name. Every one must get the bad-request answer.
    write_file(device_path("/mnt/nand/app/secret.txt"), "secret");
    fs::create_symlink(device_path("/mnt/nand/app/secret.txt"), tmp("link.bin"));
    for (const char* marker : {"/mnt/nand/app/secret.txt", "/tmp/../mnt/nand/app/secret.txt",
                               "/tmp/link.bin", "/tmp/", "nvr_config.bin"}) {
        write_file(tmp(".export_down_file"), marker);
        EXPECT_TRUE(is_bad_request_answer(get("/1013").out)) << marker;
    }
    // The target and the link both survive: a refused download deletes neither.
    EXPECT_EQ(file_contents(device_path("/mnt/nand/app/secret.txt")), "secret");
    EXPECT_TRUE(fs::is_symlink(tmp("link.bin")));
}

TEST_F(Maintenance, ParameterResets) {
    // Both flags are first set to 1 so that the reset to 0 shows. /1023 clears qvfs_dbup and /1024
    // clears permission_update.
    db("set-param qvfs_dbup 1\nset-param permission_update 1");
    EXPECT_EQ(get("/1023").out, kOk);
    EXPECT_EQ(stored_param("qvfs_dbup"), "0");
    EXPECT_EQ(get("/1024").out, kOk);
    EXPECT_EQ(stored_param("permission_update"), "0");
}

TEST_F(Maintenance, IgnoredUploadAnswersNoContentAndKeepsNothing) {
    // /1019 takes an upload, answers 204 with no body and leaves /tmp empty.
    EXPECT_EQ(run(upload_request("/1019", "x.bin", "data")).out, "Status: 204 No Content\r\n\r\n");
    EXPECT_TRUE(fs::is_empty(device_path("/tmp")));
}

}  // namespace
}  // namespace modtest
