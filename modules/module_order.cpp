// Registration of the module tables. C++ leaves the order of static initialisation across
// files undefined, so one constructor registers every table, in the fixed module order. Nothing
// removes them at exit: the registry is memory of the process, which the end of the process
// frees anyway (emptying it slot by slot cost half of a request's instructions).
#include <cstring>

#include "modules/module_tables.h"

namespace {

const ModuleDecl* const* modules_in_order() {
    static const ModuleDecl* const order[] = {
        &quick_module(),  &alarm_module(),  &camera_module(), &network_module(),
        &ptz_module(),    &record_module(), &status_module(), &storage_module(),
        &stream_module(), &system_module(), &video_module(),
    };
    return order;
}
constexpr std::size_t kModuleCount = 11;

__attribute__((constructor)) void register_module_tables() {
    for (const ModuleDecl* module : module_order()) {
        if (!module->requests.empty())
            WebResRegister(module->requests.data(), static_cast<int>(module->requests.size()));
    }
}

}  // namespace

std::span<const ModuleDecl* const> module_order() {
    return {modules_in_order(), kModuleCount};
}

const RequestInfo* find_request_info(const char* id) {
    if (id == nullptr)
        return nullptr;
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) {
            if (std::strcmp(info.id, id) == 0)
                return &info;
        }
    }
    return nullptr;
}
