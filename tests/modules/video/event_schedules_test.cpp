// Event action schedules: the single setters and getters of motion, video-loss and alarm-input
// schedules, and the batch setters that store values and schedules for a list of targets.
#include <string>
#include <thread>

#include "core/json_array.h"
#include "core/messages/alarm_messages.h"
#include "core/messages/video_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Checks the event schedule endpoints. The single setters store a schedule for one source and send
// one message naming it. The batch setters walk a chnid list bounded by cnt, store values and the
// schedule per target, and send a mask message. Video channels past 63 and alarm inputs past 15
// are rejected as a source or skipped as a target. kSchedule is the shared 08:00–18:00 schedule
// that each getter is expected to serve back as schedule_answer("08:00", "18:00", 1).
const std::string kSchedule = schedule_json("08:00", "18:00", 1);

// The comma is added unconditionally, so members must not be empty; an empty string would produce
// "{, ...", which is invalid JSON.
std::string with_schedule(const std::string& members) {
    return "{" + members + ", \"schedule\": " + kSchedule + "}";
}

// Single setters answer "CGI ERROR" for a bad channel or a missing schedule, but empty output for
// a body that is not JSON. Batch setters give empty output for both. Alarm-input paths reject 16
// and 20, where video paths reject 64. A getter for a channel with nothing stored serves the empty
// schedule.
const RequestCase kScheduleChecks[] = {
    {"EffectiveChannelSixtyFour", "/6152", with_schedule(R"("camId": 64)"),
     text_answer("CGI ERROR")},
    {"EffectiveChannelNegative", "/6152", with_schedule(R"("camId": -1)"),
     text_answer("CGI ERROR")},
    {"EffectiveWithoutSchedule", "/6152", R"({"camId": 1})", text_answer("CGI ERROR")},
    {"EffectiveNotJson", "/6152", "camId=1", ""},
    {"PtzChannelSixtyFour", "/6159", with_schedule(R"("camId": 64)"), text_answer("CGI ERROR")},
    {"EmailChannelSixtyFour", "/6118", with_schedule(R"("camId": 64, "enable": 1)"),
     text_answer("CGI ERROR")},
    {"OthersChannelSixtyFour", "/6119", R"({"camId": 64, "type": 2, "triAlarms": 1})",
     text_answer("CGI ERROR")},
    {"AlarmInEffectiveSixteen", "/6170", with_schedule(R"("camId": 16)"), text_answer("CGI ERROR")},
    {"AlarmInPtzSixteen", "/6167", with_schedule(R"("camId": 16, "cnt": 1, "chnid": [1])"),
     text_answer("CGI ERROR")},
    {"VideoLossPtzSixtyFour", "/6165", with_schedule(R"("camId": 64, "cnt": 1, "chnid": [1])"),
     text_answer("CGI ERROR")},
    {"AlarmOthersTwenty", "/6127", R"({"camId": 20, "type": 1, "cnt": 1, "chnid": [1],
                                       "triAlarms": 3})",
     text_answer("CGI ERROR")},
    {"AudibleBatchWithoutSchedule", "/6121", R"({"enable": 1, "cnt": 1, "chnid": [1]})", ""},
    {"AudibleBatchNotJson", "/6121", "[", ""},
    {"OutputsBatchNotJson", "/6123", "cnt=1", ""},
    {"GetterSixtyFour", "/6153", "64", ""},
    {"GetterEmpty", "/6120", "", ""},
    {"AlarmInGetterSixtyFour", "/6129", "64", ""},
    {"AlarmInGetterSixteen", "/6128", "16", ""},
    {"GetterNewChannel", "/6158", "63", json_answer(empty_schedule_answer())},
};

INSTANTIATE_TEST_SUITE_P(EventSchedules, RequestCases, ::testing::ValuesIn(kScheduleChecks),
                         case_name);

class EventScheduleTest : public EventTest {};

// Each single setter stores what its getter serves and tells the daemon about the source.
struct SingleCase {
    const char* name;
    const char* setter;
    const char* getter;
    // Used both as camId in the setter body and as the getter's argument.
    int source;
    // The expected type of the only daemon message; the three motion setters share 1403.
    int32_t message;
};

