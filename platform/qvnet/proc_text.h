// Reading the kernel's text files ("/proc/net/dev", "/proc/net/route", "/proc/net/tcp"...):
// the whole text, its lines and its blank-separated words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvnet {

// The text of a kernel file, at most 64 KiB; false when it cannot be read.
bool read_proc_text(const char* path, std::string* text);
// The next line of the text (without its line feed), taken off the text; false at its end.
bool next_line(std::string_view* text, std::string_view* line);
// The next word (separated by blanks, tabs, carriage returns or line feeds), taken off the text;
// empty at its end.
std::string_view next_word(std::string_view* text);
// The word as an unsigned number of the base (0: C notation); false unless all of it is one.
bool parse_unsigned(std::string_view word, int base, uint64_t* value);

}  // namespace qvnet
