/*
 * Resolves the files a request names and answers downloads. A name is accepted only as a regular
 * file directly in one folder, checked with lstat so that links are never followed. A download's
 * file is reopened with O_NOFOLLOW and checked again after opening. uploaded_file picks the upload
 * path out of a text that may carry parameters after " & ".
 */
#include "core/device_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "frontend/cgic.h"
#include "platform/devroot/device_root.h"

namespace {

constexpr const char* kUploadFolder = "/tmp";
constexpr std::size_t kDownloadChunk = 4095;

// A NUL is refused too, since the C path built from the name would end at it.
bool is_bare_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int open_regular_file(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a FIFO; fstat then checks the file actually opened
    // rather than the name.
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

std::optional<std::string> name_in_folder(std::string_view path, std::string_view folder) {
    if (path.size() <= folder.size() + 1 || path.substr(0, folder.size()) != folder ||
        path[folder.size()] != '/')
        return std::nullopt;
    std::string_view name = path.substr(folder.size() + 1);
    if (name.find('/') != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    return std::string(name);
}

std::string file_in_folder(const char* folder, std::string_view name) {
    if (!is_bare_name(name))
        return {};
    std::string path = nvr::device_path(folder) + "/" + std::string(name);
    return is_regular_file(path) ? path : std::string();
}

std::string uploaded_file(std::string_view text) {
    std::string folder = nvr::device_path(kUploadFolder) + "/";
    auto acceptable = [&](std::string_view candidate) {
        return candidate.starts_with(folder) &&
               !file_in_folder(kUploadFolder, candidate.substr(folder.size())).empty();
    };
    if (acceptable(text))
        return std::string(text);
    // Prefixes before each " & " are tried from the left: for F + "/up.bin & chn=1", when no file
    // "up.bin & chn=1" exists, F + "/up.bin" is returned.
    for (std::size_t at = text.find(" & "); at != std::string_view::npos;
         at = text.find(" & ", at + 1)) {
        if (acceptable(text.substr(0, at)))
            return std::string(text.substr(0, at));
    }
    return {};
}

void answer_attachment_header(const std::string& name) {
    std::FILE* out = cgiOut != nullptr ? cgiOut : stdout;
    std::fputs("Content-Type:application/octet-stream\r\n", out);
    std::fprintf(out, "Content-Disposition: attachment; filename= %s\r\n\r\n", name.c_str());
}

bool answer_download(const std::string& path, const char* name) {
    int fd = open_regular_file(path);
    if (fd < 0)
        return false;
    std::FILE* file = fdopen(fd, "rb");
    // fdopen owns the descriptor only on success, so it is closed here on failure.
    if (file == nullptr) {
        close(fd);
        return false;
    }
    answer_attachment_header(name);
    std::FILE* out = cgiOut != nullptr ? cgiOut : stdout;
    char chunk[kDownloadChunk];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // A short write ends the body early, yet true is still returned because the headers are
        // already out.
        if (std::fwrite(chunk, 1, got, out) != got)
            break;
    }
    std::fclose(file);
    std::fflush(out);
    return true;
}
