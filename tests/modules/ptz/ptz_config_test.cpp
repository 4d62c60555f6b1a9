// PTZ configuration: the PTZ port and speeds of a channel, the support query, and tours (8 of
// 48 rows per channel) defined, defined for a fisheye camera, and cleared.
#include <string>

#include "core/messages/ptz_messages.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// The answer the "/6050" refusals give. The other refusals below give no output.
const std::string kJsonErrorAnswer = json_answer(kJsonError);

// A complete port request using values that differ from the factory ones read back for a new
// channel (9600, 8, 1 and zeros). It ends in a comma, so `members` must not be empty and must hold
// `cnt` and `chnid` where the set needs them.
std::string port(const std::string& members) {
    return R"({"connectType": 1, "baudRate": 4800, "dataBits": 7, "stopBits": 2,)"
           R"( "parityType": 1, "protocol": 13, "address": 9, )" +
           members + "}";
}

// A tour request whose path holds `rows` rows: preset 100 + row, time 200 + row, speed row.
std::string tour(const std::string& head, int rows) {
    std::string path;
    for (int row = 0; row < rows; ++row) {
        // The path can be shorter or longer than the head's rowsize. The tests use this to give
        // rowsize 3 with one row, or 49 rows.
        path += (row ? ", " : "") + std::string(R"({"preset": )") + std::to_string(100 + row) +
                R"(, "time": )" + std::to_string(200 + row) + R"(, "speed": )" +
                std::to_string(row) + "}";
    }
    return "{" + head + R"(, "path": [)" + path + "]}";
}

// Every row of every tour of channel 2 set: preset 1000 + 100 × tour + row.
std::string stored_tours_line() {
    std::string tours;
    for (int t = 0; t < 8; ++t) {
        std::string stops;
        for (int row = 0; row < 48; ++row) {
            // Each stop is [row, preset, time 7, speed 3]. For example, tour 2 row 47 holds preset
            // 1000 + 200 + 47 = 1247.
            stops += (row ? "," : "") + std::string("[") + std::to_string(row) + "," +
                     std::to_string(1000 + 100 * t + row) + ",7,3]";
        }
        tours += (t ? "," : "") + std::string("[") + std::to_string(t) + ",[" + stops + "]]";
    }
    return R"(put ptz_tour 2 {"tours": [)" + tours + "]}\n";
}

class PtzConfigTest : public ModuleTest {
  protected:
    // The stored tour `t` of channel 2 as [preset, time, speed] per row.
    std::vector<std::array<int, 3>> stored_tour(int t) {
        // Parses the dumped record of channel 2.
        JsonPtr record = parse_json(db("dump ptz_tour 2\n"));
        // Rows that the record does not list read as zeros.
        std::vector<std::array<int, 3>> rows(48, {0, 0, 0});
        json_object* tours = json_object_object_get(record.get(), "tours");
        for (std::size_t i = 0; i < json_object_array_length(tours); ++i) {
            json_object* entry = json_object_array_get_idx(tours, i);
            // Each entry is [tour id, stops]; entries of other tours are skipped.
            if (json_object_get_int(json_object_array_get_idx(entry, 0)) != t)
                continue;
            json_object* stops = json_object_array_get_idx(entry, 1);
            for (std::size_t s = 0; s < json_object_array_length(stops); ++s) {
                json_object* stop = json_object_array_get_idx(stops, s);
                // The row index comes from the stop's first element. `at()` throws on an index of
                // 48 or more, failing the test.
                int row = json_object_get_int(json_object_array_get_idx(stop, 0));
                for (int f = 0; f < 3; ++f)
                    rows.at(row)[f] = json_object_get_int(json_object_array_get_idx(stop, f + 1));
            }
        }
        return rows;
    }
};

