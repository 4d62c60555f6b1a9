// Recording schedules: one channel's schedule in the page's day objects, one schedule copied to
// a list of channels with their recording mode; the masks told to the daemon and the channel the
// log record names.
#include <climits>
#include <string>

#include "core/messages/record_messages.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Tests the recording-schedule endpoints through the ModuleTest harness: "/6040" answers one
// channel's schedule and "/6041" copies one posted schedule, with a recording mode, to a list of
// channels. Each test posts or gets through the harness, parses the JSON answer with json-c, and
// then checks the stored result by reading it back through "/6040" and "/6042". It also checks the
// daemon messages from sent_messages(). The fixture's helpers flatten a day or a plan of a parsed
// answer into a short "a|b|c" text, so one string comparison covers every field of that slot. The
// parameterized suites reuse the fixture to vary channel lists and to post bodies the endpoint
// must refuse.
class RecordScheduleTest : public ModuleTest {
  protected:
    // Gets "/6040" with the channel number as the request text and strips the JSON header before
    // parsing. EXPECT rather than ASSERT is used here, so a bad answer still returns a possibly
    // null pointer, and the caller's member reads then fail in turn.
    JsonPtr schedule_of(int channel) {
        CgiResult result = get("/6040", std::to_string(channel));
        EXPECT_EQ(result.out.substr(0, kJsonHeader.size()), kJsonHeader);
        JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
        EXPECT_TRUE(answer);
        return answer;
    }
    // The plan of a day as "start|end|action"; the day as "enable|action|plans".
    std::string plan(json_object* answer, int day, int plan) {
        // Walks schedule[day].plans[plan] of the answer. For example, the stored plan
        // {"startTime": "08:00", "endTime": "12:00", "actionType": 1} reads as "08:00|12:00|1",
        // and an untouched slot reads as "||0".
        json_object* plans = json_object_object_get(day_of(answer, day), "plans");
        json_object* p = json_object_array_get_idx(plans, plan);
        return text_member(p, "startTime") + "|" + text_member(p, "endTime") + "|" +
               std::to_string(int_member(p, "actionType"));
    }
    // For example, "1|2|48" is a day with whole-day recording enabled, whole-day action 2 and 48
    // plan slots in its list.
    std::string day(json_object* answer, int day) {
        json_object* d = day_of(answer, day);
        return std::to_string(int_member(d, "wholedayEnable")) + "|" +
               std::to_string(int_member(d, "wholedayActionType")) + "|" +
               std::to_string(json_object_array_length(json_object_object_get(d, "plans")));
    }
    // Static because it only indexes the answer's "schedule" array and needs no fixture state.
    static json_object* day_of(json_object* answer, int day) {
        return json_object_array_get_idx(json_object_object_get(answer, "schedule"), day);
    }
};

// Wraps comma-separated text into a JSON array text; ids("") gives "[]", which the empty-list case
// uses.
std::string ids(const std::string& list) {
    return "[" + list + "]";
}

// A "/6041" request: the channels, the mode, the schedule member's text.
std::string set_request(int cnt, const std::string& chnid, int mode, const std::string& days) {
    // chnid and days are pasted in as raw JSON text, so callers can pass a non-array or a
    // malformed schedule. Only cnt and mode are formatted as numbers here.
    return R"({"cnt": )" + std::to_string(cnt) + R"(, "chnid": )" + chnid +
           R"(, "recordplanmode": )" + std::to_string(mode) + R"(, "schedule": )" + days + "}";
}

// Two posted days. Day 0 is whole-day enabled with action 2 and no plans. Day 1 has two plans
// written as [start, end, action] arrays, whereas "/6040" answers each plan as an object with
// named members.
const std::string kWorkdays =
    R"([{"wholedayEnable": 1, "wholedayActionType": 2, "plans": []},)"
    R"( {"wholedayEnable": 0, "plans": [["08:00", "12:00", 1], ["13:00", "18:00", 3]]}])";

// A schedule of one day with one plan.
std::string one_plan(const std::string& start, const std::string& end) {
    // Builds a single day holding a single plan with action 1, so the refused cases can vary only
    // the two times.
    return R"([{"wholedayEnable": 0, "plans": [[")" + start + R"(", ")" + end + R"(", 1]]}])";
}

