// Disks: "/6100" lists what the daemon reports merged with the configured network disks,
// "/6101" stores a disk's property and group, "/6102" formats, "/6103" the fixed progress
// answer, "/6108" and "/6109" the RAID mode.
#include <string>
#include <vector>

#include "core/json_fields.h"
#include "tests/modules/storage/storage_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// The exact keys of each HDD element, in order. ListsTheDaemonsDisksByPortInSizesOfMiB compares
// whole key lists against this one.
const std::vector<std::string> kDiskKeys = {
    "portId",   "vendorName", "address",       "directory",     "totalSize",     "usedSize",
    "freeSize", "hddType",    "state",         "group",         "property",      "bUsable",
    "raid_id",  "raid_level", "raid_state",    "raid_progress", "raid_sata_cnt", "raid_task",
    "userName", "password",   "raid_sata_port"};

class DisksTest : public ModuleTest {
  protected:
    // The "HDD" list of a "/6100" answer.
    JsonPtr disk_list() {
        // Returns null when the body is not JSON. json_object_get takes an extra reference, so the
        // list stays valid after answer releases the whole reply.
        JsonPtr answer = json_body(get("/6100"));
        if (!answer)
            return nullptr;
        return JsonPtr(json_object_get(member(answer.get(), "HDD")));
    }
    // The element of a port, or null.
    json_object* disk_at(json_object* disks, int port) {
        // A linear search that returns the first element whose portId matches.
        for (std::size_t i = 0; i < json_object_array_length(disks); ++i) {
            json_object* disk = json_object_array_get_idx(disks, i);
            if (int_member(disk, "portId") == port)
                return disk;
        }
        return nullptr;
    }
    // Ports in answer order, so tests can check ordering as well as membership.
    std::vector<int> ports_of(json_object* disks) {
        std::vector<int> ports;
        for (std::size_t i = 0; i < json_object_array_length(disks); ++i) {
            ports.push_back(int_member(json_object_array_get_idx(disks, i), "portId"));
        }
        return ports;
    }
};

// ---- "/6100" ----

TEST_F(DisksTest, ListsTheDaemonsDisksByPortInSizesOfMiB) {
    CgiResult result = get("/6100");
    JsonPtr answer = json_body(result);
    ASSERT_TRUE(answer);
    EXPECT_EQ(keys_of(answer.get()),
              (std::vector<std::string>{"resultString", "esataType", "HDD", "maxDiskNum"}));
    EXPECT_EQ(text_member(answer.get(), "resultString"), "OK");
    EXPECT_EQ(int_member(answer.get(), "maxDiskNum"), 36);
    json_object* disks = member(answer.get(), "HDD");
    EXPECT_EQ(ports_of(disks), (std::vector<int>{1, 2, 3, 4, 17}));
    json_object* first = disk_at(disks, 1);
    EXPECT_EQ(keys_of(first), kDiskKeys);
    EXPECT_EQ(int_member(first, "totalSize"), 2097152);  // 2 TiB
    EXPECT_EQ(int_member(first, "usedSize"), 1400 * 1024);
    EXPECT_EQ(int_member(first, "freeSize"), 2097152 - 1400 * 1024);
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3433}));
}

