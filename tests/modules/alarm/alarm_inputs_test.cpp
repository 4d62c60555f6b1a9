// The recorder's alarm inputs: the short pages ("/6060"-"/6064"), the full page with every
// linked action ("/6026", "/6027") and the names of every alarm input ("/6034").
#include <string>

#include "core/json_array.h"
#include "core/messages/alarm_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Builds one alarm input object from fixed base members. Any extra members are appended after the
// base ones, so passing "id": 16 gives an object where "id" appears twice, first as 2 and then as
// 16.
std::string alarm_input(const std::string& members = "") {
    std::string base = R"("id": 2, "enable": 1, "name": "door", "type": 1, "triChannels": "0110",
                          "triAlarms": 3, "interval": 20)";
    // An empty members string adds nothing, so alarm_input() gives exactly the seven base members
    // with no trailing comma.
    return "{" + base + (members.empty() ? "" : ", " + members) + "}";
}

// Builds 8 day arrays of 12 periods each, every period ["08:00", "18:00", 1]. The set test expects
// the stored plans to read back with action type 6 in place of the 1 sent here.
std::string short_schedule() {
    std::string day = "[";
    // The ternary puts ", " before every period but the first, so the result is a valid JSON
    // array.
    for (int p = 0; p < 12; ++p) day += (p ? ", " : "") + std::string(R"(["08:00", "18:00", 1])");
    std::string days = "[";
    // Each day is closed with "]" here because day was opened but never closed.
    for (int d = 0; d < 8; ++d) days += (d ? ", " : "") + day + "]";
    return days + "]";
}

// Wraps an alarm object and the short schedule into the body /6062 expects. Cases that need a part
// left out build the body by hand instead.
std::string set_input(const std::string& alarm) {
    return R"({"alarm": )" + alarm + R"(, "schedule": )" + short_schedule() + "}";
}

// Each row gives a case name, the path, the posted body and the exact answer expected. The short
// pages answer bad input with an empty body, while the full pages /6026 and /6027 answer the JSON
// error. Input numbers run 0 to 15, so 16 is the first one rejected.
const RequestCase kInputChecks[] = {
    {"OneSixteen", "/6061", "16", ""},
    {"OneEmpty", "/6061", "", ""},
    {"SetIdSixteen", "/6062", set_input(alarm_input(R"("id": 16)")), ""},
    {"SetEnableThree", "/6062", set_input(alarm_input(R"("enable": 3)")), ""},
    {"SetTypeTwo", "/6062", set_input(alarm_input(R"("type": 2)")), ""},
    {"SetNegativeInterval", "/6062", set_input(alarm_input(R"("interval": -1)")), ""},
    {"SetWithoutSchedule", "/6062", R"({"alarm": )" + alarm_input() + "}", ""},
    {"SetWithoutAlarm", "/6062", R"({"schedule": )" + short_schedule() + "}", ""},
    {"NameWithoutAlarm", "/6063", R"({"name": "x"})", ""},
    {"NameSixteen", "/6063", R"({"alarm": {"camId": 16, "name": "x", "type": 0, "enable": 1}})",
     ""},
    {"NameWithoutName", "/6063", R"({"alarm": {"camId": 1, "type": 0, "enable": 1}})", ""},
    {"NameNotJson", "/6063", "alarm", ""},
    {"TriggerIdSixteen", "/6064", R"({"alarm": )" + alarm_input(R"("id": 16)") + "}", ""},
    {"FullPageSixteen", "/6026", R"({"alarmId": 16})", json_answer(kJsonError)},
    {"FullPageNotJson", "/6026", "1", json_answer(kJsonError)},
    {"FullSetSixteen", "/6027", R"({"alarmId": 16, "name": "x"})", json_answer(kJsonError)},
    {"FullSetNotJson", "/6027", "{", json_answer(kJsonError)},
};

INSTANTIATE_TEST_SUITE_P(AlarmInputs, RequestCases, ::testing::ValuesIn(kInputChecks), case_name);

