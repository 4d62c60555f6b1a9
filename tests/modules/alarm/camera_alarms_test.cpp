// The alarm inputs and outputs of the cameras: their state from the daemon with the stored
// names and actions ("/6024", "/6028"), storing and copying them ("/6025", "/6029") and
// switching an output ("/6033").
#include <cstdio>
#include <string>

#include "core/json_array.h"
#include "core/messages/alarm_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Turns a record's bytes into text, two lowercase hex digits per byte in memory order, so a 4-byte
// record becomes 8 characters. The reply tests use it to send a state record as a raw payload.
template <typename Record>
std::string hex_of(const Record& record) {
    std::string hex;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i) {
        // Three bytes hold the two digits plus the terminating null that snprintf writes.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        hex += two;
    }
    return hex;
}

// Channels run 0 to 63, so 64 is rejected. A fifth entry such as "3298 silent" makes the daemon
// give no reply to that message type, and the page then answers the JSON error. When setting,
// counts above 4 inputs or 2 outputs per channel are rejected.
const RequestCase kCameraChecks[] = {
    {"InputsNotJson", "/6024", "chnid", json_answer(kJsonError)},
    {"InputsSixtyFour", "/6024", R"({"chnid": 64})", json_answer(kJsonError)},
    {"InputsSilentDaemon", "/6024", R"({"chnid": 1})", json_answer(kJsonError), "3298 silent\n"},
    {"OutputsSixtyFour", "/6028", R"({"chnid": 64})", json_answer(kJsonError)},
    {"OutputsSilentDaemon", "/6028", R"({"chnid": 1})", json_answer(kJsonError), "3296 silent\n"},
    {"SetInputsWithoutCount", "/6025", R"({"chnid": 1})", json_answer(kJsonError)},
    {"SetInputsCountFive", "/6025", R"({"chnid": 1, "alarmCnt": 5})", json_answer(kJsonError)},
    {"SetInputsSixtyFour", "/6025", R"({"chnid": 64, "alarmCnt": 1})", json_answer(kJsonError)},
    {"SetOutputsSixtyFour", "/6029", R"({"chnid": 64})", json_answer(kJsonError)},
    {"SetOutputsCountThree", "/6029", R"({"chnid": 2, "alarmCnt": 3})", json_answer(kJsonError)},
    {"SwitchNotJson", "/6033", "chnid=1", text_answer("CGI ERROR")},
};

INSTANTIATE_TEST_SUITE_P(CameraAlarms, RequestCases, ::testing::ValuesIn(kCameraChecks), case_name);

class CameraAlarmTest : public EventTest {};

TEST_F(CameraAlarmTest, InputsAnswerTheDaemonsStateWithTheStoredActions) {
    // The stored name and actions belong to channel 7, input 1. The daemon's reply supplies the
    // count and status, and the page merges the two.
    db("put alarm_chnIn_event_name 7 1 {\"name\": \"fence\"}\n"
       "put alarm_chnIn_event 7 1 {\"interval\": 9, \"tri_channels\": \"01\"}");
    CgiResult result = post("/6024", R"({"chnid": 7})");
    JsonPtr answer = json_body(result);
    EXPECT_EQ(int_member(answer.get(), "chnid"), 7);
    EXPECT_EQ(int_member(answer.get(), "alarmCnt"), 2);
    json_object* inputs = json_object_object_get(answer.get(), "alarm");
    ASSERT_EQ(json_array_size(inputs), 2u);
    json_object* second = json_array_element(inputs, 1);
    // Key order is checked as part of the answer, as for the recorder's full page.
    EXPECT_EQ(keys_of(second), (std::vector<std::string>{"alarmEnable",
                                                         "alarmType",
                                                         "alarmStatus",
                                                         "alarmName",
                                                         "effective",
                                                         "audible",
                                                         "interval",
                                                         "audioId",
                                                         "audioIdMask",
                                                         "email",
                                                         "email_interval",
                                                         "email_pic_enable",
                                                         "tri_channels_pic",
                                                         "ptz",
                                                         "ptz_interval",
                                                         "ptzParams",
                                                         "alarmout_interval",
                                                         "triAlarms",
                                                         "triChannels",
                                                         "triChnAlarms",
                                                         "white",
                                                         "whiteInfo",
                                                         "white_interval",
                                                         "warningLight",
                                                         "warningLightInfo",
                                                         "warning_light_interval",
                                                         "http_notification_interval",
                                                         "httpSche",
                                                         "httpParams"}));
    // alarmStatus comes from the daemon, while alarmName, interval and triChannels come from the
    // stored records.
    EXPECT_EQ(int_member(second, "alarmStatus"), 1);
    EXPECT_EQ(text_member(second, "alarmName"), "fence");
    EXPECT_EQ(int_member(second, "interval"), 9);
    EXPECT_EQ(text_member(second, "triChannels"), "01");
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3298}));
    // The query asks for channel 7 and 4 inputs, the same 4 that caps the count on reply and on
    // set.
    camera_alarm_in_query_msg query = sent[0].as<camera_alarm_in_query_msg>();
    EXPECT_EQ(query.channel, 7);
    EXPECT_EQ(query.inputs, 4);
}

