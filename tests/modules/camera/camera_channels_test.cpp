// Camera channels: adding, editing and deleting cameras, their stored settings and names, the
// live list through the daemon, credentials and transport; the messages and the log records
// with their camera detail.
#include <cstring>
#include <string>

#include "core/messages/camera_messages.h"
#include "platform/qvfs/qvfs.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// A camera on channel 5 as the add page sends it; members replace (json-c keeps the last of two
// equal keys) or add to it.
std::string camera_json(const std::string& members = "") {
    // The members fill every field the add test reads back. camProtocol 0 and transmitProtocol 3
    // are what the add log must name "ONVIF" and "RTSP Over HTTPS". syncTime 258 does not fit in
    // one byte, so the one-byte field of the log detail must show the cut.
    std::string base =
        R"("id": 5, "name": "Gate", "minorid": 2, "enable": 1, "ipAddr": "10.1.2.3",)"
        R"( "managePort": 8000, "camProtocol": 0, "userName": "admin", "password": "secret",)"
        R"( "transmitProtocol": 3, "enableSubStream": 1, "syncTime": 258, "ddns": "cam.example",)"
        R"( "httpsPort": 443, "mac_addr": "02:00:00:00:00:05", "poechannel": 3,)"
        R"( "physicalport": 4, "otherPoe": 1)";
    // With no members the base is wrapped alone, so no comma is left dangling. Otherwise the
    // members follow the base, so camera_json(R"("id": 7)") gives {... "otherPoe": 1, "id": 7},
    // and the later id is the one parsed.
    return "{" + (members.empty() ? base : base + ", " + members) + "}";
}

// Fixture adding two readers over ModuleTest: one for what the test database holds after a
// request, one for a JSON answer.
class CameraTest : public ModuleTest {
  protected:
    // Builds a "dump <kind> <id>" command for the test database and parses its reply, so
    // stored_record("osd", 5) sends "dump osd 5\n".
    JsonPtr stored_record(const std::string& kind, int id) {
        return parse_json(db("dump " + kind + " " + std::to_string(id) + "\n"));
    }
    JsonPtr json_body(const CgiResult& result) {
        // A failed header check is only an EXPECT, so the test goes on and parses whatever
        // follows.
        EXPECT_EQ(result.out.substr(0, kJsonHeader.size()), kJsonHeader);
        // std::string::substr throws std::out_of_range when its start is past the end, so the
        // start is clamped to the output's size. An answer shorter than the header then parses an
        // empty string instead of ending the test with an exception.
        return parse_json(result.out.substr(std::min(result.out.size(), kJsonHeader.size())));
    }
};

// The camera detail packed into an operation log record.
struct CameraDetail {
    // The first two fields come from the detail header at the start of the record's detail bytes;
    // the rest come from the data block after it.
    int32_t detail_type;
    int32_t detail_bytes;
    int32_t param_type;
    // Read from a 64-byte text field.
    std::string ip;
    int32_t port;
    int32_t channel;
    // protocol and transport are read from 16-byte text fields holding the names the log shows,
    // not the page's numbers.
    std::string protocol;
    std::string transport;
    // Taken from one element of detail, so a value wider than a byte loses its high bits, as
    // syncTime 258 reads back as 2.
    int sync_time;
};

// Reads the detail at fixed offsets from the start of the data block (kData). param_type is at +0,
// ip at +4 (64 bytes), port at +68, channel at +72, protocol at +140 and transport at +156 (16
// bytes each), and the sync-time byte at +172. The add test expects detail_size 8 + 176: the two
// header ints and a 176-byte block.
CameraDetail camera_detail(const cgi_log_info& record) {
    // memcpy copies the bytes into an int32_t, so a field at any offset is read without an
    // unaligned or type-punned access through a cast pointer.
    auto int_at = [&](std::size_t offset) {
        int32_t value;
        std::memcpy(&value, record.detail + offset, sizeof value);
        return value;
    };
    // strnlen stops at width, so a field filled to its width with no terminator yields at most
    // width characters and the read never runs into the next field.
    auto text_at = [&](std::size_t offset, std::size_t width) {
        const char* text = reinterpret_cast<const char*>(record.detail + offset);
        return std::string(text, strnlen(text, width));
    };
    constexpr std::size_t kData = sizeof(qvfs_log_detail_header);
    return {int_at(0),
            int_at(4),
            int_at(kData),
            text_at(kData + 4, 64),
            int_at(kData + 68),
            int_at(kData + 72),
            text_at(kData + 140, 16),
            text_at(kData + 156, 16),
            record.detail[kData + 172]};
}

