// Interfaces and routes: "/7040" in both layouts, "/7041" changes and its log records, the mode,
// the network restart, the stored MAC, the conflict tests, the default route and multicast.
#include "modules/network/network_module.h"
#include "tests/modules/network/network_test_support.h"

using namespace nvr::network;

namespace modtest {
namespace {

using modtest::PrintTo;

// The MACs that the /7040 answers run in an empty namespace are expected to show, first and second
// interface; they are compared verbatim.
const char kFirstFallbackMac[] = "02:1C:27:00:00:10";
const char kSecondFallbackMac[] = "02:1C:27:00:00:11";

// Stored record with interface 1 static on IPv4 and IPv6, interface 2 with IPv4 type 1 and IPv6
// type 2, and a bond entry with IPv6 type 1.
const char kStoredNetwork[] =
    R"(put network {"mode": 0, "host_name": "nvr-lab", "if1_enable": 1, "if1_network_type": 0,)"
    R"( "if1_ip": "192.0.2.10", "if1_netmask": "255.255.255.0", "if1_gateway": "192.0.2.1",)"
    R"( "if1_dns1": "192.0.2.53", "if1_ip6_type": 0, "if1_ip6": "2001:db8::10",)"
    R"( "if1_ip6_netmask": "64", "if1_ip6_gateway": "2001:db8::1", "if2_network_type": 1,)"
    R"( "if2_ip6_type": 2, "if2_ip6": "2001:db8::20", "if2_ip6_netmask": "64",)"
    R"( "if2_ip6_gateway": "2001:db8::2", "bond_ip6_type": 1, "bond_ip6": "2001:db8::30",)"
    R"( "bond_ip6_netmask": "64", "bond_ip6_gateway": "2001:db8::3", "default_route": 1})";

class InterfacesTest : public ModuleTest {
  protected:
    // Runs a GET inside in_empty_namespace, so that the answer does not depend on the interfaces
    // of the machine running the tests.
    CgiResult get_isolated(const std::string& path, const std::string& query) {
        return run(in_empty_namespace(nvr::test::get_request(path, query)));
    }
    // The first stored "network" record, moved out of the vector that stored() returns.
    JsonPtr stored_network() { return std::move(stored("network").at(0)); }
};

// Two interfaces: IPv6 before each MAC; the second's automatic IPv6 is asked of an interface
// that has none, so its address, netmask and gateway are left out.
TEST_F(InterfacesTest, TwoInterfacesInAnswerOrder) {
    SKIP_WITHOUT_NAMESPACES();
    db(kStoredNetwork);
    // Interface 2 has no stored IPv4 address, so its address fields are empty; its IPv6 fields are
    // absent because type 2 is looked up on the interface. MTUs and enableNetwork2 take the values
    // 1500 and 0.
    std::string expected = std::string(R"({"mode": 0, "hostName": "nvr-lab", "enableNetwork1": 1,
        "networkType": 0, "ipAddr": "192.0.2.10", "netmask": "255.255.255.0",
        "gateway": "192.0.2.1", "ip6networkType": 0, "ip6Addr": "2001:db8::10",
        "ip6netmask": "64", "ip6gateway": "2001:db8::1", "macAddr": ")") +
                           kFirstFallbackMac + R"(", "DNS1": "192.0.2.53", "DNS2": "",
        "mtu": 1500, "enableNetwork2": 0, "networkType2": 1, "ipAddr2": "", "netmask2": "",
        "gateway2": "", "ip6networkType2": 2, "macAddr2": ")" +
                           kSecondFallbackMac + R"(", "DNS12": "", "DNS22": "", "mtu2": 1500,
        "defaultRoute": 1})";
    // Every query other than "1" gives the two-interface layout, with the stored mode 0.
    for (const char* query : {"0", "7", "-1", "x"}) {  // 7, -1, x: the stored mode, 0
        EXPECT_EQ(get_isolated("/7040", query).out, json_answer(json_c_text(expected))) << query;
    }
}

