/*
 * Helpers shared by the storage request handlers and reply callbacks: reading a request as one
 * decimal number, turning a daemon's status or first int32 into the page's answer, writing
 * operation-log records about disks (with a packed detail block for network disks) and bounding a
 * port list. The answer helpers return true once they wrote an answer.
 */
#include "modules/storage/storage_common.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "modules/storage/storage_module.h"
#include "platform/qvfs/qvfs.h"

namespace nvr::storage {

namespace {

// The detail block of a network disk's log record.
struct network_disk_detail {
    char protocol[16];
    char address[64];
    char directory[128];
};
// The detail block is packed into the log record as raw bytes, so its layout is pinned: protocol
// at 0, address at 16, directory at 80, 208 bytes in all.
static_assert(sizeof(network_disk_detail) == 208);
static_assert(offsetof(network_disk_detail, address) == 16);
static_assert(offsetof(network_disk_detail, directory) == 80);

// Type 3 always gives "NFS". Type 10, or any other type under SmbUnlessNfs, gives "SMB/CIFS".
// Otherwise the result is empty, e.g. type 4 under EmptyUnlessNetwork.
const char* protocol_name(int type, ProtocolName rule) {
    if (type == kNfsDisk)
        return "NFS";
    if (type == kSmbDisk || rule == ProtocolName::SmbUnlessNfs)
        return "SMB/CIFS";
    return "";
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<int> decimal_text(const char* text) {
    if (text == nullptr)
        return std::nullopt;
    while (is_space(*text)) ++text;
    // strtol sets errno only on overflow, so a stale ERANGE must be cleared first or a valid
    // number would be refused.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // " 42 " gives 42; "" and "x" leave end at text; "42x" fails on the trailing check below; the
    // range test covers a long wider than int.
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    while (is_space(*end)) ++end;
    if (*end != '\0')
        return std::nullopt;
    return static_cast<int>(value);
}

bool answer_ok_or_error(int count, void* payload) {
    // The -1 default makes a reply that carries no status answer "Error".
    answer_text(reply_first_int(count, payload, -1) == 0 ? "OK" : "Error");
    return true;
}

bool answer_first_int(const char* key, int count, void* payload) {
    std::optional<int32_t> value = reply_record<int32_t>(count, payload, 0);
    if (!value)
        return false;
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), key, json_object_new_int(*value));
    answer_json(answer.get());
    return true;
}

void log_disk(LogOperation operation, LogArea area, int32_t port, int detail_type,
              const void* detail, int detail_size) {
    cgi_log_info record = ModuleLink::new_log_record(operation, area);
    record.channel = port;
    // Without a detail the record is sent with only its operation, area and channel.
    if (detail != nullptr)
        qvfs_log_pack_detail(&record, detail_type, detail, detail_size);
    kStorageLink.send_log(record);
}

void log_network_disk(LogOperation operation, const disk_record& disk, int detail_type,
                      ProtocolName protocol) {
    network_disk_detail detail{};
    std::snprintf(detail.protocol, sizeof detail.protocol, "%s",
                  protocol_name(disk.type, protocol));
    copy_text(detail.address, disk.address);
    copy_text(detail.directory, disk.directory);
    log_disk(operation, LogArea::None, disk.id, detail_type, &detail, sizeof detail);
}

std::span<const int32_t> first_ports(const storage_fields::port_list_request& request, int limit) {
    // The count is the smallest of the three, and a negative num gives an empty span; e.g. num 5,
    // three ports present, limit 64 gives 3 ports.
    int count = std::min({request.num, request.ports.present, limit});
    return {request.ports.ids, static_cast<std::size_t>(std::max(count, 0))};
}

}  // namespace nvr::storage
