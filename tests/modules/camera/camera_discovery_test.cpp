// Finding and trying cameras: the search, the protocol and model lists, the login and access
// tests with their payloads and status words, the PoE questions and IPv6.
#include <cstring>
#include <fstream>
#include <string>

#include "core/messages/camera_messages.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

class DiscoveryTest : public ModuleTest {};

camera_search_result found_camera(const char* ip, const char* name) {
    camera_search_result found{};
    std::strcpy(found.ip_addr, ip);
    std::strcpy(found.name, name);
    found.manage_port = 80;
    found.model_id = 7;
    std::memset(found.sn_real, 's', sizeof found.sn_real);  // no terminator
    return found;
}

// The answer entry expected for found_camera: members in page order, empty texts for unset fields,
// and snReal as 64 's', the whole unterminated field.
std::string found_json(const char* ip, const char* name) {
    return std::string(R"({"ipAddr": ")") + ip +
           R"(", "managePort": 80, "protocol": 0, "macAddr": "", "vendor": "", "sn": "",
               "fwVersion": "", "model": "", "modelId": 7, "netmask": "", "dns": "",
               "gateway": "", "netif": "", "active_status": 0, "name": ")" +
           name + R"(", "snReal": ")" + std::string(64, 's') + R"("})";
}

TEST_F(DiscoveryTest, SearchSendsTheProtocolAndListsWhatWasFound) {
    // The nic member is sent along but not checked here; only the protocol is checked in the
    // message.
    CgiResult result = post("/2006", R"({"protocol": 3, "nic": "eth1"})");
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(text_member(answer.get(), "resultString"), "OK");
    json_object* list = json_object_object_get(answer.get(), "IPC");
    ASSERT_EQ(json_object_array_length(list), 2u);
    EXPECT_EQ(keys_of(json_object_array_get_idx(list, 0)),
              (std::vector<std::string>{"ipAddr", "managePort", "protocol", "macAddr", "vendor",
                                        "sn", "fwVersion", "model", "modelId", "netmask", "dns",
                                        "gateway", "netif", "active_status", "name", "snReal"}));
    // The second entry reports the 3 that was searched for.
    EXPECT_EQ(int_member(json_object_array_get_idx(list, 1), "protocol"), 3);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3200}));
    EXPECT_EQ(sent[0].as<camera_search_msg>().protocol, 3);
}

// An empty reply answers "NO" with an empty list. An entry whose name holds non-ASCII bytes is
// still listed, with an empty name beside the unchanged second entry. Silence gives the JSON
// error. Protocols 8 and -1 and a non-JSON body get no answer.
const RequestCase kSearches[] = {
    {"NothingFound", "/2006", R"({"protocol": 0})",
     json_answer(json_c_text(R"({"resultString": "NO", "IPC": []})")), "3200 payload=\n"},
    {"NonAsciiNameAnswersEmpty", "/2006", R"({"protocol": 0})",
     json_answer(json_c_text(R"({"resultString": "OK", "IPC": [)" + found_json("10.0.0.1", "") +
                             ", " + found_json("10.0.0.2", "Lobby") + "]}")),
     "3200 payload=" + hex_payload(found_camera("10.0.0.1", "Caf\xc3\xa9")) +
         hex_payload(found_camera("10.0.0.2", "Lobby")) + "\n"},
    {"Silent", "/2006", R"({"protocol": 7})", json_answer(kJsonError), "3200 silent\n"},
    {"ProtocolEight", "/2006", R"({"protocol": 8})", ""},
    {"ProtocolNegative", "/2006", R"({"protocol": -1})", ""},
    {"NotJson", "/2006", "protocol=1", ""},
};
INSTANTIATE_TEST_SUITE_P(Search, RequestCases, ::testing::ValuesIn(kSearches), case_name);

