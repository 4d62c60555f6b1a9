// Base64 (RFC 4648): the standard alphabet with padding for files, the URL-safe one without
// padding for names that become file names.
#include <cstring>

#include "platform/qvstd/qvstd.h"

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int digit_value(const char* alphabet, char c) {
    const char* at = c != '\0' ? std::strchr(alphabet, c) : nullptr;
    return at ? static_cast<int>(at - alphabet) : -1;
}

// Decodes the digits of text[0..length) (skipping blanks and line breaks, stopping at "="):
// the byte count, or -1 for a foreign character, a lone last digit or too small an output.
int decode(const char* alphabet, const char* text, int length, unsigned char* out, int size) {
    if (text == nullptr || out == nullptr || length < 0 || size < 0)
        return -1;
    unsigned int bits = 0;
    int held = 0;
    int written = 0;
    int digits = 0;
    for (int i = 0; i < length && text[i] != '='; ++i) {
        if (std::strchr(" \t\r\n", text[i]) != nullptr)
            continue;
        int value = digit_value(alphabet, text[i]);
        if (value < 0)
            return -1;
        ++digits;
        bits = (bits << 6) | static_cast<unsigned int>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            if (written >= size)
                return -1;
            out[written++] = static_cast<unsigned char>((bits >> held) & 0xFF);
        }
    }
    return digits % 4 == 1 ? -1 : written;
}

}  // namespace

int qv_base64_decode(const char* text, int length, unsigned char* out, int size) {
    return decode(kStandard, text, length, out, size);
}

int base64EncodeUrl(const unsigned char* data, int length, char* out, int size) {
    if (data == nullptr || out == nullptr || length < 0 || size < 1)
        return -1;
    long needed = (static_cast<long>(length) * 4 + 2) / 3;
    if (needed >= size)
        return -1;
    int written = 0;
    for (int i = 0; i < length; i += 3) {
        unsigned int group = static_cast<unsigned int>(data[i]) << 16;
        if (i + 1 < length)
            group |= static_cast<unsigned int>(data[i + 1]) << 8;
        if (i + 2 < length)
            group |= data[i + 2];
        int chars = i + 2 < length ? 4 : (i + 1 < length ? 3 : 2);
        for (int c = 0; c < chars; ++c) out[written++] = kUrlSafe[(group >> (18 - 6 * c)) & 0x3F];
    }
    out[written] = '\0';
    return written;
}

int base64DecodeUrl(const char* text, unsigned char* out, int size) {
    if (text == nullptr)
        return -1;
    return decode(kUrlSafe, text, static_cast<int>(std::strlen(text)), out, size);
}
