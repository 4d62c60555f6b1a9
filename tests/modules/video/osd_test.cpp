// OSD and privacy masks: the recorder's OSD of a channel ("/6000"-"/6002"), the cameras' own OSD
// ("/6996", "/6997"), the recorder's privacy masks ("/6018") and the cameras' masks ("/6019",
// "/6115", "/6116", "/6173", "/6198").
#include <string>

#include "core/json_array.h"
#include "core/messages/video_messages.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// A "/6001" request for channel 2, with members replaced or added by `members`.
std::string osd_set(const std::string& members = "") {
    // The members in `members` are appended after these base members, not spliced in. A replacing
    // member such as "dateFormat": 4 therefore appears twice, and it takes effect only if the
    // parser keeps the last occurrence of a duplicate key.
    std::string base = R"("camId": 2, "camName": "Gate", "showName": 1, "showDate": 1,
        "showWeek": 0, "dateFormat": 3, "timeFormat": 1, "datePosX": 0.25, "datePosY": 0.5,
        "namePosX": 0.75, "namePosY": 1, "alpha": 40)";
    // An empty `members` adds nothing, so the default request has no trailing comma and stays
    // valid JSON.
    return "{" + base + (members.empty() ? "" : ", " + members) + "}";
}

// A "/6996" request for camera 4.
std::string osd_config_set(const std::string& members = "") {
    std::string base = R"("ch": 4, "enable_text": 1, "text_name": "Door", "textpos": 2,
        "enable_date": 1, "datepos": 3, "dateformat": 1, "fontSize": 5)";
    return "{" + base + (members.empty() ? "" : ", " + members) + "}";
}

// `count` mask areas numbered from 0.
std::string areas_json(int count) {
    // For a count of 2 this gives two objects with area_id 0 and 1 and names "m0" and "m1", both
    // sharing the same rectangle (10, 20, 30, 40), fill_color 2 and ratio 3. A count of 0 gives
    // "[]".
    std::string areas = "[";
    for (int i = 0; i < count; ++i) {
        areas += (i ? ", " : "") + std::string(R"({"area_id": )") + std::to_string(i) +
                 R"(, "enable": 1, "start_x": 10, "start_y": 20, "area_width": 30,)"
                 R"( "area_height": 40, "fill_color": 2, "ratio": 3, "name": "m)" +
                 std::to_string(i) + "\"}";
    }
    return areas + "]";
}

// A "/6019" request for channels [1, 70], two masks and the given number of listed areas. "num"
// and "mosaicNum" are written independently of `areas`, so a case can claim more areas than it
// lists, or a negative or overflowing count.
std::string mask_set(int num, int mosaic_num, int areas, const std::string& members = "") {
    return R"({"cnt": 2, "chnid": [1, 70], "enable": 1, "cgiSdkFlag": 1, "areaMaskEnable": 1,)"
           R"( "mosaicSupport": 1, "num": )" +
           std::to_string(num) + R"(, "mosaicNum": )" + std::to_string(mosaic_num) +
           R"(, "area": )" + areas_json(areas) + (members.empty() ? "" : ", " + members) + "}";
}

// An all-zero config whose channel is -1. As the 3211 reply, it makes "/6997" answer only {
// "disconnect": 0 }, with none of the text or position members.
camera_osd_config offline_camera() {
    camera_osd_config config{};
    config.channel = -1;
    return config;
}

