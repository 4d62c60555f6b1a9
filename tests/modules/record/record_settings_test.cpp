// Recording modes and parameters of the channels, the ANR rules and the daemon's answers about
// recording support and streams.
#include <cstring>
#include <string>

#include "core/messages/record_messages.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Tests the channel recording settings: "/6042" lists the modes, "/6043" writes them, "/6044" and
// "/6045" read and write the recording parameters together with the camera's ANR setting, and
// "/6046" and "/6047" relay daemon queries. Stored state is read back with the harness's db "dump"
// command, and daemon traffic with sent_messages(). RequestCases tables carry, after the expected
// answer, an optional daemon-reply rule ("payload=", "zeros=", "silent") and a database setup text
// such as "set-param". These let one table cover the daemon's failures as well as device limits.
class RecordSettingsTest : public ModuleTest {
  protected:
    // Dumps one stored row of the given kind ("record" or "camera") by id and parses it; the
    // camera rows hold record_stream and anr, the record rows the rest.
    JsonPtr stored_record(const std::string& kind, int id) {
        return parse_json(db("dump " + kind + " " + std::to_string(id) + "\n"));
    }
};

// The expected "/6042" answer for count channels, with ids 0 to count - 1, all in mode 0.
std::string modes_answer(int count) {
    std::string records;
    for (int i = 0; i < count; ++i)
        records +=
            (i ? ", " : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "mode": 0})";
    return json_answer(json_c_text(R"({"records": [)" + records + "]}"));
}

// The list length follows max_cameras: unset gives 32, 2 gives 2, 1000 is capped at 64, and -5
// gives an empty list.
const RequestCase kModeLists[] = {
    {"NewDevice", "/6042", "", modes_answer(32)},
    {"TwoCameras", "/6042", "", modes_answer(2), "", "set-param max_cameras 2\n"},
    {"AtMost64", "/6042", "", modes_answer(64), "", "set-param max_cameras 1000\n"},
    {"NegativeMax", "/6042", "", modes_answer(0), "", "set-param max_cameras -5\n"},
};
INSTANTIATE_TEST_SUITE_P(RecordModes, RequestCases, ::testing::ValuesIn(kModeLists), case_name);

TEST_F(RecordSettingsTest, ModesAreStoredByPositionThenLoggedAnsweredAndTold) {
    // Seeds other members of record 0 to show that a mode write keeps them.
    db(R"(put record 0 {"audio_enable": 1, "prerecord_duration": 9})"
       "\n");
    // Elements are stored by their position, not their id: the first element (id 9, mode 2) lands
    // on record 0 and the second on record 1, while record 9 keeps mode 0.
    CgiResult result =
        post("/6043", R"({"records": [{"id": 9, "mode": 2}, {"id": 0, "mode": 1}]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr first = stored_record("record", 0);
    EXPECT_EQ(int_member(first.get(), "mode"), 2);
    EXPECT_EQ(int_member(first.get(), "audio_enable"), 1);
    EXPECT_EQ(int_member(first.get(), "prerecord_duration"), 9);
    EXPECT_EQ(int_member(stored_record("record", 1).get(), "mode"), 1);
    EXPECT_EQ(int_member(stored_record("record", 9).get(), "mode"), 0);

    std::vector<DaemonMessage> sent = sent_messages();
    // One log record comes first, then one 1407 per element in list order, carrying the positions
    // 0 and 1.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3485, 1407, 1407}));
    expect_log_record(sent[0], 204, 905, "admin");
    EXPECT_EQ(sent[1].as<record_mode_changed_msg>().channel, 0);
    EXPECT_EQ(sent[2].as<record_mode_changed_msg>().channel, 1);
}

// count identical elements; 64 are accepted and 65 are refused.
std::string mode_elements(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? ", " : "") + std::string(R"({"id": 1, "mode": 1})");
    return R"({"records": [)" + list + "]}";
}

struct ModeErrorCase {
    const char* name;
    std::string request;
};

class RecordModeErrors : public RecordSettingsTest,
                         public ::testing::WithParamInterface<ModeErrorCase> {};

