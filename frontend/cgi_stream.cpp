#include "frontend/cgi_stream.h"

#include <algorithm>
#include <cstdio>

#include "frontend/cgic.h"

namespace nvr::cgi {

int stream_pending(const PutBackStream& stream) {
    return (stream.write_position - stream.read_position + kPutBackRingSize) % kPutBackRingSize;
}

namespace {

int take_from_ring(PutBackStream& stream, char* buffer, int count) {
    int taken = 0;
    while (taken < count && stream.read_position != stream.write_position) {
        buffer[taken++] = stream.ring[stream.read_position];
        stream.read_position = (stream.read_position + 1) % kPutBackRingSize;
    }
    return taken;
}

}  // namespace

// The offset counts every byte handed out, pushed-back ones included, and put-back subtracts
// them again: it is always the number of body bytes the caller has kept, so the limit below
// never lets a read go past the declared body however often bytes went back and forth.
int stream_read(PutBackStream& stream, char* buffer, int count) {
    if (count <= 0)
        return 0;
    // The scanner reads one byte at a time: keep that path short.
    if (count == 1 && stream.read_position == stream.write_position && cgiIn != nullptr &&
        stream.offset < cgiContentLength) {
        int c = getc(cgiIn);
        if (c == EOF)
            return 0;
        buffer[0] = static_cast<char>(c);
        ++stream.offset;
        return 1;
    }
    int delivered = take_from_ring(stream, buffer, count);
    int wanted = count - delivered;
    if (wanted > 0) {
        int remaining = std::max(0, cgiContentLength - (stream.offset + delivered));
        if (remaining == 0 && delivered == 0)
            return -1;
        wanted = std::min(wanted, remaining);
        if (wanted > 0 && cgiIn != nullptr) {
            delivered += static_cast<int>(fread(buffer + delivered, 1, wanted, cgiIn));
        }
    }
    stream.offset += delivered;
    return delivered;
}

bool stream_put_back(PutBackStream& stream, const char* bytes, int count) {
    if (count <= 0)
        return true;
    if (stream_pending(stream) + count > kPutBackRingSize - 1)
        return false;
    for (int i = 0; i < count; ++i) {
        stream.ring[stream.write_position] = bytes[i];
        stream.write_position = (stream.write_position + 1) % kPutBackRingSize;
    }
    stream.offset -= count;
    return true;
}

}  // namespace nvr::cgi
