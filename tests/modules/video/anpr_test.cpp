// Number-plate recognition: the actions of a channel's plate lists ("/6179", "/6180"), the
// camera's recognition settings, support, zoom state and wildcards ("/6181", "/6182", "/6186",
// "/6189"-"/6191") and the plate lists of anpr.db ("/6183"-"/6185").
#include <sqlite3.h>

#include <string>
#include <vector>

#include "core/json_array.h"
#include "core/messages/anpr_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Plain-text error answer; the delete and edit checks expect it for bad counts or entries, while
// most other failures expect the JSON error answer.
const std::string kTextError = text_answer("CGI ERROR");
const std::string kJsonErrorAnswer = json_answer(kJsonError);

// Rows are name, path, body, expected answer and an optional line given to the test's daemon for
// one message type; by the case names, "silent" is no reply, "zeros=100" a short one, "int=-1" a
// refusal and "payload=" an empty one. Channel 64 is out of range, and modes 3 and -2 are refused
// while -1 is accepted elsewhere. Counts run from 1 to 10000. Delete and edit answer unparseable
// JSON differently from their bad counts, as the rows show.
const RequestCase kAnprChecks[] = {
    {"ModeGetModeThree", "/6179", R"({"chnid": 1, "mode": 3})", kJsonErrorAnswer},
    {"ModeGetModeBelowOverall", "/6179", R"({"chnid": 1, "mode": -2})", kJsonErrorAnswer},
    {"ModeGetChannelSixtyFour", "/6179", R"({"chnid": 64, "mode": 0})", kJsonErrorAnswer},
    {"ModeGetNotJson", "/6179", "chnid=1", kJsonErrorAnswer},
    {"ModeSetModeThree", "/6180", R"({"chnid": 1, "mode": 3, "enable": 1})", kJsonErrorAnswer},
    {"ModeSetNotJson", "/6180", "{", kJsonErrorAnswer},
    {"SettingsChannelSixtyFour", "/6181", R"({"chnid": 64})", kJsonErrorAnswer},
    {"SettingsNoReply", "/6181", R"({"chnid": 2})", kJsonErrorAnswer, "3289 silent\n"},
    {"SettingsShortReply", "/6181", R"({"chnid": 2})", kJsonErrorAnswer, "3289 zeros=100\n"},
    {"SettingsSetChannelSixtyFour", "/6182", R"({"chnid": 64})", kJsonErrorAnswer},
    {"SettingsSetNoReply", "/6182", R"({"chnid": 1})", kJsonErrorAnswer, "3290 silent\n"},
    {"SettingsSetRefused", "/6182", R"({"chnid": 1})", text_answer("FAILED"), "3290 int=-1\n"},
    {"SettingsSetDone", "/6182", R"({"chnid": 1})", text_answer("OK")},
    {"DeleteCountTenThousandOne", "/6183", R"({"cnt": 10001, "plate": ["AB1"]})", kTextError},
    {"DeleteCountZero", "/6183", R"({"cnt": 0, "plate": ["AB1"]})", kTextError},
    {"DeleteNoPlate", "/6183", R"({"cnt": 1, "plate": []})", kTextError},
    {"DeleteFirstPlateNotText", "/6183", R"({"cnt": 2, "plate": [7, "AB1"]})", kTextError},
    {"DeleteNotJson", "/6183", "{", kJsonErrorAnswer},
    {"DeleteCountTenThousand", "/6183", R"({"cnt": 10000, "plate": ["AB1"]})", text_answer("OK")},
    {"AddCountZero", "/6184", R"({"cnt": 0, "plate": [["black", "AB1"]]})", kJsonErrorAnswer},
    {"AddCountTenThousandOne", "/6184", R"({"cnt": 10001, "plate": [["black", "AB1"]]})",
     kJsonErrorAnswer},
    {"AddFirstEntryShort", "/6184", R"({"cnt": 1, "plate": [["black"]]})", kJsonErrorAnswer},
    {"AddNoList", "/6184", R"({"cnt": 1})", kJsonErrorAnswer},
    {"EditEmptyRequest", "/6185", "", kJsonErrorAnswer},
    {"EditNotJson", "/6185", "{", kTextError},
    {"EditCountZero", "/6185", R"({"cnt": 0, "plate": [["A", "black", "B"]]})", kTextError},
    {"EditFirstEntryShort", "/6185", R"({"cnt": 1, "plate": [["A", "black"]]})", kTextError},
    {"SupportEmptyReply", "/6186", R"({"chnid": 1})", kJsonErrorAnswer, "3293 payload=\n"},
    {"SupportNoReply", "/6186", R"({"chnid": 1})", kJsonErrorAnswer, "3293 silent\n"},
    {"SupportChannelSixtyFour", "/6186", R"({"chnid": 64})", kJsonErrorAnswer},
    {"Support", "/6186", R"({"chnid": 5})",
     json_answer(json_c_text(R"({"chnid": 5, "vca_support": 1, "vca_version": 2})"))},
    {"ZoomState", "/6189", R"({"chnid": 4})",
     json_answer(json_c_text(R"({"chnid": 4, "state": 0, "zoomNumber": 1})"))},
    {"ZoomNoReply", "/6189", R"({"chnid": 4})", kJsonErrorAnswer, "1215 silent\n"},
    {"ZoomNotJson", "/6189", "chnid=4", kJsonErrorAnswer},
    {"WildcardsNoReply", "/6190", R"({"chnid": 4})", kJsonErrorAnswer, "1207 silent\n"},
    {"WildcardsChannelSixtyFour", "/6190", R"({"chnid": 64})", kJsonErrorAnswer},
    {"WildcardsSetNoReply", "/6191", R"({"chnid": 4})", kJsonErrorAnswer, "1208 silent\n"},
    {"WildcardsSetRefused", "/6191", R"({"chnid": 4})", text_answer("FAILED"), "1208 int=-1\n"},
    {"WildcardsSetChannelSixtyFour", "/6191", R"({"chnid": 64})", kJsonErrorAnswer},
    {"WildcardsSetNotAList", "/6191", R"({"chnid": 4, "wildcards": 5})", kJsonErrorAnswer},
};
// case_name turns each row's first field into the test name.
INSTANTIATE_TEST_SUITE_P(Anpr, RequestCases, ::testing::ValuesIn(kAnprChecks), case_name);

