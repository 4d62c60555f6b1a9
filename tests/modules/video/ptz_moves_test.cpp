// The PTZ moves of events ("/6160"-"/6164"): one list per event type and source, one move per
// PTZ camera.
#include <string>

#include "core/json_array.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Sources run from 0 to 63, PTZ cameras up to 64 and event types below 30. Checked failures answer
// "CGI ERROR", but a body that is not JSON gives empty output. A source with no stored moves
// answers an empty ptzInfo list.
const RequestCase kPtzChecks[] = {
    {"SetSourceSixtyFour", "/6160",
     R"({"type": 1, "chn_id": 64, "acto_ptz_channel": 2, "acto_ptz_type": 1})",
     text_answer("CGI ERROR")},
    {"SetSourceNegative", "/6160",
     R"({"type": 1, "chn_id": -1, "acto_ptz_channel": 2, "acto_ptz_type": 1})",
     text_answer("CGI ERROR")},
    {"SetCameraSixtyFive", "/6160",
     R"({"type": 1, "chn_id": 1, "acto_ptz_channel": 65, "acto_ptz_type": 1})",
     text_answer("CGI ERROR")},
    {"SetTypeThirty", "/6160",
     R"({"type": 30, "chn_id": 1, "acto_ptz_channel": 2, "acto_ptz_type": 1})",
     text_answer("CGI ERROR")},
    {"SetNotJson", "/6160", "type=1", ""},
    {"GetSourceSixtyFour", "/6161", R"({"type": 1, "chn_id": 64})", text_answer("CGI ERROR")},
    {"GetEmptySource", "/6161", R"({"type": 1, "chn_id": 9})",
     json_answer(json_c_text(R"({"ptzInfo": []})"))},
    {"DeleteCameraNegative", "/6162", R"({"type": 1, "chn_id": 1, "acto_ptz_channel": -1})",
     text_answer("CGI ERROR")},
    {"UpdateOldSourceSixtyFour", "/6163",
     R"({"type": 1, "chn_id": 1, "old_chn_id": 64, "acto_ptz_channel": 2, "acto_ptz_type": 1})",
     text_answer("CGI ERROR")},
    {"BatchDeleteSourceSixtyFour", "/6164", R"({"type": 1, "chn_id": 64, "ptzChannel": [1]})",
     text_answer("CGI ERROR")},
};

INSTANTIATE_TEST_SUITE_P(PtzMoves, RequestCases, ::testing::ValuesIn(kPtzChecks), case_name);

class PtzMovesTest : public EventTest {
  protected:
    // Strips the JSON header by its length. std::min keeps substr in range when the output is
    // shorter than the header, for instance when it is empty.
    std::string moves(int type, int source) {
        CgiResult result = post("/6161", "{\"type\": " + std::to_string(type) +
                                             ", \"chn_id\": " + std::to_string(source) + "}");
        return result.out.substr(std::min(result.out.size(), kJsonHeader.size()));
    }
    // kValueKeys is indexed by kind: 1 gives preset, 2 patrol and 3 pattern. "acto_ptz_preset": 99
    // always follows the kind's member. For kind 1 the key appears twice and the stored preset is
    // 99, so the last occurrence wins, while other kinds store no preset. ASSERT_EQ in a helper
    // returns only from the helper, so the calling test goes on.
    void add(int type, int source, int camera, int kind, int value) {
        static const char* kValueKeys[] = {"", "acto_ptz_preset", "acto_ptz_patrol",
                                           "acto_ptz_pattern"};
        ASSERT_EQ(
            post("/6160",
                 "{\"type\": " + std::to_string(type) + ", \"chn_id\": " + std::to_string(source) +
                     ", \"acto_ptz_channel\": " + std::to_string(camera) +
                     ", \"acto_ptz_type\": " + std::to_string(kind) + ", \"" + kValueKeys[kind] +
                     "\": " + std::to_string(value) + ", \"acto_ptz_preset\": 99}")
                .out,
            text_answer("OK"));
    }
};

