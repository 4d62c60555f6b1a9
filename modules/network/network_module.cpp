// The network module's request table.
#include "modules/module_tables.h"

std::span<const WebReq> network_module_requests() { return {}; }
