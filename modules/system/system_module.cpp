// The system module's request table.
#include "modules/module_tables.h"

std::span<const WebReq> system_module_requests() { return {}; }
