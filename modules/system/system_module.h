// The system module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"
#include "modules/system/maintenance_fields.h"

namespace nvr::system {

// Each row is expanded by the three macros the caller passes in. A REQUEST row gives the path, the
// handler, the request kind (Post, Get, Any or Upload), the access level, the field table of its
// body (kNoFields when it takes none), the answer described in words, and then each message the
// handler may send. One handler may serve two paths, as on_get_system_info does for "/1009" and
// "/1020". A REPLY row routes one daemon message to its callback, and several messages may share a
// callback, as the four audio file messages do with on_cgi_common_json_cb.
#define SYSTEM_MODULE(REQUEST, REPLY, RELAY)                                                       \
    /* sign-in */                                                                                  \
    REQUEST("/1000", on_user_login, Post, Open, user_fields::kLoginRequest,                        \
            "text/plain JSON: {\"type\"} alone when refused (-1 unknown or wrong digest, -2 "      \
            "web sign-in forbidden), else the user's rights, \"sessionId\" and device facts; "     \
            "no answer for bad JSON",                                                              \
            op_log_msg)                                                                            \
    REQUEST("/1018", on_user_login_from_mail, Get, Open, kNoFields,                                \
            "a Location header: index page with five session cookies when the daemon "             \
            "accepts the link, home page otherwise; CGI ERROR when it does not answer",            \
            mail_login_msg)                                                                        \
    REQUEST("/logout", on_user_logout, Any, SignedIn, kNoFields,                                   \
            "OK: the session of the \"sessionId\" cookie has ended (its id is refused "            \
            "from now on)")                                                                        \
    /* user accounts */                                                                            \
    REQUEST("/6070", on_get_user_list, Get, Admin, kNoFields,                                      \
            "JSON array of the users in use (user list element)")                                  \
    REQUEST("/6071", on_add_new_user, Post, Admin, user_fields::kAddUserRequest,                   \
            "id=<slot>, FAILED_FULL or SAMEUSER; no answer for a bad request", users_changed_msg,  \
            op_log_msg)                                                                            \
    REQUEST("/6072", on_set_user_info, Post, Admin, user_fields::kChangeUserBody,                  \
            "OK or SAMEUSER; no answer for bad JSON", user_changed_msg)                            \
    REQUEST("/6073", on_del_user_info, Post, Admin, user_fields::kDelUserRequest,                  \
            "OK; no answer for a bad request", user_changed_msg, op_log_msg)                       \
    REQUEST("/6074", on_get_oem_user_list, Get, Admin, kNoFields,                                  \
            "JSON array of the factory users; no answer without the factory database")             \
    REQUEST("/6075", on_modify_poe_camera_pwd, Any, Admin, kNoFields,                              \
            "the daemon's result number; {status:\"CGI ERROR\"} when it does not answer",          \
            poe_password_msg)                                                                      \
    REQUEST("/6076", on_notify_poe_camera_pwd, Any, Admin, kNoFields, "OK",                        \
            poe_password_notice_msg)                                                               \
    REQUEST("/6077", on_cgi_set_user_info, Any, Admin, kNoFields, "OK", users_changed_msg)         \
    /* maintenance options */                                                                      \
    REQUEST("/vb.htm", on_vb_option, Get, Admin, kNoFields,                                        \
            "per option: OK, the software version, ERROR (unknown option) or PARAM ERROR",         \
            web_language_msg)                                                                      \
    /* log viewer */                                                                               \
    REQUEST("/1002", on_get_log_info, Post, Status, log_fields::kSearch,                           \
            "JSON page of log entries {count, num, curPageNum, log}; ERROR (JSON header) for a "   \
            "short reply; {status:\"CGI ERROR\"} for a bad request or a silent daemon",            \
            log_search_msg)                                                                        \
    REQUEST("/1021", on_get_log_details, Post, Status, log_fields::kDetail,                        \
            "the daemon's detail text; CGI ERROR when it does not answer; no answer for a bad "    \
            "request",                                                                             \
            log_detail_msg)                                                                        \
    REQUEST("/1003", on_download_logfile, Post, Status, log_fields::kExport,                       \
            "a CSV download <prefix>_log_<MAC>_<time>.csv; {status:\"CGI ERROR\"} when the "       \
            "daemon does not answer; no answer for a bad request",                                 \
            log_export_msg)                                                                        \
    REQUEST("/1022", on_check_download_log, Get, Status, kNoFields,                                \
            "OK while an export runs, else NO")                                                    \
    REQUEST("/1015", on_get_log_type_list, Post, Status, log_fields::kTypeList,                    \
            "JSON {mainType: [{key, name}], subType: [[{key, name}]]}; {status:\"CGI ERROR\"} "    \
            "for bad JSON")                                                                        \
    /* device maintenance: restart, factory restore, configuration export and import */            \
    REQUEST("/1004", on_restart_device, Any, Admin, kNoFields, "OK; the recorder restarts",        \
            restart_msg, op_log_msg)                                                               \
    REQUEST("/1005", on_get_restart_state, Any, Admin, kNoFields,                                  \
            "OK once the restarted daemon is up, else NO OK")                                      \
    REQUEST("/1006", on_restore_device, Post, Admin, maintenance_fields::kRestoreRequest,          \
            "OK, then the factory restore and the restart; no answer for bad JSON",                \
            factory_restore_msg, factory_restore_apply_msg, restart_msg, op_log_msg)               \
    REQUEST("/1007", on_export_config, Any, Admin, kNoFields,                                      \
            "OK filename=<export name>\\r\\n (or OK); CGI ERROR when the export fails",            \
            op_log_msg)                                                                            \
    REQUEST("/1013", on_download_config, Any, Admin, kNoFields,                                    \
            "the export as a download (removed afterwards); nothing without one")                  \
    REQUEST("/1008", on_import_config, Upload, Admin, kNoFields,                                   \
            "OK when the uploaded export is restored; CGI ERROR for a file that is not a whole "   \
            "export (nothing changes)",                                                            \
            op_log_msg)                                                                            \
    REQUEST("/1019", on_ignore_upload, Upload, Admin, kNoFields,                                   \
            "Status: 204 No Content, no body (the upload is removed)")                             \
    REQUEST("/dw.cgi", on_refuse_download, Any, SignedIn, kNoFields, "NG download")                \
    REQUEST("/1023", on_clear_fs_dbup, Any, Admin, kNoFields, "OK")                                \
    REQUEST("/1024", on_clear_permission_update, Any, Admin, kNoFields, "OK")                      \
    /* device maintenance: service entries and the access filter */                                \
    REQUEST("/json", on_get_language_json, Get, Open, kNoFields,                                   \
            "application/json: the page's fragment of the language file (query \"lang=<l>&page="   \
            "<p>&[sub=<s>&]\"); ERROR PAGE. or ERROR LANG.")                                       \
    REQUEST("/oem", on_upload_oem, Upload, Admin, kNoFields,                                       \
            "OK when the encrypted customisation package (query aes=<key>) is unpacked into "      \
            "/mnt/nand2; ERROR otherwise")                                                         \
    REQUEST("/ipc", on_set_camera_ip_batch, Post, Admin, maintenance_fields::kCameraIpBatch,       \
            "OK; no answer for bad JSON or a start that is no IPv4 address")                       \
    REQUEST("/6300", on_get_access_filter, Any, Admin, kNoFields,                                  \
            "JSON: filterEnable, filterType, filterList [{address_type, address}]")                \
    REQUEST("/6301", on_set_access_filter, Post, Admin, maintenance_fields::kAccessFilterSwitches, \
            "OK (filterList: its first 100 elements are kept); no answer for bad JSON",            \
            access_filter_changed_msg)                                                             \
    /* device maintenance: diagnosis package and alarm sound files */                              \
    REQUEST("/6310", on_export_diagnosis, Any, Admin, kNoFields,                                   \
            "OK/<URL-encoded package path>\\r\\n, or Failed", diagnosis_export_msg)                \
    REQUEST("/6311", on_download_diagnosis, Get, Admin, kNoFields,                                 \
            "the diagnosis package named by the URL-encoded query as a download (removed "         \
            "afterwards); nothing for any other file")                                             \
    REQUEST("/6320", on_get_audio_file_list, Any, Admin, kNoFields,                                \
            "JSON {audioFileList: [{id, enable, name}], status: 0}; JSON error without an answer", \
            audio_file_list_msg)                                                                   \
    REQUEST("/6321", on_upload_audio_file, Upload, Admin, kNoFields,                               \
            "CGI OK status:[0], data:[<name in URL-safe Base64>] for a .wav upload, else CGI "     \
            "ERROR status:[-1], data:[...]")                                                       \
    REQUEST("/6322", on_add_audio_file, Post, Admin, maintenance_fields::kAudioAddRequest,         \
            "JSON {status}; JSON error for a bad upload name or display name", audio_file_add_msg, \
            op_log_msg)                                                                            \
    REQUEST("/6323", on_del_audio_files, Post, Admin, maintenance_fields::kAudioDeleteRequest,     \
            "JSON {status}; JSON error for a mask without slot bits", audio_file_delete_msg,       \
            op_log_msg)                                                                            \
    REQUEST("/6324", on_edit_audio_file, Post, Admin, maintenance_fields::kAudioEditRequest,       \
            "JSON {status}; JSON error for a bad name", audio_file_edit_msg, op_log_msg)           \
    REQUEST("/6325", on_send_audio_file_id, Post, Admin, maintenance_fields::kAudioPlayRequest,    \
            "JSON {status}", audio_file_play_msg)                                                  \
    /* firmware upgrade */                                                                         \
    REQUEST("/1010", on_upgrade_system, Upload, Admin, kNoFields,                                  \
            "OK and the restart's OK; the daemon's error code, or 0 when it does not answer",      \
            upgrade_msg, restart_msg, op_log_msg)                                                  \
    REQUEST("/1011", on_clean_upgrade_files, Any, Admin, kNoFields,                                \
            "OK when no recorder image waits, Error when one does")                                \
    REQUEST("/1034", on_cgi_upgrade_system_init, Any, Admin, kNoFields, "JSON {\"res\": 0}",       \
            upgrade_prepare_msg)                                                                   \
    REQUEST("/6082", on_upgrade_camera, Upload, Admin, kNoFields,                                  \
            "OK when the camera image is present, Error when not")                                 \
    REQUEST("/6083", on_start_upgrade_camera, Post, Admin,                                         \
            maintenance_fields::kCameraUpgradeRequest,                                             \
            "JSON {chnid, status}; CGI ERROR when the daemon does not answer; JSON error for bad " \
            "JSON",                                                                                \
            camera_upgrade_msg)                                                                    \
    REQUEST("/6084", on_stop_upgrade_camera, Any, Admin, kNoFields, "OK", camera_upgrade_stop_msg) \
    REQUEST("/6087", on_check_nvr_online_upgrade, Any, Admin, kNoFields,                           \
            "JSON {state, fileSize, softversion, url, description}; CGI ERROR when the daemon "    \
            "does not answer",                                                                     \
            online_version_msg)                                                                    \
    REQUEST("/6088", on_nvr_online_upgrade, Any, Admin, kNoFields,                                 \
            "JSON {res} (0, then the restart); JSON error when the daemon does not answer",        \
            upgrade_prepare_msg, upgrade_msg, restart_msg, op_log_msg)                             \
    REQUEST("/6085", on_get_online_upgrade, Post, Admin,                                           \
            maintenance_fields::kOnlineDownloadRequest,                                            \
            "JSON {res}; CGI ERROR when the daemon does not answer; JSON error for bad JSON or "   \
            "type",                                                                                \
            upgrade_prepare_msg, online_download_msg)                                              \
    REQUEST("/6086", on_del_online_upgrade, Post, Admin,                                           \
            maintenance_fields::kOnlineDiscardRequest,                                             \
            "JSON {res}; CGI ERROR when the daemon does not answer; JSON error for bad JSON or "   \
            "type",                                                                                \
            online_discard_msg)                                                                    \
    REQUEST("/6089", on_check_ipc_online_upgrade, Post, Admin,                                     \
            maintenance_fields::kCameraCheckRequest,                                               \
            "JSON {check: [64 versions]}; CGI ERROR when the daemon does not answer; JSON error "  \
            "for bad JSON",                                                                        \
            camera_online_check_msg)                                                               \
    REPLY(log_search_msg, on_log_search_info_cb)                                                   \
    REPLY(log_export_msg, on_log_web_export_info_cb)                                               \
    REPLY(log_detail_msg, on_cgi_common_reply_text_cb)                                             \
    /* system information and general settings */                                                  \
    REQUEST("/1009", on_get_system_info, Get, SignedIn, kNoFields,                                 \
            "JSON of the device facts, parameters and uptime; {status:\"CGI ERROR\"} when the "    \
            "daemon does not answer a whole record",                                               \
            system_info_msg)                                                                       \
    REQUEST("/1020", on_get_system_info, Get, SignedIn, kNoFields, "as /1009", system_info_msg)    \
    REQUEST("/1012", on_set_system_info, Post, Settings, system_info_fields::kSetSystemInfo,       \
            "OK; no answer for a bad request", device_id_msg, config_changed_msg)                  \
    REQUEST("/6080", on_get_general_info, Get, Settings, kNoFields,                                \
            "JSON of the general settings (general settings element)")                             \
    REQUEST("/6081", on_set_general_info, Post, Settings, system_info_fields::kGeneralRequest,     \
            "SUB while the second output is in control, else OK; no answer for a bad request",     \
            sub_output_msg, device_id_msg, config_changed_msg, output_resolution_msg,              \
            apply_resolution_msg, audio_output_msg, op_log_msg, restart_msg)                       \
    REQUEST("/1016", on_get_auto_maintenance, Get, Settings, kNoFields,                            \
            "JSON {logRetention, photoRetention}")                                                 \
    REQUEST("/1017", on_set_auto_maintenance, Post, Settings, system_info_fields::kMaintenance,    \
            "OK; no answer for a bad request", maintenance_changed_msg)                            \
    REQUEST("/1032", on_get_auto_reboot, Get, Settings, kNoFields,                                 \
            "JSON {enable, wday, hour, minutes, seconds}")                                         \
    REQUEST("/1033", on_set_auto_reboot, Post, Settings, system_info_fields::kAutoReboot,          \
            "OK; no answer for bad JSON or a member of the wrong type", autoreboot_changed_msg)    \
    REQUEST("/1030", on_get_upnp_info, Get, Settings, kNoFields,                                   \
            "JSON of the UPnP mapping with http_port and rtsp_port")                               \
    REQUEST("/1031", on_set_upnp_info, Post, Settings, system_info_fields::kUpnpRequest,           \
            "OK; no answer for bad JSON or a member of the wrong type", upnp_msg)                  \
    REQUEST("/1001", on_change_language, Post, Settings, kNoFields,                                \
            "OK, or FAILED when the list could not be written; no answer for a bad list")          \
    REQUEST("/1014", on_record_user_event, Any, SignedIn, kNoFields, "OK", op_log_msg)             \
    REPLY(system_info_msg, on_get_system_info_cb)                                                  \
    REPLY(poe_password_msg, on_modify_poe_camera_pwd_cb)                                           \
    REPLY(diagnosis_export_msg, on_export_diagnosis_cb)                                            \
    REPLY(audio_file_list_msg, on_get_audio_file_list_cb)                                          \
    REPLY(audio_file_add_msg, on_cgi_common_json_cb)                                               \
    REPLY(audio_file_delete_msg, on_cgi_common_json_cb)                                            \
    REPLY(audio_file_edit_msg, on_cgi_common_json_cb)                                              \
    REPLY(audio_file_play_msg, on_cgi_common_json_cb)                                              \
    REPLY(upgrade_msg, on_upgrade_system_cb)                                                       \
    REPLY(camera_upgrade_msg, on_start_upgrade_camera_cb)                                          \
    REPLY(online_version_msg, on_check_nvr_online_upgrade_cb)                                      \
    REPLY(online_download_msg, on_online_result_cb)                                                \
    REPLY(online_discard_msg, on_online_result_cb)                                                 \
    REPLY(camera_online_check_msg, on_check_ipc_online_upgrade_cb)                                 \
    REPLY(mail_login_msg, on_user_login_from_mail_cb)

// Expands the same list in this header, so files that include it, such as upgrade.cpp, share the
// declarations generated from it, while system_module.cpp expands it once more with
// NVR_DEFINE_MODULE to build the tables and the dispatcher. Because both expansions read one list,
// a row added, removed or moved changes both together. A row's handler and callback still need
// their definitions in some file of the module, as upgrade.cpp gives for the firmware rows.
NVR_DECLARE_MODULE(SYSTEM_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_system_ipc_callback(void* context, qv_msg_header* header, void* payload);
// Handlers send through this link: tell sends without waiting, ask waits and returns 0 when no
// reply comes, and log records an operation. A reply reaches on_system_ipc_callback, which hands
// it to the callback of its REPLY row; in flash_recorder that callback stores g_upgrade_result
// before ask returns, so the value is read right after. In upgrade.cpp each message sent with ask
// or ask_or_reply_error has a REPLY row and each one only told has none, so a newly asked message
// needs its REPLY row to reach a callback.
inline constexpr ModuleLink kSystemLink{on_system_ipc_callback};

// Declared outside the list, so it has no path of its own. It takes the body already parsed as a
// json-c object, not the raw text that handlers such as on_upgrade_system receive, and returns an
// int.
int check_add_user_info(json_object* request);
// Like check_add_user_info, it sits outside the list with no path, and it takes a parsed json-c
// object rather than the request text.
int check_del_user_info(json_object* request);

}  // namespace nvr::system
