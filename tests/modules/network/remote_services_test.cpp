// Remote services: PPPoE, DDNS and its status, the e-mail account and its test mail, SNMP.
#include "modules/network/network_module.h"
#include "tests/modules/network/network_test_support.h"

using namespace nvr::network;

namespace modtest {
namespace {

using modtest::PrintTo;

// A complete e-mail request with three receivers and a password of "pw". EmailAnswerAfterAChange
// swaps only the password for the placeholder, so the "/7030" answer must give back every other
// member in this same order and form. EmailReceivers posts it first, which gives the later partial
// request three stored receivers to merge into.
const std::string kEmail =
    R"({"enable": 1, "userName": "mailer", "password": "pw", "smtpServer": "smtp.example.org",)"
    R"( "smtpPort": 587, "senderAddr": "nvr@example.org", "senderName": "NVR",)"
    R"( "enableTls": 2, "enableAttach": 1, "captureInterval": 5, "enableHostName": 1,)"
    R"( "hostName": "nvr.example.org", "receivers": [)"
    R"({"receiverAddr": "a@example.org", "receiverName": "A"},)"
    R"( {"receiverAddr": "b@example.org", "receiverName": "B"},)"
    R"( {"receiverAddr": "c@example.org", "receiverName": "C"}]})";

// Builds the smallest e-mail request: port, TLS, attachment and interval, followed by any extra
// members after a comma. An extra member may repeat a base key. For example,
// `email_with(R"("enableTls": 3)")` holds `"enableTls": 0` and then `"enableTls": 3`. The cases
// expect the later value to be the one judged: with TLS 3 the request is refused, and with TLS 2
// it is accepted.
std::string email_with(const std::string& members) {
    return R"({"smtpPort": 25, "enableTls": 0, "enableAttach": 0, "captureInterval": 0)" +
           (members.empty() ? "" : ", " + members) + "}";
}

// Pads a name with NUL bytes to the 32 bytes of the payloads compared below. For example, "pppoe"
// (5 characters) gets 27 NULs. The name must be at most 32 characters long.
std::string area(const char* name) {
    std::string text(name);
    return text + std::string(32 - text.size(), '\0');
}

class RemoteServicesTest : public ModuleTest {
  protected:
    // Moves the first stored record of the kind out of the returned vector. `at(0)` throws when
    // the kind has no record, so the test fails instead of reading past the end.
    JsonPtr stored_one(const std::string& kind) { return std::move(stored(kind).at(0)); }
};

// Reading in an empty network namespace gives the all-zero `pppoeipaddr`. The stored snake_case
// keys come back in camelCase, and the password is masked.
TEST_F(RemoteServicesTest, PppoeAddressWhileDown) {
    SKIP_WITHOUT_NAMESPACES();
    db(R"(put pppoe {"enable": 1, "auto_connect": 1, "user_name": "dsl", "password": "pw"})");
    EXPECT_EQ(run(in_empty_namespace(nvr::test::get_request("/7010"))).out,
              json_answer(json_c_text(R"({"enable": 1, "autoConnect": 1, "userName": "dsl",
                  "password": "********", "pppoeipaddr": "0.0.0.0"})")));
}

// The request has only enable and a 70-character userName. The stored record then has
// `auto_connect` 0, the name cut to 63 characters and the password as the text "(null)". So
// members the request lacks are reset rather than kept from the old record.
TEST_F(RemoteServicesTest, PppoeChangeFromZero) {
    db(R"(put pppoe {"enable": 1, "auto_connect": 1, "user_name": "old", "password": "old"})");
    CgiResult result =
        post("/7011", R"({"enable": 1, "userName": ")" + std::string(70, 'u') + R"("})");
    EXPECT_EQ(result.out, text_answer("OK"));
    EXPECT_EQ(json_object_to_json_string(stored_one("pppoe").get()),
              json_c_text(R"({"enable": 1, "auto_connect": 0, "user_name": ")" +
                          std::string(63, 'u') + R"x(", "password": "(null)"})x"));
    std::vector<DaemonMessage> sent = sent_messages();
    // The settings message for the area comes first, then the log record.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1702, 3485}));
    EXPECT_EQ(payload_text(sent[0]), area("pppoe"));
    // The request sends no cookie, and the log record names the user "admin".
    expect_log_record(sent[1], 204, 915, "admin");
}

// The request's `http` and `rtsp` members come back as `http_port` and `rtsp_port`. Its own
// `http_port` of 1 does not show in the answer. The mac comes from the empty namespace.
TEST_F(RemoteServicesTest, DdnsAnswerWithTheFallbackMac) {
    SKIP_WITHOUT_NAMESPACES();
    ASSERT_EQ(post("/7021", R"({"enable": 1, "updateFreq": 10, "domain": "dyn.example",
        "userName": "u", "password": "p", "hostName": "nvr.dyn.example", "ddnsurl": "u.example",
        "freeDNSHash": "h", "http": 8080, "rtsp": 8554, "http_port": 1})")
                  .out,
              text_answer("OK"));
    EXPECT_EQ(run(in_empty_namespace(nvr::test::get_request("/7020"))).out,
              json_answer(json_c_text(R"({"enable": 1, "domain": "dyn.example", "userName": "u",
                  "password": "********", "hostName": "nvr.dyn.example", "ddnsurl": "u.example",
                  "freeDNSHash": "h", "updateFreq": 10, "http_port": 8080, "rtsp_port": 8554,
                  "mac": "02:1C:27:00:00:10"})")));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1702, 3485}));
    EXPECT_EQ(payload_text(sent[0]), area("ddns"));
    expect_log_record(sent[1], 204, 916, "admin");
}

TEST_F(RemoteServicesTest, EmailAnswerAfterAChange) {
    CgiResult result = post("/7031", kEmail, "userName=operator");
    EXPECT_EQ(result.out, text_answer("OK"));
    // The stored password shows as the secret placeholder.
    std::string expected = kEmail;
    // 16 is the length of `"password": "pw"`. Only that member is swapped, so the rest of the text
    // must match byte for byte.
    expected.replace(expected.find(R"("password": "pw")"), 16, R"("password": "********")");
    EXPECT_EQ(get("/7030").out, json_answer(json_c_text(expected)));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1702, 3485}));
    EXPECT_EQ(payload_text(sent[0]), area("mail"));
    // The user named in the log record comes from the request's userName cookie.
    expect_log_record(sent[1], 204, 917, "operator");
    // The host name settings live in the port record; its ports are untouched.
    JsonPtr ports = stored_one("port");
    EXPECT_EQ(text_member(ports.get(), "host_name"), "nvr.example.org");
    EXPECT_EQ(int_member(ports.get(), "enable_host_name"), 1);
    // 80 is the value this record holds when the e-mail request has not touched its ports.
    EXPECT_EQ(int_member(ports.get(), "http_port"), 80);
}

