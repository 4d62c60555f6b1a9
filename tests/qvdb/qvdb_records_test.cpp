// Records of every kind: each stored field survives a write and a read, texts are cut to their
// field, a record never written reads its factory values, keys outside a table are refused and
// never stored, "read all" gives the rows each kind promises, and copies and updates touch
// exactly their keys in one transaction.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/qvdb/qvdb_engine.h"
#include "tests/qvdb/qvdb_test_support.h"

namespace {

using qvdb_test::FreshDevice;
using qvdb_test::RawDb;

// Kinds of the factory_users file live in the OEM database and every other kind in the config
// database. This lets the generic put and get reach the file the kind's own functions use.
const char* db_of(const qvdb::kind_def& kind) {
    return kind.file == qvdb::file_kind::factory_users ? kOemDbPath : kConfigDbPath;
}

// The store name of a kind: a family's numbered name, else the kind's own.
std::string store_of(const qvdb::kind_def& kind, int variant) {
    // The kind's name is the format string, so a family name's number conversion takes variant and
    // a plain name ignores it. Names longer than 127 characters are cut rather than overflowing.
    char name[128];
    std::snprintf(name, sizeof name, kind.name, variant);
    return name;
}

// Copies value into the record at the field's offset. A null field name, or a name the layout
// lacks, leaves the record untouched, so kinds without an id or sub field pass through unchanged.
void set_int(const qvdb::kind_def& kind, const char* field_name, void* record, int32_t value) {
    const qvdb::field_def* field =
        field_name ? qvdb::find_field(*kind.layout, field_name) : nullptr;
    if (field)
        std::memcpy(static_cast<char*>(record) + field->offset, &value, sizeof value);
}

// Every kind declared in an area header is in the registry, under a name of its own, and what
// it names (key fields, factory values) exists in its record.
TEST(KindDeclarations, AreRegisteredUniqueAndNameFieldsOfTheirRecord) {
    std::set<std::string> registered;
    for (const qvdb::kind_def* kind : qvdb::all_kinds()) {
        SCOPED_TRACE(kind->name);
        // insert(...).second is false when the name was already registered, so each duplicate name
        // fails here.
        EXPECT_TRUE(registered.insert(kind->name).second);
        // Looking up the store name of the first variant must lead back to this same kind object,
        // for plain and numbered names alike.
        EXPECT_EQ(qvdb::find_kind(store_of(*kind, kind->variants.first).c_str()), kind);
        // Each key field a kind names must exist in its layout as a 32-bit integer. A null entry
        // means the kind has no such key and passes.
        for (const char* key_field : {kind->id_field, kind->sub_field}) {
            const qvdb::field_def* field =
                key_field ? qvdb::find_field(*kind->layout, key_field) : nullptr;
            EXPECT_TRUE(!key_field || (field && field->kind == qvdb::field_kind::I32));
        }
        if (kind->factory) {
            // Factory values are JSON text that must parse and then pass check_body against the
            // layout with no complaint, shown by an empty message.
            qvdb::json_ptr values = qvdb::parse_body(kind->factory, std::strlen(kind->factory));
            ASSERT_TRUE(values);
            EXPECT_EQ(qvdb::check_body(*kind->layout, values.get()), "");
        }
    }
    // The declarations as the area headers write them: `k<Name> = declare<record>({.name = "..."`.
    std::regex declaration(R"re(declare<\w+>\(\s*\{\s*\.name\s*=\s*"([^"]+)"\s*[,}])re");
    // Counts every declaration the pattern finds across the nine area headers.
    int declared = 0;
    for (const char* area :
         {"actions", "alarm", "camera", "event", "network", "ptz", "record", "storage", "system"}) {
        // A header that fails to open yields empty text and no matches. The count check below then
        // comes up short.
        std::ifstream header(std::string(QVDB_RECORDS_DIR) + "/" + area + ".h");
        std::stringstream text;
        text << header.rdbuf();
        std::string source = text.str();
        // Group 1 of each match is the quoted store name, which must be among the registered
        // kinds.
        for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end;
             ++it) {
            ++declared;
            EXPECT_TRUE(registered.count((*it)[1])) << (*it)[1] << " is not registered";
        }
    }
    // The number-plate and counting-region stores are declared through small macros.
    EXPECT_EQ(declared + 18 + 6, static_cast<int>(registered.size()));
}

class RecordTest : public FreshDevice {};

// Each kind is written and read back at both corners of its key range, first id with first sub and
// last id with last sub. The last variant's store name is used.
TEST_F(RecordTest, EveryKindKeepsEveryStoredFieldAndCutsTextsToTheirField) {
    ASSERT_GE(qvdb::all_kinds().size(), 100u);
    for (const qvdb::kind_def* kind : qvdb::all_kinds()) {
        const std::string store = store_of(*kind, kind->variants.last);
        SCOPED_TRACE(store);
        const size_t size = kind->layout->size;
        for (qvdb::key k : {qvdb::key{kind->ids.first, kind->subs.first},
                            qvdb::key{kind->ids.last, kind->subs.last}}) {
            // back starts filled with 0xAA, so any byte the read leaves unwritten differs from
            // expected.
            std::vector<unsigned char> record(size), expected(size), back(size, 0xAA);
            // The seed follows the id, so the two corners store different values; id 0 gives seed
            // 3.
            const int seed = k.id + 3;
            qvdb_test::fill_record(*kind->layout, record.data(), seed);
            // expected_record gives what a read must return for the seed, which differs from the
            // filled record where texts are cut to their field.
            qvdb_test::expected_record(*kind->layout, expected.data(), seed);
            // A read reports the key in the id and sub fields, so expected takes k.id and k.sub
            // there. Kinds without such a field skip the step.
            set_int(*kind, kind->id_field, expected.data(), k.id);
            set_int(*kind, kind->sub_field, expected.data(), k.sub);
            ASSERT_EQ(qvdb::put(db_of(*kind), *kind, store.c_str(), k, record.data()), 0);
            // The generic get returns 1 for a found record, unlike the 0 of the named wrappers.
            ASSERT_EQ(qvdb::get(db_of(*kind), *kind, store.c_str(), k, back.data()), 1);
            EXPECT_EQ(std::memcmp(back.data(), expected.data(), size), 0) << k.id << "/" << k.sub;
        }
    }
}

// A text is written straight into the record's bytes at a raw offset, and a padding byte is set to
// 9. After a write and a read into a zeroed record, both areas must be zero again.
TEST_F(RecordTest, ReservedBytesAreNotStored) {
    user_record u{};
    u.id = 4;
    u.enable = 1;
    std::strcpy(reinterpret_cast<char*>(&u) + 405, "0");
    u.pad0[1] = qvdb::pad_byte{9};
    ASSERT_EQ(write_user(kConfigDbPath, &u), 0);
    user_record back{};
    back.id = 4;
    // Only the id selects which user is read. All other bytes of back start at zero, so any
    // nonzero reserved byte would have come from the file.
    ASSERT_EQ(read_user(kConfigDbPath, &back), 0);
    user_record zero{};
    EXPECT_EQ(std::memcmp(back.reserved, zero.reserved, sizeof zero.reserved), 0);
    EXPECT_EQ(back.pad0[1], 0);
}

TEST_F(RecordTest, DoublesAndSixtyFourBitMasksComeBackExactly) {
    // The values include negative zero, the largest and smallest magnitudes, infinity and one with
    // many digits. A bytewise compare demands every bit back, including the sign of zero.
    const double doubles[] = {0.1,
                              -0.0,
                              1e308,
                              4.9e-324,
                              -2.2250738585072014e-308,
                              std::numeric_limits<double>::infinity(),
                              123456789.987654321};
    for (double value : doubles) {
        osd_record osd{};
        osd.id = 9;
        osd.date_pos_x = value;
        osd.date_pos_y = -value;
        osd.name_pos_x = value / 3;
        ASSERT_EQ(write_osd(kConfigDbPath, &osd), 0);
        osd_record back{};
        ASSERT_EQ(read_osd(kConfigDbPath, &back, 9), 0);
        EXPECT_EQ(std::memcmp(&back, &osd, sizeof osd), 0) << value;
    }
    // The masks set bit 63, bits 63 and 0 together, all bits, and only the low 32. Each must come
    // back unchanged.
    for (uint64_t mask : {~uint64_t{0}, uint64_t{1} << 63, uint64_t{0x8000000000000001},
                          uint64_t{0x00000000FFFFFFFF}}) {
        motion_record motion{};
        motion.chnid = 2;
        motion.tri_channel_mask = mask;
        ASSERT_EQ(write_motion(kConfigDbPath, &motion), 0);
        motion_record back{};
        ASSERT_EQ(read_motion(kConfigDbPath, &back, 2), 0);
        EXPECT_EQ(back.tri_channel_mask, mask);
    }
}

TEST_F(RecordTest, UnwrittenRecordsReadTheirFactoryValues) {
    // Reads of records never written succeed and return factory values for the requested key.
    time_record t{};
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);
    EXPECT_STREQ(t.time_zone, "UTC0");
    EXPECT_STREQ(t.ntp_server, "pool.ntp.org");
    EXPECT_EQ(t.sync_interval, 1440);

