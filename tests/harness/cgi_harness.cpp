#include "tests/harness/cgi_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/qvsock/qv_frame.h"
#include "tests/harness/exec_words.h"
#include "tests/harness/persistent_process.h"
#include "tools/daemon_standin/standin_files.h"

namespace nvr::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Limit on one whole CGI run; past it the child is killed with SIGKILL and the test fails.
constexpr auto kRunLimit = std::chrono::seconds(120);
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr auto kStopLimit = std::chrono::seconds(10);
// Receive timeout on the sync socket, in seconds.
constexpr int kSyncTimeoutSeconds = 20;

// Made under every DeviceRoot, so the program finds its usual folders under NVR_ROOT.
const char* const kDeviceFolders[] = {"/mnt/nand/app", "/var/run", "/tmp", "/dev/shm"};
// Passed on to children, because a child gets only the environment built here and not the test's
// own.
const char* const kPassedThrough[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};

// ---- Child processes ----

class Environment {
  public:
    // Appends without looking for an earlier entry of the same name, so setting a name twice gives
    // two entries.
    void set(const std::string& name, const std::string& value) {
        entries_.push_back(name + "=" + value);
    }
    void set_if_given(const std::string& name, const std::string& value) {
        if (!value.empty())
            set(name, value);
    }
    // The block for posix_spawn; valid while this object lives.
    char** block() {
        // Rebuilt on every call because growing entries_ can move the strings; calling set after
        // block invalidates the returned pointers.
        pointers_.clear();
        for (std::string& entry : entries_) pointers_.push_back(entry.data());
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

  private:
    std::vector<std::string> entries_;
    std::vector<char*> pointers_;
};

Environment base_environment(const std::string& root) {
    Environment environment;
    environment.set("NVR_ROOT", root);
    for (const char* name : kPassedThrough) {
        if (const char* value = std::getenv(name))
            environment.set(name, value);
    }
    return environment;
}

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    // Both ends are close-on-exec, so a child keeps only the copies dup2'd onto its standard
    // descriptors. If pipe2 fails, both ends stay -1.
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read_end = ends[0];
            write_end = ends[1];
        }
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read_end >= 0)
            ::close(read_end);
        read_end = -1;
    }
    void close_write() {
        if (write_end >= 0)
            ::close(write_end);
        write_end = -1;
    }
};

