// The camera pages kept in the configuration: effective schedules of a channel's detection
// events, exposure, people-counting groups and their actions, POS terminals, the reports'
// automatic backup and face detection; what is stored, what the daemon is told and answers.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/json_fields.h"
#include "core/messages/camera_page_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Exercises the camera pages through posted requests. For each page it checks what lands in the
// configuration tables, which daemon messages go out, and the text answered. A table of request
// cases covers refusals and forced daemon replies; a case can carry a rule such as silent, a
// zero-filled short reply or an integer result, which the daemon side plays back. Fixture tests
// post a setter, inspect stored rows with is_stored and stored_at, then read the page back through
// its getter. Messages are collected per request with sent_by, and tests that expect no message
// clear the collected ones first.
std::string json_text_answer(const std::string& json) {
    return json_answer(json_c_text(json));
}

// Expected answer whenever a page refuses a request or gets no usable reply: a bad channel, group
// or id, a body that is not JSON, a silent daemon or a reply shorter than its record all end here,
// as the cases below show.
const std::string kNoReplyAnswer = json_answer(kJsonError);

// Each case gives a name, page path, body, expected output and an optional daemon reply rule. An
// empty expected output, as for the /2036 and /2048 setters, means the page writes nothing at all
// on a bad channel or body. A rule like zeros=2 makes the daemon answer with fewer bytes than the
// page reads, which is answered like silence, while int=-2 or int=3 is passed through as the res
// value. Group 8 is still accepted by /2071 while 9 is refused, and port 65536 is refused.
const RequestCase kCameraPageChecks[] = {
    {"EffectiveChannelSixtyFour", "/2035", R"({"channel": 64})", kNoReplyAnswer},
    {"EffectiveNotJson", "/2035", "channel=1", kNoReplyAnswer},
    {"SetEffectiveChannelSixtyFour", "/2036", R"({"channel": 64, "start": 0, "end": 0})", ""},
    {"SetEffectiveNotJson", "/2036", "channel=1", ""},
    {"ExposureChannelMinusOne", "/2049", R"({"channel": -1})", kNoReplyAnswer},
    {"SetExposureChannelSixtyFour", "/2048", R"({"channel": 64, "exposure": 1})", ""},
    {"GroupsNotJson", "/2066", "action=1", kNoReplyAnswer},
    {"SetGroupsNotJson", "/2067", "groups", kNoReplyAnswer},
    {"SetGroupsBadChannels", "/2067", R"({"groups": [{"tri_channels": "12"}]})", kNoReplyAnswer},
    {"SetGroupsNoReply", "/2067", R"({"groups": [{"enable": 1}]})", kNoReplyAnswer,
     "2290 silent\n"},
    {"SetGroupsShortReply", "/2067", R"({"groups": [{"enable": 1}]})", kNoReplyAnswer,
     "2290 zeros=2\n"},
    {"SetGroupsRefused", "/2067", R"({"groups": []})", json_text_answer(R"({"res": -2})"),
     "2290 int=-2\n"},
    {"ActionGroupNine", "/2069", R"({"groupid": 9})", kNoReplyAnswer},
    {"SetActionGroupNine", "/2070", R"({"groupid": 9, "interval": 5})", kNoReplyAnswer},
    {"SetActionNoReply", "/2070", R"({"groupid": 1})", kNoReplyAnswer, "2293 silent\n"},
    {"DbReset", "/2071", R"({"groupid": 8})", json_text_answer(R"({"res": 0})")},
    {"DbResetGroupNine", "/2071", R"({"groupid": 9})", kNoReplyAnswer},
    {"DbResetNoReply", "/2071", R"({"groupid": 1})", kNoReplyAnswer, "2291 silent\n"},
    {"LiveviewResetFailed", "/2072", R"({"groupid": 0})", json_text_answer(R"({"res": -1})"),
     "2292 int=-1\n"},
    {"LiveviewResetGroupMinusOne", "/2072", R"({"groupid": -1})", kNoReplyAnswer},
    {"PosIdEight", "/2073", R"({"id": 8})", kNoReplyAnswer},
    {"SetPosIdEight", "/2074", R"({"id": 8, "enable": 1})", kNoReplyAnswer},
    {"SetPosBadAddress", "/2074", R"({"id": 1, "ip": "10.0.0"})", kNoReplyAnswer},
    {"SetPosBadPort", "/2074", R"({"id": 1, "port": 65536})", kNoReplyAnswer},
    {"SetPosNoReply", "/2074", R"({"id": 1})", kNoReplyAnswer, "1421 silent\n"},
    {"SetBackupNotJson", "/2076", "enable=1", kNoReplyAnswer},
    {"SetBackupBadChannels", "/2076", R"({"triChannels": "2"})", kNoReplyAnswer},
    {"SetBackupRefused", "/2076", R"({"enable": 1})", json_text_answer(R"({"res": 3})"),
     "1423 int=3\n"},
    {"FaceChannelSixtyFour", "/2077", R"({"chnId": 64, "enable": 1})", kNoReplyAnswer},
    {"FaceCaptureModesNotAList", "/2077", R"({"chnId": 1, "captureModeArray": 5})", kNoReplyAnswer},
    {"FaceNoReply", "/2077", R"({"chnId": 1, "enable": 1})", kNoReplyAnswer, "3381 silent\n"},
    {"FaceShortReply", "/2077", R"({"chnId": 1, "enable": 1})", kNoReplyAnswer, "3381 zeros=3\n"},
    {"FaceStatus", "/2077", R"({"chnId": 1, "enable": 1})", json_text_answer(R"({"status": 2})"),
     "3381 int=2\n"},
};
// Runs every entry of the table as its own parameterised test, named by case_name.
INSTANTIATE_TEST_SUITE_P(CameraPages, RequestCases, ::testing::ValuesIn(kCameraPageChecks),
                         case_name);

