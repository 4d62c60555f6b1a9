// Motion detection: the motion page ("/6010"), its setters ("/6011"-"/6013", "/6113",
// "/6114"), the motion dialog with its copies ("/6112", "/6117") and the live motion map
// ("/6098").
#include <sqlite3.h>

#include <string>

#include "core/json_array.h"
#include "core/messages/video_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// A "/6012" request for camera 3, with members replaced or added by `members`.
std::string motion_set(const std::string& members = "") {
    // Every member holds a valid value, so each case can change exactly one of them. The members a
    // case passes are appended after these, so the cases rely on the later of two equal keys
    // taking effect.
    std::string base =
        R"("camId": 3, "enable": 1, "sensitivity": 40, "triAlarms": 1, "interval": 30,
        "triChannels": "1000", "motionTable": "abc", "enableQV": 1)";
    // With no extra members, nothing is appended, which avoids a trailing comma.
    return "{" + base + (members.empty() ? "" : ", " + members) + "}";
}

// A motion dialog of channel `chnid` carrying every kind of part.
std::string full_dialog(int chnid) {
    // Each schedule gets its own times and its own third argument, so a part copied into the wrong
    // slot shows up in the compare. "ptzChnId" equals `chnid`, so the PTZ list names the dialog's
    // own channel. The trigger channels include 31 and 32, which sit either side of bit 32, and
    // 63, the highest channel.
    return "{\"chnid\": " + std::to_string(chnid) +
           ", \"effective\": " + schedule_json("00:00", "23:59", 1) +
           ", \"audible\": " + schedule_json("01:00", "02:00", 2) +
           ", \"email\": " + schedule_json("03:00", "04:00", 3) +
           ", \"ptz\": " + schedule_json("05:00", "06:00", 4) +
           ", \"white\": " + schedule_json("07:00", "08:00", 5) +
           ", \"warningLight\": " + schedule_json("09:00", "10:00", 6) +
           ", \"httpSche\": " + schedule_json("11:00", "12:00", 7) + R"(,
        "whiteInfo": [{"chnid": 4, "mode": 1, "time": 30}], "warningLightInfo": [[6, 15]],
        "httpParams": {"url": "http://example.org/alarm?id=%d", "username": "hook",
                       "password": "pw"},
        "ptzChnId": )" +
           std::to_string(chnid) +
           R"(, "ptzType": 1,
        "ptzParams": [{"acto_ptz_channel": 2, "acto_ptz_type": 1, "acto_ptz_preset": 7}],
        "triChnAlarms": ["1100", "0011"], "enable": 1, "triAlarms": 3, "interval": 40,
        "audioId": 2, "email_interval": 50, "email_pic_enable": 1, "tri_channels_pic": "0101",
        "ptz_interval": 60, "alarmout_interval": 70, "white_interval": 80,
        "warning_light_interval": 90, "http_notification_interval": 100, "email_enable": 1,
        "triChannels": ")" +
           channel_text({31, 32, 40, 63}) + "\"}";
}

// `members` must not be empty, because a comma always follows the dialog.
std::string batch_setting(const std::string& dialog, const std::string& members) {
    return R"({"chnid": 3, "dialog": )" + dialog + ", " + members + "}";
}