// A plate-list dialog carrying every schedule kind, the parameters, a PTZ move and the record's
// members.
std::string list_dialog(int ptz_channel, int ptz_type) {
    // Every schedule kind gets its own times and number, so a read-back can show which store each
    // came from; the PTZ channel and type are parameters because ptz_params records are keyed by
    // them.
    return "{\"effective\": " + schedule_json("00:00", "01:00", 1) +
           ", \"audible\": " + schedule_json("01:00", "02:00", 2) +
           ", \"email\": " + schedule_json("03:00", "04:00", 3) +
           ", \"ptz\": " + schedule_json("05:00", "06:00", 4) +
           ", \"white\": " + schedule_json("07:00", "08:00", 5) +
           ", \"warningLight\": " + schedule_json("09:00", "10:00", 6) +
           ", \"httpSche\": " + schedule_json("11:00", "12:00", 7) + R"(,
        "whiteInfo": [{"chnid": 4, "mode": 1, "time": 30}],
        "warningLightInfo": [{"chnid": 6, "time": 15}],
        "httpParams": {"url": "http://example.org/plate", "username": "hook", "password": "pw"},
        "ptzChnId": )" +
           std::to_string(ptz_channel) + ", \"ptzType\": " + std::to_string(ptz_type) + R"(,
        "ptzParams": [{"acto_ptz_channel": 5, "acto_ptz_type": 1, "acto_ptz_preset": 7}],
        "triChnAlarms": ["1100", "0011"], "triAlarms": 3, "interval": 40, "audioId": 2,
        "email_interval": 50, "ptz_interval": 60, "triChannels": "0101"})";
}

