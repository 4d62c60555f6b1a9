// The live view and playback module: its requests in registry order and the daemon replies its
// dispatcher takes (see modules/module_decl.h). Its pages land with their handlers.
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"

#define STREAM_MODULE(REQUEST, REPLY)

NVR_DECLARE_MODULE(STREAM_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_stream_callback(void* context, qv_msg_header* header, void* payload);
inline constexpr ModuleLink kStreamLink{on_stream_callback};
