// Network disks (NFS and SMB/CIFS shares as recorder disks): removing, adding, searching a
// server's shares, editing; and removing any disk or array. The settings of a network disk are
// its disk record, stored before the daemon is told; each change is logged once the daemon
// answered.
#include <array>
#include <span>
#include <vector>

#include "modules/storage/storage_common.h"
#include "modules/storage/storage_fields.h"
#include "modules/storage/storage_module.h"
#include "platform/qvstd/qvstd.h"

namespace nvr::storage {

using namespace storage;

namespace {

constexpr int kAddedOrRemovedDetail = 101;
constexpr int kChangedDetail = 110;

nas_port_list port_list_of(std::span<const int32_t> ports) {
    nas_port_list list{};
    for (int32_t port : ports.first(std::min<std::size_t>(ports.size(), kNasPortListSize))) {
        list.ports[list.count++] = port;
    }
    return list;
}

// The disk record of a network disk request: enable 1, user name and password URL-decoded; a
// password sent back as the secret placeholder is the stored one.
disk_record network_disk_of(json_object* entry, const storage_fields::nas_request& request,
                            int32_t type) {
    disk_record disk{};
    disk.id = request.port;
    disk.enable = 1;
    disk.type = type;
    copy_text(disk.vendor, request.vendor);
    copy_text(disk.address, request.address);
    copy_text(disk.directory, request.directory);
    get_url_decode(request.user_name, disk.user_name, sizeof disk.user_name);
    get_url_decode(request.password, disk.password, sizeof disk.password);
    if (json_member_is_placeholder(entry, "password")) {
        disk_record stored{};
        read_disk(kConfigDbPath, &stored, disk.id);
        copy_text(disk.password, stored.password);
    }
    return disk;
}

// Entry i of a request whose members are arrays indexed alike: element i of each array member
// (absent past its end); a member that is not an array stands for every entry.
JsonPtr entry_of(json_object* request, std::span<const JsonField> fields, std::size_t i) {
    JsonPtr entry(json_object_new_object());
    for (const JsonField& row : fields) {
        json_object* member = json_object_object_get(request, row.key);
        json_object* value = json_as_array(member) ? json_array_element(member, i) : member;
        if (value != nullptr)
            json_object_object_add(entry.get(), row.key, json_object_get(value));
    }
    return entry;
}

// The network disks of a "/6201" request: entry i for the first "num" (at most 33), those
// without a port 1..36 left out. A type other than 10 (SMB/CIFS) is 3 (NFS).
std::vector<disk_record> requested_network_disks(json_object* request) {
    std::vector<disk_record> disks;
    int wanted = clamp_count(json_member_int(request, "num"), kNasPortListSize);
    for (int i = 0; i < wanted; ++i) {
        JsonPtr entry = entry_of(request, storage_fields::kNasRequest, static_cast<std::size_t>(i));
        std::optional<storage_fields::nas_request> disk =
            decode_checked<storage_fields::nas_request>(entry.get(), storage_fields::kNasRequest);
        if (disk)
            disks.push_back(
                network_disk_of(entry.get(), *disk, disk->type == kSmbDisk ? kSmbDisk : kNfsDisk));
    }
    return disks;
}

int write_network_disks(const std::vector<disk_record>& disks) {
    return qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        for (const disk_record& disk : disks) {
            if (t.write(qvdb::kDisk, {disk.id, 0}, disk) != 0)
                return -1;
        }
        return 0;
    });
}

// A removed local disk keeps an empty record: its port and nothing configured.
void forget_local_disk(int32_t port) {
    disk_record empty{};
    empty.id = port;
    write_disk(kConfigDbPath, &empty);
}

}  // namespace

// "/6200": {"num", "port": [..]}: the network disks of the first num ports (at most 33)
// removed → "OK" or "Error"; the text CGI ERROR when the daemon does not answer. Once it
// answered, each port whose record exists is logged with the record read before. Bad JSON: no
// answer.
int on_del_disk_nas(char* text) {
    std::optional<storage_fields::port_list_request> request =
        decode_checked<storage_fields::port_list_request>(text, storage_fields::kPortListRequest);
    if (!request)
        return 0;
    nas_port_list list = port_list_of(first_ports(*request, kNasPortListSize));
    std::vector<disk_record> removed;
    for (int32_t port : std::span(list.ports, list.count)) {
        disk_record disk{};
        if (read_disk(kConfigDbPath, &disk, port) == 0 && exists(disk))
            removed.push_back(disk);
    }
    if (!kStorageLink.ask_or_reply_error(nas_remove_msg{list}, kTextResponse))
        return 0;
    for (const disk_record& disk : removed) {
        log_network_disk(LogOperation::NetworkDiskRemoved, disk, kAddedOrRemovedDetail,
                         ProtocolName::SmbUnlessNfs);
    }
    return 0;
}

bool on_del_disk_nas_cb(int count, void* payload) {
    return answer_ok_or_error(count, payload);
}

