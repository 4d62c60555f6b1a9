// The network module: its handlers, reply callbacks and reply dispatcher.
#pragma once

#include "platform/qvsock/qv_sock.h"

// The one reply dispatcher every handler of this module gives to cgi_start_ipc.
void on_network_ipc_callback(void* context, qv_msg_header* header, void* payload);

// Time and NTP.
int on_get_time_info(char* text);
int on_set_time_info(char* text);
void on_set_systime_cb(int count, void* payload);

// 0 when a "/7001" request carries every required member and both enables are 0 or 1.
struct json_object;
int check_time_info(json_object* request);
// Sync interval in minutes ↔ its code 0..8 (other minutes → 4, other codes → 1440).
int sync_interval_to_code(int minutes);
int sync_code_to_interval(int code);
