// Disks: the list of what the daemon reports merged with the configured network disks, a
// disk's property and group, formatting, and the RAID mode switch.
#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "frontend/request_state.h"
#include "modules/storage/storage_common.h"
#include "modules/storage/storage_fields.h"
#include "modules/storage/storage_module.h"

namespace nvr::storage {

using namespace storage;

namespace {

constexpr int kConfiguredNetworkDisk = 1;  // enable of a configured network disk
constexpr int kStateNotReported = 2;       // a configured network disk the daemon did not report
constexpr int kLastFormatPort = 36;
constexpr int kLastProgressPort = 16;
constexpr int kFormatLogDetail = 102;

// The status of the last format's reply, kept for the handler's log record (no reply: none).
constexpr int32_t kNoFormatStatus = INT32_MIN;
int32_t g_format_status = kNoFormatStatus;

void forget_format_status() {
    g_format_status = kNoFormatStatus;
}
NVR_RESET_AFTER_REQUEST(forget_format_status);

// The format log detail: the port and the result (1 succeeded, -1 otherwise).
struct format_detail {
    uint8_t zero[64];
    int32_t port;
    int32_t result;
};
static_assert(sizeof(format_detail) == 72);
static_assert(offsetof(format_detail, port) == 64);

// The disks to list, by port in port order. A port is a key, never an index: a record with a
// port outside 1..36 that got past the checks would show in the list, not write out of bounds.
using DiskList = std::map<int32_t, disk_state_record>;

// A configured network disk the daemon did not report: its stored settings, state 2, no size.
disk_state_record unreported(const disk_record& disk) {
    disk_state_record state{};
    state.port = disk.id;
    state.type = disk.type;
    state.property = disk.property;
    state.group = disk.group;
    state.state = kStateNotReported;
    copy_text(state.vendor, disk.vendor);
    copy_text(state.address, disk.address);
    copy_text(state.directory, disk.directory);
    return state;
}

// A configured network disk fills a port the daemon did not report; over a reported network
// disk it keeps its stored names; both carry the stored user name and password. Other reported
// disks stay as reported.
void merge_configured(DiskList& disks, const disk_record& disk) {
    auto [at, added] = disks.try_emplace(disk.id, unreported(disk));
    disk_state_record& listed = at->second;
    if (!added) {
        if (!is_network_disk(listed.type))
            return;
        copy_text(listed.vendor, disk.vendor);
        copy_text(listed.address, disk.address);
        copy_text(listed.directory, disk.directory);
    }
    copy_text(listed.user_name, disk.user_name);
    copy_text(listed.password, disk.password);
}

void merge_configuration(DiskList& disks) {
    std::array<disk_record, kMaxDisks> stored{};
    int count = 0;
    read_disks(kConfigDbPath, stored.data(), &count);
    for (const disk_record& disk : std::span(stored.data(), clamp_count(count, kMaxDisks))) {
        if (disk.enable == kConfiguredNetworkDisk && is_disk_port(disk.id))
            merge_configured(disks, disk);
    }
}

// Bit p for each member port p among the members the record counts (at most its 16 slots);
// ports beyond bit 31 have no bit.
uint32_t member_mask(const disk_state_record& disk) {
    uint32_t mask = 0;
    for (int i = 0; i < clamp_count(disk.raid_member_count, kRaidMemberSlots); ++i) {
        int32_t port = disk.raid_members[i];
        if (port > 0 && port < 32)
            mask |= uint32_t{1} << port;
    }
    return mask;
}

json_object* disk_element(const disk_state_record& disk) {
    json_object* element = json_object_new_object();
    json_encode_fields(element, storage_fields::kDiskElement, disk);
    json_object_object_add(element, "raid_sata_port", json_object_new_int64(member_mask(disk)));
    return element;
}

void answer_disk_list(const DiskList& listed, bool reported_any) {
    JsonPtr disks(json_object_new_array());
    for (const auto& [port, disk] : listed) json_array_append(disks.get(), disk_element(disk));
    bool listed_any = json_array_size(disks.get()) > 0;
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "resultString",
                           json_object_new_string(reported_any || listed_any ? "OK" : "NO"));
    json_object_object_add(answer.get(), "esataType",
                           json_object_new_int(get_param_int(kConfigDbPath, "esata_type", 0)));
    json_object_object_add(answer.get(), "HDD", disks.release());
    json_object_object_add(answer.get(), "maxDiskNum", json_object_new_int(kMaxDisks));
    answer_json(answer.get());
}

}  // namespace

