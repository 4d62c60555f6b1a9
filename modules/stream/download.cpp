// Recording download: "/4013" streams a channel's recording between two times to the browser as
// an AVI attachment, from the pieces the daemon sends (reply 6173) through the frame pipeline of
// remote_backup.h. "/4019" tells whether a download runs, "/4027" cancels it.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <ctime>

#include "core/ipc.h"
#include "frontend/cgic.h"
#include "frontend/request_state.h"
#include "modules/stream/remote_backup.h"
#include "modules/stream/stream_module.h"
#include "platform/debuglog/debug_log.h"
#include "platform/devroot/device_root.h"

namespace nvr::stream {

using namespace stream_fields;

namespace {

// Present while a download runs (made and removed by the recorder's other processes too).
constexpr char kDownloadMarker[] = "/tmp/pbdownload";
constexpr char kRequestTimeFormat[] = "%Y-%m-%dT%H:%M:%SZ";
constexpr int kLowestPriority = 19;
constexpr auto kPollUnit = std::chrono::microseconds(NVR_POLL_UNIT_US);

// The writer's bound without frames: 1500 polls, or what a test of a development build sets
// (0: none, the download then ends by the daemon's end mark alone, however slowly it comes).
constexpr char kIdleSetting[] = "NVR_DOWNLOAD_IDLE_UNITS";

remote_backup::RemoteBackup& backup() {
    static remote_backup::RemoteBackup instance(remote_backup::Timing{
        .unit = kPollUnit,
        .idle_units =
            nvr::development_setting(kIdleSetting).value_or(remote_backup::Timing{}.idle_units)});
    return instance;
}
// Set by the reply callback when the download ended (or no writer takes it).
std::atomic<bool> g_download_done{false};

void forget_download_done() {
    g_download_done = false;
}
NVR_RESET_AFTER_REQUEST(forget_download_done);

bool download_running() {
    return access(nvr::device_path(kDownloadMarker).c_str(), F_OK) == 0;
}

std::FILE* output() {
    return cgiOut != nullptr ? cgiOut : stdout;
}

// The request's time as local broken-down time (normalised) and seconds; false when it does
// not read.
bool local_time_of(const char* text, std::tm* local, std::time_t* seconds) {
    *local = std::tm{};
    if (strptime(text, kRequestTimeFormat, local) == nullptr)
        return false;
    local->tm_isdst = -1;
    *seconds = std::mktime(local);
    return *seconds != static_cast<std::time_t>(-1);
}

// "year_month_day_hour_minute_second_epochseconds" for the file name.
std::string name_part(const std::tm& t, std::time_t seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "%d_%d_%d_%d_%d_%d_%lld", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<long long>(seconds));
    return text;
}

template <std::size_t N>
void daemon_time(const std::tm& t, char (&field)[N]) {
    std::snprintf(field, N, "%d-%d-%d %d:%d:%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
}

void write_attachment_headers(int32_t channel, const std::tm& start, std::time_t start_seconds,
                              const std::tm& end, std::time_t end_seconds) {
    // The channel's mask as a signed 64-bit number: channel 63 is -9223372036854775808.
    long long mask = static_cast<long long>(uint64_t{1} << channel);
    std::FILE* out = output();
    std::fputs("Content-Type:application/octet-stream\r\n", out);
    std::fprintf(out, "Content-Disposition: attachment; filename= %lldDDD%s-%s_%d.avi\r\n\r\n",
                 mask, name_part(start, start_seconds).c_str(), name_part(end, end_seconds).c_str(),
                 channel);
    std::fflush(out);
}

// The download exchange stays open while the pieces come; it ends when the daemon ends the
// download or the writer task stops (interrupted, output gone, nothing for a long time). The
// session is closed before the writer, so no piece can reach a closed writer.
void stream_recording(const download_playback_msg& request) {
    static_assert(is_listed<download_playback_msg>());
    g_download_done = false;
    cgi_start_ipc_streaming(on_stream_callback, download_playback_msg::kFacts.type, sizeof request,
                            const_cast<download_playback_msg*>(&request));
    while (!g_download_done && backup().running()) std::this_thread::sleep_for(kPollUnit);
    cgi_stop_ipc();
    backup().close();
    std::fflush(output());
}

void end_download() {
    g_download_done = true;
}

}  // namespace

// "/4013": "BUSY NOW" while a download runs. Otherwise logs the download, writes the attachment
// headers and streams the AVI file, at the lowest priority.
int on_download_playback(char* text) {
    std::optional<download_request> request =
        decode_checked<download_request>(text, kDownloadRequest);
    if (!request)
        return 0;
    if (download_running()) {
        answer_text("BUSY NOW");
        return 0;
    }
    std::tm start{}, end{};
    std::time_t start_seconds = 0, end_seconds = 0;
    if (!local_time_of(request->start_time, &start, &start_seconds) ||
        !local_time_of(request->end_time, &end, &end_seconds)) {
        cgi_refuse_request("startTime, endTime: a time such as 2026-12-07T10:00:00Z required");
        return 0;
    }
    kStreamLink.log_channel(LogOperation::Playback, LogArea::System, request->channel);
    write_attachment_headers(request->channel, start, start_seconds, end, end_seconds);
    [[maybe_unused]] int ignored = nice(kLowestPriority);
    if (backup().open(output()) != 0) {
        std::fflush(output());
        return 0;
    }
    download_playback_msg download{};
    download.channel = request->channel;
    download.stream_type = request->stream_type;
    daemon_time(start, download.start_time);
    daemon_time(end, download.end_time);
    stream_recording(download);
    return 0;
}

// Reply 6173: one piece. Lengths and sizes come from the daemon: a piece whose length is
// neither an end mark nor within the piece's data is ignored, as is a reply too short to be a
// piece.
bool on_get_download_playtime_cb(int count, void* payload) {
    if (count < 1 || payload == nullptr)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(payload);
    qv_frame_header header;
    int32_t continuation = 0, length = 0;
    std::memcpy(&header, bytes + offsetof(download_piece, header), sizeof header);
    std::memcpy(&continuation, bytes + offsetof(download_piece, continuation), sizeof continuation);
    std::memcpy(&length, bytes + offsetof(download_piece, length), sizeof length);
    if (length == kDownloadInterrupted)
        backup().interrupt();
    if (length == kDownloadEnd || length == kDownloadInterrupted || !backup().is_open()) {
        end_download();
        return true;  // ends the exchange's wait at once
    }
    if (length < 0 || std::size_t(length) > sizeof(download_piece::data)) {
        cgi_log("stream", __LINE__, __func__, "piece of length %d ignored", length);
        return false;
    }
    backup().write(header, continuation,
                   std::span(bytes + offsetof(download_piece, data), std::size_t(length)));
    return false;
}

// "/4019": any JSON; {"isOK": 1} when no download runs, under the text header.
int on_check_download_idle(char* text) {
    JsonPtr request = parse_request(text);
    if (!request)
        return 0;
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "isOK", json_object_new_int(download_running() ? 0 : 1));
    answer_json_as_text(answer.get());
    return 0;
}

// "/4027": the download mark goes, and the daemon stops the download.
int on_cancel_download(char* text) {
    std::remove(nvr::device_path(kDownloadMarker).c_str());
    answer_text("OK");
    kStreamLink.tell(cancel_download_msg{});
    return 0;
}

}  // namespace nvr::stream