// Order matters: the /2035 answer must list its keys exactly in this order. Position 0 is the
// motion schedule, and positions 1 to 8 are the smart events stored at smart index 0 to 7.
const char* const kScheduleKeys[] = {
    "schedule_motion",          "schedule_region_entrance",  "schedule_region_exit",
    "schedule_advanced_motion", "schedule_tamper_detection", "schedule_line_crossing",
    "schedule_loitering",       "schedule_human_detection",  "schedule_people_counting",
};

// Index i's schedule: from 0i:00 to 1i:00 with action i.
std::string start_of(int index) {
    // For index 3 this gives 03:00, and end_of gives 13:00; indexes stay single digits, so each
    // result is a valid time.
    return "0" + std::to_string(index) + ":00";
}
std::string end_of(int index) {
    return "1" + std::to_string(index) + ":00";
}

// Every one of the nine keys gets a schedule with its own times and action, so a read-back that
// swapped two entries would fail. For channel 5, start 0 and end 8, the body names those three
// numbers first, then the nine schedules.
std::string effective_request(int channel, int start, int end) {
    std::string request = "{\"channel\": " + std::to_string(channel) +
                          ", \"start\": " + std::to_string(start) +
                          ", \"end\": " + std::to_string(end);
    for (int i = 0; i < 9; ++i)
        request += std::string(", \"") + kScheduleKeys[i] +
                   "\": " + schedule_json(start_of(i), end_of(i), i);
    return request + "}";
}

class CameraPagesTest : public EventTest {
  protected:
    // Posts the text and parses the JSON body of the answer, for getters whose answer is inspected
    // member by member.
    JsonPtr answer_of(const std::string& path, const std::string& text) {
        return json_body(post(path, text));
    }
};