    // osd is first filled with 0x7F, so the checks show the read overwrites it. The id becomes the
    // key and the name becomes the per-channel factory text, "CAM3" for channel 2.
    osd_record osd;
    std::memset(&osd, 0x7F, sizeof osd);
    ASSERT_EQ(read_osd(kConfigDbPath, &osd, 2), 0);
    EXPECT_EQ(osd.id, 2);
    EXPECT_STREQ(osd.name, "CAM3");
    EXPECT_EQ(osd.date_pos_x, 0.0);

    camera_record camera;
    // Channel 63 is the highest camera key. Its factory type is 1 with an empty address.
    ASSERT_EQ(read_camera(kConfigDbPath, &camera, 63), 0);
    EXPECT_EQ(camera.id, 63);
    EXPECT_EQ(camera.type, 1);
    EXPECT_EQ(camera.ip_addr[0], '\0');

    motion_record motion;
    ASSERT_EQ(read_motion(kConfigDbPath, &motion, 5), 0);
    EXPECT_EQ(motion.interval, 20);
    EXPECT_EQ(motion.email_interval, 20);

    user_record u;
    // A user never written reads as all zeros except the id the caller set, even over 0x7F bytes.
    std::memset(&u, 0x7F, sizeof u);
    u.id = 42;
    ASSERT_EQ(read_user(kConfigDbPath, &u), 0);
    user_record zero{};
    zero.id = 42;
    EXPECT_EQ(std::memcmp(&u, &zero, sizeof u), 0);

