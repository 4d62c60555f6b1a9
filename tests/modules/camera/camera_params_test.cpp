// Camera parameters relayed to the cameras: bad requests and forced replies of every family, the
// payloads each page sends (fields at their offsets, lists bounded by their tables), set-then-get
// through the stand-in's cameras, and the answers of a channel without a camera.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/ipc.h"
#include "core/messages/camera_param_messages.h"
#include "frontend/cgic.h"
#include "modules/camera/camera_module.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// A camera on channel 3 (the stand-in answers for cameras it knows).
const std::string kCameraOnThree = R"(put camera 3 {"enable": 1, "ip_addr": "10.0.0.3"})";

// Drives the camera parameter pages, which relay each request to the daemon for one camera and
// turn its reply into the answer. The request table checks refusals and forced replies. The
// fixture stores a camera on channel 3 before each test, posts setters and decodes the one message
// each sent, either as its struct or by byte offset, then reads the value back through the
// matching getter. Channels without a camera answer defaults, res -1 or ERROR. The last test calls
// the IPC callback directly with reply 8100 and captures what it writes to cgiOut.
std::string json_of(std::string_view json) {
    return json_answer(json_c_text(json));
}

// Hex of the string's bytes, embedded zeros included, since size() rather than a terminator bounds
// it.
std::string text_hex(const std::string& text) {
    return hex_payload(text.data(), text.size());
}

// zeros_and(16, "hi") gives 18 bytes, sixteen zeros then hi. The GUI command page answers the text
// after those sixteen bytes, and a reply of only the sixteen is refused.
std::string zeros_and(std::size_t zeros, const std::string& text) {
    return text_hex(std::string(zeros, '\0') + text);
}

// Builds a reply rule that makes the daemon answer type with the record's raw bytes, for replies
// that must be shaped field by field.
template <typename Record>
std::string payload_rule(int type, const Record& record) {
    return std::to_string(type) + " payload=" + hex_payload(record) + "\n";
}

// The watermark field is filled with w up to its last byte, leaving no terminator; the page still
// answers exactly 32 w, reading no further than the field.
watermark_record unterminated_watermark() {
    watermark_record record{3, 1, 0, {}};
    std::memset(record.watermark, 'w', sizeof record.watermark);
    return record;
}

// Every count in the record lies outside its table. With 1000 bitrates the answer lists 32, the
// negative sample rate count lists none, and the single option's count of 1000 yields 16 values.
// Option names fill their field without a terminator and are answered as 32 n.
audio_info_record audio_with_counts(int32_t bitrates, int32_t options) {
    audio_info_record audio{};
    audio.channel = 3;
    audio.bitrate_count = bitrates;
    for (int32_t& rate : audio.bitrates) rate = 8;
    audio.sample_rate_count = -4;
    audio.option_count = options;
    for (audio_option& option : audio.options) {
        std::memset(option.name, 'n', sizeof option.name);  // no terminator
        option.count = 1000;
    }
    return audio;
}

// ints_json(3, 8) gives [8, 8, 8]; a count of 0 gives [].
std::string ints_json(int count, int value) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) list += (i ? ", " : "") + std::to_string(value);
    return list + "]";
}

// Pads with 0 up to 64 characters, one per channel: motion_text("101") is 101 followed by 61
// zeros.
std::string motion_text(const std::string& head) {
    return head + std::string(64 - head.size(), '0');
}

// One entry per day from 1 to 31, set to 1 for a listed day: {1, 13} marks the first and
// thirteenth entries.
std::string days_json(std::initializer_list<int> marked) {
    std::string list = "[";
    for (int d = 1; d <= 31; ++d) {
        bool set = std::find(marked.begin(), marked.end(), d) != marked.end();
        list += (d > 1 ? ", " : "") + std::string(set ? "1" : "0");
    }
    return list + "]";
}

