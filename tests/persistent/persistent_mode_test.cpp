// The persistent (FastCGI) mode against the CGI: requests served one after another by one
// nvr.cgi process answer, store and tell the daemon exactly what new processes do, and nothing a
// request sets outlives it (sessions, uploads, the configuration file read). Always through the
// harness's persistent processes, whatever NVR_TEST_FASTCGI says.
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/unique_fd.h"
#include "tests/harness/fastcgi_client.h"
#include "tests/modules/support/module_test.h"
#include "tools/daemon_standin/standin_files.h"

namespace modtest {
namespace {

namespace fs = std::filesystem;
using nvr::test::DeviceRoot;
using nvr::test::StandinProcess;

constexpr char kDigest[] = "5f4dcc3b5aa765d61d8327deb882cf99";
const std::string kUnauthorized = "Status: 401 Unauthorized\r\n\r\n";
const std::string kForbidden = "Status: 403 Forbidden\r\n\r\n";

// Slot 0: an administrator; slot 2: a viewer who may watch live video and nothing else.
const std::string kUsers =
    std::string(R"(put user {"id": 0, "enable": 1, "name": "admin", "type": 0, "password": ")") +
    kDigest + "\"}\n" +
    R"(put user {"id": 2, "enable": 1, "name": "viewer", "type": 2, "remote_live_view": 1,)"
    R"( "password": ")" +
    kDigest + "\"}\n";

const std::string kTimeSettings =
    R"({"ntpEnable": 0, "dstEnable": 0, "timeZone": "CET-1CEST", "timeZoneName": "Berlin",)"
    R"( "syncEnable": 0, "syncInterval": 1440, "syncPc": 0, "manualTime": "2026-12-12 10:00:00"})";

std::string login(const std::string& name) {
    return R"({"userName": ")" + name + R"(", "md5": ")" + kDigest + R"("})";
}

CgiRequest with_cookie(CgiRequest request, const std::string& cookie) {
    request.cookie = cookie;
    return request;
}

// A multipart body broken off in its second part.
CgiRequest unreadable_multipart(const std::string& path) {
    CgiRequest request = nvr::test::post_json(
        path,
        "--B1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n\r\n"
        "first file\r\n--B1\r\nContent-Disposition: form-data; name=\"second\"; "
        "filename=\"b.bin\"\r\n\r\nbroken off");
    request.content_type = "multipart/form-data; boundary=B1";
    return request;
}

// ---- What differs between runs by chance, masked ----

// Session ids are random, their stored hashes too; sessions' times are the boot clock's.
std::string without_random(const std::string& text) {
    static const std::regex kSessionId("\"sessionId\": *\"[0-9]+\"");
    static const std::regex kHash("\"id_hash\": *\"[0-9a-f]{64}\"");
    static const std::regex kTimes("\"(created|last_seen)\": *[0-9]+");
    std::string masked = std::regex_replace(text, kSessionId, "\"sessionId\":\"<id>\"");
    masked = std::regex_replace(masked, kHash, "\"id_hash\":\"<hash>\"");
    return std::regex_replace(masked, kTimes, "\"$1\":0");
}

// A message as text (sender left out): type, sequence number, payload; an operation log
// record's time (bytes 20..23) masked.
std::string message_text(const DaemonMessage& message) {
    std::vector<uint8_t> payload = message.payload;
    if ((message.type == 3485 || message.type == 3509) && payload.size() >= 24)
        std::fill(payload.begin() + 20, payload.begin() + 24, 0);
    return std::to_string(message.type) + " seq " + std::to_string(message.seq) + " " +
           hex_payload(payload.data(), payload.size());
}

std::vector<std::string> message_texts(const std::vector<DaemonMessage>& messages) {
    std::vector<std::string> texts;
    for (const DaemonMessage& message : messages) texts.push_back(message_text(message));
    return texts;
}

// ---- A second device ----

// A fresh root with a new device's database and a stand-in of its own, requests run as CGI.
struct CgiDevice {
    DeviceRoot root;
    StandinProcess standin;
    CgiDevice() {
        nvr::test::copy_new_device_database(root.path());
        EXPECT_TRUE(standin.start(root.path())) << "the stand-in did not start";
    }
    CgiResult run(const CgiRequest& request) {
        CgiResult result = nvr::test::run_as_cgi(request, root.path());
        EXPECT_TRUE(standin.sync());
        return result;
    }
    std::string db_path() const { return root.device_path("/mnt/nand/app/qvdb.db"); }
};

CgiRequest database_commands(const std::string& commands) {
    CgiRequest request;
    request.executable = QVDB_ADMIN_PATH;
    request.arguments = {"-"};
    request.body = commands;
    return request;
}

using Runner = std::function<CgiResult(const CgiRequest&)>;
using RulesSetter = std::function<void(const std::string&)>;

// The session id in a sign-in's answer ("" when refused).
std::string session_id_of(const CgiResult& result) {
    static const std::regex kId("\"sessionId\": *\"([0-9]+)\"");
    std::smatch found;
    return std::regex_search(result.out, found, kId) ? found[1].str() : "";
}

// One sequence of every kind of request, in an order that would show state one request leaves
// to the next. Returns each answer (masked) with its exit status; the processes that served
// them in *processes.
std::vector<std::string> run_mixed_sequence(const Runner& run, const RulesSetter& set_rules,
                                            std::vector<uint32_t>* processes) {
    std::vector<std::string> answers;
    auto take = [&](const CgiResult& result) {
        answers.push_back(without_random(result.out) + "\n(exit " +
                          std::to_string(result.exit_status) + ")");
        processes->push_back(result.process_pid);
        return result;
    };
    CgiResult signed_in = take(run(nvr::test::post_json("/1000", login("admin"))));
    const std::string admin = "userName=admin; sessionId=" + session_id_of(signed_in);
    EXPECT_EQ(session_id_of(signed_in).size(), 32u) << signed_in.out;
    const std::string viewer =
        "userName=viewer; sessionId=" +
        session_id_of(take(run(nvr::test::post_json("/1000", login("viewer")))));

    EXPECT_EQ(take(run(with_cookie(nvr::test::get_request("/6070"), admin)))
                  .out.rfind(std::string(kJsonHeader), 0),
              0u);
    EXPECT_EQ(take(run(nvr::test::get_request("/6070"))).out, kUnauthorized);
    EXPECT_EQ(take(run(with_cookie(nvr::test::post_json("/7001", kTimeSettings), viewer))).out,
              kForbidden);
    EXPECT_EQ(take(run(with_cookie(nvr::test::post_json("/7001", kTimeSettings), admin))).out,
              text_answer("OK"));
    take(run(with_cookie(nvr::test::get_request("/6044", "12"), admin)));
    take(run(with_cookie(upload_request("/6321", "a.mp3", std::string(100000, 'm')), admin)));
    take(run(with_cookie(upload_request("/1019", "x.bin", "data"), admin)));
    EXPECT_EQ(take(run(with_cookie(unreadable_multipart("/1019"), admin))).exit_status, 255);
    EXPECT_EQ(
        take(run(with_cookie(nvr::test::get_request("/9999"), admin))).out.rfind("Status: 4", 0),
        0u);
    take(run(with_cookie(nvr::test::get_request("/7001"), admin)));
    set_rules("1701 silent\n");
    take(run(with_cookie(nvr::test::post_json("/7001", kTimeSettings), admin)));
    set_rules("");
    take(run(with_cookie(nvr::test::get_request("/6046", "63"), admin)));
    take(run(with_cookie(nvr::test::get_request("/6070"), "userName=admin")));
    return answers;
}

class PersistentModeTest : public ModuleTest {
  protected:
    CgiResult persistent(const CgiRequest& request) {
        return nvr::test::run_persistent(request, root());
    }
    std::vector<std::string> tmp_files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(device_path("/tmp")))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // True once the stand-in has received a message of the type (bounded wait).
    bool standin_received(int32_t type) {
        const std::string record = device_path(kStandinMessagesPath);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::istringstream lines(file_contents(record));
            for (std::string line; std::getline(lines, line);) {
                std::istringstream fields(line);
                std::string direction;
                uint32_t pid = 0, seq = 0;
                int32_t received = 0;
                if (fields >> direction >> pid >> seq >> received && direction == "recv" &&
                    received == type)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Runs a request the daemon keeps waiting, and returns the files of "/tmp" seen while the
    // process serves it.
    std::vector<std::string> tmp_files_during_next_request() {
        set_standin_rules("1701 delay=300\n");
        CgiResult next;
        std::thread serving(
            [&] { next = persistent(nvr::test::post_json("/7001", kTimeSettings)); });
        const bool waiting = standin_received(1701);
        std::vector<std::string> seen = tmp_files();
        serving.join();
        set_standin_rules("");
        EXPECT_TRUE(waiting) << "the next request never reached the daemon";
        EXPECT_EQ(next.out, text_answer("OK"));
        standin().clear_messages();
        return seen;
    }
};

// (a) The same sequence through new processes in one fresh root and through one persistent
// process in another: the same answers, messages and stored state.
TEST_F(PersistentModeTest, OneProcessServesASequenceExactlyAsNewProcessesDo) {
    CgiDevice cgi;
    ASSERT_EQ(cgi.run(database_commands(kUsers + "set-param session_check 1\n")).exit_status, 0);
    std::vector<uint32_t> cgi_processes;
    std::vector<std::string> cgi_answers = run_mixed_sequence(
        [&](const CgiRequest& request) { return cgi.run(request); },
        [&](const std::string& rules) { cgi.standin.set_rules(rules); }, &cgi_processes);

    db(kUsers + "set-param session_check 1\n");
    std::vector<uint32_t> processes;
    std::vector<std::string> answers =
        run_mixed_sequence([&](const CgiRequest& request) { return persistent(request); },
                           [&](const std::string& rules) { set_standin_rules(rules); }, &processes);

    EXPECT_EQ(answers, cgi_answers);
    EXPECT_EQ(message_texts(daemon_messages()), message_texts(cgi.standin.messages()));
    EXPECT_EQ(without_random(database_snapshot()),
              without_random(nvr::test::database_snapshot(cgi.db_path())));
    ASSERT_FALSE(processes.empty());
    EXPECT_EQ(std::count(processes.begin(), processes.end(), processes.front()),
              static_cast<long>(processes.size()))
        << "the sequence was not served by one process";
    EXPECT_TRUE(tmp_files().empty());
    EXPECT_EQ(cgi.standin.stop(), 0);
}

// (b) An upload, kept or refused, or a body that cannot be read: its files are gone while the
// process serves the next request.
TEST_F(PersistentModeTest, UploadsOfOneRequestAreGoneBeforeTheNextStarts) {
    const std::vector<CgiRequest> uploads = {
        upload_request("/6321", "a.mp3", std::string(200000, 'm')),
        upload_request("/1019", "x.bin", std::string(200000, 'x')),
        unreadable_multipart("/1019"),
    };
    for (const CgiRequest& upload : uploads) {
        CgiResult uploaded = persistent(upload);
        EXPECT_NE(uploaded.process_pid, 0u);
        EXPECT_EQ(tmp_files_during_next_request(), std::vector<std::string>{})
            << upload.path_info << " " << upload.body.substr(0, 80);
    }
}

// (c) A session admitted for one request never admits the next.
TEST_F(PersistentModeTest, AnAdmittedSessionNeverAdmitsTheNextRequest) {
    db(kUsers + "set-param session_check 1\n");
    CgiResult signed_in = persistent(nvr::test::post_json("/1000", login("admin")));
    const std::string cookie = "userName=admin; sessionId=" + session_id_of(signed_in);
    ASSERT_EQ(session_id_of(signed_in).size(), 32u) << signed_in.out;
    std::vector<CgiResult> results;
    results.push_back(persistent(with_cookie(nvr::test::get_request("/6070"), cookie)));
    results.push_back(persistent(nvr::test::get_request("/6070")));
    results.push_back(persistent(with_cookie(nvr::test::get_request("/6070"), "userName=admin")));
    results.push_back(persistent(nvr::test::post_json("/7001", kTimeSettings)));
    EXPECT_EQ(results[0].out.rfind(std::string(kJsonHeader), 0), 0u) << results[0].out;
    EXPECT_EQ(results[1].out, kUnauthorized);
    EXPECT_EQ(results[2].out, kUnauthorized);
    EXPECT_EQ(results[3].out, kUnauthorized);
    EXPECT_TRUE(daemon_messages_of_type(1701).empty());
    for (const CgiResult& result : results) EXPECT_EQ(result.process_pid, signed_in.process_pid);
}

// (d) A process ends itself (status 0) after its bound of requests; the next is served by a new
// one.
TEST_F(PersistentModeTest, AProcessEndsAfterItsBoundOfRequests) {
    CgiRequest request = nvr::test::get_request("/7000");
    request.extra_env = {{"NVR_FASTCGI_MAX_REQUESTS", "3"}};
    std::vector<uint32_t> processes;
    for (int i = 0; i < 4; ++i) {
        CgiResult result = persistent(request);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out.rfind(std::string(kJsonHeader), 0), 0u) << result.out;
        processes.push_back(result.process_pid);
    }
    EXPECT_EQ(processes[1], processes[0]);
    EXPECT_EQ(processes[2], processes[0]);
    EXPECT_NE(processes[3], processes[0]);
    std::vector<nvr::test::EndedProcess> ended = nvr::test::ended_persistent_processes(root());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(ended[0].pid), processes[0]);
    EXPECT_EQ(ended[0].exit_status, 0);
    EXPECT_EQ(ended[0].requests, 3);
}

