// Cookies of the request, read from the raw "HTTP_COOKIE" text: items "name=value" separated by
// ";", white space after each ";" skipped.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "frontend/cgi_multipart.h"
#include "frontend/cgic.h"

namespace {

constexpr int kCookieIntegerTextSize = 256;

// One item of the cookie text: the name runs up to "=" (or to the item's end when it has
// none); the value runs from after "=" to the next ";".
struct CookieItem {
    const char* name;
    size_t name_length;
    const char* value;  // null when the item has no "="
    size_t value_length;
};

// Reads the item at `p` and returns the position after it (past its ";"), or null at the end.
const char* next_cookie_item(const char* p, CookieItem& item) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '\0')
        return nullptr;
    item.name = p;
    while (*p && *p != '=' && *p != ';') ++p;
    item.name_length = static_cast<size_t>(p - item.name);
    item.value = nullptr;
    item.value_length = 0;
    if (*p == '=') {
        item.value = ++p;
        while (*p && *p != ';') ++p;
        item.value_length = static_cast<size_t>(p - item.value);
    }
    return *p == ';' ? p + 1 : p;
}

const char* cookie_text() {
    return cgiCookie ? cgiCookie : "";
}

bool find_cookie(const char* name, CookieItem& found) {
    size_t wanted = std::strlen(name);
    CookieItem item{};
    for (const char* p = cookie_text(); (p = next_cookie_item(p, item)) != nullptr;) {
        if (item.value && item.name_length == wanted &&
            std::strncmp(item.name, name, wanted) == 0) {
            found = item;
            return true;
        }
    }
    return false;
}

}  // namespace

int cgiCookieString(const char* name, char* out, int size) {
    CookieItem item{};
    if (name == nullptr || !find_cookie(name, item)) {
        if (out && size > 0)
            out[0] = '\0';
        return cgiFormNotFound;
    }
    if (out == nullptr || size <= 0)
        return item.value_length ? cgiFormTruncated : cgiFormSuccess;
    size_t room = static_cast<size_t>(size) - 1;
    size_t kept = item.value_length < room ? item.value_length : room;
    std::memcpy(out, item.value, kept);
    out[kept] = '\0';
    return kept < item.value_length ? cgiFormTruncated : cgiFormSuccess;
}

int cgiCookieInteger(const char* name, int* result, int defaultV) {
    char text[kCookieIntegerTextSize];
    int code = cgiCookieString(name, text, sizeof text);
    *result = code == cgiFormSuccess ? std::atoi(text) : defaultV;
    return code;
}

int cgiCookies(char*** out) {
    *out = nullptr;
    size_t count = 0;
    CookieItem item{};
    for (const char* p = cookie_text(); (p = next_cookie_item(p, item)) != nullptr;)
        count += item.value && item.name_length > 0;
    auto** names = static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
    if (names == nullptr)
        return cgiFormMemory;
    size_t stored = 0;
    for (const char* p = cookie_text(); (p = next_cookie_item(p, item)) != nullptr;) {
        if (!item.value || item.name_length == 0)
            continue;
        names[stored] = nvr::cgi::copy_bytes(item.name, item.name_length);
        if (names[stored++] == nullptr) {
            cgiStringArrayFree(names);
            return cgiFormMemory;
        }
    }
    *out = names;
    return cgiFormSuccess;
}
