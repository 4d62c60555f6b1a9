// The quick settings module's tables and reply dispatcher, from its list.
#include "modules/quick/quick_module.h"

#include "modules/module_tables.h"

NVR_DEFINE_MODULE(quick, QUICK_MODULE, on_quick_ipc_callback)
