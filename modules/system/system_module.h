// The system module: its handlers, reply callbacks and reply dispatcher.
#pragma once

#include "platform/qvsock/qv_sock.h"

struct json_object;

// The one reply dispatcher every handler of this module gives to cgi_start_ipc.
void on_system_ipc_callback(void* context, qv_msg_header* header, void* payload);

// Login and session.
int on_user_login(char* text);
int on_user_login_from_mail(char* text);
void on_user_login_from_mail_cb(int count, void* payload);

// User accounts.
int on_get_user_list(char* text);
int on_add_new_user(char* text);
int on_set_user_info(char* text);
int on_del_user_info(char* text);
int on_get_oem_user_list(char* text);
int on_modify_poe_camera_pwd(char* text);
int on_notify_poe_camera_pwd(char* text);
int on_cgi_set_user_info(char* text);
void on_modify_poe_camera_pwd_cb(int count, void* payload);
int check_add_user_info(json_object* request);
int check_del_user_info(json_object* request);

// Maintenance options ("/vb.htm").
int on_vb_option(char* text);
