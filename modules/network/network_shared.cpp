/*
 * Helpers shared by the network pages: sending the daemon a settings-changed notice naming an
 * area, deciding whether a new service port is refused, and answering a single integer as JSON or
 * the error response.
 */
#include "modules/network/network_shared.h"

#include <cstdio>

#include "modules/network/network_module.h"
#include "platform/qvdb/qvdb.h"
#include "platform/qvnet/port_use.h"

namespace nvr::network {

namespace {

constexpr int32_t kFirstPoePort = 23001;

}  // namespace

void tell_config_changed(const char* area) {
    config_changed_msg message{};
    // An area longer than the message field is cut to fit.
    std::snprintf(message.area, sizeof message.area, "%s", area);
    kNetworkLink.tell(message);
}

bool is_poe_port(int32_t port) {
    int poe_ports = get_param_int(kConfigDbPath, "max_poe_num", 0);
    // A missing or zero setting reserves no PoE ports.
    if (poe_ports != 4 && poe_ports != 8 && poe_ports != 16)
        return false;
    // With 8 PoE ports, 23001 to 23008 are reserved.
    return port >= kFirstPoePort && port < kFirstPoePort + poe_ports;
}

bool port_change_refused(int32_t wanted, int32_t stored) {
    // An unchanged port is accepted without either check.
    return wanted != stored && (is_poe_port(wanted) || is_port_use(wanted) != 0);
}

void answer_json_int(const char* key, int32_t value) {
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), key, json_object_new_int(value));
    answer_json(answer.get());
}

bool answer_first_word_or_error(const char* key, int count, void* payload) {
    std::optional<int32_t> word = reply_record<int32_t>(count, payload, 0);
    if (word)
        answer_json_int(key, *word);
    else
        cgi_error_to_webserver(kJsonResponse);
    return true;
}

}  // namespace nvr::network
