// Smart events (VCA): the cameras' detection settings ("/6132"-"/6147", "/6157", "/6171",
// "/6172", "/6192"-"/6195") and the recorder's actions of each smart event ("/6148"-"/6151",
// "/6154").
#include <climits>
#include <cstring>
#include <string>

#include "core/messages/vca_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// A stored action record of smart event `index` on `channel` (database tool command).
std::string stored_action(int channel, int index, const std::string& members = "") {
    // With empty members the text is only {"enable": 1}; otherwise the members follow after ", ".
    // For example, stored_action(1, 4, R"("tri_alarms": 5)") gives put smart_event 1 4 {"enable":
    // 1, "tri_alarms": 5} ending in a newline. Every record seeded this way therefore starts with
    // enable 1.
    return "put smart_event " + std::to_string(channel) + " " + std::to_string(index) +
           " {\"enable\": 1" + (members.empty() ? "" : ", " + members) + "}\n";
}

// Fills in every member a region setter reads, for channel 1. Keys given in `members` are appended
// after the defaults rather than replacing them, so region_set(R"("chnid": 64)") holds "chnid"
// twice.
std::string region_set(const std::string& members) {
    return R"({"chnid": 1, "type": 0, "enable": 1, "sensitivity": 60, "objtype": 2,
               "region": "0101", "polygonX": "1,2,3", "polygonY": "4,5,6")" +
           (members.empty() ? "" : ", " + members) + "}";
}

