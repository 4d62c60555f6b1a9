// The operation log record, sent to the daemon without waiting: 3485 carries the 672-byte
// record, 3509 the 680-byte variant with a channel mask after it.
#pragma once

#include "core/messages/message.h"
#include "core/oplog.h"

struct op_log_msg {
    static constexpr MessageFacts kFacts{.type = kOpLogMessage, .name = "operation log record"};
    cgi_log_info record;
};
static_assert(sizeof(op_log_msg) == 672);

struct op_log_mask_msg {
    static constexpr MessageFacts kFacts{.type = kOpLogMaskMessage,
                                         .name = "operation log record with channel mask"};
    cgi_log_info_mask record;
};
static_assert(sizeof(op_log_mask_msg) == 680);
static_assert(offsetof(op_log_mask_msg, record.channel_mask) == 672);

using log_messages = MessageList<op_log_msg, op_log_mask_msg>;