// Writing indexes 0 to 8 fills the motion row and smart rows 0 to 7 of channel 5, but no smart row
// 8. The page answers OK and tells the daemon nothing, and the getter returns the same nine
// schedules.
TEST_F(CameraPagesTest, EffectiveSchedulesAreStoredByIndexAndReadBack) {
    EXPECT_EQ(post("/2036", effective_request(5, 0, 8)).out, text_answer("OK"));
    EXPECT_TRUE(is_stored("motion_effective_schedule", 5));
    for (int smart = 0; smart < 8; ++smart)
        EXPECT_TRUE(is_stored("smart_event_effective_schedule", 5, smart)) << smart;
    EXPECT_FALSE(is_stored("smart_event_effective_schedule", 5, 8));
    EXPECT_TRUE(daemon_messages().empty());

    JsonPtr answer = answer_of("/2035", R"({"channel": 5})");
    ASSERT_EQ(keys_of(answer.get()),
              std::vector<std::string>(std::begin(kScheduleKeys), std::end(kScheduleKeys)));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(member_text(answer.get(), kScheduleKeys[i]),
                  schedule_answer(start_of(i), end_of(i), i))
            << kScheduleKeys[i];
}

TEST_F(CameraPagesTest, EffectiveScheduleIndexesStayWithinTheTable) {
    struct Case {
        int start;
        int end;
        std::vector<int> written;  // event indexes
    };
    const Case cases[] = {
        {-1, 0, {0}},
        {7, 2147483647, {7, 8}},
        {5, 2, {}},
        {9, 12, {}},
    };
    // Incremented before use, so the first case writes channel 11; rows written by one case then
    // cannot satisfy the checks of another.
    int channel = 10;  // a channel of its own per case
    for (const Case& c : cases) {
        ++channel;
        EXPECT_EQ(post("/2036", effective_request(channel, c.start, c.end)).out, text_answer("OK"));
        for (int index = 0; index < 9; ++index) {
            bool expected = std::find(c.written.begin(), c.written.end(), index) != c.written.end();
            // Index 0 lives in the motion table; any other index i lives in the smart table at i -
            // 1.
            bool stored = index == 0
                              ? is_stored("motion_effective_schedule", channel)
                              : is_stored("smart_event_effective_schedule", channel, index - 1);
            EXPECT_EQ(stored, expected) << c.start << ".." << c.end << " index " << index;
        }
    }
}

// Channel 63, the highest the page accepts, is never written here, so every key answers a
// midnight-to-midnight schedule with action 0.
TEST_F(CameraPagesTest, EffectiveSchedulesNeverSetAnswerMidnight) {
    JsonPtr answer = answer_of("/2035", R"({"channel": 63})");
    for (const char* key : kScheduleKeys)
        EXPECT_EQ(member_text(answer.get(), key), schedule_answer("00:00", "00:00", 0)) << key;
}

// Request members are camelCase and stored as snake_case. The getter answers in camelCase again,
// and its text is compared whole, so the member order exposureTime, gainLevel, exposure is part of
// the check.
TEST_F(CameraPagesTest, ExposureIsStoredAndReadBack) {
    EXPECT_EQ(
        post("/2048", R"({"channel": 9, "exposure": 2, "exposureTime": 40, "gainLevel": 7})").out,
        text_answer("OK"));
    JsonPtr stored = stored_at("exposure", 9);
    EXPECT_EQ(int_member(stored.get(), "exposure"), 2);
    EXPECT_EQ(int_member(stored.get(), "exposure_time"), 40);
    EXPECT_EQ(int_member(stored.get(), "gain_level"), 7);
    EXPECT_EQ(post("/2049", R"({"channel": 9})").out,
              json_text_answer(R"({"exposureTime": 40, "gainLevel": 7, "exposure": 2})"));
}