TEST_F(DiscoveryTest, ProtocolsListTheirModelsAndProtocolTwoLosesItsDisplayFlag) {
    // Seeds protocols 1 and 2 with the display flag set and one extra model on protocol 1.
    db(R"(put ipc_protocol 2 {"display_model": 1, "protocol_function": 3})"
       "\n"
       R"(put ipc_protocol 1 {"display_model": 1})"
       "\n"
       R"(put ipc_model 20 {"protocol": 1, "name": "dome", "alarm_type": 2})"
       "\n");
    JsonPtr answer = parse_json(get("/2008").out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    json_object* protocols = json_object_object_get(answer.get(), "protocols");
    // The answer lists eight protocols, whatever the database seeds.
    ASSERT_EQ(json_object_array_length(protocols), 8u);
    json_object* rtsp = json_object_array_get_idx(protocols, 1);
    // Protocol 1 lists its default model 1 ahead of the seeded model 20, each with its alarm type
    // and a default flag.
    EXPECT_EQ(json_object_to_json_string(rtsp),
              json_c_text(R"({"id": 1, "name": "RTSP", "protocolFunction": 0, "enable": 1,
                  "display_model": 1, "models": [
                  {"id": 1, "name": "RTSP", "alarm_type": 0, "default_model": 1},
                  {"id": 20, "name": "dome", "alarm_type": 2, "default_model": 0}]})"));
    json_object* two = json_object_array_get_idx(protocols, 2);
    EXPECT_EQ(int_member(two, "display_model"), 0);
    EXPECT_EQ(int_member(two, "protocolFunction"), 3);
    // Protocol 2's flag is cleared in storage as well as in the answer, while protocol 1 keeps its
    // own.
    EXPECT_EQ(int_member(parse_json(db("dump ipc_protocol 2\n")).get(), "display_model"), 0);
    EXPECT_EQ(int_member(parse_json(db("dump ipc_protocol 1\n")).get(), "display_model"), 1);
}

TEST_F(DiscoveryTest, LoginTestCarriesAddressPortCredentialsAndProtocol) {
    // The 40-character password shows the cut applied before it is sent.
    std::string request = R"({"ipAddr": "192.168.7.40", "managePort": 8000, "userName": "root",)"
                          R"( "password": ")" +
                          std::string(40, 'p') + R"(", "camProtocol": 2})";
    EXPECT_EQ(post("/2014", request).out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3202}));
    camera_login_test_msg test = sent[0].as<camera_login_test_msg>();
    EXPECT_STREQ(test.ip_addr, "192.168.7.40");
    EXPECT_EQ(test.manage_port, 8000);
    EXPECT_STREQ(test.user_name, "root");
    // The password is read to its terminator, so 32 'p's means it was cut to 32 characters.
    EXPECT_EQ(std::string(test.password), std::string(32, 'p'));
    EXPECT_EQ(test.protocol, 2);
    // The reserved bytes are compared raw, so any nonzero byte fails.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(test.reserved), sizeof test.reserved),
              std::string(sizeof test.reserved, '\0'));
}

struct PortCase {
    const char* name;
    int given;
    int sent;
};

class AccessPort : public DiscoveryTest, public ::testing::WithParamInterface<PortCase> {};

// The access test sends 3227 with the port raised to at least 80: 8 and 0 go out as 80, while 80
// and 8080 are kept.
TEST_P(AccessPort, IsRaisedTo80AtTheLeast) {
    std::string request = R"({"ipAddr": "10.0.0.9", "managePort": )" +
                          std::to_string(GetParam().given) +
                          R"(, "userName": "u", "password": "pw", "camProtocol": 0})";
    EXPECT_EQ(post("/2015", request).out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3227}));
    camera_access_test_msg test = sent[0].as<camera_access_test_msg>();
    EXPECT_EQ(test.reserved0, 0);
    EXPECT_STREQ(test.ip_addr, "10.0.0.9");
    EXPECT_EQ(test.port, GetParam().sent);
    EXPECT_STREQ(test.user_name, "u");
    EXPECT_STREQ(test.password, "pw");
    EXPECT_EQ(test.protocol, 0);
    EXPECT_EQ(test.reserved1, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AccessPort,
                         ::testing::Values(PortCase{"Eight", 8, 80}, PortCase{"Zero", 0, 80},
                                           PortCase{"Eighty", 80, 80}, PortCase{"Web", 8080, 8080}),
                         [](const auto& info) { return info.param.name; });