// A channel never written answers 8 days, each with 48 empty plan objects. The expected answer
// text is built by repetition and compared only after json_c_text and json_answer.
TEST_F(RecordScheduleTest, NewDeviceAnswersEightDaysOf48EmptyPlans) {
    std::string empty_plan = R"({"startTime": "", "endTime": "", "actionType": 0})";
    std::string plans = empty_plan;
    // Starts at 1 because the string already holds one element: 1 + 47 = 48 plans, and likewise 1
    // + 7 = 8 days below.
    for (int p = 1; p < 48; ++p) plans += ", " + empty_plan;
    std::string day = R"({"wholedayEnable": 0, "wholedayActionType": 0, "plans": [)" + plans + "]}";
    std::string days = day;
    for (int d = 1; d < 8; ++d) days += ", " + day;
    EXPECT_EQ(get("/6040", "17").out,
              json_answer(json_c_text(R"({"id": 17, "schedule": [)" + days + "]}")));
}

TEST_F(RecordScheduleTest, SetCopiesTheScheduleAndChangedModesThenTellsAndLogs) {
    // Channel 3 already has mode 1, the mode the request asks for, so channel 3 must show up in
    // the schedule mask but not in the mode mask.
    db(R"(put record 3 {"mode": 1})"
       "\n");
    CgiResult result = post("/6041", set_request(3, ids("3, 31, 32"), 1, kWorkdays));
    EXPECT_EQ(result.out, text_answer("OK"));

    std::vector<DaemonMessage> sent = sent_messages();
    // The mode-mask message comes first, then the schedule mask, then a log record; the ASSERT
    // stops the test before any out-of-range index into sent.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1413, 1411, 3485}));
    // Only channels 31 and 32 change mode: uint64_t{3} << 31 sets bits 31 and 32.
    EXPECT_EQ(sent[0].as<record_mode_mask_changed_msg>().channels, uint64_t{3} << 31);
    // Every listed channel got the schedule, so bit 3 joins bits 31 and 32.
    EXPECT_EQ(sent[1].as<record_schedule_changed_msg>().channels,
              (uint64_t{3} << 31) | (uint64_t{1} << 3));
    cgi_log_info record = sent[2].log_record();
    EXPECT_EQ(record.sub_type, 204);
    EXPECT_EQ(record.param_type, 907);
    // The log names the last channel in the list plus one: 32 + 1 = 33. The mask cases below
    // follow the same rule.
    EXPECT_EQ(record.channel, 33);

    // Each listed channel answers its own id and the copied days: day 0's whole-day flags with all
    // 48 slots still listed, day 1's two plans and then an empty third slot, and day 7 left at its
    // defaults.
    for (int channel : {3, 31, 32}) {
        JsonPtr answer = schedule_of(channel);
        EXPECT_EQ(int_member(answer.get(), "id"), channel);
        EXPECT_EQ(day(answer.get(), 0), "1|2|48");
        EXPECT_EQ(plan(answer.get(), 1, 0), "08:00|12:00|1");
        EXPECT_EQ(plan(answer.get(), 1, 1), "13:00|18:00|3");
        EXPECT_EQ(plan(answer.get(), 1, 2), "||0");
        EXPECT_EQ(day(answer.get(), 7), "0|0|48");
    }
    // Channel 30 was not in the list, so its day 1 keeps the empty first slot.
    EXPECT_EQ(plan(schedule_of(30).get(), 1, 0), "||0");
    // "/6042" lists one record per channel, indexed by channel number.
    JsonPtr modes = parse_json(get("/6042").out.substr(kJsonHeader.size()));
    json_object* records = json_object_object_get(modes.get(), "records");
    for (int channel : {3, 31}) {
        EXPECT_EQ(int_member(json_object_array_get_idx(records, channel), "mode"), 1);
    }
    // The unlisted channel 30 keeps mode 0.
    EXPECT_EQ(int_member(json_object_array_get_idx(records, 30), "mode"), 0);
}

// One batch of channels: the count and list to post, the expected mask for both daemon messages,
// and the channel the log record must carry.
struct MaskCase {
    const char* name;
    int cnt;
    std::string chnid;
    uint64_t mask;
    int32_t log_channel;
};

class RecordScheduleMasks : public RecordScheduleTest,
                            public ::testing::WithParamInterface<MaskCase> {};

