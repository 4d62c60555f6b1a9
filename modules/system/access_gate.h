// The request check that the front end runs before every registered id (access_gate.cpp).
#pragma once

#include "modules/module_decl.h"
#include "modules/system/sessions.h"

namespace nvr::system {

// True when the session's user has the right a request declares.
bool session_has_right(const RequestSession& session, Access access);

}  // namespace nvr::system