TEST_F(CameraTest, AddStoresNameAndCameraThenTellsAndLogsWithTheCameraDetail) {
    // The third argument carries the user that must come back in the log record's user field.
    CgiResult result = post("/2004", camera_json(), "userName=installer");
    EXPECT_EQ(result.out, text_answer("OK"));

    // The name goes to the overlay (osd) record of the channel, not the camera record.
    EXPECT_EQ(text_member(stored_record("osd", 5).get(), "name"), "Gate");
    JsonPtr camera = stored_record("camera", 5);
    // Stored keys are snake_case forms of the page's names, some renamed: minorid is stored as
    // minor_id and enableSubStream as sub_stream_enable.
    EXPECT_EQ(int_member(camera.get(), "minor_id"), 2);
    EXPECT_EQ(int_member(camera.get(), "enable"), 1);
    EXPECT_EQ(text_member(camera.get(), "ip_addr"), "10.1.2.3");
    EXPECT_EQ(int_member(camera.get(), "manage_port"), 8000);
    EXPECT_EQ(text_member(camera.get(), "user_name"), "admin");
    EXPECT_EQ(text_member(camera.get(), "password"), "secret");
    EXPECT_EQ(int_member(camera.get(), "transmit_protocol"), 3);
    EXPECT_EQ(int_member(camera.get(), "sub_stream_enable"), 1);
    EXPECT_EQ(text_member(camera.get(), "ddns"), "cam.example");
    EXPECT_EQ(int_member(camera.get(), "https_port"), 443);
    EXPECT_EQ(text_member(camera.get(), "mac_addr"), "02:00:00:00:00:05");
    EXPECT_EQ(int_member(camera.get(), "poe_channel"), 3);
    EXPECT_EQ(int_member(camera.get(), "physical_port"), 4);

    std::vector<DaemonMessage> sent = sent_messages();
    // The order is part of the contract: added, then the PoE change, then the log message. ASSERT
    // stops the test on a mismatch, so the indexing below never runs past the end.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1201, 1206, 3485}));
    EXPECT_EQ(sent[0].as<camera_added_msg>().channel, 5);
    EXPECT_EQ(sent[1].as<camera_poe_changed_msg>().channel, 5);
    // Follows the request's "otherPoe": 1; any other value sends 0, as
    // AddOnAnotherPoeFlagIsOneOnlyForOne shows.
    EXPECT_EQ(sent[1].as<camera_poe_changed_msg>().other_poe, 1);
    cgi_log_info record = sent[2].log_record();
    EXPECT_EQ(record.main_type, 4);
    EXPECT_EQ(record.sub_type, 210);
    EXPECT_EQ(record.param_type, 901);
    // The log counts channels from one, so camera channel 5 is logged as 6, as with 6 to 7 on
    // delete and 63 to 64 on transport.
    EXPECT_EQ(record.channel, 6);
    EXPECT_STREQ(record.user, "installer");
    // The two int32 header fields plus the 176-byte data block, which detail_bytes below repeats.
    EXPECT_EQ(record.detail_size, 8 + 176);
    CameraDetail detail = camera_detail(record);
    EXPECT_EQ(detail.detail_type, 111);
    EXPECT_EQ(detail.detail_bytes, 176);
    EXPECT_EQ(detail.param_type, 901);
    EXPECT_EQ(detail.ip, "10.1.2.3");
    EXPECT_EQ(detail.port, 8000);
    EXPECT_EQ(detail.channel, 6);
    EXPECT_EQ(detail.protocol, "ONVIF");
    EXPECT_EQ(detail.transport, "RTSP Over HTTPS");
    EXPECT_EQ(detail.sync_time, 2);  // the low byte of 258
}

// One edit case: the page's protocol and transport numbers and the names the log must show for
// them.
struct NamesCase {
    const char* name;
    int protocol;
    int transport;
    const char* protocol_name;
    const char* transport_name;
};