    // A smart-event action never written is a failed read: the page answers its error.
    event_action_record action;
    // The read still puts the channel into chnid when it fails. After a write under type 4, type 4
    // reads back, but type 5 still fails.
    EXPECT_EQ(read_smart_event(kConfigDbPath, &action, 3, 4), -1);
    EXPECT_EQ(action.chnid, 3);
    action.enable = 1;
    ASSERT_EQ(write_smart_event(kConfigDbPath, &action, 4), 0);
    EXPECT_EQ(read_smart_event(kConfigDbPath, &action, 3, 4), 0);
    EXPECT_EQ(read_smart_event(kConfigDbPath, &action, 3, 5), -1);
}

TEST_F(RecordTest, AFieldMissingFromAStoredBodyReadsItsFactoryValue) {
    // The first read makes the rec table exist for the raw insert. qvdb_close_all then makes the
    // next read open the file again.
    time_record t{};
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);
    {
        RawDb raw;
        // The stored body names only two fields. Every field it omits, such as time_zone_name and
        // sync_interval, must read its factory value.
        raw.exec(
            "INSERT INTO rec VALUES ('time', 0, 0, '{\"ntp_enable\":1,\"time_zone\":\"CST-8\"}')");
    }
    qvdb_close_all();
    ASSERT_EQ(read_time(kConfigDbPath, &t), 0);
    EXPECT_EQ(t.ntp_enable, 1);
    EXPECT_STREQ(t.time_zone, "CST-8");
    EXPECT_STREQ(t.time_zone_name, "UTC");
    EXPECT_EQ(t.sync_interval, 1440);
}

TEST_F(RecordTest, KeysOutsideATableAreRefusedAndNeverStored) {
    camera_record camera{};
    motion_record motion{};
    alarm_in_record input{};
    alarm_out_record output{};
    holiday_record holiday{};
    schedule_record schedule{};
    event_action_record action{};
    // Each result is computed while the array is built, so every call has run before any check.
    // The comma expressions set the id first, then write.
    struct Refused {
        const char* what;
        // The ids are one past each table's end or negative: 64 cameras, 16 alarm inputs, 4
        // outputs and 32 holidays. Store names are refused when unknown, of another layout, or
        // with a family number out of range or with a leading zero.
        int result;
    } refused[] = {
        {"camera 64", (camera.id = 64, write_camera(kConfigDbPath, &camera))},
        {"camera -1", (camera.id = -1, write_camera(kConfigDbPath, &camera))},
        {"motion 64", read_motion(kConfigDbPath, &motion, 64)},
        {"alarm input 16", (input.id = 16, write_alarm_in(kConfigDbPath, &input))},
        {"alarm output 4", (output.id = 4, write_alarm_out(kConfigDbPath, &output))},
        {"holiday 32", (holiday.id = 32, write_holiday(kConfigDbPath, &holiday))},
        {"smart event 9", write_smart_event(kConfigDbPath, &action, 9)},
        {"number-plate mode 3", write_anpr_event(kConfigDbPath, &action, 3)},
        {"camera alarm input 4",
         write_alarm_chnIn_effective_schedule(kConfigDbPath, &schedule, 0, 4)},
        {"store of another layout",
         write_whiteled_effective_schedule(kConfigDbPath, &schedule, 0, "motion_white_led_params")},
        {"unknown store", write_whiteled_effective_schedule(kConfigDbPath, &schedule, 0, "x")},
        {"family number 4", write_whiteled_effective_schedule(kConfigDbPath, &schedule, 0,
                                                              "alarm_chnIn4_whiteled_esche")},
        {"family number 01", write_whiteled_effective_schedule(kConfigDbPath, &schedule, 0,
                                                               "alarm_chnIn01_whiteled_esche")},
        {"regional schedule kind 5",
         write_regional_pcnt_schedule(kConfigDbPath, 5, &schedule, 0, 0)},
    };
    for (const Refused& r : refused) EXPECT_EQ(r.result, -1) << r.what;
    RawDb raw;
    // A count of zero shows no refused call left a row, including the failed read of motion 64.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM rec"), "0");
}