// The bond layout, whatever is stored: its DHCP IPv6 address is stored, so it is shown.
TEST_F(InterfacesTest, BondLayoutOnRequest) {
    SKIP_WITHOUT_NAMESPACES();
    db(kStoredNetwork);
    std::string expected = std::string(R"({"mode": 1, "hostName": "nvr-lab", "primaryNet": 0,
        "enableNetwork1": 0, "networkType": 0, "ipAddr": "", "netmask": "", "gateway": "",
        "macAddr": ")") + kFirstFallbackMac +
                           R"(", "DNS1": "", "DNS2": "", "mtu": 1500, "ip6networkType": 1,
        "ip6Addr": "2001:db8::30", "ip6netmask": "64", "ip6gateway": "2001:db8::3",
        "defaultRoute": 1})";
    // Query "1" gives the bond layout with mode 1, even though the stored mode is 0.
    EXPECT_EQ(get_isolated("/7040", "1").out, json_answer(json_c_text(expected)));
    // DHCP without a stored address: asked of the interface, which has none.
    db(R"(put network {"mode": 2, "bond_ip6_type": 1, "bond_ip6": ""})");
    // Query "9" with stored mode 2 still gives the bond layout, because primaryNet is present, and
    // no IPv6 address keys appear.
    JsonPtr answer = parse_json(get_isolated("/7040", "9").out.substr(kJsonHeader.size()));
    EXPECT_EQ(keys_of(answer.get()),
              (std::vector<std::string>{"mode", "hostName", "primaryNet", "enableNetwork1",
                                        "networkType", "ipAddr", "netmask", "gateway", "macAddr",
                                        "DNS1", "DNS2", "mtu", "ip6networkType", "defaultRoute"}));
    EXPECT_EQ(int_member(answer.get(), "mode"), 2);
}

TEST_F(InterfacesTest, ChangeTwoInterfacesKeepsWhatTheRequestLacks) {
    db(kStoredNetwork);
    // userName in the query is the user written into the log record.
    CgiResult result = post("/7041", R"({"slaveClear": 3, "ipAddr": "192.0.2.11",
        "DNS22": "192.0.2.54", "mtu2": 1400, "ip6networkType2": 2, "ip6gateway2": "2001:db8::99",
        "ip6gateway": "2001:db8::fe", "defaultRoute": 0, "primaryNet": 1, "hostName": "lab-2"})",
                            "userName=operator");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr stored_record = stored_network();
    EXPECT_EQ(int_member(stored_record.get(), "mode"), 0);
    EXPECT_EQ(text_member(stored_record.get(), "host_name"), "lab-2");
    EXPECT_EQ(text_member(stored_record.get(), "if1_ip"), "192.0.2.11");
    EXPECT_EQ(text_member(stored_record.get(), "if1_netmask"), "255.255.255.0");
    EXPECT_EQ(text_member(stored_record.get(), "if2_dns2"), "192.0.2.54");
    EXPECT_EQ(int_member(stored_record.get(), "if2_mtu"), 1400);
    EXPECT_EQ(text_member(stored_record.get(), "if1_ip6_gateway"), "2001:db8::fe");
    // The request's ip6gateway2 is dropped because interface 2's IPv6 type is 2.
    EXPECT_EQ(text_member(stored_record.get(), "if2_ip6_gateway"), "2001:db8::2");  // type 2
    EXPECT_EQ(int_member(stored_record.get(), "default_route"), 0);
    EXPECT_EQ(int_member(stored_record.get(), "primary_net"), 0);  // mode 2 only
    EXPECT_EQ(text_member(stored_record.get(), "bond_ip6"), "2001:db8::30");

    std::vector<DaemonMessage> sent = sent_messages();
    // Sent in this order: the slaveClear value, the 1702 message, and one log record.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3023, 1702, 3485}));
    EXPECT_EQ(sent[0].as<slave_clear_msg>().slave_clear, 3);
    // The 1702 payload is "network" padded with NULs to 32 bytes, 7 characters plus 25.
    EXPECT_EQ(payload_text(sent[1]), std::string("network") + std::string(25, '\0'));
    expect_log_record(sent[2], 204, 914, "operator");
}

// The IPv6 gateway is taken whenever the type is not 2 (automatic): DHCP keeps one too.
TEST_F(InterfacesTest, ChangeToDhcpStoresTheIpv6Gateway) {
    db(kStoredNetwork);
    ASSERT_EQ(post("/7041", R"({"ip6networkType": 1, "ip6gateway": "2001:db8::fe"})").out,
              text_answer("OK"));
    JsonPtr stored_record = stored_network();
    EXPECT_EQ(int_member(stored_record.get(), "if1_ip6_type"), 1);
    EXPECT_EQ(text_member(stored_record.get(), "if1_ip6_gateway"), "2001:db8::fe");
}