// Posts mode 2 with kWorkdays. Every case must still produce all three messages, even when no bit
// is set.
TEST_P(RecordScheduleMasks, ChannelsReadAsABatchListAndTheLastOneIsLogged) {
    ASSERT_EQ(post("/6041", set_request(GetParam().cnt, GetParam().chnid, 2, kWorkdays)).out,
              text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1413, 1411, 3485}));
    // every mode was 0: each channel also changed its mode
    EXPECT_EQ(sent[0].as<record_mode_mask_changed_msg>().channels, GetParam().mask);
    EXPECT_EQ(sent[1].as<record_schedule_changed_msg>().channels, GetParam().mask);
    // The log channel is the last entry read plus one, wrapping at INT_MAX, and it is logged even
    // when that channel set no bit.
    EXPECT_EQ(sent[2].log_record().channel, GetParam().log_channel);
}

// Builds 100 entries cycling 0 to 9. Only the first 64 are read, so the mask is 0x3ff (bits 0 to
// 9), and entry 63 holds 3, giving log channel 3 + 1 = 4.
std::string hundred_entries() {
    std::string list;
    for (int i = 0; i < 100; ++i) list += (i ? ", " : "") + std::to_string(i % 10);
    return "[" + list + "]";
}

// Worked cases. Channels 0 and 63 give bits 0 and 63 and log 63 + 1 = 64. A count of 4 over a list
// of one reads the missing entries as channel 0, adding bit 0, and logs 0 + 1 = 1. An empty list
// and count set nothing and still log 1. Channel 64 sets no bit but logs 65. -1 sets nothing and
// logs 0. 2147483647 + 1 wraps to INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordScheduleMasks,
    ::testing::Values(
        MaskCase{"Bits0And63", 2, ids("0, 63"), (uint64_t{1} << 63) | 1, 64},
        MaskCase{"Bits31And32", 2, ids("32, 31"), uint64_t{3} << 31, 32},
        MaskCase{"CountBeyondTheListSelectsChannel0", 4, ids("5"), (uint64_t{1} << 5) | 1, 1},
        MaskCase{"EmptyListAndCount", 0, ids(""), 0, 1},
        MaskCase{"OutsideChannelsSkippedButLogged", 2, ids("7, 64"), uint64_t{1} << 7, 65},
        MaskCase{"NegativeLastChannel", 1, ids("-1"), 0, 0},
        MaskCase{"LargestIdWrapsInTheLog", 1, ids("2147483647"), 0, INT_MIN},
        MaskCase{"RepeatedChannelsBeyond64Entries", 100, hundred_entries(), 0x3ff, 4}),
    [](const auto& info) { return info.param.name; });

// Record 9 already holds mode 2, so the mode mask is empty while the schedule mask still has bit 9
// and the schedule is stored.
TEST_F(RecordScheduleTest, ModeAlreadyStoredIsCopiedButNotChanged) {
    db(R"(put record 9 {"mode": 2})"
       "\n");
    ASSERT_EQ(post("/6041", set_request(1, ids("9"), 2, kWorkdays)).out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1413, 1411, 3485}));
    EXPECT_EQ(sent[0].as<record_mode_mask_changed_msg>().channels, 0u);
    EXPECT_EQ(sent[1].as<record_schedule_changed_msg>().channels, uint64_t{1} << 9);
    EXPECT_EQ(plan(schedule_of(9).get(), 1, 0), "08:00|12:00|1");
}

TEST_F(RecordScheduleTest, MalformedDaysAndPlansAreReadAsFarAsTheyGo) {
    // Builds 49 plans for one day, one more than the 48 slots a day holds.
    std::string forty_nine;
    for (int p = 0; p < 49; ++p)
        forty_nine += (p ? ", " : "") + std::string(R"(["06:00", "07:00", 1])");
    // Malformed input: bad plan entries in day 0, a number in place of day 1, a non-array "plans"
    // in day 2, an over-long plan list in day 3, and nothing for days 4 to 7.
    std::string days =
        R"([{"wholedayEnable": 0, "wholedayActionType": 5, "plans": [["08:00", "09:00", 1],)"
        R"( {"x": 1}, ["", ""], 7, ["12:00", "24:00", "3"], null, ["0:00", "1:30"]]},)"
        R"( 5,)"
        R"( {"wholedayEnable": 1, "wholedayActionType": 4, "plans": "none"},)"
        R"( {"plans": [)" +
        forty_nine + "]}]";
    // The post is still answered "OK"; every check below is of what was stored, read back through
    // "/6040".
    ASSERT_EQ(post("/6041", set_request(1, ids("2"), 0, days)).out, text_answer("OK"));
    JsonPtr answer = schedule_of(2);
    EXPECT_EQ(day(answer.get(), 0), "0|0|48");  // no whole-day action without whole-day enable
    EXPECT_EQ(plan(answer.get(), 0, 0), "08:00|09:00|1");
    EXPECT_EQ(plan(answer.get(), 0, 1), "||0");  // a plan that is not an array
    EXPECT_EQ(plan(answer.get(), 0, 2), "||0");  // a plan not set
    EXPECT_EQ(plan(answer.get(), 0, 3), "||0");  // a number
    // The action type given as the text "3" is still stored as 3.
    EXPECT_EQ(plan(answer.get(), 0, 4), "12:00|24:00|3");
    EXPECT_EQ(plan(answer.get(), 0, 5), "||0");          // a null plan
    EXPECT_EQ(plan(answer.get(), 0, 6), "0:00|1:30|0");  // no action type
    EXPECT_EQ(day(answer.get(), 1), "0|0|48");           // a day that is not an object
    EXPECT_EQ(plan(answer.get(), 1, 0), "||0");
    // Day 2 keeps its whole-day flags, but its "plans" value is not an array, so no slot is
    // filled.
    EXPECT_EQ(day(answer.get(), 2), "1|4|48");
    EXPECT_EQ(plan(answer.get(), 2, 0), "||0");
    EXPECT_EQ(plan(answer.get(), 3, 47), "06:00|07:00|1");  // 48 of 49 plans
    EXPECT_EQ(plan(answer.get(), 4, 0), "||0");             // days past the list
}

