// Network disks: "/6200" removes, "/6201" adds, "/6202" searches a server's shares, "/6203"
// edits; "/6207" removes an array, a network disk or a local disk. Settings are disk records;
// changes are logged with the protocol, address and directory once the daemon answered.
#include <string>
#include <vector>

#include "tests/modules/storage/storage_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// The user names and passwords are URL-encoded: the add test expects "us%20er" stored as "us er"
// and "p%40ss" as "p@ss", while "a+b" is stored unchanged, so a plus sign is not turned into a
// space. Type 3 is logged as "NFS" and type 10 as "SMB/CIFS".
const std::string kTwoShares =
    R"({"num": 2, "type": [3, 10], "port": [20, 21], "vendor": ["nas one", "nas two"],)"
    R"( "address": ["10.0.0.1", "10.0.0.2"], "directory": ["/export/a", "/share/b"],)"
    R"( "userName": ["us%20er", "bob"], "password": ["p%40ss", "a+b"]})";

// Database commands that seed records 20 and 21, one "put" per line. The removal tests read these
// records back as the details of each log.
const std::string kStoredShares =
    R"(put disk {"id": 20, "enable": 1, "type": 3, "address": "10.0.0.1", "directory": "/a"})"
    "\n"
    R"(put disk {"id": 21, "enable": 1, "type": 10, "address": "10.0.0.2", "directory": "/b"})"
    "\n";

// The JSON array [first, ..., last].
std::string port_array(int first, int last) {
    // Builds the list without brackets first, then wraps it. For example, port_array(1, 3) gives
    // "[1, 2, 3]", and first > last gives "[]".
    std::string list = "[";
    for (int port = first; port <= last; ++port) {
        // The separator goes only before ports after the first, so the list has no leading comma.
        list += (port > first ? ", " : "") + std::to_string(port);
    }
    return list + "]";
}

// Adds readers for the disk records that the routes and the daemon write. A record's id equals its
// port.
class NetworkDisksTest : public ModuleTest {
  protected:
    // Reads one record back through "dump disk <port>" and parses it, so field order and defaults
    // are the stored ones.
    JsonPtr stored_disk(int port) { return parse_json(db("dump disk " + std::to_string(port))); }
    std::vector<int> stored_ports() {
        std::vector<int> ports;
        // Collects the "id" of each stored disk record, in the order stored("disk") yields them.
        for (JsonPtr& disk : stored("disk")) ports.push_back(int_member(disk.get(), "id"));
        return ports;
    }
};

// ---- "/6201" ----

TEST_F(NetworkDisksTest, AddStoresEachDiskMountsThemAndLogsEach) {
    CgiResult result = post("/6201", kTwoShares);
    EXPECT_EQ(result.out, json_answer(json_c_text(R"({"status": 0, "res": 0})")));

    EXPECT_EQ(json_object_to_json_string(stored_disk(20).get()),
              json_c_text(R"({"id": 20, "enable": 1, "vendor": "nas one",
                  "address": "10.0.0.1", "directory": "/export/a", "type": 3, "group": 0,
                  "property": 0, "user_name": "us er", "password": "p@ss"})"));
    JsonPtr second = stored_disk(21);
    EXPECT_EQ(int_member(second.get(), "type"), 10);
    EXPECT_EQ(text_member(second.get(), "password"), "a+b");

    // One add message carries every accepted port, and then one log follows per disk, so each log
    // is sent only after the daemon answered.
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3507, 3485, 3485}));
    nas_add_msg added = sent[0].as<nas_add_msg>();
    EXPECT_EQ(added.list.count, 2);
    EXPECT_EQ(added.list.ports[0], 20);
    EXPECT_EQ(added.list.ports[1], 21);
    // The slot after the last port must be zero, so the unused part of the port list is cleared.
    EXPECT_EQ(added.list.ports[2], 0);
    expect_network_disk_detail(expect_disk_log(sent[1], 219, 0, 20), 101, "NFS", "10.0.0.1",
                               "/export/a");
    expect_network_disk_detail(expect_disk_log(sent[2], 219, 0, 21), 101, "SMB/CIFS", "10.0.0.2",
                               "/share/b");
}

// Ports 0, 37 and -1 are outside the table, so only entry "b" with port 22 is stored, sent and
// logged, even though num says 4.
TEST_F(NetworkDisksTest, AddSkipsEntriesWithoutAPortOfTheTable) {
    post("/6201", R"({"num": 4, "port": [0, 22, 37, -1], "address": ["a", "b", "c", "d"],)"
                  R"( "type": 10})");
    EXPECT_EQ(stored_ports(), (std::vector<int>{22}));
    JsonPtr stored = stored_disk(22);
    EXPECT_EQ(text_member(stored.get(), "address"), "b");
    // Here "type" is a single number rather than an array, and it is applied to every entry.
    EXPECT_EQ(int_member(stored.get(), "type"), 10);  // one type for every entry
    // A missing vendor is stored as the literal text "(null)".
    EXPECT_EQ(text_member(stored.get(), "vendor"), "(null)");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3507, 3485}));
    EXPECT_EQ(sent[0].as<nas_add_msg>().list.count, 1);
    EXPECT_EQ(sent[0].as<nas_add_msg>().list.ports[0], 22);
}