class AlarmInputTest : public EventTest {};

// Element 15 is the last of the 16 inputs. Its keys stop at "triAlarms", so the list carries no
// "interval" although the alarm object sent to /6062 does.
TEST_F(AlarmInputTest, ListHasSixteenInputs) {
    JsonPtr list = json_body(get("/6060"));
    ASSERT_EQ(json_array_size(list.get()), 16u);
    EXPECT_EQ(
        keys_of(json_array_element(list.get(), 15)),
        (std::vector<std::string>{"id", "enable", "name", "type", "triChannels", "triAlarms"}));
}

TEST_F(AlarmInputTest, SetStoresActionTypeSixInEveryPlanAndLogsAsEveryRecord) {
    // The record is stored before the set so the test can check that members the posted alarm does
    // not name, such as email_interval and tri_snapshot, survive it.
    db(R"(put alarm_in 2 {"email_interval": 44, "tri_snapshot": "01"})");
    // Channels 31 and 40 straddle the 32-bit boundary, so the mask is read back with
    // json_object_get_uint64; a 32-bit read would lose channel 40.
    CgiResult result =
        post("/6062", set_input(alarm_input(R"("triChannels": ")" + channel_text({31, 40}) + "\"")),
             "userName=guard");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr stored = stored_at("alarm_in", 2);
    EXPECT_EQ(json_object_get_uint64(json_object_object_get(stored.get(), "tri_channel_mask")),
              bits({31, 40}));
    EXPECT_EQ(int_member(stored.get(), "email_interval"), 44);
    // Reading back through /6061 rather than the store checks that the page rebuilds both the
    // schedule and the alarm. The kept tri_snapshot shows up as "triSnapshot" after "interval".
    JsonPtr page = json_body(get("/6061", "2"));
    EXPECT_EQ(member_text(page.get(), "schedule"), schedule_answer("08:00", "18:00", 6));
    EXPECT_EQ(member_text(page.get(), "alarm"),
              json_c_text(R"({"id": 2, "enable": 1, "name": "door", "type": 1,
                  "triChannels": ")" +
                          channel_text({31, 40}) +
                          R"(", "triAlarms": 3, "interval": 20, "triSnapshot": "01"})"));
    // Messages are checked in send order: first the change notice for input 2, then the log
    // record.
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1404, 3485}));
    EXPECT_EQ(sent[0].as<alarm_in_changed_msg>().id, 2);
    cgi_log_info record = sent[1].log_record();
    EXPECT_EQ(record.main_type, 4);
    EXPECT_EQ(record.sub_type, 204);
    EXPECT_EQ(record.param_type, 910);
    // The log channel is the input number plus one: input 2 logs channel 3, as input 5 logs
    // channel 6 in the next test.
    EXPECT_EQ(record.channel, 3);
    EXPECT_STREQ(record.user, "guard");
    // A default CgiRequest supplies the address the handler logs, so comparing with a fresh one
    // checks that the address is passed through unchanged.
    EXPECT_STREQ(record.ip, CgiRequest().remote_addr.c_str());
}

TEST_F(AlarmInputTest, NameStoresNameTypeAndEnableOnly) {
    // tri_alarms is stored beforehand and must still read 7 afterwards, which shows /6063 writes
    // only name, type and enable.
    db(R"(put alarm_in 5 {"tri_alarms": 7, "name": "old"})");
    // camId picks the record, here 5; the "NameSixteen" row shows that 16 is rejected.
    CgiResult result =
        post("/6063", R"({"alarm": {"camId": 5, "name": "window", "type": 1, "enable": 2}})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr stored = stored_at("alarm_in", 5);
    EXPECT_EQ(text_member(stored.get(), "name"), "window");
    EXPECT_EQ(int_member(stored.get(), "type"), 1);
    EXPECT_EQ(int_member(stored.get(), "enable"), 2);
    EXPECT_EQ(int_member(stored.get(), "tri_alarms"), 7);
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1404, 3485}));
    EXPECT_EQ(sent[1].log_record().channel, 6);
}

