// The network module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"

#define NETWORK_MODULE(REQUEST, REPLY)                                                   \
    /* time and NTP */                                                                   \
    REQUEST("/7000", on_get_time_info, Get, Settings, kNoFields,                         \
            "JSON: the clock (dateYear, dateMon, dateDay, dateHour, dateMin, dateSec, "  \
            "serverTime), then the time settings")                                       \
    REQUEST("/7001", on_set_time_info, Post, Settings, kTimeFields,                      \
            "OK (with {status:\"CGI ERROR\"} after it when the daemon does not set the " \
            "clock); no answer for a bad request",                                       \
            set_time_msg, time_changed_msg, op_log_msg)                                  \
    REPLY(set_time_msg, on_set_systime_cb)

NVR_DECLARE_MODULE(NETWORK_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_network_ipc_callback(void* context, qv_msg_header* header, void* payload);
inline constexpr ModuleLink kNetworkLink{on_network_ipc_callback};

// 0 when a "/7001" request carries every required member and both enables are 0 or 1.
int check_time_info(json_object* request);
// Sync interval in minutes ↔ its code 0..8 (other minutes → 4, other codes → 1440).
int sync_interval_to_code(int minutes);
int sync_code_to_interval(int code);
