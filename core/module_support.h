// What every operation module's handlers share around the daemon link: the reply dispatcher as a
// table of rows, and the three shapes of a daemon exchange (tell without waiting, ask and wait,
// report an operation log record).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "core/ipc.h"
#include "core/oplog.h"
#include "core/response.h"
#include "platform/qvsock/qv_sock.h"

// One row of a module's reply dispatcher: the reply type, the size of one record of its
// payload (the callback gets payload size / record_size: 4 for "words", 1 for "bytes") and the
// reply callback.
struct ReplyRow {
    int type;
    int record_size;
    void (*callback)(int count, void* payload);
};

constexpr int kReplyWords = 4;
constexpr int kReplyBytes = 1;

// The body of every reply dispatcher: a reply without payload is ignored, so is a type without
// a row.
inline void dispatch_reply(std::span<const ReplyRow> rows, const qv_msg_header* header,
                           void* payload) {
    if (!header || !payload)
        return;
    for (const ReplyRow& row : rows) {
        if (row.type != header->type)
            continue;
        int size = static_cast<int>(header->size);
        row.callback(row.record_size > 0 ? size / row.record_size : size, payload);
        return;
    }
}

// The first int32 of a reply payload that holds at least one word; fallback otherwise.
inline int32_t reply_first_int(int words, const void* payload, int32_t fallback) {
    if (words < 1 || !payload)
        return fallback;
    int32_t value;
    std::memcpy(&value, payload, sizeof value);
    return value;
}

// Sends one message without waiting for a reply.
inline void tell_daemon(qv_sock_callback dispatcher, int type, const void* payload, int length) {
    cgi_start_ipc(dispatcher, type, length, const_cast<void*>(payload), 1);
    cgi_stop_ipc();
}

// Sends one message and waits for the reply callback to write the response; when it has not,
// writes the error response of the given kind. True when the reply came.
inline bool ask_daemon_or_reply_error(qv_sock_callback dispatcher, int type, void* payload,
                                      int length, int error_kind) {
    cgi_start_ipc(dispatcher, type, length, payload, 0);
    bool answered = g_callback_done.load() != 0;
    if (!answered)
        cgi_error_to_webserver(error_kind);
    cgi_stop_ipc();
    return answered;
}

// Sends a filled operation log record (message 3485, no wait).
inline void send_operation_log(qv_sock_callback dispatcher, const cgi_log_info& record) {
    tell_daemon(dispatcher, kOpLogMessage, &record, sizeof record);
}

// Reports a user's change: the record of cgi_init_log_info (client address, cookie user) with
// main type 4 and the given sub and parameter types.
inline void log_operation(qv_sock_callback dispatcher, int64_t sub_type, int32_t param_type) {
    cgi_log_info record;
    cgi_init_log_info(&record);
    record.main_type = kOpLogMainOperation;
    record.sub_type = sub_type;
    record.param_type = param_type;
    send_operation_log(dispatcher, record);
}
