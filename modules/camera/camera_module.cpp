// The camera channel module's tables and reply dispatcher, from its list.
#include "modules/camera/camera_module.h"

#include "modules/module_tables.h"

NVR_DEFINE_MODULE(camera, CAMERA_MODULE, on_camera_ipc_callback)