// Each entry holds a case name, the path, the request body and the expected output. Some also hold
// a reply rule for daemon messages and a database command run first. The case names pair "silent"
// with no answer and "zeros=N" with a short answer. PeopleShortReply answers 28071 bytes, one
// short of the 28072-byte people record that PeopleZeroPicture fills. An empty expected output
// means nothing is written. OthersEventNine and CommonTypeNegative seed a record at index 4, so
// their refusal comes from the out-of-range event or type and not from a missing record.
const RequestCase kSmartEventChecks[] = {
    // camera queries: a channel outside 0..63, no answer, a short answer
    {"RegionChannelSixtyFour", "/6132", R"({"channel": 64, "type": 0})", json_answer(kJsonError)},
    {"RegionNotJson", "/6132", "channel=1", json_answer(kJsonError)},
    {"RegionNoReply", "/6132", R"({"channel": 1, "type": 1})", json_answer(kJsonError),
     "3238 silent\n"},
    {"MotionNegativeChannel", "/6134", R"({"channel": -1})", json_answer(kJsonError)},
    {"MotionShortReply", "/6134", R"({"channel": 1})", json_answer(kJsonError),
     "3239 zeros=4479\n"},
    {"PeopleShortReply", "/6144", R"({"channel": 1})", json_answer(kJsonError),
     "3253 zeros=28071\n"},
    {"PeopleZeroPicture", "/6144", R"({"channel": 1})",
     json_answer(json_c_text(R"({"width": 0, "height": 0, "osdEnable": 0, "osdFontSize": 0,
        "osdTextPos": 0, "osdType": 0, "sensitivity": 0, "lineNum": 0,
        "lineEnable": [0, 0, 0, 0], "autoResetEnable": [0, 0, 0, 0], "direction": [0, 0, 0, 0],
        "showCntEnable": [0, 0, 0, 0], "startX": [0, 0, 0, 0], "startY": [0, 0, 0, 0],
        "stopX": [0, 0, 0, 0], "stopY": [0, 0, 0, 0], "autoResetWeekday": [0, 0, 0, 0],
        "autoResetHour": [0, 0, 0, 0], "autoResetMin": [0, 0, 0, 0],
        "autoResetSec": [0, 0, 0, 0],
        "position": ["0;0;0;0", "0;0;0;0", "0;0;0;0", "0;0;0;0"]})")),
     "3253 zeros=28072\n"},
    {"SettingsNoReply", "/6146", R"({"channel": 1})", json_answer(kJsonError), "3259 silent\n"},
    {"LineTwoNoReply", "/6192", R"({"chnid": 1})", json_answer(kJsonError), "1209 silent\n"},
    {"SupportNoRecord", "/6157", R"({"channel": 70})",
     json_answer(json_c_text(R"({"support": -1, "type": -1})")), "3257 zeros=0\n"},
    {"SupportNoReply", "/6157", R"({"channel": 1})", json_answer(kJsonError), "3257 silent\n"},
    // camera setters: refused requests, the camera's failure, no answer
    {"RegionSetNegativeType", "/6133", region_set(R"("type": -1)"), ""},
    {"RegionSetTypeNine", "/6133", region_set(R"("type": 9)"), ""},
    {"RegionSetChannelSixtyFour", "/6133", region_set(R"("chnid": 64)"), ""},
    {"LineSetNotJson", "/6139", "chnid=1", ""},
    {"LineSetFailed", "/6139", R"({"chnid": 1})", text_answer("FAILED"), "3248 int=-1\n"},
    {"LineSetNoReply", "/6139", R"({"chnid": 1})", text_answer("CGI ERROR"), "3248 silent\n"},
    {"LineSetEmptyReply", "/6139", R"({"chnid": 1})", text_answer("FAILED"), "3248 zeros=0\n"},
    {"SettingsSetNoReply", "/6147", R"({"chnid": 1})", json_answer(kJsonError), "3260 silent\n"},
    {"PeopleSetNeverStored", "/6145", R"({"chnid": 5})", text_answer("CGI ERROR")},
    // the recorder's actions
    {"ScheduleEventNine", "/6148", R"({"chnid": 1, "event": 9})", json_answer(kJsonError)},
    {"ScheduleEventNegative", "/6148", R"({"chnid": 1, "event": -1})", json_answer(kJsonError)},
    {"ScheduleChannelSixtyFour", "/6148", R"({"chnid": 64, "event": 4})", json_answer(kJsonError)},
    {"ScheduleSetEventNegative", "/6149", R"({"chnid": 1, "event": -1, "enable": 1})",
     text_answer("CGI ERROR")},
    {"ScheduleSetNotJson", "/6149", "chnid=1", ""},
    {"OthersNeverStored", "/6150", R"({"channel": 1, "type": 0, "event": 4, "triAlarms": 3})",
     text_answer("ERROT")},
    {"OthersEventNine", "/6150", R"({"channel": 1, "type": 0, "event": 9, "triAlarms": 3})",
     text_answer("ERROT"), "", stored_action(1, 4)},
    {"OthersChannelSixtyFour", "/6150", R"({"channel": 64, "type": 0, "event": 4, "triAlarms": 3})",
     text_answer("ERROT")},
    {"CommonChannelSixtyFour", "/6151", R"({"channel": 64, "type": 4})", text_answer("CGI ERROR")},
    {"CommonTypeNegative", "/6151", R"({"channel": 1, "type": -1})", text_answer("CGI ERROR"), "",
     stored_action(1, 4)},
    {"CommonNeverStored", "/6151", R"({"channel": 1, "type": 4})", text_answer("CGI ERROR")},
    {"CommonStored", "/6151", R"({"channel": 1, "type": 4})",
     json_answer(json_c_text(R"({"chnid": 1, "enable": 1, "triAlarms": 5, "interval": 20,
        "email_interval": 20, "email_pic_enable": 0, "tri_channels_pic": "",
        "triChannels": ""})")),
     "", stored_action(1, 4, R"("tri_alarms": 5)")},
    {"ClearChannelSixtyFour", "/6154", R"({"channel": 64, "line": 1, "resetdb": 0})",
     json_answer(kJsonError)},
    {"ClearFailed", "/6154", R"({"channel": 3, "line": 1, "resetdb": 0})", text_answer("FAILED"),
     "3261 int=2\n"},
};
// Each entry runs as its own RequestCases test, named by case_name. CommonStored expects
// "interval" and "email_interval" of 20 although the seeded record holds only enable and
// tri_alarms.
INSTANTIATE_TEST_SUITE_P(SmartEvents, RequestCases, ::testing::ValuesIn(kSmartEventChecks),
                         case_name);

// The tests below post requests, then check the messages sent_by the result and the database
// records through stored_at and is_stored.
class SmartEventTest : public EventTest {
  protected:
    // The one message of `type` a request sent.
    DaemonMessage message_of(const CgiResult& result, int32_t type) {
        // Returns the first message of that type in send order. If a request sends two messages of
        // one type, the second is never looked at.
        for (DaemonMessage& message : sent_by(result)) {
            if (message.type == type)
                return message;
        }
        // ADD_FAILURE marks the test failed but lets it continue, so the field checks that follow
        // run against the default-constructed message.
        ADD_FAILURE() << "no message " << type;
        return {};
    }
};