class CameraLogNames : public CameraTest, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(CameraLogNames, EditLogsProtocolAndTransportNames) {
    // Appended after the base, so these two values replace the base's camProtocol 0 and
    // transmitProtocol 3.
    std::string members = R"("camProtocol": )" + std::to_string(GetParam().protocol) +
                          R"(, "transmitProtocol": )" + std::to_string(GetParam().transport);
    ASSERT_EQ(post("/2003", camera_json(members)).out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    // An edit sends only the changed message and the log, with no PoE message as add and delete
    // send.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1203, 3485}));
    EXPECT_EQ(sent[0].as<camera_changed_msg>().channel, 5);
    cgi_log_info record = sent[1].log_record();
    // Edit logs sub type 204 and parameter 903, against 210/901 for add and 211/902 for delete.
    EXPECT_EQ(record.sub_type, 204);
    EXPECT_EQ(record.param_type, 903);
    CameraDetail detail = camera_detail(record);
    EXPECT_EQ(detail.param_type, 903);
    EXPECT_EQ(detail.protocol, GetParam().protocol_name);
    EXPECT_EQ(detail.transport, GetParam().transport_name);
}

// Protocol 0 logs as ONVIF, 1 as RTSP and 5 as QVSF. Transport 0 logs as UDP, while both 1 and 2
// log as TCP.
INSTANTIATE_TEST_SUITE_P(Cases, CameraLogNames,
                         ::testing::Values(NamesCase{"OnvifUdp", 0, 0, "ONVIF", "UDP"},
                                           NamesCase{"RtspTcp", 1, 1, "RTSP", "TCP"},
                                           NamesCase{"OtherTcp", 5, 2, "QVSF", "TCP"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CameraTest, EditTakesCredentialsOnlyWithTypeZero) {
    // Seeds channel 5 with credentials, so a kept value is told apart from one taken from the
    // request.
    db(R"(put camera 5 {"user_name": "old", "password": "oldpw"})"
       "\n");
    // With "type": 1 the edit keeps the stored user name and password but still takes the other
    // members.
    ASSERT_EQ(post("/2003", camera_json(R"("type": 1)")).out, text_answer("OK"));
    JsonPtr camera = stored_record("camera", 5);
    EXPECT_EQ(text_member(camera.get(), "user_name"), "old");
    EXPECT_EQ(text_member(camera.get(), "password"), "oldpw");
    EXPECT_EQ(text_member(camera.get(), "ip_addr"), "10.1.2.3");
    // edit keeps where the camera is plugged in
    EXPECT_EQ(int_member(camera.get(), "poe_channel"), 0);

    // The base has no "type" member, and this edit replaces the credentials, so an absent type
    // counts as zero.
    ASSERT_EQ(post("/2003", camera_json()).out, text_answer("OK"));
    EXPECT_EQ(text_member(stored_record("camera", 5).get(), "user_name"), "admin");
}

TEST_F(CameraTest, RtspMembersAreTakenForRtspCamerasOnly) {
    // The sub URL is 300 characters so that the cut to 255 shows below.
    std::string rtsp =
        R"("mainRtspPort": 554, "mainSourcePath": "/main", "subRtspPort": 555,)"
        R"( "subSourcePath": "/sub", "mainrtspurl": "rtsp://a/main", "subrtspurl": ")" +
        std::string(300, 'u') + "\"";
    ASSERT_EQ(post("/2004", camera_json(rtsp)).out, text_answer("OK"));
    JsonPtr camera = stored_record("camera", 5);
    // The base's camProtocol 0 drops every RTSP member, leaving port 0 and an empty URL.
    EXPECT_EQ(int_member(camera.get(), "main_rtsp_port"), 0);
    EXPECT_EQ(text_member(camera.get(), "main_rtsp_url"), "");

    // camProtocol appears twice in the body; the later 1 wins, so the RTSP members are taken this
    // time.
    ASSERT_EQ(post("/2004", camera_json(R"("camProtocol": 1, )" + rtsp)).out, text_answer("OK"));
    camera = stored_record("camera", 5);
    EXPECT_EQ(int_member(camera.get(), "main_rtsp_port"), 554);
    EXPECT_EQ(text_member(camera.get(), "main_source_path"), "/main");
    EXPECT_EQ(int_member(camera.get(), "sub_rtsp_port"), 555);
    EXPECT_EQ(text_member(camera.get(), "sub_source_path"), "/sub");
    EXPECT_EQ(text_member(camera.get(), "main_rtsp_url"), "rtsp://a/main");
    // The 300-character URL is stored cut to 255.
    EXPECT_EQ(text_member(camera.get(), "sub_rtsp_url"), std::string(255, 'u'));
}

// One add request given as a full body, the stored camera field to read back and the text it must
// hold.
struct StoredTextCase {
    const char* name;
    std::string request;
    const char* field;
    std::string stored;
};

class CameraStoredText : public CameraTest, public ::testing::WithParamInterface<StoredTextCase> {};

TEST_P(CameraStoredText, TextsAreCutOrRenderedAsTheSystemDoes) {
    // Every body uses channel 5, so the check reads camera record 5.
    ASSERT_EQ(post("/2004", GetParam().request).out, text_answer("OK"));
    EXPECT_EQ(text_member(stored_record("camera", 5).get(), GetParam().field), GetParam().stored);
}

// A missing ipAddr under protocol 7 and a missing userName both store the text "(null)", while a
// missing mac_addr stores an empty text. The address is cut to 63 characters and the MAC to 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraStoredText,
    ::testing::Values(
        // a camera reached without an address passes without "ipAddr"
        StoredTextCase{"AddresslessProtocolWithoutAddress",
                       R"({"id": 5, "name": "n", "enable": 1, "camProtocol": 7,)"
                       R"( "transmitProtocol": 0})",
                       "ip_addr", "(null)"},
        StoredTextCase{"NoMacStoresEmpty",
                       R"({"id": 5, "name": "n", "enable": 0, "camProtocol": 0,)"
                       R"( "ipAddr": "1.2.3.4", "managePort": 0, "transmitProtocol": 0})",
                       "mac_addr", ""},
        StoredTextCase{"NoUserName",
                       R"({"id": 5, "name": "n", "enable": 0, "camProtocol": 0,)"
                       R"( "ipAddr": "1.2.3.4", "managePort": 0, "transmitProtocol": 0})",
                       "user_name", "(null)"},
        StoredTextCase{"LongAddressCutTo63",
                       camera_json(R"("ipAddr": ")" + std::string(70, '9') + "\""), "ip_addr",
                       std::string(63, '9')},
        StoredTextCase{"LongMacCutTo31",
                       camera_json(R"("mac_addr": ")" + std::string(40, 'm') + "\""), "mac_addr",
                       std::string(31, 'm')}),
    [](const auto& info) { return info.param.name; });

