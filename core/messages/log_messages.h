// The operation log record, sent to the daemon without waiting: 3485 carries the 672-byte
// record, 3509 the 680-byte variant with a channel mask after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"
#include "core/oplog.h"

struct op_log_msg {
    static constexpr MessageFacts kFacts{.type = kOpLogMessage, .name = "operation log record"};
    cgi_log_info record;
};
static_assert(sizeof(op_log_msg) == 672);

struct op_log_mask_msg {
    static constexpr MessageFacts kFacts{.type = kOpLogMaskMessage,
                                         .name = "operation log record with channel mask"};
    cgi_log_info_mask record;
};
static_assert(sizeof(op_log_mask_msg) == 680);
static_assert(offsetof(op_log_mask_msg, record.channel_mask) == 672);

// ---- The log viewer: search, export, details -------------------------------------------------

constexpr int kLogSearchSubTypes = 100;
constexpr int kLogEntriesPerPage = 100;

// What a search or an export asks for: entries from start to end time (seconds since the epoch)
// of one main type, of the listed sub types (10: all of them), of the channels of the mask (bit
// i: channel i + 1 of an entry) or, with the no-channel flag, of no channel (entry channel 0).
#pragma pack(push, 4)
struct log_search_condition {
    int32_t start_time;
    int32_t end_time;
    int32_t main_type;
    uint8_t pad0[4];
    int64_t sub_types[kLogSearchSubTypes];
    int32_t sub_type_count;
    int32_t page;  // 1-based, 100 entries a page
    uint64_t channel_mask;
    int32_t no_channel;
    uint8_t pad1[4];
};
// One page of a search: the number of matching entries, the number on this page, the entries.
struct log_search_page {
    int32_t total;
    int32_t count;
    cgi_log_info entries[kLogEntriesPerPage];
};
#pragma pack(pop)
static_assert(sizeof(log_search_condition) == 840);
static_assert(offsetof(log_search_condition, sub_types) == 16);
static_assert(offsetof(log_search_condition, sub_type_count) == 816);
static_assert(offsetof(log_search_condition, channel_mask) == 824);
static_assert(offsetof(log_search_condition, no_channel) == 832);
static_assert(sizeof(log_search_page) == 67208);

// Where the daemon wrote an export: a result word, then the file's device path. The file holds
// an int32 entry count, then per entry the 672-byte entry and its 4096-byte detail text.
struct log_export_result {
    int32_t result;
    char path[64];
};
static_assert(sizeof(log_export_result) == 68);
constexpr int kLogExportDetailSize = 4096;

// 3495 → 8495, waited 600 s: one page of entries.
struct log_search_msg {
    static constexpr MessageFacts kFacts{
        .type = 3495, .reply = 8495, .polls = kWait600s, .name = "search the log"};
    using reply_record = log_search_page;
    log_search_condition condition;
};
static_assert(sizeof(log_search_msg) == 840);

// 3494 → 8494, waited 600 s: the daemon writes the matching entries to a file.
struct log_export_msg {
    static constexpr MessageFacts kFacts{
        .type = 3494, .reply = 8494, .polls = kWait600s, .name = "export the log"};
    using reply_record = log_export_result;
    log_search_condition condition;
};
static_assert(sizeof(log_export_msg) == 840);

// 3488 → 8488: the detail text of one entry (the reply is the text, one byte a record).
struct log_detail_msg {
    static constexpr MessageFacts kFacts{.type = 3488, .reply = 8488, .name = "log entry details"};
    using reply_record = char;
    cgi_log_info entry;
};
static_assert(sizeof(log_detail_msg) == 672);

using log_messages =
    MessageList<op_log_msg, op_log_mask_msg, log_search_msg, log_export_msg, log_detail_msg>;
