#include "core/host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

bool exited_cleanly(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int run_program(const char* const argv[]) {
    if (argv == nullptr || argv[0] == nullptr)
        return -1;
    pid_t child = 0;
    // posix_spawnp takes char* const[] for historical reasons; it does not write to them.
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return exited_cleanly(status) ? 0 : -1;
}

int file_lock(const char* path) {
    if (path == nullptr)
        return -1;
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    int locked;
    do {
        locked = lockf(fd, F_LOCK, 0);  // from offset 0 to the end, including growth
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int file_unlock(int fd) {
    if (fd < 0)
        return fd;
    // lockf counts from the current offset: go back to the start to release the whole file.
    lseek(fd, 0, SEEK_SET);
    lockf(fd, F_ULOCK, 0);
    return close(fd);
}
