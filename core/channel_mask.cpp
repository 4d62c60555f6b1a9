/*
 * Converts channel selection texts to 64-bit masks and back.
 */
#include "core/channel_mask.h"

#include <cstring>

uint64_t channel_mask_of_text(const char* text, std::size_t width) {
    if (text == nullptr)
        return 0;
    uint64_t mask = 0;
    std::size_t length = strnlen(text, width);
    for (std::size_t n = 0; n < length && n < kChannelCount; ++n) {
        if (text[n] == '1')
            mask |= uint64_t{1} << n;
    }
    return mask;
}

void channel_text_of_mask(uint64_t mask, char* text, std::size_t width) {
    if (text == nullptr || width == 0)
        return;
    std::size_t n = 0;
    // Writes at most 64 characters and stops one short of width to leave room for the NUL: width 5
    // and mask 5 give "1010".
    for (; n + 1 < width && n < kChannelCount; ++n) {
        text[n] = (mask >> n) & 1 ? '1' : '0';
    }
    text[n] = '\0';
}
