// Regional people counting: the camera's settings travel in 1221 and come back from 1220; the
// recorder keeps each region's actions per (channel, region), copies them to "copyChn", and the
// query answers them as stored, read for the requested channel whatever the reply names.
#include <cstring>
#include <string>
#include <vector>

#include "core/messages/regional_count_messages.h"
#include "tests/modules/support/event_test_support.h"


namespace modtest {
namespace {

using modtest::PrintTo;

// The camera form of a schedule: 7 days of 10 plans [start, end].
std::string camera_schedule(const std::string& start, const std::string& end) {
    // The same plan is repeated 10 times in each of 7 days.
    std::string plan = "[\"" + start + "\", \"" + end + "\"]";
    std::string day = "[";
    for (int p = 0; p < 10; ++p) day += (p ? ", " : "") + plan;
    std::string days = "[";
    for (int d = 0; d < 7; ++d) days += (d ? ", " : "") + day + "]";
    return days + "]";
}

// Every field but enable and polygonX is fixed. An 80-character polygonX is later cut to 63
// characters.
std::string region(int enable, const std::string& polygon_x) {
    return "{\"enable\": " + std::to_string(enable) + ", \"polygonX\": \"" + polygon_x +
           R"(", "polygonY": "1,2,3", "maxStayEnable": 1, "maxStayValue": 9,)"
           R"( "minStayEnable": 0, "minStayValue": 2, "maxStayTimeEnable": 1,)"
           R"( "maxStayTimeValue": 30})";
}

// Actions for region 0. triChannels "0001" is also stored as the mask 8, the set fourth character
// becoming bit 3. Only the first triChnAlarms entry is stored as text.
const std::string kRegionZeroActions = "{\"audible\": " + schedule_json("01:00", "02:00", 1) +
                                       ", \"warnLight\": " + schedule_json("03:00", "04:00", 1) +
                                       R"(,
      "interval": 40, "audioId": 3, "triChannels": "0001", "warning_light_interval": 15,
      "whiteInfo": [{"chnid": 3, "mode": 1, "time": 30}], "warnLightInfo": [[3, 15]],
      "triChnAlarms": ["1100", "0011"],
      "ptzParams": [{"acto_ptz_channel": 2, "acto_ptz_type": 1, "acto_ptz_preset": 7}]})";
// Actions for region 1: an email schedule with its interval and one preset move on camera 4.
const std::string kRegionOneActions =
    "{\"email\": " + schedule_json("05:00", "06:00", 1) + R"(, "email_interval": 70,
      "ptzParams": [{"acto_ptz_channel": 4, "acto_ptz_type": 1, "acto_ptz_preset": 1}]})";

// copyChn is the channel text of the copy targets. It holds two regions, the effective schedule
// and the given action objects.
std::string set_request(int chnid, const std::string& copy, const std::string& actions) {
    return "{\"chnid\": " + std::to_string(chnid) +
           R"(, "sensitivity": 70, "minObjX": 1, "minObjY": 2, "minObjWidth": 3,)"
           R"( "minObjHeight": 4, "maxObjX": 5, "maxObjY": 6, "maxObjWidth": 7,)"
           R"( "maxObjHeight": 8, "copyChn": ")" +
           copy + "\", \"regional\": [" + region(1, std::string(80, 'x')) + ", " +
           region(0, "9,8") + "], \"effective\": " + camera_schedule("08:00", "18:00") +
           ", \"action\": [" + actions + "]}";
}

const std::string kTwoRegions = kRegionZeroActions + ", " + kRegionOneActions;

class RegionalTest : public EventTest {};