// Each case holds a name, a path, a request body, the expected output and, optionally, a rule for
// how the message of the given type is answered. "/6000" takes its channel as bare text, and 64
// and -1 fall outside the accepted channels. Bad "/6000"-"/6002" and "/6996"/"/6997" input
// produces empty output. A 3211 reply of only 8 zero bytes is treated like no reply at all and
// gives "CGI ERROR". For 3210, an int reply of -1 gives "NO_SUPPORT" and 5 gives "ERROR".
const RequestCase kOsdChecks[] = {
    {"OsdChannelSixtyFour", "/6000", "64", ""},
    {"OsdChannelNegative", "/6000", "-1", ""},
    {"OsdDateFormatFour", "/6001", osd_set(R"("dateFormat": 4)"), ""},
    {"OsdNegativePosition", "/6001", osd_set(R"("datePosX": -0.5)"), ""},
    {"OsdPositionNotNumber", "/6001", osd_set(R"("namePosY": "left")"), ""},
    {"OsdNegativeAlpha", "/6001", osd_set(R"("alpha": -1)"), ""},
    {"OsdChannelSixtyFourSet", "/6001", osd_set(R"("camId": 64)"), ""},
    {"OsdWithoutPosition", "/6001",
     R"({"camId": 2, "camName": "a", "showName": 1, "showDate": 1, "showWeek": 0,
         "dateFormat": 3, "timeFormat": 1, "datePosX": 0.25, "datePosY": 0.5, "namePosX": 0.75,
         "alpha": 40})",
     ""},
    {"OsdNotJson", "/6001", "camId=2", ""},
    {"NameWithoutName", "/6002", R"({"camId": 1})", ""},
    {"NameWithoutChannel", "/6002", R"({"camName": "x"})", ""},
    {"NameChannelSixtyFour", "/6002", R"({"camId": 64, "camName": "x"})", ""},
    {"NameNotJson", "/6002", "camName=x", ""},
    {"CameraOsdIdSixtyFour", "/6997", R"({"id": 64})", ""},
    {"CameraOsdOffline", "/6997", R"({"id": 5})", json_answer(R"({ "disconnect": 0 })"),
     "3211 payload=" + hex_payload(offline_camera()) + "\n"},
    {"CameraOsdShortReply", "/6997", R"({"id": 5})", text_answer("CGI ERROR"), "3211 zeros=8\n"},
    {"CameraOsdNoReply", "/6997", R"({"id": 5})", text_answer("CGI ERROR"), "3211 silent\n"},
    {"CameraOsdSetWithoutFontSize", "/6996",
     R"({"ch": 4, "enable_text": 1, "text_name": "Door", "textpos": 2, "enable_date": 1,
         "datepos": 3, "dateformat": 1})",
     ""},
    {"CameraOsdSetChannelSixtyFour", "/6996", osd_config_set(R"("ch": 64)"), ""},
    {"CameraOsdNotSupported", "/6996", osd_config_set(), text_answer("NO_SUPPORT"),
     "3210 int=-1\n"},
    {"CameraOsdError", "/6996", osd_config_set(), text_answer("ERROR"), "3210 int=5\n"},
    {"CameraOsdSetNoReply", "/6996", osd_config_set(), text_answer("CGI ERROR"), "3210 silent\n"},
    {"MasksWithoutArea", "/6019", R"({"cnt": 1, "chnid": [1]})", ""},
    {"MasksWithoutChannels", "/6019", R"({"cnt": 1, "area": []})", ""},
    {"MasksNotJson", "/6019", "cnt=1", ""},
    {"CameraMasksIdSixtyFour", "/6115", R"({"id": 64})", ""},
    {"CameraMasksShortReply", "/6115", R"({"id": 3})", text_answer("CGI ERROR"), "2502 zeros=8\n"},
    {"CameraMasksNoReply", "/6115", R"({"id": 3})", text_answer("CGI ERROR"), "2502 silent\n"},
    {"ModelTypeIdSixtyFour", "/6116", R"({"id": 64})", ""},
    {"ModelTypeNoReply", "/6116", R"({"id": 3})", text_answer("CGI ERROR"), "2503 silent\n"},
    {"DeleteAreaTwentyFive", "/6173", R"({"chan_id": 3, "area_id": 25})", json_answer(kJsonError)},
    {"DeleteChannelSixtyFour", "/6173", R"({"chan_id": 64, "area_id": 1})",
     json_answer(kJsonError)},
    {"DeleteNotJson", "/6173", "chan_id=1", json_answer(kJsonError)},
    {"EditChannelSixtyFour", "/6198", R"({"chnid": 64, "maskid": 1})", json_answer(kJsonError)},
    {"EditNoReply", "/6198", R"({"chnid": 3, "maskid": 1})", json_answer(kJsonError),
     "3353 silent\n"},
};
// case_name builds each instance's test name from the case's first member.
INSTANTIATE_TEST_SUITE_P(Osd, RequestCases, ::testing::ValuesIn(kOsdChecks), case_name);