// The snapshot comparison makes the write all or nothing. In LaterElementBad, the valid first
// element is not stored either, because the second has id 64.
TEST_P(RecordModeErrors, AnswerErrorAndStoreAndSendNothing) {
    std::string before = database_snapshot();
    EXPECT_EQ(post("/6043", GetParam().request).out, text_answer("ERROR"));
    EXPECT_EQ(database_snapshot(), before);
    EXPECT_TRUE(daemon_messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordModeErrors,
    ::testing::Values(ModeErrorCase{"SixtyFiveElements", mode_elements(65)},
                      ModeErrorCase{
                          "LaterElementBad",
                          R"({"records": [{"id": 0, "mode": 1}, {"id": 64, "mode": 1}]})"},
                      ModeErrorCase{"ModeThree", R"({"records": [{"id": 0, "mode": 3}]})"},
                      ModeErrorCase{"NoMode", R"({"records": [{"id": 0}]})"},
                      ModeErrorCase{"NoId", R"({"records": [{"mode": 0}]})"},
                      ModeErrorCase{"ElementNotAnObject", R"({"records": [[0, 1]]})"},
                      ModeErrorCase{"NoRecords", R"({"modes": []})"},
                      ModeErrorCase{"RecordsNotAList", R"({"records": {"id": 0, "mode": 1}})"}),
    [](const auto& info) { return info.param.name; });

TEST_F(RecordSettingsTest, SixtyFourModesAreAccepted) {
    EXPECT_EQ(post("/6043", mode_elements(64)).out, text_answer("OK"));
    EXPECT_EQ(int_member(stored_record("record", 63).get(), "mode"), 1);
    // Each of the 64 elements sends its own 1407.
    EXPECT_EQ(daemon_messages_of_type(1407).size(), 64u);
}

// Parameters are answered from two rows under renamed keys. prerecord_on becomes prevRecordOn,
// record_stream becomes recordStreamType and anr becomes cameraAnr, among the rest.
TEST_F(RecordSettingsTest, ParametersOfAChannelComeFromItsRecordAndCamera) {
    db(R"(put record 12 {"audio_enable": 1, "prerecord_on": 1, "prerecord_duration": 5,)"
       R"( "postrecord_on": 1, "postrecord_duration": 30, "expiry_date": 7})"
       "\n"
       R"(put camera 12 {"record_stream": 1, "anr": 1, "enable": 1, "protocol": 4,)"
       R"( "poe_channel": 2})"
       "\n");
    EXPECT_EQ(get("/6044", "12").out,
              json_answer(json_c_text(
                  R"({"id": 12, "prevRecordOn": 1, "prevRecordDuration": 5, "postRecordOn": 1,
                      "postRecordDuration": 30, "audioEnable": 1, "recordStreamType": 1,
                      "recordExpDate": 7, "cameraAnr": 1, "camEnable": 1, "camProtocol": 4,
                      "poeChannel": 2})")));
}

// `more` is appended after recordExpDate, so the refused cases add a second copy of a key with an
// out-of-range value.
std::string params_request(int cnt, const std::string& chnid, int anr,
                           const std::string& more = "") {
    return R"({"cnt": )" + std::to_string(cnt) + R"(, "chnid": )" + chnid + R"(, "camAnr": )" +
           std::to_string(anr) +
           R"(, "prevRecordOn": 1, "prevRecordDuration": 4, "postRecordOn": 0,)"
           R"( "postRecordDuration": 60, "audioEnable": 1, "recordStreamType": 1,)"
           R"( "recordExpDate": 30)" +
           more + "}";
}

// Channel 1 accepts ANR; 2 is on a PoE port, 3 disabled, 4 an RTSP camera; 5 already has it.
const std::string kCameras = R"(put camera 1 {"enable": 1, "protocol": 0})"
                             "\n"
                             R"(put camera 2 {"enable": 1, "poe_channel": 3})"
                             "\n"
                             R"(put camera 3 {"enable": 0})"
                             "\n"
                             R"(put camera 4 {"enable": 1, "protocol": 1})"
                             "\n"
                             R"(put camera 5 {"enable": 1, "anr": 1, "record_stream": 1})"
                             "\n"
                             R"(put record 2 {"mode": 2})"
                             "\n";

TEST_F(RecordSettingsTest, ParametersStoredAnrOnlyWhereTheCameraAcceptsIt) {
    db(kCameras);
    // cnt 7 lists channel 70, which is outside the channel range, and repeats channel 4.
    CgiResult result = post("/6045", params_request(7, "[4, 2, 3, 1, 5, 70, 4]", 1));
    EXPECT_EQ(result.out, json_answer(json_c_text(R"({"resp": 0})")));

    // Every valid listed channel gets the posted parameters and record stream. ANR is on only for
    // channel 1, which accepts it, and for channel 5, which already had it.
    for (int channel : {1, 2, 3, 4, 5}) {
        JsonPtr record = stored_record("record", channel);
        EXPECT_EQ(int_member(record.get(), "prerecord_on"), 1) << channel;
        EXPECT_EQ(int_member(record.get(), "prerecord_duration"), 4);
        EXPECT_EQ(int_member(record.get(), "postrecord_duration"), 60);
        EXPECT_EQ(int_member(record.get(), "audio_enable"), 1);
        EXPECT_EQ(int_member(record.get(), "expiry_date"), 30);
        EXPECT_EQ(int_member(stored_record("camera", channel).get(), "record_stream"), 1);
        EXPECT_EQ(int_member(stored_record("camera", channel).get(), "anr"),
                  channel == 1 || channel == 5 ? 1 : 0)
            << channel;
    }
    // The parameter write keeps channel 2's mode, and the unlisted channel 6 keeps the default
    // prerecord_on of 0.
    EXPECT_EQ(int_member(stored_record("record", 2).get(), "mode"), 2);
    EXPECT_EQ(int_member(stored_record("record", 6).get(), "prerecord_on"), 0);

    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1310, 3485, 2285}));
    auto changed = sent[0].as<record_params_changed_msg>();
    // Worked count: 7 entries minus channel 70 minus the repeated 4 gives 5, in request order; the
    // sixth slot stays 0.
    EXPECT_EQ(changed.count, 5);
    EXPECT_EQ(std::vector<int32_t>(changed.channels, changed.channels + 6),
              (std::vector<int32_t>{4, 2, 3, 1, 5, 0}));
    expect_log_record(sent[1], 204, 906, "admin");
    // Only channel 1 is turned on in the ANR message. Channel 5 already had ANR, and channels 2, 3
    // and 4 do not accept it. The next slot is 0.
    auto anr = sent[2].as<anr_change_msg>();
    EXPECT_EQ(anr.count, 1);
    EXPECT_EQ(anr.channels[0], 1);
    EXPECT_EQ(anr.channels[1], 0);
    EXPECT_EQ(anr.anr, 1);
}

