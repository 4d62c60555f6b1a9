// Channel selection texts and channel masks: character n of the text ("0"/"1") is bit n of the
// mask, for the 64 channels 0..63.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kChannelCount = 64;

// Bit n set when character n of the text (read up to its NUL or `width`) is "1".
uint64_t channel_mask_of_text(const char* text, std::size_t width);
// Writes "0"/"1" per channel, at most width - 1 characters, NUL-terminated.
void channel_text_of_mask(uint64_t mask, char* text, std::size_t width);

constexpr bool is_channel(int64_t id) {
    return id >= 0 && id < kChannelCount;
}
constexpr uint64_t channel_bit(int channel) {
    return is_channel(channel) ? uint64_t{1} << channel : 0;
}
