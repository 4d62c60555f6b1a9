/*
 * Builds the bytes of a FastCGI responder request and reads the application's answer records back.
 * record frames content with the 8-byte header and padding; name_value_pair and stream_records
 * build the parameter and stdin streams on it, and request_records joins begin, params and stdin
 * in that order. AnswerReader buffers arriving bytes and passes each complete record to
 * take_record, which fills an Answer until FCGI_END_REQUEST. exchange drives a nonblocking socket,
 * writing the request while feeding replies into a reader for request id 1, until the end record,
 * a close, invalid records or the deadline.
 */
#include "tests/harness/fastcgi_client.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace nvr::test::fastcgi {

namespace {

using Clock = std::chrono::steady_clock;

// Big-endian, high byte first: 0x0102 becomes the bytes 0x01, 0x02.
void append_u16(std::string* out, uint16_t value) {
    out->push_back(static_cast<char>(value >> 8));
    out->push_back(static_cast<char>(value & 0xff));
}

// Lengths under 128 take one byte; longer ones take four big-endian bytes with the top bit set, so
// 300 becomes 0x80 0x00 0x01 0x2C.
void append_length(std::string* out, size_t length) {
    if (length < 128) {
        out->push_back(static_cast<char>(length));
        return;
    }
    const uint32_t value = static_cast<uint32_t>(length) | 0x80000000u;
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(value >> shift));
}

// The caller must make sure both bytes at offset and offset + 1 exist.
uint16_t u16_at(std::string_view bytes, size_t offset) {
    return static_cast<uint16_t>((static_cast<uint8_t>(bytes[offset]) << 8) |
                                 static_cast<uint8_t>(bytes[offset + 1]));
}

uint32_t u32_at(std::string_view bytes, size_t offset) {
    return (static_cast<uint32_t>(u16_at(bytes, offset)) << 16) | u16_at(bytes, offset + 2);
}

}  // namespace

std::string record(uint8_t type, uint16_t request_id, std::string_view content) {
    // Rounds the record up to a multiple of 8: content of 13 bytes gets 3 bytes of padding.
    // Content of 16 gets 0, because the outer % 8 turns 8 into 0.
    const size_t padding = (8 - content.size() % 8) % 8;
    std::string out;
    out.reserve(kHeaderSize + content.size() + padding);
    out.push_back(static_cast<char>(kVersion));
    out.push_back(static_cast<char>(type));
    append_u16(&out, request_id);
    // The length field has 16 bits; stream_records splits streams at kMaxContent, so its records
    // fit.
    append_u16(&out, static_cast<uint16_t>(content.size()));
    out.push_back(static_cast<char>(padding));
    // The reserved byte of the header.
    out.push_back('\0');
    out.append(content);
    out.append(padding, '\0');
    return out;
}

std::string name_value_pair(std::string_view name, std::string_view value) {
    std::string out;
    append_length(&out, name.size());
    append_length(&out, value.size());
    out.append(name);
    out.append(value);
    return out;
}

std::string stream_records(uint8_t type, uint16_t request_id, std::string_view bytes) {
    std::string out;
    // 70000 bytes become records of 65535 and 4465 bytes, then the empty record. An empty stream
    // yields only that terminating record.
    for (size_t at = 0; at < bytes.size(); at += kMaxContent) {
        out += record(type, request_id, bytes.substr(at, kMaxContent));
    }
    out += record(type, request_id, {});
    return out;
}

std::string request_records(uint16_t request_id, const Params& params, std::string_view body) {
    std::string begin;
    append_u16(&begin, kResponderRole);
    begin.push_back('\0');  // flags: the connection closes after the request
    // The begin body is 8 bytes: role (2), flags (1), reserved (5).
    begin.append(5, '\0');
    std::string pairs;
    // Pairs are sent in the vector's order, and duplicates are kept.
    for (const auto& [name, value] : params) pairs += name_value_pair(name, value);
    return record(kBeginRequest, request_id, begin) + stream_records(kParams, request_id, pairs) +
           stream_records(kStdin, request_id, body);
}

// ---- AnswerReader ----