// The motion reply is an 8-byte mask read little-endian, character i showing bit i. Payload 05
// followed by zeros answers 101 then zeros, 0x80 in the last byte sets character 63, and a 4-byte
// reply is refused. The display and setting setters answer ERROR for a nonzero result such as 2 or
// 1. The upgrade stop answers 204 with no body, and a log request for channel 5, which has no
// camera, answers CGI ERROR.
const RequestCase kCameraParamChecks[] = {
    // watermark
    {"WatermarkChannelSixtyFour", "/2058", R"({"chnid": 64})", json_answer(kJsonError)},
    {"WatermarkNotJson", "/2058", "chnid=3", json_answer(kJsonError)},
    {"WatermarkNoReply", "/2058", R"({"chnid": 3})", json_answer(kJsonError), "1213 silent\n"},
    {"WatermarkShortReply", "/2058", R"({"chnid": 3})", json_answer(kJsonError), "1213 zeros=43\n"},
    {"WatermarkOfflineCamera", "/2058", R"({"chnid": 5})",
     json_of(R"({"chnid": 5, "enable": 0, "watermark": ""})")},
    {"WatermarkUnterminatedText", "/2058", R"({"chnid": 3})",
     json_of(R"({"chnid": 3, "enable": 1, "watermark": ")" + std::string(32, 'w') + "\"}"),
     payload_rule(1213, unterminated_watermark())},
    {"WatermarkSetChannelSixtyFour", "/2059", R"({"chnid": 64, "copy": ""})",
     json_answer(kJsonError)},
    {"WatermarkSetRefused", "/2059", R"({"chnid": 3})", json_of(R"({"res": -3})"), "1216 int=-3\n"},
    {"WatermarkSetShortReply", "/2059", R"({"chnid": 3})", json_answer(kJsonError),
     "1216 zeros=2\n"},
    {"WatermarkSetOfflineCamera", "/2059", R"({"chnid": 9})", json_of(R"({"res": -1})")},
    // image enhancement and display, generic settings
    {"EnhancementChannelSixtyFour", "/2019", R"({"id": 64})", json_answer(kJsonError)},
    {"EnhancementNoReply", "/2019", R"({"id": 3})", json_answer(kJsonError), "3221 silent\n"},
    {"EnhancementSetNotJson", "/2020", "channel=1", ""},
    {"DisplayNoReply", "/2021", R"({"id": 3})", json_answer(kJsonError), "3223 silent\n"},
    {"DisplaySetDone", "/2022", R"({"id": 3})", text_answer("OK"), "3224 int=0\n"},
    {"DisplaySetFailed", "/2022", R"({"id": 3})", text_answer("ERROR"), "3224 int=2\n"},
    {"DisplaySetChannelSixtyFour", "/2022", R"({"id": 64})", json_answer(kJsonError)},
    {"DisplaySetNoReply", "/2022", R"({"id": 3})", json_answer(kJsonError), "3224 silent\n"},
    {"SettingNotJson", "/2023", "id=3", json_answer(kJsonError)},
    {"SettingSetFailed", "/2024", R"({"id": 3, "key": "k", "value": "v"})", text_answer("ERROR"),
     "3226 int=1\n"},
    {"SettingSetShortReply", "/2024", R"({"id": 3})", json_answer(kJsonError), "3226 zeros=3\n"},
    // camera model type ("/6116" of the video module asks the same)
    {"ModelType", "/2025", R"({"id": 3})", json_of(R"({"type": 4})"), "2503 int=4\n"},
    {"ModelTypeChannelSixtyFour", "/2025", R"({"id": 64})", json_answer(kJsonError)},
    {"ModelTypeShortReply", "/2025", R"({"id": 3})", json_answer(kJsonError), "2503 zeros=3\n"},
    // local GUI command, chip code, motion, models
    {"GuiCommandReplyTen", "/2026", R"({"cmd": "reboot"})", json_answer(kJsonError),
     "4002 zeros=10\n"},
    {"GuiCommandHeaderOnly", "/2026", R"({"cmd": "reboot"})", json_answer(kJsonError),
     "4002 zeros=16\n"},
    {"GuiCommandSecondReplyType", "/2026", R"({"cmd": "x"})", json_of(R"({"result": "hi"})"),
     "4002 reply=9003 payload=" + zeros_and(16, "hi") + "\n"},
    {"GuiCommandNotJson", "/2026", "cmd=x", json_answer(kJsonError)},
    {"GuiCommandNoReply", "/2026", R"({"cmd": "x"})", json_answer(kJsonError), "4002 silent\n"},
    {"ChipCode", "/2027", "", json_of(R"({"chip_code": "QV-CHIP-0001"})")},
    {"ChipCodeNoReply", "/2027", "", json_answer(kJsonError), "4004 silent\n"},
    {"MotionMaskFive", "/2028", "", json_of(R"({"Motion": ")" + motion_text("101") + "\"}"),
     "3307 payload=0500000000000000\n"},
    {"MotionHighestChannel", "/2028", "",
     json_of(R"({"Motion": ")" + std::string(63, '0') + "1\"}"), "3307 payload=0000000000000080\n"},
    {"MotionFourByteReply", "/2028", "", json_answer(kJsonError), "3307 int=5\n"},
    {"ModelsShortReply", "/2029", "", json_answer(kJsonError), "2505 zeros=163\n"},
    // PTZ support, camera model, event stream, night mode
    {"PtzSupport", "/2056", R"({"chnid": 3})", json_of(R"({"res": -1})"), "1262 int=-1\n"},
    {"PtzSupportChannelSixtyFour", "/2056", R"({"chnid": 64})", json_answer(kJsonError)},
    {"CameraModelOffline", "/2057", R"({"chnid": 4})",
     json_of(R"({"chnid": 4, "ipaddr": "", "model": "", "fwversion": ""})")},
    {"CameraModelShortReply", "/2057", R"({"chnid": 4})", json_answer(kJsonError),
     "2507 zeros=100\n"},
    {"EventStreamNoReply", "/2060", R"({"chnid": 3})", json_answer(kJsonError), "1217 silent\n"},
    {"EventStreamSetChannelNegative", "/2061", R"({"chnid": -1})", json_answer(kJsonError)},
    {"EventStreamSetOffline", "/2061", R"({"chnid": 8})", json_of(R"({"res": -1})")},
    {"NightMode", "/2062", R"({"chnid": 6})", json_of(R"({"chnid": 6, "nightMode": 0})")},
    // audio, capabilities, custom parameters
    {"AudioCountsClamped", "/2063", R"({"chnid": 3})",
     json_of(R"({"res": 0, "support": 0, "supportMode": 0, "supportInputMode": 0, "chnid": 3,
        "audioEnable": 0, "audioMode": 0, "denoise": 0, "outputVolume": 0, "audioBitrate": 0,
        "config": 0, "encodeValue": 0, "sampleRateValue": 0, "bitrateInfo": )" +
             ints_json(32, 8) + R"(, "sampleRateInfo": [], "options": [{"name": ")" +
             std::string(32, 'n') + R"(", "values": )" + ints_json(16, 0) + "}]}"),
     payload_rule(3371, audio_with_counts(1000, 1))},
    {"AudioShortReply", "/2063", R"({"chnid": 3})", json_answer(kJsonError), "3371 zeros=5995\n"},
    {"AudioSetFailed", "/2064", R"({"chnid": 3})", text_answer("ERROR"), "3372 int=-1\n"},
    {"AudioSetBadSelection", "/2064", R"({"chnid": 3, "channels": "01x"})",
     json_answer(kJsonError)},
    {"SystemInfoOffline", "/2065", R"({"chnid": 7})",
     json_of(R"({"res": -1, "audioSupport": 0, "audioSupportMode": 0,
        "audioLineInputSupport": 0, "systemSpeakerSupport": 0, "systemManualSpeedSupport": 0,
        "systemAutoTrackingSupport": 0})")},
    {"CustomParamNoReply", "/2068", R"({"chnid": 3, "url": "/x"})", json_answer(kJsonError),
     "3377 silent\n"},
    // auto tracking, day/night, detection areas, camera schedules
    {"TrackingChannelSixtyFour", "/2054", R"({"chnid": 64})", json_answer(kJsonError)},
    {"TrackingSetRefused", "/2055", R"({"chnid": 3})", json_of(R"({"res": 4})"), "3375 int=4\n"},
    {"DayNightNoReply", "/2037", R"({"id": 3})", json_answer(kJsonError), "3278 silent\n"},
    {"DayNightSetNotJson", "/2038", "id=1", ""},
    {"DayNightSetChannelSixtyFour", "/2038", R"({"channel": 64, "id": 1})", ""},
    {"DayNightBatchNotJson", "/2047", "cnt=1", ""},
    {"DetectAreasShortReply", "/2039", R"({"id": 3})", json_answer(kJsonError), "3271 zeros=363\n"},
    {"DetectAreasSetChannelSixtyFour", "/2040", R"({"chnid": 64, "cnt": 0})", ""},
    {"DetectAreaDeleteNotJson", "/2050", "chan_id=1", ""},
    {"ScheduleANoReply", "/2041", R"({"id": 3})", json_answer(kJsonError), "3273 silent\n"},
    {"ExposureScheduleShortReply", "/2043", R"({"id": 3})", json_answer(kJsonError),
     "3275 zeros=27716\n"},
    {"ScheduleCSetChannelSixtyFour", "/2046", R"({"channel": 64})", ""},
    // camera event schedule, log, recording days
    {"EventScheduleNoReply", "/2051", R"({"chnid": 3})", json_answer(kJsonError), "3358 silent\n"},
    {"EventScheduleSetNotJson", "/2052", "chnid=3", json_answer(kJsonError)},
    {"LogChannelSixtyFour", "/2053", R"({"chnid": 64})", json_answer(kJsonError)},
    {"LogEmptyReply", "/2053", R"({"chnid": 5})", text_answer("CGI ERROR")},
    {"LogNoReply", "/2053", R"({"chnid": 3})", json_answer(kJsonError), "3360 silent\n"},
    {"LogText", "/2053", R"({"chnid": 3})", text_answer("line one\r\n"),
     "3360 payload=" + text_hex("line one\r\n") + "\n"},
    {"RecordDays", "/2013", R"({"time": "2026-12-13 10:00:00", "chnid": 3, "streamType": 1})",
     json_answer(json_c_text(days_json({1, 13})))},
    {"RecordDaysChannelSixtyFour", "/2013", R"({"time": "2026-12-13 10:00:00", "chnid": 64})",
     json_answer(kJsonError)},
    {"RecordDaysNoTime", "/2013", R"({"chnid": 3})", json_answer(kJsonError)},
    {"RecordDaysShortReply", "/2013", R"({"time": "2026-12-13 10:00:00", "chnid": 3})",
     json_answer(kJsonError), "3493 zeros=131\n"},
    // camera firmware upgrade
    {"UpgradeRefused", "/2078", R"({"chnMask": "1", "resetMask": "", "fileSize": 9})",
     json_of(R"({"res": 5})"), "3385 int=5\n"},
    {"UpgradeBadSelection", "/2078", R"({"chnMask": "12", "fileSize": 9})",
     json_answer(kJsonError)},
    {"UpgradeStateNoReply", "/2079", "", json_answer(kJsonError), "3386 silent\n"},
    {"UpgradeOnlineNoReply", "/2080", R"({"chnAry": [1], "url": "http://x"})",
     json_answer(kJsonError), "3379 silent\n"},
    {"UpgradeOnlineNotAList", "/2080", R"({"chnAry": 1})", json_answer(kJsonError)},
    {"UpgradeStop", "/2081", R"({"stop": 1})", "Status: 204 No Content\r\n\r\n"},
    {"UpgradeAck", "/2082", "", text_answer("CGI SUCCESS")},
};

