// The recording module's tables and reply dispatcher, from its list.
#include "modules/record/record_module.h"

#include "modules/module_tables.h"

NVR_DEFINE_MODULE(record, RECORD_MODULE, on_record_ipc_callback)