class SingleSchedule : public EventTest, public ::testing::WithParamInterface<SingleCase> {};

// Exactly one message is expected, and its first int32 must be the source channel.
TEST_P(SingleSchedule, IsStoredServedAndTold) {
    const SingleCase& c = GetParam();
    std::string source = std::to_string(c.source);
    CgiResult result = post(c.setter, with_schedule("\"camId\": " + source));
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(get(c.getter, source).out, json_answer(schedule_answer("08:00", "18:00", 1)));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{c.message}));
    EXPECT_EQ(sent[0].int32_at(0), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleSchedule,
    ::testing::Values(SingleCase{"MotionEffective", "/6152", "/6153", 63, 1403},
                      SingleCase{"MotionPtz", "/6159", "/6158", 2, 1403},
                      SingleCase{"MotionEmail", "/6118", "/6120", 5, 1403},
                      SingleCase{"AlarmInEffective", "/6170", "/6169", 15, 1404}),
    [](const auto& info) { return info.param.name; });

// The pre-stored sensitivity of 33 must survive, so the setter merges the email fields into the
// existing record rather than replacing it.
TEST_F(EventScheduleTest, MotionEmailSetterStoresTheEmailValuesOnly) {
    db(R"(put motion 5 {"sensitivity": 33, "email_enable": 0})");
    ASSERT_EQ(post("/6118", with_schedule(R"("camId": 5, "enable": 1, "interval": 45)")).out,
              text_answer("OK"));
    JsonPtr motion = stored_at("motion", 5);
    EXPECT_EQ(int_member(motion.get(), "email_enable"), 1);
    EXPECT_EQ(int_member(motion.get(), "email_interval"), 45);
    EXPECT_EQ(int_member(motion.get(), "sensitivity"), 33);
}

// Type 1 stores the channel mask and ignores the triAlarms value of 9, keeping 5. Type 2 stores
// triAlarms. Type 7 still answers OK but changes nothing. The log channel is camId plus one (1
// gives 2).
TEST_F(EventScheduleTest, MotionOthersSetsChannelsOrOutputsByType) {
    db(R"(put motion 1 {"tri_alarms": 5, "tri_channels": "1"})");
    CgiResult result = post("/6119", R"({"camId": 1, "type": 1, "triChannels": ")" +
                                         channel_text({31, 40}) + R"(", "triAlarms": 9})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr motion = stored_at("motion", 1);
    // Bits 31 and 40 straddle the 32-bit boundary, so a mask truncated to 32 bits would fail here.
    EXPECT_EQ(json_object_get_uint64(json_object_object_get(motion.get(), "tri_channel_mask")),
              bits({31, 40}));
    EXPECT_EQ(int_member(motion.get(), "tri_alarms"), 5);
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1403, 3485}));
    EXPECT_EQ(sent[1].log_record().channel, 2);
    EXPECT_EQ(sent[1].log_record().param_type, 909);

    ASSERT_EQ(post("/6119", R"({"camId": 1, "type": 2, "triAlarms": 9})").out, text_answer("OK"));
    EXPECT_EQ(int_member(stored_at("motion", 1).get(), "tri_alarms"), 9);
    ASSERT_EQ(post("/6119", R"({"camId": 1, "type": 7, "triAlarms": 2})").out, text_answer("OK"));
    EXPECT_EQ(int_member(stored_at("motion", 1).get(), "tri_alarms"), 9);
}

