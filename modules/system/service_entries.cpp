// Service entries of the maintenance page: the language fragments of the web pages, the
// factory customisation package, bulk camera addressing for production and the address access
// filter.
#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "core/device_files.h"
#include "core/device_sizes.h"
#include "core/host.h"
#include "core/web_utils.h"
#include "modules/system/maintenance_fields.h"
#include "modules/system/system_module.h"
#include "platform/devroot/device_root.h"
#include "platform/qvcrypto/qv_crypto.h"
#include "platform/qvdb/qvdb.h"
#include "platform/qvstd/qvstd.h"

namespace nvr::system {

namespace {

// ---- Language fragments ----

constexpr const char* kLanguageFolder = "/opt/app/www/webfile/json/";
constexpr std::size_t kLanguageLineSize = 1024;  // lines of up to 1023 characters
constexpr std::size_t kFragmentLimit = 307200;
constexpr std::size_t kQueryValueSize = 64;

// The value after `key` up to the next "&"; nothing when no "&" follows it (or it is too long).
std::optional<std::string> query_value(std::string_view query, std::string_view key) {
    std::size_t at = query.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = query.substr(at + key.size());
    std::size_t end = rest.find('&');
    if (end == std::string_view::npos || end >= kQueryValueSize)
        return std::nullopt;
    return std::string(rest.substr(0, end));
}

// A language names a file of the language folder: letters, digits, "-" and "_" only.
bool is_language_name(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// The lines between the one holding `start` and the one holding `end`, in braces; "" when no
// line holds `start`. At most kFragmentLimit bytes.
std::string language_fragment(std::FILE* file, const std::string& start, const std::string& end) {
    std::string fragment;
    bool inside = false;
    char line[kLanguageLineSize];
    auto append = [&](std::string_view text) {
        fragment.append(text.substr(0, kFragmentLimit - std::min(kFragmentLimit, fragment.size())));
    };
    while (std::fgets(line, sizeof line, file) != nullptr && line[0] != '\0') {
        if (!inside) {
            if (std::strstr(line, start.c_str()) != nullptr) {
                inside = true;
                append("{\n");
            }
            continue;
        }
        if (std::strstr(line, end.c_str()) != nullptr) {
            append("\n}");
            break;
        }
        append(line);
    }
    return fragment;
}

// ---- Customisation package ----

constexpr const char* kOemArchive = "/tmp/oem.zip";
constexpr const char* kOemFolder = "/mnt/nand2";
constexpr const char* kOemMarker = "/mnt/nand2/oem_upload";
constexpr std::size_t kOemKeySize = 32;

// The upload's path (before " & ") and the key (up to 32 characters after "aes=", even past a
// following "&"); nothing when a part is missing.
struct OemUpload {
    std::string path;
    std::string key;
};
std::optional<OemUpload> oem_upload_of(std::string_view text) {
    std::size_t split = text.find(" & ");
    std::size_t key_at = text.find("aes=");
    if (split == std::string_view::npos || split == 0 || key_at == std::string_view::npos)
        return std::nullopt;
    return OemUpload{std::string(text.substr(0, split)),
                     std::string(text.substr(key_at + 4, kOemKeySize))};
}

uint32_t little_endian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// An entry stays in the folder it is unpacked into: a relative name without "..", "\" or a
// drive, and no symbolic link (Unix mode in the high half of the external attributes).
bool entry_stays_inside(std::string_view name, uint32_t external_attributes) {
    constexpr uint32_t kTypeMask = 0170000;
    constexpr uint32_t kSymlink = 0120000;
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos ||
        ((external_attributes >> 16) & kTypeMask) == kSymlink) {
        return false;
    }
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// True when the archive's central directory is whole and every entry stays inside the folder
// it is unpacked into. The directory is the one unzip follows.
bool archive_entries_safe(const unsigned char* zip, std::size_t size) {
    constexpr std::size_t kEndRecord = 22;
    constexpr std::size_t kEntryHeader = 46;
    if (size < kEndRecord)
        return false;
    std::size_t end = size - kEndRecord;
    // The end record sits in the last 64 KiB + 22 bytes (after an archive comment).
    std::size_t lowest = size > kEndRecord + 65535 ? size - kEndRecord - 65535 : 0;
    while (little_endian(zip + end, 4) != 0x06054b50) {
        if (end == lowest)
            return false;
        --end;
    }
    uint32_t entries = little_endian(zip + end + 10, 2);
    std::size_t at = little_endian(zip + end + 16, 4);
    if (entries == 0)
        return false;
    for (uint32_t i = 0; i < entries; ++i) {
        if (at + kEntryHeader > end || little_endian(zip + at, 4) != 0x02014b50)
            return false;
        std::size_t name_length = little_endian(zip + at + 28, 2);
        std::size_t extra_length = little_endian(zip + at + 30, 2);
        std::size_t comment_length = little_endian(zip + at + 32, 2);
        uint32_t attributes = little_endian(zip + at + 38, 4);
        if (at + kEntryHeader + name_length > end)
            return false;
        std::string_view name(reinterpret_cast<const char*>(zip + at + kEntryHeader), name_length);
        if (!entry_stays_inside(name, attributes))
            return false;
        at += kEntryHeader + name_length + extra_length + comment_length;
    }
    return true;
}

// The package's plain bytes: Base64 text of the encrypted archive; nothing when it does not
// decode or decrypt.
std::optional<std::string> decrypt_package(const std::string& path, const std::string& key) {
    std::size_t length = 0;
    std::unique_ptr<char[]> text = qv_get_file_data(path.c_str(), &length);
    if (!text || length == 0 || length > INT32_MAX)
        return std::nullopt;
    std::unique_ptr<unsigned char[]> cipher(new (std::nothrow) unsigned char[length]);
    std::unique_ptr<unsigned char[]> plain(new (std::nothrow) unsigned char[length]);
    if (!cipher || !plain)
        return std::nullopt;
    int cipher_length = qv_base64_decode(text.get(), static_cast<int>(length), cipher.get(),
                                         static_cast<int>(length));
    int plain_length =
        cipher_length > 0 ? aesDecryWeb(cipher.get(), cipher_length, key.c_str(), plain.get()) : -1;
    if (plain_length <= 0)
        return std::nullopt;
    return std::string(reinterpret_cast<char*>(plain.get()),
                       static_cast<std::size_t>(plain_length));
}

bool unpack_oem_archive(const std::string& archive) {
    std::string folder = nvr::device_path(kOemFolder) + "/";
    mkdir(folder.c_str(), 0755);
    const char* const argv[] = {"unzip", "-qq",          "-o",   archive.c_str(),
                                "-d",    folder.c_str(), nullptr};
    return run_program(argv) == 0;
}

void touch(const std::string& path) {
    if (std::FILE* file = std::fopen(path.c_str(), "ab"))
        std::fclose(file);
}

// ---- Bulk camera addressing ----

}  // namespace

// "/json": "lang=<language>&page=<page>&[sub=<sub>&]" → the page's fragment of the language
// file as a JSON object (empty when the page has none), "ERROR PAGE." without a page, "ERROR
// LANG." when the language file does not open (or the name is not a plain word).
int on_get_language_json(char* text) {
    std::optional<std::string> page = query_value(text, "page=");
    if (!page) {
        answer_text("ERROR PAGE.");
        return 0;
    }
    std::optional<std::string> sub = query_value(text, "sub=");
    std::string marker = sub ? *page + "=" + *sub + ".json" : *page + ".json";
    std::optional<std::string> language = query_value(text, "lang=");
    std::FILE* file = nullptr;
    if (language && is_language_name(*language)) {
        std::string path = nvr::device_path(kLanguageFolder + *language + ".json");
        file = std::fopen(path.c_str(), "rbe");
    }
    if (file == nullptr) {
        answer_text("ERROR LANG.");
        return 0;
    }
    std::string fragment = language_fragment(file, "{//" + marker, "}//" + marker);
    std::fclose(file);
    cgi_writeback_webserver(kJsonResponse, fragment.c_str());
    return 0;
}

// "/oem": "<upload> & <query with aes=<key>>": the upload is Base64 text of the encrypted
// customisation archive; it is decrypted with the key and unpacked into "/mnt/nand2", and
// "/mnt/nand2/oem_upload" tells the recorder → "OK". "ERROR" for a missing part, a package that
// does not decrypt, an archive whose entries would leave the folder (or are links), or one
// unzip refuses. The upload and the archive are removed either way.
int on_upload_oem(char* text) {
    std::optional<OemUpload> upload = oem_upload_of(text);
    std::optional<std::string> plain =
        upload ? decrypt_package(upload->path, upload->key) : std::nullopt;
    if (upload)
        unlink(upload->path.c_str());
    std::string archive = nvr::device_path(kOemArchive);
    bool unpacked = plain &&
                    archive_entries_safe(reinterpret_cast<const unsigned char*>(plain->data()),
                                         plain->size()) &&
                    qv_wirte_file_data(archive.c_str(), plain->data(), plain->size()) == 0 &&
                    unpack_oem_archive(archive);
    unlink(archive.c_str());
    if (!unpacked) {
        answer_text("ERROR");
        return 0;
    }
    touch(nvr::device_path(kOemMarker));
    answer_text("OK");
    return 0;
}

// "/ipc": {"startip", "chnNum", "chnFre"}: the start address goes to the first chnFre
// channels, the next address (last octet + 1) to the next chnFre, for chnNum addresses, up to
// the camera limit ("max_cameras", at most 64) and the last octet 255 → "OK". Bad JSON or a
// start that is no IPv4 address: nothing written, no answer.
int on_set_camera_ip_batch(char* text) {
    std::optional<maintenance_fields::camera_ip_batch> batch =
        decode_checked<maintenance_fields::camera_ip_batch>(text,
                                                            maintenance_fields::kCameraIpBatch);
    in_addr start{};
    if (!batch || inet_pton(AF_INET, batch->startip, &start) != 1)
        return 0;
    int limit = max_cameras();
    uint32_t first = ntohl(start.s_addr);
    int channel = 0;
    for (int32_t i = 0; i < batch->chn_num && channel < limit && (first & 0xFF) + i <= 255; ++i) {
        in_addr address{htonl(first + static_cast<uint32_t>(i))};
        char dotted[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &address, dotted, sizeof dotted);
        for (int32_t n = 0; n < batch->chn_fre && channel < limit; ++n)
            write_camera_ip(kConfigDbPath, channel++, dotted);
        if (batch->chn_fre <= 0)
            break;
    }
    answer_text("OK");
    return 0;
}

// "/6300": {"filterEnable", "filterType", "filterList": [{"address_type", "address"}...]}.
int on_get_access_filter(char* text) {
    access_filter_record records[kMaxAccessFilters]{};
    int count = 0;
    read_access_filter(kConfigDbPath, records, &count);
    maintenance_fields::access_filter_switches switches{
        get_param_int(kConfigDbPath, "access_filter_enable", 0),
        get_param_int(kConfigDbPath, "access_filter_type", 1)};
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), maintenance_fields::kAccessFilterSwitches, switches);
    json_object* list = json_object_new_array();
    for (const access_filter_record& record :
         std::span<const access_filter_record>(records, std::clamp(count, 0, kMaxAccessFilters))) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, maintenance_fields::kAccessFilterElement, record);
        json_array_append(list, item);
    }
    json_object_object_add(answer.get(), "filterList", list);
    answer_json(answer.get());
    return 0;
}

// "/6301": the switches become parameters, the list (its first 100 elements) replaces the
// stored one; the daemon is told (1722) → "OK". No text or bad JSON: nothing.
int on_set_access_filter(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<maintenance_fields::access_filter_switches> switches =
        decode_checked<maintenance_fields::access_filter_switches>(
            request.get(), maintenance_fields::kAccessFilterSwitches);
    if (!switches)
        return 0;
    json_object* list = json_array_member(request.get(), "filterList");
    std::size_t count = std::min<std::size_t>(json_array_size(list), kMaxAccessFilters);
    access_filter_record records[kMaxAccessFilters]{};
    for (std::size_t i = 0; i < count; ++i) {
        json_decode_fields(json_array_element(list, i), maintenance_fields::kAccessFilterElement,
                           records[i]);
    }
    set_param_int(kConfigDbPath, "access_filter_enable", switches->filter_enable);
    set_param_int(kConfigDbPath, "access_filter_type", switches->filter_type);
    write_access_filter(kConfigDbPath, records, static_cast<int>(count));
    answer_text("OK");
    kSystemLink.tell(access_filter_changed_msg{});
    return 0;
}

}  // namespace nvr::system