TEST_F(CameraTest, NameIsCutTo63AndTheOverlayKeepsItsPlacement) {
    // Seeds overlay settings so the check shows that add rewrites only the name and leaves the
    // rest of the overlay record.
    db(R"(put osd 5 {"show_date": 1, "date_pos_x": 0.25, "alpha": 7})"
       "\n");
    ASSERT_EQ(post("/2004", camera_json(R"("name": ")" + std::string(80, 'n') + "\"")).out,
              text_answer("OK"));
    JsonPtr osd = stored_record("osd", 5);
    EXPECT_EQ(text_member(osd.get(), "name"), std::string(63, 'n'));
    EXPECT_EQ(int_member(osd.get(), "show_date"), 1);
    // An exact double comparison works here because 0.25 is exactly representable in binary.
    EXPECT_EQ(json_object_get_double(json_object_object_get(osd.get(), "date_pos_x")), 0.25);
    EXPECT_EQ(int_member(osd.get(), "alpha"), 7);
}

TEST_F(CameraTest, AddOnAnotherPoeFlagIsOneOnlyForOne) {
    ASSERT_EQ(post("/2004", camera_json(R"("otherPoe": 2)")).out, text_answer("OK"));
    // at(0) throws if no message of that type was sent, which fails the test instead of reading
    // past the end. A flag of 2 sends 0.
    EXPECT_EQ(daemon_messages_of_type(1206).at(0).as<camera_poe_changed_msg>().other_poe, 0);
}

