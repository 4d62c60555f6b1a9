// The recorder's alarm outputs: list ("/6020"), one output ("/6021"), store and copy ("/6022"),
// switch ("/6023"), and the names of every alarm output ("/6032").
#include <string>

#include "core/json_array.h"
#include "core/messages/alarm_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Output numbers run 0 to 3, so 4 is rejected. /6021 answers bad input with the JSON error, /6022
// with the text "CGI ERROR", and /6023 with an empty answer. A new output reads back with zero
// values and an empty schedule.
const RequestCase kOutputChecks[] = {
    {"OneNotJson", "/6021", "alarmId=1", json_answer(kJsonError)},
    {"OneFour", "/6021", R"({"alarmId": 4})", json_answer(kJsonError)},
    {"OneWithoutId", "/6021", R"({})", json_answer(kJsonError)},
    {"OneNew", "/6021", R"({"alarmId": 3})",
     json_answer(json_c_text(R"({"id": 3, "name": "", "type": 0, "enable": 0, "durationTime": 0,
                                 "effective": )" +
                             empty_schedule_answer() + "}"))},
    {"SetNotJson", "/6022", "{", text_answer("CGI ERROR")},
    {"SetFour", "/6022", R"({"alarmId": 4, "enable": 1})", text_answer("CGI ERROR")},
    {"SetWithoutId", "/6022", R"({"enable": 1})", text_answer("CGI ERROR")},
    {"SwitchNotJson", "/6023", "id=1", ""},
};

INSTANTIATE_TEST_SUITE_P(AlarmOutputs, RequestCases, ::testing::ValuesIn(kOutputChecks), case_name);

class AlarmOutputTest : public EventTest {};

TEST_F(AlarmOutputTest, ListHasTheFourOutputs) {
    // Only output 2 is stored. "type" is absent from the record and the list shows it as 0, with
    // duration_time renamed to durationTime.
    db(R"(put alarm_out 2 {"name": "siren", "enable": 1, "duration_time": 30})");
    CgiResult result = get("/6020");
    JsonPtr list = json_body(result);
    ASSERT_EQ(json_array_size(list.get()), 4u);
    EXPECT_EQ(json_object_to_json_string(json_array_element(list.get(), 2)),
              json_c_text(R"({"id": 2, "name": "siren", "type": 0, "enable": 1,
                              "durationTime": 30})"));
}

TEST_F(AlarmOutputTest, SetWithOnlyEnableKeepsTheOtherFields) {
    // The stored record is compared as whole text, so the member order id, name, type, enable,
    // duration_time is part of what is checked.
    db(R"(put alarm_out 1 {"name": "door", "type": 1, "enable": 0, "duration_time": 10})");
    CgiResult result = post("/6022", R"({"alarmId": 1, "enable": 1})");
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(json_object_to_json_string(stored_at("alarm_out", 1).get()),
              json_c_text(R"({"id": 1, "name": "door", "type": 1, "enable": 1,
                              "duration_time": 10})"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1405, 3509}));
    EXPECT_EQ(sent[0].as<alarm_out_changed_msg>().id, 1);
    cgi_log_info_mask log = sent[1].log_record_mask();
    EXPECT_EQ(log.info.sub_type, 204);
    EXPECT_EQ(log.info.param_type, 911);
    // channel is the output number plus one, while channel_mask holds the output number itself as
    // a bit: output 1 gives channel 2 and mask bit 1.
    EXPECT_EQ(log.info.channel, 2);
    EXPECT_EQ(log.channel_mask, bits({1}));
}

TEST_F(AlarmOutputTest, CopyTakesAllButTheNameAndSkipsItselfAndStrangers) {
    db(R"(put alarm_out 3 {"name": "gate"})");
    // copyChn lists 0, 3, 7 and 2. 0 is the output being set and 7 lies past output 3, so outputs
    // 2 and 3 get the copy and output 1 stays unstored.
    CgiResult result = post("/6022", R"({"alarmId": 0, "name": "siren", "enable": 1, "type": 1,
        "durationTime": 45, "dialog": {"effective": )" +
                                         schedule_json("08:00", "18:00", 1) +
                                         R"(}, "copyCnt": 4, "copyChn": [0, 3, 7, 2]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr copy = stored_at("alarm_out", 3);
    EXPECT_EQ(text_member(copy.get(), "name"), "gate");
    EXPECT_EQ(int_member(copy.get(), "duration_time"), 45);
    EXPECT_EQ(int_member(stored_at("alarm_out", 2).get(), "type"), 1);
    EXPECT_FALSE(is_stored("alarm_out", 1));
    // The schedule is read back through /6021 for the source and both copies, which shows
    // schedules are copied along with the other fields.
    for (int output : {0, 2, 3}) {
        JsonPtr one = json_body(post("/6021", "{\"alarmId\": " + std::to_string(output) + "}"));
        EXPECT_EQ(member_text(one.get(), "effective"), schedule_answer("08:00", "18:00", 1))
            << output;
    }
    std::vector<DaemonMessage> sent = sent_by(result);
    // There is one change notice per written output, in ascending order 0, 2, 3 rather than
    // copyChn order, followed by one log message.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1405, 1405, 1405, 3509}));
    EXPECT_EQ(sent[0].as<alarm_out_changed_msg>().id, 0);
    EXPECT_EQ(sent[1].as<alarm_out_changed_msg>().id, 2);
    EXPECT_EQ(sent[2].as<alarm_out_changed_msg>().id, 3);
    // The log message is read as raw 32-bit values at byte offsets 672 and 676; the first holds
    // the mask of written outputs.
    EXPECT_EQ(static_cast<uint32_t>(sent[3].int32_at(672)), bits({0, 2, 3}));
    EXPECT_EQ(sent[3].int32_at(676), 0);
}

TEST_F(AlarmOutputTest, SwitchTellsAndLogsWithoutStoring) {
    // The whole store is snapshotted to show that a switch writes nothing.
    std::string before = database_snapshot();
    CgiResult result = post("/6023", R"({"id": 2, "enable": 1})", "userName=guard");
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(database_snapshot(), before);
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1409, 3485}));
    alarm_out_switch_msg output = sent[0].as<alarm_out_switch_msg>();
    EXPECT_EQ(output.id, 2);
    EXPECT_EQ(output.enable, 1);
    EXPECT_EQ(sent[1].log_record().param_type, 911);
    // Output 2 logs channel 3, the same plus-one rule as /6022.
    EXPECT_EQ(sent[1].log_record().channel, 3);
    EXPECT_STREQ(sent[1].log_record().user, "guard");
}

TEST_F(AlarmOutputTest, NamesOfEveryOutput) {
    db("put alarm_out 1 {\"name\": \"door\"}\n"
       "put alarm_chnOut_event_name 5 1 {\"name\": \"lamp\"}");
    JsonPtr names = json_body(get("/6032"));
    // "nvr" lists the four recorder outputs by number. Camera outputs come two per channel, here
    // "lamp" at index 1 of channel 5.
    EXPECT_EQ(member_text(names.get(), "nvr"), json_c_text(R"(["", "door", "", ""])"));
    json_object* cameras = json_object_object_get(names.get(), "camera");
    ASSERT_EQ(json_array_size(cameras), 64u);
    EXPECT_EQ(json_object_to_json_string(json_array_element(cameras, 5)),
              json_c_text(R"(["", "lamp"])"));
}

}  // namespace
}  // namespace modtest
