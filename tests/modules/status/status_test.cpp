// The status pages: each asks the daemon once ("/8010" reads the database alone) and answers the
// reply's records as JSON, bounded by the reply and by the recorder's 64 channels.
#include <memory>
#include <string>
#include <vector>

#include "core/messages/status_messages.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

template <typename Record>
std::string records_hex(const std::vector<Record>& records) {
    return hex_payload(records.data(), records.size() * sizeof(Record));
}

// Only the channel differs between records. The main and sub values are the ones connected()
// expects in JSON: width, height, framerate, bitrate and connection at the first five places, and
// connectStatus last.
camera_status_record stream_of(int channel) {
    camera_status_record record{};
    record.main = {1920, 1080, 25, 4096, 1, 0, 1};
    record.sub = {704, 576, 15, 512, 2, 0, 0};
    record.record_on = 1;
    record.alarm_on = 0;
    record.channel = channel;
    return record;
}

// Adds to ModuleTest the two checks every status page shares: a JSON answer behind kJsonHeader,
// and exactly one question sent to the daemon.
class StatusTest : public ModuleTest {
  protected:
    // Returns null when the body after the header is not JSON. The EXPECTs record the failure
    // without stopping the test, so callers that dereference the result guard it with ASSERT_TRUE.
    JsonPtr answer_of(const std::string& path) {
        CgiResult result = get(path);
        // Only the prefix is compared, so an answer shorter than the header fails here rather than
        // at parsing.
        EXPECT_EQ(result.out.substr(0, kJsonHeader.size()), kJsonHeader) << result.out;
        JsonPtr answer =
            parse_json(result.out.substr(std::min(result.out.size(), kJsonHeader.size())));
        EXPECT_TRUE(answer) << result.out;
        return answer;
    }
    // Every message the request sent is the page's one question, with an empty payload.
    void expect_asked(int32_t type) {
        std::vector<DaemonMessage> sent = daemon_messages();
        // ASSERT rather than EXPECT, so sent[0] on the next line is only read when exactly one
        // message was sent.
        ASSERT_EQ(types_of(sent), std::vector<int32_t>{type});
        EXPECT_TRUE(sent[0].payload.empty());
    }
};

TEST_F(StatusTest, InterfacesAnswerEveryRecordWithItsKeys) {
    JsonPtr answer = answer_of("/8000");
    expect_asked(3301);
    json_object* list = json_object_object_get(answer.get(), "netif");
    ASSERT_EQ(json_object_array_length(list), 2u);
    json_object* eth0 = json_object_array_get_idx(list, 0);
    EXPECT_EQ(keys_of(eth0),
              (std::vector<std::string>{"ifname", "id", "state", "speedMode", "duplex", "enable",
                                        "dhcpEnable", "ipAddr", "MAC", "primaryDNS", "secondDNS",
                                        "gateway", "netmask", "mtu", "ip6mode", "ip6address",
                                        "ip6prefix", "ip6gateway"}));
    EXPECT_EQ(text_member(eth0, "ifname"), "eth0");
    EXPECT_EQ(text_member(eth0, "ipAddr"), "192.168.1.10");
    EXPECT_EQ(int_member(eth0, "ip6mode"), 1);
    EXPECT_EQ(int_member(eth0, "mtu"), 1500);
}

// Fills the whole ifname field with 'A' and leaves no terminator. The answer's twelve 'A's
// therefore equal the field's size, and the read of the text stops at the field's end instead of
// running into rx_speed.
TEST_F(StatusTest, TextsOfARecordStayWithinTheirFields) {
    netif_speed_record record{};
    std::memset(&record, 'A', sizeof record.ifname);  // no NUL in the name
    record.rx_speed = 5;
    record.id = 3;
    set_standin_rules("3302 payload=" + hex_payload(record) + "00\n");  // and a stray byte
    // The trailing "00" byte is less than a record, and only one interface is answered. tx_speed
    // stays 0 from the value-initialised record. The expected text also fixes the key order id,
    // ifname, RxSpeed, TxSpeed.
    EXPECT_EQ(get("/8001").out,
              json_answer(R"({ "netif": [ { "id": 3, "ifname": "AAAAAAAAAAAA", "RxSpeed": 5,)"
                          R"( "TxSpeed": 0 } ] })"));
}

struct ReplyCase {
    const char* name;
    std::string path;
    std::string rules;
    std::string answer;
};

class StatusReplies : public StatusTest, public ::testing::WithParamInterface<ReplyCase> {};

