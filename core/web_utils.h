// Small text and file helpers of the pages: a section of a URL-like text, a whole file read
// into memory or written from it.
#pragma once

#include <cstddef>
#include <memory>

// Copies what follows the first occurrence of `pattern` in `text`, up to the next "?" or the
// end, at most size - 1 characters, into destination. -1 for a null or empty text or pattern, a
// null destination, size <= 0, or no occurrence.
int get_section_info(const char* text, const char* pattern, char* destination, int size);

// The whole regular file at path, with a NUL after its last byte (so it can be read as text),
// and its length; null and length 0 when it cannot be read or is not a regular file.
std::unique_ptr<char[]> qv_get_file_data(const char* path, std::size_t* length);

// Writes data[0..length) as the file's whole content (created or truncated): 0 when every byte
// was written, -1 when it cannot be opened or the write falls short.
int qv_wirte_file_data(const char* path, const void* data, std::size_t length);