// A reply is untrusted: a channel outside 0..63 names no stored record, a count past 4 is cut.
TEST_F(CameraAlarmTest, RepliesWithABadChannelOrCountAreKeptInBounds) {
    // Value-initialising the state leaves every other field zero, so each step changes only the
    // field under test.
    camera_alarm_in_state state{};
    state.channel = 99;
    // Each call replaces the rules, so the daemon answers 3298 with exactly this record's bytes.
    set_standin_rules("3298 payload=" + hex_of(state) + "\n");
    EXPECT_EQ(post("/6024", R"({"chnid": 1})").out, json_answer(kJsonError));

    state.channel = 1;
    state.count = 1000;
    set_standin_rules("3298 payload=" + hex_of(state) + "\n");
    // With the channel back in range, a count of 1000 is cut to 4 and the array holds four
    // entries.
    JsonPtr answer = json_body(post("/6024", R"({"chnid": 1})"));
    EXPECT_EQ(int_member(answer.get(), "alarmCnt"), 4);
    EXPECT_EQ(json_array_size(json_object_object_get(answer.get(), "alarm")), 4u);

    camera_alarm_out_state outputs{};
    // A negative channel is out of range as well, and the outputs page rejects it the same way.
    outputs.channel = -5;
    set_standin_rules("3296 payload=" + hex_of(outputs) + "\n");
    EXPECT_EQ(post("/6028", R"({"chnid": 1})").out, json_answer(kJsonError));
}

