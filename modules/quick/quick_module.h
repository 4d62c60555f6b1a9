// The quick settings module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h). It never waits for the daemon, so its dispatcher takes none.
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"
#include "modules/quick/quick_fields.h"

namespace nvr::quick {

#define QUICK_MODULE(REQUEST, REPLY, RELAY)                                                     \
    REQUEST("/3300", on_set_quick_ssh, Post, Settings, quick_fields::kSshRequest,               \
            "OK; no answer for a bad request", config_changed_msg)                              \
    REQUEST("/3301", on_set_quick_auto_login, Post, Settings, quick_fields::kAutoLoginRequest,  \
            "OK; no answer for a bad request")                                                  \
    REQUEST("/3302", on_set_quick_record_mode, Post, Storage, quick_fields::kRecordModeRequest, \
            "OK; no answer for a bad request", record_mode_changed_msg)                         \
    REQUEST("/3303", on_set_quick_wizard, Post, Settings, quick_fields::kWizardRequest,         \
            "OK; no answer for a bad request")                                                  \
    REQUEST("/3304", on_set_quick_camera, Post, Camera, quick_fields::kCameraRequest,           \
            "OK; no answer for a bad request", camera_added_msg, camera_deleted_msg)

NVR_DECLARE_MODULE(QUICK_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_quick_ipc_callback(void* context, qv_msg_header* header, void* payload);
inline constexpr ModuleLink kQuickLink{on_quick_ipc_callback};

}  // namespace nvr::quick
