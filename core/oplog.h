// The operation log record: a user's change, reported to the daemon as message 3485 (or the
// variant with a channel mask as 3509), sent without waiting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/qvfs/log_record.h"

constexpr int kOpLogMessage = 3485;
constexpr int kOpLogMaskMessage = 3509;
constexpr int kOpLogMainOperation = 4;

// A zeroed record of a remote user's operation: the user of the request's session when the
// request check admitted one (frontend/request_gate.h), else the "userName" cookie's value, and
// the client address.
int cgi_init_log_info(cgi_log_info* record);
// The "userName" cookie's value into a 64-byte buffer; -1 when the cookie has none.
int get_current_username(char* buffer);