// Records of the second database file, "anpr.db", read with SQLite itself.
class AnprTest : public EventTest {
  protected:
    // Every stored plate as "plate|type", in plate order.
    std::vector<std::string> plates() {
        // Returns an empty list when the file is absent or has no plate table: a failed prepare
        // leaves statement null, which stops the loop.
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        std::string path = root() + "/mnt/nand/app/anpr.db";
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            // Sorting by plate gives a fixed order to compare against; the type is joined after a
            // '|' into a single column.
            sqlite3_prepare_v2(db, "SELECT plate || '|' || type FROM plate ORDER BY plate", -1,
                               &statement, nullptr);
            while (statement && sqlite3_step(statement) == SQLITE_ROW)
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            // Finalizing a null statement is a harmless no-op in SQLite, so no check is needed on
            // the failure path.
            sqlite3_finalize(statement);
        }
        // Closed outside the if because sqlite3_open_v2 can hand back a handle even when opening
        // fails, and closing a null handle does nothing.
        sqlite3_close(db);
        return rows;
    }

    // cnt is sent as given and need not match the number of entries, which lets tests pass more
    // than they supply.
    CgiResult add(const std::string& entries, int cnt) {
        return post("/6184",
                    "{\"cnt\": " + std::to_string(cnt) + ", \"plate\": [" + entries + "]}");
    }
};

// ---- The actions of a plate list ----------------------------------------------------------------

TEST_F(AnprTest, OverallModeKeepsItsEffectiveScheduleOnly) {
    // Mode -1 is the overall mode; the full dialog is sent, but only part of it is kept.
    CgiResult result =
        post("/6180", R"({"chnid": 3, "mode": -1, "dialog": )" + list_dialog(3, 14) + "}");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    // A single 1416 message naming the channel and mode tells the daemon the actions changed.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1416}));
    EXPECT_EQ(sent[0].as<anpr_actions_changed_msg>().chnid, 3);
    EXPECT_EQ(sent[0].as<anpr_actions_changed_msg>().mode, -1);

    // The overall mode reads back only chnid, mode and its effective schedule.
    EXPECT_EQ(post("/6179", R"({"chnid": 3, "mode": -1})").out,
              json_answer(json_c_text(R"({"chnid": 3, "mode": -1, "effective": )" +
                                      schedule_answer("00:00", "01:00", 1) + "}")));
    // The visitors' list shares no store with the overall mode.
    for (const char* store :
         {"lpr_vistor_whiteled_esche", "lpr_vistor_white_led_params",
          "lpr_vistor_warning_light_esche", "lpr_vistor_warning_light_params",
          "lpr_visitor_mode_http_notification_sche", "lpr_visitor_mode_http_notification_params"})
        EXPECT_FALSE(is_stored(store, 3)) << store;
    // The other schedule kinds and the PTZ move (channel 3, type 14) from the dialog are not
    // stored for the overall mode.
    for (const char* kind : {"anpr_audible_schedule", "anpr_mail_schedule", "anpr_ptz_schedule"})
        EXPECT_FALSE(is_stored(kind, 3, -1)) << kind;
    EXPECT_FALSE(is_stored("ptz_params", 3, 14));
    // The anpr_event record still keeps triAlarms from the dialog, under the name tri_alarms.
    JsonPtr record = stored_at("anpr_event", 3, -1);
    EXPECT_EQ(int_member(record.get(), "tri_alarms"), 3);
}

