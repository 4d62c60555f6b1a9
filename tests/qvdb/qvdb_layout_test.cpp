// The file itself: created with its folders and two tables of constant schema on first use, the
// four-table layout of earlier versions moved over with every stored value, and failures
// reported, never crashed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/qvdb/qvdb_test_support.h"

namespace {

using qvdb_test::FreshDevice;
using qvdb_test::RawDb;

class LayoutTest : public FreshDevice {};

// Reading the time and the user count on a new device creates the file. The schema is only param
// and rec, under 300 characters of SQL, so adding kinds never changes it. max_cameras is seeded as
// 32 without anyone setting it. The snapshot's third initializer, 2, reads back as $.quality of
// the JSON body under kind 'snapshot' and id 3.
TEST_F(LayoutTest, FirstUseCreatesTwoTablesWhoseSchemaDoesNotGrowWithTheKinds) {
    time_record t{};
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);
    EXPECT_EQ(read_user_count(kConfigDbPath), 0);
    snapshot_record s{3, 1, 2, 3, 4, 5};
    ASSERT_EQ(write_snapshot(kConfigDbPath, &s), 0);

    RawDb raw;
    EXPECT_EQ(raw.column("SELECT name FROM sqlite_master ORDER BY name"),
              (std::vector<std::string>{"param", "rec"}));
    EXPECT_LE(std::stoi(raw.scalar("SELECT sum(length(sql)) FROM sqlite_master")), 300);
    EXPECT_EQ(raw.scalar("SELECT value FROM param WHERE key = 'max_cameras'"), "32");
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.scalar("PRAGMA page_size"), "8192");
    EXPECT_EQ(raw.scalar("SELECT body ->> '$.quality' FROM rec WHERE kind = 'snapshot' AND id = 3"),
              "2");
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file of an earlier version: the SQL that sqlite3 .dump printed of a file written by the
// four-table layout (tests/qvdb/fixtures).
void write_four_table_file(const char* fixed_path, const char* fixture) {
    // The parent folders are made first, since RawDb opens the fixed path directly. The fixture's
    // SQL then rebuilds the old four-table file, which is left in WAL mode.
    std::string path = qvdb_test::device_file(fixed_path);
    qvdb_test::make_parent_folders(path);
    RawDb raw(fixed_path);
    raw.exec(read_file(std::string(QVDB_FIXTURES_DIR) + "/" + fixture));
    raw.exec("PRAGMA journal_mode = WAL");
}

