// Live view, playback and download. The stand-in keeps the playback sessions it started (the
// channel and the play time of each; steps move it one second, a jump moves it to the jump
// time) and streams the recording file of standin_files.h as download pieces.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "platform/devroot/device_root.h"
#include "tools/daemon_standin/answer_table.h"
#include "tools/daemon_standin/standin_files.h"

namespace {

// Every live and playback reply names this port, and the RTSP address strings below also spell out
// 554.
constexpr int32_t kRtspPort = 554;
// Frame timestamps use it: frame n is at n × 40000 µs.
constexpr int32_t kFrameRate = 25;
constexpr int kAddressRecords = 4;

// A playback session's channel and its play position in seconds since the epoch, as mktime gives
// them.
struct Session {
    int32_t channel = 0;
    int64_t play_seconds = 0;
};

struct Sessions {
    std::mutex mutex;
    // Ids from new_session count up from 1; start() stores sessions under ids the client sends.
    std::map<int32_t, Session> by_id;
    int32_t next_id = 1;
};
Sessions& sessions() {
    // A function-local static, so it is initialized once even with concurrent callers.
    static Sessions state;
    return state;
}

template <std::size_t N>
void set_text(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

// Parses local time; text that strptime rejects gives 0, and tm_isdst -1 lets mktime decide
// daylight saving.
int64_t seconds_of(const char* text) {
    std::tm local{};
    if (strptime(text, "%Y-%m-%d %H:%M:%S", &local) == nullptr)
        return 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

int32_t new_session(int32_t channel, int64_t play_seconds) {
    Sessions& s = sessions();
    std::lock_guard lock(s.mutex);
    // The id is taken and stored under the lock, so concurrent connections never get the same id.
    int32_t id = s.next_id++;
    s.by_id[id] = Session{channel, play_seconds};
    return id;
}

// ---- search and start ---------------------------------------------------------------------------

// Two sections of the searched channel (the first "1" of the selection), in a new session; none
// when no channel is selected.
std::vector<uint8_t> search(std::span<const uint8_t> payload) {
    auto request = payload_as<search_playback_msg>(payload);
    // strnlen confines the search to the filled part; the channel is the offset of the first '1',
    // so "0010…" selects channel 2.
    const char* selected = static_cast<const char*>(
        std::memchr(request.channels, '1', strnlen(request.channels, sizeof request.channels)));
    if (selected == nullptr)
        return {};
    int32_t channel = int32_t(selected - request.channels);
    int32_t id = new_session(channel, seconds_of(request.start_time));
    std::vector<uint8_t> reply;
    // One section per record type, 1 and 2, sharing the session and the requested times.
    for (int32_t type : {1, 2}) {
        playback_section section{};
        section.channel = channel;
        section.session_id = id;
        section.record_type = type;
        // Times are cut to 19 characters, the length of "YYYY-MM-DD HH:MM:SS".
        set_text(section.start_time, std::string(request.start_time).substr(0, 19));
        set_text(section.end_time, std::string(request.end_time).substr(0, 19));
        std::vector<uint8_t> bytes = record_bytes(section);
        reply.insert(reply.end(), bytes.begin(), bytes.end());
    }
    return reply;
}

std::vector<uint8_t> search_page(std::span<const uint8_t> payload) {
    auto request = payload_as<search_playback_page_msg>(payload);
    playback_section section{};
    // A page holds one section that echoes the session id, with channel 0 and empty times.
    section.session_id = request.sid;
    section.record_type = 1;
    return record_bytes(section);
}

// The session starts at its play time; a channel outside 0..63 is refused (-1).
std::vector<uint8_t> start(std::span<const uint8_t> payload) {
    auto request = payload_as<start_playback_msg>(payload);
    if (request.channel < 0 || request.channel > 63)
        return int32_words({-1});
    Sessions& s = sessions();
    std::lock_guard lock(s.mutex);
    // Creates or overwrites the session under the client's id instead of drawing a new one.
    s.by_id[request.session_id] = Session{request.channel, seconds_of(request.play_time)};
    return int32_words({0});
}

std::vector<uint8_t> start_by_masks(std::span<const uint8_t> payload) {
    auto request = payload_as<start_playback_by_mask_msg>(payload);
    mask_playback_reply reply{};
    // Always channel 0; the play position is taken as sent, and play_time is echoed back
    // unchanged.
    reply.session_id = new_session(0, request.play_seconds);
    std::memcpy(reply.play_time, request.play_time, sizeof reply.play_time);
    return record_bytes(reply);
}

std::vector<uint8_t> playback_stream(std::span<const uint8_t> payload) {
    auto request = payload_as<playback_stream_msg>(payload);
    playback_stream_reply reply{};
    reply.session_id = request.session_id;
    reply.port = kRtspPort;
    // For example, session 3 gets "/playback/session3".
    set_text(reply.source_path, "/playback/session" + std::to_string(request.session_id));
    return record_bytes(reply);
}

// ---- steering -----------------------------------------------------------------------------------

std::vector<uint8_t> play_time(std::span<const uint8_t> payload) {
    auto request = payload_as<playback_time_msg>(payload);
    Sessions& s = sessions();
    std::lock_guard lock(s.mutex);
    auto found = s.by_id.find(request.session_id);
    // An unknown session answers 0; the position is cut to 32 bits.
    return int32_words({found == s.by_id.end() ? 0 : int32_t(found->second.play_seconds)});
}

// Applies a change to every listed session the stand-in knows.
template <typename Change>
void change_sessions(const playback_session_list& list, Change change) {
    Sessions& s = sessions();
    std::lock_guard lock(s.mutex);
    // The count is clamped so the span stays inside list.ids; ids with no session are skipped.
    int count = std::clamp(list.count, 0, kMaxPlaybackSessions);
    for (int32_t id : std::span(list.ids, count)) {
        if (auto found = s.by_id.find(id); found != s.by_id.end())
            change(id, found->second);
    }
}

void close_sessions(std::span<const uint8_t> payload) {
    // change_sessions holds the mutex while it runs the callback, so known ids are only gathered
    // there and erased after it returns, under a second lock.
    std::vector<int32_t> closed;
    change_sessions(payload_as<close_playback_msg>(payload).sessions,
                    [&](int32_t id, Session&) { closed.push_back(id); });
    std::lock_guard lock(sessions().mutex);
    for (int32_t id : closed) sessions().by_id.erase(id);
}

void step(std::span<const uint8_t> payload) {
    change_sessions(payload_as<step_playback_msg>(payload).sessions,
                    [](int32_t, Session& session) { ++session.play_seconds; });
}

void step_batch(std::span<const uint8_t> payload) {
    playback_session_list list = payload_as<step_playback_batch_msg>(payload).sessions;
    list.count = kMaxPlaybackSessions;  // the batch form leaves its count 0
    change_sessions(list, [](int32_t, Session& session) { ++session.play_seconds; });
}

std::vector<uint8_t> jump(std::span<const uint8_t> payload) {
    auto request = payload_as<jump_playback_msg>(payload);
    // A jump time strptime rejects moves the sessions to 0.
    int64_t seconds = seconds_of(request.jump_time);
    playback_session_list list{};
    list.count = std::clamp(request.count, 0, kMaxPlaybackSessions);
    // Copies the clamped number of ids, so copy_n never reads past request.sessions.
    std::copy_n(request.sessions, list.count, list.ids);
    change_sessions(list, [&](int32_t, Session& session) { session.play_seconds = seconds; });
    return int32_words({0});
}

// ---- live view ----------------------------------------------------------------------------------

std::vector<uint8_t> start_live(std::span<const uint8_t> payload) {
    auto request = payload_as<start_live_msg>(payload);
    live_stream_reply reply{};
    reply.channel = request.key.id;
    reply.port = kRtspPort;
    char path[64];
    // The path pads the channel to two digits: id 5 with stream type 1 gives "/ch05/sub", and any
    // other type gives "/ch05/main".
    std::snprintf(path, sizeof path, "/ch%02d/%s", request.key.id,
                  request.key.stream_type == 1 ? "sub" : "main");
    set_text(reply.resource_path, path);
    set_text(reply.rtsp_address, std::string("rtsp://127.0.0.1:554") + path);
    return record_bytes(reply);
}

std::vector<uint8_t> live_image(std::span<const uint8_t> payload) {
    live_image_reply reply{};
    reply.channel = payload_as<get_live_image_msg>(payload).channel;
    // The image fields are set positionally; every channel gets the same values.
    reply.image = {128, 128, 128, 128, 128, 0};
    return record_bytes(reply);
}

std::vector<uint8_t> addresses(std::span<const uint8_t>) {
    std::vector<uint8_t> reply;
    for (int32_t channel = 0; channel < kAddressRecords; ++channel) {
        rtsp_address_reply camera{};
        camera.channel = channel;
        char address[64];
        std::snprintf(address, sizeof address, "rtsp://192.168.1.%d:554/main", 101 + channel);
        set_text(camera.main_address, address);
        std::snprintf(address, sizeof address, "rtsp://192.168.1.%d:554/sub", 101 + channel);
        set_text(camera.sub_address, address);
        for (camera_stream_access* access : {&camera.main, &camera.sub}) {
            access->port = kRtspPort;
            set_text(access->user_name, "admin");
        }
        // These paths are not zero-padded ("/ch0/main"), unlike start_live's "/ch00/main".
        set_text(camera.main.resource_path, "/ch" + std::to_string(channel) + "/main");
        set_text(camera.sub.resource_path, "/ch" + std::to_string(channel) + "/sub");
        std::vector<uint8_t> bytes = record_bytes(camera);
        reply.insert(reply.end(), bytes.begin(), bytes.end());
    }
    return reply;
}

template <typename M>
std::vector<uint8_t> transcoding(std::span<const uint8_t> payload) {
    auto request = payload_as<M>(payload);
    return record_bytes(transcoding_reply{request.channel, request.session_id, 1});
}

// ---- download -----------------------------------------------------------------------------------

// The frames of the recording file: each JPEG from its start-of-image mark to the next one.
std::vector<std::vector<uint8_t>> recorded_frames() {
    // A missing or unreadable file gives no bytes and so no frames.
    std::ifstream file(nvr::device_path(kStandinRecordingPath), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    std::vector<std::vector<uint8_t>> frames;
    static constexpr uint8_t kStart[] = {0xFF, 0xD8, 0xFF};
    // Each frame runs from one FF D8 FF mark to the next one or the end of the file. Bytes before
    // the first mark are dropped, and searching from at + 1 skips the current mark.
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(kStart), std::end(kStart));
    while (at != bytes.end()) {
        auto next = std::search(at + 1, bytes.end(), std::begin(kStart), std::end(kStart));
        frames.emplace_back(at, next);
        at = next;
    }
    return frames;
}

// Width and height from the JPEG's start-of-frame segment (0 when there is none).
void picture_size(const std::vector<uint8_t>& jpeg, int32_t* width, int32_t* height) {
    *width = *height = 0;
    // Looks for the first FF followed by C0, C1 or C2 (baseline, extended or progressive start of
    // frame); height is at +5 and +6 and width at +7 and +8, big-endian. i + 9 < size keeps i + 8
    // in range, and starting at 2 skips the start-of-image mark.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
            *height = jpeg[i + 5] << 8 | jpeg[i + 6];
            *width = jpeg[i + 7] << 8 | jpeg[i + 8];
            return;
        }
    }
}

std::vector<uint8_t> piece(const qv_frame_header& header, int32_t continuation,
                           std::span<const uint8_t> data, int32_t length) {
    // The buffer is always sizeof(download_piece) bytes, zero-filled, with each field copied to
    // its offsetof position; data longer than the data field is cut, while length is written as
    // given.
    std::vector<uint8_t> bytes(sizeof(download_piece), 0);
    std::memcpy(bytes.data() + offsetof(download_piece, header), &header, sizeof header);
    std::memcpy(bytes.data() + offsetof(download_piece, continuation), &continuation,
                sizeof continuation);
    std::memcpy(bytes.data() + offsetof(download_piece, length), &length, sizeof length);
    if (!data.empty())
        std::memcpy(bytes.data() + offsetof(download_piece, data), data.data(),
                    std::min(data.size(), sizeof(download_piece::data)));
    return bytes;
}

qv_frame_header frame_header(const download_playback_msg& request,
                             const std::vector<uint8_t>& frame, int32_t sequence) {
    qv_frame_header header{};
    header.channel = request.channel;
    header.stream_type = request.stream_type;
    header.frame_type = kQvFrameKey;
    header.codec = kQvCodecMjpeg;
    picture_size(frame, &header.width, &header.height);
    header.frame_rate = kFrameRate;
    // Widened to 64 bits before multiplying: sequence 3 gives 120000 µs.
    header.timestamp_us = int64_t(sequence) * 1000000 / kFrameRate;
    // data_size is the whole frame's size even when the frame travels in several pieces.
    header.data_size = int32_t(frame.size());
    header.sequence = sequence;
    return header;
}

// A frame's pieces: the first carries the header; a frame is cut at the piece's data size, and
// the second frame of a recording also in two halves.
void add_frame(std::vector<std::vector<uint8_t>>& pieces, const qv_frame_header& header,
               std::span<const uint8_t> frame, bool halves) {
    // With halves the limit is half the frame, at least 1. A 1001-byte frame gives limit 500 and
    // pieces of 500, 500 and 1; continuation is 0 only for the piece at offset 0.
    std::size_t limit =
        halves ? std::max<std::size_t>(frame.size() / 2, 1) : sizeof(download_piece::data);
    for (std::size_t at = 0; at < frame.size(); at += limit) {
        std::span<const uint8_t> part = frame.subspan(at, std::min(limit, frame.size() - at));
        pieces.push_back(piece(header, at == 0 ? 0 : 1, part, int32_t(part.size())));
    }
}

// What a daemon must never send, and the download must survive: pieces without a frame, frame
// sizes no memory holds, lengths past the piece, a frame cut short by the next one, a reply too
// short to be a piece. Of all this exactly one frame (the first, whole) is complete.
void add_malformed(std::vector<std::vector<uint8_t>>& pieces, const download_playback_msg& request,
                   const std::vector<uint8_t>& frame) {
    qv_frame_header header = frame_header(request, frame, 0);
    std::span<const uint8_t> data(frame);
    pieces.push_back(piece(header, 1, data, int32_t(frame.size())));  // no frame in assembly
    qv_frame_header huge = header;
    huge.data_size = 0x7FFFFFFF;
    // The header claims a frame of 0x7FFFFFFF bytes while the piece carries only this frame's
    // bytes.
    pieces.push_back(piece(huge, 0, data, int32_t(frame.size())));
    qv_frame_header negative = header;
    negative.data_size = -5;
    pieces.push_back(piece(negative, 0, data, int32_t(frame.size())));
    // Half a frame under a header claiming the whole frame, then a new frame begins with the next
    // piece.
    pieces.push_back(piece(header, 0, data.first(frame.size() / 2), int32_t(frame.size() / 2)));
    pieces.push_back(piece(header, 0, data, 700000));  // length past the piece's data
    pieces.push_back(piece(header, 0, data, -7));
    pieces.push_back({0x01, 0x02, 0x03});  // shorter than a piece
    std::size_t half = frame.size() / 2;
    pieces.push_back(piece(header, 0, data.first(half), int32_t(half)));
    // The second half claims the full frame length although only half the bytes follow.
    pieces.push_back(piece(header, 1, data.subspan(half), int32_t(frame.size())));  // past the end
}

// The recording as pieces, then the end mark. Modes: "interrupted" ends with -2, "noend" sends
// no end mark, "malformed" sends the pieces of add_malformed first.
std::vector<std::vector<uint8_t>> download(std::span<const uint8_t> payload,
                                           std::string_view mode) {
    auto request = payload_as<download_playback_msg>(payload);
    std::vector<std::vector<uint8_t>> frames = recorded_frames();
    std::vector<std::vector<uint8_t>> pieces;
    // The malformed pieces are only sent when the recording has at least one frame.
    if (mode == "malformed" && !frames.empty())
        add_malformed(pieces, request, frames[0]);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Only the second frame (i == 1) is sent in halves; the others are cut at the piece data
        // size.
        add_frame(pieces, frame_header(request, frames[i], int32_t(i)), frames[i], i == 1);
    }
    // The end mark is a piece with a zeroed header, no data and kDownloadEnd or
    // kDownloadInterrupted in its length field.
    if (mode != "noend") {
        qv_frame_header none{};
        pieces.push_back(
            piece(none, 0, {}, mode == "interrupted" ? kDownloadInterrupted : kDownloadEnd));
    }
    return pieces;
}