TEST_F(DisksTest, MergesTheConfiguredNetworkDisks) {
    disk_state_record sata = reported_disk(5, 0, 2 * kTiB);
    disk_state_record nfs = reported_disk(17, 3, 100 * kGiB, 10 * kGiB);
    set_text(nfs.address, "10.9.9.9");
    set_text(nfs.user_name, "reported user");
    set_standin_rules(reply_rule(3433, hex_of(std::vector{sata, nfs})));
    // Four stored disks: 17 matches a reported network disk, 20 is enabled but unreported, 5
    // matches a reported local disk, and 21 is disabled. Only 5, 17 and 20 are listed.
    db(R"(put disk {"id": 17, "enable": 1, "type": 3, "vendor": "stored nfs",)"
       R"( "address": "192.168.1.20", "directory": "/volume1/nvr", "user_name": "us er",)"
       R"( "password": "p@ss", "group": 4, "property": 1})"
       "\n"
       R"(put disk {"id": 20, "enable": 1, "type": 10, "vendor": "smb", "address": "10.0.0.7",)"
       R"( "directory": "/share", "user_name": "bob", "password": "a+b", "group": 2,)"
       R"( "property": 1})"
       "\n"
       R"(put disk {"id": 5, "enable": 1, "type": 3, "vendor": "stored", "user_name": "x"})"
       "\n"
       R"(put disk {"id": 21, "enable": 0, "type": 3, "vendor": "not configured"})"
       "\n");
    JsonPtr disks = disk_list();
    ASSERT_TRUE(disks);
    EXPECT_EQ(ports_of(disks.get()), (std::vector<int>{5, 17, 20}));

    // A reported local disk stays as reported, without the stored names.
    json_object* local = disk_at(disks.get(), 5);
    // The stored vendor "stored" and user "x" are ignored for a local disk type.
    EXPECT_EQ(text_member(local, "vendorName"), "reported 5");
    EXPECT_EQ(text_member(local, "userName"), "");
    EXPECT_EQ(int_member(local, "hddType"), 0);

    // A reported network disk takes its stored names, the rest as reported.
    json_object* reported = disk_at(disks.get(), 17);
    EXPECT_EQ(text_member(reported, "vendorName"), "stored nfs");
    EXPECT_EQ(text_member(reported, "address"), "192.168.1.20");
    EXPECT_EQ(text_member(reported, "directory"), "/volume1/nvr");
    // The stored user name is percent-encoded ("us er" becomes "us%20er") and the password is
    // replaced by the placeholder. The group stays the reported 0 rather than the stored 4, and
    // 100 GiB becomes 102400 MiB.
    EXPECT_EQ(text_member(reported, "userName"), "us%20er");
    EXPECT_EQ(text_member(reported, "password"), kSecretPlaceholder);
    EXPECT_EQ(int_member(reported, "state"), 1);
    EXPECT_EQ(int_member(reported, "totalSize"), 100 * 1024);
    EXPECT_EQ(int_member(reported, "group"), 0);

    // A configured network disk the daemon does not report: state 2, no size.
    json_object* unreported = disk_at(disks.get(), 20);
    // The whole element is checked. raid_id repeats the port, bUsable is 0, and the password shows
    // the literal eight asterisks.
    EXPECT_EQ(json_object_to_json_string(unreported),
              json_c_text(R"({"portId": 20, "vendorName": "smb", "address": "10.0.0.7",
                  "directory": "/share", "totalSize": 0, "usedSize": 0, "freeSize": 0,
                  "hddType": 10, "state": 2, "group": 2, "property": 1, "bUsable": 0,
                  "raid_id": 20, "raid_level": 0, "raid_state": 0, "raid_progress": 0,
                  "raid_sata_cnt": 0, "raid_task": 0, "userName": "bob", "password": "********",
                  "raid_sata_port": 0})"));
}

// An empty reply is answered "NO" with an empty list, while esataType is still read from the
// stored parameter.
TEST_F(DisksTest, AnswersNoForAnEmptyReplyWithTheEsataType) {
    set_standin_rules("3433 payload=\n");
    db("set-param esata_type 2\n");
    EXPECT_EQ(get("/6100").out,
              json_answer(json_c_text(
                  R"({"resultString": "NO", "esataType": 2, "HDD": [], "maxDiskNum": 36})")));
}

