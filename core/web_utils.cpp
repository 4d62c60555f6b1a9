/*
 * Copies a section of a URL-like text, and reads or writes a whole file; FilePtr closes the file
 * on every early return.
 */
#include "core/web_utils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

}  // namespace

int get_section_info(const char* text, const char* pattern, char* destination, int size) {
    if (text == nullptr || pattern == nullptr || destination == nullptr || text[0] == '\0' ||
        pattern[0] == '\0' || size <= 0)
        return -1;
    const char* found = std::strstr(text, pattern);
    if (found == nullptr)
        return -1;
    const char* section = found + std::strlen(pattern);
    std::size_t length = std::strcspn(section, "?");
    // Example: text "a?ch=12?b" with pattern "ch=" gives "12". A size of 1 gives "" and still
    // returns 0.
    length = std::min(length, static_cast<std::size_t>(size) - 1);
    std::memcpy(destination, section, length);
    destination[length] = '\0';
    return 0;
}

std::unique_ptr<char[]> qv_get_file_data(const char* path, std::size_t* length) {
    // length is zeroed first, so every failure path below reports 0.
    if (length != nullptr)
        *length = 0;
    if (path == nullptr || length == nullptr)
        return nullptr;
    FilePtr file(std::fopen(path, "r"));
    struct stat info {};
    // fstat runs on the opened stream itself. The regular-file check refuses directories and
    // devices, whose st_size is not a content length.
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    auto size = static_cast<std::size_t>(info.st_size);
    // One byte more than the file holds, for the terminating NUL. A short read returns nothing.
    std::unique_ptr<char[]> data(new (std::nothrow) char[size + 1]);
    if (!data || std::fread(data.get(), 1, size, file.get()) != size)
        return nullptr;
    data[size] = '\0';
    *length = size;
    return data;
}

int qv_wirte_file_data(const char* path, const void* data, std::size_t length) {
    if (path == nullptr || (data == nullptr && length > 0))
        return -1;
    FilePtr file(std::fopen(path, "w"));
    if (!file)
        return -1;
    if (length > 0 && std::fwrite(data, 1, length, file.get()) != length)
        return -1;
    // release hands the stream to fclose so it is not closed twice. Checking fclose catches a
    // failure to flush buffered data.
    return std::fclose(file.release()) == 0 ? 0 : -1;
}
