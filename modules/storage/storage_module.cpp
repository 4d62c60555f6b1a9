// The storage module's tables and reply dispatcher, from its list.
#include "modules/storage/storage_module.h"

#include "modules/module_tables.h"
#include "modules/storage/storage_fields.h"

NVR_DEFINE_MODULE(storage, STORAGE_MODULE, on_storage_ipc_callback)
