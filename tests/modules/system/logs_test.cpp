// The log viewer: "/1002" search pages, "/1021" details, "/1003" CSV export, "/1022" export
// marker, "/1015" type catalogue. The stand-in answers from the operation log records it keeps
// (var/run/standin/oplog.bin), which these tests also write directly.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "core/messages/log_messages.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// 2026-12-07 04:36:32 UTC
constexpr int32_t kSomeTime = 1796618192;

// Builds a /1002 body whose defaults are followed by the given members, which must begin with a
// comma. A key given again appears twice in the text, and the paging test relies on the later one
// taking effect: "curPageNum": 2 yields a second page.
std::string search_request(const std::string& members) {
    return R"({"language": "en-US", "mainType": 4, "subTypeArr": [10],)"
           R"( "startTime": "2026-12-01 00:00:00", "endTime": "2026-12-31 00:00:00",)"
           R"( "curPageNum": 1, "chnMask": "1111", "searchNoChn": 1)" +
           members + "}";
}

// Builds a /1003 body. It differs from the search body in its "T" between date and time, which the
// ExportSpaceTime refusal requires, and in carrying the channels as the number "ch" with "na" in
// place of the "chnMask" text and "searchNoChn".
std::string export_request(const std::string& members) {
    return R"({"language": "en-US", "mainType": 4, "subTypeArr": [10],)"
           R"( "startTime": "2026-12-01T00:00:00", "endTime": "2026-12-31T00:00:00",)"
           R"( "curPageNum": 1, "ch": 15, "na": 1)" +
           members + "}";
}

cgi_log_info entry(int32_t time, int64_t sub_type, int32_t param, int32_t channel, const char* user,
                   const char* ip) {
    // Value-initialised, so fields not set below stay zero, including detail and detail_size.
    cgi_log_info record{};
    record.main_type = 4;
    record.sub_type = sub_type;
    record.time = time;
    record.param_type = param;
    record.remote = 1;
    record.channel = channel;
    // snprintf truncates to the array size and always ends the text with a NUL, so an over-long
    // user or ip cannot run past its field.
    std::snprintf(record.ip, sizeof record.ip, "%s", ip);
    std::snprintf(record.user, sizeof record.user, "%s", user);
    return record;
}

// Fixture for the log pages: it writes records for the daemon to answer from, posts requests in
// UTC and reads back the search or export condition the page sent.
class LogsTest : public ModuleTest {
  protected:
    // Records the stand-in keeps as if it had received them.
    void keep_records(std::initializer_list<cgi_log_info> records) {
        // Opened in append mode, so successive calls add to the records already kept. The stream
        // closes at the end of the call, which flushes the records before any request runs.
        std::ofstream file(device_path("/var/run/standin/oplog.bin"),
                           std::ios::binary | std::ios::app);
        for (const cgi_log_info& record : records) {
            // Each record is written as the raw bytes of the struct, so the file holds whole
            // records back to back with no framing.
            file.write(reinterpret_cast<const char*>(&record), sizeof record);
        }
    }
    // TZ=UTC makes the page read request times and format "ptc" and CSV times in UTC. That keeps
    // the expected texts and kSomeTime-based numbers independent of the host zone.
    CgiResult in_utc(const std::string& path, const std::string& body,
                     const std::string& cookie = "userName=admin") {
        CgiRequest request = nvr::test::post_json(path, body);
        request.cookie = cookie;
        request.extra_env = {{"TZ", "UTC"}};
        return run(request);
    }
    JsonPtr search(const std::string& members) {
        CgiResult result = in_utc("/1002", search_request(members));
        EXPECT_EQ(result.out.substr(0, kJsonHeader.size()), kJsonHeader);
        // std::min keeps substr from throwing when the output is shorter than the header. A failed
        // parse returns null, which callers check with ASSERT_TRUE.
        JsonPtr answer =
            parse_json(result.out.substr(std::min(result.out.size(), kJsonHeader.size())));
        EXPECT_TRUE(answer) << result.out;
        return answer;
    }
    log_search_condition sent_condition(int32_t type) {
        std::vector<DaemonMessage> sent = daemon_messages_of_type(type);
        // Exactly one message of the type must have been sent. On none, a zero condition is
        // returned, so the caller's expectations fail instead of reading past the vector.
        EXPECT_EQ(sent.size(), 1u);
        if (sent.empty())
            return {};
        // Type 3495 is read as the search message; every other type is read as the export message.
        return type == 3495 ? sent[0].as<log_search_msg>().condition
                            : sent[0].as<log_export_msg>().condition;
    }
    // The rows of a CSV text as Python's csv module reads them, one line per row, cells
    // separated by "|".
    std::string python_rows(const std::string& csv) {
        // The CSV goes through a file, so Python reads the exact bytes. newline="" lets its reader
        // handle the CRLF endings and any quoted cell itself. The test host needs python3.
        std::string path = device_path("/tmp/export.csv");
        std::ofstream(path, std::ios::binary) << csv;
        std::string command =
            "python3 -c 'import csv,sys\n"
            "for row in csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\")): "
            "print(\"|\".join(row))' " +
            path;
        return command_output(command);
    }
};