// Runs each table entry as its own parameterised test, named by case_name.
INSTANTIATE_TEST_SUITE_P(CameraParams, RequestCases, ::testing::ValuesIn(kCameraParamChecks),
                         case_name);

class CameraParamsTest : public ModuleTest {
  protected:
    // Adds the channel 3 camera after the base setup, so every test and table case starts with a
    // camera on channel 3.
    void SetUp() override {
        ModuleTest::SetUp();
        db(kCameraOnThree);
    }
    // The one message a request sent.
    DaemonMessage only_message(const CgiResult& result) {
        // Keeps only messages whose pid matches the request's, so earlier posts in the same test
        // are not counted.
        std::vector<DaemonMessage> sent;
        for (const DaemonMessage& message : sent_messages()) {
            if (message.pid == result.pid)
                sent.push_back(message);
        }
        // On a count other than one, the failure shows the page's output.
        EXPECT_EQ(sent.size(), 1u) << result.out;
        return first_message(sent);
    }
};

// The copy string selects channels by position and is written as exactly 64 characters. An empty
// copy for channel 5 still sets character 5, eighty 1s are cut to 64, and 01x keeps only its 1 and
// gains character 3 for the channel. The 40-character watermark is sent as 31 characters plus a
// terminator.
TEST_F(CameraParamsTest, WatermarkCopyIsPaddedAndTheChannelAlwaysSelected) {
    struct Case {
        int channel;
        std::string copy;
        std::string expected;
    };
    const Case cases[] = {
        {5, "", "00000100" + std::string(56, '0')},
        {3, std::string(80, '1'), std::string(64, '1')},
        {3, "01x", "0101" + std::string(60, '0')},
    };
    for (const Case& c : cases) {
        CgiResult result =
            post("/2059", R"({"chnid": )" + std::to_string(c.channel) +
                              R"(, "enable": 1, "watermark": ")" + std::string(40, 'm') +
                              R"(", "copy": ")" + c.copy + "\"}");
        auto sent = only_message(result).as<watermark_set_msg>();
        EXPECT_EQ(sent.channel, c.channel);
        EXPECT_EQ(sent.enable, 1);
        EXPECT_EQ(std::string(sent.watermark), std::string(31, 'm'));
        // copy is read as 64 bytes, so index 64 must hold the terminator.
        EXPECT_EQ(std::string(sent.copy, 64), c.expected) << c.copy;
        EXPECT_EQ(sent.copy[64], '\0');
    }
}

