// Snapshots: the schedule ("/6174", "/6175") and parameters ("/6176", "/6177") of channels and
// the batch start and stop ("/6178"); fisheye cameras ("/6130", "/6131", "/6196", "/6197").
#include <string>

#include "core/messages/video_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// The five parameters are 1 to 5 in order, followed by the caller's channel members; the read back
// at 562 expects the same five values.
std::string params_set(const std::string& channels) {
    return R"({"resolution": 1, "quality": 2, "interval": 3, "interval_unit": 4,)"
           R"( "expiration_date": 5, )" +
           channels + "}";
}

// transfer, install, display and streamCnt are 4 to 7. In ProbeSupportTwo they pass through
// unchanged, while a support of 2 answers as 0.
fisheye_probe_reply probe_reply(int32_t support) {
    return fisheye_probe_reply{support, 4, 5, 6, 7};
}

// "/6174" and "/6176" take the channel as plain text and refuse an empty value, 64 and -5.
// BatchNothingToDo shows that two zero counts still answer "OK". A setter refused with int=3
// answers FAILED, while a missing or 2-byte reply gives kJsonError.
const RequestCase kSnapshotChecks[] = {
    {"ScheduleEmptyText", "/6174", "", text_answer("CGI ERROR")},
    {"ScheduleChannelSixtyFour", "/6174", "64", text_answer("CGI ERROR")},
    {"ScheduleChannelNegative", "/6174", "-5", text_answer("CGI ERROR")},
    {"ScheduleSetNotJson", "/6175", "cnt=1", text_answer("CGI ERROR")},
    {"ParamsEmptyText", "/6176", "", text_answer("CGI ERROR")},
    {"ParamsChannelSixtyFour", "/6176", "64", text_answer("CGI ERROR")},
    {"ParamsSetNotJson", "/6177", "cnt=1", text_answer("CGI ERROR")},
    {"BatchNotJson", "/6178", "snapshotCnt=1", text_answer("CGI ERROR")},
    {"BatchNothingToDo", "/6178", R"({"snapshotCnt": 0, "stopCnt": 0})", text_answer("OK")},
    {"FisheyeIdSixtyFour", "/6130", R"({"id": 64})", ""},
    {"FisheyeNoReply", "/6130", R"({"id": 2})", text_answer("CGI ERROR"), "3232 silent\n"},
    {"FisheyeShortReply", "/6130", R"({"id": 2})", text_answer("CGI ERROR"), "3232 zeros=16\n"},
    {"FisheyeSetChannelSixtyFour", "/6131", R"({"chnid": 64, "fishmount": 1})", ""},
    {"FisheyeSetRefused", "/6131", R"({"chnid": 2})", text_answer("FAILED"), "3231 int=3\n"},
    {"FisheyeSetNoReply", "/6131", R"({"chnid": 2})", json_answer(kJsonError), "3231 silent\n"},
    {"FisheyeSetShortReply", "/6131", R"({"chnid": 2})", json_answer(kJsonError), "3231 zeros=2\n"},
    {"ProbeSupportTwo", "/6196", R"({"ipaddr": "10.0.0.9", "port": 80})",
     json_answer(json_c_text(
         R"({"support": 0, "transfer": 4, "install": 5, "display": 6, "streamCnt": 7})")),
     "3373 payload=" + hex_payload(probe_reply(2)) + "\n"},
    {"ProbeNotJson", "/6196", "ipaddr=1", json_answer(kJsonError)},
    {"ProbeNoReply", "/6196", R"({"ipaddr": "10.0.0.9"})", json_answer(kJsonError),
     "3373 silent\n"},
    {"ApplyNotJson", "/6197", "[1]", json_answer(kJsonError)},
    {"ApplyNoReply", "/6197", R"({"ipaddr": "10.0.0.9"})", json_answer(kJsonError),
     "3374 silent\n"},
};
// Each entry runs as its own RequestCases test, named by case_name.
INSTANTIATE_TEST_SUITE_P(Snapshot, RequestCases, ::testing::ValuesIn(kSnapshotChecks), case_name);

class SnapshotTest : public EventTest {};

TEST_F(SnapshotTest, ScheduleIsStoredForEachListedChannelOnce) {
    // With cnt 4 and the list [3, 3, 70, 9], the out-of-range 70 and the repeated 3 are skipped.
    // This leaves count 2, with channels 3 and 9 and channel[2] at 0. The 40-character end time is
    // stored with 31 characters.
    CgiResult result = post("/6175", R"({"cnt": 4, "chnid": [3, 3, 70, 9], "schedule": )" +
                                         schedule_json("08:00", std::string(40, '9'), 1) + "}");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1312}));
    auto list = sent[0].as<snapshot_schedule_changed_msg>();
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.channel[0], 3);
    EXPECT_EQ(list.channel[1], 9);
    EXPECT_EQ(list.channel[2], 0);
    const std::string stored = schedule_answer("08:00", std::string(31, '9'), 1);
    EXPECT_EQ(get("/6174", "3").out, json_answer(stored));
    EXPECT_EQ(get("/6174", "9").out, json_answer(stored));
    // Channel 4 was not listed and reads back as an empty schedule.
    EXPECT_EQ(get("/6174", "4").out, json_answer(empty_schedule_answer()));
    EXPECT_TRUE(is_stored("snapshot_schedule", 9));
    EXPECT_FALSE(is_stored("snapshot_schedule", 4));
}

