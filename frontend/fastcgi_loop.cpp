#include "frontend/fastcgi_loop.h"

#include <fcgiapp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include "frontend/entry.h"
#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::cgi {

namespace {

constexpr int kQueuedRequestsServedAtTheEnd = 64;

volatile sig_atomic_t g_stopping = 0;

extern "C" void on_stop_signal(int) {
    g_stopping = 1;
    FCGX_ShutdownPending();
}

// Without SA_RESTART: the wait for the next request is interrupted and the loop ends.
void stop_on_sigusr1() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
}

// The processes of a pool started together end at different times (each a bound of its own,
// up to a tenth below the bound), so that the server always has some of them listening.
int requests_per_process() {
    if (std::optional<int> set = development_setting("NVR_FASTCGI_MAX_REQUESTS"))
        return *set;
    return kRequestsPerProcess - static_cast<int>(getpid() % (kRequestsPerProcess / 10));
}

ssize_t read_body(void* stream, char* buffer, size_t size) {
    int wanted = static_cast<int>(std::min<size_t>(size, INT_MAX));
    return FCGX_GetStr(buffer, wanted, static_cast<FCGX_Stream*>(stream));
}

// Every flush of the answer stream sends what it holds, as the CGI's output would go out.
ssize_t write_answer(void* stream, const char* data, size_t size) {
    auto* out = static_cast<FCGX_Stream*>(stream);
    for (size_t written = 0; written < size;) {
        int chunk = static_cast<int>(std::min<size_t>(size - written, INT_MAX));
        if (FCGX_PutStr(data + written, chunk, out) != chunk)
            return -1;
        written += static_cast<size_t>(chunk);
    }
    return FCGX_FFlush(out) == 0 ? static_cast<ssize_t>(size) : -1;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using StreamFile = std::unique_ptr<std::FILE, FileCloser>;

// The request's body and answer as C streams over the FastCGI ones.
StreamFile body_stream(FCGX_Stream* in) {
    cookie_io_functions_t functions{};
    functions.read = read_body;
    return StreamFile(fopencookie(in, "r", functions));
}

StreamFile answer_stream(FCGX_Stream* out) {
    cookie_io_functions_t functions{};
    functions.write = write_answer;
    return StreamFile(fopencookie(out, "w", functions));
}

// The CGI's exit status of the request becomes its application status.
void serve(FCGX_Request& request) {
    StreamFile in = body_stream(request.in);
    StreamFile out = answer_stream(request.out);
    if (!in || !out) {
        FCGX_SetExitStatus(255, request.out);
        return;
    }
    qvdb_begin_request();
    int status = cgi_run_request(request.envp, in.get(), out.get());
    cgi_end_request();
    qvdb_end_request();
    out.reset();
    FCGX_SetExitStatus(status & 0xff, request.out);
}

// True when a connection waits on the listening socket (nothing is waited for).
bool connection_queued(int listening) {
    struct pollfd queued {};
    queued.fd = listening;
    queued.events = POLLIN;
    return poll(&queued, 1, 0) == 1 && (queued.revents & POLLIN) != 0;
}

// At its bound, the process serves the requests the server already queued on its socket
// (a few at most: the server queues while a request runs), without waiting for new ones.
void serve_queued_requests(FCGX_Request& request) {
    for (int queued = 0; queued < kQueuedRequestsServedAtTheEnd; ++queued) {
        if (!connection_queued(request.listen_sock) || FCGX_Accept_r(&request) < 0)
            return;
        serve(request);
        FCGX_Finish_r(&request);
    }
}

}  // namespace

bool started_by_fastcgi_server() {
    struct sockaddr_storage address;
    socklen_t length = sizeof address;
    return getpeername(0, reinterpret_cast<struct sockaddr*>(&address), &length) != 0 &&
           errno == ENOTCONN;
}

int serve_fastcgi_requests() {
    if (FCGX_Init() != 0)
        return 1;
    stop_on_sigusr1();
    FCGX_Request request;
    if (FCGX_InitRequest(&request, 0, 0) != 0)
        return 1;
    int limit = requests_per_process();
    for (int served = 0; served < limit && g_stopping == 0; ++served) {
        if (FCGX_Accept_r(&request) < 0)
            break;
        serve(request);
        FCGX_Finish_r(&request);
    }
    if (g_stopping == 0)
        serve_queued_requests(request);
    // From now on the server's connections are refused (it sends the requests elsewhere) instead
    // of being queued on a socket that nobody answers any more.
    close(request.listen_sock);
    return 0;
}

}  // namespace nvr::cgi

int cgi_main(int, char**) {
    if (nvr::cgi::started_by_fastcgi_server())
        return nvr::cgi::serve_fastcgi_requests();
    return cgi_run_request(environ, stdin, stdout);
}
