// The system module's tables and reply dispatcher, from its list.
#include "modules/system/system_module.h"

#include "modules/module_tables.h"
#include "modules/system/log_fields.h"
#include "modules/system/system_info_fields.h"
#include "modules/system/user_fields.h"

NVR_DEFINE_MODULE(system, SYSTEM_MODULE, on_system_ipc_callback)
