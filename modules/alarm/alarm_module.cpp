// The alarm input and output module's tables and reply dispatcher, from its list.
#include "modules/alarm/alarm_module.h"

#include "modules/module_tables.h"

NVR_DEFINE_MODULE(alarm, ALARM_MODULE, on_alarm_ipc_callback)
