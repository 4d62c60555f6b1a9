// The message-socket library: this process's session to the daemon on the local socket
// "/var/run/qvsocket". Messages go out with qv_sock_send_msg; replies are handed to the
// registered callback on the library's receive thread.
#pragma once

#include <cstdint>

// Header of every frame on the socket, in both directions (24 bytes, little-endian).
struct qv_msg_header {
    uint32_t magic;  // kQvSockMagic
    uint32_t seq;    // sender's sequence number; a reply carries the request's
    uint32_t pid;    // sending process
    int32_t type;    // message type (a reply: usually the request type plus 5000)
    uint32_t flags;  // kQvSockFlag* bits
    uint32_t size;   // payload bytes that follow the header
};
// The same on both word sizes.
static_assert(sizeof(qv_msg_header) == 24);
static_assert(alignof(qv_msg_header) == 4);
static_assert(__builtin_offsetof(qv_msg_header, seq) == 4);
static_assert(__builtin_offsetof(qv_msg_header, pid) == 8);
static_assert(__builtin_offsetof(qv_msg_header, type) == 12);
static_assert(__builtin_offsetof(qv_msg_header, flags) == 16);
static_assert(__builtin_offsetof(qv_msg_header, size) == 20);

constexpr uint32_t kQvSockMagic = 0x4B535651;  // "QVSK"
constexpr uint32_t kQvSockFlagNoPayload = 1;   // reply: payload pointer is null (size 0)

// Send flag: nobody reads a reply to this message. Such a send does not start the receive
// thread; a reply that comes anyway reaches the callback only once a send without the flag has
// started the thread on the same connection, and is otherwise dropped with the connection.
constexpr uint64_t kQvSockSendNoReply = 1;

// Called for every reply with (context, header, payload). The payload has one spare byte after
// its end; it is null when the reply carries no payload.
using qv_sock_callback = void (*)(void* context, qv_msg_header* header, void* payload);

// Opens (or, nested, joins) the session and registers the callback; the context is handed back
// to the callback, options are not used. 0 when connected to the daemon, -1 when none listens
// yet (qv_sock_send_msg then tries to connect again). Every call is matched by qv_sock_uninit.
int qv_sock_init(qv_sock_callback callback, int context, int options, const char* path);
// Returns 0 when the message was accepted for sending, non-zero when it must be retried
// (no daemon listening, socket not open). Flags: 0, or kQvSockSendNoReply. The receive thread
// of a connection starts with its first accepted message that may be answered.
int qv_sock_send_msg(int channel, int type, const void* payload, int length, uint64_t flags);
// The sequence number that the calling thread's last accepted message carried; the daemon
// copies it into the reply, so a late reply can be told from the awaited one.
uint32_t qv_sock_last_seq();
// Leaves the session; the last one out closes the connection and ends its receive thread, if
// one was started.
void qv_sock_uninit();
// Between two requests of a process that serves many: closes the session however many joined
// it (a handler that did not leave it), ends its receive thread, forgets the callback and
// numbers messages from 1 again, as a new process does.
void qv_sock_reset();
