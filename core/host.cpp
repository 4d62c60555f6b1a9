#include "core/host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

bool exited_cleanly(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Spawns argv with standard input on /dev/null and standard output on `output` (or /dev/null
// when it is -1): standard output is the HTTP answer, and a child that prints (unzip's listing,
// a tool's progress) would write into it before the header. Standard error goes to /dev/null
// unless it is kept (the web server's error log). In a session of its own when asked. The
// child's pid or -1.
pid_t spawn_child(const char* const argv[], int output, bool keep_errors, bool own_session) {
    if (argv == nullptr || argv[0] == nullptr)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!keep_errors)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (own_session)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = -1;
    // posix_spawnp takes char* const[] for historical reasons; it does not write to them.
    int failed = posix_spawnp(&child, argv[0], &actions, &attributes,
                              const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? child : -1;
}

int wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return exited_cleanly(status) ? 0 : -1;
}

}  // namespace

int run_program(const char* const argv[]) {
    pid_t child = spawn_child(argv, -1, true, false);
    return child < 0 ? -1 : wait_for(child);
}

int run_program_quietly(const char* const argv[]) {
    pid_t child = spawn_child(argv, -1, false, false);
    return child < 0 ? -1 : wait_for(child);
}

pid_t start_program(const char* const argv[]) {
    return spawn_child(argv, -1, false, true);
}

int read_program_output(const char* const argv[], char* out, std::size_t size) {
    if (out == nullptr || size == 0)
        return -1;
    out[0] = '\0';
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return -1;
    pid_t child = spawn_child(argv, pipe_ends[1], false, false);
    close(pipe_ends[1]);
    if (child < 0) {
        close(pipe_ends[0]);
        return -1;
    }
    std::size_t used = 0;
    while (used + 1 < size) {
        ssize_t got = read(pipe_ends[0], out + used, size - 1 - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    out[used] = '\0';
    close(pipe_ends[0]);  // a child still writing gets SIGPIPE
    wait_for(child);
    return static_cast<int>(used);
}

std::string tool_program(const char* name) {
#ifdef NVR_DEVICE_BUILD
    return name;
#else
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return name;
    std::string folder(self, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/') + 1) + name;
#endif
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

int IsDirExisted(const char* path) {
    struct stat info {};
    if (path == nullptr || *path == '\0' || lstat(path, &info) != 0)
        return -1;
    return S_ISDIR(info.st_mode) ? 0 : -1;
}

int IsFileExisted(const char* path) {
    if (path == nullptr || *path == '\0')
        return -1;
    return access(path, F_OK) == 0 ? 0 : -1;
}

namespace {

// Writes every byte; false on an error.
bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool copy_contents(int from, int to) {
    char buffer[16384];
    while (true) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!write_all(to, buffer, static_cast<size_t>(got)))
            return false;
    }
}

// The temporary name beside the destination: "<destination>.XXXXXX".
std::string temporary_beside(const char* destination) {
    return std::string(destination) + ".XXXXXX";
}

}  // namespace

int copy_file(const char* source, const char* destination, mode_t mode) {
    if (source == nullptr || destination == nullptr)
        return -1;
    int from = open(source, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (from < 0)
        return -1;
    struct stat info {};
    if (fstat(from, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(from);
        return -1;
    }
    std::string temporary = temporary_beside(destination);
    int to = mkostemp(temporary.data(), O_CLOEXEC);
    if (to < 0) {
        close(from);
        return -1;
    }
    bool copied = fchmod(to, mode) == 0 && copy_contents(from, to) && fsync(to) == 0;
    close(from);
    copied = close(to) == 0 && copied;
    if (!copied || rename(temporary.c_str(), destination) != 0) {
        unlink(temporary.c_str());
        return -1;
    }
    return 0;
}

int RemoveFile(const char* source, const char* destination) {
    if (source == nullptr || destination == nullptr)
        return -1;
    if (rename(source, destination) == 0)
        return 0;
    if (errno != EXDEV)
        return -1;
    struct stat info {};
    if (lstat(source, &info) != 0 || copy_file(source, destination, info.st_mode & 07777) != 0)
        return -1;
    return unlink(source) == 0 ? 0 : -1;
}

int DeleteFile(const char* path) {
    if (path == nullptr || *path == '\0')
        return -1;
    return unlink(path) == 0 ? 0 : -1;
}
