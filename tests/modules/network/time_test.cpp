// Time settings: "/7000" answers the clock and the stored record, "/7001" stores, answers "OK",
// has the daemon set the clock (1701, then 1711 from the reply) and reports the change.
#include <cstdio>
#include <fstream>
#include <string>

#include "modules/network/network_module.h"
#include "tests/modules/support/module_test.h"

using namespace nvr::network;

namespace modtest {
namespace {

using modtest::PrintTo;

// Sets the clock by hand (`ntpEnable` 0), so 1701 carries the quoted manualTime. Every other
// member is read back in the stored record and in the answer.
const std::string kValidTime =
    R"({"ntpEnable": 0, "dstEnable": 1, "timeZone": "CST-8", "timeZoneName": "Beijing",)"
    R"( "ntpServer": "time.example.org", "syncEnable": 1, "syncInterval": 120, "syncPc": 1,)"
    R"( "manualTime": "2026-12-07 04:36:32"})";

// The base lacks `ntpEnable`, `ntpServer` and `manualTime`, and it ends in a comma. So `members`
// must not be empty and should supply `ntpEnable`.
std::string with_members(const std::string& members) {
    return R"({"dstEnable": 0, "timeZone": "UTC0", "timeZoneName": "UTC", "syncEnable": 0,)"
           R"( "syncInterval": 60, "syncPc": 0, )" +
           members + "}";
}

std::string zeros(size_t count) {
    return std::string(count, '\0');
}

class TimeTest : public ModuleTest {};

// The six date parts and `serverTime` come first, then the eight stored settings.
TEST_F(TimeTest, GetAnswersFifteenKeysClockFirst) {
    CgiResult result = get("/7000");
    EXPECT_EQ(result.exit_status, 0);
    ASSERT_EQ(result.out.substr(0, kJsonHeader.size()), kJsonHeader);
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(keys_of(answer.get()),
              (std::vector<std::string>{"dateYear", "dateMon", "dateDay", "dateHour", "dateMin",
                                        "dateSec", "serverTime", "ntpEnable", "dstEnable",
                                        "timeZone", "timeZoneName", "ntpServer", "syncEnable",
                                        "syncInterval", "syncPc"}));
    // The date parts and serverTime are the same moment.
    std::string server_time = text_member(answer.get(), "serverTime");
    // 19 characters is the "YYYY-MM-DD hh:mm:ss" layout. The offsets below pick year 0..3, month
    // 5..6, day 8..9, hour 11..12, minute 14..15 and second 17..18.
    ASSERT_EQ(server_time.size(), 19u);
    EXPECT_EQ(text_member(answer.get(), "dateYear"), server_time.substr(0, 4));
    EXPECT_EQ(text_member(answer.get(), "dateMon"), server_time.substr(5, 2));
    EXPECT_EQ(text_member(answer.get(), "dateDay"), server_time.substr(8, 2));
    EXPECT_EQ(text_member(answer.get(), "dateHour"), server_time.substr(11, 2));
    EXPECT_EQ(text_member(answer.get(), "dateMin"), server_time.substr(14, 2));
    EXPECT_EQ(text_member(answer.get(), "dateSec"), server_time.substr(17, 2));
}

TEST_F(TimeTest, GetAnswersWhatSetStored) {
    ASSERT_EQ(post("/7001", kValidTime).out, text_answer("OK"));
    JsonPtr answer = parse_json(get("/7000").out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(int_member(answer.get(), "ntpEnable"), 0);
    EXPECT_EQ(int_member(answer.get(), "dstEnable"), 1);
    EXPECT_EQ(text_member(answer.get(), "timeZone"), "CST-8");
    EXPECT_EQ(text_member(answer.get(), "timeZoneName"), "Beijing");
    EXPECT_EQ(text_member(answer.get(), "ntpServer"), "time.example.org");
    EXPECT_EQ(int_member(answer.get(), "syncEnable"), 1);
    EXPECT_EQ(int_member(answer.get(), "syncInterval"), 120);
    EXPECT_EQ(int_member(answer.get(), "syncPc"), 1);
}

// A database that is no longer one is put aside and its last good copy restored: the answer
// holds the settings stored before it broke.
TEST_F(TimeTest, GetAnswersTheRestoredSettingsWhenTheDatabaseBroke) {
    ASSERT_EQ(post("/7001", kValidTime).out, text_answer("OK"));
    // Deletes any good copy left earlier, so the read below writes a fresh one holding
    // `kValidTime`'s settings.
    std::remove((db_path() + ".good").c_str());
    std::string before = get("/7000").out;  // the first use copies the good state
    // Truncates the database file and writes plain text over it, so the next read must use the
    // good copy.
    std::ofstream(db_path(), std::ios::trunc) << "this is not a database file, not at all....";
    JsonPtr answer = parse_json(get("/7000").out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    // The restored answer still has all 15 keys.
    EXPECT_EQ(keys_of(answer.get()).size(), 15u);
    JsonPtr stored_answer = parse_json(before.substr(kJsonHeader.size()));
    ASSERT_TRUE(stored_answer);
    for (const char* key : {"ntpEnable", "dstEnable", "syncEnable", "syncInterval", "syncPc"}) {
        EXPECT_EQ(int_member(answer.get(), key), int_member(stored_answer.get(), key)) << key;
    }
    for (const char* key : {"timeZone", "timeZoneName", "ntpServer"}) {
        EXPECT_EQ(text_member(answer.get(), key), text_member(stored_answer.get(), key)) << key;
    }
}

TEST_F(TimeTest, SetStoresAnswersOkSetsTheClockThenReports) {
    // The cookie's userName is the user named in the log record checked below.
    CgiResult result = post("/7001", kValidTime, "lang=en; userName=operator; sid=1");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, text_answer("OK"));

    JsonPtr stored = stored_time();
    // The record is stored with snake_case keys, and `manualTime` is not among them.
    EXPECT_EQ(json_object_to_json_string(stored.get()),
              json_c_text(R"({"ntp_enable": 0, "dst_enable": 1, "time_zone": "CST-8",
                  "time_zone_name": "Beijing", "ntp_server": "time.example.org", "sync_enable": 1,
                  "sync_interval": 120, "sync_pc": 1})"));

    std::vector<DaemonMessage> sent = sent_messages();
    // 1711 goes out only after 1701's reply, and its payload is empty. The log record comes last.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1701, 1711, 3485}));
    // 19 characters plus 2 quotes make 21 bytes, and 11 NULs fill the 32-byte payload.
    EXPECT_EQ(std::string(sent[0].payload.begin(), sent[0].payload.end()),
              "\"2026-12-07 04:36:32\"" + zeros(11));
    EXPECT_TRUE(sent[1].payload.empty());
    // No user is defaulted here: it comes from the cookie.
    expect_log_record(sent[2], 225, 900, "operator");
}

// `members` completes `with_members`, and `payload` is the exact bytes expected.
struct PayloadCase {
    const char* name;
    std::string members;
    std::string payload;  // the 32 bytes of message 1701
};

class TimePayload : public ModuleTest, public ::testing::WithParamInterface<PayloadCase> {};

TEST_P(TimePayload, CarriesTheQuotedManualTimeOnlyWhenSetByHand) {
    ASSERT_EQ(post("/7001", with_members(GetParam().members)).out, text_answer("OK"));
    std::vector<DaemonMessage> sent = daemon_messages_of_type(1701);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::string(sent[0].payload.begin(), sent[0].payload.end()), GetParam().payload);
}

// "Manual" and "FailoverOne" send the quoted time. A `failoverMode` of 2, given as a number or as
// text, sends 32 NULs, and so does "Ntp". In "LongCut", the opening quote plus 30 characters fill
// 31 bytes, and the last byte is NUL. "TwentyNine" fits both quotes: 29 + 2 = 31, plus one NUL.
// "Absent" quotes "(null)": 8 bytes plus 24 NULs.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimePayload,
    ::testing::Values(
        PayloadCase{"Manual", R"("ntpEnable": 0, "manualTime": "2026-12-07 04:36:32")",
                    "\"2026-12-07 04:36:32\"" + zeros(11)},
        PayloadCase{"FailoverTwo",
                    R"("ntpEnable": 0, "failoverMode": 2, "manualTime": "2026-12-07 04:36:32")",
                    zeros(32)},
        PayloadCase{"FailoverTwoAsText",
                    R"("ntpEnable": 0, "failoverMode": "2", "manualTime": "2026-12-07 04:36:32")",
                    zeros(32)},
        PayloadCase{"FailoverOne",
                    R"("ntpEnable": 0, "failoverMode": 1, "manualTime": "2026-12-07 04:36:32")",
                    "\"2026-12-07 04:36:32\"" + zeros(11)},
        PayloadCase{"Ntp", R"("ntpEnable": 1, "manualTime": "2026-12-07 04:36:32")", zeros(32)},
        // 30 characters and more: cut to 31 with the quotes, the closing one is lost
        PayloadCase{"LongCut",
                    R"("ntpEnable": 0, "manualTime": "0123456789012345678901234567890123456789")",
                    "\"012345678901234567890123456789" + zeros(1)},
        PayloadCase{"TwentyNine",
                    R"("ntpEnable": 0, "manualTime": "01234567890123456789012345678")",
                    "\"01234567890123456789012345678\"" + zeros(1)},
        PayloadCase{"Absent", R"("ntpEnable": 0)", "\"(null)\"" + zeros(24)}),
    [](const auto& info) { return info.param.name; });

// `key` names a stored snake_case member, and `stored` is its expected text.
struct StoredCase {
    const char* name;
    std::string request;
    const char* key;
    std::string stored;
};

class TimeStored : public ModuleTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(TimeStored, TextsAreCutToTheirFieldsAndAbsentOnesRenderNull) {
    ASSERT_EQ(post("/7001", GetParam().request).out, text_answer("OK"));
    EXPECT_EQ(text_member(stored_time().get(), GetParam().key), GetParam().stored);
}

// `time_zone` and `time_zone_name` are cut to 31 characters, and `ntp_server` to 63. A missing
// `ntpServer` is stored as "(null)".
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeStored,
    ::testing::Values(
        StoredCase{"NoNtpServer", with_members(R"("ntpEnable": 1)"), "ntp_server", "(null)"},
        StoredCase{
            "LongTimeZone",
            R"({"ntpEnable": 1, "dstEnable": 0, "timeZone": ")" + std::string(40, 'z') +
                R"(", "timeZoneName": "n", "syncEnable": 0, "syncInterval": 0, "syncPc": 0})",
            "time_zone", std::string(31, 'z')},
        StoredCase{"LongZoneName",
                   R"({"ntpEnable": 1, "dstEnable": 0, "timeZone": "t", "timeZoneName": ")" +
                       std::string(33, 'n') +
                       R"(", "syncEnable": 0, "syncInterval": 0, "syncPc": 0})",
                   "time_zone_name", std::string(31, 'n')},
        StoredCase{"LongNtpServer",
                   with_members(R"("ntpEnable": 1, "ntpServer": ")" + std::string(70, 's') + "\""),
                   "ntp_server", std::string(63, 's')}),
    [](const auto& info) { return info.param.name; });