TEST_F(CameraTest, DeleteClearsMasksCameraAndNameKeepingTheRecordedStream) {
    // Seeds a camera with a recorded stream, a name and one privacy-mask area, so the delete shows
    // what it resets and what it keeps.
    db(R"(put camera 6 {"enable": 1, "ip_addr": "10.0.0.6", "record_stream": 2, "anr": 1,)"
       R"( "user_name": "u", "poe_channel": 2})"
       "\n"
       R"(put osd 6 {"name": "Hall"})"
       "\n"
       R"(put privacy_mask 6 {"areas": [[0, 3, 1, 10, 20, 30, 40, 704, 576, 5]]})"
       "\n");
    CgiResult result = post("/2005", R"({"chnid": 6})");
    EXPECT_EQ(result.out, text_answer("OK"));

    // a cleared camera: the factory record of its channel but the recorded stream
    JsonPtr cleared = stored_record("camera", 60);
    json_object_object_add(cleared.get(), "id", json_object_new_int(6));
    json_object_object_add(cleared.get(), "record_stream", json_object_new_int(2));
    // Comparing the JSON texts checks member order as well as every value, so the cleared record
    // must match member for member.
    EXPECT_STREQ(json_object_to_json_string(stored_record("camera", 6).get()),
                 json_object_to_json_string(cleared.get()));
    // These checks are on the expected record; by the comparison above, camera 6 now also has type
    // 1 and is disabled.
    EXPECT_EQ(int_member(cleared.get(), "type"), 1);
    EXPECT_EQ(int_member(cleared.get(), "enable"), 0);
    // The name falls back to CAM followed by the one-based channel, so channel 6 becomes CAM7.
    EXPECT_EQ(text_member(stored_record("osd", 6).get(), "name"), "CAM7");
    JsonPtr masks = stored_record("privacy_mask", 6);
    json_object* area = json_object_array_get_idx(json_object_object_get(masks.get(), "areas"), 0);
    // area id, the five cleared fields, then width, height and colour kept
    EXPECT_STREQ(json_object_to_json_string_ext(area, JSON_C_TO_STRING_PLAIN),
                 "[0,3,0,0,0,0,0,704,576,5]");

    std::vector<DaemonMessage> sent = sent_messages();
    // A delete sends deleted, then a PoE change with other_poe 0, then the log.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1202, 1206, 3485}));
    EXPECT_EQ(sent[0].as<camera_deleted_msg>().channel, 6);
    EXPECT_EQ(sent[1].as<camera_poe_changed_msg>().channel, 6);
    EXPECT_EQ(sent[1].as<camera_poe_changed_msg>().other_poe, 0);
    cgi_log_info record = sent[2].log_record();
    EXPECT_EQ(record.sub_type, 211);
    EXPECT_EQ(record.param_type, 902);
    EXPECT_EQ(record.channel, 7);
    // Unlike add and edit, the delete log carries no camera detail.
    EXPECT_EQ(record.detail_size, 0);
}