bool AnswerReader::feed(std::string_view bytes, Answer* answer) {
    // buffer_ may still hold a partial record from earlier calls. Whole records are consumed from
    // offset at, and the erase happens once after the loop, so a partial record waits for the next
    // feed.
    buffer_.append(bytes);
    size_t at = 0;
    bool valid = true;
    while (valid && buffer_.size() - at >= kHeaderSize) {
        std::string_view header(buffer_.data() + at, kHeaderSize);
        const size_t content_length = u16_at(header, 4);
        const size_t padding = static_cast<uint8_t>(header[6]);
        // The header is here but not all of its content and padding yet, so parsing waits for more
        // bytes.
        if (buffer_.size() - at < kHeaderSize + content_length + padding)
            break;
        if (static_cast<uint8_t>(header[0]) != kVersion) {
            answer->fault = "record of version " + std::to_string(static_cast<uint8_t>(header[0]));
            valid = false;
            break;
        }
        std::string_view content(buffer_.data() + at + kHeaderSize, content_length);
        valid = take_record(static_cast<uint8_t>(header[1]), u16_at(header, 2), content, answer);
        // This offset advances even when take_record refused the record, so the erase below drops
        // it too.
        at += kHeaderSize + content_length + padding;
    }
    buffer_.erase(0, at);
    return valid;
}

bool AnswerReader::take_record(uint8_t type, uint16_t id, std::string_view content,
                               Answer* answer) {
    // Any record after the end record is refused, even stdout. More records arriving in the same
    // read as the end therefore make exchange return Invalid.
    if (answer->ended) {
        answer->fault = "record of type " + std::to_string(type) + " after the end of the request";
        return false;
    }
    if (id != request_id_) {
        answer->fault =
            "record of type " + std::to_string(type) + " for request " + std::to_string(id);
        return false;
    }
    switch (type) {
        case kStdout:
            answer->out.append(content);
            return true;
        case kStderr:
            answer->err.append(content);
            return true;
        case kEndRequest:
            // The body is a 4-byte application status, a 1-byte protocol status and 3 reserved
            // bytes.
            if (content.size() != 8) {
                answer->fault = "FCGI_END_REQUEST of " + std::to_string(content.size()) + " bytes";
                return false;
            }
            answer->ended = true;
            answer->app_status = u32_at(content, 0);
            answer->protocol_status = static_cast<uint8_t>(content[4]);
            return true;
        // Every other type, including the request-side types, is refused.
        default:
            answer->fault = "unexpected record of type " + std::to_string(type);
            return false;
    }
}

// ---- The exchange ----

Outcome exchange(int fd, std::string_view request, Clock::time_point deadline, Answer* answer) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // The reader expects id 1, so the request must have been built with request id 1, as run does.
    AnswerReader reader(1);
    size_t written = 0;
    // With an empty request there is nothing to write, so the loop only reads.
    bool sending = !request.empty();
    char buffer[65536];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return Outcome::TimedOut;
        pollfd watched{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        // Each wait lasts at most 100 ms, so the deadline is checked again: with 2500 ms left it
        // waits 100 ms, with 40 ms left it waits 40.
        const int wait_ms = static_cast<int>(std::min<long long>(left.count(), 100));
        // After an interrupted poll, revents stays 0, so the loop starts over.
        if (::poll(&watched, 1, wait_ms) < 0 && errno != EINTR)
            return Outcome::Closed;
        // On POLLERR or POLLHUP the send still runs, so its error can end the sending instead of
        // polling for POLLOUT again.
        if (sending && (watched.revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t sent =
                ::send(fd, request.data() + written, request.size() - written, MSG_NOSIGNAL);
            if (sent > 0)
                written += static_cast<size_t>(sent);
            // An application that stops reading (or ends) ends the sending, as a web server would.
            if ((sent < 0 && errno != EAGAIN && errno != EINTR) || written == request.size())
                sending = false;
        }
        if ((watched.revents & (POLLIN | POLLERR | POLLHUP)) == 0)
            continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // A return of 0 means the peer closed. The connection counts as answered only when the end
        // record was already taken.
        if (got <= 0)
            return answer->ended ? Outcome::Answered : Outcome::Closed;
        if (!reader.feed(std::string_view(buffer, static_cast<size_t>(got)), answer))
            return Outcome::Invalid;
        // Returns as soon as the end record arrives, without waiting for the close.
        if (answer->ended)
            return Outcome::Answered;
    }
}

}  // namespace nvr::test::fastcgi