// What a user does: a line-crossing event on channel 2 with an e-mail action, read back.
TEST_F(SmartEventTest, LineCrossingWithEmailActionIsReadBackAsSet) {
    // The same schedule is expected back at 169 in schedule_answer form under "email".
    const std::string email = schedule_json("08:00", "18:00", 1);
    // The positions are in drawing coordinates. The expected camera values fit x * 1920 / 460 and
    // y * 1080 / 260, for example 230 * 1920 / 460 = 960 and 260 * 1080 / 260 = 1080.
    CgiResult set = post("/6139", R"({"chnid": 2, "enable": 1, "objtype": 1,
        "line": [{"position": "230;130;460;260", "direction": 2}],
        "dialog": {"chnid": 2, "email": )" +
                                      email + R"(, "email_interval": 30,
                   "email_pic_enable": 1, "triChannels": ")" +
                                      channel_text({2, 5}) + R"("}})");
    EXPECT_EQ(set.out, text_answer("OK"));
    // Exactly two messages, in this order: the smart-event change notice, then the camera's line
    // record.
    EXPECT_EQ(types_of(sent_by(set)), (std::vector<int32_t>{1412, 3248}));
    // The mask has one bit per channel. Without "copyChn", only the set channel 2 is named.
    EXPECT_EQ(message_of(set, 1412).as<smart_event_changed_msg>().mask, bits({2}));
    vca_line_set_msg line = message_of(set, 3248).as<vca_line_set_msg>();
    EXPECT_EQ(line.channel, 2);
    EXPECT_EQ(line.enable, 1);
    EXPECT_EQ(line.objtype, 1);
    // The message's width stays 0, although the conversion used 1920 and the read at 178 reports a
    // width of 1920.
    EXPECT_EQ(line.width, 0);
    EXPECT_EQ(line.lines[0].start_x, 960);
    EXPECT_EQ(line.lines[0].start_y, 540);
    EXPECT_EQ(line.lines[0].end_x, 1920);
    EXPECT_EQ(line.lines[0].end_y, 1080);
    EXPECT_EQ(line.lines[0].direction, 2);

    // Line crossing keeps its action record at event index 4. This is the index /6148 reads with
    // "event": 4 and the one the e-mail schedule uses at 134.
    JsonPtr stored = stored_at("smart_event", 2, 4);
    EXPECT_EQ(int_member(stored.get(), "email_interval"), 30);
    // The request sends the channels as channel_text, but the record keeps them as the decimal
    // text of the bit mask.
    EXPECT_EQ(member_text(stored.get(), "tri_channel_mask"), std::to_string(bits({2, 5})));
    EXPECT_TRUE(is_stored("smart_event_mail_schedule", 2, 4));
    // Only index 4 is written, so an action stored under a neighbouring index would show up here.
    EXPECT_FALSE(is_stored("smart_event_mail_schedule", 2, 3));

    JsonPtr page = json_body(post("/6148", R"({"chnid": 2, "event": 4})"));
    json_object* action =
        json_object_array_get_idx(json_object_object_get(page.get(), "action"), 0);
    // The order of the keys is part of the answer. Adding, removing or moving a member of the
    // action page changes this list.
    EXPECT_EQ(keys_of(action), (std::vector<std::string>{"chnid",
                                                         "event",
                                                         "enable",
                                                         "triAlarms",
                                                         "interval",
                                                         "email_interval",
                                                         "email_pic_enable",
                                                         "tri_channels_pic",
                                                         "ptz_interval",
                                                         "alarmout_interval",
                                                         "triChannels",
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
    EXPECT_EQ(int_member(action, "event"), 4);
    EXPECT_EQ(int_member(action, "email_interval"), 30);
    EXPECT_EQ(int_member(action, "email_pic_enable"), 1);
    EXPECT_EQ(text_member(action, "triChannels"), channel_text({2, 5}));
    EXPECT_EQ(member_text(action, "email"), schedule_answer("08:00", "18:00", 1));
    // The request carried no "audible" member, and it reads back as an empty schedule rather than
    // being left out.
    EXPECT_EQ(member_text(action, "audible"), empty_schedule_answer());

    // The camera reads the line back on the drawing area.
    JsonPtr camera = json_body(post("/6138", R"({"channel": 2})"));
    // There are always four line entries, and the unused ones read direction 0 and "0;0;0;0". The
    // set line reads back as posted because 960 * 460 / 1920 = 230 undoes the conversion.
    EXPECT_EQ(member_text(camera.get(), "line"),
              json_c_text(R"([{"direction": 2, "position": "230;130;460;260"},
                  {"direction": 0, "position": "0;0;0;0"}, {"direction": 0, "position": "0;0;0;0"},
                  {"direction": 0, "position": "0;0;0;0"}])"));
    EXPECT_EQ(int_member(camera.get(), "width"), 1920);
    EXPECT_EQ(int_member(camera.get(), "enable"), 1);
}

// Positions: missing values read 0 and every converted value is at least 1; the arithmetic
// is 64-bit (width x x past 2^31 is no overflow) and clamped to the int32 range.
TEST_F(SmartEventTest, LinePositionsAreConvertedWithoutOverflow) {
    struct Case {
        std::string members;
        int32_t start_x, start_y, end_x, end_y;
    };
    // The cases trace as follows. First, with no width or height given, the start gives 960 and
    // 540, and the missing end reads 0 and is raised to 1. Second, an explicit width and height of
    // 0 make every product 0, so every value is 1. Third, 4096 * 1048576 = 4294967296 is past
    // 2^31, and divided by 460 it truncates to 9336885. Fourth, the products of 2147483647 are
    // clamped to INT32_MAX, -5 is raised to 1, and 99999999999 is clamped.
    const Case cases[] = {
        {R"("line": [{"position": "230;130"}])", 960, 540, 1, 1},
        {R"("width": 0, "height": 0, "line": [{"position": "230;130;460;260"}])", 1, 1, 1, 1},
        {R"("width": 1048576, "line": [{"position": "4096;0;0;0"}])", 9336885, 1, 1, 1},
        {R"("width": 2147483647, "height": 2147483647,
            "line": [{"position": "2147483647;2147483647;-5;99999999999"}])",
         INT32_MAX, INT32_MAX, 1, INT32_MAX},
    };
    for (const Case& c : cases) {
        // Every case uses channel 0, the lowest accepted channel.
        CgiResult set = post("/6139", R"({"chnid": 0, )" + c.members + "}");
        EXPECT_EQ(set.out, text_answer("OK")) << c.members;
        vca_line_set_msg line = message_of(set, 3248).as<vca_line_set_msg>();
        EXPECT_EQ(line.lines[0].start_x, c.start_x) << c.members;
        EXPECT_EQ(line.lines[0].start_y, c.start_y) << c.members;
        EXPECT_EQ(line.lines[0].end_x, c.end_x) << c.members;
        EXPECT_EQ(line.lines[0].end_y, c.end_y) << c.members;
    }
}

// The dialog is copied to the "copyChn" channels; 1412 names the channel and its copies.
TEST_F(SmartEventTest, DialogIsCopiedToTheSelectedChannels) {
    // The region fields come from region_set with type 2, and "ignore_time" 9 comes out as the
    // message's time field.
    CgiResult set = post("/6135", region_set(R"("type": 2, "ignore_time": 9, "copyChn": ")" +
                                             channel_text({3, 7}) + R"(",
        "dialog": {"chnid": 1, "interval": 45, "triAlarms": 2,
                   "ptzParams": [{"acto_ptz_channel": 4, "acto_ptz_type": 1,
                                  "acto_ptz_preset": 6}]})"));
    EXPECT_EQ(set.out, text_answer("OK"));
    EXPECT_EQ(types_of(sent_by(set)), (std::vector<int32_t>{1412, 3246}));
    // The mask names the set channel and both copies.
    EXPECT_EQ(message_of(set, 1412).as<smart_event_changed_msg>().mask, bits({1, 3, 7}));
    vca_motion_set_msg region = message_of(set, 3246).as<vca_motion_set_msg>();
    EXPECT_EQ(region.channel, 1);
    EXPECT_EQ(region.sensitivity, 60);
    EXPECT_EQ(region.time, 9);
    EXPECT_EQ(std::string(region.region), "0101");
    EXPECT_EQ(std::string(region.copy_channels), channel_text({3, 7}));
    // The dialog is stored at the request's type index 2 on each of the three channels, and its
    // PTZ moves at index 7, which is 2 + 5.
    for (int channel : {1, 3, 7}) {
        JsonPtr stored = stored_at("smart_event", channel, 2);
        EXPECT_EQ(int_member(stored.get(), "interval"), 45) << channel;
        EXPECT_EQ(int_member(stored.get(), "tri_alarms"), 2) << channel;
        EXPECT_TRUE(is_stored("ptz_params", channel, 7)) << channel;
    }
    // Channel 2 is neither the set channel nor a copy, so its record must stay absent.
    EXPECT_FALSE(is_stored("smart_event", 2, 2));
    // The PTZ moves are those of event type index + 5.
    JsonPtr page = json_body(post("/6148", R"({"chnid": 3, "event": 2})"));
    json_object* action =
        json_object_array_get_idx(json_object_object_get(page.get(), "action"), 0);
    // "acto_ptz_patrol" was not sent and reads back as 0.
    EXPECT_EQ(member_text(action, "ptzParams"),
              json_c_text(R"([{"acto_ptz_channel": 4, "acto_ptz_type": 1, "acto_ptz_preset": 6,
                               "acto_ptz_patrol": 0}])"));
}