TEST_F(RecordTest, ReadAllGivesEveryRowOfATableOrTheStoredRowsOfAList) {
    alarm_in_record input{};
    input.id = 7;
    std::strcpy(input.name, "door");
    ASSERT_EQ(write_alarm_in(kConfigDbPath, &input), 0);
    // The array has five spare rows, yet the read fills exactly kMaxAlarmIns. Unwritten ids carry
    // factory interval 20, while id 7, written from a zeroed record, has 0.
    std::vector<alarm_in_record> inputs(kMaxAlarmIns + 5);
    int count = 0;
    ASSERT_EQ(read_alarm_ins(kConfigDbPath, inputs.data(), &count), 0);
    ASSERT_EQ(count, kMaxAlarmIns);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(inputs[i].id, i);
        EXPECT_EQ(inputs[i].interval, i == 7 ? 0 : 20) << i;
    }
    EXPECT_STREQ(inputs[7].name, "door");

    alarm_out_record outputs[kMaxAlarmOuts];
    ASSERT_EQ(read_alarm_outs(kConfigDbPath, outputs, &count), 0);
    EXPECT_EQ(count, kMaxAlarmOuts);

    std::vector<camera_record> cameras(kMaxChannels);
    ASSERT_EQ(read_cameras(kConfigDbPath, cameras.data(), &count), 0);
    ASSERT_EQ(count, kMaxChannels);
    EXPECT_EQ(cameras[63].id, 63);
    EXPECT_EQ(cameras[63].type, 1);

    holiday_record holidays[kMaxHolidays];
    // Holidays come back as a list of stored rows only. The count is 0 on a fresh file and 1 after
    // writing id 31, which lands at index 0.
    ASSERT_EQ(read_holidays(kConfigDbPath, holidays, &count), 0);
    EXPECT_EQ(count, 0);
    holiday_record holiday{};
    holiday.id = 31;
    ASSERT_EQ(write_holiday(kConfigDbPath, &holiday), 0);
    ASSERT_EQ(read_holidays(kConfigDbPath, holidays, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(holidays[0].id, 31);

    // Names are read for one alarm id and indexed by channel. Channel 10 has "gate" under alarm 3,
    // unwritten channel 11 still reports its chnid, and under alarm 2 channel 10 is empty.
    camera_alarm_in_name_record names[kMaxChannels];
    camera_alarm_in_name_record name{};
    name.chnid = 10;
    name.alarm_id = 3;
    std::strcpy(name.name, "gate");
    ASSERT_EQ(write_alarm_chnIn_event_name(kConfigDbPath, &name), 0);
    ASSERT_EQ(read_alarm_chnIn_event_names(kConfigDbPath, names, kMaxChannels, 3), 0);
    EXPECT_STREQ(names[10].name, "gate");
    EXPECT_EQ(names[10].alarm_id, 3);
    EXPECT_EQ(names[11].chnid, 11);
    ASSERT_EQ(read_alarm_chnIn_event_names(kConfigDbPath, names, kMaxChannels, 2), 0);
    EXPECT_STREQ(names[10].name, "");
}

TEST_F(RecordTest, ASchedulekeepsOnlyItsSetPlans) {
    // Only days with something set are stored: day 0, day 6 and day 7's valid flag, so the days
    // array has length 3. The read rebuilds the full record, so the bytewise compare still
    // matches.
    schedule_record schedule{};
    std::strcpy(schedule.days[0].plans[0].start, "08:00");
    std::strcpy(schedule.days[0].plans[0].end, "18:00");
    schedule.days[0].plans[0].action = 1;
    schedule.days[6].plans[47].action = 6;
    schedule.days[7].valid = 1;
    ASSERT_EQ(write_motion_effective_schedule(kConfigDbPath, &schedule, 4), 0);
    schedule_record back;
    ASSERT_EQ(read_motion_effective_schedule(kConfigDbPath, &back, 4), 0);
    EXPECT_EQ(std::memcmp(&back, &schedule, sizeof schedule), 0);
    RawDb raw;
    EXPECT_EQ(raw.scalar("SELECT json_array_length(body, '$.days') FROM rec "
                         "WHERE kind = 'motion_effective_schedule' AND id = 4"),
              "3");
    EXPECT_LT(std::stoi(raw.scalar("SELECT length(body) FROM rec WHERE id = 4")), 300);
}

// Gives every user a 32-character zero-padded password, so a find by name can be checked against
// the stored password.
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
    user_record quoted = named_user("it's \"me\"\\");
    ASSERT_EQ(add_user(kConfigDbPath, &quoted), 0);
    user_record gone = named_user("gone");
    // gone is stored at id 5 enabled, then rewritten disabled, so its name stays stored but must
    // no longer match.
    gone.id = 5;
    ASSERT_EQ(write_user(kConfigDbPath, &gone), 0);
    gone.enable = 0;
    ASSERT_EQ(write_user(kConfigDbPath, &gone), 0);

    user_record found{};
    // found.id starts at -1, so a match must set the id from the stored user.
    found.id = -1;
    ASSERT_EQ(read_user_by_name(kConfigDbPath, &found, "admin"), 0);
    EXPECT_EQ(found.id, admin.id);
    EXPECT_STREQ(found.password, admin.password);
    ASSERT_EQ(read_user_by_name(kConfigDbPath, &found, quoted.name), 0);
    EXPECT_EQ(found.id, quoted.id);

    // Matching is exact and enabled-only: a disabled name, another case, a prefix, a trailing
    // space and the empty name all miss. Each miss returns -1 and leaves the caller's id and type
    // as they were.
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
    // add_user gives each new user the lowest free id, 0 to 99. The 101st add fails, and
    // add_user_if_new reports the full table, both leaving id at -1.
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
    EXPECT_EQ(add_user_if_new(kConfigDbPath, &extra), kUserTableFull);
    EXPECT_EQ(extra.id, -1);

    // Deleting writes a zeroed record that keeps only its id.
    for (int id : {63, 37}) {
        user_record deleted{};
        deleted.id = id;
        ASSERT_EQ(write_user(kConfigDbPath, &deleted), 0);
    }
    // The deleted slots no longer count as users, yet read_users still returns all 100 slots.
    // Deleted slots have enable 0.
    EXPECT_EQ(read_user_count(kConfigDbPath), kMaxUsers - 2);
    std::vector<user_record> all(kMaxUsers);
    int count = 0;
    ASSERT_EQ(read_users(kConfigDbPath, all.data(), &count), 0);
    ASSERT_EQ(count, kMaxUsers);
    EXPECT_EQ(all[37].enable, 0);
    EXPECT_STREQ(all[99].name, "user99");

    // user5 is taken, so add_user_if_new refuses it. extra then takes 37, the lower of the freed
    // 37 and 63. Plain add_user accepts the duplicate name and gets 63.
    user_record again = named_user("user5");
    EXPECT_EQ(add_user_if_new(kConfigDbPath, &again), kUserNameUsed);
    ASSERT_EQ(add_user_if_new(kConfigDbPath, &extra), kUserAdded);
    EXPECT_EQ(extra.id, 37);
    user_record back{};
    back.id = 37;
    ASSERT_EQ(read_user(kConfigDbPath, &back), 0);
    EXPECT_STREQ(back.name, "extra");
    ASSERT_EQ(add_user(kConfigDbPath, &again), 0);
    EXPECT_EQ(again.id, 63);
}