// Mode 0 with a full dialog: the read-back lists its members in a fixed order and returns each
// schedule from the store it was written to.
TEST_F(AnprTest, ListDialogRoundTripsThroughItsOwnStores) {
    CgiResult result = post(
        "/6180", R"({"chnid": 2, "mode": 0, "enable": 1, "dialog": )" + list_dialog(2, 15) + "}");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr page = json_body(post("/6179", R"({"chnid": 2, "mode": 0})"));
    EXPECT_EQ(keys_of(page.get()), (std::vector<std::string>{"chnid",
                                                             "mode",
                                                             "enable",
                                                             "triAlarms",
                                                             "interval",
                                                             "email_interval",
                                                             "email_pic_enable",
                                                             "tri_channels_pic",
                                                             "ptz_interval",
                                                             "alarmout_interval",
                                                             "white_interval",
                                                             "warning_light_interval",
                                                             "http_notification_interval",
                                                             "triChannels",
                                                             "audible",
                                                             "email",
                                                             "ptz",
                                                             "effective",
                                                             "triChnAlarms",
                                                             "white",
                                                             "whiteInfo",
                                                             "warningLight",
                                                             "warningLightInfo",
                                                             "httpSche",
                                                             "httpParams",
                                                             "audioId",
                                                             "audioIdMask",
                                                             "ptzParams"}));
    EXPECT_EQ(int_member(page.get(), "enable"), 1);
    EXPECT_EQ(int_member(page.get(), "triAlarms"), 3);
    EXPECT_EQ(int_member(page.get(), "interval"), 40);
    EXPECT_EQ(text_member(page.get(), "triChannels"), "0101");
    EXPECT_EQ(member_text(page.get(), "triChnAlarms"), json_c_text(R"(["1100", "0011"])"));
    EXPECT_EQ(member_text(page.get(), "effective"), schedule_answer("00:00", "01:00", 1));
    EXPECT_EQ(member_text(page.get(), "audible"), schedule_answer("01:00", "02:00", 2));
    EXPECT_EQ(member_text(page.get(), "email"), schedule_answer("03:00", "04:00", 3));
    EXPECT_EQ(member_text(page.get(), "ptz"), schedule_answer("05:00", "06:00", 4));
    EXPECT_EQ(member_text(page.get(), "white"), schedule_answer("07:00", "08:00", 5));
    EXPECT_EQ(member_text(page.get(), "warningLight"), schedule_answer("09:00", "10:00", 6));
    EXPECT_EQ(member_text(page.get(), "httpSche"), schedule_answer("11:00", "12:00", 7));
    EXPECT_EQ(member_text(page.get(), "whiteInfo"),
              json_c_text(R"([{"chnid": 4, "mode": 1, "time": 30}])"));
    // ptzParams comes back as the single move sent, preset 7 included.
    json_object* moves = json_array_member(page.get(), "ptzParams");
    ASSERT_EQ(json_array_size(moves), 1u);
    EXPECT_EQ(int_member(json_array_element(moves, 0), "acto_ptz_preset"), 7);

    // Mode 0's stores carry "lpr_black_" in their names, and ptz_params is keyed by the dialog's
    // ptzChnId 2 and ptzType 15.
    EXPECT_TRUE(is_stored("lpr_black_whiteled_esche", 2));
    EXPECT_TRUE(is_stored("lpr_black_mode_http_notification_params", 2));
    EXPECT_TRUE(is_stored("ptz_params", 2, 15));
    EXPECT_TRUE(is_stored("anpr_audible_schedule", 2, 0));
    // The other lists of the channel are untouched.
    EXPECT_FALSE(is_stored("anpr_event", 2, 1));
    EXPECT_FALSE(is_stored("lpr_white_whiteled_esche", 2));
    // Mode 1 of the same channel was never written, so it reads back defaults: an empty audible
    // schedule and interval 20.
    JsonPtr other = json_body(post("/6179", R"({"chnid": 2, "mode": 1})"));
    EXPECT_EQ(member_text(other.get(), "audible"), empty_schedule_answer());
    EXPECT_EQ(int_member(other.get(), "interval"), 20);
}

// enable without a dialog still sends one 1416 and creates a record whose other fields take
// defaults, such as interval 20.
TEST_F(AnprTest, EnableAloneIsOneChange) {
    CgiResult result = post("/6180", R"({"chnid": 2, "mode": 1, "enable": 1})");
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(types_of(sent_by(result)), (std::vector<int32_t>{1416}));
    JsonPtr record = stored_at("anpr_event", 2, 1);
    EXPECT_EQ(int_member(record.get(), "enable"), 1);
    EXPECT_EQ(int_member(record.get(), "interval"), 20);
}

