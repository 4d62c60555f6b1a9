// The video analytics and events module's tables and reply dispatcher, from its list.
#include "modules/video/video_module.h"

#include "modules/module_tables.h"

NVR_DEFINE_MODULE(video, VIDEO_MODULE, on_video_ipc_callback)