TEST_F(NetworkDisksTest, AddHandlesAtMost33Entries) {
    // num 40 with only 36 ports still stops at 33 entries, so ports 1 to 33 are kept and ports[32]
    // is 33.
    post("/6201", R"({"num": 40, "port": )" + port_array(1, 36) + "}");
    EXPECT_EQ(stored_ports().size(), 33u);
    nas_add_msg added = daemon_messages_of_type(3507).at(0).as<nas_add_msg>();
    EXPECT_EQ(added.list.count, 33);
    EXPECT_EQ(added.list.ports[32], 33);
}

TEST_F(NetworkDisksTest, AddTypesOtherThanSmbAreNfs) {
    // Type 7 and a null type both become 3; only 10 survives as given.
    post("/6201", R"({"num": 3, "port": [20, 21, 22], "type": [7, 10, null]})");
    EXPECT_EQ(int_member(stored_disk(20).get(), "type"), 3);
    EXPECT_EQ(int_member(stored_disk(21).get(), "type"), 10);
    EXPECT_EQ(int_member(stored_disk(22).get(), "type"), 3);
}

TEST_F(NetworkDisksTest, AddToASilentDaemonKeepsTheRecordsAndLogsNothing) {
    // With no reply to the add message, the records written before the send stay stored, the
    // answer is "CGI ERROR", and no log message is sent.
    set_standin_rules("3507 silent\n");
    EXPECT_EQ(post("/6201", kTwoShares).out, text_answer("CGI ERROR"));
    EXPECT_EQ(stored_ports(), (std::vector<int>{20, 21}));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3507}));
}

// ---- "/6200" ----

TEST_F(NetworkDisksTest, RemoveLogsEachStoredDiskWithItsRecord) {
    db(kStoredShares);
    CgiResult result = post("/6200", R"({"num": 3, "port": [20, 21, 22]})");
    // Port 22 has no record, so the answer is "Error". The removal message still lists all three
    // ports, but only the two stored disks are logged.
    EXPECT_EQ(result.out, text_answer("Error"));  // no network disk on port 22
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3508, 3485, 3485}));
    nas_remove_msg removed = sent[0].as<nas_remove_msg>();
    EXPECT_EQ(removed.list.count, 3);
    EXPECT_EQ(removed.list.ports[2], 22);
    // The protocol, address and directory come from the records as they stood before the daemon
    // cleared them, so they must be read before the removal is sent.
    expect_network_disk_detail(expect_disk_log(sent[1], 220, 0, 20), 101, "NFS", "10.0.0.1", "/a");
    expect_network_disk_detail(expect_disk_log(sent[2], 220, 0, 21), 101, "SMB/CIFS", "10.0.0.2",
                               "/b");
    // The daemon emptied the records of the disks it removed.
    EXPECT_EQ(int_member(stored_disk(20).get(), "enable"), 0);
}

TEST_F(NetworkDisksTest, RemoveHandlesAtMost33Ports) {
    // Forty ports are cut to 33 in the removal message, the same limit that adding uses.
    post("/6200", R"({"num": 40, "port": )" + port_array(1, 40) + "}");
    nas_remove_msg removed = daemon_messages_of_type(3508).at(0).as<nas_remove_msg>();
    EXPECT_EQ(removed.list.count, 33);
    EXPECT_EQ(removed.list.ports[32], 33);
}

TEST_F(NetworkDisksTest, RemoveFromASilentDaemonLogsNothing) {
    db(kStoredShares);
    set_standin_rules("3508 silent\n");
    // Without a reply, only the removal message goes out and no disk is logged.
    EXPECT_EQ(post("/6200", R"({"num": 1, "port": [20]})").out, text_answer("CGI ERROR"));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3508}));
}

// ---- "/6202" ----

TEST_F(NetworkDisksTest, SearchListsTheSharesOfTheServer) {
    CgiResult result = post("/6202", R"({"port": 20, "serverAddr": "192.168.1.20"})");
    EXPECT_EQ(result.out, json_answer(json_c_text(
                              R"({"resultString": "OK", "NAS": [{"filePath": "/volume1/nvr"},
                                  {"filePath": "/volume1/backup"},
                                  {"filePath": "/volume2/video"}]})")));
    // The search message carries the port and the server address exactly as posted.
    nas_search_msg search = daemon_messages_of_type(3440).at(0).as<nas_search_msg>();
    EXPECT_EQ(search.port, 20);
    EXPECT_STREQ(search.server_address, "192.168.1.20");
}