TEST_F(InterfacesTest, ChangeTheBondAndLogTheConflictItResolves) {
    db(kStoredNetwork);
    // The host name of 140 characters is cut to 127; mode 2 sends ipAddr and enableNetwork1 to the
    // bond fields.
    CgiResult result = post("/7041", R"({"mode": 2, "Conflict": 1, "primaryNet": 1,
        "enableNetwork1": 1, "ipAddr": "198.51.100.7", "hostName": ")" +
                                         std::string(140, 'h') + R"(", "defaultRoute": 0})");
    EXPECT_EQ(result.out, text_answer("OK"));
    JsonPtr stored_record = stored_network();
    EXPECT_EQ(int_member(stored_record.get(), "mode"), 2);
    EXPECT_EQ(int_member(stored_record.get(), "primary_net"), 1);
    EXPECT_EQ(int_member(stored_record.get(), "bond_enable"), 1);
    EXPECT_EQ(text_member(stored_record.get(), "bond_ip"), "198.51.100.7");
    // In mode 2 the interface 1 address keeps its stored value.
    EXPECT_EQ(text_member(stored_record.get(), "if1_ip"), "192.0.2.10");
    EXPECT_EQ(text_member(stored_record.get(), "host_name"), std::string(127, 'h'));
    EXPECT_EQ(int_member(stored_record.get(), "default_route"), 1);  // two interfaces only

    std::vector<DaemonMessage> sent = sent_messages();
    // Two log records: the change itself, and a second one because "Conflict" is 1.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3023, 1702, 3485, 3485}));
    // The request has no slaveClear, so 0 is sent.
    EXPECT_EQ(sent[0].as<slave_clear_msg>().slave_clear, 0);
    expect_log_record(sent[2], 204, 914, "admin");
    // With no userName in the query, the user recorded is "admin".
    cgi_log_info conflict = sent[3].log_record();
    EXPECT_EQ(conflict.main_type, 32);
    EXPECT_EQ(conflict.sub_type, 406);
    EXPECT_EQ(conflict.param_type, 914);
    EXPECT_STREQ(conflict.user, "admin");
}

TEST_F(InterfacesTest, ModeOneIgnoresThePrimaryNet) {
    // "Conflict": 2 adds no second log record, and primaryNet is ignored outside mode 2.
    ASSERT_EQ(post("/7041", R"({"mode": 1, "primaryNet": 1, "Conflict": 2})").out,
              text_answer("OK"));
    EXPECT_EQ(int_member(stored_network().get(), "primary_net"), 0);
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3023, 1702, 3485}));
    // "/7042" answers the stored mode as text.
    EXPECT_EQ(get("/7042").out, text_answer("1"));
}

TEST_F(InterfacesTest, RestartTheNetwork) {
    EXPECT_EQ(get("/7043").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1712}));
    // The restart payload is 32 NUL bytes.
    EXPECT_EQ(payload_text(sent[0]), std::string(32, '\0'));
}

struct MacCase {
    const char* name;
    std::string stored;
    std::string shown;
};

class StoredMac : public ModuleTest, public ::testing::WithParamInterface<MacCase> {};

// The stored MAC text is put between the JSON quotes without change; the answer joins it into
// pairs.
TEST_P(StoredMac, PairsJoinedByColons) {
    db(R"(put mac_conf {"mac": ")" + GetParam().stored + R"("})");
    EXPECT_EQ(get("/7044").out, json_answer(R"({ "mac0": ")" + GetParam().shown + R"(" })"));
}

// "ab-cdef" splits by position into ab, -c, de and f, and no colon is put before the pair that
// starts with "-"; an odd length leaves a last single character.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredMac,
    ::testing::Values(MacCase{"TwelveDigits", "001a2b3c4d5e", "00:1a:2b:3c:4d:5e"},
                      MacCase{"Odd", "abc", "ab:c"}, MacCase{"Empty", "", ""},
                      MacCase{"NoColonBeforeAPunctuation", "ab-cdef", "ab-c:de:f"},
                      // 31 characters make 46: no buffer is too short
                      MacCase{"Longest", std::string(31, 'f'),
                              "ff:ff:ff:ff:ff:ff:ff:ff:ff:ff:ff:ff:ff:ff:ff:f"}),
    [](const auto& info) { return info.param.name; });

