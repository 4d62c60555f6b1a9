// Records: every stored field survives a write and a read, texts are cut to their field,
// unwritten slots read as free, the user table holds 100 slots, and a copy reaches exactly the
// channels of its mask in one transaction.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/qvdb/qvdb_test_support.h"

namespace {

using qvdb_test::FreshDevice;
using qvdb_test::RawDb;

struct RoundTrip {
    const char* name;
    const qvdb::table_def* table;
    // Stores rec with key `key` (slot or channel) and reads it back into out.
    std::function<void(void* rec, int key, void* out)> store_and_load;
};

std::vector<RoundTrip> round_trips() {
    return {
        {"user", &qvdb::kUserTable,
         [](void* rec, int key, void* out) {
             auto* u = static_cast<user_record*>(rec);
             u->id = key;
             EXPECT_EQ(write_user(kConfigDbPath, u), 0);
             auto* back = static_cast<user_record*>(out);
             back->id = key;
             EXPECT_EQ(read_user(kConfigDbPath, back), 0);
         }},
        {"time", &qvdb::kTimeTable,
         [](void* rec, int, void* out) {
             EXPECT_EQ(write_time(kConfigDbPath, static_cast<time_record*>(rec)), 0);
             EXPECT_EQ(read_time(kConfigDbPath, static_cast<time_record*>(out)), 0);
         }},
        {"snapshot", &qvdb::kSnapshotTable,
         [](void* rec, int key, void* out) {
             auto* s = static_cast<snapshot_record*>(rec);
             s->id = key;
             EXPECT_EQ(write_snapshot(kConfigDbPath, s), 0);
             EXPECT_EQ(read_snapshot(kConfigDbPath, static_cast<snapshot_record*>(out), key), 0);
         }},
        {"oem user", &qvdb::kOemUserTable,
         [](void* rec, int key, void* out) {
             auto* u = static_cast<oem_user_record*>(rec);
             u->id = key;
             EXPECT_EQ(write_user_oem(kOemDbPath, u), 0);
             int count = 0;
             std::vector<oem_user_record> all(kMaxUsers);
             EXPECT_EQ(read_users_oem(kOemDbPath, all.data(), &count), 0);
             for (int i = 0; i < count; ++i) {
                 if (all[i].id == key)
                     std::memcpy(out, &all[i], sizeof all[i]);
             }
         }},
    };
}

void set_key_field(const qvdb::table_def& table, void* rec, int key) {
    const qvdb::column_def* id = qvdb::find_column(table, "id");
    if (id)
        std::memcpy(static_cast<char*>(rec) + id->offset, &key, sizeof key);
}

class RecordTest : public FreshDevice {};

TEST_F(RecordTest, EveryStoredFieldRoundTripsAndTextsAreCutToTheirField) {
    for (const RoundTrip& trip : round_trips()) {
        SCOPED_TRACE(trip.name);
        for (int seed : {1, 7}) {
            const int key = seed == 1 ? 0 : 63;
            std::vector<unsigned char> rec(trip.table->record_size);
            std::vector<unsigned char> expected(trip.table->record_size);
            std::vector<unsigned char> back(trip.table->record_size, 0xAA);
            qvdb_test::fill_record(*trip.table, rec.data(), seed);
            trip.store_and_load(rec.data(), key, back.data());
            qvdb_test::expected_record(*trip.table, expected.data(), seed);
            set_key_field(*trip.table, expected.data(), key);
            EXPECT_EQ(std::memcmp(back.data(), expected.data(), expected.size()), 0);
        }
    }
}

TEST_F(RecordTest, UserReservedBytesAreNotStored) {
    user_record u{};
    u.id = 4;
    u.enable = 1;
    std::strcpy(reinterpret_cast<char*>(&u) + 405, "0");
    u.pad0[1] = 9;
    ASSERT_EQ(write_user(kConfigDbPath, &u), 0);
    user_record back{};
    back.id = 4;
    ASSERT_EQ(read_user(kConfigDbPath, &back), 0);
    user_record zero{};
    EXPECT_EQ(std::memcmp(back.reserved, zero.reserved, sizeof zero.reserved), 0);
    EXPECT_EQ(back.pad0[1], 0);
}

TEST_F(RecordTest, UnwrittenSlotsReadAsFreeAndOutOfRangeKeysFail) {
    user_record u;
    std::memset(&u, 0x7F, sizeof u);
    u.id = 42;
    EXPECT_EQ(read_user(kConfigDbPath, &u), 0);
    user_record zero{};
    zero.id = 42;
    EXPECT_EQ(std::memcmp(&u, &zero, sizeof u), 0);

    snapshot_record s;
    std::memset(&s, 0x7F, sizeof s);
    EXPECT_EQ(read_snapshot(kConfigDbPath, &s, 12), 0);
    EXPECT_EQ(s.id, 12);
    EXPECT_EQ(s.quality, 0);

    for (int id : {-1, kMaxUsers}) {
        user_record bad{};
        bad.id = id;
        bad.enable = 1;
        EXPECT_EQ(read_user(kConfigDbPath, &bad), -1) << id;
        EXPECT_EQ(write_user(kConfigDbPath, &bad), -1) << id;
    }
    for (int channel : {-1, kMaxChannels}) {
        snapshot_record bad{};
        bad.id = channel;
        EXPECT_EQ(read_snapshot(kConfigDbPath, &bad, channel), -1);
        EXPECT_EQ(write_snapshot(kConfigDbPath, &bad), -1);
    }
}

user_record named_user(const char* name, int enable = 1) {
    user_record u{};
    u.enable = enable;
    std::snprintf(u.name, sizeof u.name, "%s", name);
    std::snprintf(u.password, sizeof u.password, "%032d", 7);
    return u;
}

TEST_F(RecordTest, UserByNameFindsOnlyEnabledExactNamesAndKeepsThePresetIdOtherwise) {
    user_record admin = named_user("admin");
    ASSERT_EQ(add_user(kConfigDbPath, &admin), 0);
    user_record gone = named_user("gone");
    gone.id = 5;
    ASSERT_EQ(write_user(kConfigDbPath, &gone), 0);
    gone.enable = 0;
    ASSERT_EQ(write_user(kConfigDbPath, &gone), 0);

    user_record found{};
    found.id = -1;
    ASSERT_EQ(read_user_by_name(kConfigDbPath, &found, "admin"), 0);
    EXPECT_EQ(found.id, admin.id);
    EXPECT_STREQ(found.password, admin.password);

    for (const char* absent : {"gone", "Admin", "admi", "admin ", ""}) {
        user_record preset{};
        preset.id = -1;
        preset.type = 3;
        EXPECT_EQ(read_user_by_name(kConfigDbPath, &preset, absent), -1) << absent;
        EXPECT_EQ(preset.id, -1) << absent;
        EXPECT_EQ(preset.type, 3) << absent;
    }
}

TEST_F(RecordTest, UserTableHoldsHundredSlotsAndReusesTheLowestFreedOne) {
    for (int i = 0; i < kMaxUsers; ++i) {
        user_record u = named_user(("user" + std::to_string(i)).c_str());
        u.id = -1;
        ASSERT_EQ(add_user(kConfigDbPath, &u), 0) << i;
        EXPECT_EQ(u.id, i);
    }
    EXPECT_EQ(read_user_count(kConfigDbPath), kMaxUsers);
    user_record extra = named_user("extra");
    extra.id = -1;
    EXPECT_EQ(add_user(kConfigDbPath, &extra), -1);
    EXPECT_EQ(extra.id, -1);

    // Deleting writes a zeroed record that keeps only its id.
    for (int id : {63, 37}) {
        user_record deleted{};
        deleted.id = id;
        ASSERT_EQ(write_user(kConfigDbPath, &deleted), 0);
    }
    EXPECT_EQ(read_user_count(kConfigDbPath), kMaxUsers - 2);
    std::vector<user_record> all(kMaxUsers);
    int count = 0;
    ASSERT_EQ(read_users(kConfigDbPath, all.data(), &count), 0);
    ASSERT_EQ(count, kMaxUsers);
    EXPECT_EQ(all[37].id, 37);
    EXPECT_EQ(all[37].enable, 0);
    EXPECT_STREQ(all[99].name, "user99");

    ASSERT_EQ(add_user(kConfigDbPath, &extra), 0);
    EXPECT_EQ(extra.id, 37);
    user_record back{};
    back.id = 37;
    ASSERT_EQ(read_user(kConfigDbPath, &back), 0);
    EXPECT_STREQ(back.name, "extra");
    EXPECT_EQ(read_user_count(kConfigDbPath), kMaxUsers - 1);
}

TEST_F(RecordTest, ReadUsersListsStoredSlotsInIdOrder) {
    for (int id : {9, 2, 50}) {
        user_record u = named_user(("u" + std::to_string(id)).c_str(), id != 50);
        u.id = id;
        ASSERT_EQ(write_user(kConfigDbPath, &u), 0);
    }
    std::vector<user_record> all(kMaxUsers);
    int count = -5;
    ASSERT_EQ(read_users(kConfigDbPath, all.data(), &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(all[0].id, 2);
    EXPECT_EQ(all[1].id, 9);
    EXPECT_EQ(all[2].id, 50);
    EXPECT_EQ(all[2].enable, 0);
    EXPECT_EQ(read_user_count(kConfigDbPath), 2);
}

snapshot_record snapshot_for(int channel) {
    return snapshot_record{channel, channel + 100, channel + 200, 5, 1, 30};
}

void store_every_channel() {
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        snapshot_record rec = snapshot_for(channel);
        ASSERT_EQ(write_snapshot(kConfigDbPath, &rec), 0);
    }
}

TEST_F(RecordTest, CopyWritesExactlyTheChannelsOfTheMask) {
    store_every_channel();
    snapshot_record source{17, 9, 8, 7, 6, 5};
    const uint64_t mask = (uint64_t{1} << 0) | (uint64_t{1} << 5) | (uint64_t{1} << 63);
    ASSERT_EQ(copy_snapshots(kConfigDbPath, &source, mask), 0);
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        snapshot_record rec{};
        ASSERT_EQ(read_snapshot(kConfigDbPath, &rec, channel), 0);
        snapshot_record expected = (mask >> channel) & 1 ? source : snapshot_for(channel);
        expected.id = channel;
        EXPECT_EQ(std::memcmp(&rec, &expected, sizeof rec), 0) << channel;
    }
    EXPECT_EQ(copy_snapshots(kConfigDbPath, &source, 0), 0);
}

TEST_F(RecordTest, CopyIsOneTransaction) {
    store_every_channel();
    {
        // A trigger that refuses channel 40 makes the copy fail half-way through.
        RawDb raw;
        raw.exec(
            "CREATE TRIGGER refuse_40 BEFORE UPDATE ON snapshot WHEN NEW.id = 40 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    snapshot_record source{0, 1, 1, 1, 1, 1};
    const uint64_t mask = (uint64_t{1} << 3) | (uint64_t{1} << 40) | (uint64_t{1} << 41);
    EXPECT_EQ(copy_snapshots(kConfigDbPath, &source, mask), -1);
    for (int channel : {3, 40, 41}) {
        snapshot_record rec{};
        ASSERT_EQ(read_snapshot(kConfigDbPath, &rec, channel), 0);
        EXPECT_EQ(rec.resolution, channel + 100) << channel;
    }
}

TEST_F(RecordTest, ColumnCopySetsOneColumnOnTheMaskedChannels) {
    store_every_channel();
    const uint64_t mask = (uint64_t{1} << 2) | (uint64_t{1} << 62);
    ASSERT_EQ(copy_table_column_int(kConfigDbPath, "snapshot", "quality", -3, mask, "id"), 0);
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        snapshot_record rec{};
        ASSERT_EQ(read_snapshot(kConfigDbPath, &rec, channel), 0);
        EXPECT_EQ(rec.quality, (mask >> channel) & 1 ? -3 : channel + 200) << channel;
        EXPECT_EQ(rec.resolution, channel + 100);
    }
    struct {
        const char* table;
        const char* column;
        const char* key;
    } refused[] = {
        {"snapshot", "quality; DROP TABLE user", "id"},
        {"nosuch", "quality", "id"},
        {"snapshot", "id", "id"},
        {"snapshot", "quality", "quality"},
        {"user", "name", "id"},
        {nullptr, "quality", "id"},
    };
    for (const auto& bad : refused) {
        EXPECT_EQ(copy_table_column_int(kConfigDbPath, bad.table, bad.column, 1, mask, bad.key), -1)
            << (bad.table ? bad.table : "null") << "." << bad.column;
    }
}

TEST_F(RecordTest, FactoryUserListIsReadFromAnExistingFileOnly) {
    oem_user_record users[kMaxUsers];
    int count = 3;
    EXPECT_EQ(read_users_oem(kOemDbPath, users, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_NE(access(qvdb_test::device_file(kOemDbPath).c_str(), F_OK), 0);

    oem_user_record disabled{};
    disabled.id = 3;
    std::strcpy(disabled.name, "installer");
    ASSERT_EQ(write_user_oem(kOemDbPath, &disabled), 0);
    ASSERT_EQ(read_users_oem(kOemDbPath, users, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(users[0].name, "installer");
    EXPECT_EQ(users[0].enable, 0);
}

}  // namespace
