// Live view: streams, image values, addresses and ports, log entries, transcoding, busy state,
// and the download mark of "/4019" and "/4027".
#include <fstream>
#include <string>

#include "core/messages/stream_messages.h"
#include "platform/qvfs/qvfs.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// The JSON error answer that a silent or empty reply produces on several routes.
const std::string kJsonErrorAnswer = json_answer(kJsonError);

class LiveTest : public ModuleTest {};

// Channel 64 is refused on every route that takes a channel, and /4016 refuses -1. ResetChannel3
// answers the defaults of 128. /4019 answers its JSON as text.
const RequestCase kLiveCases[] = {
    {"StartChannel64", "/4010", R"({"id": 64, "streamType": 0, "streamFrom": 0})", ""},
    {"StartStreamTypeTwo", "/4010", R"({"id": 1, "streamType": 2, "streamFrom": 0})", ""},
    {"StartWithoutStreamFrom", "/4010", R"({"id": 1, "streamType": 0})", ""},
    {"StopStreamFromTwo", "/4011", R"({"id": 1, "streamType": 0, "streamFrom": 2})", ""},
    {"ImageChannel64", "/3000", R"({"chnid": 64})", ""},
    {"SetImageBrightness256", "/3001",
     R"({"id": 1, "brightness": 256, "contrast": 0, "saturation": 0})", ""},
    {"SetImageWithoutSaturation", "/3001", R"({"id": 1, "brightness": 1, "contrast": 0})", ""},
    {"ResetChannel70", "/3002", "70", ""},
    {"ResetChannel3", "/3002", "3",
     json_answer(json_c_text(R"({"ChannelId": 3, "Brightness": 128, "Contrast": 128,)"
                             R"( "Saturation": 128, "Sharpness": 128, "NoiseReduction": 128})"))},
    {"CheckChannel5", "/4015", "5", text_answer("OK")},
    {"CheckChannel64", "/4015", "64", ""},
    {"CheckNegative", "/4016", "-1", ""},
    {"Check2Channel63", "/4016", "63", text_answer("OK")},
    {"LogChannel64", "/4014", "64", ""},
    {"LogLiveViewNegative", "/4024", "-3", ""},
    {"IdleNotJson", "/4019", "idle?", ""},
    {"Idle", "/4019", "{}", text_answer(json_c_text(R"({"isOK": 1})"))},
    {"TranscodeNotJson", "/4025", "ch=1", ""},
};
INSTANTIATE_TEST_SUITE_P(Live, RequestCases, ::testing::ValuesIn(kLiveCases), case_name);

TEST_F(LiveTest, StartAnswersTheAddressAndLogsTheReplysChannel) {
    CgiResult result = post("/4010", R"({"id": 6, "streamType": 1, "streamFrom": 1})");
    EXPECT_EQ(result.out, json_answer(json_c_text(R"({"status": "OK", "port": 554, "direct": 0,)"
                                                  R"( "rtspAddr": "rtsp://127.0.0.1:554/ch06/sub",)"
                                                  R"( "resPath": "/ch06/sub"})")));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3500, 3485}));
    auto key = sent[0].as<start_live_msg>().key;
    EXPECT_EQ(key.id, 6);
    EXPECT_EQ(key.stream_type, 1);
    EXPECT_EQ(key.stream_from, 1);
    cgi_log_info record = sent[1].log_record();
    EXPECT_EQ(record.sub_type, 208);
    // 7 is one more than the channel, as in every log record here (for example, /4014 with 4 logs
    // 5).
    EXPECT_EQ(record.channel, 7);
}

// One case for a 3500 reply. Name becomes the test suffix, payload the reply's bytes, answer the
// expected output, and types the message types expected to be sent.
struct LiveReplyCase {
    const char* name;
    std::string payload;  // hex of the 8500 reply
    std::string answer;
    std::vector<int32_t> types;
};
class LiveReplies : public ModuleTest, public ::testing::WithParamInterface<LiveReplyCase> {};