// With neither enable nor dialog nothing is stored, yet the 1416 message is still sent.
TEST_F(AnprTest, NothingToChangeStillTellsTheDaemon) {
    CgiResult result = post("/6180", R"({"chnid": 2, "mode": 2})");
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(types_of(sent_by(result)), (std::vector<int32_t>{1416}));
    EXPECT_FALSE(is_stored("anpr_event", 2, 2));
}

// The snapshot covers the whole database, so any write before the mode check would show up as a
// difference.
TEST_F(AnprTest, BadModeStoresAndSendsNothing) {
    std::string before = database_snapshot();
    CgiResult result = post(
        "/6180", R"({"chnid": 2, "mode": 3, "enable": 1, "dialog": )" + list_dialog(2, 18) + "}");
    EXPECT_EQ(result.out, kJsonErrorAnswer);
    EXPECT_TRUE(sent_by(result).empty());
    EXPECT_EQ(database_snapshot(), before);
}

// ---- The camera's recognition settings ----------------------------------------------------------

TEST_F(AnprTest, SettingsAnswerTheCameraWithItsTextsBounded) {
    // Channel 3's settings come from the daemon's reply as 44 members in fixed order; index 19 and
    // 30 pin the middle of that order.
    JsonPtr settings = json_body(post("/6181", R"({"chnid": 3})"));
    std::vector<std::string> keys = keys_of(settings.get());
    ASSERT_EQ(keys.size(), 44u);
    EXPECT_EQ(keys.front(), "chnid");
    EXPECT_EQ(keys[19], "post_http_user");
    EXPECT_EQ(keys[30], "region");
    EXPECT_EQ(keys.back(), "normalPolygons");
    EXPECT_EQ(int_member(settings.get(), "chnid"), 3);
    EXPECT_EQ(text_member(settings.get(), "post_http_password"), "plate-post");
    // A camera's text that fills its field without a NUL ends at the field.
    EXPECT_EQ(text_member(settings.get(), "post_http_url").size(), 512u);
    EXPECT_EQ(int_member(settings.get(), "confidence"), 80);
    json_object* regions = json_array_member(settings.get(), "region");
    ASSERT_EQ(json_array_size(regions), 64u);
    EXPECT_STREQ(json_object_get_string(json_array_element(regions, 0)), "Gate");
    EXPECT_EQ(std::string(json_object_get_string(json_array_element(regions, 1))),
              std::string(32, 'R'));
    // preset is an array of arrays; entry [1][2] is named "preset12", and its last member is
    // spelled "endy".
    json_object* preset = json_array_element(json_array_member(settings.get(), "preset"), 1);
    EXPECT_EQ(
        json_object_to_json_string(json_array_element(preset, 2)),
        json_c_text(R"({"name": "preset12", "startX": 1, "startY": 2, "endX": 3, "endy": 4})"));
    // The wildcard table holds 9 formats; the last one fills 16 characters.
    JsonPtr wildcards = json_body(post("/6190", R"({"chnid": 3})"));
    json_object* formats = json_array_member(wildcards.get(), "wildcards");
    ASSERT_EQ(json_array_size(formats), 9u);
    EXPECT_EQ(text_member(json_array_element(formats, 0), "format"), "AAA9999");
    EXPECT_EQ(text_member(json_array_element(formats, 8), "format"), std::string(16, '9'));
}

// {"name": "p<p>e<i>", ...} entries: 4 arrays of 4.
std::string presets_json() {
    // Entry [p][i] gets startX 10p+i and endy 100p+i, so every one of the 16 is distinct: [3][2]
    // has endy 302, which is checked after the round trip.
    std::string presets = "[";
    for (int p = 0; p < 4; ++p) {
        presets += p ? ", [" : "[";
        for (int i = 0; i < 4; ++i) {
            presets += (i ? ", " : "") + std::string(R"({"name": "p)") + std::to_string(p) + "e" +
                       std::to_string(i) + R"(", "startX": )" + std::to_string(10 * p + i) +
                       R"(, "startY": 1, "endX": 2, "endy": )" + std::to_string(100 * p + i) + "}";
        }
        presets += "]";
    }
    return presets + "]";
}