TEST_F(AlarmInputTest, TriggerDoesNotStoreTheEnable) {
    // Input 2 starts disabled. After posting an alarm with "enable": 1, the stored enable must
    // still be 0 while name and interval are written.
    db(R"(put alarm_in 2 {"enable": 0})");
    ASSERT_EQ(post("/6064", R"({"alarm": )" + alarm_input() + "}").out, text_answer("OK"));
    JsonPtr stored = stored_at("alarm_in", 2);
    EXPECT_EQ(int_member(stored.get(), "enable"), 0);
    EXPECT_EQ(text_member(stored.get(), "name"), "door");
    EXPECT_EQ(int_member(stored.get(), "interval"), 20);
    // /6064 takes no schedule, so none is stored for the input.
    EXPECT_FALSE(is_stored("alarm_in_schedule", 2));
}

TEST_F(AlarmInputTest, FullPageOfANewInputHasEveryKeyInOrder) {
    // Input 15 has no stored record, so every value on the page comes from defaults.
    JsonPtr page = json_body(post("/6026", R"({"alarmId": 15})"));
    // The order of keys is part of the answer, so a handler change that reorders members fails
    // here even when the values match.
    EXPECT_EQ(keys_of(page.get()), (std::vector<std::string>{"alarmId",
                                                             "name",
                                                             "alarmType",
                                                             "enable",
                                                             "triAlarms",
                                                             "interval",
                                                             "email_interval",
                                                             "email_pic_enable",
                                                             "tri_channels_pic",
                                                             "ptz_interval",
                                                             "alarmout_interval",
                                                             "triChannels",
                                                             "triSnapshot",
                                                             "effective",
                                                             "audible",
                                                             "email",
                                                             "ptz",
                                                             "triChnAlarms",
                                                             "white",
                                                             "whiteInfo",
                                                             "white_interval",
                                                             "warningLight",
                                                             "warningLightInfo",
                                                             "warning_light_interval",
                                                             "audioId",
                                                             "audioIdMask",
                                                             "ptzParams"}));
    EXPECT_EQ(int_member(page.get(), "alarmId"), 15);
    EXPECT_EQ(int_member(page.get(), "interval"), 20);  // the factory interval
}

