// The log viewer's requests: a search ("/1002") and an export ("/1003") share their keys but for
// the times' form and the channels ("chnMask" text and "searchNoChn", or "ch" as a decimal
// 64-bit mask and "na"); the details of one entry ("/1021").
#pragma once

#include <array>
#include <cstdint>

#include "core/json_fields.h"
#include "core/messages/log_messages.h"

namespace nvr::system {

// "subTypeArr": at most 100 sub types kept, in request order; the first must be above 9.
struct log_sub_type_list {
    int32_t count;
    int32_t first;  // the first element as the request gave it (the export's group masks)
    int32_t groups[3];
    int32_t group_count;  // elements present among the first three
    int64_t values[kLogSearchSubTypes];
};

struct log_request {
    char language[32];
    int32_t main_type;
    int32_t page;
    log_sub_type_list sub_types;
    char start_time[32];
    char end_time[32];
    char channel_text[65];  // "chnMask": "0"/"1" per channel
    int32_t no_channel;
    uint64_t channel_mask;  // "ch"
};

namespace log_fields {

json_object* encode_sub_types(const void* field);
int decode_sub_types(json_object* member, void* field);

inline constexpr std::array kCommon{
    JSON_TEXT_FIELD(log_request, language, "language").required_present(),
    JSON_INT_FIELD(log_request, main_type, "mainType").required_in(1, 64),
    JSON_CUSTOM_FIELD(log_request, sub_types, "subTypeArr", encode_sub_types, decode_sub_types)
        .required_present(),
    JSON_TEXT_FIELD(log_request, start_time, "startTime").required_present(),
    JSON_TEXT_FIELD(log_request, end_time, "endTime").required_present(),
    JSON_INT_FIELD(log_request, page, "curPageNum").required_present(),
};

inline constexpr auto kSearch =
    join_fields(kCommon, std::array{JSON_TEXT_FIELD(log_request, channel_text, "chnMask"),
                                    JSON_INT_FIELD(log_request, no_channel, "searchNoChn")});

inline constexpr auto kExport =
    join_fields(kCommon, std::array{JSON_U64_FIELD(log_request, channel_mask, "ch"),
                                    JSON_INT_FIELD(log_request, no_channel, "na")});

// "/1021": the entry's fields; "detail2" (up to 128 words) is read apart.
inline constexpr std::array kDetail{
    JSON_INT_FIELD(cgi_log_info, main_type, "mainTypeValue"),
    JSON_INT_FIELD(cgi_log_info, time, "pts"),
    JSON_INT_FIELD(cgi_log_info, param_type, "parameterValue"),
    JSON_INT_FIELD(cgi_log_info, remote, "remote"),
    JSON_INT_FIELD(cgi_log_info, channel, "chanNo"),
    JSON_INT_FIELD(cgi_log_info, detail_size, "size"),
    JSON_TEXT_FIELD(cgi_log_info, ip, "ip"),
    JSON_TEXT_FIELD(cgi_log_info, user, "user"),
};

// "/1015": the language of the names.
struct type_list_request {
    char language[16];
};
inline constexpr std::array kTypeList{
    JSON_TEXT_FIELD(type_list_request, language, "lan"),
};

}  // namespace log_fields

}  // namespace nvr::system