const RequestCase kNetworkRequests[] = {
    {"ModeOfANewDevice", "/7042", "", text_answer("0")},  // two interfaces
    {"NoModeText", "/7040", "", ""},
    {"NetworkNotJson", "/7041", "mode=1", ""},
    {"NetworkNotAnObject", "/7041", "5", ""},
    {"NetworkEmpty", "/7041", "", ""},
    // Values the host cannot apply: no answer, nothing stored or sent.
    {"NetworkAddressNotAnAddress", "/7041", R"({"ipAddr": "abc"})", ""},
    {"NetworkAddressOctetTooLarge", "/7041", R"({"ipAddr": "192.0.2.256"})", ""},
    {"NetworkAddressShort", "/7041", R"({"ipAddr2": "192.0.2"})", ""},
    {"NetworkNetmaskOctetTooLarge", "/7041", R"({"netmask": "999.1.1.1"})", ""},
    {"NetworkNetmaskWithAHole", "/7041", R"({"netmask": "255.0.255.0"})", ""},
    {"NetworkNetmaskNone", "/7041", R"({"netmask2": "0.0.0.0"})", ""},
    {"NetworkGatewayANumber", "/7041", R"({"gateway": 5})", ""},
    {"NetworkDnsName", "/7041", R"({"DNS22": "dns.example"})", ""},
    {"NetworkMtuZero", "/7041", R"({"mtu": 0})", ""},
    {"NetworkMtuJumbo", "/7041", R"({"mtu2": 9000})", ""},
    {"NetworkModeThree", "/7041", R"({"mode": 3})", ""},
    {"NetworkIpv6TypeThree", "/7041", R"({"ip6networkType2": 3})", ""},
    {"NetworkIpv6AddressV4", "/7041", R"({"ip6Addr": "192.0.2.1"})", ""},
    {"NetworkIpv6Prefix129", "/7041", R"({"ip6netmask": "129"})", ""},
    {"NetworkIpv6PrefixText", "/7041", R"({"ip6netmask2": "ffff::"})", ""},
    {"NetworkIpv6GatewayText", "/7041", R"({"ip6gateway": "gw"})", ""},
    {"NetworkOneBadAmongGood", "/7041",
     R"({"ipAddr": "192.0.2.9", "netmask": "255.255.255.0", "gateway": "192.0.2.1", "mtu": 1501})",
     ""},
    {"NetworkLimitsAndEmptyPass", "/7041",
     R"({"mode": 0, "ipAddr": "192.0.2.9", "netmask": "255.255.255.255", "gateway": "",
         "DNS1": "", "mtu": 68, "mtu2": 1500, "netmask2": "128.0.0.0", "ip6netmask": "128",
         "ip6Addr": "::1", "ip6gateway": ""})",
     text_answer("OK")},
    // Conflict tests: "0" free, "-1" in use, a reply without a word is no answer.
    {"ConflictFree", "/7070", R"({"ip": "192.0.2.77"})", text_answer("0")},
    {"ConflictInUse", "/7070", R"({"ip": "192.0.2.77"})", text_answer("-1"), "3005 int=5\n"},
    {"ConflictSilent", "/7070", R"({"ip": "192.0.2.77"})", text_answer("CGI ERROR"),
     "3005 silent\n"},
    {"ConflictEmptyReply", "/7070", R"({"ip": "192.0.2.77"})", text_answer("CGI ERROR"),
     "3005 payload=\n"},
    {"ConflictNotJson", "/7070", "ip=1", ""},
    {"DeviceConflictInUse", "/7071", R"({"dev": "eth1", "ip": "192.0.2.78"})", text_answer("-1"),
     "3006 int=-1\n"},
    {"DeviceConflictFree", "/7071", R"({"dev": "eth1", "ip": "192.0.2.78"})", text_answer("0")},
    {"DeviceConflictNotJson", "/7071", "[", ""},
    // Parameters
    {"AccessDefault", "/7092", "", json_answer(R"({ "access": 0 })")},
    {"Access", "/7092", "", json_answer(R"({ "access": 1 })"), "", "set-param ch_access 1"},
    {"PoeMax", "/7093", "", json_answer(R"({ "max_poe_num": 8 })"), "", "set-param max_poe_num 8"},
    // Default route and multicast: the JSON error response for a bad request or no reply.
    {"RouteNotJson", "/7096", "defaultRoute=1", json_answer(kJsonError)},
    {"RouteEmpty", "/7096", "", json_answer(kJsonError)},
    {"RouteSilent", "/7096", R"({"defaultRoute": 1})", json_answer(kJsonError), "1724 silent\n"},
    {"RouteShortReply", "/7096", R"({"defaultRoute": 1})", json_answer(kJsonError),
     "1724 payload=0102\n"},
    {"Route", "/7096", R"({"defaultRoute": 1})", json_answer(R"({ "res": 7 })"), "1724 int=7\n"},
    {"MulticastNotJson", "/7034", "{", json_answer(kJsonError)},
    {"MulticastSilent", "/7034", R"({"enable": 1})", json_answer(kJsonError), "1729 silent\n"},
    {"Multicast", "/7034", R"({"enable": 1})", json_answer(R"({ "res": 0 })")},
};
// Adds these rows to the shared RequestCases suite, named by case_name.
INSTANTIATE_TEST_SUITE_P(Network, RequestCases, ::testing::ValuesIn(kNetworkRequests), case_name);