TEST_F(CameraAlarmTest, SetInputsStoresEachInputAndCopiesTheChannel) {
    // copyChn lists 3, 8 and 70. 3 is the channel being set and 70 lies past 63, so only channel 8
    // gets the copy, and both messages carry the mask bits 3 and 8.
    CgiResult result = post("/6025", R"({"chnid": 3, "alarmCnt": 2, "copyCnt": 3,
        "copyChn": [3, 8, 70],
        "dialog": [{"alarmId": 1, "interval": 12, "effective": )" +
                                         schedule_json("08:00", "09:00", 1) + R"(,
                    "whiteInfo": [{"chnid": 2, "mode": 1, "time": 5}],
                    "ptzParams": [{"acto_ptz_channel": 6, "acto_ptz_type": 1}]},
                   {"alarmId": 4, "interval": 99}],
        "alarm": [{"alarmEnable": 1, "alarmType": 0, "alarmName": "door"},
                  {"alarmEnable": 1, "alarmType": 1, "alarmName": "window"}]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    // The copy channel 8 also takes input 1's name "window", unlike recorder alarm copies, which
    // keep the target's name.
    for (int channel : {3, 8}) {
        JsonPtr event = stored_at("alarm_chnIn_event", channel, 1);
        EXPECT_EQ(int_member(event.get(), "interval"), 12) << channel;
        EXPECT_EQ(int_member(event.get(), "enable"), 1) << channel;
        EXPECT_EQ(text_member(stored_at("alarm_chnIn_event_name", channel, 1).get(), "name"),
                  "window");
        EXPECT_TRUE(is_stored("alarm_chnIn_effective_schedule", channel, 1)) << channel;
        EXPECT_TRUE(is_stored("alarm_chnIn1_white_led_params", channel)) << channel;
        // PTZ moves are stored per channel under index 27, and the white light parameters go in
        // their own per-channel table.
        EXPECT_TRUE(is_stored("ptz_params", channel, 27)) << channel;
    }
    // Input 0 had no dialog entry, yet its name from the "alarm" array is stored for the set
    // channel.
    EXPECT_EQ(text_member(stored_at("alarm_chnIn_event_name", 3, 0).get(), "name"), "door");

    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3325, 1417}));
    camera_alarm_in_settings_msg settings = sent[0].as<camera_alarm_in_settings_msg>();
    EXPECT_EQ(settings.count, 2);
    // settings.inputs[1] mirrors the second "alarm" entry: enable 1 and type 1, with its index set
    // to its position, 1.
    EXPECT_EQ(settings.inputs[1].enable, 1);
    EXPECT_EQ(settings.inputs[1].index, 1);
    EXPECT_EQ(settings.inputs[1].type, 1);
    EXPECT_EQ(settings.mask, bits({3, 8}));
    EXPECT_EQ(sent[1].as<camera_alarm_ins_changed_msg>().mask, bits({3, 8}));
}

// The PTZ moves of camera alarm input k of a channel and those of the recorder's alarm input of
// the same number are different lists.
TEST_F(CameraAlarmTest, CameraInputMovesAreKeptApartFromRecorderInputMoves) {
    // Camera channel 0 input 0 and recorder input 0 are set with different PTZ channels, 6 and 9,
    // so shared storage would show the same list on both pages.
    ASSERT_EQ(post("/6025", R"({"chnid": 0, "alarmCnt": 1,
        "dialog": [{"alarmId": 0, "ptzParams": [{"acto_ptz_channel": 6, "acto_ptz_type": 1}]}]})")
                  .out,
              text_answer("OK"));
    ASSERT_EQ(post("/6027", R"({"alarmId": 0, "ptzChnId": 0, "ptzType": 0,
        "ptzParams": [{"acto_ptz_channel": 9, "acto_ptz_type": 1}]})")
                  .out,
              text_answer("OK"));
    JsonPtr camera = json_body(post("/6024", R"({"chnid": 0})"));
    // Preset and patrol values that were not posted read back as 0.
    EXPECT_EQ(member_text(json_array_element(json_object_object_get(camera.get(), "alarm"), 0),
                          "ptzParams"),
              json_c_text(R"([{"acto_ptz_channel": 6, "acto_ptz_type": 1, "acto_ptz_preset": 0,
                              "acto_ptz_patrol": 0}])"));
    JsonPtr recorder = json_body(post("/6026", R"({"alarmId": 0})"));
    EXPECT_EQ(member_text(recorder.get(), "ptzParams"),
              json_c_text(R"([{"acto_ptz_channel": 9, "acto_ptz_type": 1, "acto_ptz_preset": 0,
                              "acto_ptz_patrol": 0}])"));
}