// 12 wildcards of which the camera takes 9; formats cut to 15 characters.
std::string wildcards_json() {
    // Entry i has cr_count i and format "F<i>" followed by 17 letters, so entry 8 is 19 characters
    // long and the first 15 are "F8ABCDEFGHIJKLM".
    std::string list = "[";
    for (int i = 0; i < 12; ++i)
        list += (i ? ", " : "") + std::string(R"({"enable": 1, "cr_count": )") + std::to_string(i) +
                R"(, "format": "F)" + std::to_string(i) + "ABCDEFGHIJKLMNOPQ\"}";
    return list + "]";
}

TEST_F(AnprTest, SettingsSetSendsTheRecordAndTheWildcards) {
    // 70 regions of 40 letters each: the camera keeps 64 of them and 31 characters of each, so
    // region 63 is 31 copies of 'a' + 63 % 26 = 'l'.
    std::string regions = "[";
    for (int r = 0; r < 70; ++r)
        regions += (r ? ", \"" : "\"") + std::string(40, 'a' + r % 26) + "\"";
    regions += "]";
    CgiResult result =
        post("/6182", R"({"chnid": 3, "enable": 1, "post_http_url": "http://example.org/p",
        "jsonSupport": 1, "aitype": 12,
        "normalPolygons": [{"name": "zone", "polygonX": "1,2", "polygonY": "3,4"}],
        "roi": [{"name": "lane", "startX": 5, "startY": 6, "endX": 7, "endY": 8}],
        "dialog": {"effective": )" +
                          schedule_json("06:00", "07:00", 1) +
                          R"(}, "formatData": {"chnid": 3, "filter": 1, "maxPlateCharNum": 8,
        "wildcards": )" + wildcards_json() +
                          "}, \"preset\": " + presets_json() + ", \"region\": " + regions + "}");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    // The wildcards (1208) go first and the settings (3290) second; the dialog's effective
    // schedule is stored rather than sent.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1208, 3290}));
    anpr_wildcards wildcards = sent[0].as<anpr_wildcards_set_msg>().wildcards;
    EXPECT_EQ(wildcards.chnid, 3);
    EXPECT_EQ(wildcards.max_plate_char_num, 8);
    // cr_count[8] equal to 8 shows the ninth wildcard landed in the ninth slot.
    EXPECT_EQ(wildcards.table.cr_count[8], 8);
    EXPECT_STREQ(wildcards.table.format[8], "F8ABCDEFGHIJKLM");
    anpr_settings settings = sent[1].as<anpr_settings_set_msg>().settings;
    EXPECT_EQ(settings.chnid, 3);
    EXPECT_STREQ(settings.post_http_url, "http://example.org/p");
    EXPECT_STREQ(settings.region[63], std::string(31, 'a' + 63 % 26).c_str());
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(settings.preset[p][i].start_x, 10 * p + i);
            EXPECT_EQ(settings.preset[p][i].end_y, 100 * p + i);
        }
    }
    EXPECT_STREQ(settings.roi[0].name, "lane");
    EXPECT_EQ(settings.roi[0].end_y, 8);
    EXPECT_STREQ(settings.normal_polygons[0].polygon_y, "3,4");
    EXPECT_TRUE(is_stored("anpr_effective_schedule", 3, -1));

    // What the camera now holds is what the page reads back.
    JsonPtr read = json_body(post("/6181", R"({"chnid": 3})"));
    EXPECT_EQ(text_member(read.get(), "post_http_url"), "http://example.org/p");
    json_object* preset = json_array_element(json_array_member(read.get(), "preset"), 3);
    // Entry [3][2] comes back with endy 302 = 100 * 3 + 2, so preset order is kept both ways.
    EXPECT_EQ(int_member(json_array_element(preset, 2), "endy"), 302);
    JsonPtr formats = json_body(post("/6190", R"({"chnid": 3})"));
    EXPECT_EQ(int_member(formats.get(), "maxPlateCharNum"), 8);
}

