// Quotas and storage groups: "/6208" answers the daemon's quota table with the groups and each
// disk's group, "/6209" sets the quotas, "/6210" switches the groups and changes their channels.
#include <string>
#include <vector>

#include "tests/modules/storage/storage_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Quota and group routes run against the shared module fixture with no extra state.
class QuotasTest : public ModuleTest {};

// Joins count quoted copies of text with ", " and no brackets. For example, texts(2, "") gives
// "\"\", \"\"".
std::string texts(int count, const std::string& text) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i > 0 ? ", \"" : "\"") + text + "\"";
    return list;
}

// zeros(3) gives "0, 0, 0", ready to be spliced into a JSON array.
std::string zeros(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += i > 0 ? ", 0" : "0";
    return list;
}

// ---- "/6208" ----

TEST_F(QuotasTest, AnswersTheQuotasGroupsAndDiskGroups) {
    // Group 0 and group 15 get channel texts, disks 1 and 36 are enabled, and disk 5 is disabled.
    db(R"(put disk_group 0 {"channels": "1100"})"
       "\n"
       R"(put disk_group 15 {"channels": "0001"})"
       "\n"
       R"(put disk {"id": 1, "enable": 1, "group": 2})"
       "\n"
       R"(put disk {"id": 36, "enable": 1, "group": 0})"
       "\n"
       R"(put disk {"id": 5, "enable": 0, "group": 4})"
       "\n"
       "set-param max_cameras 16\n"
       "set-param group_mode 1\n");
    CgiResult result = get("/6208");
    // "disk" has 36 slots, each holding the group plus one. Disk 1 in group 2 gives 3, disk 36 in
    // group 0 gives 1, and disabled disk 5 gives 0, like the disks with no record.
    std::string disks = "3, " + zeros(34) + ", 1";
    // "channel" always has 16 texts, one per group, and groups without a stored text show "".
    EXPECT_EQ(result.out,
              json_answer(json_c_text(R"({"enable": 0, "quota_array": [], "channel": ["1100", )" +
                                      texts(14, "") + R"(, "0001"], "disk": [)" + disks +
                                      R"(], "max_chan": 16, "group_enable": 1})")));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3529}));
}

// A quota reply: enable, the count, then the entries given (channel i, quotas 10i and i).
std::string quota_reply(int32_t count, int entries, std::size_t extra_bytes = 0) {
    // Each entry is quota_state{i, 10i, i, 5i, 0}. The answer shows 10i as video_quota, i as
    // picture_quota, 5i as video_used and 0 as picture_used, as the check on entry 1 confirms.
    std::string hex = hex_of(int32_t{1}) + hex_of(count);
    for (int i = 0; i < entries; ++i) hex += hex_of(quota_state{i, 10 * i, i, 5 * i, 0});
    return reply_rule(3529, hex + std::string(extra_bytes * 2, '0'));
}

struct QuotaReplyCase {
    const char* name;
    std::string rule;
    std::size_t listed;
};

class QuotaReply : public QuotasTest, public ::testing::WithParamInterface<QuotaReplyCase> {};

// As with search, the listed count is the smallest of the reply's count, the whole entries present
// and 64, and a negative count gives none.
TEST_P(QuotaReply, ListsOnlyWholeEntriesTheCountNamesWithinTheTable) {
    set_standin_rules(GetParam().rule);
    JsonPtr answer = json_body(get("/6208"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(int_member(answer.get(), "enable"), 1);
    json_object* quotas = member(answer.get(), "quota_array");
    ASSERT_EQ(json_object_array_length(quotas), GetParam().listed);
    if (GetParam().listed > 1) {
        EXPECT_EQ(json_object_to_json_string(json_object_array_get_idx(quotas, 1)),
                  json_c_text(R"({"channel": 1, "video_used": 5, "video_quota": 10,
                      "picture_used": 0, "picture_quota": 1})"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotaReply,
    ::testing::Values(QuotaReplyCase{"AsCounted", quota_reply(3, 3), 3},
                      QuotaReplyCase{"CountBeyondTheEntries", quota_reply(5, 2, 12), 2},
                      QuotaReplyCase{"CountBeyondTheTable", quota_reply(1000, 70), 64},
                      QuotaReplyCase{"NegativeCount", quota_reply(-2, 2), 0}),
    [](const auto& info) { return info.param.name; });

// ---- "/6209" ----

TEST_F(QuotasTest, SetSendsTheEntriesWithAChannelInOrder) {
    // Channel 64 and a missing channel are dropped, and channels 0 and 5 are packed into the first
    // two slots in request order.
    CgiResult result = post("/6209", R"({"enable": 1, "quota_array": [
        {"channel": 0, "video_quota": 100, "picture_quota": 10},
        {"channel": 64, "video_quota": 1, "picture_quota": 1},
        {"video_quota": 2},
        {"channel": 5, "video_quota": 50, "picture_quota": 5}]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    // The whole message is compared as hex, so every unused slot and gap must be zero.
    quota_set_msg expected{};
    expected.enable = 1;
    expected.entries[0] = quota_setting{0, {}, 100, 10, {}};
    expected.entries[1] = quota_setting{5, {}, 50, 5, {}};
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3530}));
    EXPECT_EQ(hex_of(sent[0].as<quota_set_msg>()), hex_of(expected));

    // The daemon then reports use as a quarter of each quota, rounded down: 100 gives 25, 10 gives
    // 2, 50 gives 12 and 5 gives 1.
    JsonPtr answer = json_body(get("/6208"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(json_object_to_json_string(member(answer.get(), "quota_array")),
              json_c_text(R"([{"channel": 0, "video_used": 25, "video_quota": 100,
                  "picture_used": 2, "picture_quota": 10}, {"channel": 5, "video_used": 12,
                  "video_quota": 50, "picture_used": 1, "picture_quota": 5}])"));
}

TEST_F(QuotasTest, SetTakesAtMost64Entries) {
    std::string entries;
    // Seventy entries repeat channels 0 to 5 after channel 63. Slot 63 holds channel 63 with quota
    // 64, so the six extra entries are dropped.
    for (int i = 0; i < 70; ++i) {
        entries += (i > 0 ? ", " : "") + std::string(R"({"channel": )") + std::to_string(i % 64) +
                   R"(, "video_quota": )" + std::to_string(i + 1) + "}";
    }
    post("/6209", R"({"enable": 0, "quota_array": [)" + entries + "]}");
    quota_set_msg sent = daemon_messages_of_type(3530).at(0).as<quota_set_msg>();
    EXPECT_EQ(sent.entries[63].channel, 63);
    EXPECT_EQ(sent.entries[63].video_quota, 64);
}

// ---- "/6210" ----

TEST_F(QuotasTest, GroupsOffSetsTheModeAndTellsOnlyThat) {
    db("set-param group_mode 1\n");
    // Turning groups off stores "0" and sends only the mode message, and the channel list is
    // ignored.
    EXPECT_EQ(post("/6210", R"({"group_enable": 0, "channel": ["1"]})").out, text_answer("OK"));
    EXPECT_EQ(stored_param("group_mode"), "0");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3442}));
    EXPECT_EQ(sent[0].as<group_mode_msg>().mode, 0);
}