TEST_F(CameraTest, InfoAnswersTheStoredSettingsInThePagesOrder) {
    // camProtocol 1 makes the add keep mainRtspPort, which then shows in the answer as 554.
    ASSERT_EQ(post("/2004", camera_json(R"("camProtocol": 1, "mainRtspPort": 554)")).out,
              text_answer("OK"));
    // Seeds model 1; the answer's "protocol" of 6 is this model's, not the camProtocol 1 the
    // camera was added with.
    db(R"(put ipc_model 1 {"protocol": 6, "name": "box"})"
       "\n");
    CgiResult result = post("/2000", R"({"chnid": 5})");
    // The answer masks the password as eight asterisks, answers unset texts as "(null)" and keeps
    // syncTime whole at 258, unlike the one-byte log field.
    EXPECT_EQ(result.out,
              json_answer(json_c_text(
                  R"json({"id": 5, "name": "Gate", "ipAddr": "10.1.2.3", "managePort": 8000,
                      "protocol": 6, "model": 1, "userName": "admin", "password": "********",
                      "transmitProtocol": 3, "mainRtspPort": 554, "mainSourcePath": "(null)",
                      "subRtspEnable": 1, "subRtspPort": 0, "subSourcePath": "(null)",
                      "syncTime": 258, "mainRtspUrl": "(null)", "subRtspUrl": "(null)",
                      "physicalport": 4, "poechannel": 3, "mac_addr": "02:00:00:00:00:05",
                      "minorid": 2, "ddns": "cam.example", "httpsPort": 443})json")));
}

TEST_F(CameraTest, ListAnswersTheDaemonsStateOfEveryCameraAdded) {
    ASSERT_EQ(post("/2004", camera_json()).out, text_answer("OK"));
    ASSERT_EQ(post("/2004", camera_json(R"("id": 9, "name": "Yard", "ipAddr": "10.1.2.9")")).out,
              text_answer("OK"));
    // Sets the limit answered as maxIPCNums; without it the answers in kListReplies show 32.
    db("set-param max_cameras 16\n");
    // Drops the messages from the two adds so only the list request's messages are counted at the
    // end.
    standin().clear_messages();
    CgiResult result = get("/2001");
    JsonPtr answer = json_body(result);
    ASSERT_TRUE(answer);
    // The answer has exactly these two members in this order.
    EXPECT_EQ(keys_of(answer.get()), (std::vector<std::string>{"IPC", "maxIPCNums"}));
    EXPECT_EQ(int_member(answer.get(), "maxIPCNums"), 16);
    json_object* list = json_object_object_get(answer.get(), "IPC");
    ASSERT_EQ(json_object_array_length(list), 2u);
    json_object* gate = json_object_array_get_idx(list, 0);
    EXPECT_EQ(
        keys_of(gate),
        (std::vector<std::string>{
            "id",       "enable",       "name",         "ipAddr",     "managePort", "camProtocol",
            "vendor",   "sn",           "snReal",       "mac",        "model",      "fwVersion",
            "state",    "mainRtspPort", "physicalport", "poechannel", "alarmin",    "alarmout",
            "whiteLed", "ledAlarm",     "ledManual",    "minorid",    "subState",   "connectState",
            "ddns",     "chipinfo"}));
    EXPECT_EQ(int_member(gate, "id"), 5);
    EXPECT_EQ(int_member(gate, "enable"), 1);
    EXPECT_EQ(text_member(gate, "name"), "Gate");
    EXPECT_EQ(text_member(gate, "ipAddr"), "10.1.2.3");
    EXPECT_EQ(text_member(json_object_array_get_idx(list, 1), "name"), "Yard");
    // Listing sends a single 3201 to the daemon and nothing else.
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3201}));

    // The refresh path /2007 must answer the same text as the list.
    EXPECT_EQ(get("/2007").out, result.out);
    // After channel 9 is deleted the list holds only Gate.
    ASSERT_EQ(post("/2005", R"({"chnid": 9})").out, text_answer("OK"));
    JsonPtr after = json_body(get("/2001"));
    EXPECT_EQ(json_object_array_length(json_object_object_get(after.get(), "IPC")), 1u);
}

// A state record for one channel with every other field zero. ip_addr and chip_info are filled to
// their full size without a terminator, so the list answer must stop each text at its field.
camera_state_record state_on(int32_t channel) {
    camera_state_record state{};
    state.channel = channel;
    std::memset(state.ip_addr, 'x', sizeof state.ip_addr);  // no terminator
    std::memset(state.chip_info, 'c', sizeof state.chip_info);
    return state;
}

std::string two_states(int32_t first, int32_t second) {
    return hex_payload(state_on(first)) + hex_payload(state_on(second));
}

const RequestCase kListReplies[] = {
    {"NoCameras", "/2001", "", json_answer(json_c_text(R"({"IPC": [], "maxIPCNums": 32})")),
     "3201 payload=\n"},
    {"ShortReply", "/2001", "", json_answer(json_c_text(R"({"IPC": [], "maxIPCNums": 32})")),
     "3201 zeros=1039\n"},
    {"Silent", "/2001", "", json_answer(kJsonError), "3201 silent\n"},
    {"SilentRefresh", "/2007", "", json_answer(kJsonError), "3201 silent\n"},
    {"ChannelsOutsideAreSkippedTextsEndAtTheirField", "/2001", "",
     json_answer(json_c_text(R"({"IPC": [{"id": 63, "enable": 1, "name": "CAM64", "ipAddr": ")" +
                             std::string(32, 'x') +
                             R"(", "managePort": 0, "camProtocol": 0, "vendor": "", "sn": "",
        "snReal": "", "mac": "", "model": "", "fwVersion": "", "state": 0, "mainRtspPort": 0,
        "physicalport": 0, "poechannel": 0, "alarmin": 0, "alarmout": 0, "whiteLed": 0,
        "ledAlarm": 0, "ledManual": 0, "minorid": 0, "subState": 0, "connectState": 0, "ddns": "",
        "chipinfo": ")" + std::string(64, 'c') +
                             R"("}], "maxIPCNums": 32})")),
     "3201 payload=" + two_states(64, 63) + hex_payload(state_on(-1)) + "\n"},
};
INSTANTIATE_TEST_SUITE_P(CameraList, RequestCases, ::testing::ValuesIn(kListReplies), case_name);