// In these tests polygons reach the camera with aitype 12 but are emptied with aitype 5, and
// formatData with channel 64 sends no 1208, leaving just the settings message.
TEST_F(AnprTest, SettingsSetSkipsPolygonsAndStrayWildcards) {
    CgiResult result = post("/6182", R"({"chnid": 3, "jsonSupport": 1, "aitype": 5,
        "normalPolygons": [{"name": "zone", "polygonX": "1,2", "polygonY": "3,4"}],
        "formatData": {"chnid": 64, "wildcards": []}})");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3290}));
    EXPECT_STREQ(sent[0].as<anpr_settings_set_msg>().settings.normal_polygons[0].name, "");
}

// Of the 12 wildcards given, the first 9 are sent; entry 8 is enabled and its format is cut to 15
// characters.
TEST_F(AnprTest, WildcardsSetTakesNineFormats) {
    CgiResult result = post("/6191", R"({"chnid": 6, "filter": 1, "maxPlateCharNum": 9,
        "wildcards": )" + wildcards_json() +
                                         "}");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1208}));
    anpr_wildcards wildcards = sent[0].as<anpr_wildcards_set_msg>().wildcards;
    EXPECT_EQ(wildcards.chnid, 6);
    EXPECT_EQ(wildcards.table.enable[8], 1);
    EXPECT_EQ(wildcards.max_plate_char_num, 9);
    JsonPtr read = json_body(post("/6190", R"({"chnid": 6})"));
    // member_text returns JSON text, so the expected format includes its quotes.
    EXPECT_EQ(
        member_text(json_array_element(json_array_member(read.get(), "wildcards"), 8), "format"),
        "\"F8ABCDEFGHIJKLM\"");
}

// ---- Plate lists --------------------------------------------------------------------------------

TEST_F(AnprTest, AddTakesTheEntriesThereAre) {
    // cnt is 3 but only two entries exist, so two are stored and counted. Plate texts are
    // percent-decoded ("%41BC" to "ABC", "%20" to a space), the type is cut to its first 15
    // characters, and no daemon message is sent because the plates go straight into anpr.db.
    CgiResult result = add(R"(["black", "%41BC"], ["whitelistwhitelist12", "CD%20456"])", 3);
    EXPECT_EQ(result.out, json_answer(json_c_text(R"({"count": 2})")));
    EXPECT_TRUE(sent_by(result).empty());
    EXPECT_EQ(plates(), (std::vector<std::string>{"ABC|black", "CD 456|whitelistwhitel"}));
}

// A non-array entry, or a null plate, ends the list: each request stores only the entry before it
// and answers count 1.
TEST_F(AnprTest, AddStopsAtTheFirstMalformedEntry) {
    EXPECT_EQ(add(R"(["black", "AAA1"], 5, ["black", "BBB2"])", 3).out,
              json_answer(json_c_text(R"({"count": 1})")));
    EXPECT_EQ(add(R"(["black", "CCC3"], ["white", null], ["black", "DDD4"])", 3).out,
              json_answer(json_c_text(R"({"count": 1})")));
    EXPECT_EQ(plates(), (std::vector<std::string>{"AAA1|black", "CCC3|black"}));
}

// A '%' without two characters after it stays as written, decoding runs once ("%25%32" becomes
// "%2", not "2"), and an 80-character plate is cut to 63. "%2" sorts first because '%' comes
// before letters.
TEST_F(AnprTest, PlateTextsAreDecodedWithinTheirFields) {
    std::string long_plate(80, 'P');
    EXPECT_EQ(add(R"(["black", "AB%"], ["black", "CD%4"], ["black", ")" + long_plate +
                      R"("], ["black", "%25%32"])",
                  4)
                  .out,
              json_answer(json_c_text(R"({"count": 4})")));
    EXPECT_EQ(plates(), (std::vector<std::string>{"%2|black", "AB%|black", "CD%4|black",
                                                  std::string(63, 'P') + "|black"}));
}