// Digit texts are stored as numbers: "600" becomes 600.
TEST_F(TimeTest, IntegersGivenAsDigitTextsAreAccepted) {
    std::string request =
        R"({"ntpEnable": "1", "dstEnable": "0", "timeZone": "UTC0", "timeZoneName": "UTC",)"
        R"( "syncEnable": "1", "syncInterval": "600", "syncPc": "0"})";
    ASSERT_EQ(post("/7001", request).out, text_answer("OK"));
    JsonPtr stored = stored_time();
    EXPECT_EQ(int_member(stored.get(), "ntp_enable"), 1);
    EXPECT_EQ(int_member(stored.get(), "sync_interval"), 600);
}

// Refused requests: no answer, nothing stored, nothing sent.
const RequestCase kRefusedTimeChanges[] = {
    {"NtpTwo", "/7001", with_members(R"("ntpEnable": 2)"), ""},
    {"NtpTwoAsText", "/7001", with_members(R"("ntpEnable": "2")"), ""},
    {"NtpMinusOne", "/7001", with_members(R"("ntpEnable": -1)"), ""},
    {"NtpAbsent", "/7001", with_members(R"("ntpServer": "x")"), ""},
    {"DstTwo", "/7001", R"({"ntpEnable": 1, "dstEnable": 2, "timeZone": "t",
        "timeZoneName": "n", "syncEnable": 0, "syncInterval": 0, "syncPc": 0})",
     ""},
    {"NoSyncPc", "/7001", R"({"ntpEnable": 1, "dstEnable": 0, "timeZone": "t",
        "timeZoneName": "n", "syncEnable": 0, "syncInterval": 0})",
     ""},
    {"NullTimeZone", "/7001", R"({"ntpEnable": 1, "dstEnable": 0, "timeZone": null,
        "timeZoneName": "n", "syncEnable": 0, "syncInterval": 0, "syncPc": 0})",
     ""},
    {"NotJson", "/7001", "ntpEnable=1", ""},
    {"Empty", "/7001", "", ""},
    {"Truncated", "/7001", with_members(R"("ntpEnable": 1)").substr(0, 40), ""},
};
// "NtpTwoAsText" shows that digit text gets the same range check as a number. "Truncated" cuts the
// request at 40 characters, so it is not whole JSON. "Empty" sends no body at all.
INSTANTIATE_TEST_SUITE_P(Time, RequestCases, ::testing::ValuesIn(kRefusedTimeChanges), case_name);

