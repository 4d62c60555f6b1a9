// A small FastCGI client, as a web server speaks it to a responder: one request per connection
// (no FCGI_KEEP_CONN), the parameters and the body sent as streams, the answer read until the
// application ends the request.
//
//   std::string request = fastcgi::request_records(1, {{"REQUEST_METHOD", "GET"}}, "");
//   fastcgi::Answer answer;
//   fastcgi::Outcome outcome = fastcgi::exchange(fd, request, deadline, &answer);
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nvr::test::fastcgi {

// Record types and values of the protocol (version 1).
inline constexpr uint8_t kVersion = 1;
inline constexpr uint8_t kBeginRequest = 1;
inline constexpr uint8_t kAbortRequest = 2;
inline constexpr uint8_t kEndRequest = 3;
inline constexpr uint8_t kParams = 4;
inline constexpr uint8_t kStdin = 5;
inline constexpr uint8_t kStdout = 6;
inline constexpr uint8_t kStderr = 7;
inline constexpr uint16_t kResponderRole = 1;
inline constexpr size_t kHeaderSize = 8;
inline constexpr size_t kMaxContent = 65535;

using Params = std::vector<std::pair<std::string, std::string>>;

// One record: the 8-byte header, the content, padding to a multiple of 8 bytes.
std::string record(uint8_t type, uint16_t request_id, std::string_view content);
// One name-value pair of a parameter stream (lengths under 128 in one byte, others in four with
// the high bit set).
std::string name_value_pair(std::string_view name, std::string_view value);
// The bytes of a stream: records of at most 65535 bytes, then the empty record that ends it.
std::string stream_records(uint8_t type, uint16_t request_id, std::string_view bytes);
// A whole responder request: FCGI_BEGIN_REQUEST, FCGI_PARAMS, FCGI_STDIN.
std::string request_records(uint16_t request_id, const Params& params, std::string_view body);

struct Answer {
    std::string out;          // FCGI_STDOUT bytes
    std::string err;          // FCGI_STDERR bytes
    bool ended = false;       // FCGI_END_REQUEST received
    uint32_t app_status = 0;  // its application status
    uint8_t protocol_status = 0;
    std::string fault;  // what was wrong with the records received ("" when nothing)
};

// Reads records as they arrive, in any pieces.
class AnswerReader {
  public:
    explicit AnswerReader(uint16_t request_id) : request_id_(request_id) {}
    // Takes more bytes; false once the records are not a valid answer (answer->fault says why).
    bool feed(std::string_view bytes, Answer* answer);
    // Bytes of a record not complete yet.
    size_t pending() const { return buffer_.size(); }

  private:
    bool take_record(uint8_t type, uint16_t id, std::string_view content, Answer* answer);

    uint16_t request_id_;
    std::string buffer_;
};

enum class Outcome {
    Answered,  // FCGI_END_REQUEST came
    Closed,    // the application closed the connection without ending the request
    TimedOut,  // the deadline passed
    Invalid,   // records that are not an answer (Answer::fault)
};

// Sends the request on a connected socket while reading the answer, until the request ends, the
// connection closes or the deadline passes. The application may stop reading the body early.
Outcome exchange(int fd, std::string_view request, std::chrono::steady_clock::time_point deadline,
                 Answer* answer);

}  // namespace nvr::test::fastcgi