// `name` is the test's suffix, and `receivers` is raw member text given to `email_with`.
// `addresses` lists the three receiverAddr values expected afterwards, in slot order.
struct ReceiversCase {
    const char* name;
    std::string receivers;  // the member, or "" for none
    std::vector<std::string> addresses;
};

class EmailReceivers : public ModuleTest, public ::testing::WithParamInterface<ReceiversCase> {};

// Receivers the request lacks keep what is stored; the others take the request's values.
TEST_P(EmailReceivers, MissingOnesAreKept) {
    // Stores the three receivers first, so the second request has something to keep or overwrite.
    ASSERT_EQ(post("/7031", kEmail).out, text_answer("OK"));
    std::string members = GetParam().receivers.empty() ? "" : GetParam().receivers;
    ASSERT_EQ(post("/7031", email_with(members)).out, text_answer("OK"));
    // Strips the JSON header before parsing the body.
    JsonPtr answer = parse_json(get("/7030").out.substr(kJsonHeader.size()));
    json_object* receivers = json_object_object_get(answer.get(), "receivers");
    // The answer always holds three receivers. Extra elements, as in the "Four" case, are dropped.
    ASSERT_EQ(json_array_size(receivers), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(text_member(json_array_element(receivers, i), "receiverAddr"),
                  GetParam().addresses[i])
            << i;
    }
    EXPECT_EQ(text_member(answer.get(), "userName"), "(null)");  // not a receiver: "(null)"
}

// "None" and "NotAList" keep all three stored receivers. "One" replaces slot 0 only. "NullElement"
// keeps slot 0 and replaces slot 1. "Four" keeps the first three of the request. "NameOnly" has an
// element without receiverAddr, so slot 0 still gets overwritten, with "(null)".
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailReceivers,
    ::testing::Values(
        ReceiversCase{"None", "", {"a@example.org", "b@example.org", "c@example.org"}},
        ReceiversCase{"NotAList",
                      R"("receivers": {"receiverAddr": "x"})",
                      {"a@example.org", "b@example.org", "c@example.org"}},
        ReceiversCase{"One",
                      R"("receivers": [{"receiverAddr": "x@example.org"}])",
                      {"x@example.org", "b@example.org", "c@example.org"}},
        ReceiversCase{"NullElement",
                      R"("receivers": [null, {"receiverAddr": "y@example.org"}])",
                      {"a@example.org", "y@example.org", "c@example.org"}},
        ReceiversCase{"Four",
                      R"("receivers": [{"receiverAddr": "1"}, {"receiverAddr": "2"},
                          {"receiverAddr": "3"}, {"receiverAddr": "4"}])",
                      {"1", "2", "3"}},
        ReceiversCase{"NameOnly",
                      R"("receivers": [{"receiverName": "Z"}])",
                      {"(null)", "b@example.org", "c@example.org"}}),
    [](const auto& info) { return info.param.name; });