// A page sends the e-mail and the trigger settings of one channel together: both setters read,
// change and write the same motion record, and neither change may be lost.
TEST_F(EventScheduleTest, ChangesSentTogetherToOneRecordAreBothKept) {
    // Each round writes a new value, so a write left over from the previous round cannot satisfy
    // the checks. Eight rounds give the two processes several chances to overlap.
    for (int round = 1; round <= 8; ++round) {
        const std::string value = std::to_string(round);
        CgiRequest email = nvr::test::post_json(
            "/6118", with_schedule(R"("camId": 5, "enable": 1, "interval": )" + value));
        CgiRequest outputs =
            nvr::test::post_json("/6119", R"({"camId": 5, "type": 2, "triAlarms": )" + value + "}");
        CgiResult email_result, outputs_result;
        // The lambda captures outputs_result by reference, so it must not be read until the thread
        // is joined.
        std::thread other([&] { outputs_result = nvr::test::run_executable(outputs, root()); });
        email_result = nvr::test::run_executable(email, root());
        other.join();
        ASSERT_EQ(email_result.out, text_answer("OK"));
        ASSERT_EQ(outputs_result.out, text_answer("OK"));
        JsonPtr motion = stored_at("motion", 5);
        EXPECT_EQ(int_member(motion.get(), "email_interval"), round);
        EXPECT_EQ(int_member(motion.get(), "tri_alarms"), round);
    }
}

// The changed-mask rule: only records whose values differ are rewritten; the schedule is copied
// and the daemon told for the whole target list.
TEST_F(EventScheduleTest, AudibleBatchRewritesOnlyChangedRecordsButCopiesToAll) {
    // Record 2 already holds the requested audible values. Record 1 has none, so only record 1
    // needs rewriting, and record 2's other member, enable, must stay. Channel 70 is out of range,
    // so it gets nothing. The message mask is {1, 2}, the whole valid target list, even though
    // only record 1 changed.
    db(R"(put video_loss 2 {"audible_enable": 1, "audible_interval": 30, "enable": 1})");
    CgiResult result = post("/6121", with_schedule(R"("enable": 1, "interval": 30, "cnt": 3,
                                                       "chnid": [1, 2, 70])"));
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr first = stored_at("video_loss", 1);
    EXPECT_EQ(int_member(first.get(), "audible_enable"), 1);
    EXPECT_EQ(int_member(first.get(), "audible_interval"), 30);
    EXPECT_EQ(int_member(stored_at("video_loss", 2).get(), "enable"), 1);
    for (int channel : {1, 2}) EXPECT_TRUE(is_stored("videoloss_audible_schedule", channel));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1414}));
    EXPECT_EQ(sent[0].as<video_loss_changed_msg>().mask, bits({1, 2}));
}

// With enable and interval both 0 and no existing records, no video_loss record is created. The
// schedules are still stored, and the mask still names both targets.
TEST_F(EventScheduleTest, AudibleBatchWithNothingToChangeRewritesNoRecord) {
    CgiResult result = post("/6121", with_schedule(R"("enable": 0, "interval": 0, "cnt": 2,
                                                       "chnid": [4, 5])"));
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_FALSE(is_stored("video_loss", 4));
    EXPECT_FALSE(is_stored("video_loss", 5));
    EXPECT_TRUE(is_stored("videoloss_audible_schedule", 4));
    EXPECT_TRUE(is_stored("videoloss_audible_schedule", 5));
    EXPECT_EQ(first_message(sent_by(result)).as<video_loss_changed_msg>().mask, bits({4, 5}));
}

// cnt is 3 but chnid holds one entry. The unfilled entries act as channel 0, so the targets are 7
// and 0, and the mask is {0, 7}.
TEST_F(EventScheduleTest, BatchCountBeyondTheListIncludesChannelZero) {
    CgiResult result = post("/6122", with_schedule(R"("enable": 1, "interval": 5, "cnt": 3,
                                                       "chnid": [7])"));
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(int_member(stored_at("video_loss", 0).get(), "email_enable"), 1);
    EXPECT_EQ(int_member(stored_at("video_loss", 7).get(), "email_interval"), 5);
    EXPECT_EQ(get("/6124", "0").out, json_answer(schedule_answer("08:00", "18:00", 1)));
    EXPECT_EQ(first_message(sent_by(result)).as<video_loss_changed_msg>().mask, bits({0, 7}));
}

// Unlike the audible batch, this message names only the changed target, 4, since record 3 already
// held 6. The log record 3509 still covers both targets, {3, 4}, with parameter 909.
TEST_F(EventScheduleTest, VideoLossOutputsTellTheChangedAndLogTheTargets) {
    db(R"(put video_loss 3 {"tri_alarms": 6})");
    CgiResult result = post("/6123", R"({"cnt": 2, "chnid": [3, 4], "triAlarms": 6})");
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(int_member(stored_at("video_loss", 4).get(), "tri_alarms"), 6);
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1414, 3509}));
    EXPECT_EQ(sent[0].as<video_loss_changed_msg>().mask, bits({4}));
    cgi_log_info_mask log = sent[1].log_record_mask();
    EXPECT_EQ(log.channel_mask, bits({3, 4}));
    EXPECT_EQ(log.info.param_type, 909);
}