class OsdTest : public EventTest {};

// A 70-character name comes back cut to 63 characters. One 1007 message tells that channel 2
// changed. The integer namePosY 1 reads back as 1.0 because positions are answered as floating
// point. Channel 5 was never set, so it answers zeros and the name "CAM6".
TEST_F(OsdTest, OsdIsStoredToldAndReadBack) {
    const std::string long_name(70, 'n');
    CgiResult result = post("/6001", osd_set(R"("camName": ")" + long_name + "\""));
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1007}));
    osd_changed_msg told = sent[0].as<osd_changed_msg>();
    EXPECT_EQ(told.channel, 2);
    EXPECT_EQ(told.changed, 1);
    EXPECT_EQ(told.reserved, 0);
    EXPECT_EQ(get("/6000", "2").out,
              json_answer(json_c_text(R"({"camId": 2, "camName": ")" + long_name.substr(0, 63) +
                                      R"(", "showName": 1, "showDate": 1, "showWeek": 0,
                  "dateFormat": 3, "timeFormat": 1, "datePosX": 0.25, "datePosY": 0.5,
                  "namePosX": 0.75, "namePosY": 1.0, "alpha": 40})")));
    EXPECT_EQ(get("/6000", "5").out,
              json_answer(json_c_text(R"({"camId": 5, "camName": "CAM6", "showName": 0,
                  "showDate": 0, "showWeek": 0, "dateFormat": 0, "timeFormat": 0,
                  "datePosX": 0.0, "datePosY": 0.0, "namePosX": 0.0, "namePosY": 0.0,
                  "alpha": 0})")));
}

// "/6002" changes only the stored name and cuts it to 31 characters, not the 63 that "/6001"
// keeps. It sends no message and leaves the switches, format, alpha and positions stored under
// their own member names. date_pos_y stays the number 0.5.
TEST_F(OsdTest, RenameKeepsTheSwitchesAndPositions) {
    ASSERT_EQ(post("/6001", osd_set()).out, text_answer("OK"));
    CgiResult result = post("/6002", R"({"camId": 2, "camName": ")" + std::string(40, 'r') + "\"}");
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_TRUE(sent_by(result).empty());
    JsonPtr osd = stored_at("osd", 2);
    EXPECT_EQ(text_member(osd.get(), "name"), std::string(31, 'r'));
    EXPECT_EQ(int_member(osd.get(), "show_name"), 1);
    EXPECT_EQ(int_member(osd.get(), "date_format"), 3);
    EXPECT_EQ(int_member(osd.get(), "alpha"), 40);
    EXPECT_EQ(member_text(osd.get(), "date_pos_y"), "0.5");
}