// Starts the program with its standard input, output and error on the pipes.
pid_t spawn_on_pipes(const std::string& program, const std::vector<std::string>& arguments,
                     Environment& environment, Pipe& in, Pipe& out, Pipe& err) {
    ExecWords command(launch_command(program, arguments));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read_end, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write_end, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write_end, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn gives no promise about pid on failure, so pid is forced back to -1.
    if (posix_spawn(&pid, command.program(), &actions, nullptr, command.array(),
                    environment.block()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts a program that shares the test's standard output and error and would otherwise run
// until told to stop: the kernel ends it (SIGTERM) when the test process dies. Left running, it
// would keep CTest's output open, and CTest would report a timeout instead of the failure.
pid_t spawn_tied_to_test(const std::string& program, std::vector<std::string> arguments,
                         Environment& environment) {
    // The words and the environment block are built before fork, so the child only calls prctl,
    // getppid, execve and _exit.
    ExecWords command(launch_command(program, std::move(arguments)));
    char** envp = environment.block();
    // Taken before fork so the child can compare it with getppid.
    const pid_t test_process = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec. Tied before the parent check, so that a
        // parent that died in between is seen.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != test_process)
            ::_exit(127);
        ::execve(command.program(), command.array(), envp);
        ::_exit(127);
    }
    // -1 when fork itself fails.
    return pid;
}

// Feeds the body to the child's standard input and collects its output, until both output
// pipes are closed or the deadline passes. False on the deadline.
bool exchange_with_child(const std::string& body, Pipe& in, Pipe& out, Pipe& err,
                         CgiResult* result) {
    ::fcntl(in.write_end, F_SETFL, O_NONBLOCK);
    size_t written = 0;
    // An empty body closes standard input at once, so the child reads end of file straight away.
    if (body.empty())
        in.close_write();
    const auto deadline = Clock::now() + kRunLimit;
    // Only the two output pipes end the loop; standard input may still be open when the child
    // closes its output.
    while (out.read_end >= 0 || err.read_end >= 0) {
        if (Clock::now() > deadline)
            return false;
        // Closed ends are -1, which poll skips and reports with revents 0.
        pollfd watched[3] = {
            {out.read_end, POLLIN, 0}, {err.read_end, POLLIN, 0}, {in.write_end, POLLOUT, 0}};
        // Waits at most 100 ms, so the deadline is checked even when the child is silent.
        if (::poll(watched, 3, 100) < 0 && errno != EINTR)
            return false;
        char buffer[65536];
        Pipe* readers[2] = {&out, &err};
        std::string* sinks[2] = {&result->out, &result->err};
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0)
                continue;
            ssize_t got = ::read(watched[i].fd, buffer, sizeof(buffer));
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                readers[i]->close_read();
            }
        }
        if (watched[2].fd >= 0 && watched[2].revents != 0) {
            // The write end is non-blocking, so a full pipe gives EAGAIN and output keeps being
            // drained. A blocking write could wait on a child that is itself blocked writing
            // output.
            ssize_t sent = ::write(in.write_end, body.data() + written, body.size() - written);
            if (sent > 0)
                written += static_cast<size_t>(sent);
            // A child that stops reading (or exits) ends the feeding, as a web server would.
            if (sent < 0 && errno != EAGAIN && errno != EINTR)
                in.close_write();
            // After the last byte, closing gives the child end of file. An empty body never gets
            // here, because its write end is already -1.
            if (written == body.size())
                in.close_write();
        }
    }
    return true;
}

void collect_status(pid_t pid, CgiResult* result) {
    int status = 0;
    // Retries on EINTR; any other error leaves exit_status and term_signal as the caller had them.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return;
    }
    if (WIFEXITED(status))
        result->exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result->term_signal = WTERMSIG(status);
}

std::vector<uint8_t> parse_hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    // "-" stands for an empty payload. Otherwise the text is read two hex digits at a time and a
    // trailing odd digit is dropped; for example "0aff1" gives {0x0a, 0xff}.
    if (text == "-")
        return bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

// ---- DaemonMessage ----

int32_t DaemonMessage::int32_at(size_t offset) const {
    // Copied with memcpy because the offset need not be aligned, in the host's byte order. Out of
    // range, it adds a non-fatal test failure and gives 0.
    int32_t value = 0;
    if (offset + sizeof(value) > payload.size()) {
        ADD_FAILURE() << "message " << type << ": no int32 at offset " << offset << " of "
                      << payload.size() << " bytes";
        return 0;
    }
    std::memcpy(&value, payload.data() + offset, sizeof(value));
    return value;
}

std::string DaemonMessage::text_at(size_t offset, size_t width) const {
    // The text ends at the first NUL within width, or at width; for example width 8 over "ab\0..."
    // gives "ab".
    if (offset + width > payload.size()) {
        ADD_FAILURE() << "message " << type << ": no " << width << "-byte field at offset "
                      << offset << " of " << payload.size() << " bytes";
        return {};
    }
    const char* field = reinterpret_cast<const char*>(payload.data() + offset);
    return std::string(field, strnlen(field, width));
}

cgi_log_info DaemonMessage::log_record() const {
    cgi_log_info record{};
    // Accepts a payload of either record size and copies its leading sizeof(cgi_log_info) bytes.
    // Any other size fails the test and gives a zeroed record.
    if (payload.size() != sizeof(cgi_log_info) && payload.size() != sizeof(cgi_log_info_mask)) {
        ADD_FAILURE() << "message " << type << " of " << payload.size()
                      << " bytes is not an operation log record";
        return record;
    }
    std::memcpy(&record, payload.data(), sizeof(record));
    return record;
}