// Every value in the fixture is derived from the user id, for ids 0, 1, 7 and 99 in that order.
// enable is 0 only for 7. The password is 0x1234abcd plus the id as 32 hex digits; for 7 it is
// 0x1234abd4 padded with 24 zeros. type is id%4, so 99 gives 3. localplayback is all '0' for odd
// ids. permission is the id, except -1 for 99.
TEST_F(LayoutTest, FourTableFileKeepsEveryUserTimeSettingAndParameter) {
    write_four_table_file(kConfigDbPath, "qvdb_four_tables.sql");
    std::vector<user_record> users(kMaxUsers);
    int count = 0;
    ASSERT_EQ(read_users(kConfigDbPath, users.data(), &count), 0);
    ASSERT_EQ(count, 4);
    const int ids[] = {0, 1, 7, 99};
    for (int i = 0; i < count; ++i) {
        const user_record& u = users[i];
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(u.id, ids[i]);
        EXPECT_EQ(u.enable, ids[i] == 7 ? 0 : 1);
        char password[33];
        std::snprintf(password, sizeof password, "%032x", 0x1234abcd + ids[i]);
        EXPECT_STREQ(u.password, password);
        EXPECT_EQ(u.type, ids[i] % 4);
        EXPECT_EQ(std::string(u.localliveview), std::string(64, '1'));
        EXPECT_EQ(std::string(u.localplayback), std::string(64, ids[i] % 2 ? '0' : '1'));
        EXPECT_STREQ(u.remoteliveview, "1010");
        EXPECT_STREQ(u.remoteplayback, "");
        // Reads the 20 rights as consecutive int32_t starting at local_live_view. Each right
        // alternates with (r + id) % 2.
        const int32_t* rights = &u.local_live_view;
        for (int r = 0; r < 20; ++r) EXPECT_EQ(rights[r], (r + ids[i]) % 2) << r;
        EXPECT_EQ(u.permission, ids[i] == 99 ? -1 : ids[i]);
        EXPECT_EQ(u.remote_permission, 1000 + ids[i]);
        EXPECT_EQ(u.masks[0], 0xFFFFFFFFu);
        EXPECT_EQ(u.masks[1], 0x55555555u);
        EXPECT_EQ(u.masks[2], 5u);
        EXPECT_EQ(u.masks[3], static_cast<uint32_t>(ids[i]));
    }
    EXPECT_STREQ(users[0].name, "user0");
    // The second name carries non-ASCII bytes and single quotes, so escaping in the migration is
    // checked too.
    EXPECT_STREQ(users[1].name, "op\xC3\xA9rateur '1'");

    time_record t{};
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);
    time_record expected_time{1, 1, "CST-8", "Asia/Shanghai", "ntp.example.org", 1, 60, 7};
    // memcmp compares every byte, so the string tails past each terminator must be zero, as they
    // are in both value-initialised records.
    EXPECT_EQ(std::memcmp(&t, &expected_time, sizeof t), 0);

    for (int channel : {0, 5, 63}) {
        snapshot_record s{};
        ASSERT_EQ(read_snapshot(kConfigDbPath, &s, channel), 0);
        // For channel 5, for example, the expected record is {5, 6, 7, 3, 1, 30}.
        snapshot_record expected{channel, 1 + channel, 2 + channel, 3, 1, 30};
        EXPECT_EQ(std::memcmp(&s, &expected, sizeof s), 0) << channel;
    }

    EXPECT_EQ(get_param_int(kConfigDbPath, "max_cameras", 0), 64);
    EXPECT_EQ(get_param_int(kConfigDbPath, "alarm_in", 0), 16);
    EXPECT_EQ(get_param_int(kConfigDbPath, "raidmode", 0), -1);
    char text[64];
    for (auto [key, value] : {std::pair{"software_version", "7x.7.1.0"}, std::pair{"poepsd", "007"},
                              std::pair{"decode", "it's \"quoted\""}}) {
        ASSERT_EQ(get_param_value(kConfigDbPath, key, text, sizeof text, ""), 0);
        EXPECT_STREQ(text, value);
    }

    // After closing, the file holds only param and rec, so the old tables were dropped.
    // max_cameras has become an integer and the file passes integrity_check.
    qvdb_close_all();
    RawDb raw;
    EXPECT_EQ(raw.column("SELECT name FROM sqlite_master ORDER BY name"),
              (std::vector<std::string>{"param", "rec"}));
    EXPECT_EQ(raw.scalar("SELECT typeof(value) FROM param WHERE key = 'max_cameras'"), "integer");
    EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
}

