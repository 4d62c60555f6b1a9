// The log viewer: "/1002" searches the daemon's log a page at a time, "/1021" asks the details of
// one entry, "/1003" exports a search as a CSV download, "/1022" tells whether an export runs,
// "/1015" lists the main and sub types with their names in the user's language.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/device_files.h"
#include "core/unique_fd.h"
#include "frontend/cgic.h"
#include "frontend/request_state.h"
#include "modules/system/log_fields.h"
#include "modules/system/system_module.h"
#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb.h"
#include "platform/qvfs/qvfs.h"
#include "platform/qvtrans/qvtrans.h"

namespace nvr::system {

NVR_COMMON_CALLBACK(on_cgi_common_reply_text_cb)

namespace {

// The daemon writes exports only here; a path it names elsewhere is neither read nor removed.
constexpr std::string_view kExportFolder = "/tmp";
// Exists while an export runs.
constexpr const char* kExportMarkerFolder = "/tmp/log/";
constexpr const char* kExportMarker = "/tmp/log/log_web";

constexpr int kAllSubTypes = 10;
constexpr int kDetailWords = 128;
constexpr int kNameSize = 128;

// The language and the page of the request, handed to the reply callback on the receive thread.
struct PendingRequest {
    std::mutex mutex;
    char language[32] = "";
    int32_t page = 0;
    int32_t main_type = 0;
};
PendingRequest g_pending;

void forget_pending_request() {
    std::lock_guard<std::mutex> lock(g_pending.mutex);
    g_pending.language[0] = '\0';
    g_pending.page = 0;
    g_pending.main_type = 0;
}
NVR_RESET_AFTER_REQUEST(forget_pending_request);

void keep_request(const log_request& request) {
    std::lock_guard<std::mutex> lock(g_pending.mutex);
    std::snprintf(g_pending.language, sizeof g_pending.language, "%s", request.language);
    g_pending.page = request.page;
    g_pending.main_type = request.main_type;
}

std::string kept_language() {
    std::lock_guard<std::mutex> lock(g_pending.mutex);
    return g_pending.language;
}

int32_t kept_page() {
    std::lock_guard<std::mutex> lock(g_pending.mutex);
    return g_pending.page;
}

int32_t kept_main_type() {
    std::lock_guard<std::mutex> lock(g_pending.mutex);
    return g_pending.main_type;
}

// The translation index of a main type and its export file prefix.
struct MainType {
    int32_t value;
    int index;
    const char* prefix;
};
constexpr MainType kMainTypes[] = {
    {1, 1, "All"},         {2, 2, "Event"},      {4, 3, "Operation"},
    {8, 4, "Information"}, {32, 5, "Exception"}, {64, 6, "Debug"},
};
constexpr MainType kUnknownMainType{0, -1, "All"};

const MainType& main_type_of(int32_t value) {
    for (const MainType& type : kMainTypes) {
        if (type.value == value)
            return type;
    }
    return kUnknownMainType;
}

std::string translated(int64_t code) {
    char text[kNameSize];
    trans_get_value(static_cast<int>(code), text, sizeof text);
    return text;
}

// A local time text; false (and *seconds untouched) when the text does not have the form.
bool parse_local_time(const char* text, const char* format, int32_t* seconds) {
    char copy[32];
    std::snprintf(copy, sizeof copy, "%s", text);
    std::tm broken{};
    const char* end = strptime(copy, format, &broken);
    if (end == nullptr)
        return false;
    broken.tm_isdst = -1;
    *seconds = static_cast<int32_t>(std::mktime(&broken));
    return true;
}

std::string local_time_text(std::time_t seconds, const char* format) {
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, format, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The condition common to a search and an export; nothing when a time does not parse.
std::optional<log_search_condition> condition_of(const log_request& request,
                                                 const char* time_format) {
    log_search_condition condition{};
    if (!parse_local_time(request.start_time, time_format, &condition.start_time) ||
        !parse_local_time(request.end_time, time_format, &condition.end_time))
        return std::nullopt;
    condition.main_type = request.main_type;
    condition.sub_type_count = request.sub_types.count;
    std::memcpy(condition.sub_types, request.sub_types.values, sizeof condition.sub_types);
    condition.no_channel = request.no_channel;
    return condition;
}

// "chnMask": character i "1" sets bit i, for the first 64 characters.
uint64_t mask_of_text(const char* text) {
    uint64_t mask = 0;
    for (int i = 0; i < kMaxChannels && text[i] != '\0'; ++i) {
        if (text[i] == '1')
            mask |= uint64_t{1} << i;
    }
    return mask;
}

// An export of operations names its sub types by three group masks (each element minus 10; a
// missing element, or one of 10 or less, selects nothing of its group).
void expand_operation_groups(const log_sub_type_list& list, log_search_condition* condition) {
    constexpr int kGroupBase[3] = {101, 131, 200};
    constexpr int kGroupBits = 30;
    int count = 0;
    for (int g = 0; g < list.group_count && g < 3; ++g) {
        if (list.groups[g] <= kAllSubTypes)
            continue;
        uint32_t bits = static_cast<uint32_t>(list.groups[g] - kAllSubTypes);
        for (int i = 0; i < kGroupBits && count < kLogSearchSubTypes; ++i) {
            if (bits & (uint32_t{1} << i))
                condition->sub_types[count++] = kGroupBase[g] + i;
        }
    }
    std::memset(condition->sub_types + count, 0,
                sizeof(int64_t) * static_cast<std::size_t>(kLogSearchSubTypes - count));
    condition->sub_type_count = count;
}

// The client address as the viewer shows it: an IPv4-mapped address loses "::ffff:", a zone
// suffix after "%" goes.
std::string display_address(const char (&field)[46]) {
    std::string address = reply_text(field);
    if (address.rfind("::ffff:", 0) == 0 && address.find('.') != std::string::npos)
        return address.substr(7);
    return address.substr(0, address.find('%'));
}

uint32_t big_endian_word(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
}

void add_int(json_object* object, const char* key, int64_t value) {
    json_object_object_add(object, key, json_object_new_int64(value));
}
void add_text(json_object* object, const char* key, const std::string& text) {
    json_object_object_add(object, key, json_object_new_string(text.c_str()));
}

json_object* entry_object(int number, const cgi_log_info& entry) {
    json_object* object = json_object_new_object();
    add_int(object, "no", number);
    add_int(object, "mainTypeValue", entry.main_type);
    add_text(object, "mainType", translated(main_type_of(entry.main_type).index));
    add_int(object, "subTypeValue", entry.sub_type);
    add_text(object, "subType", translated(entry.sub_type));
    add_int(object, "pts", entry.time);
    add_text(object, "ptc", local_time_text(entry.time, "%4d-%02d-%02d %02d:%02d:%02d"));
    add_int(object, "parameterValue", entry.param_type);
    add_text(object, "parameter", translated(entry.param_type));
    add_int(object, "remote", entry.remote);
    add_int(object, "chanNo", entry.channel);
    add_int(object, "disk", log_channo_is_disk(entry.main_type, entry.sub_type));
    add_int(object, "size", entry.detail_size);
    add_text(
        object, "detail",
        std::string(reinterpret_cast<const char*>(entry.detail),
                    strnlen(reinterpret_cast<const char*>(entry.detail), sizeof entry.detail)));
    json_object* words = json_object_new_array();
    for (int i = 0; i < kDetailWords; ++i) {
        json_array_append(words, json_object_new_int64(big_endian_word(entry.detail + 4 * i)));
    }
    json_object_object_add(object, "detail2", words);
    add_text(object, "ip", display_address(entry.ip));
    add_text(object, "user", reply_text(entry.user));
    return object;
}

// ---- CSV --------------------------------------------------------------------------------------

// A cell a spreadsheet would run as a formula gets a leading apostrophe.
std::string defused(std::string text) {
    if (!text.empty() && std::strchr("=+-@\t\r", text[0]) != nullptr)
        text.insert(0, "'");
    return text;
}

std::string quoted(const std::string& text) {
    std::string cell = "\"";
    for (char c : text) {
        cell += c;
        if (c == '"')
            cell += '"';
    }
    return cell + "\"";
}

// A text cell: quoted only when it holds a separator, a quote or a line break, so ordinary rows
// keep their plain form.
std::string csv_cell(const std::string& text) {
    std::string cell = defused(text);
    return cell.find_first_of(",\"\r\n") == std::string::npos ? cell : quoted(cell);
}

std::string csv_row(int number, const cgi_log_info& entry, const char* detail_text) {
    std::string parameter = translated(entry.param_type);
    std::string detail = detail_text;
    std::string row = std::to_string(number) + ",";
    row += local_time_text(entry.time, "%4d-%02d-%02d %02d:%02d:%02d") + ",";
    row += csv_cell(translated(main_type_of(entry.main_type).index)) + ",";
    row += csv_cell(translated(entry.sub_type)) + ",";
    row += csv_cell(parameter.empty() ? "N/A" : parameter) + ",";
    row += csv_cell(reply_text(entry.user)) + ",";
    row += csv_cell(display_address(entry.ip)) + ",";
    row += std::to_string(entry.channel) + ",";
    row += quoted(defused(detail.empty() ? "N/A" : detail)) + ",";
    return row + "\r\n";
}

// The rows of the export file: an entry count, then per entry the entry and its detail text.
// The count is kept within what the file holds.
void write_export_rows(int fd, std::FILE* out) {
    struct stat info {};
    int32_t count = 0;
    if (fstat(fd, &info) != 0 || read(fd, &count, sizeof count) != sizeof count)
        return;
    constexpr off_t kRowBytes = sizeof(cgi_log_info) + kLogExportDetailSize;
    int rows = clamp_count(count, static_cast<int>((info.st_size - 4) / kRowBytes));
    cgi_log_info entry{};
    std::vector<char> detail(kLogExportDetailSize + 1, '\0');
    for (int i = 0; i < rows; ++i) {
        if (read(fd, &entry, sizeof entry) != sizeof entry ||
            read(fd, detail.data(), kLogExportDetailSize) != kLogExportDetailSize)
            return;
        std::string row = csv_row(i + 1, entry, detail.data());
        std::fwrite(row.data(), 1, row.size(), out);
    }
}

}  // namespace

json_object* log_fields::encode_sub_types(const void* field) {
    const auto* list = static_cast<const log_sub_type_list*>(field);
    json_object* array = json_object_new_array();
    for (int i = 0; i < list->count; ++i) {
        json_array_append(array, json_object_new_int64(list->values[i]));
    }
    return array;
}

// Refuses a list whose first element is 9 or less (or that has none).
int log_fields::decode_sub_types(json_object* member, void* field) {
    auto* list = static_cast<log_sub_type_list*>(field);
    json_object* array = json_as_array(member);
    std::size_t size = json_array_size(array);
    if (size == 0 || json_object_get_int(json_array_element(array, 0)) <= 9)
        return -1;
    list->count = static_cast<int32_t>(std::min<std::size_t>(size, kLogSearchSubTypes));
    for (int i = 0; i < list->count; ++i) {
        list->values[i] = json_object_get_int(json_array_element(array, i));
    }
    list->first = static_cast<int32_t>(list->values[0]);
    list->group_count = static_cast<int32_t>(std::min<std::size_t>(size, 3));
    for (int g = 0; g < list->group_count; ++g) {
        list->groups[g] = static_cast<int32_t>(list->values[g]);
    }
    return 0;
}

// "/1002": a search request → one page of entries (JSON). Bad JSON, a failed check or a time
// that does not parse: the JSON error response; so is a silent daemon.
int on_get_log_info(char* text) {
    std::optional<log_request> request = decode_checked<log_request>(text, log_fields::kSearch);
    std::optional<log_search_condition> condition;
    if (request)
        condition = condition_of(*request, "%Y-%m-%d %H:%M:%S");
    if (!condition) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    keep_request(*request);
    condition->page = request->page;
    condition->channel_mask = mask_of_text(request->channel_text);
    kSystemLink.ask_or_reply_error(log_search_msg{*condition}, kJsonResponse);
    return 0;
}

// Reply 8495: the page; a reply without a whole page answers "ERROR" (JSON header).
bool on_log_search_info_cb(int count, void* payload) {
    std::optional<log_search_page> page = reply_record<log_search_page>(count, payload, 0);
    if (!page) {
        cgi_writeback_webserver(kJsonResponse, "ERROR");
        return true;
    }
    trans_init(kept_language().c_str());
    JsonPtr answer(json_object_new_object());
    int entries = clamp_count(page->count, kLogEntriesPerPage);
    add_int(answer.get(), "count", page->total);
    add_int(answer.get(), "num", entries);
    add_int(answer.get(), "curPageNum", kept_page());
    json_object* log = json_object_new_array();
    for (int i = 0; i < entries; ++i) {
        json_array_append(log, entry_object(i, page->entries[i]));
    }
    json_object_object_add(answer.get(), "log", log);
    answer_json(answer.get());
    trans_deinit();
    return true;
}

// "/1021": one entry → the daemon's detail text; "CGI ERROR" when it does not answer. Bad JSON:
// no answer.
int on_get_log_details(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<cgi_log_info> entry =
        decode_checked<cgi_log_info>(request.get(), log_fields::kDetail);
    if (!entry)
        return 0;
    entry->sub_type = json_member_int(request.get(), "subTypeValue");
    json_object* words = json_array_member(request.get(), "detail2");
    std::size_t count = std::min<std::size_t>(json_array_size(words), kDetailWords);
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t word = static_cast<uint32_t>(json_object_get_int(json_array_element(words, i)));
        uint8_t* bytes = entry->detail + 4 * i;
        bytes[0] = static_cast<uint8_t>(word >> 24);
        bytes[1] = static_cast<uint8_t>(word >> 16);
        bytes[2] = static_cast<uint8_t>(word >> 8);
        bytes[3] = static_cast<uint8_t>(word);
    }
    kSystemLink.ask_or_reply_error(log_detail_msg{*entry}, kTextResponse);
    return 0;
}

// "/1003": an export request → the CSV download, written by the reply callback; the JSON error
// response when the daemon does not answer. A bad request: no answer. "/tmp/log/log_web" exists
// while the daemon works.
int on_download_logfile(char* text) {
    std::optional<log_request> request = decode_checked<log_request>(text, log_fields::kExport);
    if (!request)
        return 0;
    std::optional<log_search_condition> condition = condition_of(*request, "%Y-%m-%dT%H:%M:%S");
    if (!condition)
        return 0;
    if (request->main_type == kOpLogMainOperation && request->sub_types.first != kAllSubTypes)
        expand_operation_groups(request->sub_types, &*condition);
    condition->channel_mask = request->channel_mask;
    condition->page = 1;
    keep_request(*request);

    mkdir(nvr::device_path(kExportMarkerFolder).c_str(), 0755);
    std::string marker = nvr::device_path(kExportMarker);
    UniqueFile marker_file(std::fopen(marker.c_str(), "we"));
    kSystemLink.ask_or_reply_error(log_export_msg{*condition}, kJsonResponse);
    if (marker_file) {
        marker_file.reset();
        std::remove(marker.c_str());
    }
    return 0;
}

// Reply 8494: the download. The file the daemon names is read and removed only when it is a
// regular file directly inside "/tmp"; without one the download has the heading row alone.
bool on_log_web_export_info_cb(int count, void* payload) {
    std::optional<log_export_result> result = reply_record<log_export_result>(count, payload, 0);
    trans_init(kept_language().c_str());
    std::string now = local_time_text(std::time(nullptr), "%4d%02d%02d%02d%02d%02d");
    mac_conf_record mac{};
    read_mac_conf(kConfigDbPath, &mac);

    std::FILE* out = cgiOut != nullptr ? cgiOut : stdout;
    answer_attachment_header(std::string(main_type_of(kept_main_type()).prefix) + "_log_" +
                             reply_text(mac.mac) + "_" + now + ".csv");
    std::fputs("Number,Time,Main,Sub,Parameter,User,Ip,Channel,Log information,\r\n", out);
    if (result) {
        std::string path = reply_text(result->path);
        if (name_in_folder(path, kExportFolder)) {
            std::string file = nvr::device_path(path);
            UniqueFd fd(open_regular_file(file));
            if (fd.valid())
                write_export_rows(fd.get(), out);
            if (is_regular_file(file))
                unlink(file.c_str());
        }
    }
    std::fflush(out);
    trans_deinit();
    return true;
}

// "/1022": "OK" while an export runs, else "NO".
int on_check_download_log(char* text) {
    answer_text(access(nvr::device_path(kExportMarker).c_str(), F_OK) == 0 ? "OK" : "NO");
    return 0;
}

namespace {

struct SubTypeRun {
    int first;
    int last;
};

// The sub types of a main type after "all" (10), in the viewer's order.
std::vector<int> sub_types_of(int32_t main_type, bool oem_90) {
    auto runs = [](std::initializer_list<SubTypeRun> list, std::initializer_list<int> skipped) {
        std::vector<int> keys;
        for (const SubTypeRun& run : list) {
            for (int k = run.first; k <= run.last; ++k) {
                if (std::find(skipped.begin(), skipped.end(), k) == skipped.end())
                    keys.push_back(k);
            }
        }
        return keys;
    };
    switch (main_type) {
        case 2:
            return oem_90 ? runs({{11, 36}, {38, 41}, {37, 37}, {42, 44}}, {31, 32})
                          : runs({{11, 36}, {38, 41}, {37, 37}, {42, 44}}, {15, 16, 31, 32});
        case 4:
            return runs({{101, 144}, {200, 228}}, {});
        case 8:
            return runs({{500, 521}}, {507, 508, 509, 510});
        case 32:
            return runs({{400, 413}}, {408});
        case 64:
            return runs({{600, 603}}, {});
        default:
            return {};
    }
}

json_object* named_key(int key, int code) {
    char name[256];
    trans_get_value(code, name, sizeof name);
    json_object* object = json_object_new_object();
    json_object_object_add(object, "key", json_object_new_int(key));
    json_object_object_add(object, "name", json_object_new_string(name));
    return object;
}

}  // namespace

// "/1015": {"lan"} → the main types and, per main type, its sub types, with their names. Bad
// JSON: the JSON error response.
int on_get_log_type_list(char* text) {
    std::optional<log_fields::type_list_request> request =
        decode_checked<log_fields::type_list_request>(text, log_fields::kTypeList);
    if (!request) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    bool oem_90 = get_param_int(kConfigDbPath, "oem_type", 0) == 90;
    trans_init(request->language);
    JsonPtr answer(json_object_new_object());
    json_object* main_types = json_object_new_array();
    json_object* sub_types = json_object_new_array();
    for (const MainType& type : kMainTypes) {
        json_array_append(main_types, named_key(type.value, type.index));
        json_object* list = json_object_new_array();
        json_array_append(list, named_key(kAllSubTypes, kAllSubTypes));
        for (int key : sub_types_of(type.value, oem_90)) {
            json_array_append(list, named_key(key, key));
        }
        json_array_append(sub_types, list);
    }
    trans_deinit();
    json_object_object_add(answer.get(), "mainType", main_types);
    json_object_object_add(answer.get(), "subType", sub_types);
    answer_json(answer.get());
    return 0;
}

}  // namespace nvr::system