// Without a dialog nothing is stored and nothing but the camera's record is sent.
TEST_F(SmartEventTest, WithoutDialogOnlyTheCameraIsSet) {
    // The request has no "dialog" member.
    CgiResult set = post("/6137", R"({"chnid": 4, "type": 3, "enable": 1, "sensitivity": 80})");
    EXPECT_EQ(set.out, text_answer("OK"));
    // Not even the change notice is sent, only the camera's record.
    EXPECT_EQ(types_of(sent_by(set)), (std::vector<int32_t>{3247}));
    EXPECT_FALSE(is_stored("smart_event", 4, 3));
    // The camera keeps what was set.
    EXPECT_EQ(post("/6136", R"({"channel": 4})").out,
              json_answer(json_c_text(R"({"enable": 1, "sensitivity": 80})")));
}

// Region entrance (type 0) and exit (other types); the region type says which polygons of the
// "regionInfo" entries are read.
TEST_F(SmartEventTest, RegionTypeSelectsThePolygonsRead) {
    // The first entry has six polygons, with polygonY "4" shorter than its polygonX. The second
    // entry has an 80-character polygonX. The fifth entry has enable 1, which must not appear in
    // the record.
    const std::string entries = R"("regionInfo": [
        {"enable": 1, "time": 4, "objType": 2,
         "region": [{"polygonX": "1,1", "polygonY": "2,2"}, {"polygonX": "3,3", "polygonY": "4"},
                    {"polygonX": "5", "polygonY": "6"}, {"polygonX": "7", "polygonY": "8"},
                    {"polygonX": "9", "polygonY": "10"}, {"polygonX": "11", "polygonY": "12"}]},
        {"enable": 1, "region": [{"polygonX": ")" +
                                std::string(80, 'x') + R"(", "polygonY": "0"}]},
        {}, {}, {"enable": 1}])";
    struct Case {
        int type;
        int region_type;
        int32_t message;
        const char* first_polygon;
        const char* second_polygon;
        const char* fifth_polygon;
    };
    // Type 0 is sent as message 3244 and any other type as 3245. With regionType 0 no polygon is
    // read and the enable and objType stay 0. With 1 only the first polygon of an entry is kept,
    // and with 2 the second and fifth are kept as well.
    const Case cases[] = {
        {0, 0, 3244, "", "", ""},
        {1, 1, 3245, "1,1", "", ""},
        {1, 2, 3245, "1,1", "3,3", "9"},
    };
    for (const Case& c : cases) {
        CgiResult set = post(
            "/6133", region_set(R"("type": )" + std::to_string(c.type) + R"(, "regionType": )" +
                                std::to_string(c.region_type) + ", " + entries));
        EXPECT_EQ(set.out, text_answer("OK"));
        DaemonMessage sent = message_of(set, c.message);
        vca_region_record region{};
        // Checking the size first means the memcpy copies exactly one record. A change to
        // vca_region_record's size fails here before any field is compared.
        ASSERT_EQ(sent.payload.size(), sizeof region);
        std::memcpy(&region, sent.payload.data(), sizeof region);
        EXPECT_EQ(region.region_type, c.region_type);
        EXPECT_EQ(std::string(region.regions[0].polygons[0].x), c.first_polygon);
        EXPECT_EQ(std::string(region.regions[0].polygons[1].x), c.second_polygon);
        EXPECT_EQ(std::string(region.regions[0].polygons[4].x), c.fifth_polygon);
        EXPECT_EQ(region.regions[0].enable, c.region_type > 0 ? 1 : 0);
        EXPECT_EQ(region.regions[0].obj_type, c.region_type > 0 ? 2 : 0);
        // A polygon text keeps 63 characters; the fifth entry is not read.
        EXPECT_EQ(std::string(region.regions[1].polygons[0].x),
                  c.region_type > 0 ? std::string(63, 'x') : "");
        // Fields at their offsets.
        EXPECT_EQ(sent.int32_at(24), 60);
        // Together with 294 and 296, these fix the wire positions of sensitivity, region text and
        // region type, so reordering vca_region_record's members breaks them.
        EXPECT_EQ(sent.text_at(40, 300), "0101");
        EXPECT_EQ(sent.int32_at(544), c.region_type);
    }
}

