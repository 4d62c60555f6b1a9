// The alarm input and output module: its requests in registry order and the daemon replies its
// dispatcher takes (see modules/module_decl.h). Its pages land with their handlers.
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"

#define ALARM_MODULE(REQUEST, REPLY)

NVR_DECLARE_MODULE(ALARM_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_alarm_ipc_callback(void* context, qv_msg_header* header, void* payload);
inline constexpr ModuleLink kAlarmLink{on_alarm_ipc_callback};
