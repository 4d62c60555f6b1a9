// Ports and push messages: "/7050" and "/7051", the PoE port range and ports in use on the host.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "core/unique_fd.h"
#include "modules/network/network_module.h"
#include "tests/modules/network/network_test_support.h"

using namespace nvr::network;

namespace modtest {
namespace {

using modtest::PrintTo;

// A valid "/7051" request with these members added or replacing its own.
std::string port_request(const std::string& members = "") {
    // The base request holds members the tests treat as valid, with ports far from the 23001 and
    // up values the PoE rows use.
    std::string request =
        R"({"enableSsh": 1, "sshPort": 22, "httpPort": 80, "rtspPort": 554, "servicePort": 6036,)"
        R"( "enableMsg": 1, "httpsPort": 443)";
    // Example: port_request("\"sshPort\": 2222") gives the base text followed by ", \"sshPort\":
    // 2222}". An empty argument just closes the object.
    return request + (members.empty() ? "" : ", " + members) + "}";
}

class PortsTest : public ModuleTest {
  protected:
    // The first stored "port" record, moved out of the temporary vector that stored() returns.
    JsonPtr stored_ports() { return std::move(stored("port").at(0)); }
};

TEST_F(PortsTest, AnswerInKeyOrder) {
    // Only channels 1 and 3 get push events here. With max_cameras 4 the answer fills channels 0
    // and 2 with 0, giving [0, 6, 0, 9].
    db("set-param max_cameras 4\nset-param ch_access 1\nset-param pushmsg_alarmin_type 3\n"
       "set-param enable_push_msg 1\nset-param video_push_stream 2\n"
       "put push_msg_event 1 {\"value\": 6}\nput push_msg_event 3 {\"value\": 9}\n"
       "put push_msg_nvr_event {\"events\": \"1010\"}\n"
       R"(put port {"enable_ssh": 1, "ssh_port": 2222, "http_port": 8080, "rtsp_port": 8554,)"
       R"( "service_port": 6000, "https_port": 8443})");
    // Compared as text, so the order of the answer's members matters, not only their values.
    EXPECT_EQ(get("/7050").out,
              json_answer(json_c_text(R"({"enableSsh": 1, "sshPort": 2222, "httpPort": 8080,
                  "httpsPort": 8443, "rtspPort": 8554, "servicePort": 6000, "enable_access": 1,
                  "PushTypeArr": [0, 6, 0, 9], "PushNvrAlarmInType": 3, "enableMsg": 1,
                  "push_stream": 2, "pushNvrPos": "1010"})")));
}

struct CameraCountCase {
    const char* name;
    std::string setup;
    // The PushTypeArr length expected for the setup.
    std::size_t values;
    // The enableMsg value expected in the answer.
    int enable_msg;
};

class PortsCameraCount : public ModuleTest,
                         public ::testing::WithParamInterface<CameraCountCase> {};

TEST_P(PortsCameraCount, PushValuesOfAtMostSixtyFourChannels) {
    db(GetParam().setup);
    // The JSON header is cut off before the body is parsed.
    JsonPtr answer = parse_json(get("/7050").out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    json_object* values = json_object_object_get(answer.get(), "PushTypeArr");
    EXPECT_EQ(json_array_size(values), GetParam().values);
    EXPECT_EQ(int_member(answer.get(), "enableMsg"), GetParam().enable_msg);
    // With no pushmsg_alarmin_type stored, every case answers 65535.
    EXPECT_EQ(int_member(answer.get(), "PushNvrAlarmInType"), 65535);
}

// NewDevice gives 32 values with no max_cameras set; 70 is capped at 64, and -3 gives none.
// enable_push_msg 5 is answered as 0 and 1 as 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortsCameraCount,
    ::testing::Values(
        CameraCountCase{"NewDevice", "", 32, 0},
        CameraCountCase{"AboveSixtyFour", "set-param max_cameras 70\nset-param enable_push_msg 5",
                        64, 0},
        CameraCountCase{"Negative", "set-param max_cameras -3\nset-param enable_push_msg 1", 0, 1},
        CameraCountCase{"SixtyFour", "set-param max_cameras 64", 64, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(PortsTest, ChangeStoresAnswersTellsAndLogs) {
    // The third argument passes userName=operator, the name the log record carries.
    CgiResult result =
        post("/7051", port_request(R"("sshPort": 2222, "httpPort": 8080, "rtspPort": 8554,
            "servicePort": 7000, "httpsPort": 8443, "enableAccess": 1, "channel_num": 3,
            "pushTypeArr": [4, 5, 6, 7], "pushType": 2, "PushTypeNvrAlarmIn": 12,
            "pushNvrPos": "0110", "pushVideoStream": 1)"),
             "userName=operator");
    EXPECT_EQ(result.out, text_answer("OK"));
    // servicePort 7000 is not stored, so 6036 stays. host_name and enable_host_name appear in the
    // stored record although the request has neither.
    EXPECT_EQ(json_object_to_json_string(stored_ports().get()),
              json_c_text(R"({"enable_ssh": 1, "ssh_port": 2222, "http_port": 8080,
                  "rtsp_port": 8554, "service_port": 6036, "host_name": "",
                  "enable_host_name": 0, "https_port": 8443})"));
    EXPECT_EQ(stored_param("push_type"), "2");
    EXPECT_EQ(stored_param("pushmsg_alarmin_type"), "12");
    EXPECT_EQ(stored_param("enable_push_msg"), "1");
    EXPECT_EQ(stored_param("video_push_stream"), "1");
    EXPECT_EQ(stored_param("ch_access"), "<missing>");  // the daemon's to store
    std::vector<JsonPtr> events = stored("push_msg_event");
    ASSERT_EQ(events.size(), 64u);
    // channel_num 3 takes only the first three of [4, 5, 6, 7]: channels 0 to 2 get 4, 5 and 6,
    // and channels 3 to 63 get 0.
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(int_member(events[i].get(), "value"), i < 3 ? 4 + i : 0) << i;
    }
    EXPECT_EQ(text_member(stored("push_msg_nvr_event").at(0).get(), "events"), "0110");

    std::vector<DaemonMessage> sent = sent_messages();
    // The order is 3618 with the access switch, then 3617 with the push switch as text padded to
    // 10 bytes, then the 3485 log record, then 1702 with "more" padded to 32 bytes.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3618, 3617, 3485, 1702}));
    EXPECT_EQ(sent[0].as<channel_access_msg>().enable_access, 1);
    EXPECT_EQ(payload_text(sent[1]), std::string("1") + std::string(9, '\0'));
    expect_log_record(sent[2], 204, 918, "operator");
    EXPECT_EQ(payload_text(sent[3]), std::string("more") + std::string(28, '\0'));
}

TEST_F(PortsTest, RestartWhenAsked) {
    // With ch_access already 1 and enableAccess 1, no 3618 is sent, unlike
    // ChangeStoresAnswersTellsAndLogs, where nothing was stored.
    db("set-param ch_access 1");
    ASSERT_EQ(post("/7051", port_request(R"("enableAccess": 1, "needReboot": 1)")).out,
              text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    // needReboot adds a second log record (200, 900) and then 1703 with an empty payload after the
    // usual three messages; with no userName given, the user is "admin".
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3617, 3485, 1702, 3485, 1703}));
    expect_log_record(sent[1], 204, 918, "admin");
    expect_log_record(sent[3], 200, 900, "admin");
    EXPECT_TRUE(sent[4].payload.empty());
}

struct StoredCase {
    const char* name;
    std::string members;
    std::string check;  // "param <key> <value>" or "port <field> <value>" or "pos <text>"
};

class PortsStored : public ModuleTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(PortsStored, AsTheRulesSay) {
    ASSERT_EQ(post("/7051", port_request(GetParam().members)).out, text_answer("OK"));
    std::istringstream check(GetParam().check);
    std::string what, key, value;
    // Example: "param enable_push_msg 0" reads what=param, key=enable_push_msg and value "0". For
    // "pos (null)" the text lands in key and value stays empty, so the pos branch compares key.
    check >> what >> key;
    std::getline(check >> std::ws, value);
    if (what == "param")
        EXPECT_EQ(stored_param(key), value);
    else if (what == "port")
        EXPECT_EQ(std::to_string(int_member(stored("port").at(0).get(), key.c_str())), value);
    else
        EXPECT_EQ(text_member(stored("push_msg_nvr_event").at(0).get(), "events"), key);
}

// enableMsg 5 is stored as 0, a null httpsPort as 0, and a changed servicePort keeps 6036.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortsStored,
    ::testing::Values(
        StoredCase{"PushSwitchFiveIsOff", R"("enableMsg": 5)", "param enable_push_msg 0"},
        StoredCase{"NoHttpsPort", R"("httpsPort": null)", "port https_port 0"},
        StoredCase{"ServicePortNotStored", R"("servicePort": 9000)", "port service_port 6036"},
        StoredCase{"NoPosition", "", "pos (null)"},
        StoredCase{"NoVideoStream", "", "param video_push_stream 0"}),
    [](const auto& info) { return info.param.name; });

TEST_F(PortsTest, PushValuesOfTheRequestedChannelsOnly) {
    struct Case {
        std::string members;
        std::vector<int> first_values;  // of channels 0.., the rest stay 0
    } cases[] = {
        {R"("channel_num": 2, "pushTypeArr": [3, 4, 5])", {3, 4, 0}},
        {R"("channel_num": 3, "pushTypeArr": "not a list")", {0, 0, 0}},
        {R"("channel_num": 3)", {0, 0, 0}},
        {R"("channel_num": -4, "pushTypeArr": [8])", {0}},
        {R"("channel_num": 100, "pushTypeArr": [1, 2])", {1, 2, 0}},
    };
    for (const Case& c : cases) {
        // Channels 0 and 1 are reset to 0 before each case, so values from the previous case
        // cannot pass for this one's.
        db("put push_msg_event 0 {\"value\": 0}\nput push_msg_event 1 {\"value\": 0}");
        ASSERT_EQ(post("/7051", port_request(c.members)).out, text_answer("OK")) << c.members;
        std::vector<JsonPtr> events = stored("push_msg_event");
        ASSERT_EQ(events.size(), 64u);
        // Only the first listed channels are checked. The cases show that extra array values are
        // dropped and that a non-list or missing array, or a negative count, leaves zeros. A count
        // of 100 with two values stores both.
        for (std::size_t i = 0; i < c.first_values.size(); ++i)
            EXPECT_EQ(int_member(events[i].get(), "value"), c.first_values[i]) << c.members;
    }
}

// A TCP socket of this test listening on 127.0.0.1; its port.
UniqueFd hold_port(int* port) {
    // Bound to port 0 on loopback so the kernel picks a free port, and listening so the port
    // counts as in use while fd lives.
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd.get(), 1) != 0 ||
        getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return UniqueFd();
    *port = ntohs(address.sin_port);
    // The caller must keep the returned descriptor open for as long as the port should stay taken.
    return fd;
}

const RequestCase kPortRequests[] = {
    {"PoeLastReserved", "/7051", port_request(R"("httpPort": 23008, "channel_num": 1,
        "pushTypeArr": [5], "enableAccess": 1, "pushType": 3)"),
     text_answer("POE_Port_Error"), "", "set-param max_poe_num 8"},
    {"PoeSsh", "/7051", port_request(R"("sshPort": 23001)"), text_answer("POE_Port_Error"), "",
     "set-param max_poe_num 4"},
    {"PoeHttps", "/7051", port_request(R"("httpsPort": 23016)"), text_answer("POE_Port_Error"), "",
     "set-param max_poe_num 16"},
    {"PoeFirstAboveRange", "/7051", port_request(R"("httpPort": 23009)"), text_answer("OK"), "",
     "set-param max_poe_num 8"},
    {"PoeRangeOfAnotherCount", "/7051", port_request(R"("httpPort": 23005)"), text_answer("OK"), "",
     "set-param max_poe_num 5"},
    {"PoeStoredPortKept", "/7051", port_request(R"("httpPort": 23001)"), text_answer("OK"), "",
     "set-param max_poe_num 8\nput port {\"http_port\": 23001}"},
    {"RtspNotChecked", "/7051", port_request(R"("rtspPort": 23002)"), text_answer("OK"), "",
     "set-param max_poe_num 8"},
    // Refused requests: no answer, nothing stored or sent.
    {"SshSwitchTwo", "/7051", port_request(R"("enableSsh": 2)"), ""},
    {"SshPortNegative", "/7051", port_request(R"("sshPort": -1)"), ""},
    {"SshPortZero", "/7051", port_request(R"("sshPort": 0)"), ""},
    {"HttpPortAbove65535", "/7051", port_request(R"("httpPort": 65536)"), ""},
    {"RtspPortZero", "/7051", port_request(R"("rtspPort": 0)"), ""},
    {"ServicePortAbove65535", "/7051", port_request(R"("servicePort": 70000)"), ""},
    {"HttpsPortZero", "/7051", port_request(R"("httpsPort": 0)"), ""},
    {"LastPort", "/7051", port_request(R"("httpPort": 65535, "httpsPort": 1)"), text_answer("OK")},
    {"NoServicePort", "/7051",
     R"({"enableSsh": 1, "sshPort": 22, "httpPort": 80, "rtspPort": 554, "enableMsg": 1})", ""},
    {"PushSwitchNegative", "/7051", port_request(R"("enableMsg": -1)"), ""},
    {"NotJson", "/7051", "enableSsh=1", ""},
    {"NotAnObject", "/7051", "[1]", ""},
    {"Empty", "/7051", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Ports, RequestCases, ::testing::ValuesIn(kPortRequests), case_name);

TEST_F(PortsTest, ARefusedChangeStoresAndSendsNothing) {
    db("set-param max_poe_num 8");
    std::string before = database_snapshot();
    standin().clear_messages();
    // This request also asks for push values, access and a restart, yet the refusal stops all of
    // them.
    EXPECT_EQ(post("/7051", port_request(R"("httpPort": 23003, "channel_num": 2,
        "pushTypeArr": [5, 6], "enableAccess": 1, "pushType": 3, "PushTypeNvrAlarmIn": 4,
        "needReboot": 1)"))
                  .out,
              text_answer("POE_Port_Error"));
    EXPECT_EQ(database_snapshot(), before);
    EXPECT_TRUE(daemon_messages().empty());
}

TEST_F(PortsTest, APortInUseOnTheHostIsRefusedUnlessKept) {
    int port = 0;
    UniqueFd held = hold_port(&port);
    ASSERT_TRUE(held.valid());
    std::string https = R"("httpsPort": )" + std::to_string(port);
    // A port held by another socket on the host gets the same answer as a PoE conflict.
    EXPECT_EQ(post("/7051", port_request(https)).out, text_answer("POE_Port_Error"));
    EXPECT_EQ(int_member(stored_ports().get(), "https_port"), 443);
    // Once the held port is the stored https_port it counts as kept and is accepted, even though
    // it is still in use.
    db("put port {\"https_port\": " + std::to_string(port) + "}");
    EXPECT_EQ(post("/7051", port_request(https)).out, text_answer("OK"));
}

}  // namespace
}  // namespace modtest
