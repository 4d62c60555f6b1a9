// Shared pieces of the storage tests: daemon replies made of records (as stand-in rules), the
// disk log records and their detail blocks, readings of the answers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages/storage_messages.h"
#include "platform/qvfs/qvfs.h"
#include "tests/modules/support/module_test.h"

namespace modtest {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kTiB = uint64_t{1} << 40;

// Bytes as the rules write them.
inline std::string hex_of(const void* data, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 15]);
    }
    return hex;
}
template <typename Record>
std::string hex_of(const Record& record) {
    return hex_of(&record, sizeof record);
}
template <typename Record>
std::string hex_of(const std::vector<Record>& records) {
    return hex_of(records.data(), records.size() * sizeof(Record));
}

// A stand-in rule answering `type` with these payload bytes (as hex).
inline std::string reply_rule(int type, const std::string& hex) {
    return std::to_string(type) + " payload=" + hex + "\n";
}

template <std::size_t N>
void set_text(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A disk as the daemon reports it.
inline disk_state_record reported_disk(int32_t port, int32_t type, uint64_t total = kTiB,
                                       uint64_t used = 0) {
    disk_state_record disk{};
    disk.port = port;
    disk.type = type;
    disk.state = 1;
    disk.usable = 1;
    disk.total_size = total;
    disk.used_size = used;
    disk.free_size = total - used;
    set_text(disk.vendor, "reported " + std::to_string(port));
    return disk;
}

// The body of a JSON answer (the header checked), parsed.
inline JsonPtr json_body(const CgiResult& result) {
    EXPECT_EQ(result.out.substr(0, kJsonHeader.size()), kJsonHeader) << result.out;
    if (result.out.size() < kJsonHeader.size())
        return nullptr;
    return parse_json(result.out.substr(kJsonHeader.size()));
}

inline json_object* member(json_object* object, const char* key) {
    json_object* value = nullptr;
    EXPECT_TRUE(json_object_object_get_ex(object, key, &value)) << "no member " << key;
    return value;
}

// The 3485 record of an operation about a disk: main type 4, the sub and parameter types, the
// channel number as given.
inline cgi_log_info expect_disk_log(const DaemonMessage& message, int64_t sub_type,
                                    int32_t param_type, int32_t channel) {
    EXPECT_EQ(message.type, 3485);
    cgi_log_info record = message.log_record();
    EXPECT_EQ(record.main_type, 4);
    EXPECT_EQ(record.sub_type, sub_type);
    EXPECT_EQ(record.param_type, param_type);
    EXPECT_EQ(record.channel, channel);
    EXPECT_STREQ(record.user, "admin");
    return record;
}

// The detail block of a log record: its type and data.
struct LogDetail {
    int32_t type = 0;
    std::vector<uint8_t> data;

    int32_t int32_at(std::size_t offset) const {
        int32_t value = 0;
        EXPECT_LE(offset + 4, data.size());
        if (offset + 4 <= data.size())
            std::memcpy(&value, data.data() + offset, 4);
        return value;
    }
    std::string text_at(std::size_t offset, std::size_t width) const {
        EXPECT_LE(offset + width, data.size());
        if (offset + width > data.size())
            return "";
        const char* text = reinterpret_cast<const char*>(data.data() + offset);
        return std::string(text, strnlen(text, width));
    }
};

inline LogDetail detail_of(const cgi_log_info& record) {
    LogDetail detail;
    qvfs_log_detail_header header{};
    std::memcpy(&header, record.detail, sizeof header);
    detail.type = header.type;
    EXPECT_EQ(record.detail_size, static_cast<int32_t>(sizeof header) + header.size);
    const uint8_t* data = record.detail + sizeof header;
    detail.data.assign(data, data + std::min<int32_t>(header.size, kQvfsLogDetailMaxData));
    return detail;
}

// A network disk's detail block: protocol, address, directory.
inline void expect_network_disk_detail(const cgi_log_info& record, int32_t type,
                                       const std::string& protocol, const std::string& address,
                                       const std::string& directory) {
    LogDetail detail = detail_of(record);
    EXPECT_EQ(detail.type, type);
    ASSERT_EQ(detail.data.size(), 208u);
    EXPECT_EQ(detail.text_at(0, 16), protocol);
    EXPECT_EQ(detail.text_at(16, 64), address);
    EXPECT_EQ(detail.text_at(80, 128), directory);
}

}  // namespace modtest