// These cases fix the accepted ranges. Channels run 0 to 63, so 64 and -1 fail. Sensitivity runs 0
// to 100, so 100 passes while 101, 500 and -1 fail. "enable" 2 passes but 3 fails. "triChannels"
// may hold only '0' and '1', at most 64 characters, and may be empty. The page and action errors
// answer kJsonError; the other failures print nothing.
const RequestCase kMotionChecks[] = {
    {"PageNotJson", "/6010", "chnid=3", json_answer(kJsonError)},
    {"PageChannelSixtyFour", "/6010", R"({"chnid": 64})", json_answer(kJsonError)},
    {"PageChannelNegative", "/6010", R"({"chnid": -1})", json_answer(kJsonError)},
    {"ScheduleEmptyText", "/6011", "", ""},
    {"ScheduleChannelSixtyFour", "/6011", "64", ""},
    {"SetEnableTwo", "/6012", motion_set(R"("enable": 2)"), text_answer("OK")},
    {"SetEnableThree", "/6012", motion_set(R"("enable": 3)"), ""},
    {"SetChannelSixtyFour", "/6012", motion_set(R"("camId": 64)"), ""},
    {"SetSensitivity500", "/6012", motion_set(R"("sensitivity": 500)"), ""},
    {"SetSensitivity101", "/6012", motion_set(R"("sensitivity": 101)"), ""},
    {"SetSensitivity100", "/6012", motion_set(R"("sensitivity": 100)"), text_answer("OK")},
    {"SetTriggerText", "/6012", motion_set(R"("triChannels": "xyz")"), ""},
    {"SetTriggerTwo", "/6012", motion_set(R"("triChannels": "0102")"), ""},
    {"SetTrigger65Channels", "/6012",
     motion_set(R"("triChannels": ")" + std::string(65, '1') + "\""), ""},
    {"SetTriggerNone", "/6012", motion_set(R"("triChannels": "")"), text_answer("OK")},
    {"UpdateSensitivity500", "/6114", R"({"camId": 2, "sensitivity": 500})", ""},
    {"UpdateTriggerText", "/6114", R"({"camId": 2, "triChannels": "abc"})", ""},
    {"ValuesSensitivity500", "/6113", R"({"camId": 2, "sensitivity": 500, "schedule": []})", ""},
    {"SetNegativeSensitivity", "/6012", motion_set(R"("sensitivity": -1)"), ""},
    {"SetWithoutTriChannels", "/6012",
     R"({"camId": 3, "enable": 1, "sensitivity": 4, "triAlarms": 1, "interval": 3,
         "motionTable": "abc", "enableQV": 0})",
     ""},
    {"SetNotJson", "/6012", "camId=5", ""},
    {"ScheduleSetChannelSixtyFour", "/6013",
     R"({"camId": 64, "schedule": )" + schedule_json("08:00", "18:00", 1) + "}", ""},
    {"ScheduleSetWithoutSchedule", "/6013", R"({"camId": 2})", ""},
    {"MapNegativeId", "/6098", R"({"id": -1})", ""},
    {"MapWithoutId", "/6098", R"({})", ""},
    {"DialogChannelSixtyFour", "/6112", R"({"chnid": 64, "dialog": {"chnid": 64}})", ""},
    {"DialogNotJson", "/6112", "{", ""},
    {"ValuesAndScheduleChannelSixtyFour", "/6113",
     R"({"camId": 64, "schedule": )" + schedule_json("08:00", "18:00", 1) + "}", ""},
    {"ValuesAndScheduleWithoutSchedule", "/6113", R"({"camId": 2, "sensitivity": 4})", ""},
    {"UpdateChannelSixtyFour", "/6114", R"({"camId": 64, "sensitivity": 4})", ""},
    {"ActionChannelSixtyFour", "/6117", R"({"chnid": 64})", json_answer(kJsonError)},
    {"ActionNotJson", "/6117", "chnid", json_answer(kJsonError)},
};

INSTANTIATE_TEST_SUITE_P(Motion, RequestCases, ::testing::ValuesIn(kMotionChecks), case_name);

// Adds a page reader and a way to store raw, unchecked record bodies on top of the shared event
// fixture.
class MotionTest : public EventTest {
  protected:
    // Reads the motion page of `channel` and parses its JSON body.
    JsonPtr page(int channel) {
        return json_body(post("/6010", "{\"chnid\": " + std::to_string(channel) + "}"));
    }
    // Stores a record's body as the text given, JSON or not, past every check of the database
    // functions (as a damaged file would hold it).
    void replace_stored_body(const std::string& kind, int id, const std::string& body) {
        // Writes the record through its own connection rather than the code under test, so a body
        // that no setter would accept can be stored.
        sqlite3* raw = nullptr;
        int opened = sqlite3_open(db_path().c_str(), &raw);
        // %Q quotes each string and doubles any single quote inside it, so `body` is stored
        // exactly as given. The 0 fills the third column.
        char* sql = sqlite3_mprintf("INSERT OR REPLACE INTO rec VALUES (%Q, %d, 0, %Q)",
                                    kind.c_str(), id, body.c_str());
        // If the open failed, its error code is what gets compared, and the statement is never
        // run.
        EXPECT_EQ(opened == SQLITE_OK ? sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) : opened,
                  SQLITE_OK);
        sqlite3_free(sql);
        // sqlite3_open hands back a handle even on most failures, so the handle is closed on both
        // paths.
        sqlite3_close(raw);
    }
};