// Compares the whole output, so spacing and key order in the expected JSON text matter.
TEST_P(StatusReplies, AnswerExactly) {
    set_standin_rules(GetParam().rules);
    EXPECT_EQ(get(GetParam().path).out, GetParam().answer);
}

// Fills the leading channels in order and leaves the rest zero, as make_unique value-initialises
// the block. For {1,1},{1,2},{2,5},{0,2}, SupportTypes expects support "1100" and type "1202",
// each padded with zeros to 64 characters. A support of 2 and a type of 5 both appear as '0'.
std::string support_block(std::initializer_list<std::pair<int, int>> first_channels) {
    auto block = std::make_unique<channel_support_block>();
    int channel = 0;
    for (auto [support, type] : first_channels) {
        block->channels[channel].support = support;
        block->channels[channel].type = type;
        ++channel;
    }
    return hex_payload(*block);
}

// StorageFirstRecord answers only the first three words (10, 4, 6) and drops the rest.
// StorageShort's two words are too few and get kJsonError. Every case whose rule is "silent"
// expects kJsonError. The zero-filled replies of SupportShort and EventsShort also get kJsonError.
// A reply with an empty payload answers an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusReplies,
    ::testing::Values(
        ReplyCase{"InterfacesNone", "/8000", "3301 payload=\n", json_answer(R"({ "netif": [ ] })")},
        ReplyCase{"InterfacesSilent", "/8000", "3301 silent\n", json_answer(kJsonError)},
        ReplyCase{"SpeedsNone", "/8001", "3302 payload=\n", json_answer(R"({ "netif": [ ] })")},
        ReplyCase{"UsersNone", "/8011", "1719 payload=\n", json_answer("[ ]")},
        ReplyCase{"UsersSilent", "/8011", "1719 silent\n", json_answer(kJsonError)},
        ReplyCase{"StorageFirstRecord", "/8008", "3306 int=10,4,6,99,98,97\n",
                  json_answer(R"({ "total": 10, "free": 4, "used": 6 })")},
        ReplyCase{"StorageShort", "/8008", "3306 int=10,4\n", json_answer(kJsonError)},
        ReplyCase{"StorageSilent", "/8008", "3306 silent\n", json_answer(kJsonError)},
        ReplyCase{"SupportShort", "/8009", "3263 zeros=2815\n", json_answer(kJsonError)},
        ReplyCase{"SupportTypes", "/8009",
                  "3263 payload=" + support_block({{1, 1}, {1, 2}, {2, 5}, {0, 2}}) + "\n",
                  json_answer(R"({ "support": "1100)" + std::string(60, '0') +
                              R"(", "type": "1202)" + std::string(60, '0') + R"(" })")},
        ReplyCase{"EventsShort", "/8003", "3305 zeros=68295\n", json_answer(kJsonError)},
        ReplyCase{"CamerasSilent", "/8002", "3300 silent\n", json_answer(kJsonError)}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

// Sends no message to the daemon and answers only the 204 status line with an empty body.
TEST_F(StatusTest, NoopAnswersNoContent) {
    CgiResult result = get("/8004");
    EXPECT_EQ(result.out, "Status: 204 No Content\r\n\r\n");
    EXPECT_TRUE(daemon_messages().empty());
}

// The answer is a top-level array rather than an object. snprintf ends the name and address within
// their fields, while login_time is deliberately left unterminated.
TEST_F(StatusTest, OnlineUsersAreABareArray) {
    online_user_record user{};
    std::snprintf(user.user_name, sizeof user.user_name, "admin");
    user.user_level = 0;
    std::snprintf(user.ip_addr, sizeof user.ip_addr, "10.0.0.5");
    std::memset(user.login_time, '9', sizeof user.login_time);  // no NUL: kept to its 20 bytes
    set_standin_rules("1719 payload=" + hex_payload(user) + "\n");
    EXPECT_EQ(get("/8011").out,
              json_answer(R"([ { "userName": "admin", "userLevel": 0, "ipaddr": "10.0.0.5",)"
                          R"( "loginTime": ")" +
                          std::string(20, '9') + R"(" } ])"));
    expect_asked(1719);
}

// ---- Cameras ------------------------------------------------------------------------------------

std::string missing_stream() {
    // The stream placeholder used when a channel has no matching record; every value is the text
    // "--" rather than a number or object.
    return R"({ "res": "--", "framerate": "--", "bitrate": "--", "connection": "--" })";
}

