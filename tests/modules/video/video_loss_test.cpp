// Video loss of a channel: its values and schedule ("/6014"-"/6017") and its page and dialog
// with the copy to other channels ("/6094", "/6095").
#include <string>

#include "core/json_array.h"
#include "core/messages/video_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Builds a "/6016" body for channel 3 with enable 1, triAlarms 5 and interval 30. Extra members
// are appended after these, so a key given again appears twice. For example, loss_set(R"("enable":
// 3)") yields {..., "interval": 30, "enable": 3}, with the added value last. An empty argument
// gives the base object alone.
std::string loss_set(const std::string& members = "") {
    std::string base = R"("camId": 3, "enable": 1, "triAlarms": 5, "interval": 30)";
    return "{" + base + (members.empty() ? "" : ", " + members) + "}";
}

// A video-loss dialog carrying every schedule kind, the parameters and a PTZ move.
std::string loss_dialog() {
    // Each schedule kind gets its own times and its own last argument (2 to 7). A schedule stored
    // under the wrong kind would then show as a mismatch when the dialog test reads the page back.
    return "{\"audible\": " + schedule_json("01:00", "02:00", 2) +
           ", \"email\": " + schedule_json("03:00", "04:00", 3) +
           ", \"ptz\": " + schedule_json("05:00", "06:00", 4) +
           ", \"white\": " + schedule_json("07:00", "08:00", 5) +
           ", \"warningLight\": " + schedule_json("09:00", "10:00", 6) +
           ", \"httpSche\": " + schedule_json("11:00", "12:00", 7) + R"(,
        "httpParams": {"url": "http://example.org/loss", "username": "hook", "password": "pw"},
        "ptzChnId": 2, "ptzType": 2,
        "ptzParams": [{"acto_ptz_channel": 5, "acto_ptz_type": 1, "acto_ptz_preset": 7}],
        "triChnAlarms": ["1100", "0011"], "enable": 1, "triAlarms": 3, "interval": 40,
        "audioId": 2, "email_interval": 50, "ptz_interval": 60})";
}

// Each row gives a name, a path, a body and the exact expected output. Rows for "/6014" to "/6017"
// expect an empty output for channel 64, an empty body, missing members or a body that is not
// JSON. Rows for "/6094" and "/6095" expect the JSON error answer instead.
const RequestCase kVideoLossChecks[] = {
    {"ValuesChannelSixtyFour", "/6014", "64", ""},
    {"ValuesEmptyText", "/6014", "", ""},
    {"ScheduleChannelSixtyFour", "/6015", "64", ""},
    {"SetEnableThree", "/6016", loss_set(R"("enable": 3)"), ""},
    {"SetChannelSixtyFour", "/6016", loss_set(R"("camId": 64)"), ""},
    {"SetNegativeInterval", "/6016", loss_set(R"("interval": -1)"), ""},
    {"SetWithoutAlarms", "/6016", R"({"camId": 3, "enable": 1, "interval": 30})", ""},
    {"SetNotJson", "/6016", "camId=3", ""},
    {"ScheduleSetChannelSixtyFour", "/6017",
     R"({"camId": 64, "schedule": )" + schedule_json("08:00", "18:00", 1) + "}", ""},
    {"ScheduleSetWithoutSchedule", "/6017", R"({"camId": 3, "enable": 1})", ""},
    {"PageChannelSixtyFour", "/6094", R"({"chnid": 64})", json_answer(kJsonError)},
    {"PageNotJson", "/6094", "chnid=1", json_answer(kJsonError)},
    {"DialogChannelSixtyFour", "/6095", R"({"chnid": 64, "dialog": {}})", json_answer(kJsonError)},
    {"DialogNotJson", "/6095", "{", json_answer(kJsonError)},
};
// Runs every row of the table through the shared RequestCases check, one test per row.
INSTANTIATE_TEST_SUITE_P(VideoLoss, RequestCases, ::testing::ValuesIn(kVideoLossChecks), case_name);

class VideoLossTest : public EventTest {};

// The channel starts with a stored enable of 2 and an audio_id of 4. The set body sends enable 1,
// yet the read-back still shows 2 and audio_id is still 4. So "/6016" leaves the stored enable and
// audio_id as they were, while the other values it sends are read back.
TEST_F(VideoLossTest, ValuesKeepTheStoredEnable) {
    db(R"(put video_loss 3 {"enable": 2, "audio_id": 4})"
       "\n");
    // The messages follow in order: 1402 naming channel 3, then 3485, a log record with param_type
    // 908 whose channel is 4 for camId 3.
    CgiResult result = post("/6016", loss_set());
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1402, 3485}));
    EXPECT_EQ(sent[0].as<video_loss_channel_changed_msg>().channel, 3);
    EXPECT_EQ(sent[1].log_record().param_type, 908);
    EXPECT_EQ(sent[1].log_record().channel, 4);
    EXPECT_EQ(
        get("/6014", "3").out,
        json_answer(json_c_text(R"({"camId": 3, "enable": 2, "triAlarms": 5, "interval": 30})")));
    EXPECT_EQ(int_member(stored_at("video_loss", 3).get(), "audio_id"), 4);
}