// Each case gives a name, path, request text and expected output, which is empty for every refusal
// here. WholeDay shows that "24:00" is accepted as an end time, while "24:01", minutes of 60,
// seconds, text and numbers are refused.
const RequestCase kRefusedSchedules[] = {
    {"NoCount", "/6041", R"({"chnid": [1], "recordplanmode": 1, "schedule": []})", ""},
    {"NoSchedule", "/6041", R"({"cnt": 1, "chnid": [1], "recordplanmode": 1})", ""},
    {"ScheduleNotAList", "/6041", R"({"cnt": 1, "chnid": [1], "schedule": {"0": {}}})", ""},
    {"NullSchedule", "/6041", R"({"cnt": 1, "chnid": [1], "schedule": null})", ""},
    {"NoChannels", "/6041", R"({"cnt": 1, "recordplanmode": 1, "schedule": []})", ""},
    {"ChannelsNotAList", "/6041", R"({"cnt": 1, "chnid": 1, "schedule": []})", ""},
    {"NotJson", "/6041", "cnt=1", ""},
    // Times the recorder cannot apply, and a recording mode it does not have.
    {"TimePast24", "/6041", set_request(1, ids("1"), 1, one_plan("25:99", "26:00")), ""},
    {"TimeMinutes60", "/6041", set_request(1, ids("1"), 1, one_plan("08:00", "08:60")), ""},
    {"TimeAfterMidnight", "/6041", set_request(1, ids("1"), 1, one_plan("08:00", "24:01")), ""},
    {"TimeText", "/6041", set_request(1, ids("1"), 1, one_plan("noon", "18:00")), ""},
    {"TimeWithoutColon", "/6041", set_request(1, ids("1"), 1, one_plan("0800", "18:00")), ""},
    {"TimeSeconds", "/6041", set_request(1, ids("1"), 1, one_plan("08:00:00", "18:00")), ""},
    {"TimeNegative", "/6041", set_request(1, ids("1"), 1, one_plan("-1:00", "18:00")), ""},
    {"TimeLong", "/6041", set_request(1, ids("1"), 1, one_plan(std::string(40, '1'), "18:00")), ""},
    {"TimeANumber", "/6041", set_request(1, ids("1"), 1, R"([{"plans": [[1, 2]]}])"), ""},
    {"PlanWithoutEnd", "/6041", set_request(1, ids("1"), 1, R"([{"plans": [["08:00"]]}])"), ""},
    {"ModeThree", "/6041", set_request(1, ids("1"), 3, kWorkdays), ""},
    {"ModeNegative", "/6041", set_request(1, ids("1"), -1, kWorkdays), ""},
    {"WholeDay", "/6041", set_request(1, ids("1"), 2, one_plan("00:00", "24:00")),
     text_answer("OK")},
    {"Empty", "/6041", "", ""},
    {"GetChannel64", "/6040", "64", ""},
    {"GetChannelMinus1", "/6040", "-1", ""},
};
// case_name names each generated test after the case's first field.
INSTANTIATE_TEST_SUITE_P(RecordSchedules, RequestCases, ::testing::ValuesIn(kRefusedSchedules),
                         case_name);

}  // namespace
}  // namespace modtest
