/*
 * Percent-encoding for the pages. get_url_encode escapes every byte except unreserved characters.
 * get_url_decode turns valid "%XX" escapes back into bytes. Both write a NUL-terminated result cut
 * to the output size.
 */
#include <cstring>

#include "platform/qvstd/qvstd.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool stays_plain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("-_.~", c) != nullptr;
}

// The value of a hex digit, or -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte of the escape at text ("%XX"), or -1 when text holds no usable escape.
int escaped_byte(const char* text) {
    if (text[0] != '%')
        return -1;
    int high = hex_value(text[1]);
    // The second digit is read only when the first is a hex digit, so a "%" at the text's end
    // never reads past its NUL.
    int low = high < 0 ? -1 : hex_value(text[2]);
    // Refusing "%00" keeps a decoded byte from ending the output early.
    if (low < 0 || (high == 0 && low == 0))
        return -1;
    return high * 16 + low;
}

}  // namespace

int get_url_encode(const char* text, char* out, int size) {
    if (text == nullptr || out == nullptr || size < 1)
        return -1;
    int used = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        auto c = static_cast<unsigned char>(*at);
        int needed = stays_plain(c) ? 1 : 3;
        // Room for the NUL is kept: with size 4, "a/" gives "a", since "%2F" would need three more
        // bytes.
        if (used + needed > size - 1)
            break;
        if (needed == 1) {
            out[used++] = static_cast<char>(c);
        } else {
            out[used++] = '%';
            out[used++] = kHexDigits[c >> 4];
            out[used++] = kHexDigits[c & 15];
        }
    }
    out[used] = '\0';
    return used;
}

int get_url_decode(const char* text, char* out, int size) {
    if (text == nullptr || out == nullptr || size < 1)
        return -1;
    int used = 0;
    // Each pass writes one output byte, reading three input bytes for an escape and one otherwise;
    // "a%2Fb" gives "a/b".
    for (const char* at = text; *at != '\0' && used < size - 1; ++used) {
        int byte = escaped_byte(at);
        if (byte < 0) {
            out[used] = *at++;
        } else {
            out[used] = static_cast<char>(byte);
            at += 3;
        }
    }
    out[used] = '\0';
    return used;
}