// Channel 2 is now disabled, on a PoE port and using protocol 1, yet turning ANR off is still sent
// for both listed channels and stored.
TEST_F(RecordSettingsTest, TurningAnrOffIsAlwaysAccepted) {
    db(kCameras + R"(put camera 2 {"enable": 0, "poe_channel": 3, "protocol": 1, "anr": 1})"
                  "\n");
    ASSERT_EQ(post("/6045", params_request(2, "[2, 5]", 0)).out,
              json_answer(json_c_text(R"({"resp": 0})")));
    auto anr = daemon_messages_of_type(2285).at(0).as<anr_change_msg>();
    EXPECT_EQ(anr.count, 2);
    EXPECT_EQ(anr.channels[0], 2);
    EXPECT_EQ(anr.channels[1], 5);
    EXPECT_EQ(int_member(stored_record("camera", 2).get(), "anr"), 0);
}

// Builds the daemon's ANR reply. A negative failed_index leaves every result zero; otherwise that
// one slot holds -7.
anr_result_record anr_result(int32_t count, int32_t flag, int32_t failed_index) {
    anr_result_record result{};
    result.count = count;
    result.flag = flag;
    if (failed_index >= 0)
        result.results[failed_index] = -7;
    return result;
}

// A rule making the daemon answer message 2285 with the reply's raw bytes.
std::string anr_rule(const anr_result_record& result) {
    return "2285 payload=" + hex_payload(result) + "\n";
}

const std::string kOneChannel = params_request(1, "[1]", 1);

