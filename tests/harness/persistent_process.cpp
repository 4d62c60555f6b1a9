/*
 * Keeps a pool of long-lived FastCGI application processes for tests, keyed by device root,
 * environment and command, and runs each request through one of them. run acquires an idle
 * process, starting one that listens on a fresh Unix socket when needed, connects and runs the
 * exchange. Afterwards it either releases the process, or retires it once it reached its request
 * bound or failed to end the request, reaping it and recording how it ended. stop_all ends a
 * root's processes with SIGUSR1 and checks each exit, and the pool's destructor does the same for
 * processes still running at program exit. One mutex guards the pool's maps, and busy marks a
 * process lent to one run call.
 */
#include "tests/harness/persistent_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/harness/exec_words.h"

namespace nvr::test::persistent {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The bound on one exchange; past it, run kills the process.
constexpr auto kRunLimit = std::chrono::seconds(120);
// A process ending flushes LeakSanitizer's whole heap walk: allow for it.
constexpr auto kEndLimit = std::chrono::seconds(30);
// The process's own bound when its environment sets none.
constexpr int kDefaultMaxRequests = 10000;
// The environment entry read by max_requests_of. After that many answers, the harness expects the
// process to have exited by itself and reaps it.
constexpr char kMaxRequestsSetting[] = "NVR_FASTCGI_MAX_REQUESTS";

struct Process {
    pid_t pid = -1;
    // The socket path must fit in sockaddr_un::sun_path, which unix_address fills with snprintf.
    std::string folder;  // short temporary folder: the socket and the standard error capture
    std::string socket_path() const { return folder + "/s"; }
    std::string err_path() const { return folder + "/stderr"; }
    // How much of the stderr capture earlier results have already taken.
    std::uintmax_t err_offset = 0;
    // Requests answered with FCGI_END_REQUEST; run compares it with max_requests.
    int answered = 0;
    int max_requests = kDefaultMaxRequests;
    bool busy = false;
};

using ProcessPtr = std::shared_ptr<Process>;

// Reads from offset to the end of the file. Offset 0 gives the whole capture, and err_offset gives
// only what was written since the previous request.
std::string read_from(const std::string& path, std::uintmax_t offset) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(offset));
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Matches substrings anywhere, so both "AddressSanitizer" and "LeakSanitizer" reports hit the
// first test, and UndefinedBehaviorSanitizer's "runtime error" lines hit the second.
bool holds_sanitizer_report(const std::string& err) {
    return err.find("Sanitizer") != std::string::npos ||
           err.find("runtime error") != std::string::npos;
}

// The first matching entry wins: "NVR_FASTCGI_MAX_REQUESTS=3" gives 3. A value atoi cannot read
// gives 0, so the process is retired after its first answer, since 1 >= 0.
int max_requests_of(const std::vector<std::string>& environment) {
    const std::string prefix = std::string(kMaxRequestsSetting) + "=";
    for (const std::string& entry : environment) {
        if (entry.starts_with(prefix))
            return std::atoi(entry.c_str() + prefix.size());
    }
    return kDefaultMaxRequests;
}

// Closes on scope exit, so the parent drops the listener, the capture and /dev/null after the
// fork, while the child keeps the copies it made with dup2.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

sockaddr_un unix_address(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}

// On Linux, only the main thread has a thread id equal to the process id.
bool on_main_thread() {
    return ::syscall(SYS_gettid) == ::getpid();
}