// A search reply: the count, then the paths given (each 256 bytes, "/p<i>").
std::string search_reply(int32_t count, int paths, std::size_t extra_bytes = 0) {
    // The count is written as a raw int32, then each path as a zeroed 256-byte field holding
    // "/p<i>". extra_bytes adds zero bytes, two hex digits each, to make a partial entry.
    std::string hex = hex_of(count);
    for (int i = 0; i < paths; ++i) {
        nas_share_path path{};
        set_text(path.path, "/p" + std::to_string(i));
        hex += hex_of(path);
    }
    return reply_rule(3440, hex + std::string(extra_bytes * 2, '0'));
}

// name becomes the test name, rule is the daemon's reply, and listed is the number of paths
// expected in "NAS".
struct SearchCase {
    const char* name;
    std::string rule;
    std::size_t listed;
};

class SearchReply : public NetworkDisksTest, public ::testing::WithParamInterface<SearchCase> {};

// The listed count is the smallest of the reply's count, the whole paths actually present and 64,
// and a negative count lists nothing. "OK" appears only when something is listed, and the last
// path must be "/p<listed-1>", so the order is kept.
TEST_P(SearchReply, ListsOnlyWholePathsTheCountNamesWithinTheTable) {
    set_standin_rules(GetParam().rule);
    JsonPtr answer = json_body(post("/6202", R"({"port": 20, "serverAddr": "x"})"));
    ASSERT_TRUE(answer);
    json_object* shares = member(answer.get(), "NAS");
    EXPECT_EQ(json_object_array_length(shares), GetParam().listed);
    EXPECT_EQ(text_member(answer.get(), "resultString"), GetParam().listed > 0 ? "OK" : "NO");
    if (GetParam().listed > 0) {
        EXPECT_EQ(text_member(json_object_array_get_idx(shares, GetParam().listed - 1), "filePath"),
                  "/p" + std::to_string(GetParam().listed - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchReply,
    ::testing::Values(SearchCase{"CountOfTheTable", search_reply(2, 64), 2},
                      SearchCase{"CountBeyondThePaths", search_reply(5, 2, 100), 2},
                      SearchCase{"CountBeyondTheTable", search_reply(100, 65), 64},
                      SearchCase{"NegativeCount", search_reply(-1, 3), 0},
                      SearchCase{"NoPaths", search_reply(3, 0), 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(NetworkDisksTest, SearchPathsEndAtTheirField) {
    // 512 hex digits of 'a' give one 256-byte path with no zero byte.
    std::string hex = hex_of(int32_t{1}) + std::string(512, 'a');  // 256 bytes of 0xaa
    set_standin_rules(reply_rule(3440, hex));
    JsonPtr answer = json_body(post("/6202", R"({"port": 20, "serverAddr": "x"})"));
    ASSERT_TRUE(answer);
    json_object* share = json_object_array_get_idx(member(answer.get(), "NAS"), 0);
    // The path is read as at most its 256-byte field, not past its end.
    EXPECT_EQ(text_member(share, "filePath"), std::string(256, '\xaa'));
}

// ---- "/6203" ----

TEST_F(NetworkDisksTest, EditStoresTellsAndLogsTheChange) {
    CgiResult result =
        post("/6203", R"({"port": 20, "type": 10, "vendor": "v", "address": "a",)"
                      R"( "directory": "/d", "userName": "me", "password": "x%2By"})");
    EXPECT_EQ(result.out, json_answer(json_c_text(R"({"status": 0, "res": 0})")));
    JsonPtr stored = stored_disk(20);
    // An edit also enables the record.
    EXPECT_EQ(int_member(stored.get(), "enable"), 1);
    EXPECT_EQ(text_member(stored.get(), "password"), "x+y");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3439, 3485}));
    EXPECT_EQ(sent[0].as<nas_edit_msg>().port, 20);
    // The log of an edit has different arguments from the log of an add, but carries the same
    // protocol, address and directory.
    expect_network_disk_detail(expect_disk_log(sent[1], 221, 0, 20), 110, "SMB/CIFS", "a", "/d");
}

TEST_F(NetworkDisksTest, EditOfAnotherTypeLogsNoProtocol) {
    // The daemon answers -4.
    set_standin_rules("3439 int=-4\n");
    // The daemon's -4 is returned as "res" while "status" stays 0.
    EXPECT_EQ(post("/6203", R"({"port": 5, "type": 0, "address": "a", "directory": "/d"})").out,
              json_answer(json_c_text(R"({"status": 0, "res": -4})")));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(sent.size(), 2u);
    // Type 0 is neither NFS nor SMB/CIFS, so the protocol in the log is empty, and the log is
    // still sent after a nonzero result.
    expect_network_disk_detail(expect_disk_log(sent[1], 221, 0, 5), 110, "", "a", "/d");
}

TEST_F(NetworkDisksTest, EditToASilentDaemonKeepsTheRecordAndLogsNothing) {
    set_standin_rules("3439 silent\n");
    // The record is written before the daemon is asked, so it keeps type 3 even though the answer
    // is "CGI ERROR" and no log is sent.
    EXPECT_EQ(post("/6203", R"({"port": 20, "type": 3})").out, text_answer("CGI ERROR"));
    EXPECT_EQ(int_member(stored_disk(20).get(), "type"), 3);
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3439}));
}