TEST_F(MotionTest, PageOfANewChannelHasEveryKeyInOrderAndEmptyActions) {
    JsonPtr answer = page(0);
    // A channel with no stored record still answers all thirty-one keys, in this fixed order.
    EXPECT_EQ(keys_of(answer.get()), (std::vector<std::string>{"chnid",
                                                               "enable",
                                                               "sensitivity",
                                                               "triChannels",
                                                               "triAlarms",
                                                               "interval",
                                                               "enableQV",
                                                               "motionTable",
                                                               "email_enable",
                                                               "email_interval",
                                                               "email_pic_enable",
                                                               "tri_channels_pic",
                                                               "ptz_interval",
                                                               "alarmout_interval",
                                                               "http_notification_interval",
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
                                                               "httpSche",
                                                               "httpParams",
                                                               "audioId",
                                                               "audioIdMask",
                                                               "ptzParams"}));
    // The schedule name is streamed into each failure so the message tells which of the seven
    // schedules differs.
    for (const char* schedule :
         {"effective", "audible", "email", "ptz", "white", "warningLight", "httpSche"}) {
        EXPECT_EQ(member_text(answer.get(), schedule), empty_schedule_answer()) << schedule;
    }
    // There are two alarm-trigger texts, both empty.
    EXPECT_EQ(member_text(answer.get(), "triChnAlarms"), json_c_text(R"(["", ""])"));
    // json-c prints an empty array as "[ ]".
    EXPECT_EQ(member_text(answer.get(), "whiteInfo"), "[ ]");
    EXPECT_EQ(member_text(answer.get(), "ptzParams"), "[ ]");
    EXPECT_EQ(member_text(answer.get(), "httpParams"),
              json_c_text(R"({"chnId": 0, "url": "", "username": "", "password": ""})"));
}

TEST_F(MotionTest, SetBuildsTheRecordFromZeroAndTellsInOrder) {
    // The stored action values and alarm texts below must all be wiped by the set.
    db(R"(put motion 3 {"email_enable": 1, "email_interval": 9, "ptz_interval": 8, )"
       R"("audio_id": 2, "http_notification_interval": 7, "tri_chn_alarms": "11"})");
    // The third argument gives the user name that the log record must carry.
    CgiResult result =
        post("/6012", motion_set(R"("triChannels": ")" + channel_text({31, 32, 40, 63}) + "\""),
             "userName=operator");
    EXPECT_EQ(result.out, text_answer("OK"));

    JsonPtr stored = stored_at("motion", 3);
    EXPECT_EQ(int_member(stored.get(), "sensitivity"), 40);
    EXPECT_EQ(text_member(stored.get(), "motion_table"), "abc");
    EXPECT_EQ(json_object_get_uint64(json_object_object_get(stored.get(), "tri_channel_mask")),
              bits({31, 32, 40, 63}));
    // "/6012" rebuilds the record from zero, so action values that the request never names come
    // back as 0, not as their stored values.
    for (const char* cleared : {"email_enable", "email_interval", "ptz_interval", "audio_id",
                                "http_notification_interval"}) {
        EXPECT_EQ(int_member(stored.get(), cleared), 0) << cleared;
    }
    EXPECT_EQ(text_member(stored.get(), "tri_chn_alarms"), "");

    std::vector<DaemonMessage> sent = sent_by(result);
    // ASSERT rather than EXPECT, since the indexes below read all five messages.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1403, 3207, 3212, 3209, 3485}));
    // The messages arrive in a fixed order: a change notice, the map and sensitivity, the
    // smart-motion switch, its schedule and then the log record.
    EXPECT_EQ(sent[0].as<motion_changed_msg>().channel, 3);
    motion_map_set_msg map = sent[1].as<motion_map_set_msg>();
    EXPECT_EQ(map.zero, 0);
    EXPECT_STREQ(map.table, "abc");
    EXPECT_EQ(map.sensitivity, 40);
    EXPECT_EQ(map.channel, 3);
    smart_motion_switch_msg on = sent[2].as<smart_motion_switch_msg>();
    EXPECT_EQ(on.channel, 3);
    EXPECT_EQ(on.enable, 1);
    EXPECT_EQ(on.count, 0);
    smart_motion_schedule_msg all_day = sent[3].as<smart_motion_schedule_msg>();
    EXPECT_EQ(all_day.channel, 3);
    EXPECT_EQ(all_day.count, 0);
    // With no stored smart-motion schedule, each of the seven days is sent enabled, with its day
    // index equal to its position.
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(all_day.days[day].day, day);
        EXPECT_EQ(all_day.days[day].enable, 1);
        EXPECT_EQ(all_day.days[day].slots[3][2], 24);
    }
    cgi_log_info record = sent[4].log_record();
    EXPECT_EQ(record.sub_type, 204);
    EXPECT_EQ(record.param_type, 909);
    // The log record names camera 3 as channel 4, one above the camId.
    EXPECT_EQ(record.channel, 4);
    EXPECT_STREQ(record.user, "operator");
}