// Expected entry for a channel whose record was matched. id, name, enable and ipAddr come from the
// database; recordOn, alarmOn and both streams come from stream_of's record.
std::string connected(int channel, const char* name, int enable, const char* address) {
    return R"({ "id": )" + std::to_string(channel) + R"(, "name": ")" + name + R"(", "enable": )" +
           std::to_string(enable) + R"(, "ipAddr": ")" + address +
           R"(", "recordOn": 1, "alarmOn": 0, "main": { "res": { "width": 1920, "height": 1080 },)"
           R"( "framerate": 25, "bitrate": 4096, "connection": 1, "connectStatus": 1 },)"
           R"( "sub": { "res": { "width": 704, "height": 576 }, "framerate": 15, "bitrate": 512,)"
           R"( "connection": 2, "connectStatus": 0 } })";
}

// Expected entry for a channel with no matched record. The database values still appear, while
// recordOn, alarmOn and both streams become "--".
std::string unconnected(int channel, const char* name, int enable, const char* address) {
    return R"({ "id": )" + std::to_string(channel) + R"(, "name": ")" + name + R"(", "enable": )" +
           std::to_string(enable) + R"(, "ipAddr": ")" + address +
           R"(", "recordOn": "--", "alarmOn": "--", "main": )" + missing_stream() + R"(, "sub": )" +
           missing_stream() + " }";
}

// Only camera 0 has a camera entry, so channels 1 to 3 answer enable 0 and ipAddr "--". Walking
// the records 0, 3, 2 once: channel 0 takes record 0; channels 1 and 2 each meet record 3 and find
// no match; channel 3 takes record 3. Record 2 then lies behind the walk.
TEST_F(StatusTest, CamerasMatchRecordsInAscendingChannelOrder) {
    db("set-param max_cameras 4\n"
       "put camera 0 {\"enable\": 1, \"ip_addr\": \"10.0.0.5\"}\n"
       "put osd 0 {\"name\": \"Door\"}\n"
       "put osd 1 {\"name\": \"Yard\"}\n"
       "put osd 2 {\"name\": \"Hall\"}\n"
       "put osd 3 {\"name\": \"Back\"}\n");
    // Channel 1 lacks a record; channel 2's comes after channel 3's, so it is never matched.
    set_standin_rules("3300 payload=" +
                      records_hex(std::vector{stream_of(0), stream_of(3), stream_of(2)}) + "\n");
    // The expected JSON lists all four channels in ascending order, one per max_cameras, whether
    // matched or not.
    CgiResult result = get("/8002");
    EXPECT_EQ(result.out,
              json_answer(R"({ "IPC": [ )" + connected(0, "Door", 1, "10.0.0.5") + ", " +
                          unconnected(1, "Yard", 0, "--") + ", " + unconnected(2, "Hall", 0, "--") +
                          ", " + connected(3, "Back", 0, "--") + " ] }"));
    expect_asked(3300);
}

// Stores 80 cameras, yet the list holds 64 entries. The record for channel 63 is still matched
// (its bitrate 4096 appears), while the record for channel 64 has no entry to go into.
TEST_F(StatusTest, CamerasStayWithin64Channels) {
    db("set-param max_cameras 80\n");
    set_standin_rules("3300 payload=" + records_hex(std::vector{stream_of(63), stream_of(64)}) +
                      "\n");
    JsonPtr answer = answer_of("/8002");
    json_object* cameras = json_object_object_get(answer.get(), "IPC");
    ASSERT_EQ(json_object_array_length(cameras), 64u);
    EXPECT_EQ(int_member(json_object_object_get(json_object_array_get_idx(cameras, 63), "main"),
                         "bitrate"),
              4096);
}

// ---- Events -------------------------------------------------------------------------------------

