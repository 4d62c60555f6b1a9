// The operation log: the records received are kept (see standin.cpp) and are what a search
// (3495), an export (3494) and the details of an entry (3488) read.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/devroot/device_root.h"
#include "tools/daemon_standin/answer_table.h"

namespace {

constexpr int kAllSubTypes = 10;
constexpr int kAllMainTypes = 1;

cgi_log_info entry_of(const std::vector<uint8_t>& bytes) {
    cgi_log_info entry{};
    std::memcpy(&entry, bytes.data(), std::min(bytes.size(), sizeof entry));
    return entry;
}

bool sub_type_matches(const log_search_condition& condition, int64_t sub_type) {
    int count = std::clamp(condition.sub_type_count, 0, kLogSearchSubTypes);
    if (count == 0)
        return true;
    for (int i = 0; i < count; ++i) {
        if (condition.sub_types[i] == kAllSubTypes || condition.sub_types[i] == sub_type)
            return true;
    }
    return false;
}

// Entry channel 0 is about no channel; channel c matches bit c - 1 of the mask.
bool channel_matches(const log_search_condition& condition, int32_t channel) {
    if (channel == 0)
        return condition.no_channel != 0;
    return channel >= 1 && channel <= 64 && (condition.channel_mask >> (channel - 1)) & 1u;
}

bool matches(const log_search_condition& condition, const cgi_log_info& entry) {
    return entry.time >= condition.start_time && entry.time <= condition.end_time &&
           (condition.main_type == kAllMainTypes || entry.main_type == condition.main_type) &&
           sub_type_matches(condition, entry.sub_type) && channel_matches(condition, entry.channel);
}

// The kept records the condition selects, in the order received.
std::vector<cgi_log_info> selected(const log_search_condition& condition) {
    std::vector<cgi_log_info> entries;
    for (const std::vector<uint8_t>& bytes : kept_oplog_records()) {
        cgi_log_info entry = entry_of(bytes);
        if (matches(condition, entry))
            entries.push_back(entry);
    }
    return entries;
}

// Page p (from 1; 0 reads as 1) holds the matching entries p * 100 - 100 to p * 100 - 1.
std::vector<uint8_t> search_page(std::span<const uint8_t> message) {
    log_search_condition condition = payload_as<log_search_msg>(message).condition;
    std::vector<cgi_log_info> entries = selected(condition);
    std::size_t first =
        static_cast<std::size_t>(std::max(condition.page, 1) - 1) * kLogEntriesPerPage;
    auto page = std::make_unique<log_search_page>();
    page->total = static_cast<int32_t>(entries.size());
    for (std::size_t i = first; i < entries.size() && page->count < kLogEntriesPerPage; ++i) {
        page->entries[page->count++] = entries[i];
    }
    return record_bytes(*page);
}

// The detail text the daemon keeps with an entry: who did it from where, and the detail's text
// when it holds one.
std::string detail_text(const cgi_log_info& entry) {
    char text[256];
    std::snprintf(text, sizeof text, "%.64s from %.46s: %lld/%d", entry.user, entry.ip,
                  static_cast<long long>(entry.sub_type), entry.param_type);
    return text;
}

// The export file, written under "/tmp" with a name of its own per export: the entry count,
// then per entry the entry and its 4096-byte detail text.
std::vector<uint8_t> export_file(std::span<const uint8_t> message) {
    static std::atomic<int> next{0};
    log_search_condition condition = payload_as<log_export_msg>(message).condition;
    std::vector<cgi_log_info> entries = selected(condition);
    log_export_result result{};
    std::snprintf(result.path, sizeof result.path, "/tmp/log_export_%d.bin", next++);
    std::FILE* file = std::fopen(nvr::device_path(result.path).c_str(), "wb");
    if (file == nullptr) {
        result.result = -1;
        return record_bytes(result);
    }
    int32_t count = static_cast<int32_t>(entries.size());
    std::fwrite(&count, sizeof count, 1, file);
    for (const cgi_log_info& entry : entries) {
        std::vector<char> detail(kLogExportDetailSize, '\0');
        std::string text = detail_text(entry);
        std::memcpy(detail.data(), text.data(), std::min(text.size(), detail.size() - 1));
        std::fwrite(&entry, sizeof entry, 1, file);
        std::fwrite(detail.data(), 1, detail.size(), file);
    }
    std::fclose(file);
    return record_bytes(result);
}

std::vector<uint8_t> entry_details(std::span<const uint8_t> message) {
    std::string text = detail_text(payload_as<log_detail_msg>(message).entry);
    return std::vector<uint8_t>(text.begin(), text.end());
}

const AnswerRows kLogAnswers{
    accept<op_log_msg>(),
    accept<op_log_mask_msg>(),
    answer_built<log_search_msg>(search_page),
    answer_built<log_export_msg>(export_file),
    answer_built<log_detail_msg>(entry_details),
};

}  // namespace