// With "enableQV" 0, the switch is still sent but with enable 0, and no schedule message (3209)
// follows.
TEST_F(MotionTest, SetWithoutSmartMotionSwitchesItOffOnly) {
    CgiResult result = post(
        "/6012", motion_set(R"("enableQV": 0, "motionTable": ")" + std::string(400, 'x') + "\""));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1403, 3207, 3212, 3485}));
    // A 400-character table is cut to different lengths in each place: 299 characters in the
    // message and 367 in the stored record.
    EXPECT_EQ(std::string(sent[1].as<motion_map_set_msg>().table), std::string(299, 'x'));
    EXPECT_EQ(sent[2].as<smart_motion_switch_msg>().enable, 0);
    EXPECT_EQ(text_member(stored_at("motion", 3).get(), "motion_table"), std::string(367, 'x'));
}

// "/6114" edits only the members it names, unlike "/6012". The stored action values and "enable"
// survive.
TEST_F(MotionTest, UpdateKeepsTheActionValuesThatSetClears) {
    db(R"(put motion 2 {"email_enable": 1, "email_interval": 9, "audio_id": 4, "enable": 1})");
    CgiResult result = post("/6114", R"({"camId": 2, "sensitivity": 9, "triChannels": "0101",
                                         "triAlarms": 2, "interval": 11, "enableQV": 1})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr stored = stored_at("motion", 2);
    EXPECT_EQ(int_member(stored.get(), "email_enable"), 1);
    EXPECT_EQ(int_member(stored.get(), "email_interval"), 9);
    EXPECT_EQ(int_member(stored.get(), "audio_id"), 4);
    EXPECT_EQ(int_member(stored.get(), "enable"), 1);
    EXPECT_EQ(int_member(stored.get(), "sensitivity"), 9);
    // Character i of "0101" sets channel i, so the 1s at positions 1 and 3 give channels 1 and 3.
    EXPECT_EQ(json_object_get_uint64(json_object_object_get(stored.get(), "tri_channel_mask")),
              bits({1, 3}));
    std::vector<DaemonMessage> sent = sent_by(result);
    // There are only two messages, the change notice and the log; no map or smart-motion messages
    // are sent.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1403, 3485}));
    EXPECT_EQ(sent[1].log_record().channel, 3);
}

// "/6011" serves the audible schedule while "/6013" and "/6113" write the motion schedule: the
// page has always read it so. Do not "fix" one side alone.
TEST_F(MotionTest, ScheduleGetterServesTheAudibleScheduleNotTheOneTheSettersWrite) {
    // The setter's own answer must be OK, or the empty result below would prove nothing.
    ASSERT_EQ(
        post("/6013", R"({"camId": 2, "schedule": )" + schedule_json("08:00", "18:00", 1) + "}")
            .out,
        text_answer("OK"));
    EXPECT_EQ(get("/6011", "2").out, json_answer(empty_schedule_answer()));
    ASSERT_EQ(
        post("/6117", R"({"chnid": 2, "audible": )" + schedule_json("01:00", "02:00", 5) + "}").out,
        text_answer("OK"));
    EXPECT_EQ(get("/6011", "2").out, json_answer(schedule_answer("01:00", "02:00", 5)));
    // The "/6013" schedule was stored; it is just not what "/6011" serves.
    EXPECT_TRUE(is_stored("motion_schedule", 2));
}

