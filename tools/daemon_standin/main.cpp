// daemon_standin [--root FOLDER]: stands in for the recorder's main process on the daemon's
// local socket under the device root (FOLDER, or NVR_ROOT). Stops on SIGTERM or SIGINT.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/daemon_standin/standin.h"

namespace {

int g_stop_pipe[2] = {-1, -1};

void request_stop(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(g_stop_pipe[1], &byte, 1);
}

int install_stop_handlers() {
    if (::pipe2(g_stop_pipe, O_CLOEXEC) != 0)
        return -1;
    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: daemon_standin [--root FOLDER]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
            // The device root is read once, on first use: set it before anything resolves a path.
            ::setenv("NVR_ROOT", argv[++i], 1);
        } else {
            return usage();
        }
    }
    if (install_stop_handlers() != 0)
        return 1;
    Standin standin;
    if (standin.listen() != 0)
        return 1;
    standin.run(g_stop_pipe[0]);
    return 0;
}
