// The quick settings module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h). Its pages land with their handlers.
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"

namespace nvr::quick {

#define QUICK_MODULE(REQUEST, REPLY, RELAY)

NVR_DECLARE_MODULE(QUICK_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_quick_ipc_callback(void* context, qv_msg_header* header, void* payload);
inline constexpr ModuleLink kQuickLink{on_quick_ipc_callback};

}  // namespace nvr::quick