TEST_F(MotionTest, ValuesAndScheduleKeepTheRestAndTellTwice) {
    // Stored members that "/6113" does not name must survive it.
    db(R"(put motion 6 {"email_enable": 1, "motion_table": "grid"})");
    CgiResult result = post("/6113", R"({"camId": 6, "sensitivity": 5, "enableQV": 1,
        "enable": 1, "triAlarms": 2, "schedule": )" +
                                         schedule_json("08:00", "18:00", 1) + "}");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr stored = stored_at("motion", 6);
    EXPECT_EQ(int_member(stored.get(), "sensitivity"), 5);
    // Members of the record that the request leaves out are stored as 0, while the stored action
    // values and the table are kept.
    EXPECT_EQ(int_member(stored.get(), "interval"), 0);  // absent: 0
    EXPECT_EQ(int_member(stored.get(), "email_enable"), 1);
    EXPECT_EQ(text_member(stored.get(), "motion_table"), "grid");
    EXPECT_TRUE(is_stored("motion_schedule", 6));
    std::vector<DaemonMessage> sent = sent_by(result);
    // The change notice is sent twice, followed by the switch and then the schedule.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1403, 1403, 3212, 3209}));
    EXPECT_EQ(sent[3].as<smart_motion_schedule_msg>().channel, 6);
}

TEST_F(MotionTest, DialogCopyToTwoChannelsCopiesEveryPart) {
    // "copyCnt" 3 with 64 in the list: the out-of-range channel is passed over without failing the
    // request, and only 5 and 9 receive copies.
    CgiResult result = post("/6112", batch_setting(full_dialog(3), R"("enableQV": 1,
        "sensitivity": 77, "enableAI": 1, "detection": 2, "motionTable": "FFFF",
        "copyCnt": 3, "copyChn": [5, 9, 64])"));
    EXPECT_EQ(result.out, text_answer("OK"));

    JsonPtr source = page(3);
    EXPECT_EQ(int_member(source.get(), "sensitivity"), 77);
    EXPECT_EQ(int_member(source.get(), "enableQV"), 1);
    EXPECT_EQ(int_member(source.get(), "interval"), 40);
    // The dialog carries "email_enable" 1, yet the page shows 0.
    EXPECT_EQ(int_member(source.get(), "email_enable"), 0);  // never taken from a dialog
    EXPECT_EQ(member_text(source.get(), "audible"), schedule_answer("01:00", "02:00", 2));
    EXPECT_EQ(member_text(source.get(), "httpSche"), schedule_answer("11:00", "12:00", 7));
    EXPECT_EQ(member_text(source.get(), "triChnAlarms"), json_c_text(R"(["1100", "0011"])"));
    EXPECT_EQ(member_text(source.get(), "whiteInfo"),
              json_c_text(R"([{"chnid": 4, "mode": 1, "time": 30}])"));
    // Each pair in "warningLightInfo" is read as a channel and a time.
    EXPECT_EQ(member_text(source.get(), "warningLightInfo"),
              json_c_text(R"([{"chnid": 6, "time": 15}])"));
    EXPECT_EQ(text_member(json_object_object_get(source.get(), "httpParams"), "url"),
              "http://example.org/alarm?id=%d");
    // Stored PTZ entries gain "acto_ptz_patrol", which the request did not send.
    EXPECT_EQ(member_text(source.get(), "ptzParams"),
              json_c_text(R"([{"acto_ptz_channel": 2, "acto_ptz_type": 1, "acto_ptz_preset": 7,
                              "acto_ptz_patrol": 0}])"));
    // The channel number and the HTTP notification's chnId differ from channel to channel. Both
    // are zeroed on the source and on each copy so the rest can be compared as whole JSON text.
    json_object_object_add(source.get(), "chnid", json_object_new_int(0));
    json_object_object_add(json_object_object_get(source.get(), "httpParams"), "chnId",
                           json_object_new_int(0));
    for (int target : {5, 9}) {
        JsonPtr copy = page(target);
        EXPECT_EQ(int_member(copy.get(), "chnid"), target);
        json_object_object_add(copy.get(), "chnid", json_object_new_int(0));
        json_object_object_add(json_object_object_get(copy.get(), "httpParams"), "chnId",
                               json_object_new_int(0));
        EXPECT_EQ(json_object_to_json_string(copy.get()),
                  std::string(json_object_to_json_string(source.get())))
            << "channel " << target;
    }
    // Channel 4 lies between the copies but was not in the list, so it stays unwritten.
    EXPECT_FALSE(is_stored("motion", 4));
}

