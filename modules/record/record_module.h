// The recording module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"
#include "modules/record/record_fields.h"

namespace nvr::record {

// The Get entries carry kNoFields: /6040, /6044 and /6046 read a channel from the bare request
// text, and requests that are not a channel get no answer. The /6043 table kRecordMode describes
// one element of the "records" list, not the whole request. The three REPLY messages are those of
// the entries that answer CGI ERROR when the daemon stays silent.
#define RECORD_MODULE(REQUEST, REPLY, RELAY)                                                       \
    /* holidays */                                                                                 \
    REQUEST("/6030", on_get_holiday_info, Get, Storage, kNoFields,                                 \
            "JSON {\"holidays\": [stored holiday]}")                                               \
    REQUEST("/6031", on_set_holiday_info, Post, Storage, record_fields::kHoliday,                  \
            "OK; no answer for a bad request", holidays_changed_msg, op_log_msg)                   \
    /* recording schedules, modes and parameters */                                                \
    REQUEST("/6040", on_get_record_info, Get, Storage, kNoFields,                                  \
            "JSON {\"id\", \"schedule\": [8 days of 48 plans]} of the channel the request text "   \
            "names; no answer for a text that is not a channel")                                   \
    REQUEST("/6041", on_set_record_info, Post, Storage, record_fields::kRecordScheduleRequest,     \
            "OK; no answer for a bad request", record_mode_mask_changed_msg,                       \
            record_schedule_changed_msg, op_log_msg)                                               \
    REQUEST("/6042", on_get_record_mode_info, Get, Storage, kNoFields,                             \
            "JSON {\"records\": [{\"id\", \"mode\"}]} of the first \"max_cameras\" channels")      \
    REQUEST("/6043", on_set_record_mode_info, Post, Storage, record_fields::kRecordMode,           \
            "OK or ERROR (a bad element, more than 64, no \"records\" list); no answer for bad "   \
            "JSON",                                                                                \
            op_log_msg, record_mode_changed_msg)                                                   \
    REQUEST("/6044", on_get_record_param_info, Get, Storage, kNoFields,                            \
            "JSON: the recording parameters of the channel the request text names; no answer "     \
            "for a text that is not a channel")                                                    \
    REQUEST("/6045", on_set_record_param_info, Post, Storage, record_fields::kRecordParamsRequest, \
            "JSON {\"resp\": 0, or -1 when a camera refused its ANR change}; no answer for a "     \
            "bad request; {status:\"CGI ERROR\"} when the daemon does not answer",                 \
            record_params_changed_msg, op_log_msg, anr_change_msg)                                 \
    REQUEST("/6046", on_get_record_support, Get, Storage, kNoFields,                               \
            "JSON {\"chnid\", \"support\"} from the daemon; no answer for a text that is not a "   \
            "channel; {status:\"CGI ERROR\"} when the daemon does not answer",                     \
            record_support_msg)                                                                    \
    REQUEST("/6047", on_get_record_streams, Get, Storage, kNoFields,                               \
            "JSON {\"primary\", \"secondary\", \"size\"} from the daemon; {status:\"CGI "          \
            "ERROR\"} when it does not answer",                                                    \
            record_streams_msg)                                                                    \
    REPLY(anr_change_msg, on_set_record_param_info_cb)                                             \
    REPLY(record_support_msg, on_get_record_support_cb)                                            \
    REPLY(record_streams_msg, on_get_record_streams_cb)

// Declares from RECORD_MODULE what record_module.cpp defines, so both stay in step with the list.
NVR_DECLARE_MODULE(RECORD_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_record_ipc_callback(void* context, qv_msg_header* header, void* payload);
// holidays.cpp and record_schedules.cpp use this link to tell the daemon of a change and to log
// it. log_channel takes the stored id, and the record it writes names that id + 1.
inline constexpr ModuleLink kRecordLink{on_record_ipc_callback};

// Returns json_check_fields over kHoliday, the same table on_set_holiday_info decodes with.
int check_holiday_info(json_object* request);
// Checks against kRecordScheduleRequest, the table on_set_record_info decodes, so a change to that
// table affects both the check and the decode.
int check_record_info(json_object* request);
int check_record_param_info(json_object* request);

}  // namespace nvr::record