struct SilentCase {
    const char* name;
    const char* rule;
};

class TimeDaemonSilent : public ModuleTest, public ::testing::WithParamInterface<SilentCase> {};

// When 1701 gets no reply, or a reply without payload, 1711 is not sent. The answer is "OK"
// followed by the JSON error, yet the settings stay stored and the log record is still sent.
TEST_P(TimeDaemonSilent, AppendsTheJsonErrorAfterOkAndStillReports) {
    set_standin_rules(GetParam().rule);
    CgiResult result = post("/7001", kValidTime);
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, text_answer("OK") + json_answer(kJsonError));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1701, 3485}));
    expect_log_record(sent[1], 225, 900, "admin");
    EXPECT_EQ(int_member(stored_time().get(), "sync_interval"), 120);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeDaemonSilent,
                         ::testing::Values(SilentCase{"Silent", "1701 silent\n"},
                                           SilentCase{"ReplyWithoutPayload", "1701 nopayload\n"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TimeTest, SetByGetWithEncodedQuotes) {
    // The quotes are percent-encoded as %22. The set must decode them before parsing the JSON.
    std::string query =
        "{%22ntpEnable%22:1,%22dstEnable%22:0,%22timeZone%22:%22GMT-1%22,"
        "%22timeZoneName%22:%22Lagos%22,%22syncEnable%22:0,%22syncInterval%22:300,"
        "%22syncPc%22:0}";
    CgiResult result = get("/7001", query);
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(text_member(stored_time().get(), "time_zone"), "GMT-1");
    // Going by GET sends the same messages, in the same order, as the POST set.
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1701, 1711, 3485}));
}

// The nine listed minute counts map to codes 0..8 and back. A count not in the list, such as 61 or
// 0, maps to code 4. A code outside 0..8 maps to 1440 minutes, which is code 4's count.
TEST(SyncInterval, MinutesAndCodesMapBothWaysWithDefaults) {
    const int minutes[] = {60, 120, 300, 600, 1440, 2880, 7200, 14400, 43200};
    for (int code = 0; code < 9; ++code) {
        EXPECT_EQ(sync_interval_to_code(minutes[code]), code);
        EXPECT_EQ(sync_code_to_interval(code), minutes[code]);
    }
    EXPECT_EQ(sync_interval_to_code(61), 4);
    EXPECT_EQ(sync_interval_to_code(0), 4);
    EXPECT_EQ(sync_code_to_interval(9), 1440);
    EXPECT_EQ(sync_code_to_interval(-1), 1440);
}

}  // namespace
}  // namespace modtest
