/*
 * Stands in for the daemon on its Unix socket. run accepts connections and add_client starts one
 * thread per connection. That thread's serve reads frames until the connection ends, sending sync
 * requests to answer_sync and all others to handle_message. handle_message records the frame,
 * keeps operation-log records, re-reads the rules and sends the answer that decide_answer builds.
 * clients_mutex_ guards the client list, the done flags and stopping_; clients_changed_ wakes sync
 * waits and delayed replies, and files_mutex_ serializes file writes; listen must succeed before
 * run.
 */
#include "tools/daemon_standin/standin.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/devroot/device_root.h"
#include "platform/qvsock/qv_frame.h"
#include "tools/daemon_standin/answer_table.h"
#include "tools/daemon_standin/rules.h"
#include "tools/daemon_standin/standin_files.h"

namespace {

// A kept record is 672 bytes, with its 4-byte time field starting at byte 20.
constexpr int kOplogRecordSize = 672;
constexpr int kOplogTimeOffset = 20;
// Bounds a sync wait, so a test is answered even when an earlier connection never closes.
constexpr auto kSyncLimit = std::chrono::seconds(10);

// The two operation-log message types named in standin_files.h.
bool is_oplog_message(int32_t type) {
    return type == 3485 || type == 3509;
}

// Lowercase hex, high nibble first: bytes {0x0a, 0xff} give "0aff". No payload gives "-", so every
// messages line keeps the same number of fields.
std::string hex_text(const uint8_t* bytes, uint32_t size) {
    if (size == 0 || bytes == nullptr)
        return "-";
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2u);
    for (uint32_t i = 0; i < size; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

// Folder creation errors are ignored; a failure then shows as a null result from fopen.
std::FILE* open_append(const std::string& path, const char* mode) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return std::fopen(path.c_str(), mode);
}

}  // namespace

// Reads back whole 672-byte records; the loop stops at the first short read, so a trailing partial
// record is dropped, and a missing file gives an empty list.
std::vector<std::vector<uint8_t>> kept_oplog_records() {
    std::vector<std::vector<uint8_t>> records;
    std::FILE* file = std::fopen(nvr::device_path(kStandinOplogPath).c_str(), "rb");
    if (file == nullptr)
        return records;
    std::vector<uint8_t> record(kOplogRecordSize);
    while (std::fread(record.data(), 1, record.size(), file) == record.size()) {
        records.push_back(record);
    }
    std::fclose(file);
    return records;
}

// Every path is resolved under the device root once, here.
Standin::Standin()
    : socket_path_(nvr::device_path("/var/run/qvsocket")),
      messages_path_(nvr::device_path(kStandinMessagesPath)),
      rules_path_(nvr::device_path(kStandinRulesPath)),
      oplog_path_(nvr::device_path(kStandinOplogPath)) {}

Standin::~Standin() {
    if (listen_fd_ >= 0)
        ::close(listen_fd_);
    if (messages_ != nullptr)
        std::fclose(messages_);
    if (oplog_ != nullptr)
        std::fclose(oplog_);
}

// Append mode keeps what earlier runs wrote.
int Standin::listen() {
    messages_ = open_append(messages_path_, "a");
    oplog_ = open_append(oplog_path_, "ab");
    if (messages_ == nullptr || oplog_ == nullptr) {
        std::fprintf(stderr, "daemon_standin: cannot open %s\n", messages_path_.c_str());
        return -1;
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(socket_path_).parent_path(), ignored);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, hence >= rather than >.
    if (socket_path_.size() >= sizeof(address.sun_path)) {
        std::fprintf(stderr, "daemon_standin: socket path too long: %s\n", socket_path_.c_str());
        return -1;
    }
    std::memcpy(address.sun_path, socket_path_.c_str(), socket_path_.size() + 1);
    ::unlink(socket_path_.c_str());  // left over from a stand-in that was killed
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0 ||
        ::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listen_fd_, 128) != 0) {
        std::fprintf(stderr, "daemon_standin: cannot listen on %s: %s\n", socket_path_.c_str(),
                     std::strerror(errno));
        return -1;
    }
    ::chmod(socket_path_.c_str(), 0666);
    return 0;
}

