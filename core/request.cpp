#include "core/request.h"

#include <cerrno>
#include <cstdlib>

std::optional<int32_t> request_id(const char* text, int32_t limit) {
    if (text == nullptr)
        return std::nullopt;
    errno = 0;
    long long number = std::strtoll(text, nullptr, 10);
    if (errno != 0 || number < 0 || number >= limit)
        return std::nullopt;
    return static_cast<int32_t>(number);
}
