// The network module's tables and reply dispatcher, from its list.
#include "modules/network/network_module.h"

#include "modules/module_tables.h"

NVR_DEFINE_MODULE(network, NETWORK_MODULE, on_network_ipc_callback)
