// The file itself: created with its folders and factory rows on first use, readable with the
// sqlite3 shell, upgraded in place from an older layout, and failures reported, never crashed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/qvdb/qvdb_test_support.h"

namespace {

using qvdb_test::FreshDevice;
using qvdb_test::RawDb;

// SchemaTest adds nothing to FreshDevice, so each test starts with no open handles and with the
// device's mnt and tmp folders deleted. The first library call in a test therefore finds no file
// and has to create one.
class SchemaTest : public FreshDevice {};

// Nothing has been written yet, so read_time succeeding proves the library created the file and
// seeded the time row. A user count of zero shows no user row is seeded.
TEST_F(SchemaTest, FirstUseCreatesTheFileWithFactoryTimeSettingsAndNoUser) {
    time_record t{};
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);
    EXPECT_EQ(t.ntp_enable, 0);
    EXPECT_EQ(t.dst_enable, 0);
    EXPECT_STREQ(t.time_zone, "UTC0");
    EXPECT_STREQ(t.time_zone_name, "UTC");
    EXPECT_STREQ(t.ntp_server, "pool.ntp.org");
    EXPECT_EQ(t.sync_interval, 1440);
    EXPECT_EQ(read_user_count(kConfigDbPath), 0);
    // device_file maps the fixed path under the temporary NVR_ROOT, so stat checks the real file
    // the library created.
    struct stat info {};
    EXPECT_EQ(stat(qvdb_test::device_file(kConfigDbPath).c_str(), &info), 0);
}

// Inspects the file through its own SQLite connection, as an outside tool would, instead of
// through the library's readers.
TEST_F(SchemaTest, SqliteShowsOneTablePerAreaWithAColumnPerNamedField) {
    user_record u{};
    u.id = 1;
    u.enable = 1;
    std::strcpy(u.name, "viewer");
    // These mask values show how the masks column is stored: 0xB reads back as 11 and the all-ones
    // word as 4294967295, giving "[11,0,0,4294967295]" in the check below.
    u.masks[0] = 0xB;
    u.masks[3] = 0xFFFFFFFF;
    ASSERT_EQ(write_user(kConfigDbPath, &u), 0);

    RawDb raw;
    std::vector<std::string> tables =
        raw.column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    // Vector equality is exact and ordered, so any extra table, missing table or renamed table
    // fails this check.
    EXPECT_EQ(tables, (std::vector<std::string>{"param", "snapshot", "time", "user"}));
    std::vector<std::string> user_columns =
        raw.column("SELECT name FROM pragma_table_info('user')");
    std::vector<std::string> expected = {"id",
                                         "enable",
                                         "name",
                                         "password",
                                         "type",
                                         "localliveview",
                                         "localplayback",
                                         "remoteliveview",
                                         "remoteplayback"};
    // Appends the 2 × 10 rights, side first (local_live_view … local_shutdown, then
    // remote_live_view … remote_shutdown), for 9 + 20 + 3 = 32 columns in all.
    for (const char* side : {"local_", "remote_"}) {
        for (const char* right : {"live_view", "playback", "retrieve", "smart_analysis", "event",
                                  "camera", "storage", "settings", "status", "shutdown"}) {
            expected.push_back(std::string(side) + right);
        }
    }
    expected.insert(expected.end(), {"permission", "remote_permission", "masks"});
    EXPECT_EQ(user_columns, expected);
    EXPECT_EQ(raw.scalar("SELECT name || ':' || masks FROM user WHERE id = 1"),
              "viewer:[11,0,0,4294967295]");
    // The test never wrote max_cameras, so the 32 must come from the factory rows inserted at
    // creation.
    EXPECT_EQ(raw.scalar("SELECT value FROM param WHERE key = 'max_cameras'"), "32");
    // WAL mode is stored in the file itself, so a separate connection reports "wal" only if the
    // library switched the file to it.
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
}