// answer_stream sends each piece download returns as its own reply; each accept row without a
// function ignores its message.
const AnswerRows kStreamAnswers{
    answer_built<search_playback_msg>(search),
    answer_built<search_playback_page_msg>(search_page),
    answer_built<start_playback_msg>(start),
    answer_built<playback_stream_msg>(playback_stream),
    answer_built<start_playback_by_mask_msg>(start_by_masks),
    answer_built<playback_time_msg>(play_time),
    accept<close_playback_msg>(close_sessions),
    accept<stop_session_stream_msg>(),
    accept<stop_playback_msg>(),
    accept<pause_playback_msg>(),
    accept<resume_playback_msg>(),
    accept<step_playback_msg>(step),
    accept<step_playback_batch_msg>(step_batch),
    accept<fast_playback_msg>(),
    accept<slow_playback_msg>(),
    accept<playback_speed_msg>(),
    answer_built<jump_playback_msg>(jump),  // 6171, status 0
    answer_built<start_live_msg>(start_live),
    accept<stop_live_msg>(),
    accept<stop_all_live_msg>(),
    answer_built<get_live_image_msg>(live_image),
    accept<set_live_image_msg>(),
    answer_built<rtsp_addresses_msg>(addresses),
    answer<extern_ports_msg>(record_bytes(extern_ports_reply{0, 0})),
    answer_built<set_transcoding_msg>(transcoding<set_transcoding_msg>),
    answer_built<transcoding_state_msg>(transcoding<transcoding_state_msg>),
    answer_stream<download_playback_msg>(download),
    accept<cancel_download_msg>(),
    answer<stream_busy_msg>(int32_words({0})),
};

}  // namespace