// Actions are stored per (channel, region), and each region's PTZ moves are keyed 22 + region,
// giving 22 and 23 here. copyChn {2, 3, 5} copies everything to 2 and 5 but not to 4. The 1221
// message lays out chnid at offset 4, sensitivity at 8 and the eight object bounds at 12-40. It
// then lays out the regions from 44 with a stride of 156: enable, a 64-byte polygonX holding 63
// characters plus NUL, a 64-byte polygonY and the stay members. Region 2, at 44 + 2 * 156 = 356,
// is left 0. Only days 0-6 of the effective schedule are valid.
TEST_F(RegionalTest, SetStoresTheRegionsActionsCopiesThemAndSendsTheCameraSettings) {
    CgiResult result = post("/6097", set_request(3, channel_text({2, 3, 5}), kTwoRegions));
    EXPECT_EQ(result.out, json_answer(R"({ "res": 0 })"));

    JsonPtr first = stored_at("regional_pcnt_event", 3, 0);
    EXPECT_EQ(int_member(first.get(), "interval"), 40);
    EXPECT_EQ(int_member(first.get(), "audio_id"), 3);
    EXPECT_EQ(int_member(first.get(), "warning_light_interval"), 15);
    EXPECT_EQ(text_member(first.get(), "tri_channels"), "0001");
    EXPECT_EQ(member_text(first.get(), "tri_channel_mask"), "8");
    EXPECT_EQ(text_member(first.get(), "tri_chn_alarms"), "1100");
    EXPECT_EQ(int_member(stored_at("regional_pcnt_event", 3, 1).get(), "email_interval"), 70);
    EXPECT_FALSE(is_stored("regional_pcnt_event", 3, 2));
    EXPECT_TRUE(is_stored("regional_pcnt_warning_light_schedule", 3, 0));
    EXPECT_TRUE(is_stored("regional_pcnt_whiteled_params", 3, 0));
    EXPECT_TRUE(is_stored("regional_pcnt_warning_light_params", 3, 0));
    EXPECT_TRUE(is_stored("regional_pcnt_email_schedule", 3, 1));
    EXPECT_TRUE(is_stored("ptz_params", 3, 22));
    EXPECT_TRUE(is_stored("ptz_params", 3, 23));
    for (int target : {2, 5}) {
        EXPECT_EQ(int_member(stored_at("regional_pcnt_event", target, 0).get(), "interval"), 40)
            << target;
        EXPECT_EQ(int_member(stored_at("regional_pcnt_event", target, 1).get(), "email_interval"),
                  70)
            << target;
        EXPECT_TRUE(is_stored("regional_pcnt_audible_schedule", target, 0)) << target;
        EXPECT_TRUE(is_stored("ptz_params", target, 23)) << target;
    }
    EXPECT_FALSE(is_stored("regional_pcnt_event", 4, 0));

    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1221}));
    const DaemonMessage& message = sent[0];
    EXPECT_EQ(message.int32_at(4), 3);
    EXPECT_EQ(message.int32_at(8), 70);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(message.int32_at(12 + 4 * i), i + 1);
    EXPECT_EQ(message.int32_at(44), 1);
    EXPECT_EQ(message.text_at(48, 64), std::string(63, 'x'));
    EXPECT_EQ(message.text_at(112, 64), "1,2,3");
    EXPECT_EQ(message.int32_at(176), 1);
    EXPECT_EQ(message.int32_at(180), 9);
    EXPECT_EQ(message.int32_at(196), 30);
    EXPECT_EQ(message.int32_at(200), 0);
    EXPECT_EQ(message.text_at(204, 64), "9,8");
    EXPECT_EQ(message.int32_at(356), 0);  // region 2: not sent
    regional_count_set_msg settings = message.as<regional_count_set_msg>();
    EXPECT_EQ(settings.record.effective.days[0].valid, 1);
    EXPECT_EQ(settings.record.effective.days[7].valid, 0);
}

