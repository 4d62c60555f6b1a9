// The camera module's request table. Its handlers land with their pages.
#include "modules/module_tables.h"

std::span<const WebReq> camera_module_requests() { return {}; }
