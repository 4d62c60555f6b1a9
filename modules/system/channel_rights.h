// Rights held per channel: live view, playback and download are allowed for the channels of the
// user record's texts only. A request names its channels where its module list row says
// (RequestAccess in modules/module_decl.h); the request check reads them from the built request
// text, as the handler will, and refuses a channel outside the user's set.
#pragma once

#include <cstdint>
#include <optional>

#include "modules/module_decl.h"
#include "modules/system/sessions.h"

namespace nvr::system {

// The channels a request text names at its declared place.
struct NamedChannels {
    bool readable = true;   // false: the text names none the way its handler reads it
    uint64_t channels = 0;  // bit n for channel n
    bool beyond = false;    // a channel outside 0..63 is named (no user's set holds one)
};
NamedChannels request_channels(const RequestInfo& info, const char* text);

// The channels the session may name under a right held per channel; nothing when it is not
// limited to a set (an administrator, a session opened by an e-mail link, which has no user
// record, or a right not held per channel).
std::optional<uint64_t> session_channels(const RequestSession& session, Access right);

// True when the request names no channel outside the session's set for its right (a text whose
// channels cannot be read is left to its handler, which refuses it).
bool session_may_name(const RequestSession& session, const RequestInfo& info, const char* text);

}  // namespace nvr::system
