/*
 * Turns a module's sends into single daemon exchanges and builds its operation log records. Each
 * record starts from cgi_init_log_info and takes the operation and area codes, then optionally a
 * 1-based channel or a channel mask, and goes out without waiting.
 */
#include "core/module_link.h"

#include "core/messages/log_messages.h"

int ModuleLink::send(int type, void* payload, int length, bool nowait) const {
    cgi_start_ipc(dispatcher_, type, length, payload, nowait ? 1 : 0);
    // The flag is read between the start and the stop of the exchange; a nowait send returns 0
    // whatever the flag holds.
    int done = g_callback_done.load();
    cgi_stop_ipc();
    return nowait ? 0 : done;
}

// Example: -1 (no channel) gives 0, channel 3 gives 4, and 2147483647 gives -2147483648 through
// the unsigned sum.
int32_t log_channel_number(int32_t channel) {
    // An id that was never range-checked must not overflow: the bits wrap as the recorder's do.
    return static_cast<int32_t>(static_cast<uint32_t>(channel) + 1u);
}

cgi_log_info ModuleLink::new_log_record(LogOperation operation, LogArea area) {
    cgi_log_info record;
    cgi_init_log_info(&record);
    record.sub_type = static_cast<int64_t>(operation);
    record.param_type = static_cast<int32_t>(area);
    return record;
}

void ModuleLink::send_log(const cgi_log_info& record) const {
    tell(op_log_msg{record});
}

void ModuleLink::log(LogOperation operation, LogArea area) const {
    send_log(new_log_record(operation, area));
}

void ModuleLink::log_channel(LogOperation operation, LogArea area, int32_t channel) const {
    cgi_log_info record = new_log_record(operation, area);
    record.channel = log_channel_number(channel);
    send_log(record);
}

void ModuleLink::log_mask(LogOperation operation, LogArea area, uint64_t mask,
                          int32_t channel) const {
    op_log_mask_msg message{};
    message.record.info = new_log_record(operation, area);
    message.record.info.channel = log_channel_number(channel);
    message.record.channel_mask = mask;
    tell(message);
}
