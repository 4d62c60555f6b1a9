// The network module: request table, reply dispatcher.
#include "modules/network/network_module.h"

#include "core/module_support.h"
#include "modules/module_tables.h"

namespace {

constexpr WebReq kNetworkRequests[] = {
    // time and NTP
    {"/7000", on_get_time_info},
    {"/7001", on_set_time_info},
};

// Reply type → callback. Unless a row says otherwise the count is the payload in 32-bit words.
constexpr ReplyRow kNetworkReplies[] = {
    {6701, kReplyWords, on_set_systime_cb},  // payload not read
};

}  // namespace

std::span<const WebReq> network_module_requests() {
    return kNetworkRequests;
}

void on_network_ipc_callback(void* context, qv_msg_header* header, void* payload) {
    dispatch_reply(kNetworkReplies, header, payload);
}