// Fields derived from the channel (plus 100 and plus 200) make any value landing on the wrong
// channel visible.
snapshot_record snapshot_for(int channel) {
    return snapshot_record{channel, channel + 100, channel + 200, 5, 1, 30};
}

// An ASSERT failing here returns only from this helper; the calling test goes on.
void store_every_channel() {
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        snapshot_record rec = snapshot_for(channel);
        ASSERT_EQ(write_snapshot(kConfigDbPath, &rec), 0);
    }
}

TEST_F(RecordTest, CopyWritesExactlyTheChannelsOfTheMaskInOneTransaction) {
    store_every_channel();
    snapshot_record source{17, 9, 8, 7, 6, 5};
    // Channels 0, 5 and 63 must hold source with its id replaced by their channel. Every other
    // channel keeps its own values.
    const uint64_t mask = (uint64_t{1} << 0) | (uint64_t{1} << 5) | (uint64_t{1} << 63);
    ASSERT_EQ(copy_snapshots(kConfigDbPath, &source, mask), 0);
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        snapshot_record rec{};
        ASSERT_EQ(read_snapshot(kConfigDbPath, &rec, channel), 0);
        snapshot_record expected = (mask >> channel) & 1 ? source : snapshot_for(channel);
        expected.id = channel;
        EXPECT_EQ(std::memcmp(&rec, &expected, sizeof rec), 0) << channel;
    }
    {
        // A trigger that refuses channel 40 makes the copy fail half-way through.
        RawDb raw;
        // The trigger aborts only the update of channel 40. The copy over 3, 40 and 41 then fails
        // after writing channel 3, and all three keep resolution channel + 100, so the whole copy
        // was undone.
        raw.exec(
            "CREATE TRIGGER refuse_40 BEFORE UPDATE ON rec WHEN NEW.kind = 'snapshot' AND "
            "NEW.id = 40 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    const uint64_t failing = (uint64_t{1} << 3) | (uint64_t{1} << 40) | (uint64_t{1} << 41);
    EXPECT_EQ(copy_snapshots(kConfigDbPath, &source, failing), -1);
    for (int channel : {3, 40, 41}) {
        snapshot_record rec{};
        ASSERT_EQ(read_snapshot(kConfigDbPath, &rec, channel), 0);
        EXPECT_EQ(rec.resolution, channel + 100) << channel;
    }
}

// Bits past a kind's last id name no record: a copy with every bit set writes each id of a
// kind of 16 ids and nothing else, without an error.
TEST_F(RecordTest, CopyWithEveryBitSetWritesOnlyTheIdsOfTheKind) {
    schedule_record schedule{};
    ASSERT_EQ(copy_alarm_in_schedules(kConfigDbPath, &schedule, ~uint64_t{0}), 0);
    std::vector<std::string> ids;
    for (int id = 0; id < kMaxAlarmIns; ++id) ids.push_back(std::to_string(id));
    RawDb raw;
    // The stored ids must be exactly 0 to kMaxAlarmIns - 1 in order.
    EXPECT_EQ(raw.column("SELECT id FROM rec WHERE kind = 'alarm_in_schedule' ORDER BY id"), ids);
}

TEST_F(RecordTest, ColumnCopySetsOneIntegerFieldOnTheMaskedChannels) {
    store_every_channel();
    const uint64_t mask = (uint64_t{1} << 2) | (uint64_t{1} << 62);
    // Only the named integer column changes, on the masked rows: channels 2 and 62 get quality -3,
    // the rest keep channel + 200, and resolution stays everywhere.
    ASSERT_EQ(copy_table_column_int(kConfigDbPath, "snapshot", "quality", -3, mask, "id"), 0);
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        snapshot_record rec{};
        ASSERT_EQ(read_snapshot(kConfigDbPath, &rec, channel), 0);
        EXPECT_EQ(rec.quality, (mask >> channel) & 1 ? -3 : channel + 200) << channel;
        EXPECT_EQ(rec.resolution, channel + 100);
    }
    // The bulk updates the recording and video-loss pages make.
    ASSERT_EQ(copy_table_column_int(kConfigDbPath, "record", "mode", 2, mask, "id"), 0);
    ASSERT_EQ(copy_table_column_int(kConfigDbPath, "camera", "anr", 1, mask, "id"), 0);
    ASSERT_EQ(copy_table_column_int(kConfigDbPath, "camera", "record_stream", 2, mask, "id"), 0);
    // The last argument names the key field of the kind: "chnid" for video_loss, "id" for the
    // others.
    ASSERT_EQ(copy_table_column_int(kConfigDbPath, "video_loss", "tri_alarms", 7, mask, "chnid"),
              0);
    camera_record camera;
    ASSERT_EQ(read_camera(kConfigDbPath, &camera, 62), 0);
    EXPECT_EQ(camera.anr, 1);
    EXPECT_EQ(camera.record_stream, 2);
    // Setting one column of a record never written keeps the factory values of its other fields,
    // as type 1 and interval 20 show.
    EXPECT_EQ(camera.type, 1);
    record_settings_record settings;
    ASSERT_EQ(read_record(kConfigDbPath, &settings, 2), 0);
    EXPECT_EQ(settings.mode, 2);
    video_loss_record loss;
    ASSERT_EQ(read_video_lost(kConfigDbPath, &loss, 62), 0);
    EXPECT_EQ(loss.tri_alarms, 7);
    EXPECT_EQ(loss.interval, 20);

    // Each combination must be refused with -1. They are: SQL text in the column, an unknown
    // table, the key field as column, a non-key as key, a text column, a smart_event column keyed
    // by chnid, a schedule family store, and a null table.
    struct {
        const char* table;
        const char* column;
        const char* key;
    } refused[] = {
        {"snapshot", "quality; DROP TABLE rec", "id"},
        {"nosuch", "quality", "id"},
        {"snapshot", "id", "id"},
        {"snapshot", "quality", "quality"},
        {"user", "name", "id"},
        {"smart_event", "enable", "chnid"},
        {"alarm_chnIn1_whiteled_esche", "days", "id"},
        {nullptr, "quality", "id"},
    };
    for (const auto& bad : refused) {
        EXPECT_EQ(copy_table_column_int(kConfigDbPath, bad.table, bad.column, 1, mask, bad.key), -1)
            << (bad.table ? bad.table : "null") << "." << bad.column;
    }
}

