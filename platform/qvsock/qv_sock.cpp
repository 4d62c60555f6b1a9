// The process's session to the daemon: one stream connection on the local socket, opened by the
// first qv_sock_init and closed by the matching last qv_sock_uninit (the calls nest: a reply
// callback may open and close a session of its own on the receive thread). A connection gets a
// receive thread, which reads reply frames and hands them to the registered callback, with its
// first message that may be answered: a session that only tells the daemon something (an
// operation log record) starts no thread, which is most of what such a session costs.
#include "platform/qvsock/qv_sock.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/devroot/device_root.h"
#include "platform/qvsock/qv_frame.h"

namespace {

struct Connection {
    int fd = -1;
    void* context = nullptr;  // handed to the callback
    std::atomic<bool> broken{false};
    std::mutex send_mutex;  // the handler thread and the receive thread both send
    std::mutex receiver_mutex;
    std::thread receiver;  // started by the first send that may be answered
    bool retired = false;  // no receive thread starts any more
    ~Connection() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct Session {
    std::mutex mutex;
    int users = 0;
    void* context = nullptr;
    std::string path;
    std::shared_ptr<Connection> connection;
};

// Never destroyed: a detached receive thread may still be running at exit.
Session& session() {
    static Session* instance = new Session;
    return *instance;
}

std::atomic<qv_sock_callback> g_callback{nullptr};
std::atomic<uint32_t> g_next_seq{1};
thread_local uint32_t t_last_seq = 0;

void receive_replies(std::shared_ptr<Connection> connection) {
    qv_msg_header header{};
    std::vector<uint8_t> payload;
    while (qvsock::read_frame(connection->fd, &header, &payload) == 0) {
        qv_sock_callback callback = g_callback.load();
        if (callback == nullptr)
            continue;
        void* data = (header.flags & kQvSockFlagNoPayload) ? nullptr : payload.data();
        callback(connection->context, &header, data);
    }
    connection->broken = true;
}

void start_receiver(const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(connection->receiver_mutex);
    if (!connection->retired && !connection->receiver.joinable())
        connection->receiver = std::thread(receive_replies, connection);
}

std::shared_ptr<Connection> open_connection(const std::string& path, void* context) {
    int fd = qvsock::connect_unix(path);
    if (fd < 0)
        return nullptr;
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connection->context = context;
    return connection;
}

// Ends a connection's receive thread: waits for it when the session closes, so that no
// callback runs after qv_sock_uninit returns. A receive thread that closes the session from
// inside a callback cannot wait for itself, and a connection replaced while sending is left to
// finish on its own (the sender may hold a lock that the thread's callback is waiting for).
enum class Wait { kJoin, kDetach };
void retire(const std::shared_ptr<Connection>& connection, Wait wait) {
    if (!connection)
        return;
    ::shutdown(connection->fd, SHUT_RDWR);
    std::thread receiver;
    {
        std::lock_guard lock(connection->receiver_mutex);
        connection->retired = true;
        receiver = std::move(connection->receiver);
    }
    if (!receiver.joinable())
        return;
    if (wait == Wait::kDetach || receiver.get_id() == std::this_thread::get_id()) {
        receiver.detach();
    } else {
        receiver.join();
    }
}

// The session's live connection, (re)connecting when there is none. Null when the session is
// not open or no daemon listens.
std::shared_ptr<Connection> live_connection() {
    Session& s = session();
    std::shared_ptr<Connection> stale;
    std::shared_ptr<Connection> live;
    {
        std::lock_guard lock(s.mutex);
        if (s.users == 0)
            return nullptr;
        if (!s.connection || s.connection->broken) {
            stale = std::move(s.connection);
            s.connection = open_connection(s.path, s.context);
        }
        live = s.connection;
    }
    retire(stale, Wait::kDetach);
    return live;
}

}  // namespace

int qv_sock_init(qv_sock_callback callback, int context, int options, const char* path) {
    if (path == nullptr)
        return -1;
    g_callback = callback;
    Session& s = session();
    {
        std::lock_guard lock(s.mutex);
        ++s.users;
        s.context = reinterpret_cast<void*>(static_cast<intptr_t>(context));
        s.path = nvr::device_path(path);
    }
    return live_connection() ? 0 : -1;
}

int qv_sock_send_msg(int channel, int type, const void* payload, int length, uint64_t flags) {
    if (length < 0 || (length > 0 && payload == nullptr))
        return -1;
    std::shared_ptr<Connection> connection = live_connection();
    if (!connection)
        return -1;
    std::lock_guard lock(connection->send_mutex);
    qv_msg_header header{};
    header.magic = kQvSockMagic;
    header.seq = g_next_seq++;
    header.pid = static_cast<uint32_t>(::getpid());
    header.type = type;
    header.size = static_cast<uint32_t>(length);
    if (qvsock::write_frame(connection->fd, header, payload) != 0) {
        connection->broken = true;
        return -1;
    }
    t_last_seq = header.seq;
    if (!(flags & kQvSockSendNoReply))
        start_receiver(connection);
    return 0;
}

uint32_t qv_sock_last_seq() {
    return t_last_seq;
}

void qv_sock_uninit() {
    Session& s = session();
    std::shared_ptr<Connection> closing;
    {
        std::lock_guard lock(s.mutex);
        if (s.users == 0)
            return;
        if (--s.users > 0)
            return;
        closing = std::move(s.connection);
    }
    retire(closing, Wait::kJoin);
}

void qv_sock_reset() {
    Session& s = session();
    std::shared_ptr<Connection> closing;
    {
        std::lock_guard lock(s.mutex);
        s.users = 0;
        closing = std::move(s.connection);
    }
    retire(closing, Wait::kJoin);
    g_callback = nullptr;
    g_next_seq = 1;
    t_last_seq = 0;
}
