// The system module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"

#define SYSTEM_MODULE(REQUEST, REPLY, RELAY)                                                      \
    /* sign-in */                                                                                 \
    REQUEST("/1000", on_user_login, Post, Open, user_fields::kLoginRequest,                       \
            "text/plain JSON: {\"type\"} alone when refused (-1 unknown or wrong digest, -2 "     \
            "web sign-in forbidden), else the user's rights, \"sessionId\" and device facts; "    \
            "no answer for bad JSON",                                                             \
            op_log_msg)                                                                           \
    REQUEST("/1018", on_user_login_from_mail, Get, Open, kNoFields,                               \
            "a Location header: index page with five session cookies when the daemon "            \
            "accepts the link, home page otherwise; CGI ERROR when it does not answer",           \
            mail_login_msg)                                                                       \
    /* user accounts */                                                                           \
    REQUEST("/6070", on_get_user_list, Get, Admin, kNoFields,                                     \
            "JSON array of the users in use (user list element)")                                 \
    REQUEST("/6071", on_add_new_user, Post, Admin, user_fields::kAddUserRequest,                  \
            "id=<slot>, FAILED_FULL or SAMEUSER; no answer for a bad request", users_changed_msg, \
            op_log_msg)                                                                           \
    REQUEST("/6072", on_set_user_info, Post, Admin, user_fields::kChangeUserRequest,              \
            "OK or SAMEUSER; no answer for bad JSON", user_changed_msg)                           \
    REQUEST("/6073", on_del_user_info, Post, Admin, user_fields::kDelUserRequest,                 \
            "OK; no answer for a bad request", user_changed_msg, op_log_msg)                      \
    REQUEST("/6074", on_get_oem_user_list, Get, Admin, kNoFields,                                 \
            "JSON array of the factory users; no answer without the factory database")            \
    REQUEST("/6075", on_modify_poe_camera_pwd, Any, Admin, kNoFields,                             \
            "the daemon's result number; {status:\"CGI ERROR\"} when it does not answer",         \
            poe_password_msg)                                                                     \
    REQUEST("/6076", on_notify_poe_camera_pwd, Any, Admin, kNoFields, "OK",                       \
            poe_password_notice_msg)                                                              \
    REQUEST("/6077", on_cgi_set_user_info, Any, Admin, kNoFields, "OK", users_changed_msg)        \
    /* maintenance options */                                                                     \
    REQUEST("/vb.htm", on_vb_option, Get, Admin, kNoFields,                                       \
            "per option: OK, the software version, ERROR (unknown option) or PARAM ERROR",        \
            web_language_msg)                                                                     \
    /* log viewer */                                                                              \
    REQUEST("/1002", on_get_log_info, Post, Status, log_fields::kSearch,                          \
            "JSON page of log entries {count, num, curPageNum, log}; ERROR (JSON header) for a "  \
            "short reply; {status:\"CGI ERROR\"} for a bad request or a silent daemon",           \
            log_search_msg)                                                                       \
    REQUEST("/1021", on_get_log_details, Post, Status, log_fields::kDetail,                       \
            "the daemon's detail text; CGI ERROR when it does not answer; no answer for a bad "   \
            "request",                                                                            \
            log_detail_msg)                                                                       \
    REQUEST("/1003", on_download_logfile, Post, Status, log_fields::kExport,                      \
            "a CSV download <prefix>_log_<MAC>_<time>.csv; {status:\"CGI ERROR\"} when the "      \
            "daemon does not answer; no answer for a bad request",                                \
            log_export_msg)                                                                       \
    REQUEST("/1022", on_check_download_log, Get, Status, kNoFields,                               \
            "OK while an export runs, else NO")                                                   \
    REQUEST("/1015", on_get_log_type_list, Post, Status, log_fields::kTypeList,                   \
            "JSON {mainType: [{key, name}], subType: [[{key, name}]]}; {status:\"CGI ERROR\"} "   \
            "for bad JSON")                                                                       \
    REPLY(log_search_msg, on_log_search_info_cb)                                                  \
    REPLY(log_export_msg, on_log_web_export_info_cb)                                              \
    REPLY(log_detail_msg, on_cgi_common_reply_text_cb)                                            \
    /* system information and general settings */                                                 \
    REQUEST("/1009", on_get_system_info, Get, SignedIn, kNoFields,                                \
            "JSON of the device facts, parameters and uptime; {status:\"CGI ERROR\"} when the "   \
            "daemon does not answer a whole record",                                              \
            system_info_msg)                                                                      \
    REQUEST("/1020", on_get_system_info, Get, SignedIn, kNoFields, "as /1009", system_info_msg)   \
    REQUEST("/1012", on_set_system_info, Post, Settings, system_info_fields::kSetSystemInfo,      \
            "OK; no answer for a bad request", device_id_msg, config_changed_msg)                 \
    REQUEST("/6080", on_get_general_info, Get, Settings, kNoFields,                               \
            "JSON of the general settings (general settings element)")                            \
    REQUEST("/6081", on_set_general_info, Post, Settings, system_info_fields::kGeneralRequest,    \
            "SUB while the second output is in control, else OK; no answer for a bad request",    \
            sub_output_msg, device_id_msg, config_changed_msg, output_resolution_msg,             \
            apply_resolution_msg, audio_output_msg, op_log_msg, restart_msg)                      \
    REQUEST("/1016", on_get_auto_maintenance, Get, Settings, kNoFields,                           \
            "JSON {logRetention, photoRetention}")                                                \
    REQUEST("/1017", on_set_auto_maintenance, Post, Settings, system_info_fields::kMaintenance,   \
            "OK; no answer for a bad request", maintenance_changed_msg)                           \
    REQUEST("/1032", on_get_auto_reboot, Get, Settings, kNoFields,                                \
            "JSON {enable, wday, hour, minutes, seconds}")                                        \
    REQUEST("/1033", on_set_auto_reboot, Post, Settings, system_info_fields::kAutoReboot,         \
            "OK; no answer for bad JSON", autoreboot_changed_msg)                                 \
    REQUEST("/1030", on_get_upnp_info, Get, Settings, kNoFields,                                  \
            "JSON of the UPnP mapping with http_port and rtsp_port")                              \
    REQUEST("/1031", on_set_upnp_info, Post, Settings, system_info_fields::kUpnpRequest,          \
            "OK; no answer for bad JSON", upnp_msg)                                               \
    REQUEST("/1001", on_change_language, Post, Settings, kNoFields,                               \
            "OK, or FAILED when the list could not be written; no answer for a bad list")         \
    REQUEST("/1014", on_record_user_event, Any, SignedIn, kNoFields, "OK", op_log_msg)            \
    REPLY(system_info_msg, on_get_system_info_cb)                                                 \
    REPLY(poe_password_msg, on_modify_poe_camera_pwd_cb)                                          \
    REPLY(mail_login_msg, on_user_login_from_mail_cb)

NVR_DECLARE_MODULE(SYSTEM_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_system_ipc_callback(void* context, qv_msg_header* header, void* payload);
inline constexpr ModuleLink kSystemLink{on_system_ipc_callback};

int check_add_user_info(json_object* request);
int check_del_user_info(json_object* request);