TEST_F(InterfacesTest, ConflictPayloadsAreCutToTheirFields) {
    ASSERT_EQ(post("/7070", R"({"ip": "192.0.2.100-and-far-too-long"})").out, text_answer("0"));
    ASSERT_EQ(post("/7071", R"({"dev": "a-very-long-interface", "ip": "192.0.2.100-long"})").out,
              text_answer("0"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3005, 3006}));
    // The 3005 address is read back from a 20-byte span as 19 characters.
    EXPECT_EQ(sent[0].text_at(0, 20), "192.0.2.100-and-far");
    ip_conflict_on_device_msg on_device = sent[1].as<ip_conflict_on_device_msg>();
    // The device name and the address each keep their first 15 characters.
    EXPECT_EQ(reply_text(on_device.dev), "a-very-long-int");
    EXPECT_EQ(reply_text(on_device.ip), "192.0.2.100-lon");
}

TEST_F(InterfacesTest, DefaultRouteIsStoredAndApplied) {
    db(kStoredNetwork);
    // A valid request both stores default_route and sends it in a 1724 message.
    EXPECT_EQ(post("/7096", R"({"defaultRoute": 0})").out, json_answer(R"({ "res": 0 })"));
    EXPECT_EQ(int_member(stored_network().get(), "default_route"), 0);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1724}));
    EXPECT_EQ(sent[0].as<default_route_msg>().default_route, 0);
    // A bad request stores and sends nothing.
    standin().clear_messages();
    // A body that is not JSON gets the JSON error answer; the message log is already empty, so any
    // send would show.
    EXPECT_EQ(post("/7096", "nonsense").out, json_answer(kJsonError));
    EXPECT_TRUE(daemon_messages().empty());
}

TEST_F(InterfacesTest, MulticastChangesWhatTheRequestHolds) {
    db(R"(put multicast {"enable": 0, "ip": "239.0.0.1"})");
    EXPECT_EQ(get("/7033").out, json_answer(R"({ "enable": 0, "ip": "239.0.0.1" })"));
    // Only the fields the request holds change: enabling leaves the stored ip, and a later ip
    // change leaves enable at 1.
    ASSERT_EQ(post("/7034", R"({"enable": 1})").out, json_answer(R"({ "res": 0 })"));
    EXPECT_EQ(get("/7033").out, json_answer(R"({ "enable": 1, "ip": "239.0.0.1" })"));
    std::string long_ip(70, '9');
    // An ip of 70 characters is stored and sent cut to its first 64.
    ASSERT_EQ(post("/7034", R"({"ip": ")" + long_ip + R"("})").out, json_answer(R"({ "res": 0 })"));
    EXPECT_EQ(get("/7033").out,
              json_answer(R"({ "enable": 1, "ip": ")" + long_ip.substr(0, 64) + R"(" })"));
    std::vector<DaemonMessage> sent = daemon_messages_of_type(1729);
    ASSERT_EQ(sent.size(), 2u);
    multicast_msg last = sent[1].as<multicast_msg>();
    EXPECT_EQ(last.multicast.enable, 1);
    EXPECT_EQ(reply_text(last.multicast.ip), long_ip.substr(0, 64));
}

}  // namespace
}  // namespace modtest