// Channel 64 is refused on every path. Plain tours refuse ids 8 and -1, while fisheye tours refuse
// 0 and 9. 49 rows or a negative rowsize are refused. A port that was never set reads the factory
// values.
const RequestCase kConfigCases[] = {
    {"PortWithoutChannel", "/6050", "{}", kJsonErrorAnswer},
    {"PortChannel64", "/6050", R"({"chnid": 64})", kJsonErrorAnswer},
    {"PortNotJson", "/6050", "chnid=1", kJsonErrorAnswer},
    {"PortOfANewChannel", "/6050", R"({"chnid": 5})",
     json_answer(json_c_text(R"({"camId": 5, "connectType": 0, "baudRate": 9600, "dataBits": 8,)"
                             R"( "stopBits": 1, "parityType": 0, "protocol": 0, "address": 0})"))},
    {"SetPortDataBits9", "/6051", port(R"("cnt": 1, "chnid": [1], "dataBits": 9)"), ""},
    {"SetPortProtocol14", "/6051", port(R"("cnt": 1, "chnid": [1], "protocol": 14)"), ""},
    {"SetPortWithoutCnt", "/6051", port(R"("chnid": [1])"), ""},
    {"SetPortNegativeAddress", "/6051", port(R"("cnt": 1, "chnid": [1], "address": -1)"), ""},
    {"SupportNotJson", "/6052", "camId=1", ""},
    {"SpeedChannel64", "/6053", R"({"camId": 64})", ""},
    {"SetSpeedChannelNegative", "/6054", R"({"camId": -1, "pan_speed": 1})", ""},
    {"TourChannel64", "/6055", tour(R"("chn": 64, "tourid": 0, "rowsize": 1)", 1), ""},
    {"TourId8", "/6055", tour(R"("chn": 2, "tourid": 8, "rowsize": 1)", 1), ""},
    {"TourIdNegative", "/6055", tour(R"("chn": 2, "tourid": -1, "rowsize": 1)", 1), ""},
    {"TourRows49", "/6055", tour(R"("chn": 2, "tourid": 0, "rowsize": 49)", 49), ""},
    {"TourRowsNegative", "/6055", tour(R"("chn": 2, "tourid": 0, "rowsize": -1)", 1), ""},
    {"FisheyeTourId0", "/6056", tour(R"("chn": 2, "tourid": 0, "rowsize": 1)", 1), ""},
    {"FisheyeTourId9", "/6056", tour(R"("chn": 2, "tourid": 9, "rowsize": 1)", 1), ""},
    {"FisheyeRows49", "/6056", tour(R"("chn": 2, "tourid": 1, "rowsize": 49)", 49), ""},
    {"FisheyeChannel64", "/6056", tour(R"("chn": 64, "tourid": 1, "rowsize": 1)", 1), ""},
    {"ClearTourId8", "/6057", R"({"chn": 2, "tourid": 8})", ""},
    {"ClearChannel64", "/6057", R"({"chn": 64, "tourid": 1})", ""},
};
INSTANTIATE_TEST_SUITE_P(Config, RequestCases, ::testing::ValuesIn(kConfigCases), case_name);

TEST_F(PtzConfigTest, PortIsStoredForTheChannelsPresentOnlyAndReadBack) {
    // `cnt` is 4, but only channel 3 of `chnid` is stored. Channel 70 leaves no trace.
    EXPECT_EQ(post("/6051", port(R"("cnt": 4, "chnid": [3, 70])")).out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1252, 3485}));
    EXPECT_EQ(sent[0].int32_at(0), 3);
    cgi_log_info record = sent[1].log_record();
    EXPECT_EQ(record.sub_type, 206);
    EXPECT_EQ(record.param_type, 904);
    // The log channel is one more than the set channel: 3 gives 4 here, and 4 gives 5 in the speed
    // test.
    EXPECT_EQ(record.channel, 4);
    // Counts the records that carry the request's baud rate, to show exactly one channel changed.
    int changed = 0;
    for (const JsonPtr& record : stored("ptz_port"))
        changed += int_member(record.get(), "baud_rate") == 4800 ? 1 : 0;
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(post("/6050", R"({"chnid": 3})").out,
              json_answer(json_c_text(R"({"camId": 3, "connectType": 1, "baudRate": 4800,)"
                                      R"( "dataBits": 7, "stopBits": 2, "parityType": 1,)"
                                      R"( "protocol": 13, "address": 9})")));
}

