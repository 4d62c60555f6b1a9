// RAID arrays: "/6104" creates, "/6105" removes, "/6106" makes or releases a hot spare, "/6107"
// rebuilds. The daemon answers a status; "OK" or "Error"; a silent daemon the text CGI ERROR.
#include <string>
#include <vector>

#include "tests/modules/storage/storage_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Builds a creation body that already holds id 12, enable 1 and level 5. The caller's text is
// spliced in after `"level": 5, `, so it must hold the remaining members with no leading or
// trailing comma.
std::string raid(const std::string& members) {
    return R"({"id": 12, "enable": 1, "level": 5, )" + members + "}";
}

class RaidTest : public ModuleTest {};

TEST_F(RaidTest, CreationSendsTheMemberPortsOfTheMaskBitsInOrder) {
    // The answer is Error here, yet the 3420 message below is still sent, so what this test checks
    // is the request as it reached the daemon.
    EXPECT_EQ(post("/6104", raid(R"("sata_cnt": 3, "sata_port": 5)")).out, text_answer("Error"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3420}));
    create_raid_msg created = sent[0].as<create_raid_msg>();
    EXPECT_EQ(created.id, 12);
    EXPECT_EQ(created.enable, 1);
    EXPECT_EQ(created.level, 5);
    EXPECT_EQ(created.member_count, 3);  // as requested
    // Built from zero so that every unset member slot and any padding compare as zero bytes. Mask
    // 5 names only two ports although the count is 3, so the third slot stays 0.
    create_raid_msg expected{};
    expected.id = 12;
    expected.enable = 1;
    expected.level = 5;
    expected.member_count = 3;
    expected.members[1] = 2;  // bits 0 and 2: ports 0 and 2
    EXPECT_EQ(hex_of(created), hex_of(expected));
}

