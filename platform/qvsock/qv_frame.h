// Frames on the daemon's local socket: the 24-byte header of qv_sock.h followed by the payload.
// Shared by the library session, the daemon stand-in and the test harness.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qvsock/qv_sock.h"

namespace qvsock {

// Frames larger than this are refused by the reader (the connection is then unusable).
constexpr uint32_t kMaxPayloadSize = 64u << 20;

// Connects a stream socket to the Unix socket path: a descriptor, or -1.
int connect_unix(const std::string& path);

// Writes one whole frame (header then payload); 0, or -1 when the peer is gone. Never raises
// SIGPIPE.
int write_frame(int fd, const qv_msg_header& header, const void* payload);

// Reads one whole frame. The payload vector gets header.size bytes plus one spare zero byte
// after them. 0, or -1 at end of stream, on a read error or on a malformed header.
int read_frame(int fd, qv_msg_header* header, std::vector<uint8_t>* payload);

}  // namespace qvsock
