// PTZ control: commands, presets, speed relays, patterns, tours run and stop, information, the
// camera's own commands and LED, and the basic settings.
#include <string>

#include "core/messages/ptz_messages.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Drives the PTZ request handlers through post() and checks the HTTP answer and the daemon
// messages each handler sends. The messages are read back in order with sent_messages() or by type
// with daemon_messages_of_type(). In the refusal cases, /5000 to /5005 write nothing, while the
// JSON endpoints /5009 to /5012 answer with this kJsonErrorAnswer. An accepted request sends its
// command and then a log record of type 3485. Replies to given types are shaped per test with
// set_standin_rules: "silent" gives no reply and "payload=" gives an empty one, and the error
// paths are reached that way.
const std::string kJsonErrorAnswer = json_answer(kJsonError);

// Builds a /5001 body for channel 2 with action 22, speeds 1 to 4 and the name Gate, with members
// spliced in before the closing brace. A key repeated there, such as tiltSpeed or action, appears
// twice, and the later one takes effect: appending action 23 yields a call with action 23.
std::string preset(const std::string& members) {
    return R"({"channelId": 2, "action": 22, "panSpeed": 1, "tiltSpeed": 2, "zoomSpeed": 3,)"
           R"( "focusSpeed": 4, "name": "Gate", )" +
           members + "}";
}

class PtzControlTest : public ModuleTest {};

// Each case posts its body and expects exactly the given output, where empty means the handler
// wrote nothing. The last field is a db script run first. Channel 32 is refused by default and
// channel 40 is accepted with max_cameras 48, yet channel 64 is still refused with max_cameras
// 100. Preset 300 is accepted and 301 refused, and a preset without focusSpeed or with a negative
// speed is refused.
const RequestCase kControlCases[] = {
    {"CommandWithoutAction", "/5000", R"({"channelId": 1})", ""},
    {"CommandNegativeAction", "/5000", R"({"channelId": 1, "action": -1})", ""},
    // 32 channels unless "max_cameras" says otherwise
    {"CommandChannel32", "/5000", R"({"channelId": 32, "action": 1})", ""},
    {"CommandChannel40Of48", "/5000", R"({"channelId": 40, "action": 1})", text_answer("OK"), "",
     "set-param max_cameras 48\n"},
    {"CommandChannel64Of100", "/5000", R"({"channelId": 64, "action": 1})", "", "",
     "set-param max_cameras 100\n"},
    {"Preset301", "/5001", preset(R"("presetId": 301)"), ""},
    {"Preset300", "/5001", preset(R"("presetId": 300)"), text_answer("OK")},
    {"PresetWithoutFocusSpeed", "/5001",
     R"({"channelId": 2, "presetId": 1, "action": 1, "panSpeed": 1, "tiltSpeed": 1,)"
     R"( "zoomSpeed": 1})",
     ""},
    {"PresetNegativeTiltSpeed", "/5001", preset(R"("presetId": 1, "tiltSpeed": -1)"), ""},
    {"PresetNotJson", "/5001", "presetId=1", ""},
    {"PatternNotJson", "/5004", "action=1", ""},
    {"InfoNotJson", "/5005", "chn=1", ""},
    {"ControlChannel64", "/5009", R"({"chnid": 64, "ptzCmd": 1})", kJsonErrorAnswer},
    {"ControlNotJson", "/5009", "chnid=1", kJsonErrorAnswer},
    {"LedWithoutChannel", "/5010", R"({})", kJsonErrorAnswer},
    {"BasicNotJson", "/5011", "chnId=1", kJsonErrorAnswer},
    {"SetBasicNotJson", "/5012", "chnId=1", kJsonErrorAnswer},
};
INSTANTIATE_TEST_SUITE_P(Control, RequestCases, ::testing::ValuesIn(kControlCases), case_name);

