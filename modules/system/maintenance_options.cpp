// Maintenance options ("/vb.htm"): the query names options such as setlang=1 or oemclean,
// looked up in HttpOptionTable through the hash table cmd_hash and run in order. Every answer
// is plain text; each option that answers writes its own header.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "modules/system/system_module.h"
#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::system {

namespace {

constexpr std::size_t kArgCountScan = 255;    // "=" are counted in this many characters
constexpr std::size_t kOptionTextLimit = 64;  // the options must lie within these characters
constexpr std::size_t kMaxOptions = 64;

// One option of the query.
struct HttpOptionSlot {
    char name[64];
    char value[64];
};
static_assert(sizeof(HttpOptionSlot) == 128);

struct HttpOption {
    const char* name;
    void (*run)(const HttpOptionSlot& option);
};

// Stores a text parameter, adding the key when it is missing.
void store_param_text(const char* key, const char* value) {
    if (check_param_key(kConfigDbPath, key) != 0) {
        add_param_value(kConfigDbPath, key, value);
    } else {
        set_param_value(kConfigDbPath, key, value);
    }
}

// ---- Files for oemclean: C library only, never a shell ----

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirClose>;

// A missing source leaves the target as it was.
void copy_file(const std::string& from, const std::string& to) {
    FilePtr source(std::fopen(from.c_str(), "rb"));
    if (!source)
        return;
    FilePtr target(std::fopen(to.c_str(), "wb"));
    if (!target)
        return;
    std::array<char, 8192> buffer;
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), source.get())) > 0) {
        if (std::fwrite(buffer.data(), 1, got, target.get()) != got)
            return;
    }
}

// Deletes what "rm folder/*" would: every entry but folders and names starting with ".". False,
// with nothing deleted, when the folder cannot be read to its end: a read error is not the end
// of the folder. A missing folder has nothing to delete.
bool delete_files_in(const std::string& folder) {
    DirPtr dir(opendir(folder.c_str()));
    if (!dir)
        return errno == ENOENT;
    std::vector<std::string> doomed;
    for (errno = 0; const dirent* entry = readdir(dir.get()); errno = 0) {
        if (entry->d_name[0] == '.')
            continue;
        std::string path = folder + "/" + entry->d_name;
        struct stat info;
        if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
            doomed.push_back(path);
    }
    if (errno != 0)
        return false;
    for (const std::string& path : doomed) unlink(path.c_str());
    return true;
}

// Creates the file when missing and sets its times to now.
void touch_file(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY, 0644);
    if (fd < 0)
        return;
    futimens(fd, nullptr);
    close(fd);
}

void unpack_web_pages() {
    std::string archive = nvr::device_path("/opt/app/www/web.tar.gz");
    std::string folder = nvr::device_path("/opt/app/www");
    const char* const argv[] = {"tar", "-zxf", archive.c_str(), "-C", folder.c_str(), nullptr};
    run_program(argv);
}

// ---- The options ----

void setlang(const HttpOptionSlot& option) {
    kSystemLink.tell(web_language_msg{std::atoi(option.value)});
    answer_text("OK");
}

void setdefault(const HttpOptionSlot&) {}

void decode(const HttpOptionSlot& option) {
    store_param_text("decode", option.value);
    answer_text("OK");
}

void hotplug(const HttpOptionSlot& option) {
    store_param_text("hdmihotplug", option.value);
    answer_text("OK");
}

// Back to the factory look: the saved logo and interface resources, the web pages unpacked
// again, markers that have the next start erase the network and user settings, OEM type 0.
// When the saved files cannot be deleted the clean stops there with "ERROR", before the
// markers, so that it can be run again.
void oemclean(const HttpOptionSlot&) {
    const std::string saved = nvr::device_path("/mnt/nand2");
    const std::string bin = nvr::device_path("/opt/app/bin");
    const std::string app = nvr::device_path("/mnt/nand/app");
    copy_file(saved + "/logo.jpg_bk", bin + "/logo.jpg");
    copy_file(saved + "/gui.rcc_bk", bin + "/gui.rcc");
    if (!delete_files_in(saved)) {
        answer_text("ERROR");
        return;
    }
    unpack_web_pages();
    touch_file(app + "/eraseip");
    touch_file(app + "/eraseuser");
    set_param_int(kConfigDbPath, "oem_type", 0);
    touch_file(app + "/eraseall");
    sync();
    answer_text("OK");
}

void softversion(const HttpOptionSlot&) {
    char version[256];
    get_param_value(kConfigDbPath, "software_version", version, sizeof version, "7x.7.0.9");
    answer_text(version);
}

