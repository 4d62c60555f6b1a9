/*
 * Helpers for the kernel's text files. read_proc_text loads a whole file into a string. next_line
 * and next_word then take one line or one blank-separated word off the front of a string_view on
 * each call, and parse_unsigned turns a word into a number. The views point into the string that
 * was read, so that string must outlive them.
 */
#include "platform/qvnet/proc_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace qvnet {

namespace {

constexpr std::size_t kProcTextLimit = 65536;
constexpr std::string_view kBlanks = " \t\r\n";

}  // namespace

bool read_proc_text(const char* path, std::string* text) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    text->clear();
    char buffer[4096];
    bool complete = true;
    // Reading goes on until end of file or an error, as long as fewer than kProcTextLimit bytes
    // are held; a longer file comes back cut.
    while (text->size() < kProcTextLimit) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other error ends the loop and gives false, keeping
        // what was read so far.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            complete = false;
        if (got <= 0)
            break;
        text->append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return complete;
}

bool next_line(std::string_view* text, std::string_view* line) {
    if (text->empty())
        return false;
    std::size_t end = text->find('\n');
    *line = text->substr(0, end);
    // Without a line feed the rest of the text is the last line: "a\nb" gives "a", then "b", then
    // false.
    text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
    return true;
}

std::string_view next_word(std::string_view* text) {
    std::size_t start = text->find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        *text = {};
        return {};
    }
    text->remove_prefix(start);
    // For the last word find_first_of gives npos, which min turns into the text's size.
    std::size_t end = std::min(text->find_first_of(kBlanks), text->size());
    std::string_view word = text->substr(0, end);
    text->remove_prefix(end);
    return word;
}

bool parse_unsigned(std::string_view word, int base, uint64_t* value) {
    // strtoull would accept a sign and negate "-1" into the largest value, so signs are refused
    // here; the copy below gives strtoull a NUL-terminated text.
    if (word.empty() || word.size() > 40 || word.front() == '-' || word.front() == '+')
        return false;
    std::string text(word);
    char* end = nullptr;
    errno = 0;
    unsigned long long parsed = std::strtoull(text.c_str(), &end, base);
    if (errno != 0 || *end != '\0')
        return false;
    *value = parsed;
    return true;
}

}  // namespace qvnet