// An accepted move with isAutoFocus 1 sends four messages in a fixed order: the move, a second
// 1251 command, the speed relay as a 3226 common parameter, then the log.
TEST_F(PtzControlTest, CommandMovesThenRelaysTheSpeedThenLogs) {
    CgiResult result = post("/5000", R"({"channelId": 3, "action": 21, "panSpeed": 5,)"
                                     R"( "tiltSpeed": 6, "zoomSpeed": 7, "focusSpeed": 8,)"
                                     R"( "fisheyeType": 1, "streamId": 2, "isAutoFocus": 1})");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1251, 1251, 3226, 3485}));
    ptz_command move = sent[0].as<ptz_command_msg>().command;
    EXPECT_EQ(move.channel, 3);
    EXPECT_EQ(move.action, 21);
    EXPECT_EQ(move.pan_speed, 5);
    EXPECT_EQ(move.tilt_speed, 6);
    EXPECT_EQ(move.zoom_speed, 7);
    EXPECT_EQ(move.focus_speed, 8);
    EXPECT_EQ(move.fisheye_type, 1);
    EXPECT_EQ(move.stream_id, 2);
    // The extra 1251 command follows the move of action 21 and carries action 12 rather than the
    // move's action.
    EXPECT_EQ(sent[1].as<ptz_command_msg>().command.action, 12);
    ipc_common_param_record setting = sent[2].as<set_ipc_common_param_msg>().setting;
    EXPECT_EQ(setting.chnid, 3);
    EXPECT_STREQ(setting.page_name, "");
    EXPECT_STREQ(setting.http_name, "vsetting.html");
    EXPECT_STREQ(setting.key, "ptzspeed");
    // The relayed speed is the pan speed less one, as the SpeedRelay cases confirm, so panSpeed 5
    // gives "4".
    EXPECT_STREQ(setting.value, "4");
    cgi_log_info record = sent[3].log_record();
    EXPECT_EQ(record.sub_type, 206);
    EXPECT_EQ(record.param_type, 900);
    // The log names channel 4 for channelId 3, one more than the request's channel, with sub type
    // 206 and param type 900.
    EXPECT_EQ(record.channel, 4);
}

// With isAutoFocus 0 the move goes out as a single 1251 message, without the second command seen
// above.
TEST_F(PtzControlTest, CommandWithoutAutoFocusSendsOneMove) {
    post("/5000", R"({"channelId": 3, "action": 21, "isAutoFocus": 0})");
    EXPECT_EQ(daemon_messages_of_type(1251).size(), 1u);
    post("/5000", R"({"channelId": 3, "action": 20, "isAutoFocus": 1})");
    EXPECT_EQ(daemon_messages_of_type(1251).size(), 2u);
}

// With no reply to the 3226 relay, the whole command answers CGI ERROR, even though the move goes
// out before the relay in the order above.
TEST_F(PtzControlTest, CommandWithoutTheCamerasAnswerIsAnError) {
    set_standin_rules("3226 silent\n");
    EXPECT_EQ(post("/5000", R"({"channelId": 3, "action": 1})").out, text_answer("CGI ERROR"));
}

// One relay case: the speed text that is posted, and the text expected in the relayed ptzspeed
// parameter. The name becomes the test name.
struct SpeedCase {
    const char* name;
    std::string speed;
    std::string relayed;
};
class SpeedRelay : public ModuleTest, public ::testing::WithParamInterface<SpeedCase> {};

// Posts the same speed as Speed to /5008 and as panSpeed to /5000. Both 3226 relays must carry the
// same value, so both paths follow one rule: the speed minus one, but never below one.
TEST_P(SpeedRelay, IsTheSpeedMinusOneAndAtLeastOne) {
    EXPECT_EQ(post("/5008", R"({"chn": 4, "Speed": )" + GetParam().speed + "}").out,
              text_answer("OK"));
    EXPECT_EQ(
        post("/5000", R"({"channelId": 4, "action": 0, "panSpeed": )" + GetParam().speed + "}").out,
        text_answer("OK"));
    std::vector<DaemonMessage> sent = daemon_messages_of_type(3226);
    ASSERT_EQ(sent.size(), 2u);
    for (const DaemonMessage& message : sent) {
        ipc_common_param_record setting = message.as<set_ipc_common_param_msg>().setting;
        EXPECT_EQ(setting.chnid, 4);
        EXPECT_STREQ(setting.key, "ptzspeed");
        EXPECT_EQ(std::string(setting.value), GetParam().relayed);
    }
    std::vector<DaemonMessage> logs = daemon_messages_of_type(3485);
    ASSERT_EQ(logs.size(), 2u);
    // The first log comes from /5008 and has param type 904, while the /5000 log was seen above
    // with param type 900.
    EXPECT_EQ(logs[0].log_record().param_type, 904);
}

// Speeds 0 and 2 both give 1 and 9 gives 8. INT_MAX gives 2147483646, and INT_MIN gives 1 instead
// of wrapping around when one is subtracted.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedRelay,
                         ::testing::Values(SpeedCase{"Zero", "0", "1"}, SpeedCase{"Two", "2", "1"},
                                           SpeedCase{"Nine", "9", "8"},
                                           SpeedCase{"Lowest", "-2147483648", "1"},
                                           SpeedCase{"Highest", "2147483647", "2147483646"}),
                         [](const auto& info) { return info.param.name; });