// The one-second timeout lets finished clients be reaped even while no connection arrives.
void Standin::run(int stop_fd) {
    pollfd watched[2] = {{listen_fd_, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    while (true) {
        int ready = ::poll(watched, 2, 1000);
        if (ready < 0 && errno != EINTR)
            break;
        // A stop request wins over a pending connection.
        if (watched[1].revents != 0)
            break;
        reap_finished_clients();
        if (ready <= 0 || (watched[0].revents & POLLIN) == 0)
            continue;
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            add_client(fd);
    }
    // Connections a client made before the stop are still in the listen queue: their messages
    // were sent, so they are read and recorded before the stand-in ends.
    ::fcntl(listen_fd_, F_SETFL, ::fcntl(listen_fd_, F_GETFL) | O_NONBLOCK);
    // With the listen socket nonblocking, accept4 fails once the queue is empty, which ends this
    // loop.
    for (int fd; (fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) add_client(fd);
    ::close(listen_fd_);
    listen_fd_ = -1;
    ::unlink(socket_path_.c_str());
    stop_clients();
}

// Clients live in a std::list, so the pointer handed to the thread stays valid while other entries
// are added or spliced out.
void Standin::add_client(int fd) {
    std::lock_guard lock(clients_mutex_);
    Client& client = clients_.emplace_back();
    client.id = next_client_id_++;
    client.fd = fd;
    client.thread = std::thread(&Standin::serve, this, &client);
}

void Standin::serve(Client* client) {
    qv_msg_header header{};
    std::vector<uint8_t> payload;
    // A non-zero result from read_frame, at the end of the connection or on error, ends serving.
    while (qvsock::read_frame(client->fd, &header, &payload) == 0) {
        if (header.type == kStandinSyncType) {
            answer_sync(*client, header);
        } else {
            handle_message(client->fd, header, payload);
        }
    }
    // done is announced so answer_sync waits for later clients can finish and the reaper can join
    // this thread.
    std::lock_guard lock(clients_mutex_);
    client->done = true;
    clients_changed_.notify_all();
}

void Standin::handle_message(int fd, const qv_msg_header& header,
                             const std::vector<uint8_t>& payload) {
    // Recorded before any rule applies, so even a silent rule leaves the message in the file.
    record("recv", header, payload.data());
    if (is_oplog_message(header.type))
        keep_oplog_record(payload, header.size);
    std::string errors;
    std::span<const uint8_t> message(payload.data(), header.size);
    if (const AnswerRow* row = find_answer(header.type); row != nullptr && row->note != nullptr)
        row->note(message);
    // Rules are re-read for each message, so a rewrite applies from the next one; lines that
    // parsed still apply when others fail.
    Answer answer = decide_answer(header.type, message, load_rules(rules_path_, &errors));
    if (!errors.empty())
        std::fprintf(stderr, "daemon_standin: %s", errors.c_str());
    if (!answer.reply)
        return;
    pause_ms(answer.delay_ms);
    qv_msg_header reply{};
    reply.magic = kQvSockMagic;
    // Echoing seq lets the client match the reply to its request.
    reply.seq = header.seq;
    reply.pid = static_cast<uint32_t>(::getpid());
    reply.type = answer.reply_type;
    reply.flags = answer.no_payload ? kQvSockFlagNoPayload : 0;
    // A no-payload reply has size 0 even when the answer carries payload bytes.
    reply.size = answer.no_payload ? 0 : static_cast<uint32_t>(answer.payload.size());
    // A stream takes precedence over repeat: each payload is sent once, in order.
    if (!answer.stream.empty()) {
        send_stream(fd, reply, answer.stream);
        return;
    }
    // A repeat of 0 or less sends nothing; a failed write stops the rest and is not recorded.
    for (int i = 0; i < answer.repeat; ++i) {
        if (qvsock::write_frame(fd, reply, answer.payload.data()) != 0)
            return;
        record("sent", reply, answer.payload.data());
    }
}

void Standin::send_stream(int fd, qv_msg_header reply,
                          const std::vector<std::vector<uint8_t>>& payloads) {
    for (const std::vector<uint8_t>& payload : payloads) {
        // Each stream frame has its own size; the other header fields are shared.
        reply.size = static_cast<uint32_t>(payload.size());
        if (qvsock::write_frame(fd, reply, payload.data()) != 0)
            return;
        record("sent", reply, payload.data());
    }
}

// Every connection accepted before the sync request's own has been read to its end (a client
// process that exited has its messages recorded), or the limit has passed.
void Standin::answer_sync(const Client& client, const qv_msg_header& header) {
    {
        // Ids grow in accept order, so a smaller id means an earlier connection. The reply is sent
        // whether the wait succeeds, times out or is cut short by a stop.
        std::unique_lock lock(clients_mutex_);
        clients_changed_.wait_for(lock, kSyncLimit, [&] {
            if (stopping_)
                return true;
            for (const Client& other : clients_) {
                if (other.id < client.id && !other.done)
                    return false;
            }
            return true;
        });
    }
    // Copying the request keeps its seq and type in the reply.
    qv_msg_header reply = header;
    reply.pid = static_cast<uint32_t>(::getpid());
    reply.flags = kQvSockFlagNoPayload;
    reply.size = 0;
    qvsock::write_frame(client.fd, reply, nullptr);
}

// Shorter payloads are not kept; longer ones are cut to their first 672 bytes.
void Standin::keep_oplog_record(const std::vector<uint8_t>& payload, uint32_t size) {
    if (size < kOplogRecordSize)
        return;
    uint8_t kept[kOplogRecordSize];
    std::memcpy(kept, payload.data(), sizeof(kept));
    int32_t time = 0;
    std::memcpy(&time, kept + kOplogTimeOffset, sizeof(time));
    // Only a zero time is stamped with the arrival time; a non-zero one is kept.
    if (time == 0) {
        time = static_cast<int32_t>(std::time(nullptr));
        std::memcpy(kept + kOplogTimeOffset, &time, sizeof(time));
    }
    // The lock keeps records from different connections from interleaving; the flush makes each
    // one visible at once to a test reading the file.
    std::lock_guard lock(files_mutex_);
    std::fwrite(kept, 1, sizeof(kept), oplog_);
    std::fflush(oplog_);
}

// The hex text is built before the lock is taken, keeping the locked section short.
void Standin::record(const char* direction, const qv_msg_header& header, const uint8_t* payload) {
    std::string hex = hex_text(payload, header.size);
    std::lock_guard lock(files_mutex_);
    std::fprintf(messages_, "%s %u %u %d %u %s\n", direction, header.pid, header.seq, header.type,
                 header.size, hex.c_str());
    std::fflush(messages_);
}

void Standin::pause_ms(int milliseconds) {
    if (milliseconds <= 0)
        return;
    // Waiting on the condition variable instead of sleeping lets stop_clients' notify end the
    // delay.
    std::unique_lock lock(clients_mutex_);
    clients_changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return stopping_; });
}

// Clients are spliced out under the lock but joined after it is released, because serve must take
// clients_mutex_ to set done before its thread can end.
void Standin::reap_finished_clients() {
    std::list<Client> finished;
    {
        std::lock_guard lock(clients_mutex_);
        for (auto it = clients_.begin(); it != clients_.end();) {
            auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), clients_, it);
            it = next;
        }
    }
    for (Client& client : finished) {
        client.thread.join();
        ::close(client.fd);
    }
}

// shutdown makes each blocked read_frame return, and the notify releases sync waits and delays.
// The joins happen outside the lock because every serve thread locks it before ending.
void Standin::stop_clients() {
    {
        std::lock_guard lock(clients_mutex_);
        stopping_ = true;
        for (Client& client : clients_) ::shutdown(client.fd, SHUT_RDWR);
        clients_changed_.notify_all();
    }
    for (Client& client : clients_) {
        client.thread.join();
        ::close(client.fd);
    }
    clients_.clear();
}