TEST_F(SnapshotTest, EmptyScheduleListIsStillTold) {
    // With cnt 0 the list entry 3 is not read, yet the 1312 notice is still sent, with count 0.
    CgiResult result = post("/6175", R"({"cnt": 0, "chnid": [3], "schedule": )" +
                                         schedule_json("08:00", "09:00", 1) + "}");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1312}));
    EXPECT_EQ(sent[0].as<snapshot_schedule_changed_msg>().count, 0);
    EXPECT_FALSE(is_stored("snapshot_schedule", 3));
}

TEST_F(SnapshotTest, ParametersAreCopiedToTheListedChannels) {
    // cnt 100 exceeds the five entries, and only listed values are used. 64 is skipped and channel
    // 1 is taken once, so the count is 2.
    CgiResult result = post("/6177", params_set(R"("cnt": 100, "chnid": [1, 64, 1, 1, 2])"));
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1311}));
    auto list = sent[0].as<snapshot_params_changed_msg>();
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.channel[0], 1);
    EXPECT_EQ(list.channel[1], 2);
    const std::string params = json_answer(json_c_text(
        R"({"resolution": 1, "quality": 2, "interval": 3, "interval_unit": 4,
            "expiration_date": 5})"));
    EXPECT_EQ(get("/6176", "1").out, params);
    EXPECT_EQ(get("/6176", "2").out, params);
    EXPECT_TRUE(is_stored("snapshot", 1));
    // Channels 0 and 63 were never listed, so the copy reaches listed channels only.
    EXPECT_FALSE(is_stored("snapshot", 0));
    EXPECT_FALSE(is_stored("snapshot", 63));
}

TEST_F(SnapshotTest, BatchStartsThenStops) {
    // Of 5, 70 and -1, only 5 is flagged. The start message is sent before the stop message.
    CgiResult result = post("/6178", R"({"snapshotCnt": 3, "snapshotChnId": [5, 70, -1],
        "stopCnt": 2, "stopChnId": [5, 6]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1313, 1313}));
    auto start = sent[0].as<snapshot_switch_msg>();
    EXPECT_EQ(start.action, 1);
    // Every one of the 64 flags is checked, so a stray flag on any channel fails.
    for (int channel = 0; channel < 64; ++channel)
        EXPECT_EQ(start.flag[channel], channel == 5 ? 1 : 0) << channel;
    auto stop = sent[1].as<snapshot_switch_msg>();
    EXPECT_EQ(stop.action, 0);
    EXPECT_EQ(stop.flag[5], 1);
    EXPECT_EQ(stop.flag[6], 1);
    EXPECT_EQ(stop.flag[7], 0);
}

TEST_F(SnapshotTest, FisheyeModesAreSetAndReadBack) {
    CgiResult set =
        post("/6131", R"({"chnid": 2, "fishcorrect": 3, "fishmount": 4, "fishdisplay": 5})");
    EXPECT_EQ(set.out, text_answer("OK"));
    ASSERT_EQ(types_of(sent_by(set)), (std::vector<int32_t>{3231}));
    fisheye_mode mode = sent_by(set)[0].as<fisheye_mode_set_msg>().mode;
    EXPECT_EQ(mode.channel, 2);
    EXPECT_EQ(mode.mount, 4);
    EXPECT_EQ(mode.display, 5);
    EXPECT_EQ(mode.correct, 3);
    CgiResult read = post("/6130", R"({"id": 2})");
    // The read reports result 0, and it sends a query for channel 2 (checked at 602).
    EXPECT_EQ(read.out, json_answer(json_c_text(R"({"chnid": 2, "result": 0, "fishmount": 4,
        "fishdisplay": 5, "fishcorrect": 3})")));
    EXPECT_EQ(sent_by(read).at(0).as<fisheye_mode_query_msg>().channel, 2);
}

TEST_F(SnapshotTest, FisheyeProbeAndApplyCarryTheCamera) {
    // The 80-character password is kept as 63 characters, as checked at 615.
    CgiResult probe = post("/6196", R"({"ddns": "cam.example.org", "ipaddr": "10.0.0.9",
        "username": "admin", "password": ")" +
                                        std::string(80, 'p') + R"(", "port": 8080})");
    EXPECT_EQ(probe.out, json_answer(json_c_text(R"({"support": 1, "transfer": 2, "install": 1,
        "display": 3, "streamCnt": 2})")));
    fisheye_camera camera = sent_by(probe).at(0).as<fisheye_probe_msg>().camera;
    EXPECT_STREQ(camera.ddns, "cam.example.org");
    EXPECT_STREQ(camera.ipaddr, "10.0.0.9");
    EXPECT_STREQ(camera.username, "admin");
    EXPECT_EQ(std::string(camera.password), std::string(63, 'p'));
    EXPECT_EQ(camera.port, 8080);
    // This rule makes 3374 answer the integer -2, which "/6197" passes back as "res".
    set_standin_rules("3374 int=-2\n");
    CgiResult apply = post("/6197", R"({"ipaddr": "10.0.0.9", "port": 80, "transfer": 1,
        "install": 2, "display": 3})");
    EXPECT_EQ(apply.out, json_answer(json_c_text(R"({"res": -2})")));
    auto applied = sent_by(apply).at(0).as<fisheye_apply_msg>();
    EXPECT_EQ(applied.camera.port, 80);
    EXPECT_EQ(applied.transfer, 1);
    EXPECT_EQ(applied.install, 2);
    EXPECT_EQ(applied.display, 3);
}

}  // namespace
}  // namespace modtest
