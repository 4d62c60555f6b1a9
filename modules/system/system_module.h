// The system module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"

#define SYSTEM_MODULE(REQUEST, REPLY)                                                             \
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
    REQUEST("/logout", on_user_logout, Any, SignedIn, kNoFields,                                 \
            "OK: the session of the \"sessionId\" cookie has ended (its id is refused "        \
            "from now on)")                                                                       \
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
    REPLY(poe_password_msg, on_modify_poe_camera_pwd_cb)                                          \
    REPLY(mail_login_msg, on_user_login_from_mail_cb)

NVR_DECLARE_MODULE(SYSTEM_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_system_ipc_callback(void* context, qv_msg_header* header, void* payload);
inline constexpr ModuleLink kSystemLink{on_system_ipc_callback};

int check_add_user_info(json_object* request);
int check_del_user_info(json_object* request);