TEST_F(QuotasTest, GroupsOnMovesEachGroupFromItsStoredChannels) {
    db(R"(put disk_group 1 {"channels": "1111"})"
       "\n");
    EXPECT_EQ(post("/6210", R"({"group_enable": 1, "channel": ["10", "0011"]})").out,
              text_answer("OK"));
    EXPECT_EQ(stored_param("group_mode"), "1");
    std::vector<DaemonMessage> sent = sent_messages();
    // After the mode message, each channel text gets one group message, numbered from 0, and then
    // one 1307 message with an empty payload.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3442, 3436, 3436, 1307}));
    EXPECT_EQ(sent[0].as<group_mode_msg>().mode, 1);
    group_channels_msg second = sent[2].as<group_channels_msg>();
    EXPECT_EQ(second.group, 1);
    EXPECT_STREQ(second.channels, "0011");
    // The group message pairs the new text with the group's stored text. Group 1 had "1111".
    EXPECT_STREQ(second.stored_channels, "1111");
    EXPECT_TRUE(sent[3].payload.empty());

    // The daemon stored the new channels.
    JsonPtr answer = json_body(get("/6208"));
    ASSERT_TRUE(answer);
    json_object* channels = member(answer.get(), "channel");
    EXPECT_STREQ(json_object_get_string(json_object_array_get_idx(channels, 1)), "0011");
}

TEST_F(QuotasTest, GroupsAlreadyOnAreNotSwitchedAgain) {
    db("set-param group_mode 1\n");
    // group_enable 2 while the stored mode is 1 neither stores a mode nor sends one. With an empty
    // list, only 1307 is sent.
    post("/6210", R"({"group_enable": 2, "channel": []})");
    EXPECT_EQ(stored_param("group_mode"), "1");
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1307}));
}

TEST_F(QuotasTest, GroupsStopAtTheSixteenStored) {
    // Twenty texts give only 16 group messages, for groups 0 to 15.
    post("/6210", R"({"group_enable": 1, "channel": [)" + texts(20, "01") + "]}");
    std::vector<DaemonMessage> changes = daemon_messages_of_type(3436);
    ASSERT_EQ(changes.size(), 16u);
    EXPECT_EQ(changes[15].as<group_channels_msg>().group, 15);
}

TEST_F(QuotasTest, GroupTextsAreCutToSixtyFourChannels) {
    post("/6210",
         R"({"group_enable": 1, "channel": [")" + std::string(70, '1') + R"(", 7, null]})");
    std::vector<DaemonMessage> changes = daemon_messages_of_type(3436);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(std::string(changes[0].as<group_channels_msg>().channels), std::string(64, '1'));
    EXPECT_STREQ(changes[1].as<group_channels_msg>().channels, "7");
    EXPECT_STREQ(changes[2].as<group_channels_msg>().channels, "(null)");
}

const RequestCase kQuotaCases[] = {
    {"GetSilent", "/6208", "", json_answer(kJsonError), "3529 silent\n"},
    {"GetOneWord", "/6208", "", json_answer(kJsonError), "3529 int=1\n"},
    {"SetNoEnable", "/6209", R"({"quota_array": []})", ""},
    {"SetNotJson", "/6209", "enable=1", ""},
    {"SetRefused", "/6209", R"({"enable": 1})", text_answer("Error"), "3530 int=2\n"},
    {"SetSilent", "/6209", R"({"enable": 1})", text_answer("CGI ERROR"), "3530 silent\n"},
    {"GroupsNotJson", "/6210", "group_enable=0", ""},
};
INSTANTIATE_TEST_SUITE_P(Quotas, RequestCases, ::testing::ValuesIn(kQuotaCases), case_name);

}  // namespace
}  // namespace modtest