TEST_F(RaidTest, OnlyTheSixteenLowBitsAreMembers) {
    // 0x7fff8002 keeps 0x8002 in its low 16 bits, which are bits 1 and 15, so the members are
    // ports 1 and 15. The high bits that are set add nothing.
    post("/6104", raid(R"("sata_cnt": 4, "sata_port": )" + std::to_string(0x7fff8002)));
    create_raid_msg created = daemon_messages_of_type(3420).at(0).as<create_raid_msg>();
    EXPECT_EQ(std::vector<int32_t>(created.members, created.members + 16),
              (std::vector<int32_t>{1, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Mask 14 creates array 12. The first removal answers OK and the second Error, yet both send a
// 3421, so a repeated removal still reaches the daemon.
TEST_F(RaidTest, CreatedArrayIsRemovedOnce) {
    ASSERT_EQ(post("/6104", raid(R"("sata_cnt": 3, "sata_port": 14)")).out, text_answer("OK"));
    EXPECT_EQ(post("/6105", "12").out, text_answer("OK"));
    EXPECT_EQ(post("/6105", "12").out, text_answer("Error"));
    std::vector<DaemonMessage> removals = daemon_messages_of_type(3421);
    ASSERT_EQ(removals.size(), 2u);
    remove_raid_msg expected{};
    expected.id = 12;
    EXPECT_EQ(hex_of(removals[0].as<remove_raid_msg>()), hex_of(expected));
}

TEST_F(RaidTest, RemovalAnsweredWithTheDiskReplyTypeCounts) {
    set_standin_rules("3421 reply=8496 int=0\n");
    EXPECT_EQ(post("/6105", "16").out, text_answer("OK"));
}

TEST_F(RaidTest, HotSpareIsMadeOrReleasedByTheFlag) {
    EXPECT_EQ(post("/6106", R"({"port": 3, "hotflag": 1})").out, text_answer("OK"));
    EXPECT_EQ(post("/6106", R"({"port": 3, "hotflag": 0})").out, text_answer("OK"));
    // A hotflag of 5 is neither 0 nor 1, yet it still sends an add (3423), as the type list below
    // shows.
    EXPECT_EQ(post("/6106", R"({"port": 9, "hotflag": 5})").out, text_answer("Error"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3423, 3424, 3423}));
    EXPECT_EQ(sent[0].as<hot_spare_add_msg>().port, 3);
    EXPECT_EQ(sent[1].as<hot_spare_release_msg>().port, 3);
    EXPECT_EQ(sent[2].as<hot_spare_add_msg>().port, 9);
}

TEST_F(RaidTest, RebuildSendsBothPorts) {
    ASSERT_EQ(post("/6104", raid(R"("sata_cnt": 2, "sata_port": 6)")).out, text_answer("OK"));
    EXPECT_EQ(post("/6107", R"({"diskport": 4, "raidport": 12})").out, text_answer("OK"));
    // Only array 12 exists after the creation, so raid port 13 answers Error. Only the first
    // rebuild message is checked.
    EXPECT_EQ(post("/6107", R"({"diskport": 4, "raidport": 13})").out, text_answer("Error"));
    rebuild_raid_msg rebuild = daemon_messages_of_type(3425).at(0).as<rebuild_raid_msg>();
    EXPECT_EQ(rebuild.disk_port, 4);
    EXPECT_EQ(rebuild.raid_port, 12);
}

// CreateIdTen shows that a negative status answers Error. CreateNoStatus shows that a two-byte
// payload answers Error rather than CGI ERROR. RebuildSilent shows that a reply without a payload
// is treated like silence.
const RequestCase kRaidCases[] = {
    // "/6104": id 10..15, every member present, none negative
    {"CreateIdTen", "/6104", R"({"id": 10, "enable": 0, "level": 0, "sata_cnt": 2,
        "sata_port": 3})",
     text_answer("Error"), "3420 int=-1\n"},
    {"CreateIdNine", "/6104", R"({"id": 9, "enable": 1, "level": 0, "sata_cnt": 2,
        "sata_port": 6})",
     ""},
    {"CreateIdSixteen", "/6104", R"({"id": 16, "enable": 1, "level": 0, "sata_cnt": 2,
        "sata_port": 6})",
     ""},
    {"CreateNoEnable", "/6104", R"({"id": 12, "level": 0, "sata_cnt": 2, "sata_port": 6})", ""},
    {"CreateNegativeLevel", "/6104", raid(R"("sata_cnt": 2, "sata_port": 6, "level": -1)"), ""},
    {"CreateNegativeCount", "/6104", raid(R"("sata_cnt": -1, "sata_port": 6)"), ""},
    {"CreateNegativeMask", "/6104", raid(R"("sata_cnt": 2, "sata_port": -6)"), ""},
    {"CreateNoMask", "/6104", raid(R"("sata_cnt": 2)"), ""},
    {"CreateNotJson", "/6104", "id=12", ""},
    {"CreateSilent", "/6104", raid(R"("sata_cnt": 2, "sata_port": 6)"), text_answer("CGI ERROR"),
     "3420 silent\n"},
    {"CreateNoStatus", "/6104", raid(R"("sata_cnt": 2, "sata_port": 6)"), text_answer("Error"),
     "3420 payload=0000\n"},
    // "/6105": a JSON integer 10..16
    {"RemoveNine", "/6105", "9", ""},
    {"RemoveSeventeen", "/6105", "17", ""},
    {"RemoveText", "/6105", R"("12")", ""},
    {"RemoveFraction", "/6105", "12.5", ""},
    {"RemoveNotJson", "/6105", "twelve", ""},
    {"RemoveSilent", "/6105", "10", text_answer("CGI ERROR"), "3421 silent\n"},
    // "/6106", "/6107": bad JSON, a silent daemon
    {"HotSpareNotJson", "/6106", "port=3", ""},
    {"HotSpareSilent", "/6106", R"({"port": 3, "hotflag": 0})", text_answer("CGI ERROR"),
     "3424 silent\n"},
    {"RebuildNotJson", "/6107", "{", ""},
    {"RebuildSilent", "/6107", R"({"diskport": 4, "raidport": 12})", text_answer("CGI ERROR"),
     "3425 nopayload\n"},
};
// Runs each case through the shared RequestCases test, named by case_name.
INSTANTIATE_TEST_SUITE_P(Raid, RequestCases, ::testing::ValuesIn(kRaidCases), case_name);

}  // namespace
}  // namespace modtest