// "/6150" sets the triggered channels (type 1, mask rebuilt) or the alarm outputs (type 0).
TEST_F(SmartEventTest, OthersSetOneMemberOfAStoredEvent) {
    // The seeded record is required, because /6150 refuses an event with no stored record (see
    // OthersNeverStored).
    db(stored_action(6, 5));
    // Type 1 rebuilds the triggered-channel mask from "triChannels".
    CgiResult channels = post("/6150", R"({"channel": 6, "type": 1, "event": 5,
        "triChannels": ")" + channel_text({40}) +
                                           R"("})");
    EXPECT_EQ(channels.out, text_answer("OK"));
    // The notice names the event's channel 6, not the target channel 40.
    EXPECT_EQ(first_message(sent_by(channels)).as<smart_event_changed_msg>().mask, bits({6}));
    // Type 0 changes only "tri_alarms". The checks at 311–313 show that both edits are kept and
    // that enable stays as seeded.
    CgiResult outputs = post("/6150", R"({"channel": 6, "type": 0, "event": 5, "triAlarms": 9})");
    EXPECT_EQ(outputs.out, text_answer("OK"));
    JsonPtr stored = stored_at("smart_event", 6, 5);
    EXPECT_EQ(member_text(stored.get(), "tri_channel_mask"), std::to_string(bits({40})));
    EXPECT_EQ(int_member(stored.get(), "tri_alarms"), 9);
    EXPECT_EQ(int_member(stored.get(), "enable"), 1);
}