cgi_log_info_mask DaemonMessage::log_record_mask() const {
    cgi_log_info_mask record{};
    // Only the exact size of the masked record is accepted.
    if (payload.size() != sizeof(cgi_log_info_mask)) {
        ADD_FAILURE() << "message " << type << " of " << payload.size()
                      << " bytes is not a log record with a channel mask";
        return record;
    }
    std::memcpy(&record, payload.data(), sizeof(record));
    return record;
}

// ---- Requests ----

CgiRequest get_request(std::string path_info, std::string query_string) {
    // Sets only the path and the query; the method and every other field keep CgiRequest's
    // defaults.
    CgiRequest request;
    request.path_info = std::move(path_info);
    request.query_string = std::move(query_string);
    return request;
}

CgiRequest post_json(std::string path_info, std::string body) {
    CgiRequest request;
    request.method = "POST";
    request.path_info = std::move(path_info);
    request.content_type = "application/json";
    request.body = std::move(body);
    return request;
}

CgiRequest post_form(std::string path_info, std::string body) {
    // The same as post_json apart from the content type.
    CgiRequest request = post_json(std::move(path_info), std::move(body));
    request.content_type = "application/x-www-form-urlencoded";
    return request;
}

const char* built_cgi_path() {
    // Fixed when the harness is built.
    return NVR_CGI_PATH;
}

std::vector<std::string> launch_command(const std::string& program,
                                        std::vector<std::string> arguments) {
    std::vector<std::string> command{program};
    const char* emulator = std::getenv("NVR_TEST_EMULATOR");
    // An empty or unset NVR_TEST_EMULATOR means none. Only programs under the build folder get the
    // emulator prefix. For example, emulator "emu", program NVR_BUILD_DIR "/x" and argument "a"
    // give {"emu", ".../x", "a"}.
    if (emulator != nullptr && *emulator != '\0' && program.starts_with(NVR_BUILD_DIR "/"))
        command.insert(command.begin(), emulator);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

// The variables a request adds to the environment of its CGI run, in order.
Variables request_variables(const CgiRequest& request) {
    // REQUEST_METHOD is always set, even when empty; the other variables only when non-empty.
    Variables variables{{"REQUEST_METHOD", request.method}};
    auto set_if_given = [&](const char* name, const std::string& value) {
        if (!value.empty())
            variables.emplace_back(name, value);
    };
    set_if_given("PATH_INFO", request.path_info);
    set_if_given("QUERY_STRING", request.query_string);
    set_if_given("CONTENT_TYPE", request.content_type);
    // An explicit content_length wins, and an explicit empty one leaves the variable out.
    // Otherwise the body's size is used, so a body "abc" gives "3" and an empty body gives no
    // variable.
    set_if_given("CONTENT_LENGTH",
                 request.content_length.value_or(
                     request.body.empty() ? std::string() : std::to_string(request.body.size())));
    set_if_given("HTTP_COOKIE", request.cookie);
    set_if_given("REMOTE_ADDR", request.remote_addr);
    set_if_given("HTTP_HOST", request.http_host);
    // extra_env goes last and is added as it is, even when a name repeats one set above.
    variables.insert(variables.end(), request.extra_env.begin(), request.extra_env.end());
    return variables;
}

Environment request_environment(const CgiRequest& request, const std::string& root) {
    // The request's variables are added after NVR_ROOT and the sanitizer settings.
    Environment environment = base_environment(root);
    for (const auto& [name, value] : request_variables(request)) environment.set(name, value);
    return environment;
}

// The variables a web server sets per request (CGI/1.1 and the request's HTTP headers): in a
// persistent process they come with each request, every other variable with the process.
bool is_cgi_variable(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        "AUTH_TYPE",   "CONTENT_LENGTH",  "CONTENT_TYPE",      "DOCUMENT_ROOT",
        "HTTPS",       "PATH_INFO",       "PATH_TRANSLATED",   "QUERY_STRING",
        "SCRIPT_NAME", "SCRIPT_FILENAME", "GATEWAY_INTERFACE", "REDIRECT_STATUS"};
    static constexpr std::string_view kPrefixes[] = {"HTTP_", "REMOTE_", "REQUEST_", "SERVER_"};
    // A name counts when it matches exactly or starts with one of the prefixes: "HTTP_ACCEPT"
    // counts, while "NVR_ROOT" does not.
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames) ||
           std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
}

