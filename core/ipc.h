// Daemon link: one message to the daemon, and the wait for its reply.
#pragma once

#include <atomic>

#include "platform/qvsock/qv_sock.h"

// Set to 0 by every cgi_start_ipc; the module's reply dispatcher sets it to 1 once a reply
// callback has written the response. Read by the handler after cgi_start_ipc returns.
extern std::atomic<int> g_callback_done;

// Sends one message and, unless nowait is exactly 1, waits for the reply callback for the
// number of polls the reply-wait table gives the type. -1 for a null callback, else 0.
// A reply that arrives after the wait ended is dropped: the response is written once.
int cgi_start_ipc(qv_sock_callback callback, int type, int length, void* payload, int nowait);
// Like a waited cgi_start_ipc, but the exchange stays open after the wait: every reply to the
// message reaches the callback until cgi_stop_ipc (a download that comes back in many pieces).
int cgi_start_ipc_streaming(qv_sock_callback callback, int type, int length, void* payload);
int cgi_stop_ipc();

// The reply-wait table: polls of 40 ms allowed for the reply to a message type.
int cgi_reply_wait_polls(int type);