// The answer's members follow this fixed order. "regional" and "action" always have 4 entries,
// even though only 2 were set. Each action lists every member, including those never sent.
// ptzParams adds acto_ptz_patrol 0, and the query sends one 1220 for channel 3.
TEST_F(RegionalTest, QueryAfterASetAnswersTheCameraAndTheStoredActions) {
    ASSERT_EQ(post("/6097", set_request(3, channel_text({}), kTwoRegions)).out,
              json_answer(R"({ "res": 0 })"));
    CgiResult result = post("/6096", R"({"chnid": 3})");
    JsonPtr answer = json_body(result);
    EXPECT_EQ(keys_of(answer.get()),
              (std::vector<std::string>{"result", "chnid", "sensitivity", "minObjX", "minObjY",
                                        "minObjWidth", "minObjHeight", "maxObjX", "maxObjY",
                                        "maxObjWidth", "maxObjHeight", "regional", "effective",
                                        "action"}));
    EXPECT_EQ(int_member(answer.get(), "chnid"), 3);
    EXPECT_EQ(int_member(answer.get(), "sensitivity"), 70);
    EXPECT_EQ(int_member(answer.get(), "maxObjHeight"), 8);
    json_object* regions = json_object_object_get(answer.get(), "regional");
    ASSERT_EQ(json_object_array_length(regions), 4u);
    EXPECT_EQ(keys_of(json_object_array_get_idx(regions, 0)),
              (std::vector<std::string>{"enable", "polygonX", "polygonY", "maxStayEnable",
                                        "maxStayValue", "minStayEnable", "minStayValue",
                                        "maxStayTimeEnable", "maxStayTimeValue"}));
    EXPECT_EQ(text_member(json_object_array_get_idx(regions, 0), "polygonX"), std::string(63, 'x'));
    json_object* effective = json_object_object_get(answer.get(), "effective");
    EXPECT_EQ(text_member(json_object_array_get_idx(json_object_array_get_idx(effective, 0), 0),
                          "startTime"),
              "08:00");
    json_object* actions = json_object_object_get(answer.get(), "action");
    ASSERT_EQ(json_object_array_length(actions), 4u);
    json_object* first = json_object_array_get_idx(actions, 0);
    EXPECT_EQ(keys_of(first), (std::vector<std::string>{"audible",
                                                        "interval",
                                                        "audioId",
                                                        "email",
                                                        "email_interval",
                                                        "email_pic_enable",
                                                        "tri_channels_pic",
                                                        "ptz",
                                                        "ptz_interval",
                                                        "ptzParams",
                                                        "white",
                                                        "whiteInfo",
                                                        "white_interval",
                                                        "httpSche",
                                                        "httpParams",
                                                        "http_notification_interval",
                                                        "alarmout_interval",
                                                        "triAlarms",
                                                        "triChannels",
                                                        "triChnAlarms"}));
    EXPECT_EQ(int_member(first, "interval"), 40);
    EXPECT_EQ(member_text(first, "audible"), schedule_answer("01:00", "02:00", 1));
    EXPECT_EQ(member_text(first, "triChnAlarms"), json_c_text(R"(["1100", "0011"])"));
    EXPECT_EQ(member_text(first, "ptzParams"),
              json_c_text(R"([{"acto_ptz_channel": 2, "acto_ptz_type": 1, "acto_ptz_preset": 7,
                              "acto_ptz_patrol": 0}])"));
    EXPECT_EQ(int_member(json_object_array_get_idx(actions, 1), "email_interval"), 70);
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1220}));
    EXPECT_EQ(sent[0].as<regional_count_query_msg>().channel, 3);
}

// Of six action entries, only the first four are stored, with PTZ keys 22-25 and nothing at 26.
TEST_F(RegionalTest, ActionsBeyondFourRegionsAreNotRead) {
    std::string six = kRegionOneActions;
    for (int i = 1; i < 6; ++i) six += ", " + kRegionOneActions;
    EXPECT_EQ(post("/6097", set_request(7, "", six)).out, json_answer(R"({ "res": 0 })"));
    for (int r = 0; r < 4; ++r) EXPECT_TRUE(is_stored("regional_pcnt_event", 7, r)) << r;
    EXPECT_TRUE(is_stored("ptz_params", 7, 25));
    EXPECT_FALSE(is_stored("ptz_params", 7, 26));
}

// A non-object entry stops the reading of actions, so region 1's actions after the 5 are not
// stored.
TEST_F(RegionalTest, AMissingActionEntryEndsThem) {
    EXPECT_EQ(
        post("/6097", set_request(7, "", kRegionZeroActions + ", 5, " + kRegionOneActions)).out,
        json_answer(R"({ "res": 0 })"));
    EXPECT_TRUE(is_stored("regional_pcnt_event", 7, 0));
    EXPECT_FALSE(is_stored("regional_pcnt_event", 7, 1));
    EXPECT_FALSE(is_stored("regional_pcnt_event", 7, 2));
}

// Channels 64 and -1 answer the error, send nothing and store nothing, not even for the copy
// target 2.
TEST_F(RegionalTest, ABadChannelStoresAndSendsNothing) {
    for (int chnid : {64, -1}) {
        CgiResult result = post("/6097", set_request(chnid, channel_text({2}), kTwoRegions));
        EXPECT_EQ(result.out, json_answer(kJsonError)) << chnid;
        EXPECT_TRUE(sent_by(result).empty()) << chnid;
    }
    EXPECT_FALSE(is_stored("regional_pcnt_event", 2, 0));
}