// A file of an older version: the time table without sync_pc, no snapshot table, and no
// factory parameters.
void write_older_file() {
    // The fixture has just deleted the device folders, so the database's folder chain is rebuilt
    // here before SQLite can create the file.
    std::string path = qvdb_test::device_file(kConfigDbPath);
    std::string folder = path.substr(0, path.rfind('/'));
    for (size_t slash = 1; (slash = folder.find('/', slash + 1)) != std::string::npos;) {
        mkdir(folder.substr(0, slash).c_str(), 0755);
    }
    mkdir(folder.c_str(), 0755);
    RawDb raw;
    // The older layout: a time row without sync_pc, no snapshot table, a param table holding only
    // max_cameras = 16, and user_version 1.
    raw.exec(
        "CREATE TABLE time (id INTEGER PRIMARY KEY, ntp_enable INTEGER, dst_enable INTEGER, "
        "time_zone TEXT, time_zone_name TEXT, ntp_server TEXT, sync_enable INTEGER, "
        "sync_interval INTEGER);"
        "INSERT INTO time VALUES (0, 1, 1, 'CST-8', 'Beijing', 'ntp.example', 1, 60);"
        "CREATE TABLE param (key TEXT PRIMARY KEY NOT NULL, value);"
        "INSERT INTO param VALUES ('max_cameras', 16);"
        "PRAGMA user_version = 1;");
}

// Upgrade path: the library opens the older file first. Its stored values must survive, sync_pc
// reads as 0, max_cameras keeps 16 rather than the factory 32, and alarm_in, absent from the file,
// is expected to read as 16.
TEST_F(SchemaTest, OlderFileKeepsItsValuesAndGainsTheMissingColumnsAndTables) {
    write_older_file();
    time_record t{};
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);
    EXPECT_EQ(t.ntp_enable, 1);
    EXPECT_EQ(t.dst_enable, 1);
    EXPECT_STREQ(t.time_zone, "CST-8");
    EXPECT_STREQ(t.time_zone_name, "Beijing");
    EXPECT_STREQ(t.ntp_server, "ntp.example");
    EXPECT_EQ(t.sync_enable, 1);
    EXPECT_EQ(t.sync_interval, 60);
    EXPECT_EQ(t.sync_pc, 0);
    EXPECT_EQ(get_param_int(kConfigDbPath, "max_cameras", 0), 16);
    EXPECT_EQ(get_param_int(kConfigDbPath, "alarm_in", 0), 16);

    // Writing the new column and the new table proves the upgrade left them usable, not only
    // readable.
    t.sync_pc = 5;
    ASSERT_EQ(write_time(kConfigDbPath, &t), 0);
    snapshot_record s{3, 1, 2, 3, 4, 5};
    ASSERT_EQ(write_snapshot(kConfigDbPath, &s), 0);
    RawDb raw;
    EXPECT_EQ(raw.scalar("SELECT sync_pc FROM time WHERE id = 0"), "5");
    // Six columns, matching the six initializers of s above.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM pragma_table_info('snapshot')"), "6");
    EXPECT_NE(raw.scalar("PRAGMA user_version"), "1");
}

// Every entry point, with NULL where a pointer is expected and with a database it cannot use.
struct Call {
    const char* name;
    std::function<int(const char* db)> run;
};

// The arrays and the count are static, so the closures use them without capturing anything, and
// they stay valid after the vector is returned. The caller's pointers are captured by value.
std::vector<Call> calls_on(user_record* u, time_record* t, snapshot_record* s, char* buf) {
    static oem_user_record oem[kMaxUsers];
    static user_record users[kMaxUsers];
    static int count;
    return {
        {"read_user", [=](const char* db) { return read_user(db, u); }},
        {"read_user_by_name", [=](const char* db) { return read_user_by_name(db, u, "a"); }},
        {"read_users", [=](const char* db) { return read_users(db, users, &count); }},
        {"read_user_count", [=](const char* db) { return read_user_count(db); }},
        {"add_user", [=](const char* db) { return add_user(db, u); }},
        {"write_user", [=](const char* db) { return write_user(db, u); }},
        {"read_users_oem", [=](const char* db) { return read_users_oem(db, oem, &count); }},
        {"read_time", [=](const char* db) { return read_time(db, t); }},
        {"write_time", [=](const char* db) { return write_time(db, t); }},
        {"read_snapshot", [=](const char* db) { return read_snapshot(db, s, 1); }},
        {"write_snapshot", [=](const char* db) { return write_snapshot(db, s); }},
        {"copy_snapshots", [=](const char* db) { return copy_snapshots(db, s, 3); }},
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
    };
}

