// What a module's handlers say to the daemon: declared messages sent with or without waiting,
// and the operation log records. One constant link per module, bound to its reply dispatcher:
//
//   inline constexpr ModuleLink kNetworkLink{on_network_ipc_callback};
//   kNetworkLink.ask_or_reply_error(set_time_msg{...}, kJsonResponse);
//   kNetworkLink.log(LogOperation::TimeSet, LogArea::System);
#pragma once

#include <cstdint>
#include <cstring>

#include "core/ipc.h"
#include "core/messages/catalog.h"
#include "core/oplog.h"
#include "core/oplog_codes.h"
#include "core/response.h"

class ModuleLink {
  public:
    constexpr explicit ModuleLink(qv_sock_callback dispatcher) : dispatcher_(dispatcher) {}

    // Sends without waiting.
    template <DeclaredMessage M>
    void tell(const M& message = {}) const {
        static_assert(is_listed<M>(), "list the message in its area's MessageList");
        send(M::kFacts.type, payload_of(message), payload_size_of<M>(), true);
    }
    // Sends the first `bytes` bytes of the payload only (a list sent with its used entries).
    template <DeclaredMessage M>
    void tell_first(const M& message, std::size_t bytes) const {
        static_assert(is_listed<M>(), "list the message in its area's MessageList");
        int length = static_cast<int>(std::min<std::size_t>(bytes, payload_size_of<M>()));
        send(M::kFacts.type, payload_of(message), length, true);
    }

    // Sends and waits for the reply callback; the callback-done flag after the wait (0: no
    // reply wrote the response).
    template <DeclaredMessage M>
    int ask(const M& message = {}) const {
        static_assert(is_listed<M>(), "list the message in its area's MessageList");
        static_assert(M::kFacts.reply != kNoReply, "a message without reply cannot be awaited");
        return send(M::kFacts.type, payload_of(message), payload_size_of<M>(), false);
    }
    // Like ask; when no reply wrote the response, writes the error response of the given kind
    // (kTextResponse or kJsonResponse). True when the reply came.
    template <DeclaredMessage M>
    bool ask_or_reply_error(const M& message, int error_kind) const {
        if (ask(message) != 0)
            return true;
        cgi_error_to_webserver(error_kind);
        return false;
    }

    // An operation log record (3485) of the cookie's user: about no channel, or about one
    // channel (the record carries channel + 1).
    void log(LogOperation operation, LogArea area) const;
    void log_channel(LogOperation operation, LogArea area, int32_t channel) const;
    // The record with a channel mask (3509); `channel` as for log_channel, -1 for none.
    void log_mask(LogOperation operation, LogArea area, uint64_t mask, int32_t channel = -1) const;
    // A record the caller filled (from new_log_record) with a user name or detail of its own.
    void send_log(const cgi_log_info& record) const;
    static cgi_log_info new_log_record(LogOperation operation, LogArea area);

  private:
    template <DeclaredMessage M>
    static void* payload_of(const M& message) {
        if constexpr (M::kFacts.no_payload)
            return nullptr;
        else
            return const_cast<M*>(&message);
    }
    // One exchange: cgi_start_ipc, the flag, cgi_stop_ipc.
    int send(int type, void* payload, int length, bool nowait) const;

    qv_sock_callback dispatcher_;
};

// The 1-based channel number a log record carries; 0 for "no channel" (-1).
int32_t log_channel_number(int32_t channel);