// enable and interval of 0 still create alarm_in 2, so this batch writes every valid target.
// Inputs 16 and 63 are skipped, which leaves the mask at {2}.
TEST_F(EventScheduleTest, AlarmInEmailBatchRewritesEveryTargetAndSkipsInputsPastFifteen) {
    CgiResult result = post("/6126", with_schedule(R"("enable": 0, "interval": 0,
        "triSnapshot": "0110", "cnt": 3, "chnid": [2, 16, 63])"));
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_TRUE(is_stored("alarm_in", 2));
    EXPECT_EQ(text_member(stored_at("alarm_in", 2).get(), "tri_snapshot"), "0110");
    EXPECT_EQ(get("/6128", "2").out, json_answer(schedule_answer("08:00", "18:00", 1)));
    EXPECT_EQ(first_message(sent_by(result)).as<alarm_ins_changed_msg>().mask, bits({2}));
}

// Input 15 is the highest accepted target, and the audible getter /6129 must serve the schedule
// that the batch stored.
TEST_F(EventScheduleTest, AlarmInAudibleBatchIsServedByItsGetter) {
    CgiResult result = post("/6125", with_schedule(R"("enable": 1, "interval": 15, "cnt": 1,
                                                       "chnid": [15])"));
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(int_member(stored_at("alarm_in", 15).get(), "audible_interval"), 15);
    EXPECT_EQ(get("/6129", "15").out, json_answer(schedule_answer("08:00", "18:00", 1)));
    EXPECT_EQ(first_message(sent_by(result)).as<alarm_ins_changed_msg>().mask, bits({15}));
}

// The triggered channels of every target keep all 64 positions, in the text and in the mask.
TEST_F(EventScheduleTest, AlarmOthersStoresTheWholeChannelMask) {
    // The triChannels text is cut to 40 characters, so the stored text keeps that length while the
    // mask still carries bits 31, 32 and 39.
    const std::string forty = channel_text({31, 32, 39}).substr(0, 40);
    // The schedule /6169 later serves for inputs 1 and 2 comes only from this earlier set for
    // input 3, because the /6127 body carries no schedule.
    ASSERT_EQ(post("/6170", with_schedule(R"("camId": 3)")).out, text_answer("OK"));
    CgiResult result = post("/6127", R"({"camId": 3, "type": 0, "cnt": 3, "chnid": [1, 2, 16],
                                         "triChannels": ")" +
                                         forty + R"("})");
    EXPECT_EQ(result.out, text_answer("OK"));
    for (int input : {1, 2}) {
        JsonPtr stored = stored_at("alarm_in", input);
        EXPECT_EQ(text_member(stored.get(), "tri_channels"), forty);
        EXPECT_EQ(json_object_get_uint64(json_object_object_get(stored.get(), "tri_channel_mask")),
                  bits({31, 32, 39}));
        EXPECT_EQ(get("/6169", std::to_string(input)).out,
                  json_answer(schedule_answer("08:00", "18:00", 1)))
            << "the effective schedule of input 3 is copied";
    }
    std::vector<DaemonMessage> sent = sent_by(result);
    // 1415 names the changed inputs and 3509 logs them; input 16 is absent from both masks.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1415, 3509}));
    EXPECT_EQ(sent[0].as<alarm_ins_changed_msg>().mask, bits({1, 2}));
    EXPECT_EQ(sent[1].log_record_mask().channel_mask, bits({1, 2}));

    // Channels 40 and 63 lie past the 40-character text above and must still reach the stored
    // mask.
    ASSERT_EQ(post("/6127", R"({"camId": 3, "type": 0, "cnt": 1, "chnid": [4],
                                "triChannels": ")" +
                                channel_text({40, 63}) + R"("})")
                  .out,
              text_answer("OK"));
    EXPECT_EQ(json_object_get_uint64(
                  json_object_object_get(stored_at("alarm_in", 4).get(), "tri_channel_mask")),
              bits({40, 63}));
}

