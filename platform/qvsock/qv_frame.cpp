/*
 * Moves qv_msg_header frames over a Unix stream socket. connect_unix opens the descriptor, and
 * write_frame sends header and payload through write_all. read_frame reads the header, checks its
 * magic and size, then reads the payload through read_all. Both loops retry interrupted calls and
 * keep going after short transfers until every byte has moved.
 */
#include "platform/qvsock/qv_frame.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvsock {

namespace {

// Writes the parts in order, as one system call when the socket takes them at once (a frame's
// header and payload wake the reader once).
int write_all(int fd, iovec* parts, int count) {
    while (count > 0) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        // MSG_NOSIGNAL turns a vanished peer into an error return (EPIPE) instead of a signal.
        ssize_t written = ::sendmsg(fd, &message, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return -1;
        auto left = static_cast<size_t>(written);
        // Drops the parts that went out whole: 30 bytes written of parts of 24 and 10 bytes leave
        // 6 bytes sent of the second part, which the next lines skip past.
        while (count > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --count;
        }
        if (count > 0) {
            parts->iov_base = static_cast<uint8_t*>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
    return 0;
}

int read_all(int fd, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the peer closed the stream, so a frame cut short counts as failure.
        if (got <= 0)
            return -1;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return 0;
}

}  // namespace

int connect_unix(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL inside sun_path.
    if (path.size() >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int write_frame(int fd, const qv_msg_header& header, const void* payload) {
    iovec parts[2] = {{const_cast<qv_msg_header*>(&header), sizeof(header)},
                      {const_cast<void*>(payload), header.size}};
    // An empty payload is sent as the header alone, so payload may then be null.
    return write_all(fd, parts, header.size == 0 ? 1 : 2);
}

int read_frame(int fd, qv_msg_header* header, std::vector<uint8_t>* payload) {
    if (read_all(fd, header, sizeof(*header)) != 0)
        return -1;
    // The header is checked before the payload buffer is sized from it.
    if (header->magic != kQvSockMagic || header->size > kMaxPayloadSize)
        return -1;
    // One extra zero byte follows the payload, so a text payload can be read as a C string.
    payload->assign(header->size + 1u, 0);
    return read_all(fd, payload->data(), header->size);
}

}  // namespace qvsock
