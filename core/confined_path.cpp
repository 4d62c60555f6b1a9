/*
 * Checks that a path names an entry directly inside a folder and that the entry is a regular file,
 * without following links.
 */
#include "core/confined_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<std::string> name_in_folder(std::string_view path, std::string_view folder) {
    // The size test demands a non-empty name: with folder "/tmp", "/tmp/" fails it, "/tmpx/a"
    // fails the "/" check, and "/tmp/a" gives "a".
    if (path.size() <= folder.size() + 1 || path.substr(0, folder.size()) != folder ||
        path[folder.size()] != '/')
        return std::nullopt;
    std::string_view name = path.substr(folder.size() + 1);
    if (name.find('/') != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    return std::string(name);
}

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int open_regular_file(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}
