/*
 * Builds bounded request text. strrpl copies a string while replacing every occurrence of one
 * substring. The upload helpers turn a client file name into the name and path an upload is stored
 * under. upload_base_name strips directories, then upload_safe_name cleans the result or falls
 * back to upload_fallback_name. upload_unique_pattern gives a mkstemps pattern on the same
 * "upload_<now>" stem, and upload_target_path puts the chosen name in the temporary file's folder.
 */
#include "frontend/request_text.h"

#include <cstdio>
#include <cstring>

namespace {

// Appends n bytes to dst[len..] within dst_size (keeping room for the NUL); returns the new
// length.
size_t append_cut(char* dst, size_t dst_size, size_t len, const char* src, size_t n) {
    // Callers keep len at most dst_size - 1, so room is what is left before the NUL slot; n is cut
    // to it and the caller writes the NUL.
    size_t room = dst_size - 1 - len;
    if (n > room)
        n = room;
    std::memcpy(dst + len, src, n);
    return len + n;
}

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

size_t strrpl(char* dst, size_t dst_size, const char* src, const char* from, const char* to) {
    if (!dst || dst_size == 0)
        return 0;
    size_t len = 0;
    size_t from_len = std::strlen(from);
    size_t to_len = std::strlen(to);
    // Copying stops once the buffer is full. Example: src "a-b-c", from "-", to "--", dst_size 6
    // gives "a--b-" (length 5), with the second "--" cut to one byte.
    while (*src && len < dst_size - 1) {
        // An empty `from` matches nothing, so src is copied unchanged.
        const char* hit = from_len ? std::strstr(src, from) : nullptr;
        if (!hit) {
            len = append_cut(dst, dst_size, len, src, std::strlen(src));
            break;
        }
        len = append_cut(dst, dst_size, len, src, static_cast<size_t>(hit - src));
        len = append_cut(dst, dst_size, len, to, to_len);
        // Scanning resumes in src after the match, so text that came from `to` is never searched.
        src = hit + from_len;
    }
    dst[len] = '\0';
    return len;
}

bool is_special_upload_id(const char* id) {
    return std::strcmp(id, "/1010") == 0 || std::strcmp(id, "/6082") == 0 ||
           std::strcmp(id, "/2079") == 0;
}

void upload_base_name(const char* client_name, char* out, size_t out_size) {
    const char* base = client_name;
    // Keeps what follows the last separator: "C:\pics\a.jpg" gives "a.jpg". A name ending in a
    // separator gives "", which upload_safe_name then replaces.
    for (const char* p = client_name; *p; p++) {
        if (is_separator(*p))
            base = p + 1;
    }
    std::snprintf(out, out_size, "%s", base);
}

namespace {

bool copy_safe_bytes(const char* base_name, char* out, size_t out_size) {
    size_t len = std::strlen(base_name);
    // Checking the length first means the copy below cannot run past out.
    if (len == 0 || len >= kUploadNameSize || len >= out_size)
        return false;
    if (std::strstr(base_name, ".."))
        return false;
    size_t kept = 0;
    for (const char* p = base_name; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        // c is unsigned, so bytes 0x80 and up pass unchanged.
        if (c < 0x20 || is_separator(*p))
            continue;
        out[kept++] = *p;
    }
    out[kept] = '\0';
    // Dropping control bytes can make ".." anew ("." 0x01 "."); "." names the folder itself.
    return kept > 0 && std::strcmp(out, ".") != 0 && !std::strstr(out, "..");
}

}  // namespace

namespace {

// The base name's extension (from its last "." on) when it has one of at most 31 characters,
// else "".
const char* kept_extension(const char* base_name) {
    // Only the last dot counts, so "a.tar.gz" keeps ".gz"; the limit of 31 includes the dot.
    const char* ext = std::strrchr(base_name, '.');
    return ext && std::strlen(ext) <= 31 ? ext : "";
}

}  // namespace

void upload_safe_name(const char* base_name, long now, char* out, size_t out_size) {
    if (!copy_safe_bytes(base_name, out, out_size))
        upload_fallback_name(base_name, now, out, out_size);
}

void upload_fallback_name(const char* base_name, long now, char* out, size_t out_size) {
    std::snprintf(out, out_size, "upload_%ld%s", now, kept_extension(base_name));
}

int upload_unique_pattern(const char* base_name, long now, char* out, size_t out_size) {
    const char* ext = kept_extension(base_name);
    std::snprintf(out, out_size, "upload_%ld_XXXXXX%s", now, ext);
    // The extension's length is the suffix length mkstemps takes, so the six "X" sit right before
    // it. Example: base "cam.jpg" and now 42 give "upload_42_XXXXXX.jpg" and 4.
    return static_cast<int>(std::strlen(ext));
}

bool upload_query_param(const char* query, char* out, size_t out_size) {
    // "param:" is found anywhere in the query, not only at a key's start, and the 6 skips its
    // length. Example: "a=1&param:xyz&b=2" gives "xyz".
    const char* start = std::strstr(query, "param:");
    if (!start)
        return false;
    start += 6;
    size_t n = std::strcspn(start, "&");
    size_t len = append_cut(out, out_size, 0, start, n);
    out[len] = '\0';
    return true;
}

bool upload_target_path(const char* temp_path, const char* safe_name, char* out, size_t out_size) {
    const char* slash = std::strrchr(temp_path, '/');
    if (!slash)
        return false;
    // dir_len keeps the slash. Example: "/tmp/t1" with "a.jpg" gives "/tmp/a.jpg".
    int dir_len = static_cast<int>(slash - temp_path + 1);
    std::snprintf(out, out_size, "%.*s%s", dir_len, temp_path, safe_name);
    return true;
}