// "/6149" stores the schedules and the action record with its enable; no HTTP notification.
TEST_F(SmartEventTest, ScheduleSetStoresTheActionsOfOneEvent) {
    // No record is seeded here, so /6149 creates the action record itself.
    CgiResult set = post("/6149", R"({"chnid": 9, "event": 8, "enable": 1, "interval": 12,
        "http_notification_interval": 50, "audible": )" +
                                      schedule_json("01:00", "02:00", 0) + R"(, "httpSche": )" +
                                      schedule_json("01:00", "02:00", 0) + "}");
    EXPECT_EQ(set.out, text_answer("OK"));
    EXPECT_EQ(first_message(sent_by(set)).as<smart_event_changed_msg>().mask, bits({9}));
    // The interval reads back as 12, as set, while triAlarms 0 and email_interval 20 appear
    // without having been sent.
    EXPECT_EQ(post("/6151", R"({"channel": 9, "type": 8})").out,
              json_answer(json_c_text(R"({"chnid": 9, "enable": 1, "triAlarms": 0,
                  "interval": 12, "email_interval": 20, "email_pic_enable": 0,
                  "tri_channels_pic": "", "triChannels": ""})")));
    // The 50 that was sent is stored as 0.
    EXPECT_EQ(int_member(stored_at("smart_event", 9, 8).get(), "http_notification_interval"), 0);
    EXPECT_TRUE(is_stored("smart_event_audible_schedule", 9, 8));
    // "httpSche" is accepted in the request but leaves no schedule record.
    EXPECT_FALSE(is_stored("vca8_http_notification_sche", 9, 0));
}

// People counting: the action record's enable follows the lines; the 28072-byte record goes
// through the socket; the positions read back as set; the effective schedule stays the
// camera's (index 7 keeps none on the recorder).
TEST_F(SmartEventTest, PeopleCountingIsSetAndReadBack) {
    // The seeded text holds "enable" twice, first 1 and then 0.
    db(stored_action(5, 7, R"("enable": 0)"));
    // lineNum is 2, but the arrays hold up to five values. lines[3].direction at 353 shows that
    // four lines are read, and the fifth position is dropped at 364.
    CgiResult set = post("/6145", R"({"chnid": 5, "width": 1920, "height": 1080, "osdType": 3,
        "lineNum": 2, "totalAlarmThreshold": [10, 20, 30, 40, 50],
        "lineEnable": [0, 1], "direction": [1, 2, 3, 4, 5],
        "alarmThreshold": [[1, 2, 3, 4, 5], [6]],
        "position": ["230;130;460;260", "46;26", "0;0;0;0", "1;1;1;1", "9;9;9;9"],
        "effective": [[["00:00", "24:00"]]],
        "dialog": {"chnid": 5, "effective": )" +
                                      schedule_json("01:00", "02:00", 0) + "}}");
    EXPECT_EQ(set.out, text_answer("OK"));
    vca_people_set_msg people = message_of(set, 3254).as<vca_people_set_msg>();
    EXPECT_EQ(people.channel, 5);
    EXPECT_EQ(people.osd_type, 3);
    EXPECT_EQ(people.line_count, 2);
    EXPECT_EQ(people.total_alarm_thresholds[3], 40);
    EXPECT_EQ(people.lines[1].enable, 1);
    EXPECT_EQ(people.lines[3].direction, 4);
    EXPECT_EQ(people.lines[0].alarm_thresholds[3], 4);
    EXPECT_EQ(people.lines[1].alarm_thresholds[0], 6);
    EXPECT_EQ(people.lines[0].start_x, 960);
    EXPECT_EQ(people.lines[1].start_x, 192);
    EXPECT_EQ(people.lines[1].stop_x, 1);
    JsonPtr action = stored_at("smart_event", 5, 7);
    // At least one line is enabled, so the action record's enable is set to 1.
    EXPECT_EQ(int_member(action.get(), "enable"), 1);
    // The dialog's effective schedule is not stored at index 7.
    EXPECT_FALSE(is_stored("smart_event_effective_schedule", 5, 7));

    JsonPtr camera = json_body(post("/6144", R"({"channel": 5})"));
    // "46;26" fills its missing values with 1, and "0;0;0;0" reads back as "1;1;1;1". "1;1;1;1"
    // becomes 1 * 1920 / 460 = 4, and 4 * 460 / 1920 truncates to 0, which is raised to 1.
    EXPECT_EQ(member_text(camera.get(), "position"),
              json_c_text(R"(["230;130;460;260", "46;26;1;1", "1;1;1;1", "1;1;1;1"])"));
    EXPECT_EQ(member_text(camera.get(), "lineEnable"), json_c_text("[0, 1, 0, 0]"));
    EXPECT_EQ(int_member(camera.get(), "osdType"), 3);

    // No line enabled: the action's enable goes back to 0.
    post("/6145", R"({"chnid": 5, "lineEnable": [0, 0, 0, 0]})");
    EXPECT_EQ(int_member(stored_at("smart_event", 5, 7).get(), "enable"), 0);
}