TEST_F(LayoutTest, FourTableFactoryUserFileKeepsItsUsers) {
    write_four_table_file(kOemDbPath, "oem_four_tables.sql");
    oem_user_record users[kMaxUsers];
    int count = 0;
    ASSERT_EQ(read_users_oem(kOemDbPath, users, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(users[1].id, 3);
    EXPECT_STREQ(users[1].name, "factory3");
    EXPECT_STREQ(users[1].password, "00000000000000000000000000000003");
    EXPECT_EQ(users[1].type, 3);
    EXPECT_EQ(users[1].permission, 5);
    EXPECT_EQ(users[1].remote_permission, -1);
}

// Every entry point, with NULL where a pointer is expected and with a database it cannot use.
struct Call {
    const char* name;
    std::function<int(const char* db)> run;
};

// The arrays are static so that large buffers stay off the stack and outlive the returned
// closures. The lambdas capture only pointers, by value.
std::vector<Call> calls_on(user_record* u, time_record* t, snapshot_record* s, char* buf) {
    static oem_user_record oem[kMaxUsers];
    static user_record users[kMaxUsers];
    static camera_record cameras[kMaxChannels];
    static schedule_record schedule;
    static int count;
    return {
        {"read_user", [=](const char* db) { return read_user(db, u); }},
        {"read_user_by_name", [=](const char* db) { return read_user_by_name(db, u, "a"); }},
        {"read_users", [=](const char* db) { return read_users(db, users, &count); }},
        {"read_user_count", [=](const char* db) { return read_user_count(db); }},
        {"add_user", [=](const char* db) { return add_user(db, u); }},
        {"add_user_if_new", [=](const char* db) { return int{add_user_if_new(db, u)}; }},
        {"write_user", [=](const char* db) { return write_user(db, u); }},
        {"read_users_oem", [=](const char* db) { return read_users_oem(db, oem, &count); }},
        {"read_time", [=](const char* db) { return read_time(db, t); }},
        {"write_time", [=](const char* db) { return write_time(db, t); }},
        {"read_snapshot", [=](const char* db) { return read_snapshot(db, s, 1); }},
        {"write_snapshot", [=](const char* db) { return write_snapshot(db, s); }},
        {"copy_snapshots", [=](const char* db) { return copy_snapshots(db, s, 3); }},
        {"read_cameras", [=](const char* db) { return read_cameras(db, cameras, &count); }},
        {"read_motion_effective_schedule",
         [=](const char* db) { return read_motion_effective_schedule(db, &schedule, 1); }},
        {"copy_table_column_int",
         [=](const char* db) {
             return copy_table_column_int(db, "snapshot", "quality", 1, 3, "id");
         }},
        {"get_param_value",
         [=](const char* db) { return get_param_value(db, "k", buf, 8, "dflt"); }},
        {"set_param_int", [=](const char* db) { return set_param_int(db, "k", 1); }},
        {"set_param_value", [=](const char* db) { return set_param_value(db, "k", "v"); }},
        {"add_param_value", [=](const char* db) { return add_param_value(db, "k", "v"); }},
        {"check_param_key", [=](const char* db) { return check_param_key(db, "k"); }},
        {"qvdb_export", [=](const char* db) { return qvdb_export(db, "/tmp/export.db"); }},
        {"qvdb_factory_reset", [=](const char* db) { return qvdb_factory_reset(db, 1, 1); }},
    };
}

// The ids are set and the buffers are valid, so every -1 comes from the database path alone. A
// failed get_param_value still copies the default "dflt", which fits in 8 bytes with its
// terminator, and get_param_int falls back to 77.
void expect_every_call_fails(const char* db) {
    user_record u{};
    u.id = 1;
    time_record t{};
    snapshot_record s{};
    s.id = 1;
    char buf[8] = "";
    for (const Call& call : calls_on(&u, &t, &s, buf)) {
        EXPECT_EQ(call.run(db), -1) << call.name;
    }
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(get_param_int(db, "max_cameras", 77), 77);
}

// The database path is NULL first; then each pointer argument in turn is NULL with a usable path.
// u.id staying -1 shows that a refused lookup leaves the record untouched, and a NULL default
// leaves an empty string in buf.
TEST_F(LayoutTest, NullArgumentsFail) {
    expect_every_call_fails(nullptr);
    char buf[8];
    EXPECT_EQ(read_user(kConfigDbPath, nullptr), -1);
    EXPECT_EQ(read_user_by_name(kConfigDbPath, nullptr, "a"), -1);
    user_record u{};
    u.id = -1;
    EXPECT_EQ(read_user_by_name(kConfigDbPath, &u, nullptr), -1);
    EXPECT_EQ(u.id, -1);
    int count = 0;
    EXPECT_EQ(read_users(kConfigDbPath, nullptr, &count), -1);
    EXPECT_EQ(read_users(kConfigDbPath, &u, nullptr), -1);
    EXPECT_EQ(read_users_oem(kConfigDbPath, nullptr, &count), -1);
    EXPECT_EQ(add_user(kConfigDbPath, nullptr), -1);
    EXPECT_EQ(write_user(kConfigDbPath, nullptr), -1);
    EXPECT_EQ(write_user_oem(kOemDbPath, nullptr), -1);
    EXPECT_EQ(read_time(kConfigDbPath, nullptr), -1);
    EXPECT_EQ(write_time(kConfigDbPath, nullptr), -1);
    EXPECT_EQ(read_snapshot(kConfigDbPath, nullptr, 0), -1);
    EXPECT_EQ(write_snapshot(kConfigDbPath, nullptr), -1);
    EXPECT_EQ(copy_snapshots(kConfigDbPath, nullptr, 1), -1);
    EXPECT_EQ(read_camera(kConfigDbPath, nullptr, 0), -1);
    EXPECT_EQ(write_motion_schedule(kConfigDbPath, nullptr, 0), -1);
    EXPECT_EQ(read_whiteled_effective_schedule(kConfigDbPath, nullptr, 0, "motion_whiteled_esche"),
              -1);
    EXPECT_EQ(read_ptz_params(kConfigDbPath, nullptr, 0, 0, &count), -1);
    EXPECT_EQ(get_param_int(kConfigDbPath, nullptr, 5), 5);
    EXPECT_EQ(get_param_value(kConfigDbPath, "k", nullptr, 8, "d"), -1);
    EXPECT_EQ(get_param_value(kConfigDbPath, "k", buf, 0, "d"), -1);
    EXPECT_EQ(get_param_value(kConfigDbPath, nullptr, buf, sizeof buf, nullptr), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(set_param_int(kConfigDbPath, nullptr, 1), -1);
    EXPECT_EQ(set_param_value(kConfigDbPath, "k", nullptr), -1);
    EXPECT_EQ(check_param_key(kConfigDbPath, nullptr), -1);
}

// A corrupt configuration file is never overwritten: it is moved aside, byte for byte, and the
// copy of the last good state takes its place.
TEST_F(LayoutTest, CorruptFileIsKeptAsideAndTheGoodCopyRestored) {
    time_record t{};
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);
    t.sync_interval = 77;
    ASSERT_EQ(write_time(kConfigDbPath, &t), 0);
    qvdb_close_all();
    std::string path = qvdb_test::device_file(kConfigDbPath);
    std::remove((path + ".good").c_str());
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);  // the first use copies the good state
    qvdb_close_all();
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string garbage(8192, 'x');
    std::fwrite(garbage.data(), 1, garbage.size(), file);
    std::fclose(file);

    time_record back{};
    EXPECT_EQ(read_time(kConfigDbPath, &back), 0);
    EXPECT_EQ(back.sync_interval, 77);

    std::vector<std::string> kept;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        if (entry.path().filename().string().rfind("qvdb.db.broken-", 0) == 0)
            kept.push_back(entry.path().string());
    }
    ASSERT_EQ(kept.size(), 1u);
    file = std::fopen(kept[0].c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string moved(8192, '\0');
    EXPECT_EQ(std::fread(moved.data(), 1, moved.size(), file), moved.size());
    std::fclose(file);
    EXPECT_EQ(moved, garbage);
}

// The factory users' file is never moved or replaced: a corrupt one fails every call.
TEST_F(LayoutTest, CorruptFactoryUserFileIsReportedAndLeftAlone) {
    std::string path = qvdb_test::device_file(kOemDbPath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string garbage(8192, 'x');
    std::fwrite(garbage.data(), 1, garbage.size(), file);
    std::fclose(file);
    oem_user_record users[kMaxUsers];
    int count = 0;
    EXPECT_EQ(read_users_oem(kOemDbPath, users, &count), -1);
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string kept(8192, '\0');
    EXPECT_EQ(std::fread(kept.data(), 1, kept.size(), file), kept.size());
    std::fclose(file);
    EXPECT_EQ(kept, garbage);
}

// The body is cut off mid-object. read_camera fails, but it resets the record to its factory
// values for id 4, overwriting the 0x55 fill. read_cameras fails and resets count from 5 to 0.
TEST_F(LayoutTest, ABodyThatIsNotJsonIsAFailedReadNotACrash) {
    camera_record camera{};
    camera.id = 4;
    ASSERT_EQ(write_camera(kConfigDbPath, &camera), 0);
    {
        RawDb raw;
        raw.exec("UPDATE rec SET body = '{\"enable\": 1,' WHERE kind = 'camera'");
    }
    qvdb_close_all();
    std::memset(&camera, 0x55, sizeof camera);
    EXPECT_EQ(read_camera(kConfigDbPath, &camera, 4), -1);
    EXPECT_EQ(camera.id, 4);
    EXPECT_EQ(camera.enable, 0);
    camera_record cameras[kMaxChannels];
    int count = 5;
    EXPECT_EQ(read_cameras(kConfigDbPath, cameras, &count), -1);
    EXPECT_EQ(count, 0);
}

TEST_F(LayoutTest, FolderThatCannotBeCreatedIsReported) {
    // "/mnt/nand" is a plain file here, so the folder of the database cannot exist.
    std::string mnt = qvdb_test::root() + "/mnt";
    // Because nand is an ordinary file, creating the database folder under it fails, so every
    // entry point must return -1.
    mkdir(mnt.c_str(), 0755);
    FILE* file = std::fopen((mnt + "/nand").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    expect_every_call_fails(kConfigDbPath);
}

}  // namespace