// A watermark set on channel 3 is answered by the getter as it was set.
TEST_F(CameraParamsTest, WatermarkSetIsReadBack) {
    EXPECT_EQ(post("/2059", R"({"chnid": 3, "enable": 1, "watermark": "shop", "copy": ""})").out,
              json_of(R"({"res": 0})"));
    EXPECT_EQ(post("/2058", R"({"chnid": 3})").out,
              json_of(R"({"chnid": 3, "enable": 1, "watermark": "shop"})"));
}

// Only the first 64 list entries are read, entries outside channels 0 to 63 or that are not
// numbers are skipped, and unused slots are sent as -1.
TEST_F(CameraParamsTest, EnhancementListsTheChannelsWithinTheTable) {
    // The list has 74 entries: 3, then three invalid ones (64, -1, a string), then seventy 3s.
    std::string ids = "[3, 64, -1, \"x\"";
    for (int i = 0; i < 70; ++i) ids += ", 3";
    CgiResult result = post("/2020", R"({"channel": )" + ids +
                                         R"(], "type": 2, "smartir": 7, "sdkversion": "v1",
                                            "reduceVideoStuttering": 9})");
    EXPECT_EQ(result.out, text_answer("OK"));
    auto sent = only_message(result).as<image_enhancement_set_msg>();
    EXPECT_EQ(sent.type, 2);
    EXPECT_EQ(sent.values.smartir, 7);
    EXPECT_EQ(sent.values.reduce_video_stuttering, 9);
    // Of the first 64 entries, 3 is kept 61 times; the rest -1.
    EXPECT_EQ(sent.channels[0], 3);
    EXPECT_EQ(sent.channels[60], 3);
    EXPECT_EQ(sent.channels[61], -1);
    EXPECT_EQ(sent.channels[63], -1);
    // The answer is the JSON header followed by the body, so the header is cut off before parsing.
    JsonPtr answer = parse_json(post("/2019", R"({"id": 3})").out.substr(kJsonHeader.size()));
    EXPECT_EQ(int_member(answer.get(), "id"), 3);
    EXPECT_EQ(int_member(answer.get(), "smartir"), 7);
    EXPECT_EQ(text_member(answer.get(), "sdkversion"), "v1");
    EXPECT_EQ(int_member(answer.get(), "reduceVideoStuttering"), 9);
}

TEST_F(CameraParamsTest, DisplaySetIsSentAndReadBack) {
    CgiResult set = post("/2022", R"({"id": 3, "type": 1, "colorkiller": 2, "mirctrl": 3,
        "powerlineFreq": 50, "dnMode": 4, "irLedLevel": 5, "imageRotation": 90})");
    EXPECT_EQ(set.out, text_answer("OK"));
    auto sent = only_message(set).as<image_display_set_msg>();
    EXPECT_EQ(sent.channel, 3);
    EXPECT_EQ(sent.type, 1);
    EXPECT_EQ(sent.powerline_freq, 50);
    EXPECT_EQ(sent.image_rotation, 90);
    JsonPtr answer = parse_json(post("/2021", R"({"id": 3})").out.substr(kJsonHeader.size()));
    EXPECT_EQ(int_member(answer.get(), "colorkiller"), 2);
    EXPECT_EQ(int_member(answer.get(), "mirctrl"), 3);
    EXPECT_EQ(int_member(answer.get(), "imagerotation"), 90);
    // Channel 4 has no camera, so the setter answers ERROR.
    EXPECT_EQ(post("/2022", R"({"id": 4})").out, text_answer("ERROR"));  // no camera
}