// "/6201": {"num", "type", "port", "vendor", "address", "directory", "userName", "password"},
// each member an array indexed alike ("type" may be one number for all): the records of the
// first num entries (at most 33) with a port 1..36 are stored, then the daemon mounts them and
// answers {"status": 0, "res": result}; each disk is logged once it answered. A silent daemon:
// the text CGI ERROR, the records stay stored. Bad JSON or a "num" that is not a number: no
// answer (400).
int on_add_disk_nas(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), storage_fields::kNasAddRequest) != 0)
        return 0;
    std::vector<disk_record> disks = requested_network_disks(request.get());
    write_network_disks(disks);
    nas_add_msg message{};
    for (const disk_record& disk : disks) message.list.ports[message.list.count++] = disk.id;
    if (!kStorageLink.ask_or_reply_error(message, kTextResponse))
        return 0;
    for (const disk_record& disk : disks) {
        log_network_disk(LogOperation::NetworkDiskAdded, disk, kAddedOrRemovedDetail,
                         ProtocolName::SmbUnlessNfs);
    }
    return 0;
}

// Replies 8507 and 8439: {"status": 0, "res": the daemon's result}.
bool on_update_disk_nas_cb(int count, void* payload) {
    std::optional<int32_t> result = reply_record<int32_t>(count, payload, 0);
    if (!result)
        return false;
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_int(0));
    json_object_object_add(answer.get(), "res", json_object_new_int(*result));
    answer_json(answer.get());
    return true;
}

// "/6202": {"port", "serverAddr"}: the shares the server offers → {"resultString", "NAS":
// [{"filePath"}]}. Bad JSON: no answer.
int on_search_disk_nas(char* text) {
    if (std::optional<nas_search_msg> request =
            decode_checked<nas_search_msg>(text, storage_fields::kNasSearchRequest))
        kStorageLink.ask_or_reply_error(*request, kJsonResponse);
    return 0;
}

// Reply 8440: a count, then 64 paths of 256 bytes. Only the paths the count names, the table
// holds and the payload carries whole are listed.
bool on_search_disk_nas_cb(int words, void* payload) {
    std::optional<int32_t> count = reply_record<int32_t>(words, payload, 0);
    if (!count)
        return false;
    constexpr int kWordsPerPath = sizeof(nas_share_path) / sizeof(int32_t);
    int carried = (words - 1) / kWordsPerPath;
    int listed = std::min(clamp_count(*count, kNasSearchPathSlots), carried);
    const void* paths = static_cast<const unsigned char*>(payload) + sizeof(int32_t);
    JsonPtr shares(json_object_new_array());
    for (int i = 0; i < listed; ++i) {
        nas_share_path share = *reply_record<nas_share_path>(listed, paths, i);
        json_object* element = json_object_new_object();
        json_object_object_add(element, "filePath",
                               json_object_new_string(reply_text(share.path).c_str()));
        json_array_append(shares.get(), element);
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "resultString",
                           json_object_new_string(listed > 0 ? "OK" : "NO"));
    json_object_object_add(answer.get(), "NAS", shares.release());
    answer_json(answer.get());
    return true;
}

// "/6203": one network disk {"port" 1..36, "type", "vendor", "address", "directory",
// "userName", "password"}: stored (enable 1), then the daemon remounts it and answers
// {"status": 0, "res": result}; logged once it answered. A silent daemon: the text CGI ERROR.
// A failed check or a record that cannot be stored: no answer, nothing sent.
int on_edit_disk_nas(char* text) {
    JsonPtr entry = parse_request(text);
    std::optional<storage_fields::nas_request> request =
        decode_checked<storage_fields::nas_request>(entry.get(), storage_fields::kNasRequest);
    if (!request)
        return 0;
    disk_record disk = network_disk_of(entry.get(), *request, request->type);
    if (write_disk(kConfigDbPath, &disk) != 0)
        return 0;
    if (!kStorageLink.ask_or_reply_error(nas_edit_msg{disk.id}, kTextResponse))
        return 0;
    log_network_disk(LogOperation::NetworkDiskChanged, disk, kChangedDetail,
                     ProtocolName::EmptyUnlessNetwork);
    return 0;
}

// "/6207": {"port", "hddType"}: an array (type 4), a network disk (3, 10) or a local disk
// removed → "OK" or "Error". A removed local disk's record is emptied (enable 0, so that it is
// not listed as a configured network disk). Arrays and local disks are logged (channel number
// 0 for an array), answered or not; a silent daemon: the text CGI ERROR for a network disk (no
// log), {status:"CGI ERROR"} otherwise. Bad JSON: no answer.
int on_remove_disk(char* text) {
    std::optional<storage_fields::remove_disk_request> request =
        decode_checked<storage_fields::remove_disk_request>(text,
                                                            storage_fields::kRemoveDiskRequest);
    if (!request)
        return 0;
    int32_t port = request->port;
    if (is_network_disk(request->type)) {
        const int32_t ports[] = {port};
        kStorageLink.ask_or_reply_error(nas_remove_msg{port_list_of(ports)}, kTextResponse);
        return 0;
    }
    if (request->type == kRaidDisk) {
        kStorageLink.ask_or_reply_error(remove_raid_msg{port, {}}, kJsonResponse);
    } else {
        kStorageLink.ask_or_reply_error(remove_disk_msg{port}, kJsonResponse);
        forget_local_disk(port);
    }
    log_disk(LogOperation::DiskRemoved, LogArea::System, request->type == kRaidDisk ? 0 : port);
    return 0;
}

}  // namespace nvr::storage