TEST_F(PtzConfigTest, SupportQuery) {
    // With the default reply, the answer is "0" and the message carries the camId. A reply of -1
    // is passed on, 7 is answered as "0", and silence gives "CGI ERROR".
    EXPECT_EQ(post("/6052", R"({"camId": 3})").out, text_answer("0"));
    EXPECT_EQ(daemon_messages_of_type(1262).at(0).int32_at(0), 3);
    set_standin_rules("1262 int=-1\n");
    EXPECT_EQ(post("/6052", R"({"camId": 3})").out, text_answer("-1"));
    set_standin_rules("1262 int=7\n");
    EXPECT_EQ(post("/6052", R"({"camId": 3})").out, text_answer("0"));
    set_standin_rules("1262 silent\n");
    EXPECT_EQ(post("/6052", R"({"camId": 3})").out, text_answer("CGI ERROR"));
}

TEST_F(PtzConfigTest, SpeedsMissingFromTheRequestAreStoredAsZero) {
    EXPECT_EQ(post("/6054", R"({"camId": 4, "pan_speed": 5, "tilt_speed": 6, "zoom_speed": 7,)"
                            R"( "foucs_speed": 8})")
                  .out,
              text_answer("OK"));
    EXPECT_EQ(post("/6053", R"({"camId": 4})").out,
              json_answer(json_c_text(R"({"pan_speed": 5, "tilt_speed": 6, "zoom_speed": 7,)"
                                      R"( "foucs_speed": 8})")));
    // This set gives only `pan_speed`, so the three other speeds are stored as 0 and not kept.
    EXPECT_EQ(post("/6054", R"({"camId": 4, "pan_speed": 9})").out, text_answer("OK"));
    EXPECT_EQ(post("/6053", R"({"camId": 4})").out,
              json_answer(json_c_text(R"({"pan_speed": 9, "tilt_speed": 0, "zoom_speed": 0,)"
                                      R"( "foucs_speed": 0})")));
    std::vector<DaemonMessage> logs = daemon_messages_of_type(3485);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].log_record().channel, 5);
}

TEST_F(PtzConfigTest, TourSetReplacesItsRowsAndKeepsEverythingElse) {
    // Fills all 8 tours × 48 rows of channel 2, so any stray write would show.
    db(stored_tours_line());
    std::vector<std::vector<std::array<int, 3>>> tours_before;
    for (int t = 0; t < 8; ++t) tours_before.push_back(stored_tour(t));
    const std::vector<std::array<int, 3>>& before = tours_before[3];
    EXPECT_EQ(post("/6055", tour(R"("chn": 2, "tourid": 3, "rowsize": 2)", 2)).out,
              text_answer("OK"));
    std::vector<std::array<int, 3>> after = stored_tour(3);
    EXPECT_EQ(after[0], (std::array<int, 3>{100, 200, 0}));
    EXPECT_EQ(after[1], (std::array<int, 3>{101, 201, 1}));
    // Rows past the request's rowsize keep their stored values.
    for (int row = 2; row < 48; ++row) EXPECT_EQ(after[row], before[row]) << row;
    for (int t = 0; t < 8; ++t) {
        if (t != 3)
            EXPECT_EQ(stored_tour(t), tours_before[t]) << "tour " << t;
    }
    // Checks the fixture itself: 1000 + 100 × 2 + 47, time 7, speed 3.
    EXPECT_EQ(tours_before[2][47], (std::array<int, 3>{1247, 7, 3}));

    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1264, 3485}));
    // The message holds the request's rows. `stops[2]` lies past rowsize 2 and stays 0.
    auto definition = sent[0].as<ptz_tour_set_msg>();
    EXPECT_EQ(definition.channel, 2);
    EXPECT_EQ(definition.tour_id, 3);
    EXPECT_EQ(definition.rows, 2);
    EXPECT_EQ(definition.stops[1].preset, 101);
    EXPECT_EQ(definition.stops[1].time, 201);
    EXPECT_EQ(definition.stops[1].speed, 1);
    EXPECT_EQ(definition.stops[2].preset, 0);
    EXPECT_EQ(sent[1].log_record().param_type, 904);
}