// Setter and getter name the value by page, HTTP name and key; the getter's query carries the key
// and the channel.
TEST_F(CameraParamsTest, CameraSettingSetIsReadBack) {
    EXPECT_EQ(post("/2024", R"({"id": 3, "pagename": "p", "httpname": "h", "key": "brightness",
                                "value": "70"})")
                  .out,
              text_answer("OK"));
    CgiResult read =
        post("/2023", R"({"id": 3, "pagename": "p", "httpname": "h", "key": "brightness"})");
    EXPECT_EQ(read.out, json_of(R"({"id": 3, "pagename": "p", "httpname": "h",
                                    "key": "brightness", "value": "70"})"));
    auto query = only_message(read).as<ipc_common_param_query_msg>();
    EXPECT_STREQ(query.setting.key, "brightness");
    EXPECT_EQ(query.setting.chnid, 3);
}

// A 120-character command is cut to 99 in the message, and the answer holds done: followed by the
// same 99 characters.
TEST_F(CameraParamsTest, GuiCommandIsRelayedAndAnswered) {
    CgiResult result = post("/2026", R"({"cmd": ")" + std::string(120, 'c') + "\"}");
    EXPECT_EQ(result.out, json_of(R"({"result": "done: )" + std::string(99, 'c') + "\"}"));
    EXPECT_EQ(only_message(result).as<gui_command_msg>().command, std::string(99, 'c'));
}

// The answer lists 64 entries, one per channel. Channel 3's model comes from its camera, while
// channel 4, which has none, answers an empty model.
TEST_F(CameraParamsTest, ModelsListEveryChannel) {
    JsonPtr answer = parse_json(get("/2029").out.substr(kJsonHeader.size()));
    json_object* list = json_object_object_get(answer.get(), "IPC");
    ASSERT_EQ(json_object_array_length(list), 64u);
    json_object* third = json_object_array_get_idx(list, 3);
    EXPECT_EQ(int_member(third, "chnid"), 3);
    EXPECT_EQ(text_member(third, "model"), "IPC-3");
    EXPECT_EQ(text_member(json_object_array_get_idx(list, 4), "model"), "");
}

// The event stream message is made of 32-bit fields: channel at 0 and a zero at 4, then enable,
// frame rate, bitrate and I-frame interval at 8 to 20. The getter passes fisheyeType in its query.
TEST_F(CameraParamsTest, EventStreamSetIsSentAtItsOffsetsAndReadBack) {
    CgiResult set =
        post("/2061",
             R"({"chnid": 3, "enable": 1, "framerate": 15, "bitrate": 512, "iframeinterval": 30})");
    EXPECT_EQ(set.out, json_of(R"({"res": 0})"));
    DaemonMessage sent = only_message(set);
    EXPECT_EQ(sent.int32_at(0), 3);
    EXPECT_EQ(sent.int32_at(4), 0);
    EXPECT_EQ(sent.int32_at(8), 1);
    EXPECT_EQ(sent.int32_at(12), 15);
    EXPECT_EQ(sent.int32_at(16), 512);
    EXPECT_EQ(sent.int32_at(20), 30);
    CgiResult read = post("/2060", R"({"chnid": 3, "fisheyeType": 2})");
    EXPECT_EQ(read.out, json_of(R"({"chnid": 3, "enable": 1, "framerate": 15, "bitrate": 512,
                                    "iframeinterval": 30})"));
    EXPECT_EQ(only_message(read).as<event_stream_query_msg>().fisheye_type, 2);
}

// The channels string 0101 sets bits 1 and 3, giving copy mask 0b1010. After the mask, the record
// holds channel at 8, enable at 12, encoding at 24 and output volume at 60.
TEST_F(CameraParamsTest, AudioSetCarriesTheCopyMaskAndIsReadBack) {
    CgiResult set = post("/2064", R"({"chnid": 3, "audioEnable": 1, "audioMode": 2,
        "denoise": 3, "encoding": 4, "sampleRate": 16000, "twoWayOutVol": 9,
        "channels": "0101"})");
    EXPECT_EQ(set.out, text_answer("OK"));
    DaemonMessage sent = only_message(set);
    auto audio = sent.as<audio_info_set_msg>();
    EXPECT_EQ(audio.copy_mask, 0b1010u);
    EXPECT_EQ(sent.int32_at(8), 3);
    EXPECT_EQ(sent.int32_at(12), 1);
    EXPECT_EQ(sent.int32_at(24), 4);
    EXPECT_EQ(sent.int32_at(60), 9);
    JsonPtr answer = parse_json(post("/2063", R"({"chnid": 3})").out.substr(kJsonHeader.size()));
    EXPECT_EQ(int_member(answer.get(), "audioEnable"), 1);
    EXPECT_EQ(int_member(answer.get(), "encodeValue"), 4);
    EXPECT_EQ(int_member(answer.get(), "sampleRateValue"), 16000);
    EXPECT_EQ(json_object_array_length(json_object_object_get(answer.get(), "bitrateInfo")), 2u);
}

