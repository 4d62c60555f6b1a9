// The system module: request table, reply dispatcher.
#include "modules/system/system_module.h"

#include "core/module_support.h"
#include "modules/module_tables.h"

namespace {

constexpr WebReq kSystemRequests[] = {
    // login and session
    {"/1000", on_user_login},
    {"/1018", on_user_login_from_mail},
    // user accounts
    {"/6070", on_get_user_list},
    {"/6071", on_add_new_user},
    {"/6072", on_set_user_info},
    {"/6073", on_del_user_info},
    {"/6074", on_get_oem_user_list},
    {"/6075", on_modify_poe_camera_pwd},
    {"/6076", on_notify_poe_camera_pwd},
    {"/6077", on_cgi_set_user_info},
    // maintenance options
    {"/vb.htm", on_vb_option},
};

// Reply type → callback, with the record size that turns the payload size into a count.
constexpr ReplyRow kSystemReplies[] = {
    {8265, kReplyWords, on_modify_poe_camera_pwd_cb},
    {8504, kReplyWords, on_user_login_from_mail_cb},
};

}  // namespace

std::span<const WebReq> system_module_requests() {
    return kSystemRequests;
}

void on_system_ipc_callback(void* context, qv_msg_header* header, void* payload) {
    dispatch_reply(kSystemReplies, header, payload);
}