bool runs_built_cgi(const CgiRequest& request) {
    // An empty executable means the built CGI program.
    return request.executable.empty() || request.executable == built_cgi_path();
}

// ---- Which request of a persistent process sent which message ----

// A persistent process's request ended when the stand-in's record of messages was this long:
// that process's messages recorded before belong to it (or to an earlier request).
struct RequestEnd {
    // The persistent process that served the request.
    uint32_t process_pid;
    uintmax_t record_size;
    // The id handed out for that request by next_sender.
    uint32_t sender;
};

std::mutex request_ends_mutex;
// Keyed by device root, so the tests of one root never see another root's ends; each list is in
// the order its requests ended.
std::map<std::string, std::vector<RequestEnd>> request_ends_by_root;
// One counter for all roots; each persistent request takes the next value.
std::atomic<uint32_t> next_sender{kRequestSenderBase};

void note_request_end(const std::string& root, const RequestEnd& end) {
    std::lock_guard lock(request_ends_mutex);
    request_ends_by_root[root].push_back(end);
}

std::vector<RequestEnd> request_ends(const std::string& root) {
    std::lock_guard lock(request_ends_mutex);
    // Returns a copy, so the caller reads it without holding the lock. For a root never seen,
    // operator[] adds an empty list.
    return request_ends_by_root[root];
}

void forget_request_ends(const std::string& root) {
    std::lock_guard lock(request_ends_mutex);
    request_ends_by_root.erase(root);
}

// The sender of a message recorded by a line ending at this offset of the record.
uint32_t sender_of(uint32_t pid, uintmax_t line_end, const std::vector<RequestEnd>& ends) {
    // The lists are in request order, so the first end of the same process that reaches past the
    // line gives the earliest request that can have sent it. With ends (pid 10, 500, s1) and (pid
    // 10, 900, s2), a line ending at 400 goes to s1 and one ending at 700 to s2.
    for (const RequestEnd& end : ends) {
        if (end.process_pid == pid && end.record_size >= line_end)
            return end.sender;
    }
    // Messages past the last known end, and those of plain CGI runs, keep the process id.
    return pid;
}

// Declared here because run_persistent uses it before its definition below.
bool sync_standin(const std::string& root);

}  // namespace

bool fastcgi_mode() {
    const char* mode = std::getenv("NVR_TEST_FASTCGI");
    // Only the exact value "1" turns the mode on.
    return mode != nullptr && std::string_view(mode) == "1";
}

CgiResult run_persistent(const CgiRequest& request, const std::string& root) {
    persistent::Launch launch;
    launch.root = root;
    // run_executable sends only the built program here, so the command is always that program.
    launch.command = launch_command(built_cgi_path(), request.arguments);
    launch.environment.push_back("NVR_ROOT=" + root);
    for (const char* name : kPassedThrough) {
        if (const char* value = std::getenv(name))
            launch.environment.push_back(std::string(name) + "=" + value);
    }
    fastcgi::Params params;
    // CGI variables travel with the request as FastCGI params; any other variable, such as a name
    // from extra_env, goes into the launch environment instead.
    for (auto& [name, value] : request_variables(request)) {
        if (is_cgi_variable(name))
            params.emplace_back(name, value);
        else
            launch.environment.push_back(name + "=" + value);
    }
    const uint32_t sender = next_sender++;
    CgiResult result = persistent::run(launch, params, request.body, sender);
    // The request's messages are recorded before the next request of the process can start.
    const std::string record = root + kStandinMessagesPath;
    if (result.process_pid != 0 && fs::exists(root + "/var/run/qvsocket") && sync_standin(root)) {
        std::error_code unknown;
        uintmax_t size = fs::file_size(record, unknown);
        // A size that cannot be read counts as 0, which matches no line, since every line ends at
        // offset 1 or later.
        note_request_end(root, {result.process_pid, unknown ? 0 : size, sender});
    }
    return result;
}