TEST_F(StatusTest, EventsAnswerEachCameraWithItsKeysAndBits) {
    // Stores 20 alarm inputs and 6 outputs, yet the answer lists 16 and 4 of them. Names, types,
    // delays and durations come from these database entries; every state comes from the reply's
    // words.
    db("set-param max_cameras 64\nset-param alarm_in 20\nset-param alarm_out 6\n"
       "put camera 63 {\"ip_addr\": \"10.0.0.63\"}\n"
       "put alarm_chnIn_event_name 2 0 {\"name\": \"Gate\"}\n"
       "put alarm_chnOut_event_name 2 1 {\"name\": \"Siren\", \"delay_time\": 30}\n"
       "put alarm_in 3 {\"name\": \"Smoke\", \"type\": 1}\n"
       "put alarm_out 1 {\"name\": \"Bell\", \"type\": 1, \"duration_time\": 10}\n");
    // Placed on the heap and value-initialised, so every word not set below is zero.
    auto record = std::make_unique<event_status_record>();
    int32_t* words = record->words;
    words[0] = 1;                                  // video loss on channel 0
    // The cast stores the bit-31 pattern in a signed word. Word 3's top bit shows as motionOn on
    // entry 63, and word 0's bit 0 as videolossOn on entry 0.
    words[3] = static_cast<int32_t>(0x80000000u);  // motion on channel 63
    words[4] = 1 << 1;                             // recorder output 1
    words[5] = 1 << 3;                             // recorder input 3
    words[20] = 1 << 2;                            // object left on channel 2
    // People counts sit in pairs from word 24 onward: for channel 63 that is words 150 (in) and
    // 151 (out). The pairs for 64 channels end at word 24 + 2 * 64 = 152, where the camera input
    // words begin.
    words[24 + 2 * 63] = 41;                       // people in on channel 63
    words[24 + 2 * 63 + 1] = 42;
    // In each of these camera I/O words, bit 2 selects channel 2, the camera the assertions below
    // read at index 2.
    words[152 + 2 * 3] = 1 << 2;  // camera input 3 of channel 2 active
    words[166] = 1 << 2;          // camera input 1 of channel 2 type
    words[162] = 1 << 2;          // camera output 1 of channel 2 active
    words[174] = 1 << 2;          // camera output 1 of channel 2 type
    set_standin_rules("3305 payload=" + hex_payload(*record) + "\n");

    JsonPtr answer = answer_of("/8003");
    ASSERT_TRUE(answer);
    // The three top-level keys are checked in order; the order of camera 2's keys is checked just
    // below.
    EXPECT_EQ(keys_of(answer.get()), (std::vector<std::string>{"cameras", "alarmIn", "alarmOut"}));
    json_object* cameras = json_object_object_get(answer.get(), "cameras");
    ASSERT_EQ(json_object_array_length(cameras), 64u);
    json_object* two = json_object_array_get_idx(cameras, 2);
    // Camera 2's entry carries four numbered inputs with name, type and state, then two numbered
    // outputs that also carry a delay, in exactly this order.
    EXPECT_EQ(keys_of(two), (std::vector<std::string>{"id",
                                                      "name",
                                                      "ipAddr",
                                                      "videolossOn",
                                                      "motionOn",
                                                      "entrance",
                                                      "exiting",
                                                      "advancedMotion",
                                                      "tampering",
                                                      "lineCrossing",
                                                      "loitering",
                                                      "humanDetection",
                                                      "objectleftremove",
                                                      "ioOn",
                                                      "in",
                                                      "out",
                                                      "AlarmInName0",
                                                      "AlarmInType0",
                                                      "AlarmInState0",
                                                      "AlarmInName1",
                                                      "AlarmInType1",
                                                      "AlarmInState1",
                                                      "AlarmInName2",
                                                      "AlarmInType2",
                                                      "AlarmInState2",
                                                      "AlarmInName3",
                                                      "AlarmInType3",
                                                      "AlarmInState3",
                                                      "AlarmOutName0",
                                                      "AlarmOutDelay0",
                                                      "AlarmOutType0",
                                                      "AlarmOutState0",
                                                      "AlarmOutName1",
                                                      "AlarmOutDelay1",
                                                      "AlarmOutType1",
                                                      "AlarmOutState1"}));
    EXPECT_EQ(int_member(two, "objectleftremove"), 1);
    EXPECT_EQ(int_member(two, "ioOn"), 1);
    // The name comes from the database entry alarm_chnIn_event_name 2 0: camera 2, input 0.
    EXPECT_EQ(text_member(two, "AlarmInName0"), "Gate");
    EXPECT_EQ(int_member(two, "AlarmInType1"), 1);
    EXPECT_EQ(int_member(two, "AlarmInState3"), 1);
    // Input 0's state stays 0 because only input 3's word carries bit 2.
    EXPECT_EQ(int_member(two, "AlarmInState0"), 0);
    EXPECT_EQ(text_member(two, "AlarmOutName1"), "Siren");
    // AlarmOutName1 and AlarmOutDelay1 come from delay_time and name of alarm_chnOut_event_name 2
    // 1.
    EXPECT_EQ(int_member(two, "AlarmOutDelay1"), 30);
    EXPECT_EQ(int_member(two, "AlarmOutType1"), 1);
    EXPECT_EQ(int_member(two, "AlarmOutState1"), 1);
    json_object* zero = json_object_array_get_idx(cameras, 0);
    EXPECT_EQ(int_member(zero, "videolossOn"), 1);
    EXPECT_EQ(int_member(zero, "motionOn"), 0);
    json_object* last = json_object_array_get_idx(cameras, 63);
    EXPECT_EQ(int_member(last, "motionOn"), 1);
    EXPECT_EQ(int_member(last, "videolossOn"), 0);
    // Read from words 150 and 151, set to 41 and 42 above.
    EXPECT_EQ(int_member(last, "in"), 41);
    EXPECT_EQ(int_member(last, "out"), 42);
    EXPECT_EQ(text_member(last, "ipAddr"), "10.0.0.63");

    json_object* inputs = json_object_object_get(answer.get(), "alarmIn");
    // Input 3 takes its name and type from alarm_in 3 and its state from bit 3 of word 5.
    ASSERT_EQ(json_object_array_length(inputs), 16u);
    EXPECT_EQ(json_object_to_json_string(json_object_array_get_idx(inputs, 3)),
              json_c_text(R"({"id": 3, "name": "Smoke", "type": 1, "state": 1})"));
    json_object* outputs = json_object_object_get(answer.get(), "alarmOut");
    ASSERT_EQ(json_object_array_length(outputs), 4u);
    // Output 1 takes its duration from duration_time and its state from bit 1 of word 4.
    // json_c_text is used so the comparison is against json-c's own serialisation.
    EXPECT_EQ(json_object_to_json_string(json_object_array_get_idx(outputs, 1)),
              json_c_text(R"({"id": 1, "name": "Bell", "type": 1, "duration": 10, "state": 1})"));
    expect_asked(3305);
}