// The 80-character security name comes back cut to 63. Members the request leaves out read as 0,
// or as the placeholder for passwords. The answer ends with `port` and four service ports, and
// `rtspPort` reads 554. Only the area message is sent, with no log record.
TEST_F(RemoteServicesTest, SnmpAnswerWithThePorts) {
    CgiResult result = post("/7091", R"({"v1_enable": 1, "v2c_enable": 1,
        "write_community": "private", "read_community": "public", "v3_enable": 1,
        "read_security_name": ")" + std::string(80, 'r') +
                                         R"(", "read_level_security": 2, "port": 1161})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr answer = parse_json(get("/7090").out.substr(kJsonHeader.size()));
    std::vector<std::string> keys = keys_of(answer.get());
    ASSERT_EQ(keys.size(), 22u);
    EXPECT_EQ(keys.front(), "v1_enable");
    EXPECT_EQ(std::vector<std::string>(keys.end() - 5, keys.end()),
              (std::vector<std::string>{"port", "sshPort", "httpPort", "rtspPort", "httpsPort"}));
    EXPECT_EQ(text_member(answer.get(), "read_security_name"), std::string(63, 'r'));
    EXPECT_EQ(text_member(answer.get(), "write_pri_password"), kSecretPlaceholder);
    EXPECT_EQ(int_member(answer.get(), "write_level_security"), 0);
    EXPECT_EQ(int_member(answer.get(), "port"), 1161);
    EXPECT_EQ(int_member(answer.get(), "rtspPort"), 554);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1702}));  // not logged
    EXPECT_EQ(payload_text(sent[0]), area("snmp"));
}

TEST_F(RemoteServicesTest, TestMailCommand) {
    ASSERT_EQ(get("/7032").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3409}));
    EXPECT_EQ(payload_text(sent[0]), area("testmail"));
}

const RequestCase kRemoteServiceRequests[] = {
    {"PppoeEnableTwo", "/7011", R"({"enable": 2, "userName": "u"})", ""},
    {"PppoeNoEnable", "/7011", R"({"userName": "u"})", ""},
    {"PppoeNotJson", "/7011", "enable=1", ""},
    {"DdnsEnableTwo", "/7021", R"({"enable": 2, "updateFreq": 1})", ""},
    {"DdnsFrequencyNegative", "/7021", R"({"enable": 1, "updateFreq": -1})", ""},
    {"DdnsNoFrequency", "/7021", R"({"enable": 1})", ""},
    {"DdnsFrequencyZero", "/7021", R"({"enable": 0, "updateFreq": 0})", text_answer("OK")},
    {"DdnsStatus", "/7094", "", json_answer(R"({ "status": 3 })"), "3309 int=3\n"},
    {"DdnsStatusSilent", "/7094", "", json_answer(kJsonError), "3309 silent\n"},
    {"DdnsStatusEmpty", "/7094", "", json_answer(kJsonError), "3309 payload=\n"},
    {"EmailTlsThree", "/7031", email_with(R"("enableTls": 3)"), ""},
    {"EmailTlsTwo", "/7031", email_with(R"("enableTls": 2)"), text_answer("OK")},
    {"EmailAttachTwo", "/7031", email_with(R"("enableAttach": 2)"), ""},
    {"EmailPortNegative", "/7031", email_with(R"("smtpPort": -25)"), ""},
    {"EmailPortZero", "/7031", email_with(R"("smtpPort": 0)"), ""},
    {"EmailPortAbove65535", "/7031", email_with(R"("smtpPort": 65536)"), ""},
    {"EmailNoInterval", "/7031", R"({"smtpPort": 25, "enableTls": 0, "enableAttach": 0})", ""},
    {"EmailNotJson", "/7031", "{smtpPort: 25", ""},
    {"TestMailRefused", "/7032", "", text_answer("ERROR"), "3409 int=1\n"},
    {"TestMailSilent", "/7032", "", text_answer("CGI ERROR"), "3409 silent\n"},
    {"SnmpNotJson", "/7091", "port=1", ""},
    {"SnmpPoePort", "/7091", R"({"port": 23002})", text_answer("POE_Port_Error"), "",
     "set-param max_poe_num 4"},
    {"SnmpStoredPoePortKept", "/7091", R"({"port": 23002})", text_answer("OK"), "",
     "set-param max_poe_num 4\nput snmp {\"port\": 23002}"},
};
INSTANTIATE_TEST_SUITE_P(RemoteServices, RequestCases, ::testing::ValuesIn(kRemoteServiceRequests),
                         case_name);

TEST_F(RemoteServicesTest, RefusedSnmpPortStoresNothing) {
    // Stores a `read_community` value that the refused request must not overwrite.
    db("set-param max_poe_num 16\nput snmp {\"read_community\": \"kept\"}");
    // Clears the setup's messages, so the check below sees only what the request sent.
    standin().clear_messages();
    std::string before = database_snapshot();
    EXPECT_EQ(post("/7091", R"({"port": 23016, "read_community": "lost"})").out,
              text_answer("POE_Port_Error"));
    // Comparing whole snapshots shows nothing was written, not even the `read_community` sent with
    // the refused port.
    EXPECT_EQ(database_snapshot(), before);
    EXPECT_TRUE(daemon_messages().empty());
}

}  // namespace
}  // namespace modtest