bool stop_persistent_processes(const std::string& root) {
    return persistent::stop_all(root);
}

std::vector<EndedProcess> ended_persistent_processes(const std::string& root) {
    return persistent::ended(root);
}

pid_t start_executable(const CgiRequest& request, const std::string& root) {
    // Starts the program and returns without waiting: its output is discarded, and the caller owns
    // the pid and its reaping.
    Environment environment = request_environment(request, root);
    ::signal(SIGPIPE, SIG_IGN);
    std::string program = request.executable.empty() ? built_cgi_path() : request.executable;
    ExecWords command(launch_command(program, request.arguments));
    Pipe in;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read_end, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, command.program(), &actions, nullptr, command.array(),
                    environment.block()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent's read end is closed so that the child is the only reader left on the pipe.
    in.close_read();
    // The body fits the pipe: the write never waits for the child.
    if (pid > 0 && !request.body.empty())
        (void)!::write(in.write_end, request.body.data(), request.body.size());
    return pid;
}

CgiResult run_executable(const CgiRequest& request, const std::string& root) {
    // FastCGI mode only changes how the built program runs; any other executable still runs as
    // plain CGI.
    return fastcgi_mode() && runs_built_cgi(request) ? run_persistent(request, root)
                                                     : run_as_cgi(request, root);
}

CgiResult run_as_cgi(const CgiRequest& request, const std::string& root) {
    Environment environment = request_environment(request, root);

    // A child that exits before reading its whole body must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    CgiResult result;
    std::string program = request.executable.empty() ? built_cgi_path() : request.executable;
    Pipe in, out, err;
    pid_t pid = spawn_on_pipes(program, request.arguments, environment, in, out, err);
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << program;
        return result;
    }
    // process_pid equals pid here; only persistent runs can make the two differ.
    result.pid = static_cast<uint32_t>(pid);
    result.process_pid = result.pid;
    // The parent drops the child's ends. If it still held the write ends, the output pipes would
    // never reach end of file and the exchange would run until its deadline.
    in.close_read();
    out.close_write();
    err.close_write();
    if (!exchange_with_child(request.body, in, out, err, &result)) {
        ::kill(pid, SIGKILL);
        ADD_FAILURE() << program << " " << request.path_info << " ran too long and was killed";
    }
    collect_status(pid, &result);
    // The child's standard error is echoed to the test's, so it shows up in the test log.
    if (!result.err.empty())
        std::fprintf(stderr, "%s", result.err.c_str());
    return result;
}

// ---- DeviceRoot ----

DeviceRoot::DeviceRoot() {
    std::string pattern = (fs::temp_directory_path() / "nvr-root-XXXXXX").string();
    // On failure path_ stays empty: the destructor then does nothing, and SetUp's check on root()
    // fails.
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder";
        return;
    }
    path_ = pattern;
    // create_directories also makes the missing parents under the root, such as /mnt and
    // /mnt/nand.
    for (const char* folder : kDeviceFolders) fs::create_directories(device_path(folder));
}