// ---- Storage groups -----------------------------------------------------------------------------

TEST_F(StatusTest, GroupsComeFromTheDatabaseAlone) {
    // Stored group numbers are answered one higher for enabled disks, so disk 1 in group 3 answers
    // 4 and disk 36 in group 0 answers 1. Disabled disk 2 and port 3, which has no entry, answer
    // 0. The channel list has one entry per max_cameras (16), and group_enable follows group_mode.
    db("set-param max_cameras 16\nset-param group_mode 1\n"
       "put disk 1 {\"enable\": 1, \"group\": 3}\n"
       "put disk 2 {\"enable\": 0, \"group\": 5}\n"
       "put disk 36 {\"enable\": 1, \"group\": 0}\n"
       "put disk_group 0 {\"channels\": \"1100\"}\n");
    JsonPtr answer = answer_of("/8010");
    ASSERT_TRUE(answer);
    // The page asks the daemon nothing; every value comes from the database.
    EXPECT_TRUE(daemon_messages().empty());
    EXPECT_EQ(keys_of(answer.get()),
              (std::vector<std::string>{"channel", "disk", "max_chan", "group_enable"}));
    json_object* channels = json_object_object_get(answer.get(), "channel");
    ASSERT_EQ(json_object_array_length(channels), 16u);
    EXPECT_STREQ(json_object_get_string(json_object_array_get_idx(channels, 0)), "1100");
    json_object* disks = json_object_object_get(answer.get(), "disk");
    ASSERT_EQ(json_object_array_length(disks), 36u);
    EXPECT_EQ(json_object_get_int(json_object_array_get_idx(disks, 0)), 4);
    EXPECT_EQ(json_object_get_int(json_object_array_get_idx(disks, 1)), 0);
    EXPECT_EQ(json_object_get_int(json_object_array_get_idx(disks, 2)), 0);
    EXPECT_EQ(json_object_get_int(json_object_array_get_idx(disks, 35)), 1);
    EXPECT_EQ(int_member(answer.get(), "max_chan"), 16);
    EXPECT_EQ(int_member(answer.get(), "group_enable"), 1);
}

// A stored channel count beyond the recorder's 64 is answered as 64, as every page counts it.
TEST_F(StatusTest, GroupsAnswerTheChannelCountWithinTheRecorders) {
    // Stores 80 cameras, but the answered max_chan is capped at 64.
    db("set-param max_cameras 80\n");
    JsonPtr answer = answer_of("/8010");
    ASSERT_TRUE(answer);
    EXPECT_EQ(int_member(answer.get(), "max_chan"), 64);
}

}  // namespace
}  // namespace modtest