// ---- Search -------------------------------------------------------------------------------------

TEST_F(LogsTest, ASettingChangedIsFoundBySearchAndExport) {
    // Changing the time settings as "operator" is what makes the program log a "Time set" entry,
    // and this test then looks for that entry.
    std::string time = R"({"ntpEnable": 0, "dstEnable": 0, "timeZone": "UTC0",)"
                       R"( "timeZoneName": "UTC", "syncEnable": 0, "syncInterval": 60,)"
                       R"( "syncPc": 0})";
    ASSERT_EQ(post("/7001", time, "userName=operator").out, text_answer("OK"));
    // The window runs from an hour before to an hour after the current time, so the entry just
    // logged falls inside it whatever the clock reads.
    std::time_t now = std::time(nullptr);
    char start[32], end[32];
    std::tm utc{};
    std::time_t before = now - 3600, after = now + 3600;
    // gmtime_r gives the window in UTC, matching the TZ=UTC that in_utc sets for the search.
    gmtime_r(&before, &utc);
    std::strftime(start, sizeof start, "%Y-%m-%d %H:%M:%S", &utc);
    gmtime_r(&after, &utc);
    std::strftime(end, sizeof end, "%Y-%m-%d %H:%M:%S", &utc);

    // chnMask is empty here, yet the entry is still found, with searchNoChn 1 as in
    // search_request.
    std::string request = R"({"language": "en-US", "mainType": 4, "subTypeArr": [10],)"
                          R"( "startTime": ")" +
                          std::string(start) + R"(", "endTime": ")" + end +
                          R"(", "curPageNum": 1, "chnMask": "", "searchNoChn": 1})";
    CgiResult result = in_utc("/1002", request);
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer) << result.out;
    EXPECT_EQ(int_member(answer.get(), "count"), 1);
    json_object* log = json_object_object_get(answer.get(), "log");
    ASSERT_EQ(json_object_array_length(log), 1u);
    json_object* first = json_object_array_get_idx(log, 0);
    EXPECT_EQ(int_member(first, "subTypeValue"), 225);
    EXPECT_EQ(text_member(first, "subType"), "Time set");
    EXPECT_EQ(text_member(first, "parameter"), "System");
    EXPECT_EQ(text_member(first, "user"), "operator");

    // Position 10 is the space after the ten-character "%Y-%m-%d" date. Export accepts only the
    // "T" form.
    std::string t_start = start, t_end = end;
    t_start[10] = 'T';
    t_end[10] = 'T';
    CgiResult exported = in_utc(
        "/1003", R"({"language": "en-US", "mainType": 4, "subTypeArr": [10], "startTime": ")" +
                     t_start + R"(", "endTime": ")" + t_end +
                     R"(", "curPageNum": 1, "ch": 0, "na": 1})");
    // The CGI header ends at the first blank line, and the CSV starts four bytes later.
    std::size_t body = exported.out.find("\r\n\r\n");
    ASSERT_NE(body, std::string::npos) << exported.out;
    std::string rows = python_rows(exported.out.substr(body + 4));
    // The cells are Main, Sub, Parameter, User, Ip and Channel from the CSV header, so the row
    // must name the operator's time change.
    EXPECT_NE(rows.find("|Operation|Time set|System|operator|192.168.1.100|0|"), std::string::npos)
        << rows;
}