// Channels 11 give copy mask 3. Nine area values are posted and eight are kept, both in the
// message and in the answer.
TEST_F(CameraParamsTest, TrackingSetIsReadBackWithItsScheduleAndArea) {
    CgiResult set = post("/2055", R"({"chnid": 3, "enable": 1, "sensitivity": 4,
        "area": [1, 2, 3, 4, 5, 6, 7, 8, 9], "schedule": [[["08:00", "18:00", 1]]],
        "channels": "11"})");
    EXPECT_EQ(set.out, json_of(R"({"res": 0})"));
    auto sent = only_message(set).as<auto_tracking_set_msg>();
    EXPECT_EQ(sent.copy_mask, 3u);
    EXPECT_EQ(sent.tracking.area[7], 8);
    EXPECT_STREQ(sent.tracking.schedule.days[0].plans[0].start, "08:00");
    JsonPtr answer = parse_json(post("/2054", R"({"chnid": 3})").out.substr(kJsonHeader.size()));
    EXPECT_EQ(int_member(answer.get(), "sensitivity"), 4);
    EXPECT_EQ(json_object_to_json_string(json_object_object_get(answer.get(), "area")),
              std::string("[ 1, 2, 3, 4, 5, 6, 7, 8 ]"));
    json_object* plan = json_object_array_get_idx(
        json_object_array_get_idx(json_object_object_get(answer.get(), "schedule"), 0), 0);
    EXPECT_EQ(text_member(plan, "endTime"), "18:00");
    EXPECT_EQ(int_member(plan, "actionType"), 1);
}

// A single template is sent with count 1. A batch is bounded twice: a cnt of 1000 with 25 images
// is cut to kDayNightTemplates, and a cnt of 2 with one image sends 1.
TEST_F(CameraParamsTest, DayNightTemplatesAreSetOneAndInBatches) {
    CgiResult one = post("/2038", R"({"channel": 3, "id": 2, "enable": 1, "endMinute": 30,
        "exposureLevel": 4, "irCutState": 1, "irLedState": 2, "colorMode": 3})");
    EXPECT_EQ(one.out, text_answer("OK"));
    auto sent = only_message(one).as<day_night_set_msg>().templates;
    EXPECT_EQ(sent.channel, 3);
    EXPECT_EQ(sent.count, 1);
    EXPECT_EQ(sent.templates[0].id, 2);
    EXPECT_EQ(sent.templates[0].end_minute, 30);
    std::string images;
    for (int i = 0; i < 25; ++i)
        images += (i ? ", " : "") + std::string(R"({"id": )") + std::to_string(i) + "}";
    CgiResult batch =
        post("/2047", R"({"cnt": 1000, "chnid": 3, "type": 1, "image": [)" + images + "]}");
    EXPECT_EQ(batch.out, text_answer("OK"));
    auto templates = only_message(batch).as<day_night_set_msg>().templates;
    EXPECT_EQ(templates.count, kDayNightTemplates);
    // Template ids in the message follow the posted list order.
    EXPECT_EQ(templates.templates[18].id, 18);
    CgiResult few = post("/2047", R"({"cnt": 2, "chnid": 3, "image": [{"id": 7}]})");
    EXPECT_EQ(only_message(few).as<day_night_set_msg>().templates.count, 1);
    JsonPtr answer = parse_json(post("/2037", R"({"id": 3})").out.substr(kJsonHeader.size()));
    EXPECT_EQ(int_member(answer.get(), "id"), 3);
    json_object* image = json_object_object_get(answer.get(), "image");
    // The getter answers 19 templates for the channel after all the sets.
    ASSERT_EQ(json_object_array_length(image), 19u);
    // Template 2 (set first) keeps its place (the batch replaces it); the others follow.
    EXPECT_EQ(int_member(json_object_array_get_idx(image, 0), "id"), 2);
    EXPECT_EQ(int_member(json_object_array_get_idx(image, 1), "id"), 0);
    EXPECT_EQ(int_member(json_object_array_get_idx(image, 18), "id"), 18);
}

// A count of INT_MAX with 40 areas is cut to kSetDetectAreas. A later set of three areas followed
// by deleting area 0 leaves the second and third areas, answered alongside a frame of 704 by 576.
TEST_F(CameraParamsTest, DetectAreasAreBoundedSetDeletedAndReadBack) {
    std::string areas;
    for (int i = 0; i < 40; ++i)
        areas += (i ? ", " : "") + std::string(R"({"left": )") + std::to_string(i) + "}";
    CgiResult set =
        post("/2040", R"({"enable": 1, "cnt": 2147483647, "chnid": 3, "area": [)" + areas + "]}");
    EXPECT_EQ(set.out, text_answer("OK"));
    auto sent = only_message(set).as<detect_areas_set_msg>();
    EXPECT_EQ(sent.count, kSetDetectAreas);
    EXPECT_EQ(sent.areas[34].left, 34);
    post("/2040", R"({"enable": 1, "cnt": 3, "chnid": 3, "area": [{"left": 1}, {"left": 2},
        {"left": 3, "bottom": 9}]})");
    EXPECT_EQ(post("/2050", R"({"chan_id": 3, "area_id": 0})").out, text_answer("OK"));
    EXPECT_EQ(post("/2039", R"({"id": 3})").out,
              json_of(R"({"id": 3, "enable": 1, "left": 0, "top": 0, "right": 704,
                          "bottom": 576, "sdkversion": "", "area": [
                          {"left": 2, "top": 0, "right": 0, "bottom": 0},
                          {"left": 3, "top": 0, "right": 0, "bottom": 9}]})"));
}