// Builds a reply from zero, so padding is zero bytes. snprintf cuts the 300 'a's at the field's
// size less one and ends them there. Each byte is written as two lowercase hex digits.
std::string live_reply_hex(int32_t channel, int32_t result) {
    live_stream_reply reply{};
    reply.channel = channel;
    reply.result = result;
    reply.port = 9;
    std::snprintf(reply.rtsp_address, sizeof reply.rtsp_address, "%s",
                  std::string(300, 'a').c_str());
    std::string hex;
    char digits[3];
    for (uint8_t byte : std::span(reinterpret_cast<uint8_t*>(&reply), sizeof reply)) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

// Each case replaces the default 3500 reply with its own payload.
TEST_P(LiveReplies, AnswerAndLog) {
    set_standin_rules("3500 payload=" + GetParam().payload + "\n");
    CgiResult result = post("/4010", R"({"id": 6, "streamType": 0, "streamFrom": 0})");
    EXPECT_EQ(result.out, GetParam().answer);
    std::vector<DaemonMessage> sent = sent_messages();
    EXPECT_EQ(types_of(sent), GetParam().types);
    // Only a reply that is answered with OK also sends a log record.
    if (sent.size() == 2) {
        EXPECT_EQ(sent[1].log_record().channel, 0);  // the reply's channel is not one
    }
}

// Refused (result -1) gives status ERROR and no log record. Empty gives the JSON error and no log
// record. Channel 99 still gives OK, an empty resPath and log channel 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveReplies,
    ::testing::Values(
        LiveReplyCase{"Refused",
                      live_reply_hex(6, -1),
                      json_answer(json_c_text(R"({"status": "ERROR"})")),
                      {3500}},
        LiveReplyCase{"Empty", "", kJsonErrorAnswer, {3500}},
        // the address fills its field without an end: read within the field's 256 bytes
        LiveReplyCase{"ChannelOutOfRange",
                      live_reply_hex(99, 0),
                      json_answer(json_c_text(R"({"status": "OK", "port": 9, "direct": 0,)"
                                              R"( "rtspAddr": ")" +
                                              std::string(255, 'a') + R"(", "resPath": ""})")),
                      {3500, 3485}}),
    [](const auto& info) { return info.param.name; });

TEST_F(LiveTest, StopAndStopAll) {
    EXPECT_EQ(post("/4011", R"({"id": 6, "streamType": 1, "streamFrom": 1})").out,
              text_answer("OK"));
    EXPECT_EQ(post("/4012", "").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1901, 1902}));
    auto key = sent[0].as<stop_live_msg>().key;
    EXPECT_EQ(key.id, 6);
    EXPECT_EQ(key.stream_type, 1);
    // The request named stream source 1, but the stop message carries 0.
    EXPECT_EQ(key.stream_from, 0);
    // Stop-all sends a bare 1902 with no payload.
    EXPECT_TRUE(sent[1].payload.empty());
}

TEST_F(LiveTest, ImageValues) {
    EXPECT_EQ(post("/3000", R"({"chnid": 4})").out,
              json_answer(json_c_text(
                  R"({"status": "OK", "brightness": 128, "contrast": 128, "saturation": 128,)"
                  R"( "Sharpness": 128, "NoiseReduction": 128, "i2ddnr": 0, "supportLpr": 0,)"
                  R"( "isNtPlatform": 0, "isPanoramaStitch": 0})")));
    // The channel is the first int32 of the 3002 request.
    EXPECT_EQ(daemon_messages_of_type(3002).at(0).int32_at(0), 4);
    // A reply with four 0xff bytes after 28 zero bytes answers status ERROR instead of the values.
    set_standin_rules("3002 payload=" + std::string(56, '0') + "ffffffff" + std::string(24, '0') +
                      "\n");
    EXPECT_EQ(post("/3000", R"({"chnid": 4})").out,
              json_answer(json_c_text(R"({"status": "ERROR"})")));
    set_standin_rules("3002 silent\n");
    EXPECT_EQ(post("/3000", R"({"chnid": 4})").out, kJsonErrorAnswer);
}