TEST_F(EventScheduleTest, AlarmOthersWithABadInputKeepsTheTargetsSchedules) {
    ASSERT_EQ(post("/6170", with_schedule(R"("camId": 1)")).out, text_answer("OK"));
    // The snapshot is taken after the schedule of input 1 is set, so the check proves the rejected
    // request rewrote nothing, that schedule included.
    std::string before = database_snapshot();
    EXPECT_EQ(
        post("/6127", R"({"camId": 20, "type": 1, "cnt": 1, "chnid": [1], "triAlarms": 3})").out,
        text_answer("CGI ERROR"));
    EXPECT_EQ(database_snapshot(), before);
    EXPECT_EQ(get("/6169", "1").out, json_answer(schedule_answer("08:00", "18:00", 1)));
}

// The PTZ copy: the source's moves go to every other target with the target as their source;
// the request's schedule is stored for every target.
TEST_F(EventScheduleTest, VideoLossPtzCopiesTheMovesOfTheSource) {
    // Stores one move for video-loss source 1: PTZ channel 5, type 1, preset 3.
    ASSERT_EQ(post("/6160", R"({"type": 2, "chn_id": 1, "acto_ptz_channel": 5,
                                "acto_ptz_type": 1, "acto_ptz_preset": 3})")
                  .out,
              text_answer("OK"));
    CgiResult result = post("/6165", with_schedule(R"("camId": 1, "cnt": 3, "chnid": [1, 3, 4])"));
    EXPECT_EQ(result.out, text_answer("OK"));
    // Targets 3 and 4 must serve the same move, with patrol defaulting to 0.
    for (int channel : {3, 4}) {
        EXPECT_EQ(post("/6161", "{\"type\": 2, \"chn_id\": " + std::to_string(channel) + "}").out,
                  json_answer(json_c_text(R"({"ptzInfo": [{"acto_ptz_channel": 5,
                      "acto_ptz_type": 1, "acto_ptz_preset": 3, "acto_ptz_patrol": 0}]})")));
        JsonPtr list = stored_at("ptz_params", channel, 2);
        json_object* first = json_array_element(json_object_object_get(list.get(), "entries"), 0);
        // The second element of the stored entry is the source channel, which must be rewritten to
        // the target itself.
        EXPECT_EQ(json_object_get_int(json_array_element(first, 1)), channel) << "its source";
    }
    // The schedule goes to every target, including source 1, since it is also in chnid.
    for (int channel : {1, 3, 4}) {
        EXPECT_EQ(get("/6166", std::to_string(channel)).out,
                  json_answer(schedule_answer("08:00", "18:00", 1)));
    }
    EXPECT_EQ(first_message(sent_by(result)).as<video_loss_changed_msg>().mask, bits({1, 3, 4}));
}

TEST_F(EventScheduleTest, AlarmInPtzCopySkipsInputsPastFifteen) {
    ASSERT_EQ(post("/6160", R"({"type": 0, "chn_id": 2, "acto_ptz_channel": 1,
                                "acto_ptz_type": 2, "acto_ptz_patrol": 4})")
                  .out,
              text_answer("OK"));
    // Target 20 is past 15, so it is skipped. Source 2 is not in chnid, so it gets no schedule,
    // and the mask is only {7}.
    CgiResult result = post("/6167", with_schedule(R"("camId": 2, "cnt": 2, "chnid": [7, 20])"));
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_TRUE(is_stored("ptz_params", 7, 0));
    EXPECT_FALSE(is_stored("ptz_params", 20, 0));
    EXPECT_FALSE(is_stored("alarmin_ptz_schedule", 2));
    EXPECT_EQ(get("/6168", "7").out, json_answer(schedule_answer("08:00", "18:00", 1)));
    EXPECT_EQ(first_message(sent_by(result)).as<alarm_ins_changed_msg>().mask, bits({7}));
}

}  // namespace
}  // namespace modtest
