/*
 * Maps the recorder's fixed paths for the current build. The device build keeps them unchanged.
 * The development build puts them under the NVR_ROOT folder, which is read once on first use, and
 * also reads numeric test settings from the environment.
 */
#include "platform/devroot/device_root.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace nvr {

namespace {

std::string read_device_root() {
#ifdef NVR_DEVICE_BUILD
    return {};
#else
    const char* root = std::getenv("NVR_ROOT");
    std::string text = root ? root : "";
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text == "/")
        text.clear();
    return text;
#endif
}

}  // namespace

const std::string& device_root() {
    static const std::string root = read_device_root();
    return root;
}

std::string device_path(std::string_view fixed_path) {
    std::string path = device_root();
    path.append(fixed_path);
    return path;
}

std::optional<int> development_setting(const char* name) {
#ifdef NVR_DEVICE_BUILD
    (void)name;
    return std::nullopt;
#else
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // Trailing text such as "12ms", negative values and values above INT_MAX all give nullopt
    // rather than a partial or clamped number.
    if (errno != 0 || *end != '\0' || value < 0 || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
#endif
}

}  // namespace nvr
