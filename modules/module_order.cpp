// Registration of the module tables. C++ leaves the order of static initialisation across
// files undefined, so one constructor registers every table, in the fixed module order. Nothing
// removes them at exit: the registry is memory of the process, which the end of the process
// frees anyway (emptying it slot by slot cost half of a request's instructions).
#include <cstring>

#include "frontend/request_outcome.h"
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

// The methods an id takes, from its declaration (the front end answers 405 for another).
const char* declared_methods(const char* id) {
    const RequestInfo* info = find_request_info(id);
    return info ? allow_header_value(info->method) : nullptr;
}

__attribute__((constructor)) void install_method_check() {
    cgi_install_request_methods(declared_methods);
}

}  // namespace

const char* allow_header_value(RequestMethod method) {
    switch (method) {
        case RequestMethod::Get:
            return "GET";
        case RequestMethod::Upload:
            return "POST";
        case RequestMethod::Post:  // the pages also send the JSON as a GET's query
        case RequestMethod::Any:
            return "GET, POST";
    }
    return "GET, POST";
}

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