TEST_F(RecordTest, UpdateChangesTheStoredRecordOrLeavesIt) {
    // update hands the callback the stored record, or its factory values when unwritten (interval
    // 20). It stores the result only when the callback returns true, so the second call's 99 is
    // discarded.
    ASSERT_EQ(qvdb::update(kConfigDbPath, qvdb::kMotion, {6, 0},
                           [](motion_record& motion) {
                               EXPECT_EQ(motion.interval, 20);
                               motion.sensitivity = 4;
                               return true;
                           }),
              0);
    ASSERT_EQ(qvdb::update(kConfigDbPath, qvdb::kMotion, {6, 0},
                           [](motion_record& motion) {
                               motion.sensitivity = 99;
                               return false;
                           }),
              0);
    motion_record motion;
    ASSERT_EQ(read_motion(kConfigDbPath, &motion, 6), 0);
    EXPECT_EQ(motion.sensitivity, 4);
    // A key outside the table fails before any record is stored.
    EXPECT_EQ(
        qvdb::update(kConfigDbPath, qvdb::kMotion, {64, 0}, [](motion_record&) { return true; }),
        -1);
    // Only the address changes; the camera keeps its factory type 1.
    ASSERT_EQ(write_camera_ip(kConfigDbPath, 3, "10.0.0.101"), 0);
    camera_record camera;
    ASSERT_EQ(read_camera(kConfigDbPath, &camera, 3), 0);
    EXPECT_STREQ(camera.ip_addr, "10.0.0.101");
    EXPECT_EQ(camera.type, 1);
}