// Both posts answer OK at once and each sends a 1253 preset message and then a log, with no relay
// between them. The 40-character name reaches preset_name cut to 30 characters.
TEST_F(PtzControlTest, PresetAnswersAtOnceAndSendsTheNameOnlyForAction22) {
    EXPECT_EQ(
        post("/5001", preset(R"("presetId": 7, "name": ")" + std::string(40, 'n') + "\"")).out,
        text_answer("OK"));
    EXPECT_EQ(post("/5001", preset(R"("presetId": 8, "action": 23)")).out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1253, 3485, 1253, 3485}));
    ptz_command set = sent[0].as<ptz_preset_msg>().command;
    EXPECT_EQ(set.channel, 2);
    EXPECT_EQ(set.preset_id, 7);
    EXPECT_EQ(set.action, 22);
    EXPECT_EQ(std::string(set.preset_name), std::string(30, 'n'));
    EXPECT_EQ(sent[1].log_record().param_type, 904);
    ptz_command call = sent[2].as<ptz_preset_msg>().command;
    EXPECT_EQ(call.action, 23);
    // With action 23, preset_name goes out empty even though the body still carries the name Gate.
    EXPECT_STREQ(call.preset_name, "");
}

// With fisheyeType 1, a 3226 common parameter goes between the preset and the log. Its value joins
// streamId, presetId and name with colons, giving 2:7:Gate. If that parameter gets no reply, the
// answer becomes CGI ERROR.
TEST_F(PtzControlTest, FisheyePresetIsAlsoSetInTheCamera) {
    EXPECT_EQ(post("/5001", preset(R"("presetId": 7, "fisheyeType": 1, "streamId": 2)")).out,
              text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1253, 3226, 3485}));
    ipc_common_param_record setting = sent[1].as<set_ipc_common_param_msg>().setting;
    EXPECT_STREQ(setting.key, "ipncptz=setfishpreset");
    EXPECT_STREQ(setting.value, "2:7:Gate");
    set_standin_rules("3226 silent\n");
    EXPECT_EQ(post("/5001", preset(R"("presetId": 7, "fisheyeType": 1)")).out,
              text_answer("CGI ERROR"));
}

// One pattern case: the action posted to /5004 and the command action the daemon is expected to
// receive.
struct PatternCase {
    const char* name;
    int action;
    int code;
};
class PatternActions : public ModuleTest, public ::testing::WithParamInterface<PatternCase> {};

// The tourid of the body travels in the preset_id of the 1254 pattern command.
TEST_P(PatternActions, MapToTheDaemonsCodes) {
    EXPECT_EQ(post("/5004", R"({"action": )" + std::to_string(GetParam().action) +
                                R"(, "chn": 5, "tourid": 3})")
                  .out,
              text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1254, 3485}));
    ptz_command command = sent[0].as<ptz_pattern_msg>().command;
    EXPECT_EQ(command.channel, 5);
    EXPECT_EQ(command.action, GetParam().code);
    EXPECT_EQ(command.preset_id, 3);
    EXPECT_EQ(sent[1].log_record().param_type, 904);
}

// Actions 0 to 4 map to 26, 21, 25, 27 and 40. Actions 7 and -1 fall through to 0, yet they are
// still sent and answered OK.
INSTANTIATE_TEST_SUITE_P(Codes, PatternActions,
                         ::testing::Values(PatternCase{"Zero", 0, 26}, PatternCase{"One", 1, 21},
                                           PatternCase{"Two", 2, 25}, PatternCase{"Three", 3, 27},
                                           PatternCase{"Four", 4, 40}, PatternCase{"Seven", 7, 0},
                                           PatternCase{"Negative", -1, 0}),
                         [](const auto& info) { return info.param.name; });