// Three setters keep three schedules apart: /2042 is read by /2041, /2046 by /2045 and /2044 by
// /2043. Exposure plans carry five elements, the last two being exposure time and gain. The empty
// day 0 of the /2046 schedule answers an empty start time.
TEST_F(CameraParamsTest, CameraSchedulesAreKeptApartAndReadBack) {
    EXPECT_EQ(post("/2042", R"({"channel": 3, "schedule": [[["01:00", "02:00", 1]]]})").out,
              text_answer("OK"));
    EXPECT_EQ(post("/2046", R"({"channel": 3, "schedule": [[], [["03:00", "04:00", 2]]]})").out,
              text_answer("OK"));
    CgiResult exposure =
        post("/2044", R"({"channel": 3, "schedule": [[["05:00", "06:00", 3, 40, 7]]]})");
    EXPECT_EQ(exposure.out, text_answer("OK"));
    auto sent = only_message(exposure).as<exposure_schedule_set_msg>().schedule;
    EXPECT_EQ(sent.plans[0][0].exposure_time, 40);
    EXPECT_EQ(sent.plans[0][0].gain_level, 7);
    // json_object_get takes a reference, so the plan stays valid after the parsed answer is freed
    // when the lambda returns.
    auto plan = [&](const std::string& id, int day) {
        JsonPtr answer = parse_json(post(id, R"({"id": 3})").out.substr(kJsonHeader.size()));
        json_object* days = json_object_object_get(answer.get(), "schedule");
        return JsonPtr(json_object_get(json_object_array_get_idx(
            json_object_array_get_idx(days, static_cast<std::size_t>(day)), 0)));
    };
    EXPECT_EQ(text_member(plan("/2041", 0).get(), "startTime"), "01:00");
    EXPECT_EQ(text_member(plan("/2045", 0).get(), "startTime"), "");
    EXPECT_EQ(text_member(plan("/2045", 1).get(), "endTime"), "04:00");
    JsonPtr exposure_plan = plan("/2043", 0);
    EXPECT_EQ(int_member(exposure_plan.get(), "exposureTime"), 40);
    EXPECT_EQ(int_member(exposure_plan.get(), "gainLevel"), 7);
}

// copyCnt 5 exceeds the four listed channels. Only 1 and 2 lie in range, giving mask 0b110, while
// 64 and -2 are dropped. Day 0 carries the posted plan and day 7 is left invalid.
TEST_F(CameraParamsTest, EventScheduleCopiesToTheListedChannelsAndIsReadBack) {
    CgiResult set = post("/2052", R"({"chnid": 3, "enable": 1, "sensitivity": 5,
        "map_mask": "ff00", "effective": [[["08:00", "09:00"]]], "copyCnt": 5,
        "copyChn": [1, 64, -2, 2]})");
    EXPECT_EQ(set.out, json_of(R"({"res": 0})"));
    auto sent = only_message(set).as<ipc_event_schedule_set_msg>();
    EXPECT_EQ(sent.copy_mask, 0b110u);
    EXPECT_EQ(sent.event.effective.days[0].valid, 1);
    EXPECT_EQ(sent.event.effective.days[7].valid, 0);
    JsonPtr answer = parse_json(post("/2051", R"({"chnid": 3})").out.substr(kJsonHeader.size()));
    // The answer adds isNtPlatform after the stored members, in exactly this order.
    EXPECT_EQ(keys_of(answer.get()),
              (std::vector<std::string>{"chnid", "enable", "sensitivity", "map_mask", "effective",
                                        "isNtPlatform"}));
    EXPECT_EQ(text_member(answer.get(), "map_mask"), "ff00");
    json_object* plan = json_object_array_get_idx(
        json_object_array_get_idx(json_object_object_get(answer.get(), "effective"), 0), 0);
    EXPECT_EQ(text_member(plan, "startTime"), "08:00");
}

// Channel 5 becomes a 64-character string with character 5 set, and the year and month taken from
// the time sit at offsets 72 and 76. The same day list is answered for either month asked.
TEST_F(CameraParamsTest, RecordDaysSelectTheChannelAndTheMonth) {
    CgiResult result =
        post("/2013", R"({"time": "2026-02-13 10:00:00", "chnid": 5, "streamType": 1})");
    EXPECT_EQ(result.out, json_answer(json_c_text(days_json({1, 13}))));
    DaemonMessage message = only_message(result);
    auto sent = message.as<record_days_msg>();
    EXPECT_EQ(sent.stream, 1);
    EXPECT_EQ(std::string(sent.channels), "00000100" + std::string(56, '0'));
    EXPECT_EQ(message.int32_at(72), 2026);
    EXPECT_EQ(message.int32_at(76), 2);
    // A time without its clock part is still accepted, and streamType 2 is sent as stream 0.
    EXPECT_EQ(only_message(post("/2013", R"({"time": "2026-02-13", "chnid": 5, "streamType": 2})"))
                  .as<record_days_msg>()
                  .stream,
              0);
}

