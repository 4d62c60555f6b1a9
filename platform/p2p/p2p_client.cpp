/*
 * Implements a framed stream protocol over TCP: each frame is a 4-byte big-endian length followed
 * by its bytes, and each frame is sent or received within one deadline on non-blocking sockets.
 * Connecting resolves the host and tries each address on a fresh socket placed at the caller's
 * descriptor number; numeric hosts resolve at once, and names go through an asynchronous lookup.
 * Once p2p_cli_switch_keyfile or p2p_accept_keyfile has passed a key frame, the socket is recorded
 * in a process-wide table. From then on, p2p_send and p2p_recv wrap and unwrap payloads in
 * fixed-size blocks. socket_destroy removes the socket from that table.
 */
#include "platform/p2p/p2p_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTimeoutMs = NVR_P2P_TIMEOUT_MS;
constexpr int kKeySize = 16;
// The header is the part of each block that is not data: the four bytes seal writes, then zero
// padding up to where the data starts.
constexpr int kBlockHeader = kP2pBlockSize - kP2pBlockData;  // marker, kind, length, zeros
constexpr char kKeyFrameTag[4] = {'K', 'E', 'Y', '1'};

// The sockets whose frames are sealed (a request opens one or two).
std::array<int, 8> g_sealed_sockets{-1, -1, -1, -1, -1, -1, -1, -1};

bool is_sealed(int sock) {
    return std::find(g_sealed_sockets.begin(), g_sealed_sockets.end(), sock) !=
           g_sealed_sockets.end();
}

void set_sealed(int sock, bool sealed) {
    // Sealing searches for a free slot, and unsealing searches for the socket's own slot. If no
    // slot is found, nothing changes, so unsealing a socket that was never sealed does nothing.
    auto slot = std::find(g_sealed_sockets.begin(), g_sealed_sockets.end(), sealed ? -1 : sock);
    if (slot != g_sealed_sockets.end())
        *slot = sealed ? sock : -1;
}

