// What the network pages share: the configuration-changed notice, the rules for a changed
// service port, and the answers of one number.
#pragma once

#include <cstdint>

#include "core/module_kit.h"

namespace nvr::network {

// Tells the daemon that a settings area changed ("network", "more", "pppoe"...).
void tell_config_changed(const char* area);

// True when the port is reserved for PoE cameras: 23001 up to 23000 + "max_poe_num" when that
// is 4, 8 or 16; none otherwise.
bool is_poe_port(int32_t port);
// True when a port changed from the stored one may not be taken: it is reserved for PoE cameras
// or already in use on the host. An unchanged port is always kept.
bool port_change_refused(int32_t wanted, int32_t stored);

// {"<key>": value} under the JSON header.
void answer_json_int(const char* key, int32_t value);
// A reply callback's answer {"<key>": first word of the reply}; the JSON error response for a
// reply without a word. True (answered) either way.
bool answer_first_word_or_error(const char* key, int count, void* payload);

}  // namespace nvr::network