// Ten groups are posted but only nine are kept: group 8 holds Last and Tenth is dropped. The first
// group's dialog is split across separate tables keyed by group, and exactly one message of type
// 2290 follows.
TEST_F(CameraPagesTest, GroupsAreStoredWithTheirDialogThenTheDaemonIsAsked) {
    std::string groups = R"({"groups": [{"name": "Door", "enable": 1, "stays": 2,
        "tri_channels": "0101", "liveview_green_tips": "Welcome",
        "dialog": {"interval": 30, "triChannels": "11", "audioId": 3,
                   "effective": )" +
                         schedule_json("08:00", "18:00", 1) + R"(,
                   "ptzParams": [{"acto_ptz_channel": 3, "acto_ptz_type": 1,
                                  "acto_ptz_preset": 2}],
                   "whiteInfo": [{"chnid": 4, "mode": 1, "time": 10}],
                   "triChnAlarms": ["10", "01"]}},
        {}, {}, {}, {}, {}, {}, {}, {"name": "Last"}, {"name": "Tenth"}]})";
    CgiResult result = post("/2067", groups);
    EXPECT_EQ(result.out, json_text_answer(R"({"res": 0})"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), std::vector<int32_t>{2290});
    // The message carries nothing beyond a reserved field left at zero.
    EXPECT_EQ(sent[0].as<peoplecnt_settings_changed_msg>().reserved, 0);

    JsonPtr group = stored_at("peoplecnt_settings", 0);
    EXPECT_EQ(text_member(group.get(), "name"), "Door");
    EXPECT_EQ(int_member(group.get(), "stays"), 2);
    EXPECT_EQ(text_member(stored_at("peoplecnt_settings", 8).get(), "name"), "Last");
    EXPECT_TRUE(is_stored("peoplecnt_effective_schedule", 0));
    EXPECT_TRUE(is_stored("peoplecnt_ptz_params", 0));
    EXPECT_TRUE(is_stored("peoplecnt_wled_params", 0));
    // PTZ actions of a group go to peoplecnt_ptz_params, not to the general ptz_params table.
    EXPECT_FALSE(is_stored("ptz_params", 0, 20));
    JsonPtr actions = stored_at("peoplecnt_event", 0);
    EXPECT_EQ(int_member(actions.get(), "interval"), 30);
    EXPECT_EQ(int_member(actions.get(), "audio_id"), 3);
    // The channel string 11 becomes a mask with bits 0 and 1 set, character i giving bit i, and
    // the mask is stored as a number.
    EXPECT_EQ(member_text(actions.get(), "tri_channel_mask"), std::to_string(bits({0, 1})));
    // The second entry of triChnAlarms is stored under a member of its own.
    EXPECT_EQ(text_member(actions.get(), "tri_chn_alarms2"), "01");

    JsonPtr answer = answer_of("/2066", R"({"action": 1})");
    json_object* list = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(answer.get(), "groups", &list));
    // Nine entries, because the posted tenth group was dropped.
    ASSERT_EQ(json_object_array_length(list), 9u);
    json_object* first = json_object_array_get_idx(list, 0);
    EXPECT_EQ(keys_of(first), (std::vector<std::string>{
                                  "groupid", "enable", "stays", "liveview_auto_reset", "auto_day",
                                  "liveview_font_size", "name", "auto_day_time", "tri_channels",
                                  "liveview_green_tips", "liveview_red_tips", "dialog"}));
    json_object* dialog = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(first, "dialog", &dialog));
    EXPECT_EQ(int_member(dialog, "interval"), 30);
    EXPECT_EQ(member_text(dialog, "effective"), schedule_answer("08:00", "18:00", 1));
    EXPECT_EQ(member_text(dialog, "triChnAlarms"), json_c_text(R"(["10", "01"])"));
    EXPECT_EQ(member_text(dialog, "whiteInfo"),
              json_c_text(R"([{"chnid": 4, "mode": 1, "time": 10}])"));
    // The getter adds acto_ptz_patrol with value 0, a member the request did not give.
    EXPECT_EQ(member_text(dialog, "ptzParams"),
              json_c_text(R"([{"acto_ptz_channel": 3, "acto_ptz_type": 1, "acto_ptz_preset": 2,
                               "acto_ptz_patrol": 0}])"));
    // Group ids in the answer follow list position.
    EXPECT_EQ(int_member(json_object_array_get_idx(list, 8), "groupid"), 8);

    // With action 0 the groups are answered without their dialog; member_text reports a missing
    // member as <absent>.
    JsonPtr plain = answer_of("/2066", R"({"action": 0})");
    ASSERT_TRUE(json_object_object_get_ex(plain.get(), "groups", &list));
    EXPECT_EQ(member_text(json_object_array_get_idx(list, 0), "dialog"), "<absent>");
}