TEST_F(LogsTest, SearchAnswersThePageWithEveryKeyInOrder) {
    cgi_log_info mapped = entry(kSomeTime, 201, 900, 0, "admin", "::ffff:10.0.0.5");
    // Detail words are read big-endian in groups of four bytes. Bytes 0..3 (01 00 00 02) give word
    // 0 = 0x01000002, and bytes 4..7 ('x' 00 00 00) give word 1 = 0x78000000.
    mapped.detail[0] = 0x01;
    mapped.detail[3] = 0x02;  // word 0: 0x01000002
    // The text "detail" stops at byte 1, the first NUL, so it is "\x01" even though byte 4 holds
    // 'x'.
    mapped.detail[4] = 'x';   // the detail text ends at the first NUL: "\x01"
    // "size" reports detail_size as stored (8). "detail2" still lists all 128 words of the field.
    mapped.detail_size = 8;
    // The first address carries the IPv4-mapped prefix and the second a zone suffix after "%". The
    // answer must show each without them.
    keep_records({mapped, entry(kSomeTime + 1, 204, 913, 3, "eve", "fe80::1%eth0")});
    JsonPtr answer = search("");
    ASSERT_TRUE(answer);
    // The key order is part of the answer and is compared exactly, not as a set.
    EXPECT_EQ(keys_of(answer.get()),
              (std::vector<std::string>{"count", "num", "curPageNum", "log"}));
    EXPECT_EQ(int_member(answer.get(), "count"), 2);
    EXPECT_EQ(int_member(answer.get(), "num"), 2);
    EXPECT_EQ(int_member(answer.get(), "curPageNum"), 1);
    json_object* log = json_object_object_get(answer.get(), "log");
    ASSERT_EQ(json_object_array_length(log), 2u);
    json_object* first = json_object_array_get_idx(log, 0);
    EXPECT_EQ(keys_of(first), (std::vector<std::string>{
                                  "no", "mainTypeValue", "mainType", "subTypeValue", "subType",
                                  "pts", "ptc", "parameterValue", "parameter", "remote", "chanNo",
                                  "disk", "size", "detail", "detail2", "ip", "user"}));
    // "no" is the zero-based position in the page, while the CSV "Number" column counts from 1.
    EXPECT_EQ(int_member(first, "no"), 0);
    EXPECT_EQ(text_member(first, "mainType"), "Operation");
    EXPECT_EQ(text_member(first, "subType"), "Login");
    EXPECT_EQ(int_member(first, "pts"), kSomeTime);
    EXPECT_EQ(text_member(first, "ptc"), "2026-12-07 04:36:32");
    EXPECT_EQ(text_member(first, "ip"), "10.0.0.5");
    EXPECT_EQ(int_member(first, "size"), 8);
    EXPECT_EQ(text_member(first, "detail"), "\x01");
    json_object* words = json_object_object_get(first, "detail2");
    ASSERT_EQ(json_object_array_length(words), 128u);
    EXPECT_EQ(json_object_get_int64(json_object_array_get_idx(words, 0)), 0x01000002);
    EXPECT_EQ(json_object_get_int64(json_object_array_get_idx(words, 1)), 0x78000000);
    json_object* second = json_object_array_get_idx(log, 1);
    EXPECT_EQ(int_member(second, "no"), 1);
    EXPECT_EQ(text_member(second, "ip"), "fe80::1");
    EXPECT_EQ(int_member(second, "chanNo"), 3);
    // Parameter 913 is named "General settings", 900 "System" and 0 "N/A" in the tests here.
    EXPECT_EQ(text_member(second, "parameter"), "General settings");
}

TEST_F(LogsTest, SearchSelectsByChannelSubTypeAndPage) {
    // This keeps 130 entries on channel 0 plus sub type 212 entries on channels 2 and 9. With
    // "1111" only channel 9 falls outside the mask, so count = 130 + 1 = 131. Page 2 at 100 per
    // page holds 131 - 100 = 31 entries.
    for (int i = 0; i < 130; ++i) {
        keep_records({entry(kSomeTime + i, 201, 900, 0, "admin", "10.0.0.1")});
    }
    keep_records({entry(kSomeTime, 212, 903, 2, "admin", "10.0.0.1"),
                  entry(kSomeTime, 212, 903, 9, "admin", "10.0.0.1")});
    JsonPtr second_page = search(R"(, "curPageNum": 2)");
    ASSERT_TRUE(second_page);
    EXPECT_EQ(int_member(second_page.get(), "count"), 131);  // channel 9 is not in "1111"
    EXPECT_EQ(int_member(second_page.get(), "num"), 31);
    // Sub type 212 alone, with searchNoChn 0, matches only the channel 2 entry.
    JsonPtr cameras = search(R"(, "subTypeArr": [212], "searchNoChn": 0)");
    ASSERT_TRUE(cameras);
    EXPECT_EQ(int_member(cameras.get(), "count"), 1);
}

