// Registration of the module tables. C++ leaves the order of static initialisation across
// files undefined, so one constructor registers every table, in the fixed module order, and
// one destructor removes them at exit.
#include "modules/module_tables.h"

namespace {

constexpr ModuleTable kModuleOrder[] = {
    {"quick", quick_module_requests},   {"alarm", alarm_module_requests},
    {"camera", camera_module_requests}, {"network", network_module_requests},
    {"ptz", ptz_module_requests},       {"record", record_module_requests},
    {"status", status_module_requests}, {"storage", storage_module_requests},
    {"stream", stream_module_requests}, {"system", system_module_requests},
    {"video", video_module_requests},
};

__attribute__((constructor)) void register_module_tables() {
    for (const ModuleTable& module : kModuleOrder) {
        std::span<const WebReq> table = module.requests();
        if (!table.empty())
            WebResRegister(table.data(), static_cast<int>(table.size()));
    }
}

__attribute__((destructor)) void unregister_module_tables() {
    for (const ModuleTable& module : kModuleOrder) {
        std::span<const WebReq> table = module.requests();
        if (!table.empty())
            WebResUnregister(table.data(), static_cast<int>(table.size()));
    }
}

}  // namespace

std::span<const ModuleTable> module_order() {
    return kModuleOrder;
}
