// The put-back stream the multipart parser reads the request body through: bytes come from
// cgiIn, never more than cgiContentLength of them, and the boundary scan can push bytes back to
// be read again in the same order.
#pragma once

namespace nvr::cgi {

constexpr int kPutBackRingSize = 1024;

struct PutBackStream {
    char ring[kPutBackRingSize] = {};
    int read_position = 0;   // next ring position to read
    int write_position = 0;  // next ring position to write; the ring is empty when both are equal
    int offset = 0;          // body bytes consumed so far; bytes pushed back count as not consumed
};

// Delivers up to `count` bytes: first the pushed-back ones, then fresh body bytes, the latter
// limited to what remains of the declared body. Every byte delivered counts as consumed.
// Returns the number of bytes delivered; -1 when `count` > 0 and nothing at all remains of the
// declared body. Callers take any result other than `count` as the end of input.
int stream_read(PutBackStream& stream, char* buffer, int count);

// Pushes `count` bytes back; they are delivered again, in this order, before anything else.
// Returns false (and pushes nothing) when the ring cannot hold them; the ring holds at most
// kPutBackRingSize - 1 bytes.
bool stream_put_back(PutBackStream& stream, const char* bytes, int count);

// Number of pushed-back bytes waiting in the ring.
int stream_pending(const PutBackStream& stream);

}  // namespace nvr::cgi
