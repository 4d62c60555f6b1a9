// Shared pieces of the module tests: the expected bytes of answers, the database of the test's
// device root (through the database tool), and readings of JSON answers.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_util.h"
#include "tests/harness/cgi_harness.h"

namespace modtest {

using nvr::test::CgiRequest;
using nvr::test::CgiResult;
using nvr::test::DaemonMessage;

inline constexpr std::string_view kTextHeader = "Content-type: text/plain\r\n\r\n";
inline constexpr std::string_view kJsonHeader = "Content-type: application/json\r\n\r\n";
inline constexpr std::string_view kJsonError = "{status:\"CGI ERROR\"}";

std::string text_answer(std::string_view body);
std::string json_answer(std::string_view body);
// The JSON text as json-c writes it (key order kept), so expected answers can be written
// compactly and still compared byte for byte.
std::string json_c_text(std::string_view json);
JsonPtr parse_json(std::string_view json);
std::vector<std::string> keys_of(json_object* object);
int int_member(json_object* object, const char* key);
std::string text_member(json_object* object, const char* key);
std::vector<int32_t> types_of(const std::vector<DaemonMessage>& messages);
// The first of the messages; when there is none, a failure and an empty message (type 0, no
// payload), so that a message never sent fails its test instead of ending the test program.
DaemonMessage first_message(const std::vector<DaemonMessage>& messages);
// What a shell command line of the test (tar, tcpdump, python3 reading a file back) prints.
std::string command_output(const std::string& command);
// Bytes as the hex text of a stand-in rule's "payload=" option.
std::string hex_payload(const void* bytes, std::size_t size);
template <typename Record>
std::string hex_payload(const Record& record) {
    return hex_payload(&record, sizeof record);
}
// A 3485 operation record: main type 4, the sub and parameter types, from a remote client (the
// harness's address), about no channel, under the user name.
void expect_log_record(const DaemonMessage& message, int64_t sub_type, int32_t param_type,
                       const char* user);

// A table's case prints as its name (bring it in with `using modtest::PrintTo;` next to the
// case struct: the printer finds it by argument-dependent lookup).
template <typename Case>
requires requires(const Case& c) {
    c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ModuleTest : public nvr::test::CgiTest {
  protected:
    // Runs the database tool (qvdb_admin) on the commands, one per line, in this test's device
    // root; its standard output. Records use their stored field names:
    //   put user 3 {"enable": 1, "name": "eve"}     set-param max_cameras 16
    std::string db(const std::string& commands);
    // Every stored record of a kind (as "dump <kind>" prints them), as JSON objects.
    std::vector<JsonPtr> stored(const std::string& kind);
    // Every stored user slot, as JSON objects.
    std::vector<JsonPtr> stored_users();
    JsonPtr stored_user(int id);
    JsonPtr stored_time();
    // The messages the stand-in received, in the order each process sent them (each exchange
    // is a connection of its own, so arrival order may differ), processes in order of arrival.
    std::vector<DaemonMessage> sent_messages();
    std::string stored_param(const std::string& key);

    CgiResult post(const std::string& path, const std::string& body,
                   const std::string& cookie = "userName=admin");
    CgiResult get(const std::string& path, const std::string& query = "");
    // Runs the request and checks that every message it sent to the daemon is one its id
    // declares (post and get run through here).
    CgiResult run(const CgiRequest& request);
    // The request by the method its id declares: a GET with the text as query, else a POST of
    // the text as JSON body.
    CgiResult request(const std::string& path, const std::string& text,
                      const std::string& cookie = "userName=admin");
};

// A multipart upload of one file in the field "file" to the request id.
inline CgiRequest upload_request(const std::string& path, const std::string& file_name,
                                 const std::string& contents, const std::string& query = "") {
    const std::string boundary = "NvrUploadBoundary7";
    CgiRequest request;
    request.method = "POST";
    request.path_info = path;
    request.query_string = query;
    request.content_type = "multipart/form-data; boundary=" + boundary;
    request.body = "--" + boundary +
                   "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + file_name +
                   "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + contents + "\r\n--" +
                   boundary + "--\r\n";
    request.cookie = "userName=admin";
    return request;
}

inline std::string file_contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void write_file(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// A "Status: 400 Bad Request" answer with a JSON body {"error": "<reason>"}.
bool is_bad_request_answer(std::string_view out);

// One request and what must come of it, for tables of cases run by the shared RequestCases
// test. An empty answer means: refused as a bad request (400 with a reason), nothing stored and
// nothing sent.
struct RequestCase {
    const char* name;
    std::string path;
    std::string text;        // the JSON body of a POST, or the query of a GET (by the id's method)
    std::string answer;      // the exact output, headers included ("" = a 400 with a reason)
    std::string rules = {};  // stand-in rules
    std::string setup = {};  // database tool commands run before the request
};

// The table test: INSTANTIATE_TEST_SUITE_P(Time, RequestCases, ::testing::ValuesIn(kCases),
// case_name);
class RequestCases : public ModuleTest, public ::testing::WithParamInterface<RequestCase> {};

inline std::string case_name(const ::testing::TestParamInfo<RequestCase>& info) {
    return info.param.name;
}

}  // namespace modtest