// Binds and listens on the process's socket, then starts the program with that socket as its
// standard input, its output discarded and its standard error captured. Started from the main
// thread, it ends (SIGTERM) when the test process dies; a process started from another thread
// cannot be tied so (the kernel would end it with that thread) and is ended by stop_all or at
// exit.
bool start_process(const Launch& launch, Process* process) {
    // mkdtemp replaces the XXXXXX in place.
    std::string pattern = "/tmp/nvr-fcgi-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return false;
    process->folder = pattern;
    const sockaddr_un address = unix_address(process->socket_path());
    // With CLOEXEC these descriptors do not survive exec. The dup2 copies onto 0, 1 and 2 lack the
    // flag, so the program keeps only those.
    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    Fd err(::open(process->err_path().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    Fd null_out(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (listener.fd < 0 || err.fd < 0 || null_out.fd < 0 ||
        ::bind(listener.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.fd, 64) != 0) {
        // The folder is left behind here; acquire removes it.
        return false;
    }
    // Built before the fork, so the child only reads memory and does not allocate before execve.
    ExecWords argv(launch.command);
    ExecWords envp(launch.environment);
    const bool tie = on_main_thread();
    const pid_t test_process = ::getpid();
    const pid_t pid = ::fork();
    // The getppid check covers a parent that died between fork and prctl, when the death signal
    // would never come; the child then exits instead of running untied.
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        if (tie && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != test_process))
            ::_exit(127);
        // The listening socket goes in as standard input, where FastCGI applications expect it.
        if (::dup2(listener.fd, STDIN_FILENO) < 0 || ::dup2(null_out.fd, STDOUT_FILENO) < 0 ||
            ::dup2(err.fd, STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        ::execve(argv.program(), argv.array(), envp.array());
        ::_exit(127);
    }
    process->pid = pid;
    process->max_requests = max_requests_of(launch.environment);
    // When fork fails, pid is -1 and the call reports failure.
    return pid > 0;
}

// Waits (bounded) for the process to end; SIGKILL after the bound. The status, or nullopt when
// it had to be killed.
std::optional<int> wait_for_end(pid_t pid, Clock::duration limit) {
    int status = 0;
    const auto deadline = Clock::now() + limit;
    // Polls with WNOHANG every millisecond so the wait stays within the bound.
    while (Clock::now() < deadline) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        // A waitpid error such as ECHILD gives nullopt, which ended_with reports as a kill.
        if (done < 0 && errno != EINTR)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, SIGKILL);
    // Reaps the killed process, retrying after signal interruptions.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
}

// exit_status and term_signal keep EndedProcess's defaults unless the status shows an exit or a
// signal. Here err is the whole capture from the process's start, not only the part since the last
// request.
EndedProcess ended_with(const Process& process, std::optional<int> status) {
    EndedProcess end;
    end.pid = process.pid;
    end.requests = process.answered;
    if (status && WIFEXITED(*status))
        end.exit_status = WEXITSTATUS(*status);
    if (status && WIFSIGNALED(*status))
        end.term_signal = WTERMSIG(*status);
    end.err = read_from(process.err_path(), 0);
    if (!status) {
        end.term_signal = SIGKILL;
        end.err += "(killed: it did not end within the harness's bound)\n";
    }
    return end;
}

// Errors are ignored: a folder already gone is not a problem.
void remove_folder(const Process& process) {
    std::error_code ignored;
    fs::remove_all(process.folder, ignored);
}

// Every process of the test program, by device root and launch.
class Pool {
  public:
    // Runs at static destruction, after the tests, so problems are printed instead of added as
    // failures. Each process is signalled and waited for in turn.
    ~Pool() {
        // Processes a test left running (a test that did not stop them, a failed assertion).
        for (auto& [key, processes] : processes_) {
            for (const ProcessPtr& process : processes) {
                ::kill(process->pid, SIGUSR1);
                EndedProcess end = ended_with(*process, wait_for_end(process->pid, kEndLimit));
                if (end.exit_status != 0 || holds_sanitizer_report(end.err)) {
                    std::fprintf(stderr, "persistent nvr.cgi %d left running ended badly:\n%s\n",
                                 end.pid, end.err.c_str());
                }
                remove_folder(*process);
            }
        }
    }

    // An idle process of the launch, marked busy; started when there is none (nullptr when it
    // cannot start).
    ProcessPtr acquire(const Launch& launch) {
        std::lock_guard lock(mutex_);
        // operator[] creates an empty list the first time a launch is seen.
        std::vector<ProcessPtr>& processes = processes_[key_of(launch)];
        for (const ProcessPtr& process : processes) {
            if (!process->busy) {
                process->busy = true;
                return process;
            }
        }
        // Starting under the lock serializes starts. A second acquire finds this process busy and
        // starts another, which is how a launch gets more than one process.
        auto process = std::make_shared<Process>();
        if (!start_process(launch, process.get())) {
            remove_folder(*process);
            return nullptr;
        }
        process->busy = true;
        processes.push_back(process);
        return process;
    }

    void release(const ProcessPtr& process) {
        std::lock_guard lock(mutex_);
        process->busy = false;
    }

    // Forgets an ended process and keeps what its end was.
    void retire(const Launch& launch, const ProcessPtr& process, const EndedProcess& end) {
        std::lock_guard lock(mutex_);
        // Removes by pointer identity. ended_ is keyed by root alone, whatever the environment and
        // command were.
        std::erase(processes_[key_of(launch)], process);
        ended_[launch.root].push_back(end);
        remove_folder(*process);
    }

    // Takes every process of the root out of the pool.
    std::vector<ProcessPtr> take_all(const std::string& root) {
        std::lock_guard lock(mutex_);
        std::vector<ProcessPtr> taken;
        for (auto it = processes_.begin(); it != processes_.end();) {
            // The first element of the key is the root.
            if (it->first.first == root) {
                taken.insert(taken.end(), it->second.begin(), it->second.end());
                it = processes_.erase(it);
            } else {
                ++it;
            }
        }
        return taken;
    }

    void note_ended(const std::string& root, const EndedProcess& end) {
        std::lock_guard lock(mutex_);
        ended_[root].push_back(end);
    }

    std::vector<EndedProcess> ended(const std::string& root) {
        std::lock_guard lock(mutex_);
        // Returns a copy; operator[] adds an empty list for a root not seen before.
        return ended_[root];
    }

  private:
    using Key = std::pair<std::string, std::vector<std::string>>;
    // Two launches share processes only when their root, environment and command are all equal, in
    // order.
    static Key key_of(const Launch& launch) {
        std::vector<std::string> rest = launch.environment;
        rest.insert(rest.end(), launch.command.begin(), launch.command.end());
        return {launch.root, rest};
    }

    std::mutex mutex_;
    std::map<Key, std::vector<ProcessPtr>> processes_;
    std::map<std::string, std::vector<EndedProcess>> ended_;
};

// Built on first use and destroyed at exit, which runs ~Pool on the processes still left.
Pool& pool() {
    static Pool every_process;
    return every_process;
}

// Gives -1 when no socket can be made or nothing accepts, for example after the process exited and
// its listener closed.
int connect_to(const Process& process) {
    const sockaddr_un address = unix_address(process.socket_path());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Used only in the timeout message; "" when there is no PATH_INFO.
std::string params_path(const fastcgi::Params& params) {
    for (const auto& [name, value] : params) {
        if (name == "PATH_INFO")
            return value;
    }
    return "";
}

void set_status(const EndedProcess& end, CgiResult* result) {
    // A process ended by a signal reports exit status -1 along with the signal.
    result->exit_status = end.term_signal != 0 ? -1 : end.exit_status;
    result->term_signal = end.term_signal;
}

// A process that ended by its own request bound: a clean exit is expected.
void expect_clean_end(const EndedProcess& end, const char* when) {
    EXPECT_EQ(end.exit_status, 0) << "persistent nvr.cgi " << end.pid << " " << when << " (signal "
                                  << end.term_signal << ")\n"
                                  << end.err;
    EXPECT_FALSE(holds_sanitizer_report(end.err))
        << "persistent nvr.cgi " << end.pid << " " << when << ":\n"
        << end.err;
}

}  // namespace

CgiResult run(const Launch& launch, const fastcgi::Params& params, const std::string& body,
              uint32_t sender) {
    CgiResult result;
    // pid holds the sender id, and process_pid below holds the real process.
    result.pid = sender;
    ProcessPtr process = pool().acquire(launch);
    int fd = process ? connect_to(*process) : -1;
    // A pooled process that refuses the connection ended between requests: it is reaped, and a new
    // one gets one try.
    if (process && fd < 0) {
        // It ended between requests (killed, or a bound the harness did not know): a new one.
        EndedProcess end = ended_with(*process, wait_for_end(process->pid, kEndLimit));
        pool().retire(launch, process, end);
        process = pool().acquire(launch);
        fd = process ? connect_to(*process) : -1;
    }
    if (fd < 0) {
        ADD_FAILURE() << "cannot start or reach a persistent " << launch.command.front();
        if (process) {
            EndedProcess end = ended_with(*process, wait_for_end(process->pid, kEndLimit));
            pool().retire(launch, process, end);
        }
        return result;
    }
    result.process_pid = static_cast<uint32_t>(process->pid);
    fastcgi::Answer answer;
    // Request id 1 matches the AnswerReader that exchange creates.
    const fastcgi::Outcome outcome = fastcgi::exchange(
        fd, fastcgi::request_records(1, params, body), Clock::now() + kRunLimit, &answer);
    ::close(fd);
    result.out = answer.out;
    // The capture file outlives single requests, so only the bytes since the previous result
    // belong to this one.
    const std::string err = read_from(process->err_path(), process->err_offset);
    process->err_offset += err.size();
    result.err = answer.err + err;

    if (outcome == fastcgi::Outcome::Answered) {
        // The application status from FCGI_END_REQUEST becomes the exit status.
        result.exit_status = static_cast<int>(answer.app_status);
        ++process->answered;
        // At its bound the process exits by itself, so the harness waits for that exit and checks
        // it.
        if (process->answered >= process->max_requests) {
            EndedProcess end = ended_with(*process, wait_for_end(process->pid, kEndLimit));
            expect_clean_end(end, "did not end cleanly after its last request");
            pool().retire(launch, process, end);
        } else {
            pool().release(process);
        }
    } else {
        if (outcome == fastcgi::Outcome::TimedOut) {
            ::kill(process->pid, SIGKILL);
            ADD_FAILURE() << "persistent nvr.cgi " << params_path(params)
                          << " ran too long and was killed";
        }
        if (outcome == fastcgi::Outcome::Invalid)
            ADD_FAILURE() << "persistent nvr.cgi answered with invalid records: " << answer.fault;
        // The request did not end: a crash or an exit. The process's end is the result's.
        EndedProcess end = ended_with(*process, wait_for_end(process->pid, kEndLimit));
        // Overwrites the status with the process's real exit or signal.
        set_status(end, &result);
        pool().retire(launch, process, end);
    }
    // Echoed so the output shows in the test log.
    if (!result.err.empty())
        std::fprintf(stderr, "%s", result.err.c_str());
    return result;
}

bool stop_all(const std::string& root) {
    std::vector<ProcessPtr> processes = pool().take_all(root);
    // Signals every process first and waits afterwards, so their shutdowns overlap.
    for (const ProcessPtr& process : processes) ::kill(process->pid, SIGUSR1);
    bool clean = true;
    for (const ProcessPtr& process : processes) {
        EndedProcess end = ended_with(*process, wait_for_end(process->pid, kEndLimit));
        // Once clean is false it stays false, but the loop goes on to reap and record the rest.
        clean = clean && end.exit_status == 0 && !holds_sanitizer_report(end.err);
        expect_clean_end(end, "did not end cleanly on SIGUSR1");
        pool().note_ended(root, end);
        remove_folder(*process);
    }
    return clean;
}

std::vector<EndedProcess> ended(const std::string& root) {
    return pool().ended(root);
}

}  // namespace nvr::test::persistent