// Seeds one stored name; the other channels answer with the default name.
TEST_F(CameraTest, NamesListTheFirstMaxCamerasChannels) {
    db(R"(put osd 1 {"name": "Porch"})"
       "\nset-param max_cameras 3\n");
    // Ids run from 0 to max_cameras - 1, each with its stored name or CAM plus the id counted from
    // one.
    EXPECT_EQ(get("/2012").out,
              json_answer(json_c_text(
                  R"({"IPC": [{"id": 0, "name": "CAM1"}, {"id": 1, "name": "Porch"},
                                         {"id": 2, "name": "CAM3"}]})")));
    db("set-param max_cameras 1000\n");
    JsonPtr all = json_body(get("/2012"));
    // A limit of 1000 still lists only 64 channels.
    ASSERT_EQ(json_object_array_length(json_object_object_get(all.get(), "IPC")), 64u);
}

TEST_F(CameraTest, LoginStoresCredentialsTellsAndLogs) {
    ASSERT_EQ(post("/2004", camera_json()).out, text_answer("OK"));
    standin().clear_messages();
    // The 70-character user name is stored cut to 63.
    std::string request =
        R"({"id": 5, "userName": ")" + std::string(70, 'u') + R"(", "password": "new"})";
    ASSERT_EQ(post("/2017", request).out, text_answer("OK"));
    JsonPtr camera = stored_record("camera", 5);
    EXPECT_EQ(text_member(camera.get(), "user_name"), std::string(63, 'u'));
    EXPECT_EQ(text_member(camera.get(), "password"), "new");
    // Login changes only the credentials; the address added before stays.
    EXPECT_EQ(text_member(camera.get(), "ip_addr"), "10.1.2.3");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1203, 3485}));
    EXPECT_EQ(sent[0].as<camera_changed_msg>().channel, 5);
    cgi_log_info record = sent[1].log_record();
    // Login logs as an edit (204/903), and its detail holds the stored camera's address.
    EXPECT_EQ(record.sub_type, 204);
    EXPECT_EQ(record.param_type, 903);
    EXPECT_EQ(record.channel, 6);
    EXPECT_EQ(camera_detail(record).ip, "10.1.2.3");
}

TEST_F(CameraTest, TransportStoresThreeFieldsOnTheNamedChannel) {
    // Channel 63, the last one the refused cases allow, is stored without the camera having been
    // added first.
    ASSERT_EQ(
        post("/2031", R"({"id": 63, "transmitProtocol": 2, "syncTime": 1, "httpsPort": 8443})").out,
        text_answer("OK"));
    JsonPtr camera = stored_record("camera", 63);
    EXPECT_EQ(int_member(camera.get(), "transmit_protocol"), 2);
    EXPECT_EQ(int_member(camera.get(), "sync_time"), 1);
    EXPECT_EQ(int_member(camera.get(), "https_port"), 8443);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1203, 3485}));
    EXPECT_EQ(sent[0].as<camera_changed_msg>().channel, 63);
    EXPECT_EQ(sent[1].log_record().channel, 64);
    // Transport 2 appears in the log detail as TCP.
    EXPECT_EQ(camera_detail(sent[1].log_record()).transport, "TCP");

    // an absent id is channel 0
    ASSERT_EQ(post("/2031", R"({"transmitProtocol": 0})").out, text_answer("OK"));
    // Gathers the changed messages of both requests; the second one is the absent-id request's.
    std::vector<DaemonMessage> changes = daemon_messages_of_type(1203);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].as<camera_changed_msg>().channel, 0);
}