int check_disk_info(json_object* request) {
    return json_check_fields(request, storage_fields::kDiskSettingsRequest);
}

// "/6100": every disk the daemon reports (ports 1..36) and every configured network disk, in
// port order. A silent daemon: {status:"CGI ERROR"}.
int on_get_disk_info(char* text) {
    kStorageLink.ask_or_reply_error(disk_list_msg{}, kJsonResponse);
    return 0;
}

// Reply 8433: the daemon's disk records, merged with the configuration.
bool on_get_storage_info_cb(int count, void* payload) {
    DiskList disks;
    for (int i = 0; i < count; ++i) {
        std::optional<disk_state_record> disk = reply_record<disk_state_record>(count, payload, i);
        if (disk && is_disk_port(disk->port))
            disks[disk->port] = *disk;
    }
    merge_configuration(disks);
    answer_disk_list(disks, count > 0);
    return true;
}

// "/6101": a disk's property and group → "OK"; stored, then told to the daemon and logged. A
// failed check, or a port the disk table does not hold: no answer, nothing stored or sent.
int on_set_disk_info(char* text) {
    std::optional<storage_fields::disk_settings_request> request =
        decode_checked<storage_fields::disk_settings_request>(text,
                                                              storage_fields::kDiskSettingsRequest);
    if (!request)
        return 0;
    disk_record disk{};
    int stored = qvdb::update(kConfigDbPath, qvdb::kDisk, {request->port, 0}, [&](disk_record& r) {
        r.property = request->property;
        r.group = request->group;
        disk = r;
        return true;
    });
    if (stored != 0)
        return 0;
    answer_text("OK");
    kStorageLink.tell(disk_settings_msg{disk.id, disk.property, disk.group, request->is_private});
    log_disk(LogOperation::SettingsChanged, LogArea::Disk, disk.id);
    return 0;
}

// "/6102": a port 0..36 as text; the daemon formats the disk and the reply answers. A silent
// daemon: {status:"CGI ERROR"}. Every format is logged with its result. Another text: nothing.
int on_format_disk(char* text) {
    std::optional<int> port = decimal_text(text);
    if (!port || *port < 0 || *port > kLastFormatPort)
        return 0;
    g_format_status = kNoFormatStatus;
    if (kStorageLink.ask(format_disk_msg{*port}) == 0)
        cgi_error_to_webserver(kJsonResponse);
    format_detail detail{};
    detail.port = *port;
    detail.result = g_format_status == 0 ? 1 : -1;
    log_disk(LogOperation::DiskFormat, LogArea::System, *port, kFormatLogDetail, &detail,
             sizeof detail);
    return 0;
}

// Reply 8434: 0 "OK", 1 "USING", -1 "ERROR FORMAT", -3 "NAS LOW CAP"; any other status (or
// none) answers nothing.
bool on_format_disk_cb(int count, void* payload) {
    int32_t status = reply_first_int(count, payload, INT32_MIN);
    const char* answer = nullptr;
    switch (status) {
        case 0:
            answer = "OK";
            break;
        case 1:
            answer = "USING";
            break;
        case -1:
            answer = "ERROR FORMAT";
            break;
        case -3:
            answer = "NAS LOW CAP";
            break;
    }
    if (answer)
        answer_text(answer);
    g_format_status = status;
    return true;
}

// "/6103": a port 0..16 as text → "OK" (the progress itself comes from "/6227"); nothing
// otherwise.
int on_get_format_progress(char* text) {
    std::optional<int> port = decimal_text(text);
    if (port && *port >= 0 && *port <= kLastProgressPort)
        answer_text("OK");
    return 0;
}

// "/6108": the RAID mode (parameter "raidmode", 0 by default) as text.
int on_get_raid_mode(char* text) {
    char answer[16];
    std::snprintf(answer, sizeof answer, "%d", get_param_int(kConfigDbPath, "raidmode", 0));
    answer_text(answer);
    return 0;
}

// "/6109": the RAID mode as text; anything but 0 and 1 is stored as 0 → "OK". The daemon is
// not told.
int on_set_raid_mode(char* text) {
    std::optional<int> mode = decimal_text(text);
    set_param_int(kConfigDbPath, "raidmode", mode == 1 ? 1 : 0);
    answer_text("OK");
    return 0;
}

}  // namespace nvr::storage