// Tour run and tour stop share one key body and send 1260 and 1261, the preset call sends 1266,
// and the zoom sends 1267 with Zoom -1 passed through unchanged. A log follows each of the four.
TEST_F(PtzControlTest, ToursRunAndStopPresetCallAndZoom) {
    const std::string key = R"({"chn": 3, "tourid": 2, "fisheyeType": 1, "streamId": 4})";
    EXPECT_EQ(post("/5002", key).out, text_answer("OK"));
    EXPECT_EQ(post("/5003", key).out, text_answer("OK"));
    EXPECT_EQ(post("/5006", R"({"channelId": 3, "action": 9})").out, text_answer("OK"));
    EXPECT_EQ(post("/5007", R"({"camId": 3, "Zoom": -1, "ZoomSpeed": 5})").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent),
              (std::vector<int32_t>{1260, 3485, 1261, 3485, 1266, 3485, 1267, 3485}));
    ptz_tour_key run = sent[0].as<ptz_tour_run_msg>().key;
    EXPECT_EQ(run.channel, 3);
    EXPECT_EQ(run.tour_id, 2);
    EXPECT_EQ(run.fisheye_type, 1);
    EXPECT_EQ(run.stream_id, 4);
    EXPECT_EQ(sent[2].as<ptz_tour_stop_msg>().key.tour_id, 2);
    EXPECT_EQ(sent[4].as<ptz_preset_call_msg>().action, 9);
    auto zoom = sent[6].as<ptz_zoom_msg>();
    EXPECT_EQ(zoom.zoom, -1);
    EXPECT_EQ(zoom.zoom_speed, 5);
    // Every odd index holds a log. Each has param type 900 and channel 4 for channel 3, which
    // repeats the plus-one seen above.
    for (std::size_t i = 1; i < sent.size(); i += 2) {
        EXPECT_EQ(sent[i].log_record().param_type, 900);
        EXPECT_EQ(sent[i].log_record().channel, 4);
    }
}

// With no stored tours, the answer keeps its keys in this order and its arrays at fixed sizes: 300
// enabled presets named "Preset N", 8 empty tours, 4 disabled patterns, 5 autoscan states, and 5
// tour status arrays of 8 each.
TEST_F(PtzControlTest, InformationOfACameraWithoutTours) {
    CgiResult result = post("/5005", R"({"chn": 2, "fisheyeType": 0})");
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(keys_of(answer.get()),
              (std::vector<std::string>{"status", "PRESET", "TOUR", "PATTERN", "autoscan_status",
                                        "tour_status"}));
    json_object* presets = json_object_object_get(answer.get(), "PRESET");
    ASSERT_EQ(json_object_array_length(presets), 300u);
    EXPECT_EQ(json_object_to_json_string(json_object_array_get_idx(presets, 0)),
              json_c_text(R"({"enable": 1, "name": "Preset 1"})"));
    EXPECT_EQ(json_object_to_json_string(json_object_object_get(answer.get(), "TOUR")),
              json_c_text("[[], [], [], [], [], [], [], []]"));
    EXPECT_EQ(json_object_to_json_string(json_object_object_get(answer.get(), "PATTERN")),
              json_c_text(R"([{"enable": 0}, {"enable": 0}, {"enable": 0}, {"enable": 0}])"));
    EXPECT_EQ(json_object_to_json_string(json_object_object_get(answer.get(), "autoscan_status")),
              json_c_text("[0, 0, 0, 0, 0]"));
    json_object* tour_status = json_object_object_get(answer.get(), "tour_status");
    ASSERT_EQ(json_object_array_length(tour_status), 5u);
    EXPECT_EQ(json_object_array_length(json_object_array_get_idx(tour_status, 4)), 8u);
    // The info request sends a 1265 message whose first int32 is the requested channel.
    EXPECT_EQ(daemon_messages_of_type(1265).at(0).int32_at(0), 2);
}

// Tour 1 is saved through /6055 with three rows and is reported only up to the row whose preset is
// 0, so two entries appear at index 1, with time shown as timeout.
TEST_F(PtzControlTest, InformationReportsToursUpToTheirFirstEmptyPreset) {
    ASSERT_EQ(post("/6055", R"({"chn": 2, "tourid": 1, "rowsize": 3, "path": [)"
                            R"({"preset": 4, "speed": 5, "time": 6}, {"preset": 7, "speed": 8,)"
                            R"( "time": 9}, {"preset": 0, "speed": 1, "time": 1}]})")
                  .out,
              text_answer("OK"));
    CgiResult result = post("/5005", R"({"chn": 2, "fisheyeType": 1, "streamId": 3})");
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(
        json_object_to_json_string(json_object_object_get(answer.get(), "TOUR")),
        json_c_text(R"([[], [{"preset_id": 4, "speed": 5, "timeout": 6},)"
                    R"( {"preset_id": 7, "speed": 8, "timeout": 9}], [], [], [], [], [], []])"));
    // With fisheyeType 1 the info request also sends a 1268 message that carries the channel and
    // the streamId.
    auto fisheye = daemon_messages_of_type(1268).at(0).as<fisheye_ptz_info_msg>();
    EXPECT_EQ(fisheye.channel, 2);
    EXPECT_EQ(fisheye.stream_id, 3);
}

