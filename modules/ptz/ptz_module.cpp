// The PTZ module's tables and reply dispatcher, from its list.
#include "modules/ptz/ptz_module.h"

#include "modules/module_tables.h"

NVR_DEFINE_MODULE(ptz, PTZ_MODULE, on_ptz_ipc_callback)