// The actions of group 2 are stored with the password as given and sent as a short message. The
// getter answers them with the password masked.
TEST_F(CameraPagesTest, GroupActionsAreStoredAskedAndAnsweredWithoutThePassword) {
    CgiResult result = post("/2070", R"({"groupid": 2, "interval": 15,
        "dialog": {"http_notification_interval": 9, "httpSche": )" +
                                         schedule_json("01:00", "02:00", 0) + R"(,
                   "httpParams": {"url": "http://10.0.0.9/count", "username": "u",
                                  "password": "pw"}}})");
    EXPECT_EQ(result.out, json_text_answer(R"({"res": 0})"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), std::vector<int32_t>{2293});
    // Eight bytes: the group at offset 0 and a zero at offset 4.
    EXPECT_EQ(sent[0].payload.size(), 8u);
    EXPECT_EQ(sent[0].int32_at(0), 2);
    EXPECT_EQ(sent[0].int32_at(4), 0);
    EXPECT_EQ(text_member(stored_at("people_cnt_http_notification_params", 2).get(), "password"),
              "pw");
    EXPECT_TRUE(is_stored("people_cnt_http_notification_sche", 2));

    // The getter for the same group reads interval, notification interval and schedule back from
    // the stored rows.
    JsonPtr answer = answer_of("/2069", R"({"groupid": 2})");
    EXPECT_EQ(int_member(answer.get(), "groupid"), 2);
    EXPECT_EQ(int_member(answer.get(), "interval"), 15);
    EXPECT_EQ(int_member(answer.get(), "http_notification_interval"), 9);
    EXPECT_EQ(member_text(answer.get(), "httpSche"), schedule_answer("01:00", "02:00", 0));
    // The stored password never reaches the answer, and chnId carries the group id.
    EXPECT_EQ(member_text(answer.get(), "httpParams"),
              json_c_text(R"({"chnId": 2, "url": "http://10.0.0.9/count", "username": "u",
                              "password": "********"})"));
}

// Both resets send the posted group in their message; group 9 is refused before any message is
// sent.
TEST_F(CameraPagesTest, ResetsAskWithTheGroupAndARefusedGroupIsNotSent) {
    CgiResult result = post("/2072", R"({"groupid": 4})");
    EXPECT_EQ(result.out, json_text_answer(R"({"res": 0})"));
    EXPECT_EQ(first_message(sent_by(result)).as<peoplecnt_liveview_reset_msg>().group, 4);
    result = post("/2071", R"({"groupid": 6})");
    EXPECT_EQ(first_message(sent_by(result)).as<peoplecnt_db_reset_msg>().group, 6);

    // Clears earlier messages so the empty check below sees only those of the refused request.
    standin().clear_messages();
    EXPECT_EQ(post("/2071", R"({"groupid": 9})").out, kNoReplyAnswer);
    EXPECT_TRUE(daemon_messages().empty());
}