TEST_F(LogsTest, SearchConditionCarriesTheRequest) {
    std::string many_subs = "[11";
    // The list is 11 then 101..249, 150 sub types in all. Only the first 100 are kept, so the last
    // kept is 100 + 99 = 199.
    for (int i = 1; i < 150; ++i) many_subs += "," + std::to_string(100 + i);
    many_subs += "]";
    // The mask text is 70 characters: 63 '0', a '1' at index 63, then six more '1'. Character i
    // sets bit i, and characters past bit 63 are ignored, giving exactly 1 << 63. In the second
    // request, "101" sets bits 0 and 2, which gives 5.
    in_utc("/1002", search_request(R"(, "chnMask": ")" + std::string(63, '0') + "1" +
                                   std::string(6, '1') + R"(", "subTypeArr": )" + many_subs +
                                   R"(, "curPageNum": 3, "searchNoChn": 7)"));
    log_search_condition condition = sent_condition(3495);
    EXPECT_EQ(condition.start_time, 1796083200);  // 2026-12-01 00:00:00 UTC
    // end_time lies 2592000 seconds after start_time, which is 30 days of 86400 seconds.
    EXPECT_EQ(condition.end_time, 1798675200);
    EXPECT_EQ(condition.main_type, 4);
    EXPECT_EQ(condition.sub_type_count, 100);
    EXPECT_EQ(condition.sub_types[0], 11);
    EXPECT_EQ(condition.sub_types[99], 199);
    EXPECT_EQ(condition.page, 3);
    EXPECT_EQ(condition.channel_mask, uint64_t{1} << 63);
    // searchNoChn is passed through as given, not reduced to 0 or 1.
    EXPECT_EQ(condition.no_channel, 7);

    // Clearing leaves only the second request's message, since sent_condition expects exactly one.
    standin().clear_messages();
    in_utc("/1002", search_request(R"(, "chnMask": "101")"));
    EXPECT_EQ(sent_condition(3495).channel_mask, 5u);
}

// One reply to the search message: the daemon's rule text and the page's exact full output.
struct ReplyCase {
    const char* name;
    std::string rules;
    std::string answer;
};

class LogSearchReply : public LogsTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(LogSearchReply, AnswersAsTheDaemonSays) {
    set_standin_rules(GetParam().rules);
    EXPECT_EQ(in_utc("/1002", search_request("")).out, GetParam().answer);
}

std::string page_of(int32_t total, int32_t count) {
    // make_unique value-initialises the page, so every entry in the payload is zero and only total
    // and count are set.
    auto page = std::make_unique<log_search_page>();
    page->total = total;
    page->count = count;
    return hex_payload(*page);
}

// "Short" answers "ERROR" and silence answers kJsonError. A negative count is read as zero entries
// while "count" still carries the total as sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogSearchReply,
    ::testing::Values(
        ReplyCase{"Short", "3495 zeros=67207\n", json_answer("ERROR")},
        ReplyCase{"Silent", "3495 silent\n", json_answer(kJsonError)},
        ReplyCase{"Empty", "3495 payload=" + page_of(0, 0) + "\n",
                  json_answer(R"({ "count": 0, "num": 0, "curPageNum": 1, "log": [ ] })")},
        ReplyCase{"NegativeCount", "3495 payload=" + page_of(5, -3) + "\n",
                  json_answer(R"({ "count": 5, "num": 0, "curPageNum": 1, "log": [ ] })")}),
    [](const ::testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.name); });

TEST_F(LogsTest, SearchReadsAtMostAPageOfEntries) {
    // The daemon claims 200 entries, but the page reads at most 100, the same page size as in the
    // paging test.
    set_standin_rules("3495 payload=" + page_of(500, 200) + "\n");
    JsonPtr answer = search("");
    ASSERT_TRUE(answer);
    EXPECT_EQ(int_member(answer.get(), "num"), 100);
    EXPECT_EQ(json_object_array_length(json_object_object_get(answer.get(), "log")), 100u);
}

// /1002 refusals answer kJsonError. These cover sub type 9, an empty sub type list, main types 0
// and 65, an unreadable time and a missing curPageNum. /1003 and /1021 refusals produce no output
// at all.
const RequestCase kRefusals[] = {
    {"SearchBadJson", "/1002", "{", json_answer(kJsonError)},
    {"SearchSubTypeNine", "/1002", search_request(R"(, "subTypeArr": [9])"),
     json_answer(kJsonError)},
    {"SearchNoSubTypes", "/1002", search_request(R"(, "subTypeArr": [])"), json_answer(kJsonError)},
    {"SearchMainTypeZero", "/1002", search_request(R"(, "mainType": 0)"), json_answer(kJsonError)},
    {"SearchMainType65", "/1002", search_request(R"(, "mainType": 65)"), json_answer(kJsonError)},
    {"SearchBadTime", "/1002", search_request(R"(, "startTime": "yesterday")"),
     json_answer(kJsonError)},
    {"SearchNoPage", "/1002",
     R"({"language": "en", "mainType": 4, "subTypeArr": [10], "startTime": "2026-12-01 00:00:00",)"
     R"( "endTime": "2026-12-02 00:00:00"})",
     json_answer(kJsonError)},
    {"ExportBadJson", "/1003", "{", ""},
    {"ExportSubTypeNine", "/1003", export_request(R"(, "subTypeArr": [9])"), ""},
    {"ExportSpaceTime", "/1003", export_request(R"(, "startTime": "2026-12-01 00:00:00")"), ""},
    {"DetailBadJson", "/1021", "nope", ""},
    {"TypeListBadJson", "/1015", "{", json_answer(kJsonError)},
};
INSTANTIATE_TEST_SUITE_P(Logs, RequestCases, ::testing::ValuesIn(kRefusals), case_name);