TEST_F(AlarmInputTest, FullSetStoresEveryPartAndCopiesToOtherInputs) {
    // Input 6 already has a name. After the copy it must still read "gate", because copies take
    // everything but the name.
    db(R"(put alarm_in 6 {"name": "gate"})");
    // copyChn lists 4, 6, 16 and 64. 4 is the input being set and 16 and 64 lie past input 15, so
    // only 6 receives the copy and the change mask is bits 4 and 6.
    CgiResult result = post("/6027", R"({"alarmId": 4, "name": "hall", "alarmType": 1,
        "triAlarms": 2, "interval": 33, "triChannels": ")" +
                                         channel_text({1, 32}) + R"(",
        "triSnapshot": "0011", "whiteInfo": [[3, 1, 10]],
        "ptzChnId": 4, "ptzType": 0, "ptzParams": [{"acto_ptz_channel": 9, "acto_ptz_type": 1,
                                                    "acto_ptz_preset": 2}],
        "dialog": {"effective": )" + schedule_json("06:00", "07:00", 1) +
                                         R"(,
                   "httpSche": )" + schedule_json("01:00", "02:00", 1) +
                                         R"(,
                   "triChnAlarms": ["10", "01"]},
        "linkageAction": 5, "copyCnt": 4, "copyChn": [4, 6, 16, 64]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr page = json_body(post("/6026", R"({"alarmId": 4})"));
    EXPECT_EQ(text_member(page.get(), "name"), "hall");
    EXPECT_EQ(int_member(page.get(), "alarmType"), 1);
    EXPECT_EQ(int_member(page.get(), "interval"), 33);
    EXPECT_EQ(member_text(page.get(), "effective"), schedule_answer("06:00", "07:00", 1));
    EXPECT_EQ(member_text(page.get(), "triChnAlarms"), json_c_text(R"(["10", "01"])"));
    // whiteInfo is posted as an array of number triples and read back as objects, so [3, 1, 10]
    // becomes chnid 3, mode 1, time 10.
    EXPECT_EQ(member_text(page.get(), "whiteInfo"),
              json_c_text(R"([{"chnid": 3, "mode": 1, "time": 10}])"));
    EXPECT_NE(member_text(page.get(), "ptzParams").find("\"acto_ptz_channel\": 9"),
              std::string::npos);
    // httpSche inside the dialog is stored in its own table, for the set input and for the copy
    // too.
    EXPECT_TRUE(is_stored("alarmin_http_notification_sche", 4));
    EXPECT_FALSE(is_stored("disarming", 0)) << "only alarm input 0 edits the disarming record";

    // The copy's page is compared member by member with the source's, so every copied part is
    // checked without spelling out its value again.
    JsonPtr copy = json_body(post("/6026", R"({"alarmId": 6})"));
    EXPECT_EQ(text_member(copy.get(), "name"), "gate");
    for (const char* key : {"alarmType", "interval", "triAlarms"}) {
        EXPECT_EQ(int_member(copy.get(), key), int_member(page.get(), key)) << key;
    }
    for (const char* key :
         {"effective", "triChannels", "triSnapshot", "triChnAlarms", "whiteInfo", "ptzParams"}) {
        EXPECT_EQ(member_text(copy.get(), key), member_text(page.get(), key)) << key;
    }
    EXPECT_TRUE(is_stored("alarmin_http_notification_sche", 6));
    std::vector<DaemonMessage> sent = sent_by(result);
    // The full set sends one message with a mask of changed inputs, instead of the per-input
    // change notice and log that /6062 sends.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1415}));
    EXPECT_EQ(sent[0].as<alarm_ins_changed_msg>().mask, bits({4, 6}));
}

TEST_F(AlarmInputTest, FullSetOfInputZeroEditsTheDisarming) {
    // disarmActionMask is taken only for input 0. linkage_action is not posted and reads back as
    // 0.
    ASSERT_EQ(post("/6027", R"({"alarmId": 0, "disarmActionMask": 12})").out, text_answer("OK"));
    // dump prints the disarming record as JSON text, which is parsed here for member checks.
    JsonPtr disarming = parse_json(db("dump disarming\n"));
    EXPECT_EQ(int_member(disarming.get(), "disarm_action_mask"), 12);
    EXPECT_EQ(int_member(disarming.get(), "linkage_action"), 0);
}

TEST_F(AlarmInputTest, NamesOfEveryInput) {
    // Recorder input names are stored per input, and camera input names per channel and input
    // index, here channel 63, input 3.
    db("put alarm_in 15 {\"name\": \"roof\"}\n"
       "put alarm_chnIn_event_name 63 3 {\"name\": \"smoke\"}");
    JsonPtr names = json_body(get("/6034"));
    json_object* own = json_object_object_get(names.get(), "nvr");
    // "nvr" holds one name per recorder input, 16 in all, indexed by input number.
    ASSERT_EQ(json_array_size(own), 16u);
    EXPECT_STREQ(json_object_get_string(json_array_element(own, 15)), "roof");
    json_object* cameras = json_object_object_get(names.get(), "camera");
    // "camera" holds one array per channel, 64 in all. Channel 63's array has four entries, with
    // unset names as empty strings and "smoke" at index 3.
    ASSERT_EQ(json_array_size(cameras), 64u);
    EXPECT_EQ(json_object_to_json_string(json_array_element(cameras, 63)),
              json_c_text(R"(["", "", "", "smoke"])"));
}

}  // namespace
}  // namespace modtest