// The analysis settings: the rectangles converted both ways, each value at least 1.
TEST_F(SmartEventTest, AnalysisSettingsAreConvertedBothWays) {
    // 46 * 1920 / 460 = 192 and 26 * 1080 / 260 = 108. A minWidth of 0 is raised to 1, 460 maps to
    // the full 1920 and 260 to the full 1080.
    CgiResult set = post("/6147", R"({"chnid": 3, "fps": 15, "mode": 1, "width": 1920,
        "height": 1080, "position": [{"minStartX": 46, "minStartY": 26, "minWidth": 0,
        "minHeight": 13, "maxStartX": 0, "maxStartY": 0, "maxWidth": 460, "maxHeight": 260}]})");
    EXPECT_EQ(set.out, text_answer("OK"));
    vca_settings_set_msg settings = message_of(set, 3260).as<vca_settings_set_msg>();
    EXPECT_EQ(settings.min_rect.x, 192);
    EXPECT_EQ(settings.min_rect.y, 108);
    EXPECT_EQ(settings.min_rect.width, 1);
    EXPECT_EQ(settings.max_rect.width, 1920);
    EXPECT_EQ(settings.max_rect.height, 1080);
    // Converting back gives 1 wherever a value was 0. installation, analysis and vcaType were
    // never sent and read 0.
    EXPECT_EQ(post("/6146", R"({"channel": 3})").out,
              json_answer(json_c_text(R"({"fps": 15, "mode": 1, "installation": 0,
                  "analysis": 0, "width": 1920, "height": 1080, "vcaType": 0,
                  "position": [{"minStartX": 46, "minStartY": 26, "minWidth": 1,
                  "minHeight": 13, "maxStartX": 1, "maxStartY": 1, "maxWidth": 460,
                  "maxHeight": 260}]})")));
}