// ---- Details ------------------------------------------------------------------------------------

TEST_F(LogsTest, DetailsSendTheEntryAndAnswerTheDaemonsText) {
    // The list has 129 elements: 1, then 7s with 0x0a0b0c0d at index 127, then a final 7 at index
    // 128. Only the first 128 fit the detail field.
    std::string words = "[1";
    for (int i = 1; i < 129; ++i) words += "," + std::to_string(i == 127 ? 0x0a0b0c0d : 7);
    words += "]";
    CgiResult result = post("/1021", R"({"mainTypeValue": 4, "subTypeValue": 201, "pts": 5,)"
                                     R"( "parameterValue": 900, "remote": 1, "chanNo": 2,)"
                                     R"( "size": 16, "ip": "10.0.0.5", "user": "eve",)"
                                     R"( "detail2": )" +
                                         words + "}");
    // The daemon's answer is built from the user, ip, sub type and parameter of the entry it
    // received, so the text also shows those fields arrived.
    EXPECT_EQ(result.out, text_answer("eve from 10.0.0.5: 201/900"));
    std::vector<DaemonMessage> sent = daemon_messages_of_type(3488);
    ASSERT_EQ(sent.size(), 1u);
    cgi_log_info sent_entry = sent[0].as<log_detail_msg>().entry;
    EXPECT_EQ(sent_entry.main_type, 4);
    EXPECT_EQ(sent_entry.sub_type, 201);
    EXPECT_EQ(sent_entry.time, 5);
    EXPECT_EQ(sent_entry.channel, 2);
    EXPECT_EQ(sent_entry.detail_size, 16);
    EXPECT_STREQ(sent_entry.user, "eve");
    const uint8_t first[4] = {0, 0, 0, 1};
    // Element 0 (value 1) is stored big-endian at bytes 0..3, and element 127 at bytes 127 * 4 =
    // 508..511.
    EXPECT_EQ(std::memcmp(sent_entry.detail, first, 4), 0);
    const uint8_t last[4] = {0x0a, 0x0b, 0x0c, 0x0d};  // element 127 kept, 128 dropped
    EXPECT_EQ(std::memcmp(sent_entry.detail + 508, last, 4), 0);
}

TEST_F(LogsTest, DetailsWithoutAnswerAreAnError) {
    // A silent daemon and an empty payload both give "CGI ERROR".
    set_standin_rules("3488 silent\n");
    EXPECT_EQ(post("/1021", R"({"mainTypeValue": 4})").out, text_answer("CGI ERROR"));
    set_standin_rules("3488 payload=\n");
    EXPECT_EQ(post("/1021", R"({"mainTypeValue": 4})").out, text_answer("CGI ERROR"));
}

// ---- Export -------------------------------------------------------------------------------------

