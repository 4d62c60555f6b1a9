// The eleven operation modules. The registry takes their request tables in the fixed module
// order of module_order.cpp.
#pragma once

#include <span>

#include "modules/module_decl.h"

const ModuleDecl& quick_module();    // quick settings    "/3300".."/3304"
const ModuleDecl& alarm_module();    // alarm I/O         "/6020".."/6064"
const ModuleDecl& camera_module();   // camera channels   "/2000".."/2082"
const ModuleDecl& network_module();  // network           "/7000".."/7096"
const ModuleDecl& ptz_module();      // PTZ               "/5000".."/6057"
const ModuleDecl& record_module();   // recording         "/6030".."/6047"
const ModuleDecl& status_module();   // status            "/8000".."/8011"
const ModuleDecl& storage_module();  // storage           "/6100".."/6227"
const ModuleDecl& stream_module();   // live and playback "/3000".."/4027"
const ModuleDecl& system_module();   // administration    "/1000".."/6325", ...
const ModuleDecl& video_module();    // analytics         "/6000".."/6999"

// The eleven modules in registration order (which is also the order of their slots).
std::span<const ModuleDecl* const> module_order();
// The facts of a registered request id, or null.
const RequestInfo* find_request_info(const char* id);
// The methods a request of that kind takes, as an "Allow" header names them ("GET, POST").
const char* allow_header_value(RequestMethod method);
