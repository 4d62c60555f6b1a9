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

bool is_bare_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

bool is_regular_file(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
    for (std::size_t at = text.find(" & "); at != std::string_view::npos;
         at = text.find(" & ", at + 1)) {
        if (acceptable(text.substr(0, at)))
            return std::string(text.substr(0, at));
    }
    return {};
}

bool answer_download(const std::string& path, const char* name) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0)
        return false;
    std::FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        close(fd);
        return false;
    }
    std::FILE* out = cgiOut != nullptr ? cgiOut : stdout;
    std::fputs("Content-Type:application/octet-stream\r\n", out);
    std::fprintf(out, "Content-Disposition: attachment; filename= %s\r\n\r\n", name);
    char chunk[kDownloadChunk];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (std::fwrite(chunk, 1, got, out) != got)
            break;
    }
    std::fclose(file);
    std::fflush(out);
    return true;
}