TEST_F(LogsTest, ExportWritesTheCsvDownloadAndRemovesTheFile) {
    // The MAC in mac_conf becomes part of the download's file name.
    db("put mac_conf 0 {\"mac\": \"00E04C112233\"}\n");
    keep_records({entry(kSomeTime, 201, 900, 0, "admin", "::ffff:10.0.0.5"),
                  entry(kSomeTime + 60, 204, 913, 3, "Zoë, \"the\" admin", "fe80::1%eth0"),
                  entry(kSomeTime + 61, 204, 0, 2, "=HYPERLINK(1)", "10.0.0.7")});
    CgiResult result = in_utc("/1003", export_request(""));
    const std::string head =
        "Content-Type:application/octet-stream\r\n"
        "Content-Disposition: attachment; filename= Operation_log_00E04C112233_";
    ASSERT_EQ(result.out.substr(0, head.size()), head) << result.out;
    std::size_t body = result.out.find(".csv\r\n\r\n");
    // Exactly 14 characters follow the MAC and its underscore before ".csv".
    ASSERT_EQ(body, head.size() + 14) << result.out;
    // Adding 8 skips the 8 characters of ".csv\r\n\r\n".
    std::string csv = result.out.substr(body + 8);
    // The header and each row end with a comma before CRLF. The Ip cell drops the mapped prefix
    // and zone suffix, while the log text keeps the address as the daemon wrote it.
    EXPECT_EQ(csv,
              "Number,Time,Main,Sub,Parameter,User,Ip,Channel,Log information,\r\n"
              "1,2026-12-07 04:36:32,Operation,Login,System,admin,10.0.0.5,0,"
              "\"admin from ::ffff:10.0.0.5: 201/900\",\r\n"
              "2,2026-12-07 04:37:32,Operation,Settings changed,General settings,"
              "\"Zoë, \"\"the\"\" admin\",fe80::1,3,"
              "\"Zoë, \"\"the\"\" admin from fe80::1%eth0: 204/913\",\r\n"
              "3,2026-12-07 04:37:33,Operation,Settings changed,N/A,'=HYPERLINK(1),10.0.0.7,2,"
              "\"'=HYPERLINK(1) from 10.0.0.7: 204/0\",\r\n");
    // Python's reader must undo the quoting exactly. The trailing comma reads as an empty last
    // cell, seen here as the final "|".
    EXPECT_EQ(python_rows(csv),
              "Number|Time|Main|Sub|Parameter|User|Ip|Channel|Log information|\n"
              "1|2026-12-07 04:36:32|Operation|Login|System|admin|10.0.0.5|0|"
              "admin from ::ffff:10.0.0.5: 201/900|\n"
              "2|2026-12-07 04:37:32|Operation|Settings changed|General settings|"
              "Zoë, \"the\" admin|fe80::1|3|Zoë, \"the\" admin from fe80::1%eth0: 204/913|\n"
              "3|2026-12-07 04:37:33|Operation|Settings changed|N/A|'=HYPERLINK(1)|10.0.0.7|2|"
              "'=HYPERLINK(1) from 10.0.0.7: 204/0|\n");
    // After answering, neither the daemon's export file nor the /tmp/log/log_web marker remains.
    EXPECT_NE(access(device_path("/tmp/log_export_0.bin").c_str(), F_OK), 0);
    EXPECT_NE(access(device_path("/tmp/log/log_web").c_str(), F_OK), 0);
}

TEST_F(LogsTest, ExportConditionCarriesTheRequest) {
    // 9223372036854775808 is 2^63, one past the largest int64. It must still become bit 63, so
    // "ch" is read as an unsigned 64-bit mask.
    in_utc("/1003", export_request(R"(, "ch": 9223372036854775808, "na": 0)"));
    log_search_condition condition = sent_condition(3494);
    EXPECT_EQ(condition.channel_mask, uint64_t{1} << 63);
    EXPECT_EQ(condition.no_channel, 0);
    EXPECT_EQ(condition.page, 1);
    EXPECT_EQ(condition.start_time, 1796083200);
    EXPECT_EQ(condition.sub_type_count, 1);
    EXPECT_EQ(condition.sub_types[0], 10);
}

struct GroupCase {
    const char* name;
    std::string sub_types;
    std::vector<int64_t> expected;
};

class ExportGroups : public LogsTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ExportGroups, OperationSubTypesComeFromTheGroupMasks) {
    in_utc("/1003", export_request(R"(, "subTypeArr": )" + GetParam().sub_types));
    log_search_condition condition = sent_condition(3494);
    std::vector<int64_t> got(condition.sub_types,
                             condition.sub_types + std::clamp(condition.sub_type_count, 0, 100));
    EXPECT_EQ(got, GetParam().expected);
}