// A failure counts only when flag is set and its index is below the count. A count of 100000 is
// read as 64, so index 63 still fails, and a negative count reads no results. A short or missing
// reply gives the JSON error.
const RequestCase kAnrReplies[] = {
    {"OneChannelFailed", "/6045", kOneChannel, json_answer(json_c_text(R"({"resp": -1})")),
     anr_rule(anr_result(1, 1, 0))},
    {"FailureNotFlagged", "/6045", kOneChannel, json_answer(json_c_text(R"({"resp": 0})")),
     anr_rule(anr_result(1, 0, 0))},
    {"FailureBeyondTheCount", "/6045", kOneChannel, json_answer(json_c_text(R"({"resp": 0})")),
     anr_rule(anr_result(1, 1, 5))},
    {"HugeCountReadsAt64", "/6045", kOneChannel, json_answer(json_c_text(R"({"resp": -1})")),
     anr_rule(anr_result(100000, 1, 63))},
    {"NegativeCount", "/6045", kOneChannel, json_answer(json_c_text(R"({"resp": 0})")),
     anr_rule(anr_result(-3, 1, 0))},
    {"ShortReply", "/6045", kOneChannel, json_answer(kJsonError), "2285 zeros=519\n"},
    {"Silent", "/6045", kOneChannel, json_answer(kJsonError), "2285 silent\n"},
    {"NoCount", "/6045", R"({"chnid": [1], "camAnr": 1, "prevRecordOn": 0, "prevRecordDuration": 0,
        "postRecordOn": 0, "postRecordDuration": 0, "audioEnable": 0, "recordStreamType": 0})",
     ""},
    {"ChannelsNotAList", "/6045", params_request(1, "1", 1), ""},
    {"NoChannels", "/6045", R"({"cnt": 1, "camAnr": 1, "prevRecordOn": 0, "prevRecordDuration": 0,
        "postRecordOn": 0, "postRecordDuration": 0, "audioEnable": 0, "recordStreamType": 0})",
     ""},
    {"NoAnr", "/6045", R"({"cnt": 1, "chnid": [1], "prevRecordOn": 0, "prevRecordDuration": 0,
        "postRecordOn": 0, "postRecordDuration": 0, "audioEnable": 0, "recordStreamType": 0})",
     ""},
    {"PreRecordTwo", "/6045", params_request(1, "[1]", 1, R"(, "prevRecordOn": 2)"), ""},
    {"NegativeDuration", "/6045", params_request(1, "[1]", 1, R"(, "prevRecordDuration": -1)"), ""},
    {"PostRecordTwo", "/6045", params_request(1, "[1]", 1, R"(, "postRecordOn": 2)"), ""},
    {"AudioTwo", "/6045", params_request(1, "[1]", 1, R"(, "audioEnable": 2)"), ""},
    {"StreamThree", "/6045", params_request(1, "[1]", 1, R"(, "recordStreamType": 3)"), ""},
    {"NotJson", "/6045", "cnt=1", ""},
};
INSTANTIATE_TEST_SUITE_P(RecordParameters, RequestCases, ::testing::ValuesIn(kAnrReplies),
                         case_name);

// Fills all 64 stream slots, primary i and secondary 100 + i, so any size the answer uses picks
// recognizable values.
record_streams_record streams_of_size(int32_t size) {
    record_streams_record streams{};
    for (int i = 0; i < 64; ++i) {
        streams.primary[i] = i;
        streams.secondary[i] = 100 + i;
    }
    streams.size = size;
    return streams;
}

// A JSON array text of count consecutive integers starting at from.
std::string numbers(int from, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? ", " : "") + std::to_string(from + i);
    return "[" + list + "]";
}

// Without a rule, the streams answer has two entries. A reported size of 1000 is answered as the
// 64 filled slots, and -1 as empty lists. Channel 64 is refused by "/6046" and "/6044".
const RequestCase kDaemonQuestions[] = {
    {"Support", "/6046", "5", json_answer(json_c_text(R"({"chnid": 5, "support": 1})"))},
    {"SupportChannel64", "/6046", "64", ""},
    {"SupportShortReply", "/6046", "5", json_answer(kJsonError), "2286 zeros=7\n"},
    {"SupportSilent", "/6046", "5", json_answer(kJsonError), "2286 silent\n"},
    {"Streams", "/6047", "",
     json_answer(json_c_text(R"({"primary": [0, 1], "secondary": [0, 1], "size": 2})"))},
    {"StreamsBeyond64", "/6047", "",
     json_answer(json_c_text(R"({"primary": )" + numbers(0, 64) + R"(, "secondary": )" +
                             numbers(100, 64) + R"(, "size": 64})")),
     "3218 payload=" + hex_payload(streams_of_size(1000)) + "\n"},
    {"StreamsNegativeSize", "/6047", "",
     json_answer(json_c_text(R"({"primary": [], "secondary": [], "size": 0})")),
     "3218 payload=" + hex_payload(streams_of_size(-1)) + "\n"},
    {"StreamsShortReply", "/6047", "", json_answer(kJsonError), "3218 zeros=515\n"},
    {"StreamsSilent", "/6047", "", json_answer(kJsonError), "3218 silent\n"},
    {"ParamsChannel64", "/6044", "64", ""},
};
INSTANTIATE_TEST_SUITE_P(DaemonQuestions, RequestCases, ::testing::ValuesIn(kDaemonQuestions),
                         case_name);

// 63 is the highest channel "/6046" accepts. Exactly one 2286 is sent, and it carries the
// requested channel.
TEST_F(RecordSettingsTest, SupportAsksAboutTheRequestedChannel) {
    ASSERT_EQ(get("/6046", "63").out, json_answer(json_c_text(R"({"chnid": 63, "support": 1})")));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{2286}));
    EXPECT_EQ(sent[0].as<record_support_msg>().channel, 63);
}

}  // namespace
}  // namespace modtest