// Every entry point must return -1 for db. Value getters must still deliver their defaults: buf
// gets "dflt" (4 characters plus NUL fit in 8), and get_param_int returns its fallback 77.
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

// Runs the whole table with a null database path first. Then it passes a working path with each
// pointer argument set to null in turn.
TEST_F(SchemaTest, NullArgumentsFail) {
    expect_every_call_fails(nullptr);
    char buf[8];
    EXPECT_EQ(read_user(kConfigDbPath, nullptr), -1);
    EXPECT_EQ(read_user_by_name(kConfigDbPath, nullptr, "a"), -1);
    user_record u{};
    // The -1 sentinel shows the record is left untouched when the name is null.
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
    EXPECT_EQ(get_param_int(kConfigDbPath, nullptr, 5), 5);
    EXPECT_EQ(get_param_value(kConfigDbPath, "k", nullptr, 8, "d"), -1);
    EXPECT_EQ(get_param_value(kConfigDbPath, "k", buf, 0, "d"), -1);
    // buf is left uninitialized at its declaration; the test expects it to hold an empty string
    // after this call.
    EXPECT_EQ(get_param_value(kConfigDbPath, nullptr, buf, sizeof buf, nullptr), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(set_param_int(kConfigDbPath, nullptr, 1), -1);
    EXPECT_EQ(set_param_value(kConfigDbPath, "k", nullptr), -1);
    EXPECT_EQ(check_param_key(kConfigDbPath, nullptr), -1);
}

// First creates a valid file, then closes every handle so nothing holds it open. Deleting the -wal
// and -shm files ensures only the 8192 'x' bytes written next remain as the database.
TEST_F(SchemaTest, CorruptFileIsReportedAndLeftAlone) {
    time_record t{};
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);
    qvdb_close_all();
    std::string path = qvdb_test::device_file(kConfigDbPath);
    std::remove((path + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string garbage(8192, 'x');
    std::fwrite(garbage.data(), 1, garbage.size(), file);
    std::fclose(file);

    expect_every_call_fails(kConfigDbPath);
    time_record back;
    // Filling the record with 0x55 makes a failed read observable: read_time must clear the
    // record, so sync_interval is 0 and ntp_server is empty rather than leftover bytes.
    std::memset(&back, 0x55, sizeof back);
    EXPECT_EQ(read_time(kConfigDbPath, &back), -1);
    EXPECT_EQ(back.sync_interval, 0);
    EXPECT_EQ(back.ntp_server[0], '\0');

    // Reading back all 8192 bytes unchanged proves the library did not rewrite, truncate or
    // replace the corrupt file.
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::string kept(8192, '\0');
    EXPECT_EQ(std::fread(kept.data(), 1, kept.size(), file), kept.size());
    std::fclose(file);
    EXPECT_EQ(kept, garbage);
}

TEST_F(SchemaTest, FolderThatCannotBeCreatedIsReported) {
    // "/mnt/nand" is a plain file here, so the folder of the database cannot exist.
    std::string mnt = qvdb_test::root() + "/mnt";
    // mnt must exist before fopen can create nand inside it as a regular file.
    mkdir(mnt.c_str(), 0755);
    FILE* file = std::fopen((mnt + "/nand").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    expect_every_call_fails(kConfigDbPath);
}

}  // namespace

namespace {

// Checks the static schema tables with no file involved. ASSERT_NE stops the test on a missing
// table before find_column would dereference a null table pointer.
TEST(FactoryData, EveryFactoryValueNamesADeclaredColumn) {
    const qvdb::schema_def& schema = qvdb::config_schema();
    for (const qvdb::column_default& d : schema.defaults) {
        const qvdb::table_def* table = qvdb::find_table(schema, d.table);
        ASSERT_NE(table, nullptr) << d.table;
        EXPECT_NE(qvdb::find_column(*table, d.column), nullptr) << d.table << "." << d.column;
    }
    for (const qvdb::factory_row& row : schema.rows) {
        EXPECT_NE(qvdb::find_table(schema, row.table), nullptr) << row.table;
    }
}

}  // namespace