// With 10 first, the list is passed unchanged. Otherwise each element is replaced by its group's
// sub types: 11 gives 101, 12 gives 201 and 13 gives 131 and 132, while 5 and a later 10 add
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportGroups,
    ::testing::Values(GroupCase{"SpecExample", "[11, 10, 12]", {101, 201}},
                      GroupCase{"AllKept", "[10, 11, 12]", {10, 11, 12}},
                      GroupCase{"OneElement", "[11]", {101}},
                      GroupCase{"SecondGroup", "[11, 13, 5]", {101, 131, 132}}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

struct PathCase {
    const char* name;
    std::string path;  // the daemon's path
};

class ExportPath : public LogsTest, public ::testing::WithParamInterface<PathCase> {};

// A path outside "/tmp", a FIFO, a device, a link or a shell text is neither read nor removed,
// and runs nothing.
TEST_P(ExportPath, OutsideTheExportFolderNothingIsReadOrRemoved) {
    // The canary holds a count of 1, one record for user "canary" and 4096 filler bytes. If the
    // page read it, the CSV would show a row for that user.
    std::string canary = device_path("/mnt/nand/canary.bin");
    {
        std::ofstream file(canary, std::ios::binary);
        int32_t count = 1;
        file.write(reinterpret_cast<const char*>(&count), 4);
        cgi_log_info record = entry(kSomeTime, 201, 900, 0, "canary", "10.0.0.9");
        file.write(reinterpret_cast<const char*>(&record), sizeof record);
        file << std::string(4096, 'c');
    }
    // The FIFO and the link sit inside /tmp so the Fifo and Link cases name real files there.
    // Opening a FIFO with no writer for reading blocks, so reading it would hang the export.
    mkfifo(device_path("/tmp/fifo").c_str(), 0644);
    symlink(canary.c_str(), device_path("/tmp/link").c_str());
    log_export_result result{};
    // The reply's path field gets the case's text, truncated to its size.
    std::snprintf(result.path, sizeof result.path, "%s", GetParam().path.c_str());
    set_standin_rules("3494 payload=" + hex_payload(result) + "\n");

    CgiResult exported = in_utc("/1003", export_request(""));
    // Only the header row may follow the file name, so nothing was read from the path.
    EXPECT_TRUE(exported.out.ends_with(
        ".csv\r\n\r\nNumber,Time,Main,Sub,Parameter,User,Ip,Channel,Log information,\r\n"))
        << exported.out;
    EXPECT_EQ(access(canary.c_str(), F_OK), 0);
    struct stat info {};
    // lstat checks the link itself, not the canary it points to.
    EXPECT_EQ(lstat(device_path("/tmp/fifo").c_str(), &info), 0);
    EXPECT_EQ(lstat(device_path("/tmp/link").c_str(), &info), 0);
    // Neither /tmp nor the working directory may hold "x", which the Shell case's text would
    // create if run.
    EXPECT_NE(access(device_path("/tmp/x").c_str(), F_OK), 0);
    EXPECT_NE(access("x", F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportPath,
    ::testing::Values(PathCase{"Outside", "/mnt/nand/canary.bin"},
                      PathCase{"DotDot", "/tmp/../mnt/nand/canary.bin"},
                      PathCase{"Fifo", "/tmp/fifo"}, PathCase{"Link", "/tmp/link"},
                      PathCase{"DevZero", "/dev/zero"}, PathCase{"Shell", "/tmp/a;touch x"},
                      PathCase{"Empty", ""}, PathCase{"Folder", "/tmp"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(LogsTest, ExportWithoutReplyIsTheJsonError) {
    set_standin_rules("3494 silent\n");
    // A silent daemon gives kJsonError, and the marker must not be left behind.
    EXPECT_EQ(in_utc("/1003", export_request("")).out, json_answer(kJsonError));
    EXPECT_NE(access(device_path("/tmp/log/log_web").c_str(), F_OK), 0);
}

TEST_F(LogsTest, CheckAnswersOkOnlyWhileTheMarkerExists) {
    // /1022 answers only from whether the marker file exists, so the test makes it by hand.
    EXPECT_EQ(get("/1022").out, text_answer("NO"));
    mkdir(device_path("/tmp/log").c_str(), 0755);
    std::ofstream(device_path("/tmp/log/log_web")) << "";
    EXPECT_EQ(get("/1022").out, text_answer("OK"));
}

TEST_F(LogsTest, ExportMarkerExistsWhileTheDaemonWorks) {
    // The delay keeps the export waiting on the daemon, which gives the loop time to see the
    // marker.
    set_standin_rules("3494 delay=400\n");
    CgiRequest request = nvr::test::post_json("/1003", export_request(""));
    request.cookie = "userName=admin";
    std::string marker = device_path("/tmp/log/log_web");
    // run_executable blocks until the CGI exits, so it runs on its own thread while this one
    // polls. The lambda captures by reference, which holds only because the thread is joined
    // before the locals go.
    std::thread exporter([&] { run_executable(request, root()); });
    bool seen = false;
    // Up to 2000 checks with a 1 ms sleep between them, roughly two seconds at most.
    for (int i = 0; i < 2000 && !seen; ++i) {
        seen = access(marker.c_str(), F_OK) == 0;
        if (!seen)
            usleep(1000);
    }
    exporter.join();
    EXPECT_TRUE(seen);
    // After the thread joins, the export has answered and the marker must be gone.
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

// ---- Type catalogue -----------------------------------------------------------------------------

std::vector<int> keys_of_list(json_object* list) {
    // Collects the "key" member of each object, in array order.
    std::vector<int> keys;
    for (std::size_t i = 0; i < json_object_array_length(list); ++i) {
        keys.push_back(int_member(json_object_array_get_idx(list, i), "key"));
    }
    return keys;
}

std::vector<int> range(int first, int last, std::initializer_list<int> skipped = {}) {
    std::vector<int> keys;
    // Both ends are inclusive and skipped values are left out. For example, range(11, 36, {15, 16,
    // 31, 32}) gives 11..14, 17..30 and 33..36, 22 keys.
    for (int k = first; k <= last; ++k) {
        if (std::find(skipped.begin(), skipped.end(), k) == skipped.end())
            keys.push_back(k);
    }
    return keys;
}

std::vector<int> joined(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    // Parts are concatenated in the order given, not sorted.
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(LogsTest, TypeListNamesEveryMainAndSubType) {
    CgiResult result = post("/1015", R"({"lan": "en-US"})");
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer) << result.out;
    json_object* mains = json_object_object_get(answer.get(), "mainType");
    // Main types are listed in this order, and index 2 (key 4) is "Operation". "subType" holds one
    // list per main type in the same order, each starting with key 10.
    EXPECT_EQ(keys_of_list(mains), (std::vector<int>{1, 2, 4, 8, 32, 64}));
    EXPECT_EQ(text_member(json_object_array_get_idx(mains, 2), "name"), "Operation");
    json_object* subs = json_object_object_get(answer.get(), "subType");
    ASSERT_EQ(json_object_array_length(subs), 6u);
    EXPECT_EQ(keys_of_list(json_object_array_get_idx(subs, 0)), std::vector<int>{10});
    EXPECT_EQ(keys_of_list(json_object_array_get_idx(subs, 1)),
              joined({{10}, range(11, 36, {15, 16, 31, 32}), range(38, 41), {37, 42, 43, 44}}));
    EXPECT_EQ(keys_of_list(json_object_array_get_idx(subs, 2)),
              joined({{10}, range(101, 144), range(200, 228)}));
    EXPECT_EQ(keys_of_list(json_object_array_get_idx(subs, 3)),
              joined({{10}, range(500, 521, {507, 508, 509, 510})}));
    EXPECT_EQ(keys_of_list(json_object_array_get_idx(subs, 4)),
              joined({{10}, range(400, 413, {408})}));
    EXPECT_EQ(keys_of_list(json_object_array_get_idx(subs, 5)), joined({{10}, range(600, 603)}));
    EXPECT_EQ(text_member(json_object_array_get_idx(json_object_array_get_idx(subs, 2), 0), "name"),
              "All");
}

TEST_F(LogsTest, TypeListOfOem90AddsTwoEventTypes) {
    // With oem_type 90 the event list also includes 15 and 16, which the default list skips.
    db("set-param oem_type 90\n");
    JsonPtr answer =
        parse_json(post("/1015", R"({"lan": "en-US"})").out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    json_object* events =
        json_object_array_get_idx(json_object_object_get(answer.get(), "subType"), 1);
    EXPECT_EQ(keys_of_list(events),
              joined({{10}, range(11, 36, {31, 32}), range(38, 41), {37, 42, 43, 44}}));
}

TEST_F(LogsTest, TypeListReadsTheLanguageFileAndNeverAPathFromTheRequest) {
    mkdir(device_path("/opt").c_str(), 0755);
    mkdir(device_path("/opt/app").c_str(), 0755);
    mkdir(device_path("/opt/app/www").c_str(), 0755);
    mkdir(device_path("/opt/app/www/webfile").c_str(), 0755);
    mkdir(device_path("/opt/app/www/webfile/trans").c_str(), 0755);
    // A line without "=" is skipped. The other line names the Operation entry in French.
    std::ofstream(device_path("/opt/app/www/webfile/trans/fr-FR.txt"))
        << "3=Opération\nnot a line\n";
    std::ofstream(device_path("/opt/app/www/webfile/secret.txt")) << "3=Secret\n";
    // Returns the name of the "Operation" main type for the given "lan".
    auto operation_name = [&](const char* language) {
        JsonPtr answer = parse_json(post("/1015", std::string(R"({"lan": ")") + language + "\"}")
                                        .out.substr(kJsonHeader.size()));
        return text_member(
            json_object_array_get_idx(json_object_object_get(answer.get(), "mainType"), 2), "name");
    };
    EXPECT_EQ(operation_name("fr-FR"), "Opération");
    // A "lan" that would lead out of the trans folder is not used, and the English name is kept.
    EXPECT_EQ(operation_name("../secret"), "Operation");
    // A language with no file falls back to the English names.
    EXPECT_EQ(operation_name("de-DE"), "Operation");
}

}  // namespace
}  // namespace modtest