// Refused requests: no answer (or the JSON error where the page reads one), nothing stored,
// nothing sent.
const RequestCase kRefusedCameraRequests[] = {
    {"AddLastChannelOf8", "/2004", camera_json(R"("id": 7)"), text_answer("OK"), "",
     "set-param max_cameras 8"},
    {"AddLastChannelOf64", "/2004", camera_json(R"("id": 63)"), text_answer("OK"), "",
     "set-param max_cameras 64"},
    {"AddChannel64", "/2004", camera_json(R"("id": 64)"), ""},
    {"AddChannelMinus1", "/2004", camera_json(R"("id": -1)"), ""},
    {"AddNoId", "/2004", R"({"name": "n", "enable": 1, "camProtocol": 7, "transmitProtocol": 0})",
     ""},
    {"AddNoName", "/2004", R"({"id": 1, "enable": 1, "camProtocol": 7, "transmitProtocol": 0})",
     ""},
    {"AddEnableTwo", "/2004", camera_json(R"("enable": 2)"), ""},
    {"AddProtocolEight", "/2004", camera_json(R"("camProtocol": 8)"), ""},
    {"AddTransportFour", "/2004", camera_json(R"("transmitProtocol": 4)"), ""},
    {"AddEmptyAddress", "/2004", camera_json(R"("ipAddr": "")"), ""},
    {"AddNoAddress", "/2004",
     R"({"id": 1, "name": "n", "enable": 1, "camProtocol": 0, "managePort": 80,
         "transmitProtocol": 0})",
     ""},
    {"AddNegativePort", "/2004", camera_json(R"("managePort": -1)"), ""},
    // a channel the recorder does not have ("max_cameras", 32 when not set)
    {"AddChannel40OfDefault32", "/2004", camera_json(R"("id": 40)"), ""},
    {"AddChannel32OfDefault32", "/2004", camera_json(R"("id": 32)"), ""},
    {"AddChannel8Of8", "/2004", camera_json(R"("id": 8)"), "", "", "set-param max_cameras 8"},
    {"EditChannel16Of16", "/2003", camera_json(R"("id": 16)"), "", "", "set-param max_cameras 16"},
    {"AddNotJson", "/2004", "id=5", ""},
    {"EditChannel64", "/2003", camera_json(R"("id": 64)"), ""},
    {"EditNoTransport", "/2003", R"({"id": 1, "name": "n", "enable": 1, "camProtocol": 7})", ""},
    {"LoginChannel64", "/2017", R"({"id": 64, "userName": "u", "password": "p"})", ""},
    {"LoginNegative", "/2017", R"({"id": -1, "userName": "u", "password": "p"})", ""},
    {"LoginNoId", "/2017", R"({"userName": "u", "password": "p"})", ""},
    {"LoginEmptyUser", "/2017", R"({"id": 1, "userName": "", "password": "p"})", ""},
    {"LoginNoPassword", "/2017", R"({"id": 1, "userName": "u"})", ""},
    {"TransportChannel64", "/2031", R"({"id": 64, "transmitProtocol": 1})", ""},
    {"TransportHugeId", "/2031", R"({"id": 2147483647, "transmitProtocol": 1})", ""},
    {"TransportNegative", "/2031", R"({"id": -5})", ""},
    {"TransportNotJson", "/2031", "nothing", ""},
    {"InfoChannel64", "/2000", R"({"chnid": 64})", json_answer(kJsonError)},
    {"InfoNoChannel", "/2000", R"({"id": 1})", json_answer(kJsonError)},
    {"InfoNotJson", "/2000", "chnid=1", json_answer(kJsonError)},
    {"DeleteChannelMinus1", "/2005", R"({"chnid": -1})", json_answer(kJsonError)},
    {"DeleteNotJson", "/2005", "", json_answer(kJsonError)},
};
// The first two cases are accepted adds that bound the refusals: a channel must be below
// max_cameras (32 when unset) and below 64. The sixth field is a database line run before the
// request.
INSTANTIATE_TEST_SUITE_P(Cameras, RequestCases, ::testing::ValuesIn(kRefusedCameraRequests),
                         case_name);

TEST_F(CameraTest, RefusedDeleteStoresAndSendsNothing) {
    // Compares the whole database before and after, so any write on a refused delete fails the
    // test.
    std::string before = database_snapshot();
    EXPECT_EQ(post("/2005", R"({"chnid": 64})").out, json_answer(kJsonError));
    EXPECT_EQ(database_snapshot(), before);
    // Checks every daemon message, not only the ones sent_messages returns.
    EXPECT_TRUE(daemon_messages().empty());
}

}  // namespace
}  // namespace modtest