// ---- "/6207" ----

TEST_F(NetworkDisksTest, RemovedArrayIsLoggedWithoutChannel) {
    // hddType 4 sends a remove_raid message with the port as its id and logs with a zero third
    // argument. With the daemon's default reply the route answers "Error".
    EXPECT_EQ(post("/6207", R"({"port": 12, "hddType": 4})").out, text_answer("Error"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3421, 3485}));
    EXPECT_EQ(sent[0].as<remove_raid_msg>().id, 12);
    expect_disk_log(sent[1], 224, 900, 0);
}

TEST_F(NetworkDisksTest, RemovedNetworkDiskIsNotLogged) {
    // hddType 3 reuses the network-disk removal message with a single port and sends no log.
    EXPECT_EQ(post("/6207", R"({"port": 17, "hddType": 3})").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3508}));
    nas_remove_msg removed = sent[0].as<nas_remove_msg>();
    EXPECT_EQ(removed.list.count, 1);
    EXPECT_EQ(removed.list.ports[0], 17);
}

TEST_F(NetworkDisksTest, RemovedLocalDiskLeavesAnEmptyRecordAndIsNoLongerListed) {
    db(R"(put disk {"id": 3, "enable": 1, "type": 3, "group": 2, "vendor": "old settings"})");
    // hddType 0 sends a remove_disk message and a log, and the record stays stored with "enable"
    // and "group" reset to 0.
    EXPECT_EQ(post("/6207", R"({"port": 3, "hddType": 0})").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3496, 3485}));
    EXPECT_EQ(sent[0].as<remove_disk_msg>().port, 3);
    expect_disk_log(sent[1], 224, 900, 3);
    JsonPtr stored = stored_disk(3);
    EXPECT_EQ(int_member(stored.get(), "enable"), 0);
    EXPECT_EQ(int_member(stored.get(), "group"), 0);

    // The disk list at "/6100" must then leave port 3 out, because its record is disabled.
    JsonPtr listed = json_body(get("/6100"));
    ASSERT_TRUE(listed);
    json_object* disks = member(listed.get(), "HDD");
    for (std::size_t i = 0; i < json_object_array_length(disks); ++i) {
        EXPECT_NE(int_member(json_object_array_get_idx(disks, i), "portId"), 3);
    }
}

TEST_F(NetworkDisksTest, LocalRemovalToASilentDaemonStillLogs) {
    set_standin_rules("3496 silent\n");
    // With no reply to the local removal, the log is still sent, and the answer is kJsonError.
    EXPECT_EQ(post("/6207", R"({"port": 3, "hddType": 0})").out, json_answer(kJsonError));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3496, 3485}));
}

// Each case gives a name, a route, a request body, the expected answer and, for some cases, the
// daemon's reply rules.
const RequestCase kNetworkDiskCases[] = {
    {"RemoveNotJson", "/6200", "num=1", ""},
    {"AddNotJson", "/6201", "[", ""},
    {"SearchNotJson", "/6202", "serverAddr", ""},
    {"SearchSilent", "/6202", R"({"port": 1, "serverAddr": "x"})", json_answer(kJsonError),
     "3440 silent\n"},
    {"SearchWithoutCount", "/6202", R"({"port": 1, "serverAddr": "x"})", json_answer(kJsonError),
     "3440 payload=0102\n"},
    {"EditPortZero", "/6203", R"({"port": 0, "type": 3})", ""},
    {"EditPort37", "/6203", R"({"port": 37, "type": 3})", ""},
    {"EditNoPort", "/6203", R"({"type": 3})", ""},
    {"EditNotJson", "/6203", "port=3", ""},
    {"RemoveDiskNotJson", "/6207", "port=3", ""},
    {"RemoveNetworkDiskSilent", "/6207", R"({"port": 20, "hddType": 10})", text_answer("CGI ERROR"),
     "3508 silent\n"},
};
INSTANTIATE_TEST_SUITE_P(NetworkDisks, RequestCases, ::testing::ValuesIn(kNetworkDiskCases),
                         case_name);

}  // namespace
}  // namespace modtest