DeviceRoot::~DeviceRoot() {
    if (path_.empty())
        return;
    // keep_ is what TearDown's keep() sets after a failure; the path is printed so the root can be
    // looked at.
    if (keep_) {
        std::fprintf(stderr, "device root kept: %s\n", path_.c_str());
        return;
    }
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string DeviceRoot::device_path(std::string_view fixed) const {
    // Plain concatenation, so fixed paths start with '/'; for example a root /tmp/nvr-root-ab12cd
    // and "/tmp" give /tmp/nvr-root-ab12cd/tmp.
    return path_ + std::string(fixed);
}

// ---- StandinProcess ----

StandinProcess::~StandinProcess() {
    stop();
}

std::string StandinProcess::file(std::string_view fixed) const {
    return root_ + std::string(fixed);
}

bool StandinProcess::start(const std::string& root) {
    root_ = root;
    Environment environment = base_environment(root);
    pid_ = spawn_tied_to_test(NVR_STANDIN_PATH, {"--root", root}, environment);
    if (pid_ < 0)
        return false;
    const std::string socket_path = file("/var/run/qvsocket");
    const auto deadline = Clock::now() + kStartLimit;
    while (Clock::now() < deadline) {
        int fd = qvsock::connect_unix(socket_path);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

int StandinProcess::stop() {
    // Gives the exit status only for a normal exit within kStopLimit. Not running, killed after
    // the limit, or ended by a signal all give -1, which TearDown reports as a failure.
    if (pid_ < 0)
        return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + kStopLimit;
    pid_t done = 0;
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (done == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return done == 0 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

void StandinProcess::set_rules(const std::string& rules) {
    // The rules go to a staged file first and are renamed over the old one, so a reader finds
    // either the old file or the new one, never a partly written file.
    const std::string path = file(kStandinRulesPath);
    const std::string staged = path + ".new";
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out << rules;
    }
    fs::rename(staged, path);
}

bool StandinProcess::sync() {
    return sync_standin(root_);
}

namespace {

bool sync_standin(const std::string& root) {
    int fd = qvsock::connect_unix(root + "/var/run/qvsocket");
    if (fd < 0)
        return false;
    timeval limit{kSyncTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    qv_msg_header request{};
    request.magic = kQvSockMagic;
    request.pid = static_cast<uint32_t>(::getpid());
    request.type = kStandinSyncType;
    qv_msg_header reply{};
    std::vector<uint8_t> payload;
    bool synced = qvsock::write_frame(fd, request, nullptr) == 0 &&
                  qvsock::read_frame(fd, &reply, &payload) == 0 && reply.type == kStandinSyncType;
    ::close(fd);
    return synced;
}

// Messages of one process may arrive on several connections, which the stand-in reads side by
// side: put each process's messages back in the order it sent them (its sequence numbers),
// keeping the processes in the order they first appear.
void restore_send_order(std::vector<DaemonMessage>* messages) {
    // Senders in the order they first appear in the record; rank is a sender's place in that list.
    std::vector<uint32_t> process_order;
    for (const DaemonMessage& message : *messages) {
        if (std::find(process_order.begin(), process_order.end(), message.pid) ==
            process_order.end()) {
            process_order.push_back(message.pid);
        }
    }
    auto rank = [&](uint32_t pid) {
        return std::find(process_order.begin(), process_order.end(), pid) - process_order.begin();
    };
    // stable_sort keeps the record order where sender and sequence number are equal. For example
    // (7, seq 2), (9, seq 1), (7, seq 1) becomes (7, 1), (7, 2), (9, 1).
    std::stable_sort(messages->begin(), messages->end(),
                     [&](const DaemonMessage& a, const DaemonMessage& b) {
                         if (a.pid != b.pid)
                             return rank(a.pid) < rank(b.pid);
                         return a.seq < b.seq;
                     });
}

}  // namespace

std::vector<DaemonMessage> StandinProcess::messages() {
    // The sync comes first, so the read below sees what the runs so far sent; a failed sync only
    // adds a test failure, and the record is read anyway.
    EXPECT_TRUE(sync()) << "the daemon stand-in did not answer the sync request";
    std::vector<DaemonMessage> received;
    const std::vector<RequestEnd> ends = request_ends(root_);
    std::istringstream record(read_file(file(kStandinMessagesPath)));
    uintmax_t line_end = 0;
    for (std::string line; std::getline(record, line);) {
        // The +1 counts the newline getline drops, so line_end is the byte offset just past this
        // line, the same measure as RequestEnd's record_size.
        line_end += line.size() + 1;
        std::istringstream fields(line);
        std::string direction, hex;
        DaemonMessage message;
        uint32_t size = 0;
        // Lines that do not parse, or are not "recv", are skipped, but their bytes still count in
        // line_end.
        if (!(fields >> direction >> message.process_pid >> message.seq >> message.type >> size >>
              hex) ||
            direction != "recv") {
            continue;
        }
        message.pid = sender_of(message.process_pid, line_end, ends);
        message.payload = parse_hex(hex);
        // The hex text must match the size written on the same line.
        EXPECT_EQ(message.payload.size(), size) << "record line of message " << message.type;
        received.push_back(message);
    }
    restore_send_order(&received);
    return received;
}

std::vector<DaemonMessage> StandinProcess::messages_of_type(int32_t type) {
    std::vector<DaemonMessage> matching;
    // Built on messages(), so it syncs and reorders in the same way.
    for (DaemonMessage& message : messages()) {
        if (message.type == type)
            matching.push_back(std::move(message));
    }
    return matching;
}

void StandinProcess::clear_messages() {
    EXPECT_TRUE(sync()) << "the daemon stand-in did not answer the sync request";
    // The stand-in appends, so its next line lands at the start of the emptied file.
    std::ofstream(file(kStandinMessagesPath), std::ios::trunc);
    // The request ends are offsets into the record just emptied, so they would attribute new lines
    // wrongly if kept.
    forget_request_ends(root_);
}

std::vector<cgi_log_info> StandinProcess::kept_log_records() {
    EXPECT_TRUE(sync()) << "the daemon stand-in did not answer the sync request";
    std::string bytes = read_file(file(kStandinOplogPath));
    // The file is a flat array of records; bytes past the last whole record are dropped, so 2.5
    // records' worth gives 2.
    std::vector<cgi_log_info> records(bytes.size() / sizeof(cgi_log_info));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof(cgi_log_info));
    return records;
}

// ---- CgiTest ----

namespace {

constexpr char kConfigFolder[] = "/mnt/nand/app";

// Stores a named parameter in a database file (the table "param" of platform/qvdb).
bool store_param(const std::string& db_file, const char* key, const char* value) {
    sqlite3* db = nullptr;
    // Opened read-write without create, so a missing file gives false instead of a new empty
    // database.
    bool stored =
        sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* statement = nullptr;
    // On a key that already exists, the value is replaced instead of a second row being added.
    stored = stored && sqlite3_prepare_v2(db,
                                          "INSERT INTO param (key, value) VALUES (?1, ?2) "
                                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                          -1, &statement, nullptr) == SQLITE_OK;
    if (stored) {
        // SQLITE_STATIC is enough because key and value outlive the step below.
        sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, value, -1, SQLITE_STATIC);
        stored = sqlite3_step(statement) == SQLITE_DONE;
    }
    // Both calls accept null, so they run whatever step failed above.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return stored;
}

// A new device's configuration database, made once per test program by a first request in a
// root of its own (the run creates the file with its factory values). Its request check is off
// ("session_check" 0), so that a test's requests need no session; the tests of sessions and
// rights turn it on.
const DeviceRoot& template_root() {
    // Made once per test program and removed at exit by the DeviceRoot destructor.
    static DeviceRoot root;
    // The lambda runs on the first call only; later calls just return the root.
    static bool made = [] {
        // A plain CGI run even in FastCGI mode, so no persistent process is left serving the
        // template root.
        CgiResult result = run_as_cgi(get_request("/7000"), root.path());
        EXPECT_EQ(result.exit_status, 0) << "the template database was not made";
        EXPECT_TRUE(store_param(root.device_path("/mnt/nand/app/qvdb.db"), "session_check", "0"))
            << "the template database's request check was not turned off";
        return true;
    }();
    (void)made;
    return root;
}

}  // namespace

// Copies the template's database files (not the shared-memory index, which SQLite rebuilds).
void copy_new_device_database(const std::string& root) {
    std::error_code ignored;
    // Errors are ignored: a missing template folder copies nothing, and each test then starts
    // without a database.
    for (const auto& entry :
         fs::directory_iterator(template_root().device_path(kConfigFolder), ignored)) {
        std::string name = entry.path().filename().string();
        if (name.ends_with("-shm"))
            continue;
        // Default copy options fail on an existing target, an error that is also ignored.
        fs::copy_file(entry.path(), root + kConfigFolder + "/" + name, ignored);
    }
}

namespace {

struct SqliteClose {
    // Lets unique_ptr close the database on every return path of database_snapshot.
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

void append_rows(sqlite3* db, const std::string& table, std::string* out) {
    sqlite3_stmt* statement = nullptr;
    // The name is quoted, and a table that fails to prepare is skipped without a header. Each
    // row's values end with '|', null shows as "NULL", so a row (1, 'a') gives "1|a|".
    std::string sql = "SELECT * FROM \"" + table + "\"";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return;
    out->append("[" + table + "]\n");
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            const unsigned char* text = sqlite3_column_text(statement, column);
            out->append(text ? reinterpret_cast<const char*>(text) : "NULL").append("|");
        }
        out->append("\n");
    }
    sqlite3_finalize(statement);
}

}  // namespace

std::string CgiTest::database_snapshot() const {
    return nvr::test::database_snapshot(db_path());
}

std::string database_snapshot(const std::string& db_file) {
    sqlite3* raw = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed here too.
    if (sqlite3_open_v2(db_file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        return "<no database>";
    }
    std::unique_ptr<sqlite3, SqliteClose> db(raw);
    std::vector<std::string> tables;
    sqlite3_stmt* statement = nullptr;
    // Tables are taken in name order, so two snapshots of the same content compare equal.
    sqlite3_prepare_v2(db.get(),
                       "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                       &statement, nullptr);
    // A failed prepare leaves statement null, which gives an empty snapshot.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    std::string snapshot;
    for (const std::string& table : tables) append_rows(db.get(), table, &snapshot);
    return snapshot;
}

void CgiTest::SetUp() {
    // A fresh device root for every test; emplace runs the DeviceRoot constructor.
    root_.emplace();
    // An empty root means mkdtemp failed, and nothing else in the test can run.
    ASSERT_FALSE(root().empty());
    copy_new_device_database(root());
    ASSERT_TRUE(standin_.start(root())) << "the daemon stand-in did not start in " << root();
}

CgiResult CgiTest::run_cgi(const CgiRequest& request) {
    // Chooses persistent or plain CGI through run_executable, according to NVR_TEST_FASTCGI.
    CgiResult result = run_executable(request, root());
    // Everything this run sent is recorded before the next run starts.
    EXPECT_TRUE(standin_.sync()) << "the daemon stand-in did not answer the sync request";
    return result;
}

void CgiTest::TearDown() {
    // Before the stand-in goes: a process ending may still send (and LeakSanitizer reports).
    stop_persistent_processes(root());
    // Drops this root's request ends, so no later test with the same path inherits them.
    forget_request_ends(root());
    EXPECT_EQ(standin_.stop(), 0) << "the daemon stand-in did not stop cleanly";
    // A failed test keeps its root, and the destructor prints the path.
    if (HasFailure())
        root_->keep();
    // Destroys the DeviceRoot here, removing the folder unless it was kept.
    root_.reset();
}

}  // namespace nvr::test