// The request's 300-character sub text is cut to 255 in the 3210 config, and "type" and
// "fontSizeSub" are carried too. Reading back through "/6997" sends a single 3211 for channel 4.
// The answer repeats the config's texts and switches, leaves the sub members that were not set at
// 0 and marks disconnect 1. Font sizes are not part of the answer.
TEST_F(OsdTest, CameraOsdIsSetAndReadBack) {
    EXPECT_EQ(post("/6996", osd_config_set(R"("type": 7, "text_name_sub": ")" +
                                           std::string(300, 's') + R"(", "fontSizeSub": 2)"))
                  .out,
              text_answer("OK"));
    std::vector<DaemonMessage> set = daemon_messages_of_type(3210);
    ASSERT_EQ(set.size(), 1u);
    camera_osd_config config = set[0].as<osd_config_set_msg>().config;
    EXPECT_EQ(config.channel, 4);
    EXPECT_STREQ(config.text_name, "Door");
    EXPECT_EQ(config.font_size, 5);
    EXPECT_EQ(std::string(config.text_name_sub), std::string(255, 's'));
    EXPECT_EQ(config.font_size_sub, 2);
    EXPECT_EQ(config.type, 7);
    CgiResult read = post("/6997", R"({"id": 4})");
    EXPECT_EQ(read.out, json_answer(json_c_text(
                            R"({"enable_text": 1, "text_name": "Door", "textpos": 2,
                "enable_date": 1, "datepos": 3, "dateformat": 1, "enable_text_sub": 0,
                "text_name_sub": ")" +
                            std::string(255, 's') +
                            R"(", "textpos_sub": 0, "enable_date_sub": 0, "datepos_sub": 0,
                "dateformat_sub": 0, "disconnect": 1})")));
    ASSERT_EQ(types_of(sent_by(read)), (std::vector<int32_t>{3211}));
    EXPECT_EQ(sent_by(read)[0].as<osd_config_query_msg>().channel, 4);
}

// Both text fields are filled to their full size with no terminating NUL, and the answer stops at
// each field's end: 256 characters each, with nothing from the next field.
TEST_F(OsdTest, CameraOsdTextsEndWithinTheirFields) {
    camera_osd_config config{};
    config.channel = 1;
    std::memset(config.text_name, 'a', sizeof config.text_name);
    std::memset(config.text_name_sub, 'b', sizeof config.text_name_sub);
    set_standin_rules("3211 payload=" + hex_payload(config) + "\n");
    JsonPtr answer = json_body(post("/6997", R"({"id": 1})"));
    EXPECT_EQ(text_member(answer.get(), "text_name"), std::string(256, 'a'));
    EXPECT_EQ(text_member(answer.get(), "text_name_sub"), std::string(256, 'b'));
}

// One stored row for channel 5, [0, 3, 1, 4, 5, 6, 7, 8, 9, 10], is read from its second element
// on. That gives area_id 3, enable 1, start_x 4, start_y 5, area_width 6, area_height 7, width 8,
// height 9 and fill_color 10. The answer still lists all 64 channels, each with 24 areas.
TEST_F(OsdTest, StoredMasksListEveryChannel) {
    db(R"(put privacy_mask 5 {"areas": [[0, 3, 1, 4, 5, 6, 7, 8, 9, 10]]})"
       "\n");
    JsonPtr answer = json_body(get("/6018"));
    ASSERT_EQ(json_array_size(answer.get()), 64u);
    json_object* fifth = json_array_element(answer.get(), 5);
    EXPECT_EQ(int_member(fifth, "id"), 5);
    json_object* areas = json_array_member(fifth, "area");
    ASSERT_EQ(json_array_size(areas), 24u);
    EXPECT_EQ(json_object_to_json_string_ext(json_array_element(areas, 0), JSON_C_TO_STRING_SPACED),
              json_c_text(R"({"area_id": 3, "enable": 1, "start_x": 4, "start_y": 5,
                  "area_width": 6, "area_height": 7, "width": 8, "height": 9,
                  "fill_color": 10})"));
}

// The areas of a "/6019" request sent with 2509: num + mosaicNum of them, at most 28 and at most
// the areas present, each count taken as 0 when negative.
struct AreaCountCase {
    const char* name;
    int num;
    int mosaic_num;
    int areas_present;
    // The number of leading areas expected in the 2509 message, with area_id i and name "m<i>".
    // Every later slot must be disabled.
    int areas_sent;
};
// Traced examples: 20 + 20 = 40, capped at 28 because 30 are present. -5 counts as 0, plus 3 gives
// 3, and 5 are present, so 3 are sent. 3 + 0 = 3, but only 2 are present, so 2 are sent. Two
// INT_MAX counts must not wrap around and still give 28.
const AreaCountCase kAreaCounts[] = {
    {"TwentyPlusTwenty", 20, 20, 30, 28}, {"AtTheBound", 20, 8, 28, 28},
    {"OnePastTheBound", 20, 9, 29, 28},   {"NegativeNum", -5, 3, 5, 3},
    {"FewerPresent", 3, 0, 2, 2},         {"Overflow", 2147483647, 2147483647, 30, 28},
};
class AreaCounts : public EventTest, public ::testing::WithParamInterface<AreaCountCase> {};

// num and mosaic_num are carried unchanged, even when negative or huge, and only the copied areas
// are bounded. Every slot up to kCameraMaskAreas is checked, so leftover slots must have enable 0.
TEST_P(AreaCounts, SendOnlyTheAreasThatFit) {
    const AreaCountCase& c = GetParam();
    EXPECT_EQ(post("/6019", mask_set(c.num, c.mosaic_num, c.areas_present)).out, text_answer("OK"));
    std::vector<DaemonMessage> sent = daemon_messages_of_type(2509);
    ASSERT_EQ(sent.size(), 1u);
    auto message = sent[0].as<privacy_mask_set_msg>();
    EXPECT_EQ(message.num, c.num);
    EXPECT_EQ(message.mosaic_num, c.mosaic_num);
    for (int i = 0; i < kCameraMaskAreas; ++i) {
        if (i < c.areas_sent) {
            EXPECT_EQ(message.areas[i].area_id, i);
            EXPECT_EQ(std::string(message.areas[i].name), "m" + std::to_string(i));
        } else {
            EXPECT_EQ(message.areas[i].enable, 0) << i;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Masks, AreaCounts, ::testing::ValuesIn(kAreaCounts),
                         [](const auto& info) { return std::string(info.param.name); });

// The 64-byte channel field holds only channel 1, because 70 lies outside the 64 channels. Area 1
// lands in slot 1 with every member in place. delMask 9 is carried, and a second request without
// delMask sends 0 in the second 2509 message.
TEST_F(OsdTest, MaskMessageCarriesEveryMemberAtItsPlace) {
    EXPECT_EQ(post("/6019", mask_set(1, 1, 2, R"("delMask": 9)")).out, text_answer("OK"));
    auto message = daemon_messages_of_type(2509).at(0).as<privacy_mask_set_msg>();
    EXPECT_EQ(std::string(message.channels, 64), channel_text({1}));
    EXPECT_EQ(message.enable, 1);
    EXPECT_EQ(message.cgi_sdk_flag, 1);
    EXPECT_EQ(message.area_mask_enable, 1);
    EXPECT_EQ(message.mosaic_support, 1);
    EXPECT_EQ(message.del_mask, 9u);
    EXPECT_EQ(message.areas[1].start_x, 10);
    EXPECT_EQ(message.areas[1].area_height, 40);
    EXPECT_EQ(message.areas[1].fill_color, 2);
    EXPECT_EQ(message.areas[1].ratio, 3);
    EXPECT_EQ(post("/6019", mask_set(1, 0, 1)).out, text_answer("OK"));
    EXPECT_EQ(daemon_messages_of_type(2509).at(1).as<privacy_mask_set_msg>().del_mask, 0u);
}

// After masks are set on channel 1, "/6115" sends one 2502 for channel 1 and answers one record
// with its keys in this fixed order. The area list has as many entries as the camera's maxMaskSum,
// here 4, not the 2 areas that were set. Each area adds width 460 and height 260, and left, top,
// right and bottom repeat start_x, start_y, area_width and area_height (10, 20, 30, 40).
TEST_F(OsdTest, CameraMasksSetAreReadBack) {
    ASSERT_EQ(post("/6019", mask_set(2, 0, 2)).out, text_answer("OK"));
    CgiResult read = post("/6115", R"({"id": 1})");
    ASSERT_EQ(types_of(sent_by(read)), (std::vector<int32_t>{2502}));
    EXPECT_EQ(sent_by(read)[0].as<privacy_mask_query_msg>().channel, 1);
    JsonPtr answer = json_body(read);
    ASSERT_EQ(json_array_size(answer.get()), 1u);
    json_object* record = json_array_element(answer.get(), 0);
    EXPECT_EQ(keys_of(record),
              (std::vector<std::string>{"id", "num", "maxPtzZoomRatio", "areaEnable", "enable",
                                        "sdkversion", "cgiSdkFlag", "colorList", "mosaicSupport",
                                        "mosaicNum", "colorSupport", "maxMaskSum", "area"}));
    EXPECT_EQ(int_member(record, "id"), 1);
    EXPECT_EQ(int_member(record, "num"), 2);
    json_object* areas = json_array_member(record, "area");
    ASSERT_EQ(json_array_size(areas), 4u);  // the camera's maxMaskSum
    EXPECT_EQ(json_object_to_json_string_ext(json_array_element(areas, 1), JSON_C_TO_STRING_SPACED),
              json_c_text(R"({"area_id": 1, "enable": 1, "start_x": 10, "start_y": 20,
                  "area_width": 30, "area_height": 40, "width": 460, "height": 260,
                  "fill_color": 2, "left": 10, "top": 20, "right": 30, "bottom": 40,
                  "ratio": 3, "name": "m1"})"));
}

// The reply holds two whole records plus one extra byte, and the answer lists exactly two records.
// A maxMaskSum of 40 yields 28 areas and -2 yields none. The 32-byte sdk_version, filled without a
// NUL, is read as exactly 32 characters.
TEST_F(OsdTest, CameraMaskCountsAreClampedToTheRecord) {
    camera_privacy_masks record{};
    record.id = 3;
    record.max_mask_sum = 40;
    std::memset(record.sdk_version, 'v', sizeof record.sdk_version);
    std::string two = hex_payload(record);
    record.max_mask_sum = -2;
    two += hex_payload(record);
    set_standin_rules("2502 payload=" + two + "00\n");
    JsonPtr answer = json_body(post("/6115", R"({"id": 3})"));
    ASSERT_EQ(json_array_size(answer.get()), 2u);
    json_object* first = json_array_element(answer.get(), 0);
    EXPECT_EQ(json_array_size(json_array_member(first, "area")), 28u);
    EXPECT_EQ(text_member(first, "sdkversion"), std::string(32, 'v'));
    EXPECT_EQ(json_array_size(json_array_member(json_array_element(answer.get(), 1), "area")), 0u);
}

// Area 24 is accepted here, while area 25 in kOsdChecks is rejected. One 2508 message carries the
// channel and the area.
TEST_F(OsdTest, MaskAreaIsDeleted) {
    CgiResult result = post("/6173", R"({"chan_id": 3, "area_id": 24})");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_by(result);
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{2508}));
    EXPECT_EQ(sent[0].as<privacy_mask_delete_msg>().channel, 3);
    EXPECT_EQ(sent[0].as<privacy_mask_delete_msg>().area_id, 24);
}

// A 3353 int reply of -3 is answered as {"res": -3}, and edit's chnid and maskid become the
// message's channel and mask_id. "/6116" answers {"result": 1} and sends its id as the channel.
TEST_F(OsdTest, EditAndModelTypeRelayTheCamera) {
    set_standin_rules("3353 int=-3\n");
    CgiResult edit = post("/6198", R"({"chnid": 3, "maskid": 2})");
    EXPECT_EQ(edit.out, json_answer(json_c_text(R"({"res": -3})")));
    ASSERT_EQ(types_of(sent_by(edit)), (std::vector<int32_t>{3353}));
    EXPECT_EQ(sent_by(edit)[0].as<privacy_edit_msg>().channel, 3);
    EXPECT_EQ(sent_by(edit)[0].as<privacy_edit_msg>().mask_id, 2);
    CgiResult model = post("/6116", R"({"id": 7})");
    EXPECT_EQ(model.out, json_answer(json_c_text(R"({"result": 1})")));
    EXPECT_EQ(sent_by(model).at(0).as<ipc_model_type_msg>().channel, 7);
}

}  // namespace
}  // namespace modtest