TEST_F(MotionTest, DialogTellsTheCamerasAboutTheCopies) {
    // The copy list is given out of order, as [9, 5].
    CgiResult result = post("/6112", batch_setting(full_dialog(3), R"("enableQV": 1,
        "sensitivity": 77, "enableAI": 1, "detection": 2, "motionTable": "FFFF",
        "copyCnt": 2, "copyChn": [9, 5])"));
    std::vector<DaemonMessage> sent = sent_by(result);
    // Six messages: the change notice, a log record with a channel mask, the dialog, the copy
    // mask, the switch and the schedule copy.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1403, 3509, 3251, 1410, 3212, 3252}));
    EXPECT_EQ(sent[0].as<motion_changed_msg>().channel, 3);
    cgi_log_info_mask log = sent[1].log_record_mask();
    EXPECT_EQ(log.info.sub_type, 204);
    EXPECT_EQ(log.info.param_type, 909);
    // The log's channel mask holds the copy targets, 5 and 9. The raw read at byte 672 checks that
    // the same mask sits at that place in the payload.
    EXPECT_EQ(log.channel_mask, bits({5, 9}));
    EXPECT_EQ(static_cast<uint32_t>(sent[1].int32_at(672)), bits({5, 9}));
    motion_dialog_msg dialog = sent[2].as<motion_dialog_msg>();
    EXPECT_STREQ(dialog.table, "FFFF");
    EXPECT_EQ(dialog.sensitivity, 77);
    EXPECT_EQ(dialog.channel, 3);
    EXPECT_EQ(dialog.smart_motion, 1);
    EXPECT_EQ(dialog.count, 2);
    // The dialog message lists the copies in ascending order, 5 and then 9, whatever their order
    // in the request.
    EXPECT_EQ(dialog.list[0], 5);
    EXPECT_EQ(dialog.list[1], 9);
    EXPECT_EQ(dialog.enable_ai, 1);
    EXPECT_EQ(dialog.detection, 2);
    EXPECT_EQ(sent[3].as<motion_copy_msg>().mask, bits({5, 9}));
    smart_motion_switch_msg on = sent[4].as<smart_motion_switch_msg>();
    EXPECT_EQ(on.channel, 3);
    EXPECT_EQ(on.enable, 1);
    EXPECT_EQ(on.count, 2);
    EXPECT_EQ(on.list[1], 9);
    smart_motion_schedule_copy_msg copies = sent[5].as<smart_motion_schedule_copy_msg>();
    // The schedule copy message carries channel 0, not the source channel 3.
    EXPECT_EQ(copies.channel, 0);
    EXPECT_EQ(copies.count, 2);
    EXPECT_EQ(copies.list[0], 5);
    EXPECT_EQ(copies.days[6].enable, 1);
}

// A dialog that does not name its PTZ list writes its own channel's motion list, not the list
// that "ptzChnId" 0 and "ptzType" 0 would name (alarm input 0).
TEST_F(MotionTest, DialogWithoutPtzAddressWritesItsOwnList) {
    ASSERT_EQ(post("/6112", R"({"chnid": 4, "dialog": {"chnid": 4, "ptzParams": [
                                   {"acto_ptz_channel": 8, "acto_ptz_type": 1}]}})")
                  .out,
              text_answer("OK"));
    // The list is stored under the dialog's channel 4 rather than under key 0, 0.
    EXPECT_TRUE(is_stored("ptz_params", 4, 1));
    EXPECT_FALSE(is_stored("ptz_params", 0, 0));
}