// Writes a copy of the database with one named parameter changed and renames it over the file,
// as an import or a restore replaces it.
void replace_with_changed_copy(const std::string& db_file, const char* key, const char* value) {
    const std::string copy = db_file + ".new";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::string vacuum = "VACUUM INTO '" + copy + "'";
    EXPECT_EQ(sqlite3_exec(db, vacuum.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string change =
        std::string("UPDATE param SET value = '") + value + "' WHERE key = '" + key + "'";
    EXPECT_EQ(sqlite3_exec(db, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
    ASSERT_EQ(std::rename(copy.c_str(), db_file.c_str()), 0);
}

// (e) The configuration file replaced between two requests is read anew by the next.
TEST_F(PersistentModeTest, AReplacedConfigurationFileIsReadAnew) {
    const CgiRequest users = with_cookie(nvr::test::get_request("/6070"), "userName=admin");
    CgiResult before = persistent(users);
    EXPECT_EQ(before.out.rfind(std::string(kJsonHeader), 0), 0u) << before.out;
    replace_with_changed_copy(db_path(), "session_check", "1");
    CgiResult after = persistent(users);
    EXPECT_EQ(after.out, kUnauthorized);
    EXPECT_EQ(after.process_pid, before.process_pid);
    replace_with_changed_copy(db_path(), "session_check", "0");
    CgiResult again = persistent(users);
    EXPECT_EQ(again.out, before.out);
    EXPECT_EQ(again.process_pid, before.process_pid);
}

// ---- A process of our own, to queue connections on its socket ----

// A listening Unix socket under a short temporary folder, removed with the object.
struct ListeningSocket {
    std::string folder;
    std::string path;
    UniqueFd fd;
    ListeningSocket() {
        char pattern[] = "/tmp/nvr-queue-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        path = folder + "/s";
        fd.reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (fd.get() < 0 || bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) ||
            listen(fd.get(), 16) != 0)
            fd.reset();
    }
    ~ListeningSocket() { fs::remove_all(folder); }
    int connect_client() const {
        UniqueFd client(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return -1;
        return client.release();
    }
};

// Starts the built nvr.cgi with the socket as its standard input, as a FastCGI server does.
pid_t start_fastcgi_process(int listening, const std::vector<std::string>& environment) {
    std::vector<char*> env;
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    const char* program = nvr::test::built_cgi_path();
    pid_t child = fork();
    if (child == 0) {
        dup2(listening, 0);
        char* argv[] = {const_cast<char*>(program), nullptr};
        execve(program, argv, env.data());
        _exit(127);
    }
    return child;
}

// At its bound a process still answers the requests the server queued on its socket while it
// served its last one, then refuses connections: none is left unanswered.
TEST_F(PersistentModeTest, AtItsBoundAProcessAnswersTheRequestsAlreadyQueued) {
    ListeningSocket listening;
    ASSERT_GE(listening.fd.get(), 0);
    std::vector<std::string> environment = {"NVR_ROOT=" + root(), "NVR_FASTCGI_MAX_REQUESTS=1"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    }
    // Four connections queued before the process answers the first.
    std::vector<UniqueFd> clients;
    for (int i = 0; i < 4; ++i) clients.emplace_back(listening.connect_client());
    pid_t process = start_fastcgi_process(listening.fd.get(), environment);
    ASSERT_GT(process, 0);
    listening.fd.reset();

    const nvr::test::fastcgi::Params params = {{"REQUEST_METHOD", "GET"},
                                               {"PATH_INFO", "/7000"},
                                               {"REMOTE_ADDR", "192.168.1.100"},
                                               {"HTTP_HOST", "192.168.1.10"}};
    // Each request written at once, as a web server does once it is connected.
    const std::string request = nvr::test::fastcgi::request_records(1, params, "");
    for (UniqueFd& client : clients) {
        ASSERT_GE(client.get(), 0);
        ASSERT_EQ(write(client.get(), request.data(), request.size()),
                  static_cast<ssize_t>(request.size()));
    }
    for (UniqueFd& client : clients) {
        nvr::test::fastcgi::Answer answer;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        EXPECT_EQ(nvr::test::fastcgi::exchange(client.get(), "", deadline, &answer),
                  nvr::test::fastcgi::Outcome::Answered);
        EXPECT_EQ(answer.out.rfind(std::string(kJsonHeader), 0), 0u) << answer.out;
        client.reset();  // the server closes its end once the request has ended
    }
    int status = -1;
    ASSERT_EQ(waitpid(process, &status, 0), process);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(listening.connect_client(), 0) << "the socket still takes connections";
}

}  // namespace
}  // namespace modtest
