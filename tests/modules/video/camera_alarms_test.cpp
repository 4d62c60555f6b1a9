// The cameras' own alarm inputs ("/6090", "/6091") and audio alarms ("/6092", "/6093").
#include <string>

#include "core/messages/video_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Checks the camera alarm-input endpoints (/6090 get, /6091 set) and audio-alarm endpoints (/6092
// get, /6093 set). A table covers rejected bodies and silent or short daemon replies. The tests
// then check that a valid set answers OK, sends an apply message followed by a log message, and
// stores the record, and that the getters serve the report. io_set and volume_set build a valid
// body for camera 5 and append any extra members after the defaults, so a case can repeat a key
// such as enable with a bad value.
std::string io_set(const std::string& members = "") {
    return R"({"camId": 5, "enable": 1, "type": 2, "triActions": 6, "triChannels": ")" +
           channel_text({40}) + "\"" + (members.empty() ? "" : ", " + members) + "}";
}

// The members appear in the order the audio getter must list them, and triChannels sets channels 0
// and 63, the two ends of the 64-channel range.
std::string volume_set(const std::string& members = "") {
    return R"({"camId": 5, "enable": 1, "type": 2, "volume": 70, "duration": 3, "onEvent": 1,)"
           R"( "offEvent": 0, "ongoingEvent": 1, "triActions": 6, "triChannels": ")" +
           channel_text({0, 63}) + "\"" + (members.empty() ? "" : ", " + members) + "}";
}

// Each entry gives the case name, the path, the body, the expected output and, optionally, reply
// rules. Rejected bodies expect empty output, while a silent or short reply to 3213 or 3215
// expects the JSON error answer.
const RequestCase kCameraAlarmChecks[] = {
    {"InputChannelSixtyFour", "/6090", "64", ""},
    {"InputEmptyText", "/6090", "", ""},
    {"InputNoReply", "/6090", "3", json_answer(kJsonError), "3213 silent\n"},
    {"InputShortReply", "/6090", "3", json_answer(kJsonError), "3213 zeros=40\n"},
    {"InputSetEnableTwo", "/6091", io_set(R"("enable": 2)"), ""},
    {"InputSetChannelSixtyFour", "/6091", io_set(R"("camId": 64)"), ""},
    {"InputSetNegativeType", "/6091", io_set(R"("type": -1)"), ""},
    {"InputSetWithoutActions", "/6091",
     R"({"camId": 5, "enable": 1, "type": 2, "triChannels": "1"})", ""},
    {"InputSetNotJson", "/6091", "camId=5", ""},
    {"AudioChannelSixtyFour", "/6092", "64", ""},
    {"AudioNoReply", "/6092", "3", json_answer(kJsonError), "3215 silent\n"},
    {"AudioSetNegativeVolume", "/6093", volume_set(R"("volume": -1)"), ""},
    {"AudioSetWithoutOngoing", "/6093",
     R"({"camId": 5, "enable": 1, "type": 2, "volume": 70, "duration": 3, "onEvent": 1,
         "offEvent": 0, "triActions": 6, "triChannels": "1"})",
     ""},
};
INSTANTIATE_TEST_SUITE_P(CameraAlarms, RequestCases, ::testing::ValuesIn(kCameraAlarmChecks),
                         case_name);

class CameraAlarmTest : public EventTest {};

// A valid set sends 3214 carrying camId, enable and type, then log 3485, whose channel is one more
// than camId: 5 gives 6.
TEST_F(CameraAlarmTest, InputIsStoredAppliedAndLogged) {
    CgiResult result = post("/6091", io_set());
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3214, 3485}));
    camera_io_set_msg applied = sent[0].as<camera_io_set_msg>();
    EXPECT_EQ(applied.channel, 5);
    EXPECT_EQ(applied.enable, 1);
    EXPECT_EQ(applied.type, 2);
    EXPECT_EQ(sent[1].log_record().param_type, 923);
    EXPECT_EQ(sent[1].log_record().channel, 6);
    JsonPtr stored = stored_at("cameraio", 5);
    EXPECT_EQ(int_member(stored.get(), "tri_actions"), 6);
    // The stored mask is compared as decimal text, not as a JSON number.
    EXPECT_EQ(member_text(stored.get(), "tri_channel_mask"), std::to_string(bits({40})));
}

TEST_F(CameraAlarmTest, AudioAlarmIsStoredAppliedAndLogged) {
    CgiResult result = post("/6093", volume_set());
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    // Audio follows the same order: 3216 to apply, then 3485 to log with parameter 924.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3216, 3485}));
    camera_volume_set_msg applied = sent[0].as<camera_volume_set_msg>();
    EXPECT_EQ(applied.channel, 5);
    EXPECT_EQ(applied.volume, 70);
    EXPECT_EQ(applied.duration, 3);
    EXPECT_EQ(applied.on_event, 1);
    EXPECT_EQ(applied.off_event, 0);
    EXPECT_EQ(applied.ongoing_event, 1);
    EXPECT_EQ(sent[1].log_record().param_type, 924);
    EXPECT_EQ(member_text(stored_at("volumedetect", 5).get(), "tri_channel_mask"),
              std::to_string(bits({0, 63})));
}

TEST_F(CameraAlarmTest, CameraReportsAreAnswered) {
    CgiResult input = get("/6090", "7");
    EXPECT_EQ(input.out, json_answer(json_c_text(R"({"camId": 7, "enable": 1, "type": 1,
        "triActions": 3, "triChannels": ")" + channel_text({7}) +
                                                 "\"}")));
    EXPECT_EQ(sent_by(input).at(0).as<camera_io_query_msg>().channel, 7);
    JsonPtr audio = json_body(get("/6092", "9"));
    EXPECT_EQ(keys_of(audio.get()),
              (std::vector<std::string>{"camId", "enable", "type", "volume", "duration", "onEvent",
                                        "offEvent", "ongoingEvent", "triActions", "triChannels"}));
    EXPECT_EQ(text_member(audio.get(), "triChannels"), channel_text({9}));
}

TEST_F(CameraAlarmTest, TriggeredChannelsEndWithinSixtyFour) {
    // Filling every byte with '1' leaves no terminator inside tri_channels, so the served text
    // must stop at 64 characters on its own.
    camera_io_reply reply{};
    reply.channel = 3;
    std::memset(reply.tri_channels, '1', sizeof reply.tri_channels);
    set_standin_rules("3213 payload=" + hex_payload(reply) + "\n");
    EXPECT_EQ(text_member(json_body(get("/6090", "3")).get(), "triChannels"), std::string(64, '1'));
}

}  // namespace
}  // namespace modtest
