/*
 * Appends one timestamped debug line to the log file under the device root on each call, opening
 * and closing the file every time. The caller's printf-style message is formatted first, then
 * wrapped with the local time, the source location and the function name. It returns -1 if the
 * entry cannot be formatted or the file cannot be opened, and 0 otherwise.
 */
#include "platform/debuglog/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "platform/devroot/device_root.h"

namespace {

// Room for "YYYY-MM-DD HH:MM:SS", which is 19 characters, plus the terminator.
constexpr size_t kTimeSize = 20;
constexpr size_t kTextSize = 2048;

// Texts are cut to their buffers on purpose: the results are only checked for errors.
void format_local_time(char (&text)[kTimeSize]) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    int written =
        std::snprintf(text, sizeof(text), "%4d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    if (written < 0)
        text[0] = '\0';
}

const char* or_empty(const char* text) {
    return text ? text : "";
}

}  // namespace

int cgi_log(const char* file, int line, const char* function, const char* format, ...) {
    char time_text[kTimeSize];
    format_local_time(time_text);

    // Starts empty so that a null format still logs the time and location, with an empty message.
    char message[kTextSize] = "";
    if (format != nullptr) {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(message, sizeof(message), format, arguments);
        va_end(arguments);
    }
    char entry[kTextSize];
    int written = std::snprintf(entry, sizeof(entry), "[varko debug] %s  %s:%d in %s: %s\n",
                                time_text, or_empty(file), line, or_empty(function), message);
    if (written < 0)
        return -1;

    // Opened for appending on every call, so each entry goes to the end even when other processes
    // write to the same file.
    std::FILE* log = std::fopen(nvr::device_path("/mnt/nand/cgi_log.txt").c_str(), "a+");
    if (log == nullptr)
        return -1;
    std::fputs(entry, log);
    std::fflush(log);
    std::fclose(log);
    return 0;
}