// The first post carries enable 1 and stores it together with the schedule. The second post omits
// enable, and the stored enable becomes 0 rather than staying 1.
TEST_F(VideoLossTest, ScheduleAndEnableAreStoredTogether) {
    CgiResult result = post("/6017", R"({"camId": 3, "enable": 1, "schedule": )" +
                                         schedule_json("08:00", "18:00", 1) + "}");
    EXPECT_EQ(result.out, text_answer("OK"));
    ASSERT_EQ(types_of(sent_by(result)), (std::vector<int32_t>{1402}));
    EXPECT_EQ(int_member(stored_at("video_loss", 3).get(), "enable"), 1);
    EXPECT_TRUE(is_stored("video_loss_schedule", 3));
    EXPECT_EQ(
        post("/6017", R"({"camId": 3, "schedule": )" + schedule_json("08:00", "18:00", 1) + "}")
            .out,
        text_answer("OK"));
    EXPECT_EQ(int_member(stored_at("video_loss", 3).get(), "enable"), 0);
}

// The copy list holds five entries, including the source channel 2, channel 70 and -1. The daemon
// mask holds only bits 2, 4 and 9, so 70 and -1 are dropped and the source appears once. Each
// channel in the mask must then read back every dialog value through its own page.
TEST_F(VideoLossTest, DialogIsCopiedWholeToTwoChannels) {
    CgiResult result = post("/6095", R"({"chnid": 2, "dialog": )" + loss_dialog() +
                                         R"(, "copyCnt": 5, "copyChn": [2, 70, -1, 4, 9]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1414}));
    EXPECT_EQ(sent[0].as<video_loss_changed_msg>().mask, bits({2, 4, 9}));
    for (int channel : {2, 4, 9}) {
        JsonPtr page = json_body(post("/6094", "{\"chnid\": " + std::to_string(channel) + "}"));
        EXPECT_EQ(int_member(page.get(), "chnid"), channel);
        EXPECT_EQ(int_member(page.get(), "triAlarms"), 3);
        EXPECT_EQ(int_member(page.get(), "interval"), 40);
        EXPECT_EQ(int_member(page.get(), "audioId"), 2);
        EXPECT_EQ(member_text(page.get(), "audible"), schedule_answer("01:00", "02:00", 2));
        EXPECT_EQ(member_text(page.get(), "email"), schedule_answer("03:00", "04:00", 3));
        EXPECT_EQ(member_text(page.get(), "ptz"), schedule_answer("05:00", "06:00", 4));
        EXPECT_EQ(member_text(page.get(), "white"), schedule_answer("07:00", "08:00", 5));
        EXPECT_EQ(member_text(page.get(), "warningLight"), schedule_answer("09:00", "10:00", 6));
        EXPECT_EQ(member_text(page.get(), "httpSche"), schedule_answer("11:00", "12:00", 7));
        json_object* moves = json_array_member(page.get(), "ptzParams");
        // The channel is streamed on failure so the message shows which copy lost its PTZ move.
        ASSERT_EQ(json_array_size(moves), 1u) << channel;
        EXPECT_EQ(int_member(json_array_element(moves, 0), "acto_ptz_preset"), 7);
    }
    // Channel 3 is not in the copy list, so neither its values nor its audible schedule may have
    // been stored.
    EXPECT_FALSE(is_stored("video_loss", 3));
    EXPECT_FALSE(is_stored("videoloss_audible_schedule", 3));
}

// copyCnt says 10, but the list has only two entries, and the mask is built from the source and
// those two: bits 2, 6 and 7. With no dialog, channel 6 gets a stored record while the source
// channel 2 still has none.
TEST_F(VideoLossTest, WithoutDialogOnlyTheMaskIsTold) {
    CgiResult result = post("/6095", R"({"chnid": 2, "copyCnt": 10, "copyChn": [6, 7]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1414}));
    EXPECT_EQ(sent[0].as<video_loss_changed_msg>().mask, bits({2, 6, 7}));
    EXPECT_FALSE(is_stored("video_loss", 2));
    EXPECT_TRUE(is_stored("video_loss", 6));
}

// keys_of keeps member order, so the comparison fixes both the 23 names and their sequence. It
// reads channel 1 with nothing posted before.
TEST_F(VideoLossTest, PageListsItsMembersInOrder) {
    JsonPtr page = json_body(post("/6094", R"({"chnid": 1})"));
    EXPECT_EQ(keys_of(page.get()), (std::vector<std::string>{"chnid",
                                                             "enable",
                                                             "triAlarms",
                                                             "interval",
                                                             "email_interval",
                                                             "ptz_interval",
                                                             "alarmout_interval",
                                                             "white_interval",
                                                             "http_notification_interval",
                                                             "audible",
                                                             "email",
                                                             "ptz",
                                                             "triChnAlarms",
                                                             "white",
                                                             "whiteInfo",
                                                             "warningLight",
                                                             "warningLightInfo",
                                                             "warning_light_interval",
                                                             "httpSche",
                                                             "httpParams",
                                                             "audioId",
                                                             "audioIdMask",
                                                             "ptzParams"}));
}

}  // namespace
}  // namespace modtest