// The actions are stored before message 1221 is sent. A silent camera gives the error answer, but
// they stay stored.
TEST_F(RegionalTest, ActionsStayStoredWhenTheCameraDoesNotAnswer) {
    set_standin_rules("1221 silent\n");
    EXPECT_EQ(post("/6097", set_request(4, "", kTwoRegions)).out, json_answer(kJsonError));
    EXPECT_EQ(int_member(stored_at("regional_pcnt_event", 4, 0).get(), "interval"), 40);
}

// A reply for channel 5 that names channel 63 and holds texts without their NUL.
regional_count_record untrusted_reply() {
    // Only chnid 63, sensitivity 11 and the region 0 polygon texts are set. Everything else stays
    // zero.
    regional_count_record record{};
    record.chnid = 63;
    record.sensitivity = 11;
    // Filling each polygon field to its full size leaves no terminating NUL.
    std::memset(record.regions[0].polygon_x, 'p', sizeof record.regions[0].polygon_x);
    std::memset(record.regions[0].polygon_y, 'q', sizeof record.regions[0].polygon_y);
    return record;
}

// Actions are stored for channels 5 and 63. The answer's chnid and the actions read (interval 55)
// follow the requested channel 5, not the 63 that the reply names. Each unterminated polygon text
// is cut at its 64-byte field.
TEST_F(RegionalTest, QueryTrustsTheRequestedChannelAndBoundsTheReplysTexts) {
    db(R"(put regional_pcnt_event 5 1 {"interval": 55})"
       "\n"
       R"(put regional_pcnt_event 63 1 {"interval": 99})"
       "\n");
    set_standin_rules("1220 payload=" + hex_payload(untrusted_reply()) + "\n");
    JsonPtr answer = json_body(post("/6096", R"({"chnid": 5})"));
    EXPECT_EQ(int_member(answer.get(), "chnid"), 5);
    EXPECT_EQ(int_member(answer.get(), "sensitivity"), 11);
    json_object* first =
        json_object_array_get_idx(json_object_object_get(answer.get(), "regional"), 0);
    EXPECT_EQ(text_member(first, "polygonX"), std::string(64, 'p'));
    EXPECT_EQ(text_member(first, "polygonY"), std::string(64, 'q'));
    json_object* actions = json_object_object_get(answer.get(), "action");
    EXPECT_EQ(int_member(json_object_array_get_idx(actions, 1), "interval"), 55);
}

// A 100-byte zero reply, no reply or a reply without a payload each give the error. An int reply
// of -3 to 1221 is answered as res -3, and an empty 1221 payload gives the error.
const RequestCase kRegionalCases[] = {
    {"QueryChannel64", "/6096", R"({"chnid": 64})", json_answer(kJsonError)},
    {"QueryNoChannel", "/6096", "{}", json_answer(kJsonError)},
    {"QueryNotJson", "/6096", "chnid=1", json_answer(kJsonError)},
    {"QueryShortReply", "/6096", R"({"chnid": 1})", json_answer(kJsonError), "1220 zeros=100\n"},
    {"QuerySilent", "/6096", R"({"chnid": 1})", json_answer(kJsonError), "1220 silent\n"},
    {"QueryNoPayload", "/6096", R"({"chnid": 1})", json_answer(kJsonError), "1220 nopayload\n"},
    {"SetNotJson", "/6097", "chnid=1", json_answer(kJsonError)},
    {"SetFailed", "/6097", R"({"chnid": 1})", json_answer(R"({ "res": -3 })"), "1221 int=-3\n"},
    {"SetEmptyReply", "/6097", R"({"chnid": 1})", json_answer(kJsonError), "1221 payload=\n"},
    {"SetSilent", "/6097", R"({"chnid": 1})", json_answer(kJsonError), "1221 silent\n"},
};
INSTANTIATE_TEST_SUITE_P(Regional, RequestCases, ::testing::ValuesIn(kRegionalCases), case_name);

}  // namespace
}  // namespace modtest
