// Response header writers and the HTML escaping writers, all writing to cgiOut.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "frontend/cgic.h"

namespace {

// Indexed by tm_wday and tm_mon, taken modulo 7 and 12 where used, so the index stays within the
// tables.
const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The UTC time `seconds_to_live` from now.
std::tm expiry_time(int seconds_to_live) {
    // A negative secondsToLive gives a time in the past.
    std::time_t when = std::time(nullptr) + seconds_to_live;
    std::tm utc{};
    if (gmtime_r(&when, &utc) == nullptr)
        utc = std::tm{};
    return utc;
}

const char* text_or_empty(const char* text) {
    return text ? text : "";
}

// Writes `data` with the bytes named in `escapes` replaced by their texts. 0, or cgiFormIO when
// a write fails.
struct Escape {
    char byte;
    const char* text;
};

template <size_t Count>
int write_escaped(const char* data, int length, const Escape (&escapes)[Count]) {
    // A null `data` writes nothing and reports success.
    for (int i = 0; data && i < length; ++i) {
        const char* replacement = nullptr;
        // Every entry is tried, so the last one matching a byte would win; bytes with no match are
        // written as they are.
        for (const Escape& escape : escapes) {
            if (data[i] == escape.byte)
                replacement = escape.text;
        }
        bool written = replacement ? fputs(replacement, cgiOut) >= 0
                                   : putc(static_cast<unsigned char>(data[i]), cgiOut) != EOF;
        // Stops at the first failed write, leaving the output cut at that point.
        if (!written)
            return cgiFormIO;
    }
    return cgiFormSuccess;
}

constexpr Escape kHtmlEscapes[] = {{'<', "&lt;"}, {'&', "&amp;"}, {'>', "&gt;"}};
// Only the double quote is escaped, for values written inside double-quoted attributes.
constexpr Escape kValueEscapes[] = {{'"', "&#34;"}};

int text_length(const char* text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

}  // namespace

void cgiHeaderCookieSetString(const char* name, const char* value, int secondsToLive,
                              const char* path, const char* domain) {
    std::tm expiry = expiry_time(secondsToLive);
    // Null name, value, domain or path print as empty texts; the value is written without
    // escaping. Each cookie header ends with a single CRLF, so cookies must be written before a
    // header writer that ends the block.
    fprintf(cgiOut,
            "Set-Cookie: %s=%s; domain=%s; expires=%s, %02d-%s-%04d %02d:%02d:%02d GMT; "
            "path=%s\r\n",
            text_or_empty(name), text_or_empty(value), text_or_empty(domain),
            days[expiry.tm_wday % 7], expiry.tm_mday, months[expiry.tm_mon % 12],
            expiry.tm_year + 1900, expiry.tm_hour, expiry.tm_min, expiry.tm_sec,
            text_or_empty(path));
}

void cgiHeaderCookieSetInteger(const char* name, int value, int secondsToLive, const char* path,
                               const char* domain) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    cgiHeaderCookieSetString(name, text, secondsToLive, path, domain);
}

void cgiHeaderLocation(const char* redirectUrl) {
    // This writer, like the status and content-type writers, adds a blank line that ends the
    // header block, so it must come last.
    fprintf(cgiOut, "Location: %s\r\n\r\n", text_or_empty(redirectUrl));
}

void cgiHeaderStatus(int status, const char* statusMessage) {
    fprintf(cgiOut, "Status: %d %s\r\n\r\n", status, text_or_empty(statusMessage));
}

void cgiHeaderContentType(const char* mimeType) {
    fprintf(cgiOut, "Content-type: %s\r\n\r\n", text_or_empty(mimeType));
}

int cgiHtmlEscapeData(const char* data, int len) {
    return write_escaped(data, len, kHtmlEscapes);
}

int cgiHtmlEscape(const char* s) {
    return cgiHtmlEscapeData(s, text_length(s));
}

int cgiValueEscapeData(const char* data, int len) {
    return write_escaped(data, len, kValueEscapes);
}

int cgiValueEscape(const char* s) {
    return cgiValueEscapeData(s, text_length(s));
}