// Setters that answer the JSON error for a bad request store and send nothing.
TEST_F(CameraPagesTest, RefusedChangesStoreAndSendNothing) {
    // A refusal anywhere in the body stops all writes. In the first entry, group A is valid but
    // the second group's channel string holds a 2, and the database must still match its snapshot.
    const std::pair<const char*, const char*> refused[] = {
        {"/2067", R"({"groups": [{"name": "A"}, {"tri_channels": "2"}]})"},
        {"/2070", R"({"groupid": 9, "interval": 5})"},
        {"/2074", R"({"id": 8, "name": "Till"})"},
        {"/2076", R"({"enable": 1, "triChannels": "x"})"},
        {"/2077", R"({"chnId": -1, "enable": 1})"},
    };
    for (const auto& [path, body] : refused) {
        standin().clear_messages();
        // A text snapshot of the whole database, compared after the post to show that no row
        // changed.
        const std::string before = database_snapshot();
        EXPECT_EQ(post(path, body).out, kNoReplyAnswer) << path;
        EXPECT_EQ(database_snapshot(), before) << path;
        EXPECT_TRUE(daemon_messages().empty()) << path;
    }
}

// A POS terminal is split over pos_setting, pos_event, pos_schedule and pos_whiteled_params under
// its id, and a pos_changed message names the terminal.
TEST_F(CameraPagesTest, PosTerminalIsStoredAskedAndReadBack) {
    CgiResult result = post("/2074", R"({"id": 3, "enable": 1, "name": "Till", "ip": "10.0.0.7",
        "port": 9000, "characterEncodeing": 2, "privacy1": "card", "interval": 11,
        "triChannels": "001", "effective": )" +
                                         schedule_json("09:00", "17:00", 1) +
                                         R"(, "whiteInfo": [{"chnid": 2, "mode": 0, "time": 5}],
        "httpParams": {"url": "http://pos/", "username": "p", "password": "pw"}})");
    EXPECT_EQ(result.out, json_text_answer(R"({"res": 0})"));
    EXPECT_EQ(first_message(sent_by(result)).as<pos_changed_msg>().terminal, 3);
    JsonPtr settings = stored_at("pos_setting", 3);
    EXPECT_EQ(text_member(settings.get(), "ip"), "10.0.0.7");
    // The request member characterEncodeing is stored as character_encoding and answered under its
    // request spelling.
    EXPECT_EQ(int_member(settings.get(), "character_encoding"), 2);
    EXPECT_EQ(int_member(stored_at("pos_event", 3).get(), "interval"), 11);
    EXPECT_TRUE(is_stored("pos_schedule", 3));
    EXPECT_TRUE(is_stored("pos_whiteled_params", 3));

    // A second change keeps what it does not name.
    EXPECT_EQ(post("/2074", R"({"id": 3, "port": 9001})").out, json_text_answer(R"({"res": 0})"));

    // After the port-only change, every member from the first post is still answered, along with
    // the new port.
    JsonPtr answer = answer_of("/2073", R"({"id": 3})");
    EXPECT_EQ(text_member(answer.get(), "name"), "Till");
    EXPECT_EQ(int_member(answer.get(), "port"), 9001);
    EXPECT_EQ(int_member(answer.get(), "characterEncodeing"), 2);
    EXPECT_EQ(text_member(answer.get(), "privacy1"), "card");
    EXPECT_EQ(int_member(answer.get(), "interval"), 11);
    EXPECT_EQ(text_member(answer.get(), "triChannels"), "001");
    EXPECT_EQ(member_text(answer.get(), "effective"), schedule_answer("09:00", "17:00", 1));
    EXPECT_EQ(member_text(answer.get(), "whiteInfo"),
              json_c_text(R"([{"chnid": 2, "mode": 0, "time": 5}])"));
    // The password is answered as kSecretPlaceholder, never as stored.
    EXPECT_EQ(text_member(json_object_object_get(answer.get(), "httpParams"), "password"),
              kSecretPlaceholder);
}

