// The storage module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"

namespace nvr::storage {

// Each REQUEST entry gives, in order, the path, its handler, the accepted method, the area, the
// field table checked before the handler runs (kNoFields for none), the answer described in words,
// and then the daemon messages it sends. Each REPLY entry names a daemon message and the callback
// the dispatcher runs for it. The entries stay in registry order rather than path order, which is
// why "/6222" comes before "/6220". The list has no RELAY entries.
#define STORAGE_MODULE(REQUEST, REPLY, RELAY)                                                       \
    /* disks and RAID */                                                                            \
    REQUEST("/6100", on_get_disk_info, Get, Storage, kNoFields,                                     \
            "JSON: resultString, esataType, HDD (the disks the daemon reports and the "             \
            "configured network disks, by port), maxDiskNum; {status:\"CGI ERROR\"} when the "      \
            "daemon does not answer",                                                               \
            disk_list_msg)                                                                          \
    REQUEST("/6101", on_set_disk_info, Post, Storage, storage_fields::kDiskSettingsRequest,         \
            "OK; no answer for a bad request or a port the disk table does not hold",               \
            disk_settings_msg, op_log_msg)                                                          \
    REQUEST("/6102", on_format_disk, Any, Storage, kNoFields,                                       \
            "text: the port 0..36 → OK, USING, ERROR FORMAT or NAS LOW CAP (nothing for another " \
            "status); {status:\"CGI ERROR\"} when the daemon does not answer; no answer for "       \
            "another text",                                                                         \
            format_disk_msg, op_log_msg)                                                            \
    REQUEST("/6103", on_get_format_progress, Any, Storage, kNoFields,                               \
            "text: a port 0..16 → OK; no answer otherwise")                                         \
    REQUEST("/6104", on_create_raid, Post, Storage, storage_fields::kCreateRaidRequest,             \
            "OK or Error; CGI ERROR when the daemon does not answer; no answer for a bad "          \
            "request",                                                                              \
            create_raid_msg)                                                                        \
    REQUEST("/6105", on_remove_raid, Any, Storage, kNoFields,                                       \
            "JSON number: the array 10..16 → OK or Error; CGI ERROR when the daemon does not "    \
            "answer; no answer otherwise",                                                          \
            remove_raid_msg)                                                                        \
    REQUEST("/6106", on_set_hot_space, Post, Storage, storage_fields::kHotSpareRequest,             \
            "OK or Error; CGI ERROR when the daemon does not answer; no answer for bad JSON",       \
            hot_spare_add_msg, hot_spare_release_msg)                                               \
    REQUEST("/6107", on_rebuild_raid, Post, Storage, storage_fields::kRebuildRequest,               \
            "OK or Error; CGI ERROR when the daemon does not answer; no answer for bad JSON",       \
            rebuild_raid_msg)                                                                       \
    REQUEST("/6108", on_get_raid_mode, Get, Storage, kNoFields, "text: the RAID mode (0 or 1)")     \
    REQUEST("/6109", on_set_raid_mode, Any, Storage, kNoFields,                                     \
            "text: the RAID mode, anything but 0 and 1 stored as 0 → OK")                           \
    /* network disks, recycling, S.M.A.R.T., quotas and groups */                                   \
    REQUEST("/6200", on_del_disk_nas, Post, Storage, storage_fields::kPortListRequest,              \
            "OK or Error; CGI ERROR when the daemon does not answer; no answer for bad JSON",       \
            nas_remove_msg, op_log_msg)                                                             \
    REQUEST("/6201", on_add_disk_nas, Post, Storage, storage_fields::kNasAddRequest,                \
            "every member an array, entry i of each one disk (\"type\" may be one number for "      \
            "all); ports outside 1..36 skipped → JSON {status: 0, res}; CGI ERROR when the "      \
            "daemon does not answer; no answer for bad JSON",                                       \
            nas_add_msg, op_log_msg)                                                                \
    REQUEST("/6202", on_search_disk_nas, Post, Storage, storage_fields::kNasSearchRequest,          \
            "JSON {resultString, NAS: [{filePath}]}; {status:\"CGI ERROR\"} when the daemon "       \
            "does not answer; no answer for bad JSON",                                              \
            nas_search_msg)                                                                         \
    REQUEST("/6203", on_edit_disk_nas, Post, Storage, storage_fields::kNasRequest,                  \
            "JSON {status: 0, res}; CGI ERROR when the daemon does not answer; no answer for a "    \
            "bad request",                                                                          \
            nas_edit_msg, op_log_msg)                                                               \
    REQUEST("/6204", on_set_recycle_mode, Post, Storage, storage_fields::kRecycleFields,            \
            "JSON {status: \"OK\"}; {status:\"CGI ERROR\"} when the daemon does not answer; no "    \
            "answer for bad JSON",                                                                  \
            recycle_set_msg)                                                                        \
    REQUEST("/6205", on_get_recycle_mode, Get, Storage, kNoFields,                                  \
            "JSON {mode, esata}; {status:\"CGI ERROR\"} when the daemon does not answer",           \
            recycle_get_msg)                                                                        \
    REQUEST("/6206", on_get_smart_attr, Post, Storage, storage_fields::kPortListRequest,            \
            "the last of the first num ports (1..36) → JSON {selfEvaluation: 1 passed, 0 not}; "  \
            "{status:\"CGI ERROR\"} when the daemon does not answer; no answer without a port",     \
            smart_attr_msg)                                                                         \
    REQUEST("/6207", on_remove_disk, Post, Storage, storage_fields::kRemoveDiskRequest,             \
            "OK or Error; CGI ERROR for a network disk, {status:\"CGI ERROR\"} otherwise, when "    \
            "the daemon does not answer; no answer for bad JSON",                                   \
            remove_raid_msg, nas_remove_msg, remove_disk_msg, op_log_msg)                           \
    REQUEST("/6208", on_get_quota_info, Get, Storage, kNoFields,                                    \
            "JSON {enable, quota_array, channel (16 groups), disk (36 ports: group + 1), "          \
            "max_chan, group_enable}; {status:\"CGI ERROR\"} when the daemon does not answer",      \
            quota_get_msg)                                                                          \
    REQUEST("/6209", on_set_quota_info, Post, Storage, storage_fields::kQuotaRequest,               \
            "at most 64 quota_array entries {channel 0..63, video_quota, picture_quota} → OK or " \
            "Error; CGI ERROR when the daemon does not answer; no answer without enable",           \
            quota_set_msg)                                                                          \
    REQUEST("/6210", on_set_group_info, Post, Storage, storage_fields::kGroupRequest,               \
            "channel: at most 16 channel texts, one per group → OK; no answer for bad JSON",        \
            group_mode_msg, group_channels_msg, groups_changed_msg)                                 \
    /* eSATA and automatic backup */                                                                \
    REQUEST("/6222", on_get_esata_auto_backup_status, Get, Storage, kNoFields,                      \
            "JSON {status, percent, last_time, capacity}; {status:\"CGI ERROR\"} when the "         \
            "daemon does not answer",                                                               \
            esata_backup_status_msg)                                                                \
    REQUEST("/6220", on_get_esata_auto_backup_info, Get, Storage, kNoFields,                        \
            "JSON: the eSATA automatic backup settings")                                            \
    REQUEST("/6221", on_set_esata_auto_backup_info, Post, Storage,                                  \
            storage_fields::kEsataBackupRequest,                                                    \
            "settings stored when stopBackup is 0 → JSON {result}; {status:\"CGI ERROR\"} when "  \
            "the daemon does not answer; no answer for bad JSON",                                   \
            esata_backup_msg)                                                                       \
    REQUEST("/6223", on_get_export_disk_info, Get, Storage, kNoFields,                              \
            "JSON {port, result: 0} of the first export disk, or {result: -1}; "                    \
            "{status:\"CGI ERROR\"} when the daemon does not answer",                               \
            export_disks_msg)                                                                       \
    REQUEST("/6224", on_format_esata_disk, Post, Storage, storage_fields::kEsataFormatRequest,      \
            "JSON {result}; {status:\"CGI ERROR\"} for a bad port or when the daemon does not "     \
            "answer; no answer for bad JSON",                                                       \
            esata_format_msg)                                                                       \
    REQUEST("/6225", on_get_auto_backup_status, Get, Storage, kNoFields,                            \
            "JSON {status}; {status:\"CGI ERROR\"} when the daemon does not answer",                \
            auto_backup_status_msg)                                                                 \
    REQUEST("/6226", on_set_auto_backup_stop, Any, Storage, kNoFields,                              \
            "JSON {result}; {status:\"CGI ERROR\"} when the daemon does not answer",                \
            auto_backup_stop_msg)                                                                   \
    REQUEST("/6227", on_get_format_info, Get, Storage, kNoFields,                                   \
            "JSON {status, port, type, percent} of the first format; {status:\"CGI ERROR\"} "       \
            "when the daemon does not answer",                                                      \
            format_states_msg)                                                                      \
    REPLY(disk_list_msg, on_get_storage_info_cb)                                                    \
    REPLY(format_disk_msg, on_format_disk_cb)                                                       \
    REPLY(create_raid_msg, on_create_raid_cb)                                                       \
    REPLY(remove_raid_msg, on_remove_raid_cb)                                                       \
    REPLY(remove_disk_msg, on_remove_raid_cb)                                                       \
    REPLY(hot_spare_add_msg, on_create_space_cb)                                                    \
    REPLY(hot_spare_release_msg, on_remove_space_cb)                                                \
    REPLY(rebuild_raid_msg, on_rebuild_raid_cb)                                                     \
    REPLY(nas_remove_msg, on_del_disk_nas_cb)                                                       \
    REPLY(nas_add_msg, on_update_disk_nas_cb)                                                       \
    REPLY(nas_edit_msg, on_update_disk_nas_cb)                                                      \
    REPLY(nas_search_msg, on_search_disk_nas_cb)                                                    \
    REPLY(recycle_set_msg, on_set_recycle_cb)                                                       \
    REPLY(recycle_get_msg, on_get_recycle_mode_cb)                                                  \
    REPLY(smart_attr_msg, on_get_smart_attr_cb)                                                     \
    REPLY(quota_get_msg, on_get_quota_info_cb)                                                      \
    REPLY(quota_set_msg, on_set_quota_info_cb)                                                      \
    REPLY(esata_backup_msg, on_set_esata_auto_backup_info_cb)                                       \
    REPLY(esata_backup_status_msg, on_get_esata_auto_backup_status_cb)                              \
    REPLY(export_disks_msg, on_get_export_disk_info_cb)                                             \
    REPLY(esata_format_msg, on_format_esata_disk_web_cb)                                            \
    REPLY(auto_backup_status_msg, on_cgi_get_auto_backup_status_cb)                                 \
    REPLY(auto_backup_stop_msg, on_cgi_set_auto_backup_stop_cb)                                     \
    REPLY(format_states_msg, on_cgi_get_format_info_cb)

// NVR_DEFINE_MODULE in storage_module.cpp expands this same STORAGE_MODULE list with
// on_storage_ipc_callback. Adding, removing or reordering an entry therefore changes both the
// declarations and the definitions together. Every handler and callback the list names must exist
// under exactly that name in this namespace.
NVR_DECLARE_MODULE(STORAGE_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_storage_ipc_callback(void* context, qv_msg_header* header, void* payload);
// Every storage handler that sends to the daemon goes through this link, so every reply reaches
// on_storage_ipc_callback. There it is routed by the REPLY entries above: remove_raid_msg and
// remove_disk_msg share one callback, and so do nas_add_msg and nas_edit_msg. Messages named only
// in REQUEST entries, such as op_log_msg, disk_settings_msg and the three group messages, have no
// REPLY entry, so the dispatcher has no callback for them.
inline constexpr ModuleLink kStorageLink{on_storage_ipc_callback};

// These checks on an already parsed request sit outside the module list, so they are not
// registered as requests and have no path of their own.
int check_disk_info(json_object* request);
int check_raid_info(json_object* request);

}  // namespace nvr::storage