// The two failures are told apart: an empty 1265 reply gives a JSON answer with status Error,
// while no reply gives kJsonErrorAnswer.
TEST_F(PtzControlTest, InformationWithAnEmptyReplyOrNone) {
    set_standin_rules("1265 payload=\n");
    EXPECT_EQ(post("/5005", R"({"chn": 2})").out,
              json_answer(json_c_text(R"({"status": "Error"})")));
    set_standin_rules("1265 silent\n");
    EXPECT_EQ(post("/5005", R"({"chn": 2})").out, kJsonErrorAnswer);
}

// /5009 passes the reply's integer straight back as res, here -5, and /5010 answers with the LED
// status and the chnid. Only /5009 is followed by a log. Empty replies make both endpoints answer
// kJsonErrorAnswer.
TEST_F(PtzControlTest, CamerasOwnCommandAndLed) {
    set_standin_rules("3361 int=-5\n");
    EXPECT_EQ(post("/5009", R"({"chnid": 6, "ptzCmd": 11})").out,
              json_answer(json_c_text(R"({"res": -5})")));
    EXPECT_EQ(post("/5010", R"({"chnid": 6})").out,
              json_answer(json_c_text(R"({"chnid": 6, "status": 1})")));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3361, 3485, 3363}));
    auto control = sent[0].as<ptz_control_msg>();
    EXPECT_EQ(control.channel, 6);
    EXPECT_EQ(control.command, 11);
    EXPECT_EQ(sent[1].log_record().param_type, 904);
    set_standin_rules("3361 payload=\n3363 payload=\n");
    EXPECT_EQ(post("/5009", R"({"chnid": 6, "ptzCmd": 11})").out, kJsonErrorAnswer);
    EXPECT_EQ(post("/5010", R"({"chnid": 6})").out, kJsonErrorAnswer);
}

// The setter /5012 sends every field, channelMask included, in one 1271 message. The getter /5011
// answers the same fields with status 0 but leaves out channelMask. Empty replies to 1270 and 1271
// turn both endpoints into kJsonErrorAnswer.
TEST_F(PtzControlTest, BasicSettingsGoToTheCameraAndComeBack) {
    EXPECT_EQ(post("/5012", R"({"chnId": 3, "zoomStatus": 1, "panTiltStatus": 2,)"
                            R"( "presetStatus": 3, "patrolStatus": 4, "patternStatus": 5,)"
                            R"( "autoScanStatus": 6, "presetFreezing": 7, "presetSpeed": 8,)"
                            R"( "manualSpeed": 9, "patrolRecovering": 10,)"
                            R"( "patrolRecoveryTime": 11, "focusMode": 12,)"
                            R"( "minFocusDistance": 13, "resumeTime": 14, "fanWorkingMode": 15,)"
                            R"( "channelMask": "0001"})")
                  .out,
              json_answer(json_c_text(R"({"status": 0})")));
    ptz_basic_record sent = daemon_messages_of_type(1271).at(0).as<set_ptz_basic_msg>().settings;
    EXPECT_EQ(sent.chn_id, 3);
    EXPECT_EQ(sent.fan_working_mode, 15);
    EXPECT_STREQ(sent.channel_mask, "0001");
    EXPECT_EQ(post("/5011", R"({"chnId": 3})").out,
              json_answer(json_c_text(
                  R"({"status": 0, "chnId": 3, "zoomStatus": 1, "panTiltStatus": 2,)"
                  R"( "presetStatus": 3, "patrolStatus": 4, "patternStatus": 5,)"
                  R"( "autoScanStatus": 6, "presetFreezing": 7, "presetSpeed": 8,)"
                  R"( "manualSpeed": 9, "patrolRecovering": 10, "patrolRecoveryTime": 11,)"
                  R"( "focusMode": 12, "minFocusDistance": 13, "resumeTime": 14,)"
                  R"( "fanWorkingMode": 15})")));
    set_standin_rules("1270 payload=\n1271 payload=\n");
    EXPECT_EQ(post("/5011", R"({"chnId": 3})").out, kJsonErrorAnswer);
    EXPECT_EQ(post("/5012", R"({"chnId": 3})").out, kJsonErrorAnswer);
}

}  // namespace
}  // namespace modtest