// Ports 0, 37 and -5 are all left out, and the 4 trailing bytes are less than a record and are
// ignored. resultString is still "OK" because whole records arrived.
TEST_F(DisksTest, ReportedRecordsOutsideThePortsAreLeftOut) {
    std::vector records{reported_disk(0, 0), reported_disk(37, 0), reported_disk(-5, 0)};
    std::string hex = hex_of(records) + "00112233";  // and a partial record
    set_standin_rules(reply_rule(3433, hex));
    JsonPtr answer = json_body(get("/6100"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(text_member(answer.get(), "resultString"), "OK");  // the reply held records
    EXPECT_EQ(json_object_array_length(member(answer.get(), "HDD")), 0u);

    // Among records of listed ports, only those are listed.
    records.insert(records.begin() + 1, reported_disk(36, 0));
    // The reply order is 0, 36, 37, -5, 1, yet the list comes out 1, 36, in ascending port order.
    records.push_back(reported_disk(1, 0));
    set_standin_rules(reply_rule(3433, hex_of(records)));
    JsonPtr disks = disk_list();
    ASSERT_TRUE(disks);
    EXPECT_EQ(ports_of(disks.get()), (std::vector<int>{1, 36}));
}

// Each text field is filled without a terminator. Each answered text has exactly its field's
// bytes, so neither the next field's letters nor reserved2's 'r' leak in.
TEST_F(DisksTest, TextsEndAtTheirFields) {
    disk_state_record disk = reported_disk(3, 3);
    std::memset(disk.vendor, 'v', sizeof disk.vendor);
    std::memset(disk.address, 'a', sizeof disk.address);
    std::memset(disk.directory, 'd', sizeof disk.directory);
    std::memset(disk.user_name, 'u', sizeof disk.user_name);
    std::memset(disk.password, 'p', sizeof disk.password);
    std::memset(disk.reserved2, 'r', sizeof disk.reserved2);
    set_standin_rules(reply_rule(3433, hex_of(disk)));
    JsonPtr disks = disk_list();
    ASSERT_TRUE(disks);
    json_object* listed = disk_at(disks.get(), 3);
    ASSERT_TRUE(listed);
    EXPECT_EQ(text_member(listed, "vendorName"), std::string(64, 'v'));
    EXPECT_EQ(text_member(listed, "address"), std::string(64, 'a'));
    EXPECT_EQ(text_member(listed, "directory"), std::string(128, 'd'));
    EXPECT_EQ(text_member(listed, "userName"), std::string(33, 'u'));
    EXPECT_EQ(text_member(listed, "password"), kSecretPlaceholder);
}

// count goes into raid_member_count, members fills the start of raid_members, and mask is the
// expected raid_sata_port.
struct MaskCase {
    const char* name;
    int32_t count;
    std::vector<int32_t> members;
    int64_t mask;
};

class RaidMemberMask : public DisksTest, public ::testing::WithParamInterface<MaskCase> {};

// Bit p is set for each of the first count members whose port lies in 1 to 31. For example, {2,
// 33, 31} gives 4 + 0x80000000. Port 0, ports above 31 and negative ports add nothing. A count
// above 16 reads only the 16 slots, so user_name's 5 never adds bit 5. A negative count gives 0.
TEST_P(RaidMemberMask, HasBitPForEachCountedMemberPortBelow32) {
    disk_state_record array = reported_disk(10, 4);
    array.raid_member_count = GetParam().count;
    std::copy(GetParam().members.begin(), GetParam().members.end(), array.raid_members);
    // Read as a 17th member, the user name's first bytes would be port 5.
    std::memcpy(array.user_name, "\x05", 2);
    set_standin_rules(reply_rule(3433, hex_of(array)));
    JsonPtr disks = disk_list();
    ASSERT_TRUE(disks);
    json_object* listed = disk_at(disks.get(), 10);
    ASSERT_TRUE(listed);
    // Read as int64 because 0x80000004 does not fit in a signed 32-bit int.
    EXPECT_EQ(json_object_get_int64(member(listed, "raid_sata_port")), GetParam().mask);
    EXPECT_EQ(int_member(listed, "raid_sata_cnt"), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaidMemberMask,
                         ::testing::Values(MaskCase{"OneAndThree", 2, {1, 3}, 10},
                                           MaskCase{"OnlyTheCountedOnes", 1, {1, 3}, 2},
                                           MaskCase{"PortZeroHasNoBit", 2, {0, 4}, 16},
                                           MaskCase{"Port33HasNoBit", 3, {2, 33, 31}, 0x80000004},
                                           MaskCase{"NegativePorts", 2, {-1, -31}, 0},
                                           MaskCase{"CountBeyondTheSixteenSlots", 20, {1}, 2},
                                           MaskCase{"NegativeCount", -3, {1, 2}, 0}),
                         [](const auto& info) { return info.param.name; });

// A silent daemon gets the JSON error in place of the plain-text answers /6100 otherwise uses.
TEST_F(DisksTest, SilentDaemonGetsTheJsonError) {
    set_standin_rules("3433 silent\n");
    EXPECT_EQ(get("/6100").out, json_answer(kJsonError));
}

// What a new user does: list, add a network disk, create an array, list again.
TEST_F(DisksTest, AddedNetworkDiskAndCreatedArrayAreListed) {
    ASSERT_EQ(post("/6201", R"({"num": 1, "type": [10], "port": [20], "vendor": ["office"],)"
                            R"( "address": ["10.0.0.7"], "directory": ["/rec"],)"
                            R"( "userName": ["nvr"], "password": ["s%26cret"]})")
                  .out,
              json_answer(json_c_text(R"({"status": 0, "res": 0})")));
    ASSERT_EQ(post("/6104", R"({"id": 10, "enable": 1, "level": 1, "sata_cnt": 2,)"
                            R"( "sata_port": 10})")
                  .out,
              text_answer("OK"));
    JsonPtr disks = disk_list();
    ASSERT_TRUE(disks);
    EXPECT_EQ(ports_of(disks.get()), (std::vector<int>{1, 2, 3, 4, 10, 17, 20}));
    json_object* share = disk_at(disks.get(), 20);
    EXPECT_EQ(int_member(share, "hddType"), 10);
    EXPECT_EQ(int_member(share, "state"), 1);
    EXPECT_EQ(text_member(share, "address"), "10.0.0.7");
    EXPECT_EQ(text_member(share, "password"), kSecretPlaceholder);
    json_object* array = disk_at(disks.get(), 10);
    EXPECT_EQ(int_member(array, "hddType"), 4);
    EXPECT_EQ(int_member(array, "raid_level"), 1);
    EXPECT_EQ(int_member(array, "raid_sata_port"), 10);
    EXPECT_EQ(int_member(array, "totalSize"), 1048576);  // a mirror of 2 TiB and 1 TiB
}

// ---- "/6101" ----

TEST_F(DisksTest, SettingsAreStoredToldAndLogged) {
    // The stored enable and vendor survive while property and group change. "private" reaches the
    // daemon only as is_private. The log message follows the daemon message and carries no detail.
    db(R"(put disk {"id": 5, "enable": 1, "type": 3, "vendor": "kept"})");
    CgiResult result = post("/6101", R"({"portId": 5, "property": 1, "group": 2, "private": 7})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr stored = parse_json(db("dump disk 5\n"));
    EXPECT_EQ(int_member(stored.get(), "property"), 1);
    EXPECT_EQ(int_member(stored.get(), "group"), 2);
    EXPECT_EQ(int_member(stored.get(), "enable"), 1);
    EXPECT_EQ(text_member(stored.get(), "vendor"), "kept");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3435, 3485}));
    disk_settings_msg told = sent[0].as<disk_settings_msg>();
    EXPECT_EQ(told.port, 5);
    EXPECT_EQ(told.property, 1);
    EXPECT_EQ(told.group, 2);
    EXPECT_EQ(told.is_private, 7);
    cgi_log_info record = expect_disk_log(sent[1], 204, 919, 5);
    EXPECT_EQ(record.detail_size, 0);
}

TEST_F(DisksTest, PropertyTheDaemonWasToldIsListed) {
    ASSERT_EQ(post("/6101", R"({"portId": 2, "property": 1, "group": 3})").out, text_answer("OK"));
    JsonPtr disks = disk_list();
    ASSERT_TRUE(disks);
    EXPECT_EQ(int_member(disk_at(disks.get(), 2), "property"), 1);
    EXPECT_EQ(int_member(disk_at(disks.get(), 2), "group"), 3);
}

TEST_F(DisksTest, LastPortTheCheckAllowsIsStored) {
    // Port 35 is the highest accepted; port 36 is refused in kDiskCases.
    EXPECT_EQ(post("/6101", R"({"portId": 35, "property": 0, "group": 1})").out, text_answer("OK"));
    EXPECT_EQ(int_member(parse_json(db("dump disk 35\n")).get(), "group"), 1);
}

// ---- "/6102" ----

struct FormatCase {
    const char* name;
    std::string rule;
    std::string answer;
    int32_t result;  // logged
};

class Format : public DisksTest, public ::testing::WithParamInterface<FormatCase> {};

// Status 1 answers USING, -1 ERROR FORMAT and -3 NAS LOW CAP. Any other status, or none, gets a
// bad request, and silence gets kJsonError. The logged result is 1 only when the format is done.
TEST_P(Format, AnswersByStatusAndLogsTheResult) {
    set_standin_rules(GetParam().rule);
    CgiResult result = post("/6102", "3");
    if (GetParam().answer.empty())
        EXPECT_TRUE(is_bad_request_answer(result.out)) << result.out;  // nothing to answer
    else
        EXPECT_EQ(result.out, GetParam().answer);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3434, 3485}));
    EXPECT_EQ(sent[0].as<format_disk_msg>().port, 3);
    LogDetail detail = detail_of(expect_disk_log(sent[1], 207, 900, 3));
    EXPECT_EQ(detail.type, 102);
    // 72 bytes: 64 zero bytes, then the port at offset 64 and the result at offset 68.
    ASSERT_EQ(detail.data.size(), 72u);
    EXPECT_EQ(std::vector<uint8_t>(detail.data.begin(), detail.data.begin() + 64),
              std::vector<uint8_t>(64, 0));
    EXPECT_EQ(detail.int32_at(64), 3);
    EXPECT_EQ(detail.int32_at(68), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Format,
    ::testing::Values(FormatCase{"Done", "", text_answer("OK"), 1},
                      FormatCase{"InUse", "3434 int=1\n", text_answer("USING"), -1},
                      FormatCase{"Failed", "3434 int=-1\n", text_answer("ERROR FORMAT"), -1},
                      FormatCase{"TooSmall", "3434 int=-3\n", text_answer("NAS LOW CAP"), -1},
                      FormatCase{"OtherStatus", "3434 int=-2\n", "", -1},
                      FormatCase{"NoStatus", "3434 payload=\n", "", -1},
                      FormatCase{"Silent", "3434 silent\n", json_answer(kJsonError), -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(DisksTest, FormatByGetTakesThePortFromTheQuery) {
    EXPECT_EQ(get("/6102", "36").out, text_answer("ERROR FORMAT"));  // no disk there
    EXPECT_EQ(first_message(daemon_messages_of_type(3434)).as<format_disk_msg>().port, 36);
}

// ---- "/6108", "/6109" ----

TEST_F(DisksTest, RaidModeIsStoredAsZeroOrOne) {
    // Each loop turn first resets the mode to 1, so the stored "0" proves that text to be the
    // cause. Every text other than "1", including empty, is answered OK and stored as 0. No
    // message reaches the daemon.
    EXPECT_EQ(get("/6108").out, text_answer("0"));
    EXPECT_EQ(post("/6109", "1").out, text_answer("OK"));
    EXPECT_EQ(get("/6108").out, text_answer("1"));
    for (const char* text : {"7", "-1", "x", ""}) {
        EXPECT_EQ(post("/6109", text).out, text_answer("OK")) << text;
        EXPECT_EQ(stored_param("raidmode"), "0") << text;
        post("/6109", "1");
    }
    EXPECT_TRUE(daemon_messages().empty());
}

const RequestCase kDiskCases[] = {
    // "/6101": portId 0..35, property 0..1, both required; port 0 has no record to store
    {"SettingsPortZero", "/6101", R"({"portId": 0, "property": 0, "group": 1})", ""},
    {"SettingsPort36", "/6101", R"({"portId": 36, "property": 0, "group": 1})", ""},
    {"SettingsPropertyTwo", "/6101", R"({"portId": 3, "property": 2})", ""},
    {"SettingsNoProperty", "/6101", R"({"portId": 3, "group": 1})", ""},
    {"SettingsNoPort", "/6101", R"({"property": 1})", ""},
    {"SettingsNotJson", "/6101", "portId=3", ""},
    // "/6102": a decimal port 0..36
    {"FormatPort37", "/6102", "37", ""},
    {"FormatNegative", "/6102", "-1", ""},
    {"FormatNotANumber", "/6102", "3a", ""},
    {"FormatEmpty", "/6102", "", ""},
    // "/6103": "OK" for 0..16
    {"ProgressZero", "/6103", "0", text_answer("OK")},
    {"ProgressSixteen", "/6103", " 16\n", text_answer("OK")},
    {"ProgressSeventeen", "/6103", "17", ""},
    {"ProgressNotANumber", "/6103", "x", ""},
};
// These cases reuse the shared RequestCases runner, named by case_name.
INSTANTIATE_TEST_SUITE_P(Disks, RequestCases, ::testing::ValuesIn(kDiskCases), case_name);

}  // namespace
}  // namespace modtest
