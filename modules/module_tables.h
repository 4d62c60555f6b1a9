// The request table of every operation module. The registry takes them in the fixed module
// order of module_order.cpp.
#pragma once

#include <span>

#include "frontend/webreq.h"

std::span<const WebReq> quick_module_requests();    // quick settings   "/3300".."/3304"
std::span<const WebReq> alarm_module_requests();    // alarm I/O        "/6020".."/6064"
std::span<const WebReq> camera_module_requests();   // camera channels  "/2000".."/2082"
std::span<const WebReq> network_module_requests();  // network          "/7000".."/7096"
std::span<const WebReq> ptz_module_requests();      // PTZ              "/5000".."/6057"
std::span<const WebReq> record_module_requests();   // recording        "/6030".."/6047"
std::span<const WebReq> status_module_requests();   // status           "/8000".."/8011"
std::span<const WebReq> storage_module_requests();  // storage          "/6100".."/6227"
std::span<const WebReq> stream_module_requests();   // live and playback "/3000".."/4027"
std::span<const WebReq> system_module_requests();   // administration   "/1000".."/6325", ...
std::span<const WebReq> video_module_requests();    // analytics        "/6000".."/6999"

struct ModuleTable {
    const char* name;
    std::span<const WebReq> (*requests)();
};

// The eleven modules in registration order (which is also the order of their slots).
std::span<const ModuleTable> module_order();