const std::string kTest =
    R"({"ipAddr": "10.0.0.9", "managePort": 80, "userName": "u", "password": "p",)"
    R"( "camProtocol": 1})";

// The daemon's status maps to the answer word on both paths. 0 and 4 give OK, 1 gives
// NETWORKERROR, 2 USERERROR, 5 BANDWIDTHERROR, and 3 or -1 UNKOWNERROR. A 3-byte zero reply or
// silence gives CGI ERROR. A missing or out-of-range field gets no answer.
const RequestCase kCameraTests[] = {
    {"StatusZero", "/2014", kTest, text_answer("OK"), "3202 int=0\n"},
    {"StatusFour", "/2014", kTest, text_answer("OK"), "3202 int=4\n"},
    {"StatusOne", "/2014", kTest, text_answer("NETWORKERROR"), "3202 int=1\n"},
    {"StatusTwo", "/2015", kTest, text_answer("USERERROR"), "3227 int=2\n"},
    {"StatusFive", "/2015", kTest, text_answer("BANDWIDTHERROR"), "3227 int=5\n"},
    {"StatusThree", "/2014", kTest, text_answer("UNKOWNERROR"), "3202 int=3\n"},
    {"StatusNegative", "/2015", kTest, text_answer("UNKOWNERROR"), "3227 int=-1\n"},
    {"ShortReply", "/2014", kTest, text_answer("CGI ERROR"), "3202 zeros=3\n"},
    {"Silent", "/2015", kTest, text_answer("CGI ERROR"), "3227 silent\n"},
    {"NoAddress", "/2014", R"({"managePort": 80, "camProtocol": 1})", ""},
    {"EmptyAddress", "/2015", R"({"ipAddr": "", "managePort": 80, "camProtocol": 1})", ""},
    {"NoPort", "/2014", R"({"ipAddr": "1.1.1.1", "camProtocol": 1})", ""},
    {"NegativePort", "/2015", R"({"ipAddr": "1.1.1.1", "managePort": -8, "camProtocol": 1})", ""},
    {"ProtocolEight", "/2014", R"({"ipAddr": "1.1.1.1", "managePort": 80, "camProtocol": 8})", ""},
    {"NoProtocol", "/2015", R"({"ipAddr": "1.1.1.1", "managePort": 80})", ""},
    {"NotJson", "/2014", "ipAddr=1.1.1.1", ""},
};
INSTANTIATE_TEST_SUITE_P(CameraTests, RequestCases, ::testing::ValuesIn(kCameraTests), case_name);

// The password question answers eight asterisks whether or not one is stored; the ports question
// answers max_poe_num, 0 when unset.
const RequestCase kPoeQuestions[] = {
    {"PasswordDefault", "/2016", "", text_answer("********")},
    {"PasswordStored", "/2016", "", text_answer("********"), "", "set-param poepsd Cam-Pass_9\n"},
    {"PortsDefault", "/2018", "", text_answer("0")},
    {"PortsStored", "/2018", "", text_answer("8"), "", "set-param max_poe_num 8\n"},
};
INSTANTIATE_TEST_SUITE_P(Poe, RequestCases, ::testing::ValuesIn(kPoeQuestions), case_name);

TEST_F(DiscoveryTest, Ipv6SupportFollowsTheMachinesInterfaces) {
    std::ifstream addresses("/proc/net/if_inet6");
    std::string line;
    // The expectation follows the host: 1 when /proc/net/if_inet6 opens and its first line has
    // text, otherwise 0.
    bool has_ipv6 = addresses && std::getline(addresses, line) && !line.empty();
    EXPECT_EQ(get("/2034").out, text_answer(has_ipv6 ? "1" : "0"));
}

}  // namespace
}  // namespace modtest