// The dialog and its copies are one transaction: a copy that fails half way (the HTTP schedule,
// which only the copy reads, cannot be read) leaves the edited channel unchanged too.
TEST_F(MotionTest, DialogWhoseCopyFailsStoresNothing) {
    // This record and the damaged one below are stored before the snapshot, so the compare sees
    // only what the dialog itself would write.
    db(R"(put motion 3 {"interval": 10, "sensitivity": 20})");
    // Truncated JSON, so the copy's read of channel 3's HTTP schedule fails.
    replace_stored_body("motion_http_notification_sche", 3, R"({"days": [)");
    const std::string stored_before = database_snapshot();
    std::string dialog =
        R"({"chnid": 3, "interval": 40, "audible": )" + schedule_json("01:00", "02:00", 2) + "}";
    // The answer is still OK even though nothing is stored.
    EXPECT_EQ(post("/6112", batch_setting(dialog, R"("enableQV": 0, "sensitivity": 77,
                                                    "copyCnt": 1, "copyChn": [5])"))
                  .out,
              text_answer("OK"));
    EXPECT_EQ(database_snapshot(), stored_before);
}

// A copied PTZ move names its target channel as its source; an entry without a PTZ camera
// (channel 0) keeps the source it was stored with.
TEST_F(MotionTest, DialogCopyMovesOnlyTheUsedPtzEntriesToTheTarget) {
    // The first entry has PTZ camera 2, and the second has none (channel 0) but a preset, 4.
    ASSERT_EQ(post("/6112", R"({"chnid": 3, "dialog": {"chnid": 3, "ptzParams": [
                                   {"acto_ptz_channel": 2, "acto_ptz_type": 1},
                                   {"acto_ptz_channel": 0, "acto_ptz_preset": 4}]},
                               "copyCnt": 1, "copyChn": [5]})")
                  .out,
              text_answer("OK"));
    // Each stored entry: its index, chn_id, acto_ptz_channel, reserved, type, preset, patrol,
    // pattern.
    EXPECT_EQ(member_text(stored_at("ptz_params", 5, 1).get(), "entries"),
              json_c_text("[[0, 5, 2, 0, 1, 0, 0, 0], [1, 3, 0, 0, 0, 4, 0, 0]]"));
}

// The body has no "dialog" member, and "copyCnt" 0 makes the code ignore "copyChn". The mask is 0,
// the count is 0 and channel 4 stays unwritten.
TEST_F(MotionTest, DialogWithoutCopiesStillTellsTheCameras) {
    CgiResult result = post("/6112", R"({"chnid": 2, "enableQV": 0, "sensitivity": 3,
                                         "motionTable": "00", "copyCnt": 0, "copyChn": [4]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    // No change notice (1403) is sent, and with no copies there is no schedule copy message
    // (3252).
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3509, 3251, 1410, 3212}));
    EXPECT_EQ(sent[1].as<motion_dialog_msg>().count, 0);
    EXPECT_EQ(sent[2].as<motion_copy_msg>().mask, 0u);
    EXPECT_EQ(sent[3].as<smart_motion_switch_msg>().enable, 0);
    EXPECT_EQ(int_member(stored_at("motion", 2).get(), "sensitivity"), 3);
    EXPECT_FALSE(is_stored("motion", 4));
}

// A fully configured dialog: every schedule with 12 plans a day, 64 white-LED, warning-light
// and PTZ entries. The page sends it whole within the 30 KB a request body may hold.
TEST_F(MotionTest, FullDialogOfRealisticSizeFitsTheBodyLimit) {
    // Builds 64 entries for each list. PTZ channels run 1 to 64, so no entry uses channel 0.
    std::string white = "[", warning = "[", moves = "[";
    for (int i = 0; i < 64; ++i) {
        std::string n = std::to_string(i);
        white += (i ? ", " : "") + std::string(R"({"chnid": )") + n + R"(, "mode": 1, "time": 30})";
        warning += (i ? ", " : "") + std::string(R"({"chnid": )") + n + R"(, "time": 30})";
        moves +=
            (i ? ", " : "") + std::string(R"({"acto_ptz_channel": )") + std::to_string(i + 1) +
            R"(, "acto_ptz_type": 1, "acto_ptz_preset": 7, "acto_ptz_patrol": 0, "acto_ptz_pattern": 0})";
    }
    std::string dialog = "{\"chnid\": 7";
    for (const char* key :
         {"effective", "audible", "email", "ptz", "white", "warningLight", "httpSche"}) {
        dialog += std::string(", \"") + key + "\": " + schedule_json("00:00", "23:59", 1);
    }
    dialog += ", \"whiteInfo\": " + white + "], \"warningLightInfo\": " + warning +
              "], \"ptzChnId\": 7, \"ptzType\": 1, \"ptzParams\": " + moves + "]}";
    std::string body = R"({"chnid": 7, "dialog": )" + dialog +
                       R"(, "enableQV": 0, "sensitivity": 5, "motionTable": "00", "copyCnt": 0})";
    // The body must be large enough to be a real test, and it must stay under the 30 KB limit
    // named above.
    EXPECT_GT(body.size(), 24000u);
    EXPECT_LT(body.size(), 30719u);

    ASSERT_EQ(post("/6112", body).out, text_answer("OK"));
    JsonPtr answer = page(7);
    EXPECT_EQ(member_text(answer.get(), "httpSche"), schedule_answer("00:00", "23:59", 1));
    // All 64 entries of each list come back from the page.
    EXPECT_EQ(json_array_size(json_object_object_get(answer.get(), "whiteInfo")), 64u);
    EXPECT_EQ(json_array_size(json_object_object_get(answer.get(), "warningLightInfo")), 64u);
    EXPECT_EQ(json_array_size(json_object_object_get(answer.get(), "ptzParams")), 64u);
}