TEST_F(PtzConfigTest, TourSetOfFullRowsAndAShortPath) {
    EXPECT_EQ(post("/6055", tour(R"("chn": 2, "tourid": 7, "rowsize": 48)", 48)).out,
              text_answer("OK"));
    // The 48-row path writes row 47 as preset 147, time 247, speed 47.
    EXPECT_EQ(stored_tour(7)[47], (std::array<int, 3>{147, 247, 47}));
    // Rows the path does not hold read as zeros.
    EXPECT_EQ(post("/6055", tour(R"("chn": 2, "tourid": 7, "rowsize": 3)", 1)).out,
              text_answer("OK"));
    std::vector<std::array<int, 3>> rows = stored_tour(7);
    EXPECT_EQ(rows[0], (std::array<int, 3>{100, 200, 0}));
    EXPECT_EQ(rows[1], (std::array<int, 3>{0, 0, 0}));
    // Row 3 is past rowsize 3, so it keeps what the first set stored.
    EXPECT_EQ(rows[3], (std::array<int, 3>{103, 203, 3}));
}

TEST_F(PtzConfigTest, FisheyeTourIsToldOnlyInItsSlot) {
    // Fisheye tour ids count from 1: `tourid` 8 lands in slot 7.
    EXPECT_EQ(post("/6056", tour(R"("chn": 2, "tourid": 8, "streamId": 3, "rowsize": 48)", 48)).out,
              text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1269, 3485}));
    auto definition = sent[0].as<fisheye_tour_set_msg>();
    EXPECT_EQ(definition.channel, 2);
    EXPECT_EQ(definition.stream_id, 3);
    EXPECT_EQ(definition.tour_index, 7);
    EXPECT_EQ(definition.tours[7].presets[47], 147);
    EXPECT_EQ(definition.tours[7].times[0], 200);
    EXPECT_EQ(definition.tours[7].speeds[47], 47);
    // Only the slot named by `tour_index` is filled; the other slots stay zero.
    EXPECT_EQ(definition.tours[6].presets[0], 0);
    EXPECT_EQ(stored("ptz_tour").size(), 64u);  // nothing stored: factory rows of every channel
    EXPECT_EQ(stored_tour(7)[0], (std::array<int, 3>{0, 0, 0}));
}

TEST_F(PtzConfigTest, ClearEmptiesEveryRowOfTheTourOnly) {
    db(stored_tours_line());
    // `fisheyeType` and `streamId` are not stored, only passed on in the message key.
    EXPECT_EQ(post("/6057", R"({"chn": 2, "tourid": 5, "fisheyeType": 1, "streamId": 6})").out,
              text_answer("OK"));
    for (const std::array<int, 3>& row : stored_tour(5)) {
        EXPECT_EQ(row[0], 0);
        // The clear sets each preset of the tour to 0, while the stored time of 7 stays.
        EXPECT_EQ(row[1], 7);
    }
    // Tour 6 keeps its fixture preset, 1000 + 600 + 0.
    EXPECT_EQ(stored_tour(6)[0][0], 1600);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1257, 3485}));
    ptz_tour_key key = sent[0].as<ptz_tour_clear_msg>().key;
    EXPECT_EQ(key.channel, 2);
    EXPECT_EQ(key.tour_id, 5);
    EXPECT_EQ(key.fisheye_type, 1);
    EXPECT_EQ(key.stream_id, 6);
}

}  // namespace
}  // namespace modtest