// chnMask 0001 selects channel 3, bit value 8. resetMask 1 is sent inverted, with every bit set
// but bit 0.
TEST_F(CameraParamsTest, UpgradeSendsTheMaskAndTheInvertedResetMask) {
    CgiResult result = post("/2078", R"({"chnMask": "0001", "resetMask": "1", "fileSize": 4096})");
    EXPECT_EQ(result.out, json_of(R"({"res": 0})"));
    auto sent = only_message(result).as<cameras_upgrade_msg>().upgrade;
    EXPECT_EQ(sent.channel_mask, 8u);
    EXPECT_EQ(sent.keep_mask, ~uint64_t{1});
    EXPECT_EQ(sent.file_size, 4096);
    // The upgrade state is asked through an upload request, and its answer reports the mask both
    // as a number and as a 64-character string.
    CgiResult state = run(upload_request("/2079", "x.bin", "ignored", "a=1"));
    EXPECT_EQ(state.out, text_answer("chnid=8\r\nstatus3=100\r\nchnMask=0001" +
                                     std::string(60, '0') + "\r\n"));
}

// Of 0, 63, 64, -1 and the string 3, only 0 and 63 become bits. The answer gives the same mask as
// a signed number, as a string with characters 0 and 63 set, and as 64 statuses.
TEST_F(CameraParamsTest, OnlineUpgradeMasksOnlyChannelsAndAnswersTheirStatus) {
    CgiResult result = post("/2080", R"({"chnAry": [0, 63, 64, -1, "3"], "reset": 1,
        "url": "http://upgrade.example/ipc.bin"})");
    auto sent = only_message(result).as<cameras_upgrade_online_msg>().upgrade;
    EXPECT_EQ(sent.channel_mask, (uint64_t{1} << 63) | 1u);
    EXPECT_EQ(sent.reset, 1);
    EXPECT_STREQ(sent.url, "http://upgrade.example/ipc.bin");
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    EXPECT_EQ(json_object_get_int64(json_object_object_get(answer.get(), "chnid")),
              static_cast<int64_t>((uint64_t{1} << 63) | 1u));
    EXPECT_EQ(text_member(answer.get(), "chnMask"), "1" + std::string(62, '0') + "1");
    json_object* status = json_object_object_get(answer.get(), "status");
    ASSERT_EQ(json_object_array_length(status), 64u);
    EXPECT_EQ(json_object_get_int(json_object_array_get_idx(status, 0)), -1);  // no camera
}

// Upgrade stop and area deletion each send exactly one message carrying the posted values.
TEST_F(CameraParamsTest, StopAndDeleteAreToldWithoutWaiting) {
    CgiResult stop = post("/2081", R"({"stop": 1})");
    EXPECT_EQ(only_message(stop).as<cameras_upgrade_stop_msg>().stop, 1);
    CgiResult remove = post("/2050", R"({"chan_id": 3, "area_id": 4})");
    auto sent = only_message(remove).as<detect_area_delete_msg>();
    EXPECT_EQ(sent.channel, 3);
    EXPECT_EQ(sent.area_id, 4);
}

// Reply 8100 has no page that asks for it; the dispatcher still answers it.
TEST(RecordDaysTextReply, FirstRecordIsAnsweredAsThirtyOneDays) {
    struct Case {
        std::string payload;
        std::string answer;
    };
    // The 32 day characters fill the field without a terminator. Only the first 31 are read: 0
    // gives 0, while 1, 2 and 9 give 1, and the 32nd character, x, lies past day 31.
    record_days_text_record record{2, {}};
    std::memcpy(record.days, "1020000000000000000000000000009x", 32);  // no terminator
    std::string whole(reinterpret_cast<const char*>(&record), sizeof record);
    std::string days = "[1, 0, 1";
    for (int d = 4; d <= 30; ++d) days += ", 0";
    days += ", 1]";
    // The whole record is answered as a day list, while the same bytes cut to 35 are too short and
    // answer the JSON error.
    const Case cases[] = {
        {whole, json_answer(json_c_text(days))},
        {whole.substr(0, 35), json_answer(kJsonError)},
    };
    for (const Case& c : cases) {
        // The callback writes its answer to cgiOut, so cgiOut is pointed at a temporary file and
        // restored before the file is read.
        std::FILE* out = std::tmpfile();
        std::FILE* saved = cgiOut;
        cgiOut = out;
        // Reset so that the check below shows this call set the flag.
        g_callback_done = 0;
        qv_msg_header header{};
        header.type = 8100;
        header.size = static_cast<uint32_t>(c.payload.size());
        std::string payload = c.payload;
        // The reply is passed with a header giving its type and byte size; the first argument is
        // null.
        nvr::camera::on_camera_ipc_callback(nullptr, &header, payload.data());
        std::fflush(out);
        cgiOut = saved;
        std::rewind(out);
        char buffer[512] = {};
        std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, out);
        std::fclose(out);
        EXPECT_EQ(std::string(buffer, got), c.answer);
        EXPECT_EQ(g_callback_done.load(), 1);
    }
}

}  // namespace
}  // namespace modtest