TEST_F(MotionTest, ActionDialogLeavesOutTheHttpNotificationAndThePtzMoves) {
    // "/6117" stores the effective schedule but ignores the HTTP schedule, the HTTP parameters,
    // their interval and the PTZ moves.
    CgiResult result =
        post("/6117", R"({"chnid": 2, "effective": )" + schedule_json("08:00", "18:00", 1) + R"(,
        "httpSche": )" + schedule_json("08:00", "18:00", 1) +
                          R"(,
        "httpParams": {"url": "http://x"}, "http_notification_interval": 7,
        "ptzParams": [{"acto_ptz_channel": 2, "acto_ptz_type": 1}]})");
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_TRUE(is_stored("motion_effective_schedule", 2));
    EXPECT_FALSE(is_stored("motion_http_notification_sche", 2));
    EXPECT_FALSE(is_stored("motion_http_notification_params", 2));
    EXPECT_FALSE(is_stored("ptz_params", 2, 1));
    // The motion record is written only when one of its own members is present. This first post
    // has none, so only the change notice is sent.
    EXPECT_FALSE(is_stored("motion", 2)) << "no member of the motion record was present";
    EXPECT_EQ(types_of(sent_by(result)), (std::vector<int32_t>{1403}));

    // The second post names "interval", so the motion record is created.
    ASSERT_EQ(post("/6117", R"({"chnid": 2, "interval": 12})").out, text_answer("OK"));
    EXPECT_EQ(int_member(stored_at("motion", 2).get(), "interval"), 12);
}

TEST_F(MotionTest, MapAnswersTheCamerasFirstRecord) {
    motion_map_reply reply{};
    // The map is filled to its end with no terminator, so the answer must bound its read to the
    // field. It prints exactly 300 'm's.
    std::memset(reply.map, 'm', sizeof reply.map);  // no NUL in the whole field
    reply.enable = 1;
    reply.sensitivity = 60;
    reply.channel = 4;
    reply.result = 0;
    reply.model_type = 2;
    reply.fish_display = 3;
    reply.fish_transfer = 4;
    reply.fish_install = 5;
    reply.ai_enable = 1;
    std::string hex;
    for (uint8_t byte : std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&reply),
                                             reinterpret_cast<uint8_t*>(&reply) + sizeof reply)) {
        char two[3];
        // A 3-byte buffer holds the two hex digits plus the terminating NUL.
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    set_standin_rules("3206 payload=" + hex + "\n");
    CgiResult result = post("/6098", R"({"id": 4})");
    EXPECT_EQ(result.out, json_answer(json_c_text(R"({"map": ")" + std::string(300, 'm') + R"(",
                  "sensitivity": 60, "result": 0, "enable": 1, "modelType": 2, "fishdisplay": 3,
                  "fishtransfer": 4, "fishinstall": 5, "enableAI": 1})")));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3206}));
    // The query is sent for the channel given in "id".
    EXPECT_EQ(sent[0].as<motion_map_query_msg>().channel, 4);
}

TEST_F(MotionTest, MapWithoutAnswerOrWithAnEmptyOneIsTheTextError) {
    // No reply, an empty payload and 100 zero bytes all give the text answer "CGI ERROR" rather
    // than a JSON answer.
    for (const char* rule : {"3206 silent\n", "3206 payload=\n", "3206 zeros=100\n"}) {
        set_standin_rules(rule);
        EXPECT_EQ(post("/6098", R"({"id": 1})").out, text_answer("CGI ERROR")) << rule;
    }
}

TEST_F(MotionTest, MapFromTheStandinEchoesTheChannel) {
    JsonPtr answer = json_body(post("/6098", R"({"id": 12})"));
    EXPECT_EQ(int_member(answer.get(), "enable"), 1);
    EXPECT_EQ(int_member(answer.get(), "sensitivity"), 50);
}

}  // namespace
}  // namespace modtest