// Camera 64 is the highest camera accepted. The patrol move answers preset 0 even though 99 was
// sent.
TEST_F(PtzMovesTest, AddReplaceMoveAndDelete) {
    add(1, 4, 2, 2, 5);   // patrol 5 on camera 2: the preset member is not the kind's
    add(1, 4, 64, 1, 7);  // preset 7 on camera 64, the last one
    EXPECT_EQ(moves(1, 4), json_c_text(R"({"ptzInfo": [
        {"acto_ptz_channel": 2, "acto_ptz_type": 2, "acto_ptz_preset": 0, "acto_ptz_patrol": 5},
        {"acto_ptz_channel": 64, "acto_ptz_type": 1, "acto_ptz_preset": 99,
         "acto_ptz_patrol": 0}]})"));

    // Adding a second move for camera 2 under the same type and source replaces it, so the count
    // stays 2.
    add(1, 4, 2, 1, 3);  // camera 2 again: its move is replaced
    EXPECT_EQ(json_array_size(json_object_object_get(parse_json(moves(1, 4)).get(), "ptzInfo")),
              2u);

    // "/6163" moves camera 64's entry from source 4 to source 6 and makes it a pattern move. The
    // answer has no pattern member, so the pattern is checked in the stored row, which ends with
    // 8.
    ASSERT_EQ(post("/6163", R"({"type": 1, "chn_id": 6, "old_chn_id": 4, "acto_ptz_channel": 64,
                                "acto_ptz_type": 3, "acto_ptz_pattern": 8})")
                  .out,
              text_answer("OK"));
    EXPECT_EQ(moves(1, 4), json_c_text(R"({"ptzInfo": [{"acto_ptz_channel": 2,
        "acto_ptz_type": 1, "acto_ptz_preset": 99, "acto_ptz_patrol": 0}]})"));
    EXPECT_EQ(moves(1, 6), json_c_text(R"({"ptzInfo": [{"acto_ptz_channel": 64,
        "acto_ptz_type": 3, "acto_ptz_preset": 0, "acto_ptz_patrol": 0}]})"));
    EXPECT_NE(db("dump ptz_params 6 1\n").find(",6,64,0,3,0,0,8]"), std::string::npos)
        << "the pattern is stored";

    // Deleting camera 2 leaves source 4 with no moves, because camera 64 has already moved to
    // source 6.
    ASSERT_EQ(post("/6162", R"({"type": 1, "chn_id": 4, "acto_ptz_channel": 2})").out,
              text_answer("OK"));
    EXPECT_EQ(moves(1, 4), json_c_text(R"({"ptzInfo": []})"));
}

// Camera 200 in the list is ignored without failing the request, and cameras 1 and 3 are removed.
TEST_F(PtzMovesTest, BatchDeleteRemovesTheListedCameras) {
    for (int camera : {1, 2, 3}) add(2, 0, camera, 1, camera);
    ASSERT_EQ(post("/6164", R"({"type": 2, "chn_id": 0, "ptzChannel": [1, 3, 200]})").out,
              text_answer("OK"));
    EXPECT_EQ(moves(2, 0), json_c_text(R"({"ptzInfo": [{"acto_ptz_channel": 2,
        "acto_ptz_type": 1, "acto_ptz_preset": 99, "acto_ptz_patrol": 0}]})"));
}

// Type 20 is stored in its own table, keyed by people-counting group, and each type keeps its own
// list for the same source 1.
TEST_F(PtzMovesTest, EventTypesAndPeopleCountingKeepTheirOwnLists) {
    add(0, 1, 2, 1, 1);   // alarm input 1
    add(1, 1, 3, 1, 1);   // motion of channel 1
    add(20, 1, 4, 1, 1);  // people-counting group 1
    EXPECT_NE(moves(0, 1).find("\"acto_ptz_channel\": 2"), std::string::npos);
    EXPECT_NE(moves(1, 1).find("\"acto_ptz_channel\": 3"), std::string::npos);
    EXPECT_NE(moves(20, 1).find("\"acto_ptz_channel\": 4"), std::string::npos);
    EXPECT_EQ(moves(1, 1).find("\"acto_ptz_channel\": 2"), std::string::npos);
    EXPECT_TRUE(is_stored("peoplecnt_ptz_params", 1)) << database_snapshot();
}

}  // namespace
}  // namespace modtest