// The log holds each of the five values as a percentage of 255, rounded half up. For example, 128
// gives 50.2, which becomes 50, and INT32_MAX gives 842150449.8, which becomes 842150450.
TEST_F(LiveTest, SetImageSendsTheValuesAndLogsThemAsPercentages) {
    CgiResult result = post("/3001", R"({"id": 2, "brightness": 255, "contrast": 128,)"
                                     R"( "saturation": 1, "Sharpness": 2147483647,)"
                                     R"( "NoiseReduction": -2147483648, "i2ddnr": 3})");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1205, 3485}));
    auto image = sent[0].as<set_live_image_msg>();
    EXPECT_EQ(image.channel, 2);
    EXPECT_EQ(image.image.brightness, 255);
    // Extreme values reach the daemon unchanged. Only the logged percentages are rounded.
    EXPECT_EQ(image.image.sharpness, INT32_MAX);
    EXPECT_EQ(image.image.noise_reduction, INT32_MIN);
    EXPECT_EQ(image.image.i2ddnr, 3);
    cgi_log_info record = sent[1].log_record();
    EXPECT_EQ(record.sub_type, 217);
    EXPECT_EQ(record.channel, 3);
    qvfs_log_detail_header detail;
    std::memcpy(&detail, record.detail, sizeof detail);
    EXPECT_EQ(detail.type, 107);
    // 20 bytes is five int32 percentages. i2ddnr is sent but not logged.
    EXPECT_EQ(detail.size, 20);
    int32_t percents[5];
    std::memcpy(percents, record.detail + sizeof detail, sizeof percents);
    EXPECT_EQ(percents[0], 100);
    EXPECT_EQ(percents[1], 50);  // 50.2
    EXPECT_EQ(percents[2], 0);   // 0.39
    EXPECT_EQ(percents[3], 842150450);
    EXPECT_EQ(percents[4], -842150450);  // -842150450.2, half up
}

TEST_F(LiveTest, ResetSendsTheDefaults) {
    get("/3002", "3");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1205}));
    auto image = sent[0].as<set_live_image_msg>();
    EXPECT_EQ(image.channel, 3);
    EXPECT_EQ(image.image.brightness, 128);
    EXPECT_EQ(image.image.noise_reduction, 128);
    EXPECT_EQ(image.image.i2ddnr, 0);
}

TEST_F(LiveTest, LogEntries) {
    EXPECT_EQ(get("/4014", "4").out, text_answer("OK"));
    EXPECT_EQ(get("/4024", "5").out, text_answer("OK"));
    CgiRequest request = nvr::test::get_request("/4017", "6");
    request.cookie = "userName=eve";
    // REMOTE_USER takes precedence over the cookie's user. Its 80 characters are cut to 63, which
    // fits a 64-byte user field with its end.
    request.extra_env = {{"REMOTE_USER", std::string(80, 'r')}};
    EXPECT_EQ(run(request).out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3485, 3485, 3485}));
    EXPECT_EQ(sent[0].log_record().sub_type, 205);
    EXPECT_EQ(sent[0].log_record().channel, 5);
    EXPECT_EQ(sent[1].log_record().sub_type, 208);
    EXPECT_EQ(sent[1].log_record().channel, 6);
    cgi_log_info server_user = sent[2].log_record();
    EXPECT_EQ(server_user.sub_type, 227);
    EXPECT_EQ(server_user.channel, 7);
    EXPECT_EQ(std::string(server_user.user), std::string(63, 'r'));
}

