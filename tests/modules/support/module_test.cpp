#include "tests/modules/support/module_test.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "modules/module_tables.h"

namespace modtest {

std::string text_answer(std::string_view body) {
    return std::string(kTextHeader).append(body);
}

std::string json_answer(std::string_view body) {
    return std::string(kJsonHeader).append(body);
}

JsonPtr parse_json(std::string_view json) {
    return JsonPtr(get_request_tokener_json_object(std::string(json).c_str()));
}

// Parsing and printing back puts the expected text in json-c's own spacing; an expectation that
// does not parse adds a failure and yields "", so the comparison fails instead of the test program
// crashing.
std::string json_c_text(std::string_view json) {
    JsonPtr object = parse_json(json);
    EXPECT_TRUE(object) << "expected JSON does not parse: " << json;
    return object ? json_object_to_json_string(object.get()) : "";
}

std::vector<std::string> keys_of(json_object* object) {
    std::vector<std::string> keys;
    // A null or non-object value gives an empty list without adding a failure.
    if (!object || !json_object_is_type(object, json_type_object))
        return keys;
    json_object_object_foreach(object, key, value) {
        (void)value;
        keys.emplace_back(key);
    }
    return keys;
}

int int_member(json_object* object, const char* key) {
    json_object* member = nullptr;
    // An absent member adds a failure and leaves member null, which json-c then reads as 0.
    EXPECT_TRUE(json_object_object_get_ex(object, key, &member)) << "no member " << key;
    return json_object_get_int(member);
}

std::string text_member(json_object* object, const char* key) {
    json_object* member = nullptr;
    EXPECT_TRUE(json_object_object_get_ex(object, key, &member)) << "no member " << key;
    const char* text = json_object_get_string(member);
    // json_object_get_string can give null, and "" is returned then.
    return text ? text : "";
}

std::vector<int32_t> types_of(const std::vector<DaemonMessage>& messages) {
    std::vector<int32_t> types;
    for (const DaemonMessage& message : messages) types.push_back(message.type);
    return types;
}

DaemonMessage first_message(const std::vector<DaemonMessage>& messages) {
    if (messages.empty()) {
        ADD_FAILURE() << "the stand-in received no such message";
        return DaemonMessage{};
    }
    return messages.front();
}

std::string hex_payload(const void* bytes, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    // Each byte becomes two lowercase digits, high half first (0xA5 gives "a5"), so the text is
    // twice size long.
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char byte = static_cast<const unsigned char*>(bytes)[i];
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

void expect_log_record(const DaemonMessage& message, int64_t sub_type, int32_t param_type,
                       const char* user) {
    // ASSERT returns from this function on a wrong type, so no fields are read from another
    // message's payload.
    ASSERT_EQ(message.type, 3485);
    cgi_log_info record = message.log_record();
    EXPECT_EQ(record.main_type, 4);
    EXPECT_EQ(record.sub_type, sub_type);
    EXPECT_EQ(record.param_type, param_type);
    EXPECT_EQ(record.remote, 1);
    EXPECT_EQ(record.channel, 0);
    EXPECT_EQ(record.detail_size, 0);
    EXPECT_STREQ(record.user, user);
    // The address comes from a default-built request, the same one the harness gives every
    // request.
    EXPECT_STREQ(record.ip, CgiRequest().remote_addr.c_str());
}

std::string command_output(const std::string& command) {
    std::string output;
    // If the shell cannot be started, the output is empty and no failure is added; a non-zero
    // status adds one after all output has been read.
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

std::string ModuleTest::db(const std::string& commands) {
    CgiRequest request;
    request.executable = QVDB_ADMIN_PATH;
    // The commands go to the tool as its input; a non-zero exit adds a failure, but the output is
    // still returned.
    request.arguments = {"-"};
    request.body = commands;
    CgiResult result = run_cgi(request);
    EXPECT_EQ(result.exit_status, 0) << "qvdb_admin: " << result.err;
    return result.out;
}

std::vector<JsonPtr> ModuleTest::stored(const std::string& kind) {
    std::vector<JsonPtr> records;
    std::istringstream lines(db("dump " + kind + "\n"));
    // Each line is parsed on its own, so a line that does not parse leaves a null JsonPtr in the
    // list.
    for (std::string line; std::getline(lines, line);) records.push_back(parse_json(line));
    return records;
}

std::vector<JsonPtr> ModuleTest::stored_users() {
    return stored("user");
}

JsonPtr ModuleTest::stored_user(int id) {
    for (JsonPtr& user : stored_users()) {
        // The slot is matched by its "id" member, not by its place in the dump.
        if (int_member(user.get(), "id") == id)
            return std::move(user);
    }
    ADD_FAILURE() << "no stored slot " << id;
    return JsonPtr(json_object_new_object());
}

std::vector<DaemonMessage> ModuleTest::sent_messages() {
    std::vector<DaemonMessage> received = daemon_messages();
    // Senders are listed in the order of their first arrival.
    std::vector<uint32_t> senders;
    for (const DaemonMessage& message : received) {
        if (std::find(senders.begin(), senders.end(), message.pid) == senders.end()) {
            senders.push_back(message.pid);
        }
    }
    // The rank is (sender's place, sequence number): arrivals A2 B1 A1 become A1 A2 B1; the stable
    // sort keeps messages with equal ranks in arrival order.
    auto rank = [&](const DaemonMessage& message) {
        return std::pair(std::find(senders.begin(), senders.end(), message.pid) - senders.begin(),
                         message.seq);
    };
    std::stable_sort(received.begin(), received.end(),
                     [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    return received;
}

JsonPtr ModuleTest::stored_time() {
    return parse_json(db("dump time\n"));
}

// The tool answers a missing key with exit status 1 and no output: "<missing>".
std::string ModuleTest::stored_param(const std::string& key) {
    CgiRequest request;
    request.executable = QVDB_ADMIN_PATH;
    request.arguments = {"get-param", key};
    CgiResult result = run_cgi(request);
    // A non-zero status counts as missing whatever was printed; only one trailing newline is
    // trimmed.
    std::string value = result.exit_status == 0 ? result.out : "<missing>";
    if (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

CgiResult ModuleTest::post(const std::string& path, const std::string& body,
                           const std::string& cookie) {
    CgiRequest request = nvr::test::post_json(path, body);
    request.cookie = cookie;
    return run(request);
}

CgiResult ModuleTest::get(const std::string& path, const std::string& query) {
    return run(nvr::test::get_request(path, query));
}

CgiResult ModuleTest::request(const std::string& path, const std::string& text,
                              const std::string& cookie) {
    const RequestInfo* info = find_request_info(path.c_str());
    // Ids without a row and ids not declared GET are sent as POST.
    if (info && info->method == RequestMethod::Get) {
        CgiRequest request = nvr::test::get_request(path, text);
        request.cookie = cookie;
        return run(request);
    }
    return post(path, text, cookie);
}

namespace {

// With NVR_FUZZ_SEED_FOLDER set, every request a module test runs becomes a seed of the
// whole-dispatch fuzz target: the id, a NUL byte, the request text, a NUL byte (the daemon link
// then answers each message with its declared reply, whole records of zeros).
void keep_as_fuzz_seed(const CgiRequest& request) {
    const char* folder = std::getenv("NVR_FUZZ_SEED_FOLDER");
    if (folder == nullptr || *folder == '\0')
        return;
    const std::string& text = request.method == "POST" ? request.body : request.query_string;
    std::string seed = request.path_info + std::string(1, '\0') + text + std::string(1, '\0');
    // The name is the id without its first character, with non-alphanumerics turned into '_', plus
    // a hash of the whole seed: the same request overwrites its own file and a different text gets
    // a new one.
    std::string name = request.path_info.substr(1);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
    // The buffer holds '-', up to 16 hex digits and the terminating NUL.
    char hash[24];
    std::snprintf(hash, sizeof hash, "-%016zx", std::hash<std::string>{}(seed));
    std::ofstream(std::string(folder) + "/" + name + hash, std::ios::binary) << seed;
}

}  // namespace

CgiResult ModuleTest::run(const CgiRequest& request) {
    keep_as_fuzz_seed(request);
    CgiResult result = run_cgi(request);
    const RequestInfo* info = find_request_info(request.path_info.c_str());
    for (const DaemonMessage& message : daemon_messages()) {
        // Only this process's messages are checked, and nothing is checked for a path with no
        // request row.
        if (message.pid != result.pid || !info)
            continue;
        std::span<const int> declared = info->messages;
        bool listed = std::find(declared.begin(), declared.end(), message.type) != declared.end();
        EXPECT_TRUE(listed) << request.path_info << " sent message " << message.type
                            << ", which its request row does not declare";
    }
    return result;
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RequestCases);

bool is_bad_request_answer(std::string_view out) {
    constexpr std::string_view kStart =
        "Status: 400 Bad Request\r\nContent-type: application/json\r\n\r\n{ \"error\": \"";
    // At least one character of reason must sit between the opening quote and the closing "\" }",
    // so an empty reason fails.
    return out.substr(0, kStart.size()) == kStart && out.size() > kStart.size() + 3 &&
           out.substr(out.size() - 3) == "\" }";
}

TEST_P(RequestCases, AnswerExactly) {
    const RequestCase& c = GetParam();
    if (!c.rules.empty())
        set_standin_rules(c.rules);
    if (!c.setup.empty())
        db(c.setup);
    // Messages are cleared and the snapshot is taken after setup, so setup's own writes and
    // messages are not counted against the request.
    standin().clear_messages();
    std::string stored_before = database_snapshot();

    CgiResult result = request(c.path, c.text);
    EXPECT_EQ(result.exit_status, 0);
    // An empty expected answer selects the refusal checks instead of an exact comparison.
    if (!c.answer.empty()) {
        EXPECT_EQ(result.out, c.answer);
    } else {
        EXPECT_TRUE(is_bad_request_answer(result.out)) << result.out;
        EXPECT_EQ(database_snapshot(), stored_before) << "a refused request stored something";
        EXPECT_TRUE(daemon_messages().empty()) << "a refused request told the daemon";
    }
}

}  // namespace modtest