// The second form: line crossing and settings of the newer cameras.
TEST_F(SmartEventTest, SecondFormIsSetAndReadBack) {
    // The second form sends its line record as message 1210, not 3248.
    CgiResult line = post("/6193", R"({"chnid": 8, "sensitivity": 70, "lineType": 2,
        "line": [{"position": "46;26;92;52", "direction": 1, "enable": 1, "objtype": 3}],
        "copyChn": ")" + channel_text({9}) +
                                       R"(", "dialog": {"chnid": 8, "enable": 1}})");
    EXPECT_EQ(line.out, text_answer("OK"));
    EXPECT_EQ(types_of(sent_by(line)), (std::vector<int32_t>{1412, 1210}));
    EXPECT_EQ(message_of(line, 1412).as<smart_event_changed_msg>().mask, bits({8, 9}));
    ipc_vca_line_set_msg sent = message_of(line, 1210).as<ipc_vca_line_set_msg>();
    // 46 * 1920 / 460 = 192. The per-line objtype is carried on each line.
    EXPECT_EQ(sent.lines[0].start_x, 192);
    EXPECT_EQ(sent.lines[0].objtype, 3);
    EXPECT_EQ(sent.line_type, 2);
    // The top-level enable and objtype read 0; the per-line enable 1 and objtype 3 do not show up
    // there.
    EXPECT_EQ(post("/6192", R"({"chnid": 8})").out,
              json_answer(json_c_text(R"({"chnid": 8, "width": 1920, "height": 1080,
                  "sensitivity": 70, "enable": 0, "objtype": 0,
                  "line": [{"direction": 1, "position": "46;26;92;52"},
                           {"direction": 0, "position": "0;0;0;0"},
                           {"direction": 0, "position": "0;0;0;0"},
                           {"direction": 0, "position": "0;0;0;0"}]})")));

    // The position holds only maximum members.
    CgiResult settings = post("/6195", R"({"chnid": 8, "fps": 12, "width": 1920,
        "height": 1080, "position": [{"maxStartX": 46, "maxWidth": 230}]})");
    EXPECT_EQ(settings.out, text_answer("OK"));
    ipc_vca_settings_set_msg kept = message_of(settings, 1212).as<ipc_vca_settings_set_msg>();
    EXPECT_EQ(kept.settings.max_rect.x, 192);
    // 230 * 1920 / 460 = 960. Here the missing minimum members leave min_rect.x at 0.
    EXPECT_EQ(kept.settings.max_rect.width, 960);
    EXPECT_EQ(kept.settings.min_rect.x, 0);
    JsonPtr read = json_body(post("/6194", R"({"channel": 8})"));
    EXPECT_EQ(int_member(read.get(), "fps"), 12);
    // This reply has no "vcaType" key, unlike "/6146".
    EXPECT_EQ(keys_of(read.get()),
              (std::vector<std::string>{"fps", "mode", "installation", "analysis", "width",
                                        "height", "position"}));
}

// Left and removed objects, the camera's support, the people counter's reset.
TEST_F(SmartEventTest, LeftRemoveSupportAndClear) {
    // With regionType 1, only the first polygon of each entry is kept, so polygons[1].x stays
    // empty.
    CgiResult set = post("/6171", R"({"chnid": 2, "left_enable": 1, "remove_enable": 1,
        "min_time": 30, "regionType": 1, "regionInfo": [{"leftEnable": 1, "removeEnable": 0,
        "region": [{"polygonX": "1", "polygonY": "2"}, {"polygonX": "3", "polygonY": "4"}]}]})");
    EXPECT_EQ(set.out, text_answer("OK"));
    vca_leftremove_set_msg sent = message_of(set, 3269).as<vca_leftremove_set_msg>();
    EXPECT_EQ(sent.regions[0].left_enable, 1);
    EXPECT_EQ(std::string(sent.regions[0].polygons[0].y), "2");
    EXPECT_EQ(std::string(sent.regions[0].polygons[1].x), "");
    JsonPtr read = json_body(post("/6172", R"({"channel": 2})"));
    EXPECT_EQ(int_member(read.get(), "min_time"), 30);
    EXPECT_EQ(int_member(read.get(), "left_enable"), 1);

    EXPECT_EQ(post("/6157", R"({"channel": 2})").out,
              json_answer(json_c_text(R"({"support": 1, "type": 1})")));

    // The reply to "/6154" is "OK", and the message carries the channel, line and reset flag
    // unchanged.
    CgiResult clear = post("/6154", R"({"channel": 3, "line": 2, "resetdb": 1})");
    EXPECT_EQ(clear.out, text_answer("OK"));
    vca_people_clear_msg reset = first_message(sent_by(clear)).as<vca_people_clear_msg>();
    EXPECT_EQ(reset.channel, 3);
    EXPECT_EQ(reset.zero[0], 0);
    EXPECT_EQ(reset.zero[1], 0);
    EXPECT_EQ(reset.line, 2);
    EXPECT_EQ(reset.reset_db, 1);
}

// A camera's texts are read up to their field's end (no NUL needed).
TEST_F(SmartEventTest, CameraTextsEndWithinTheirFields) {
    // The record is zero-initialized, and then only the texts are filled.
    vca_region_record reply{};
    std::memset(reply.region, '1', sizeof reply.region);
    // A single memset covers polygon_x and polygon_y, so polygon_x is followed directly by non-NUL
    // bytes.
    std::memset(reply.polygon_x, '7', sizeof reply.polygon_x + sizeof reply.polygon_y);
    // hex_payload writes the whole record as the rule's reply to message 3237.
    set_standin_rules("3237 payload=" + hex_payload(reply) + "\n");
    JsonPtr read = json_body(post("/6132", R"({"channel": 0, "type": 0})"));
    // Reading stops at each field's size: 300 characters for region and 64 for polygonX.
    EXPECT_EQ(text_member(read.get(), "region"), std::string(300, '1'));
    EXPECT_EQ(text_member(read.get(), "polygonX"), std::string(64, '7'));
}

}  // namespace
}  // namespace modtest