int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Waits until the socket is ready for the events or the deadline passes.
bool wait_ready(int sock, short events, int64_t deadline) {
    while (true) {
        // The time left is recomputed on each pass, so a retry after EINTR waits only for the
        // remaining time, not a whole new timeout.
        int64_t left = deadline - monotonic_ms();
        if (left <= 0)
            return false;
        pollfd watched{sock, events, 0};
        int ready = poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // A hangup or error also counts as ready, so the following send or recv reports the
        // failure at once instead of waiting out the deadline.
        return ready > 0 && (watched.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

bool send_all(int sock, const uint8_t* data, std::size_t size, int64_t deadline) {
    while (size > 0) {
        if (!wait_ready(sock, POLLOUT, deadline))
            return false;
        ssize_t sent = send(sock, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        // A socket that poll reported ready can still return EAGAIN; the loop then polls again
        // under the same deadline.
        if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receive_all(int sock, uint8_t* data, std::size_t size, int64_t deadline) {
    while (size > 0) {
        if (!wait_ready(sock, POLLIN, deadline))
            return false;
        ssize_t got = recv(sock, data, size, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        // A return of 0 means the peer closed the connection before all of size arrived.
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool send_frame(int sock, const uint8_t* data, std::size_t size) {
    // One deadline covers both the length prefix and the payload, so a whole frame takes at most
    // kTimeoutMs.
    int64_t deadline = monotonic_ms() + kTimeoutMs;
    uint32_t length = htonl(static_cast<uint32_t>(size));
    return send_all(sock, reinterpret_cast<const uint8_t*>(&length), sizeof length, deadline) &&
           send_all(sock, data, size, deadline);
}

// One frame of at most `limit` bytes.
bool receive_frame(int sock, std::vector<uint8_t>* frame, std::size_t limit) {
    int64_t deadline = monotonic_ms() + kTimeoutMs;
    uint32_t length = 0;
    if (!receive_all(sock, reinterpret_cast<uint8_t*>(&length), sizeof length, deadline))
        return false;
    length = ntohl(length);
    // The length is checked before resize, so a large announced length cannot make the vector
    // allocate more than limit bytes.
    if (length > limit)
        return false;
    frame->resize(length);
    return receive_all(sock, frame->data(), length, deadline);
}

// Each block: 0x00, 0x02, the data length (big-endian, 2 bytes), zeros, then the data.
std::vector<uint8_t> seal(const uint8_t* data, std::size_t size) {
    // The vector is sized by rsa_cal_ensize and zero-filled, which supplies the leading 0x00
    // marker and the padding the loop never writes. For example, a size of 2×kP2pBlockData+1 gives
    // three blocks, and the last one carries 1 byte.
    std::vector<uint8_t> sealed(static_cast<std::size_t>(rsa_cal_ensize(static_cast<int>(size))));
    // The block == 0 condition forces one block even for empty data, which matches
    // rsa_cal_ensize(0) returning one block size.
    for (std::size_t block = 0; block * kP2pBlockData < size || block == 0; ++block) {
        std::size_t used = std::min<std::size_t>(kP2pBlockData, size - block * kP2pBlockData);
        uint8_t* out = sealed.data() + block * kP2pBlockSize;
        out[1] = 0x02;
        out[2] = static_cast<uint8_t>(used >> 8);
        out[3] = static_cast<uint8_t>(used);
        if (used > 0)
            std::memcpy(out + kBlockHeader, data + block * kP2pBlockData, used);
    }
    return sealed;
}

bool unseal(const std::vector<uint8_t>& sealed, std::vector<uint8_t>* data) {
    // Only whole blocks are accepted, and an empty frame is refused.
    if (sealed.empty() || sealed.size() % kP2pBlockSize != 0)
        return false;
    data->clear();
    for (std::size_t offset = 0; offset < sealed.size(); offset += kP2pBlockSize) {
        const uint8_t* block = sealed.data() + offset;
        std::size_t used = static_cast<std::size_t>(block[2]) << 8 | block[3];
        // Each block must carry the 0x00 marker, kind 0x02 and a length that fits the block;
        // otherwise the whole frame is rejected.
        if (block[0] != 0 || block[1] != 0x02 || used > kP2pBlockData)
            return false;
        data->insert(data->end(), block + kBlockHeader, block + kBlockHeader + used);
    }
    return true;
}

struct Address {
    sockaddr_storage storage;
    socklen_t size;
};

std::vector<Address> addresses_of(const addrinfo* found) {
    std::vector<Address> addresses;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        Address address{};
        if (entry->ai_addrlen > sizeof address.storage)
            continue;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.size = entry->ai_addrlen;
        addresses.push_back(address);
    }
    return addresses;
}

// A name through the resolver, given up at the deadline (a lookup still running then is left to
// finish on its own: its request is never freed).
std::vector<Address> resolve_name(const char* host, const std::string& service,
                                  const addrinfo& hints, int64_t deadline) {
    // Everything the request points to lives on the heap because a lookup given up at the deadline
    // can still read these objects after this function returns.
    auto* request = new gaicb{};
    auto* request_hints = new addrinfo(hints);
    auto* request_host = new std::string(host);
    auto* request_service = new std::string(service);
    request->ar_name = request_host->c_str();
    request->ar_service = request_service->c_str();
    request->ar_request = request_hints;
    gaicb* list[1] = {request};
    bool started = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) == 0;
    const gaicb* waiting[1] = {request};
    // gai_suspend can return early, for example on a signal, so the loop checks the status and the
    // time left again on each pass.
    while (started && gai_error(request) == EAI_INPROGRESS) {
        int64_t left = deadline - monotonic_ms();
        if (left <= 0)
            break;
        timespec limit{static_cast<time_t>(left / 1000),
                       static_cast<long>(left % 1000) * 1'000'000};
        gai_suspend(waiting, 1, &limit);
    }
    // A successful cancel sets the status to EAI_CANCELED, so execution falls through to the
    // cleanup below and returns no addresses.
    if (started && gai_error(request) == EAI_INPROGRESS && gai_cancel(request) != EAI_CANCELED)
        return {};  // still running: its request stays allocated
    std::vector<Address> addresses;
    if (started && gai_error(request) == 0) {
        addresses = addresses_of(request->ar_result);
        freeaddrinfo(request->ar_result);
    }
    delete request_service;
    delete request_host;
    delete request_hints;
    delete request;
    return addresses;
}

// The addresses of the host: a numeric one at once, a name through the resolver.
std::vector<Address> resolve(const char* host, int port, int64_t deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // With AI_NUMERICHOST, getaddrinfo fails instead of querying a resolver, so a literal address
    // resolves without waiting. The name path switches to AI_ADDRCONFIG, which leaves out address
    // families the machine has not configured.
    hints.ai_flags = AI_NUMERICHOST;
    std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    if (getaddrinfo(host, service.c_str(), &hints, &found) != 0) {
        hints.ai_flags = AI_ADDRCONFIG;
        return resolve_name(host, service, hints, deadline);
    }
    std::vector<Address> addresses = addresses_of(found);
    freeaddrinfo(found);
    return addresses;
}

// One connection attempt on a fresh socket of the address's family, which takes the number of
// `sock`.
bool connect_to(int sock, const Address& address, int64_t deadline) {
    int fresh = socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fresh < 0)
        return false;
    // dup3 closes whatever sock referred to and puts the new socket at that number. The caller's
    // descriptor therefore stays valid across attempts and across families, for example an IPv6
    // socket replacing the AF_INET one from socket_create.
    int replaced = dup3(fresh, sock, O_CLOEXEC);
    close(fresh);
    if (replaced < 0)
        return false;
    if (connect(sock, reinterpret_cast<const sockaddr*>(&address.storage), address.size) != 0 &&
        errno != EINPROGRESS)
        return false;
    // A non-blocking connect finishes when the socket becomes writable; SO_ERROR then tells a
    // completed connection apart from a refused or failed one.
    int error = 0;
    socklen_t error_size = sizeof error;
    return wait_ready(sock, POLLOUT, deadline) &&
           getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &error_size) == 0 && error == 0;
}

}  // namespace

int socket_create() {
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

int socket_connect(int sock, const char* host, int port) {
    if (sock < 0 || host == nullptr || *host == '\0' || port < 1 || port > 65535)
        return -1;
    // Resolution and each connection attempt get their own kTimeoutMs deadline, so a host with n
    // addresses can take up to (n+1)×kTimeoutMs.
    for (const Address& address : resolve(host, port, monotonic_ms() + kTimeoutMs)) {
        if (connect_to(sock, address, monotonic_ms() + kTimeoutMs))
            return 0;
    }
    return -1;
}

void socket_destroy(int sock) {
    if (sock < 0)
        return;
    // The sealed mark is cleared first so that a later socket given the same descriptor number
    // does not inherit the sealed state.
    set_sealed(sock, false);
    close(sock);
}

int p2p_create_keyfile(const char* path) {
    uint8_t key[kKeySize];
    if (path == nullptr || getrandom(key, sizeof key, 0) != static_cast<ssize_t>(sizeof key))
        return -1;
    std::string temporary = std::string(path) + ".XXXXXX";
    // The key is written under a unique temporary name and then renamed over path, so path holds
    // either the old file or a complete new one. On any failure the temporary file is removed.
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Permissions are narrowed to the owner before the key bytes are written.
    bool written = fchmod(fd, 0600) == 0 && write(fd, key, sizeof key) == sizeof key;
    // A failed close also counts as a failed write.
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        return -1;
    }
    return 0;
}

int p2p_cli_switch_keyfile(int sock, const char* path) {
    if (sock < 0 || path == nullptr)
        return -1;
    uint8_t frame[sizeof kKeyFrameTag + kKeySize];
    std::memcpy(frame, kKeyFrameTag, sizeof kKeyFrameTag);
    // O_NOFOLLOW makes open fail when path is a symbolic link.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    ssize_t got = read(fd, frame + sizeof kKeyFrameTag, kKeySize);
    close(fd);
    if (got != kKeySize)
        return -1;
    // kP2pConnectionLost separates a failed send from the local failures above, which return -1.
    if (!send_frame(sock, frame, sizeof frame))
        return kP2pConnectionLost;
    // The socket is marked sealed only after the key frame has gone out, so the key frame itself
    // is sent unwrapped.
    set_sealed(sock, true);
    return 0;
}

int p2p_send(int sock, const void* data, int size) {
    if (sock < 0 || data == nullptr || size < 0 || size > kP2pMaxFrame)
        return -1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool sent = is_sealed(sock) ? [&] {
        std::vector<uint8_t> sealed = seal(bytes, static_cast<std::size_t>(size));
        return send_frame(sock, sealed.data(), sealed.size());
    }()
                                : send_frame(sock, bytes, static_cast<std::size_t>(size));
    // The caller's payload size is returned, not the size of the wrapped frame.
    return sent ? size : -1;
}

int p2p_recv(int sock, void* buffer, int size) {
    if (sock < 0 || buffer == nullptr || size < 0)
        return -1;
    std::vector<uint8_t> frame, data;
    if (!receive_frame(sock, &frame, kP2pMaxFrame))
        return -1;
    if (!is_sealed(sock))
        data = std::move(frame);
    else if (!unseal(frame, &data))
        return -1;
    // A payload larger than the caller's buffer is dropped with -1. The whole frame has already
    // been read, so the next call starts at the next frame.
    if (data.size() > static_cast<std::size_t>(size))
        return -1;
    std::memcpy(buffer, data.data(), data.size());
    return static_cast<int>(data.size());
}

int p2p_accept_keyfile(int sock) {
    std::vector<uint8_t> frame;
    // The limit is the exact size of a key frame, so a longer frame is rejected from its length
    // alone.
    if (sock < 0 || !receive_frame(sock, &frame, sizeof kKeyFrameTag + kKeySize) ||
        frame.size() != sizeof kKeyFrameTag + kKeySize ||
        std::memcmp(frame.data(), kKeyFrameTag, sizeof kKeyFrameTag) != 0)
        return -1;
    set_sealed(sock, true);
    return 0;
}

int rsa_cal_ensize(int size) {
    if (size > kP2pMaxFrame)
        return -1;
    if (size <= 0)
        return kP2pBlockSize;
    // The payload is rounded up to whole blocks. For example, kP2pBlockData+1 bytes needs two
    // blocks, which is 2×kP2pBlockSize bytes.
    return (size + kP2pBlockData - 1) / kP2pBlockData * kP2pBlockSize;
}