constexpr HttpOption HttpOptionTable[] = {
    {"setlang", setlang}, {"setdefault", setdefault}, {"decode", decode},
    {"hotplug", hotplug}, {"oemclean", oemclean},     {"softversion", softversion},
};

// Names that run as an option of their own, with the value "1", when they are the whole query.
// "zelta" and "debug" have no table entry and answer "ERROR".
constexpr std::array<const char*, 4> HTTP_OPTION_NO_ARG{"oemclean", "zelta", "debug",
                                                        "softversion"};

// ---- cmd_hash ----

uint32_t hash_cal_value(std::string_view name) {
    uint32_t h = 0;
    for (unsigned char byte : name) h = h * 37 + byte;
    return h;
}

// 64 buckets over HttpOptionTable; entries are pushed at the head of their bucket in table
// order, so a later entry is found first within a bucket.
class CmdHash {
  public:
    CmdHash() {
        for (std::size_t i = 0; i < std::size(HttpOptionTable); ++i) {
            hash_insert_entry(HttpOptionTable[i], entries_[i]);
        }
    }

    const HttpOption* http_option_search(std::string_view name) const {
        for (const Entry* entry = buckets_[bucket_of(name)]; entry; entry = entry->next) {
            if (name == entry->option->name)
                return entry->option;
        }
        return nullptr;
    }

  private:
    struct Entry {
        const HttpOption* option = nullptr;
        Entry* next = nullptr;
    };

    static std::size_t bucket_of(std::string_view name) { return hash_cal_value(name) & 63; }

    void hash_insert_entry(const HttpOption& option, Entry& entry) {
        Entry*& head = buckets_[bucket_of(option.name)];
        entry.option = &option;
        entry.next = head;
        head = &entry;
    }

    std::array<Entry*, 64> buckets_{};
    std::array<Entry, std::size(HttpOptionTable)> entries_{};
};

bool is_httpoption_no_arg(std::string_view text) {
    for (const char* name : HTTP_OPTION_NO_ARG) {
        if (text == name)
            return true;
    }
    return false;
}

std::size_t get_httpoption_argnum(std::string_view text) {
    std::string_view scanned = text.substr(0, kArgCountScan);
    return static_cast<std::size_t>(std::count(scanned.begin(), scanned.end(), '='));
}

// Splits the text into count options: a name runs to the next "=", a value to the next "&".
// Fails when the text ends before every option has its "=", or when the split would use a
// character beyond the 64th.
std::optional<std::vector<HttpOptionSlot>> ui_decodeing(std::string_view text, std::size_t count) {
    if (count > kMaxOptions)
        return std::nullopt;
    std::vector<HttpOptionSlot> options(count, HttpOptionSlot{});
    std::size_t pos = 0;
    for (HttpOptionSlot& option : options) {
        for (std::size_t n = 0;; ++n, ++pos) {
            if (pos >= text.size() || pos >= kOptionTextLimit)
                return std::nullopt;
            if (text[pos] == '=')
                break;
            option.name[n] = text[pos];
        }
        ++pos;
        for (std::size_t n = 0; pos < text.size() && text[pos] != '&'; ++n, ++pos) {
            if (pos >= kOptionTextLimit)
                return std::nullopt;
            option.value[n] = text[pos];
        }
        if (pos < text.size())
            ++pos;  // the "&"
    }
    return options;
}

HttpOptionSlot no_arg_option(std::string_view name) {
    HttpOptionSlot option{};
    std::snprintf(option.name, sizeof option.name, "%.*s", static_cast<int>(name.size()),
                  name.data());
    option.value[0] = '1';
    return option;
}

}  // namespace

// "/vb.htm": the query's options run in order, each answering for itself. An unknown name
// answers "ERROR" and stops (earlier options keep their effect); a query that does not split
// answers "PARAM ERROR".
int on_vb_option(char* text) {
    if (!text) {
        answer_text("ERROR");
        return 0;
    }
    std::string_view query(text);
    const CmdHash cmd_hash;
    std::vector<HttpOptionSlot> options;
    if (is_httpoption_no_arg(query)) {
        options.push_back(no_arg_option(query));
    } else {
        std::size_t count = get_httpoption_argnum(query);
        std::optional<std::vector<HttpOptionSlot>> split;
        if (count > 0)
            split = ui_decodeing(query, count);
        if (!split) {
            answer_text("PARAM ERROR");
            return 0;
        }
        options = std::move(*split);
    }
    for (const HttpOptionSlot& option : options) {
        const HttpOption* found = cmd_hash.http_option_search(option.name);
        if (!found) {
            answer_text("ERROR");
            break;
        }
        found->run(option);
    }
    return 0;
}

}  // namespace nvr::system