// Builds an entry for source channel source moving camera to preset, with the other fields fixed.
ptz_action_entry move(int source, int camera, int preset) {
    return ptz_action_entry{source, camera, 0, 1, preset, 0, 0};
}

TEST_F(RecordTest, PtzMovesAreKeptPerEventTypeAndSource) {
    // Entries are kept per event type, source and camera. Writing first again with preset 12
    // replaces it rather than adding a third.
    ptz_action_entry first = move(5, 2, 10), second = move(5, 3, 11);
    ASSERT_EQ(write_ptz_params(kConfigDbPath, &first, kPtzEventMotion), 0);
    ASSERT_EQ(write_ptz_params(kConfigDbPath, &second, kPtzEventMotion), 0);
    first.acto_ptz_preset = 12;
    ASSERT_EQ(write_ptz_params(kConfigDbPath, &first, kPtzEventMotion), 0);
    ptz_action_entry entries[64];
    int count = 0;
    ASSERT_EQ(read_ptz_params(kConfigDbPath, entries, kPtzEventMotion, 5, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(entries[0].acto_ptz_preset, 12);
    EXPECT_EQ(entries[1].acto_ptz_channel, 3);
    ASSERT_EQ(read_ptz_params(kConfigDbPath, entries, kPtzEventVideoLoss, 5, &count), 0);
    EXPECT_EQ(count, 0);

    ptz_action_entry moved = move(9, 3, 11);
    // The update is asked for source 5 with an entry naming source 9. After it and the delete of
    // first, source 5 holds nothing and source 9 holds one entry.
    ASSERT_EQ(update_ptz_params(kConfigDbPath, &moved, kPtzEventMotion, 5), 0);
    ASSERT_EQ(delete_ptz_params(kConfigDbPath, &first, kPtzEventMotion), 0);
    ASSERT_EQ(read_ptz_params(kConfigDbPath, entries, kPtzEventMotion, 5, &count), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(read_ptz_params(kConfigDbPath, entries, kPtzEventMotion, 9, &count), 0);
    ASSERT_EQ(count, 1);

    // entries still holds source 9's entry from the last read. Copying it to channel 40 alone
    // gives an entry whose chn_id is 40 and preset is 11.
    ASSERT_EQ(copy_ptz_params_all(kConfigDbPath, entries, kPtzEventMotion, uint64_t{1} << 40), 0);
    ASSERT_EQ(read_ptz_params(kConfigDbPath, entries, kPtzEventMotion, 40, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(entries[0].chn_id, 40);
    EXPECT_EQ(entries[0].acto_ptz_preset, 11);

    // At most 64 moves per source.
    for (int camera = 1; camera <= 64; ++camera) {
        ptz_action_entry entry = move(0, camera, 1);
        ASSERT_EQ(write_ptz_params(kConfigDbPath, &entry, kPtzEventAlarmIn), 0) << camera;
    }
    // A 65th camera for the same source is refused. A read under kPtzEventTypes, one past the
    // event types, fails too.
    ptz_action_entry one_more = move(0, 65, 1);
    EXPECT_EQ(write_ptz_params(kConfigDbPath, &one_more, kPtzEventAlarmIn), -1);
    EXPECT_EQ(read_ptz_params(kConfigDbPath, entries, kPtzEventTypes, 0, &count), -1);
}

TEST_F(RecordTest, ASmartEventCopyTakesItsWholeDialogToTheMask) {
    // Channel 1's type-4 action, mail schedule, white-light schedule and PTZ entries under type 4
    // + 5 are set up. The copy must carry each to channel 20 with the channel replaced.
    event_action_record action{};
    action.chnid = 1;
    action.tri_alarms = 3;
    ASSERT_EQ(write_smart_event(kConfigDbPath, &action, 4), 0);
    schedule_record schedule{};
    schedule.days[2].plans[1].action = 5;
    ASSERT_EQ(write_smart_event_mail_schedule(kConfigDbPath, &schedule, 1, 4), 0);
    char store[64];
    // The white-light store name is built from the type, giving "vca4_whiteled_esche" for 4.
    ASSERT_EQ(get_vca_white_table_name(0, 4, store, sizeof store), 0);
    EXPECT_STREQ(store, "vca4_whiteled_esche");
    ASSERT_EQ(write_whiteled_effective_schedule(kConfigDbPath, &schedule, 1, store), 0);
    ptz_action_entry entry = move(1, 7, 2);
    ASSERT_EQ(write_ptz_params(kConfigDbPath, &entry, 4 + 5), 0);

    ASSERT_EQ(
        copy_smart_event_action(kConfigDbPath, 4, 1, (uint64_t{1} << 1) | (uint64_t{1} << 20)), 0);
    event_action_record copy;
    ASSERT_EQ(read_smart_event(kConfigDbPath, &copy, 20, 4), 0);
    EXPECT_EQ(copy.tri_alarms, 3);
    EXPECT_EQ(copy.chnid, 20);
    schedule_record back;
    ASSERT_EQ(read_smart_event_mail_schedule(kConfigDbPath, &back, 20, 4), 0);
    EXPECT_EQ(back.days[2].plans[1].action, 5);
    ASSERT_EQ(read_whiteled_effective_schedule(kConfigDbPath, &back, 20, store), 0);
    EXPECT_EQ(back.days[2].plans[1].action, 5);
    ptz_action_entry entries[64];
    int count = 0;
    ASSERT_EQ(read_ptz_params(kConfigDbPath, entries, 4 + 5, 20, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(entries[0].chn_id, 20);
    // What channel 1 never stored stays unstored on the copies.
    EXPECT_EQ(read_smart_event(kConfigDbPath, &copy, 20, 3), -1);
}

TEST_F(RecordTest, FactoryUserListIsReadFromAnExistingFileOnly) {
    // Reading the OEM list from a file that does not exist fails, sets count to 0, and does not
    // create the file.
    oem_user_record users[kMaxUsers];
    int count = 3;
    EXPECT_EQ(read_users_oem(kOemDbPath, users, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_NE(access(qvdb_test::device_file(kOemDbPath).c_str(), F_OK), 0);

    oem_user_record disabled{};
    disabled.id = 3;
    std::strcpy(disabled.name, "installer");
    // After one write the list holds that user, still with enable 0.
    ASSERT_EQ(write_user_oem(kOemDbPath, &disabled), 0);
    ASSERT_EQ(read_users_oem(kOemDbPath, users, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(users[0].name, "installer");
    EXPECT_EQ(users[0].enable, 0);
}

TEST_F(RecordTest, PlatesAreKeptByPlateText) {
    // The third entry repeats "AB 123", so the batch keeps two plates. update_anpr_list replaces
    // the type of the plate with the same text.
    anpr_list_entry entries[] = {{"black", "AB 123"}, {"white", "CD-456"}, {"black", "AB 123"}};
    ASSERT_EQ(write_anpr_list_replace_batch(kAnprDbPath, entries, 3), 0);
    anpr_list_entry found;
    ASSERT_EQ(read_anpr_list_plate(kAnprDbPath, &found, "CD-456"), 0);
    EXPECT_STREQ(found.type, "white");
    anpr_list_entry visitor{"visitor", "CD-456"};
    ASSERT_EQ(update_anpr_list(kAnprDbPath, &visitor), 0);
    ASSERT_EQ(read_anpr_list_plate(kAnprDbPath, &found, "CD-456"), 0);
    EXPECT_STREQ(found.type, "visitor");
    // Deleting the first two entries removes both plates. A read of the missing plate still
    // returns 0, with an empty plate text.
    ASSERT_EQ(delete_anpr_lists(kAnprDbPath, entries, 2), 0);
    ASSERT_EQ(read_anpr_list_plate(kAnprDbPath, &found, "AB 123"), 0);
    EXPECT_STREQ(found.plate, "");
}

}  // namespace
