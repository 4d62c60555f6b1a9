// The daemon link. Replies are delivered on the socket library's receive thread through
// deliver_reply, which runs the module's dispatcher under the exchange mutex, and only for the
// reply the handler is still waiting for (matched by the message's sequence number). When the
// handler's wait ends, under the same mutex, the exchange stops accepting replies: a reply that
// comes later (or one meant for an earlier exchange) is dropped, so the response is written
// exactly once, by the callback or by the handler. A reply whose type does not answer the
// awaited message (a stale 8504 while 3265 waits) is dropped too.
#include "core/ipc.h"

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "core/messages/catalog.h"
#include "frontend/request_state.h"
#include "platform/debuglog/debug_log.h"

std::atomic<int> g_callback_done{0};

namespace {

constexpr char kDaemonSocket[] = "/var/run/qvsocket";
constexpr int kSendAttempts = 3000;
constexpr auto kPollUnit = std::chrono::microseconds(NVR_POLL_UNIT_US);
constexpr auto kRetryUnit = std::chrono::microseconds(NVR_RETRY_UNIT_US);
constexpr int kUsualReplyOffset = 5000;

// ---- Reply waits of message types not declared yet ----
// A declared message carries its own wait (core/messages). These are the waits of the types
// whose operations do not declare their messages yet; a type moves out of this list when its
// declaration is written (the two never name the same type: checked below).
struct PendingWait {
    int polls;
    std::initializer_list<int> types;
};
constexpr PendingWait kPendingWaits[] = {
    {kWait120s, {3102, 3104, 3401}},
    {kWait240s, {3402}},
};

constexpr bool pending_types_undeclared() {
    for (const PendingWait& row : kPendingWaits) {
        for (int type : row.types) {
            if (find_message(type) != nullptr)
                return false;
        }
    }
    return true;
}
static_assert(pending_types_undeclared(),
              "a declared message keeps its wait in its declaration: remove it from the list");

// The reply a waited message accepts: the declared ones, or the usual type + 5000.
bool answers(int message_type, int reply_type) {
    if (const MessageInfo* info = find_message(message_type))
        return info->answered_by(reply_type);
    return reply_type == message_type + kUsualReplyOffset;
}

// The exchange whose reply is awaited. Never destroyed: a receive thread may outlive main.
struct Exchange {
    std::mutex mutex;
    std::condition_variable replied;
    qv_sock_callback dispatcher = nullptr;
    uint32_t awaited_seq = 0;  // 0: no reply is accepted
    int awaited_type = 0;      // the message whose replies are accepted
    bool streaming = false;    // replies stay accepted after the wait, until cgi_stop_ipc
};
Exchange& exchange() {
    static Exchange* instance = new Exchange;
    return *instance;
}

// True on the receive thread while a dispatcher runs (the exchange mutex is then held): a
// callback that sends a message of its own must not take the mutex again.
thread_local bool t_in_dispatch = false;

void deliver_reply(void* context, qv_msg_header* header, void* payload) {
    Exchange& x = exchange();
    std::lock_guard lock(x.mutex);
    if (x.awaited_seq == 0 || header->seq != x.awaited_seq || x.dispatcher == nullptr ||
        !answers(x.awaited_type, header->type))
        return;
    t_in_dispatch = true;
    x.dispatcher(context, header, payload);
    t_in_dispatch = false;
    // The response is written: a repeated reply must not write another one.
    if (g_callback_done != 0 && !x.streaming)
        x.awaited_seq = 0;
    x.replied.notify_all();
}

// One attempt; an accepted message that expects a reply becomes the awaited one. The reply to
// any other message would be dropped by deliver_reply, so the socket library need not start
// its receive thread for it.
bool send_once(int type, const void* payload, int length, bool awaits_reply) {
    uint64_t flags = awaits_reply ? 0 : kQvSockSendNoReply;
    if (qv_sock_send_msg(1, type, payload, length, flags) != 0)
        return false;
    if (awaits_reply)
        exchange().awaited_seq = qv_sock_last_seq();
    return true;
}

// Sends, retrying a refused message. On the handler thread each attempt holds the exchange
// mutex, so a reply cannot be delivered before its sequence number is known.
bool send_with_retries(int type, const void* payload, int length, bool awaits_reply) {
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
        bool sent;
        if (t_in_dispatch) {
            sent = send_once(type, payload, length, false);
        } else {
            std::lock_guard lock(exchange().mutex);
            sent = send_once(type, payload, length, awaits_reply);
        }
        if (sent)
            return true;
        std::this_thread::sleep_for(kRetryUnit);
    }
    return false;
}

void wait_for_reply(int type) {
    Exchange& x = exchange();
    std::unique_lock lock(x.mutex);
    x.replied.wait_for(lock, kPollUnit * cgi_reply_wait_polls(type),
                       [] { return g_callback_done.load() != 0; });
    if (!x.streaming)
        x.awaited_seq = 0;
}

int start_exchange(qv_sock_callback callback, int type, int length, void* payload, bool waits,
                   bool streaming) {
    if (callback == nullptr)
        return -1;
    qv_sock_init(deliver_reply, 0, 3, kDaemonSocket);
    if (t_in_dispatch) {
        // Sent by a reply callback on the receive thread: no reply can be delivered while it
        // runs, so the message is only sent.
        if (waits)
            cgi_log("ipc", __LINE__, __func__, "type %d sent from a callback: no wait", type);
        g_callback_done = 0;
        send_with_retries(type, payload, length, false);
        return 0;
    }
    {
        std::lock_guard lock(exchange().mutex);
        exchange().dispatcher = callback;
        exchange().awaited_seq = 0;
        exchange().streaming = streaming;
        exchange().awaited_type = type;
        g_callback_done = 0;
    }
    bool sent = send_with_retries(type, payload, length, waits);
    // Nothing was sent, so no reply can come: the handler finds the flag at 0 at once.
    if (waits && sent)
        wait_for_reply(type);
    return 0;
}

// A persistent process ends every request with the link closed and no exchange awaited, as a
// new process starts.
void reset_daemon_link() {
    qv_sock_reset();
    Exchange& x = exchange();
    std::lock_guard lock(x.mutex);
    x.dispatcher = nullptr;
    x.awaited_seq = 0;
    x.awaited_type = 0;
    x.streaming = false;
    g_callback_done = 0;
}
NVR_RESET_AFTER_REQUEST(reset_daemon_link);

}  // namespace

int cgi_reply_wait_polls(int type) {
    if (const MessageInfo* info = find_message(type))
        return info->facts.polls;
    for (const PendingWait& row : kPendingWaits) {
        for (int listed : row.types) {
            if (listed == type)
                return row.polls;
        }
    }
    return kWait40s;
}

int cgi_start_ipc(qv_sock_callback callback, int type, int length, void* payload, int nowait) {
    return start_exchange(callback, type, length, payload, nowait != 1, false);
}

int cgi_start_ipc_streaming(qv_sock_callback callback, int type, int length, void* payload) {
    return start_exchange(callback, type, length, payload, true, true);
}

int cgi_stop_ipc() {
    if (!t_in_dispatch) {
        std::lock_guard lock(exchange().mutex);
        exchange().awaited_seq = 0;
        exchange().streaming = false;
    }
    qv_sock_uninit();
    return 0;
}
