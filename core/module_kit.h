// Everything a module's handlers and reply callbacks use: requests decoded by declared field
// tables, answers, the module's link to the daemon, relays, reply dispatch and bounded reply
// reading, safe JSON arrays and batch lists, channel masks, operation log codes.
#pragma once

#include "core/channel_mask.h"
#include "core/json_array.h"
#include "core/json_fields.h"
#include "core/json_util.h"
#include "core/module_link.h"
#include "core/oplog_codes.h"
#include "core/relay.h"
#include "core/reply_dispatch.h"
#include "core/request.h"
#include "core/response.h"