// Preloads file_format and line_mask so the post can show that members it does not name survive.
TEST_F(CameraPagesTest, ReportBackupChangesWhatItNamesThenAsks) {
    db("put peoplecnt_auto_backup 0 {\"file_format\": 2, \"line_mask\": 5}\n");
    CgiResult result = post("/2076", R"({"enable": 1, "backupTime": "02:30", "triGroups": "101",
                                         "triChannels": "11"})");
    EXPECT_EQ(result.out, json_text_answer(R"({"res": 0})"));
    std::vector<DaemonMessage> sent = sent_by(result);
    // A single message of type 1423 with an empty payload.
    ASSERT_EQ(types_of(sent), std::vector<int32_t>{1423});
    EXPECT_TRUE(sent[0].payload.empty());
    // lineMask 5 and fileFormat 2 come from the preloaded row; members never set answer 0.
    EXPECT_EQ(get("/2075").out,
              json_text_answer(R"({"reportType": 0, "enable": 1, "triChannels": "11",
                  "triGroups": "101", "lineMask": 5, "stayLengthType": 0, "stayLengthValue": 0,
                  "backupDay": 0, "backupTime": "02:30", "fileFormat": 2, "email": 0})"));
}

// Face settings of channel 6 are stored, then two messages go out in order: 3383 with the enable
// flag, then 3381 with the whole 1620-byte record.
TEST_F(CameraPagesTest, FaceSettingsAreStoredThenSwitchedAndSentWhole) {
    CgiResult result = post("/2077", R"({"chnId": 6, "enable": 1, "polygonX": "1,2,3",
        "httpEnable": 1, "httpUrl": "http://face/", "httpUser": "f", "httpPassword": "pw",
        "recordSeconds": 30, "captureModeArray": [1, 2, 3, 4, 5, 6, 7, 8, 9], "snapshot": 1,
        "effective": )" + schedule_json("06:00", "20:00", 1) +
                                         "}");
    EXPECT_EQ(result.out, json_text_answer(R"({"status": 0})"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3383, 3381}));
    EXPECT_EQ(sent[0].as<face_enable_msg>().enable, 1);
    // Offsets in the record are fixed: channel at 0, enable at 4, the polygon text in 64 bytes at
    // 8, the URL in 256 bytes at 220 and the password in 64 bytes at 540.
    ASSERT_EQ(sent[1].payload.size(), 1620u);
    EXPECT_EQ(sent[1].int32_at(0), 6);
    EXPECT_EQ(sent[1].int32_at(4), 1);
    EXPECT_EQ(sent[1].text_at(8, 64), "1,2,3");
    EXPECT_EQ(sent[1].int32_at(212), 1);
    EXPECT_EQ(sent[1].text_at(220, 256), "http://face/");
    EXPECT_EQ(sent[1].text_at(540, 64), "pw");
    EXPECT_EQ(sent[1].int32_at(604), 30);
    EXPECT_EQ(sent[1].int32_at(620), 1);
    EXPECT_EQ(sent[1].int32_at(648), 8);
    EXPECT_EQ(sent[1].int32_at(656), 1);
    EXPECT_EQ(sent[1].int32_at(1616), 0);
    EXPECT_TRUE(is_stored("face_effective_schedule", 6));

    // The placeholder sent back keeps the password; the daemon still gets the stored one.
    result = post("/2077", std::string(R"({"chnId": 6, "enable": 0, "httpPassword": ")") +
                               kSecretPlaceholder + "\"}");
    EXPECT_EQ(result.out, json_text_answer(R"({"status": 0})"));
    sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3383, 3381}));
    EXPECT_EQ(sent[0].as<face_enable_msg>().enable, 0);
    EXPECT_EQ(sent[1].text_at(540, 64), "pw");
    // The URL, absent from this second post, is also taken from the stored row.
    EXPECT_EQ(sent[1].text_at(220, 256), "http://face/");
    JsonPtr stored = stored_at("face_event", 6);
    EXPECT_EQ(text_member(stored.get(), "http_password"), "pw");
    EXPECT_EQ(int_member(stored.get(), "enable"), 0);
}

}  // namespace
}  // namespace modtest
