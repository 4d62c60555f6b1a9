// The status module's tables and reply dispatcher, from its list.
#include "modules/status/status_module.h"

#include "modules/module_tables.h"

NVR_DEFINE_MODULE(status, STATUS_MODULE, on_status_ipc_callback)