TEST_F(CameraAlarmTest, OutputsAlwaysListTwo) {
    // The name table also holds delay_time, which the page shows as delayTime.
    db(R"(put alarm_chnOut_event_name 4 1 {"name": "horn", "delay_time": 15})");
    JsonPtr answer = json_body(post("/6028", R"({"chnid": 4})"));
    // alarmCnt comes from the daemon's reply and reads 1, yet the array always holds two entries.
    EXPECT_EQ(int_member(answer.get(), "alarmCnt"), 1);
    json_object* outputs = json_object_object_get(answer.get(), "alarm");
    ASSERT_EQ(json_array_size(outputs), 2u);
    json_object* second = json_array_element(outputs, 1);
    EXPECT_EQ(keys_of(second), (std::vector<std::string>{"alarmType", "alarmStatus", "alarmName",
                                                         "delayTime", "effective"}));
    EXPECT_EQ(text_member(second, "alarmName"), "horn");
    EXPECT_EQ(int_member(second, "delayTime"), 15);
}

TEST_F(CameraAlarmTest, SetOutputsCopiesTheDelaysOnly) {
    db(R"(put alarm_chnOut_event_name 9 0 {"name": "bell", "delay_time": 1})");
    // copyChn lists 9 and 2. 2 is the channel being set, so only 9 receives copies. The first
    // output's 80-character name checks truncation.
    CgiResult result = post("/6029", R"({"chnid": 2, "alarmCnt": 2, "copyCnt": 2,
        "copyChn": [9, 2],
        "dialog": [{"alarmId": 1, "effective": )" +
                                         schedule_json("10:00", "11:00", 1) + R"(},
                   {"alarmId": 2, "effective": )" +
                                         schedule_json("12:00", "13:00", 1) + R"(}],
        "alarm": [{"alarmType": 1, "delayTime": 30, "alarmName": ")" +
                                         std::string(80, 'n') +
                                         R"("}, {"alarmType": 0, "delayTime": 40,
                   "alarmName": "lamp"}]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr own = stored_at("alarm_chnOut_event_name", 2, 0);
    // The 80-character name is cut to 63 characters.
    EXPECT_EQ(text_member(own.get(), "name"), std::string(63, 'n'));
    EXPECT_EQ(int_member(own.get(), "delay_time"), 30);
    JsonPtr copy = stored_at("alarm_chnOut_event_name", 9, 0);
    // The copy keeps its own name "bell" while both delays, 30 and 40, are copied.
    EXPECT_EQ(text_member(copy.get(), "name"), "bell");
    EXPECT_EQ(int_member(copy.get(), "delay_time"), 30);
    EXPECT_EQ(int_member(stored_at("alarm_chnOut_event_name", 9, 1).get(), "delay_time"), 40);
    // Only the dialog for alarmId 1 lands, at output 1 of channel 2. Output 0 gets no schedule,
    // and schedules are not copied to channel 9.
    EXPECT_TRUE(is_stored("alarm_chnOut_effective_schedule", 2, 1));
    EXPECT_FALSE(is_stored("alarm_chnOut_effective_schedule", 2, 0));
    EXPECT_FALSE(is_stored("alarm_chnOut_effective_schedule", 9, 1));

    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3324, 1418}));
    camera_alarm_out_settings_msg settings = sent[0].as<camera_alarm_out_settings_msg>();
    // settings.outputs follow the "alarm" array order: entry 0 has type 1 and entry 1 has index 1.
    EXPECT_EQ(settings.outputs[0].type, 1);
    EXPECT_EQ(settings.outputs[1].index, 1);
    EXPECT_EQ(settings.count, 2);
    EXPECT_EQ(settings.mask, bits({2, 9}));
    EXPECT_EQ(sent[1].as<camera_alarm_outs_changed_msg>().mask, bits({2, 9}));
}

TEST_F(CameraAlarmTest, SwitchTellsTheDaemon) {
    // A switch only sends a message, and the three posted values pass through as channel, alarm_id
    // and state.
    CgiResult result = post("/6033", R"({"chnid": 5, "alarmId": 1, "state": 1})");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3352}));
    camera_alarm_out_switch_msg output = sent[0].as<camera_alarm_out_switch_msg>();
    EXPECT_EQ(output.channel, 5);
    EXPECT_EQ(output.alarm_id, 1);
    EXPECT_EQ(output.state, 1);
}

}  // namespace
}  // namespace modtest