// With cnt 1 only the first name is deleted. In the second request "%43CC3" decodes to CCC3 and is
// deleted, while the non-text 9 ends the list, so BBB2 after it survives.
TEST_F(AnprTest, DeleteReadsNoMoreThanTheCount) {
    add(R"(["black", "AAA1"], ["black", "BBB2"], ["white", "CCC3"])", 3);
    EXPECT_EQ(post("/6183", R"({"cnt": 1, "plate": ["AAA1", "BBB2", "CCC3"]})").out,
              text_answer("OK"));
    EXPECT_EQ(plates(), (std::vector<std::string>{"BBB2|black", "CCC3|white"}));
    EXPECT_EQ(post("/6183", R"({"cnt": 3, "plate": ["%43CC3", 9, "BBB2"]})").out,
              text_answer("OK"));
    EXPECT_EQ(plates(), (std::vector<std::string>{"BBB2|black"}));
}

// Each entry is old plate, new type, new plate. Renaming BBB2 to CCC3 leaves one CCC3 row with the
// new type, and an absent old plate (NONE) still stores the new one.
TEST_F(AnprTest, EditReplacesEachPlateInPlace) {
    add(R"(["black", "AAA1"], ["black", "BBB2"], ["white", "CCC3"])", 3);
    EXPECT_EQ(post("/6185", R"({"cnt": 3, "plate": [["AAA1", "white", "AAA1"],
        ["BBB2", "visitor", "CCC3"], ["NONE", "black", "DDD4"]]})")
                  .out,
              text_answer("OK"));
    EXPECT_EQ(plates(), (std::vector<std::string>{"AAA1|white", "CCC3|visitor", "DDD4|black"}));
    // A malformed entry ends the list: the entries before it are edited.
    EXPECT_EQ(post("/6185", R"({"cnt": 2, "plate": [["DDD4", "white", "EEE5"], ["CCC3"]]})").out,
              text_answer("OK"));
    EXPECT_EQ(plates(), (std::vector<std::string>{"AAA1|white", "CCC3|visitor", "EEE5|white"}));
}

// Ten thousand plates in, edited and out again, a thousand a request (a request body holds
// at most 30 KiB).
TEST_F(AnprTest, TenThousandPlatesRoundTrip) {
    // Five zero-padded digits make text order match numeric order, so expected, built in n order,
    // matches plates() sorted by plate. Each entry such as ", [\"white\", \"P00001\"]" is 21
    // characters, about 21 KB a request.
    auto plate = [](int n) {
        char text[16];
        std::snprintf(text, sizeof text, "P%05d", n);
        return std::string(text);
    };
    std::vector<std::string> expected;
    for (int request = 0; request < 10; ++request) {
        std::string entries;
        for (int n = request * 1000; n < request * 1000 + 1000; ++n) {
            entries += (entries.empty() ? "[\"" : ", [\"") +
                       std::string(n % 2 ? "white" : "black") + "\", \"" + plate(n) + "\"]";
            expected.push_back(plate(n) + (n % 2 ? "|white" : "|black"));
        }
        ASSERT_EQ(add(entries, 1000).out, json_answer(json_c_text(R"({"count": 1000})")));
    }
    EXPECT_EQ(plates(), expected);
    // Editing the last plate shows the whole table was stored and can be found.
    EXPECT_EQ(post("/6185", R"({"cnt": 1, "plate": [["P09999", "visitor", "P09999"]]})").out,
              text_answer("OK"));
    EXPECT_EQ(plates().back(), "P09999|visitor");
    // Deleting in the same batches of a thousand must leave the table empty.
    for (int request = 0; request < 10; ++request) {
        std::string list;
        for (int n = request * 1000; n < request * 1000 + 1000; ++n)
            list += (list.empty() ? "\"" : ", \"") + plate(n) + "\"";
        ASSERT_EQ(post("/6183", "{\"cnt\": 1000, \"plate\": [" + list + "]}").out,
                  text_answer("OK"));
    }
    EXPECT_TRUE(plates().empty());
}

}  // namespace
}  // namespace modtest
