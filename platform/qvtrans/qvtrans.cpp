/*
 * Keeps one language's texts for log codes in a map guarded by a mutex. trans_init fills the map
 * with the built-in English table and lays the language's file over it. trans_get_value copies one
 * text out, and trans_deinit empties the map. Language names are checked before they become part
 * of the file path. Each function that touches the map holds the mutex while doing so.
 */
#include "platform/qvtrans/qvtrans.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/devroot/device_root.h"

namespace {

// Longest language name accepted, in characters.
constexpr std::size_t kMaxLanguageName = 31;

struct BuiltinText {
    int code;
    const char* text;
};

// English names of the main types (by translation index), of "all sub types" and of the codes
// the recorder's own pages log.
constexpr BuiltinText kEnglish[] = {
    {1, "All"},
    {2, "Event"},
    {3, "Operation"},
    {4, "Information"},
    {5, "Exception"},
    {6, "Debug"},
    {10, "All"},
    {200, "Restart"},
    {201, "Login"},
    {202, "General settings"},
    {203, "Upgrade"},
    {204, "Settings changed"},
    {205, "Stream action"},
    {206, "PTZ control"},
    {207, "Disk format"},
    {208, "Live view"},
    {209, "Playback"},
    {210, "Add camera"},
    {211, "Delete camera"},
    {212, "Camera changed"},
    {213, "Export configuration"},
    {214, "Import configuration"},
    {215, "Factory restore"},
    {217, "Live image"},
    {219, "Add network disk"},
    {220, "Remove network disk"},
    {221, "Network disk changed"},
    {224, "Remove disk"},
    {225, "Time set"},
    {227, "Server user action"},
    {406, "IP conflict"},
    {900, "System"},
    {901, "Camera add"},
    {902, "Camera delete"},
    {903, "Camera"},
    {904, "PTZ"},
    {905, "Record mode"},
    {906, "Record parameters"},
    {907, "Record schedule"},
    {908, "Video loss"},
    {909, "Motion"},
    {910, "Alarm input"},
    {911, "Alarm output"},
    {913, "General settings"},
    {914, "Network"},
    {915, "PPPoE"},
    {916, "DDNS"},
    {917, "E-mail"},
    {918, "Ports"},
    {919, "Disk"},
    {920, "Holidays"},
    {921, "User added"},
    {922, "User deleted"},
    {923, "Camera I/O"},
    {924, "Audio alarm"},
    {925, "Audio files"},
};

// Guards g_texts; load_builtin and load_file expect the caller to hold it.
std::mutex g_mutex;
std::map<int, std::string> g_texts;

void load_builtin() {
    // Clearing first drops the texts of a language loaded by an earlier trans_init.
    g_texts.clear();
    for (const BuiltinText& entry : kEnglish) {
        g_texts[entry.code] = entry.text;
    }
}

// Reads "<code>=<text>" lines over the table; false when the file cannot be opened.
bool load_file(const std::string& path) {
    // The "e" in the mode opens the file close-on-exec.
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr)
        return false;
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // Line endings are cut so they do not become part of the text.
        line[std::strcspn(line, "\r\n")] = '\0';
        char* end = nullptr;
        long code = std::strtol(line, &end, 10);
        // A line needs digits right before "=": "201=Login" stores "Login" under 201, while "x=1"
        // and "201 Login" are skipped, as are codes outside -1..1000000.
        if (end == line || *end != '=' || code < -1 || code > 1000000)
            continue;
        // A later line for the same code replaces an earlier one and the built-in text.
        g_texts[static_cast<int>(code)] = end + 1;
    }
    std::fclose(file);
    return true;
}

}  // namespace

bool trans_language_name_ok(const char* language) {
    if (language == nullptr || *language == '\0')
        return false;
    std::size_t length = std::strlen(language);
    if (length > kMaxLanguageName)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        char c = language[i];
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

int trans_init(const char* language) {
    std::lock_guard<std::mutex> lock(g_mutex);
    load_builtin();
    // A refused name (null, empty, too long, or holding any other character such as "/") falls
    // back to the default language's file.
    const char* name = trans_language_name_ok(language) ? language : kDefaultLanguage;
    std::string path = nvr::device_path(std::string("/opt/app/www/webfile/trans/") + name + ".txt");
    // When the file is missing the built-in table stays loaded, so lookups still work.
    return load_file(path) ? 0 : 1;
}

int trans_get_value(int code, char* out, int size) {
    if (out == nullptr || size <= 0)
        return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto found = g_texts.find(code);
    // Code -1 is never answered, even when a file line stored a text for it.
    if (code == -1 || found == g_texts.end()) {
        out[0] = '\0';
        return -1;
    }
    // snprintf cuts a long text to size - 1 bytes and terminates it.
    std::snprintf(out, static_cast<std::size_t>(size), "%s", found->second.c_str());
    return 0;
}

void trans_deinit() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // After this every lookup fails until trans_init runs again.
    g_texts.clear();
}