TEST_F(LiveTest, AddressesOfEveryCamera) {
    CgiResult result = get("/4018");
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    json_object* cameras = json_object_object_get(answer.get(), "rtspaddr");
    ASSERT_EQ(json_object_array_length(cameras), 4u);
    json_object* first = json_object_array_get_idx(cameras, 1);
    // keys_of keeps member order, so the order of these keys is checked too.
    EXPECT_EQ(keys_of(first), (std::vector<std::string>{"ipc", "nvr"}));
    json_object* ipc = json_object_object_get(first, "ipc");
    EXPECT_EQ(text_member(ipc, "main"), "rtsp://192.168.1.102:554/main");
    EXPECT_EQ(text_member(ipc, "sub"), "rtsp://192.168.1.102:554/sub");
    json_object* nvr = json_object_object_get(first, "nvr");
    EXPECT_EQ(keys_of(nvr),
              (std::vector<std::string>{"mainUsername", "mainPassword", "mainPort",
                                        "mainExternalPort", "mainDDNSPort", "mainResPath",
                                        "mainExternalHttpPort", "mainDDNSHttpPort", "subUsername",
                                        "subPassword", "subPort", "subExternalPort", "subDDNSPort",
                                        "subResPath", "subExternalHttpPort", "subDDNSHttpPort"}));
    EXPECT_EQ(text_member(nvr, "mainUsername"), "admin");
    EXPECT_EQ(int_member(nvr, "subPort"), 554);
    EXPECT_EQ(text_member(nvr, "subResPath"), "/ch1/sub");
    set_standin_rules("3503 silent\n");
    EXPECT_EQ(get("/4018").out, kJsonErrorAnswer);
}

TEST_F(LiveTest, ExternalPorts) {
    // The two ints of the reply become the two ports in order.
    set_standin_rules("3506 int=8081,9091\n");
    EXPECT_EQ(get("/4021").out,
              json_answer(json_c_text(R"({"upnp_extern_port": 8081, "ddns_extern_port": 9091})")));
    // An empty reply gives a bad request here, whereas an empty 1177 reply gives the JSON error.
    set_standin_rules("3506 payload=\n");
    EXPECT_TRUE(is_bad_request_answer(get("/4021").out));
    set_standin_rules("3506 silent\n");
    EXPECT_EQ(get("/4021").out, kJsonErrorAnswer);
}

TEST_F(LiveTest, Transcoding) {
    EXPECT_EQ(post("/4025", R"({"ch": 1, "sid": 2, "trancodingmode": 3, "framesize": 4,)"
                            R"( "bitrate": 5, "framerate": 6})")
                  .out,
              json_answer(json_c_text(R"({"ch": 1, "sid": 2, "state": 1, "status": "OK"})")));
    EXPECT_EQ(post("/4026", R"({"ch": 1, "sid": 2})").out,
              json_answer(json_c_text(R"({"ch": 1, "sid": 2, "state": 1})")));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1176, 1177}));
    auto request = sent[0].as<set_transcoding_msg>();
    // The JSON key "trancodingmode" feeds the message's mode field.
    EXPECT_EQ(request.mode, 3);
    EXPECT_EQ(request.frame_rate, 6);
    set_standin_rules("1177 payload=\n");
    EXPECT_EQ(post("/4026", R"({"ch": 1, "sid": 2})").out, kJsonErrorAnswer);
}

TEST_F(LiveTest, BusyState) {
    EXPECT_EQ(get("/3004").out, json_answer(json_c_text(R"({"status": "OK"})")));
    // A 4011 reply of 1 gives BUSY. The default reply gives OK.
    set_standin_rules("4011 int=1\n");
    EXPECT_EQ(get("/3004").out, json_answer(json_c_text(R"({"status": "BUSY"})")));
    set_standin_rules("4011 silent\n");
    EXPECT_EQ(get("/3004").out, kJsonErrorAnswer);
}

TEST_F(LiveTest, DownloadMarkIsReportedAndCancelled) {
    std::ofstream(device_path("/tmp/pbdownload")) << "";
    // /4019 accepts any JSON body, object or array, and reports isOK 0 while the mark exists.
    EXPECT_EQ(post("/4019", R"({"any": 1})").out, text_answer(json_c_text(R"({"isOK": 0})")));
    // /4027 removes the mark and sends 1178, the only message in this test, since /4019 sends
    // none.
    EXPECT_EQ(get("/4027").out, text_answer("OK"));
    EXPECT_FALSE(std::ifstream(device_path("/tmp/pbdownload")).good());
    EXPECT_EQ(post("/4019", "[]").out, text_answer(json_c_text(R"({"isOK": 1})")));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1178}));
}

}  // namespace
}  // namespace modtest
