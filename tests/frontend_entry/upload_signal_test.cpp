// A web server ends a CGI process with a signal when the client goes away or the request runs
// too long. Whenever that comes, while the body is still arriving or while the handler runs,
// no upload file of the request is left behind.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/frontend_entry/folder_listing.h"
#include "tests/harness/cgi_harness.h"

extern char** environ;

namespace {

using entry_test::files_in;
using Clock = std::chrono::steady_clock;

// Every wait below is bounded; a slow machine only makes them take longer.
constexpr auto kPatience = std::chrono::seconds(20);
constexpr char kBoundary[] = "SlowB0undary";

// The echo build of the entry, fed through a pipe at the test's pace, with the signals a web
// server would leave at their default action (the test process ignores SIGPIPE).
class SlowRequest {
  public:
    SlowRequest(const std::string& root, const std::string& id, size_t content_length) {
        std::vector<std::string> env = {
            "NVR_ROOT=" + root,
            "REQUEST_METHOD=POST",
            "PATH_INFO=" + id,
            std::string("CONTENT_TYPE=multipart/form-data; boundary=") + kBoundary,
            "CONTENT_LENGTH=" + std::to_string(content_length),
        };
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        }
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigfillset(&defaults);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(ECHO_CGI_PATH), nullptr};
        if (posix_spawn(&pid_, ECHO_CGI_PATH, &actions, &attributes, argv, envp.data()) != 0)
            pid_ = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~SlowRequest() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close_input();
        if (output_ >= 0)
            close(output_);
    }
    SlowRequest(const SlowRequest&) = delete;
    SlowRequest& operator=(const SlowRequest&) = delete;

    bool started() const { return pid_ > 0; }

    bool send(const std::string& bytes) {
        return write(input_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    void close_input() {
        if (input_ >= 0)
            close(input_);
        input_ = -1;
    }

    // Reads standard output until it holds `wanted`; false when it ends or patience runs out.
    bool read_until(const std::string& wanted) {
        const auto deadline = Clock::now() + kPatience;
        while (out_.find(wanted) == std::string::npos) {
            pollfd watched = {output_, POLLIN, 0};
            if (Clock::now() > deadline || poll(&watched, 1, 50) < 0)
                return false;
            char buffer[4096];
            ssize_t got = watched.revents ? read(output_, buffer, sizeof buffer) : 0;
            if (watched.revents && got <= 0)
                return false;
            out_.append(buffer, got > 0 ? static_cast<size_t>(got) : 0);
        }
        return true;
    }

    // Sends the signal and waits for the end: the signal that ended the process, or 0.
    int end_with(int sig) {
        kill(pid_, sig);
        int status = 0;
        pid_t ended = waitpid(pid_, &status, 0);
        pid_ = -1;
        return ended > 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string out_;
};

// Waits until the folder holds a file whose name starts with `prefix`.
bool file_appears(const std::string& folder, const std::string& prefix) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        for (const std::string& name : files_in(folder)) {
            if (name.rfind(prefix, 0) == 0)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string upload_start() {
    return std::string("--") + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"pic.jpg\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n";
}

std::string upload_end() {
    return std::string("\r\n--") + kBoundary + "--\r\n";
}

const int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGPIPE};

class UploadSignalTest : public nvr::test::CgiTest {
  protected:
    std::string tmp() const { return device_path("/tmp"); }
};

// The body stops half-way through the file; the upload is in its temporary file when the
// signal comes.
TEST_F(UploadSignalTest, SignalWhileTheBodyArrivesLeavesNoTemporaryFile) {
    const std::string content(100000, 'u');
    const size_t length = upload_start().size() + content.size() + upload_end().size();
    for (int sig : kEndingSignals) {
        SCOPED_TRACE(strsignal(sig));
        SlowRequest request(root(), "/up", length);
        ASSERT_TRUE(request.started());
        ASSERT_TRUE(request.send(upload_start() + content.substr(0, content.size() / 2)));
        ASSERT_TRUE(file_appears(tmp(), "cgic"));
        EXPECT_EQ(request.end_with(sig), sig);
        EXPECT_EQ(files_in(tmp()), std::vector<std::string>{});
    }
}

// The whole body came; the handler holds the upload under its stored name when the signal
// comes.
TEST_F(UploadSignalTest, SignalWhileTheHandlerRunsLeavesNoUpload) {
    const std::string body = upload_start() + "JPEGDATA" + upload_end();
    for (int sig : kEndingSignals) {
        SCOPED_TRACE(strsignal(sig));
        SlowRequest request(root(), "/hold", body.size());
        ASSERT_TRUE(request.started());
        ASSERT_TRUE(request.send(body));
        request.close_input();
        ASSERT_TRUE(request.read_until("[" + tmp() + "/pic.jpg]"));
        EXPECT_EQ(request.end_with(sig), sig);
        EXPECT_EQ(files_in(tmp()), std::vector<std::string>{});
    }
}

}  // namespace
