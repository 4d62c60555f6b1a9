// The live view and playback module's tables and reply dispatcher, from its list.
#include "modules/stream/stream_module.h"

#include "modules/module_tables.h"

NVR_DEFINE_MODULE(stream, STREAM_MODULE, on_stream_callback)
