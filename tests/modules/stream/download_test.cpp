// Recording download: "/4013" streams the stand-in's recording (a Motion-JPEG file made here
// with ffmpeg) as an AVI attachment; ffprobe and ffmpeg read the result.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/messages/stream_messages.h"
#include "tests/modules/support/module_test.h"
#include "tools/daemon_standin/standin_files.h"

namespace modtest {
namespace {

// The number of frames ffmpeg writes into the recording. Probes compare nb_read_packets with it,
// or with one more in the malformed case.
constexpr int kFrames = 5;
// A five-minute window on one day. The expected file name below adds 300 seconds to the start for
// this reason.
const std::string kDownload =
    R"({"id": 5, "startTime": "2026-12-07T10:00:00Z", "endTime": "2026-12-07T10:05:00Z",)"
    R"( "streamType": 1})";
// Every download answer must begin with exactly this line, with no space after the colon.
const std::string kAttachmentHeader = "Content-Type:application/octet-stream\r\n";

// Standard output of a command line the test builds from fixed texts and its own paths.
std::string command_output(const std::string& command) {
    // Reads the pipe to its end in 4096-byte pieces. It gives an empty string when popen fails and
    // ignores the command's exit status. Standard error is not captured unless the command
    // redirects it.
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    ::pclose(pipe);
    return out;
}

// A missing file gives an empty string, because the failed stream yields an empty iterator range.
std::string file_bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

class DownloadTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        recording_ = device_path(kStandinRecordingPath);
        command_output("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=5 -frames:v " +
                       std::to_string(kFrames) + " -c:v mjpeg -f mjpeg '" + recording_ + "'");
        ASSERT_FALSE(file_bytes(recording_).empty()) << "ffmpeg made no recording";
    }

    // Runs "/4013" in UTC; the file received (after the attachment headers) is kept in
    // avi_path().
    CgiResult download(const std::string& body = kDownload,
                       std::vector<std::pair<std::string, std::string>> env = {}) {
        // The cookie makes the log record's user "eve". TZ=UTC0 makes the times read in UTC, to
        // match timegm in the first test. Entries passed by the caller are added after TZ.
        CgiRequest request = nvr::test::post_json("/4013", body);
        request.cookie = "userName=eve";
        request.extra_env = {{"TZ", "UTC0"}};
        request.extra_env.insert(request.extra_env.end(), env.begin(), env.end());
        CgiResult result = run(request);
        // Splits at the first blank line. When there is none, an empty file is written, so a stale
        // avi_path from an earlier call is never probed.
        std::size_t end = result.out.find("\r\n\r\n");
        // The temporary stream is flushed and closed at the end of this statement, before probe or
        // video_copy read the file.
        std::ofstream(avi_path(), std::ios::binary)
            << (end == std::string::npos ? "" : result.out.substr(end + 4));
        return result;
    }
    std::string avi_path() const { return device_path("/tmp/download.avi"); }
    // "codec_name=...", "width=...", "nb_read_packets=..." lines of the file's video stream.
    std::string probe() const {
        // Standard error is merged into the output, so any read error shows up in the text the
        // tests compare or search.
        return command_output(
            "ffprobe -v error -count_packets -select_streams v:0 -show_entries "
            "stream=codec_name,width,height,nb_read_packets -of default=noprint_wrappers=1 '" +
            avi_path() + "' 2>&1");
    }
    std::string video_copy() const {
        // Copies the video stream unchanged to raw Motion-JPEG on standard output, so its bytes
        // can be compared with the recording itself. Errors are not captured, so a failed read
        // gives short or empty output.
        return command_output("ffmpeg -v error -i '" + avi_path() + "' -c:v copy -f mjpeg -");
    }

    std::string recording_;
};

TEST_F(DownloadTest, StreamsTheRecordingAsAnAviAttachmentAfterTheLog) {
    CgiResult result = download();
    EXPECT_EQ(result.exit_status, 0);
    std::tm start_time{};
    // tm_year counts from 1900 (126 gives 2026) and tm_mon from 0 (11 gives December). timegm then
    // yields the UTC seconds that appear in the name.
    start_time.tm_year = 126;
    start_time.tm_mon = 11;
    start_time.tm_mday = 7;
    start_time.tm_hour = 10;
    auto start = static_cast<long long>(timegm(&start_time));
    auto end = start + 300;
    // For id 5 the prefix 32 is 1 << 5, the channel's mask bit. Date parts are not zero-padded,
    // and the trailing _5 is the id.
    std::string name = "32DDD2026_12_7_10_0_0_" + std::to_string(start) + "-2026_12_7_10_5_0_" +
                       std::to_string(end) + "_5.avi";
    EXPECT_EQ(
        result.out.substr(0, result.out.find("\r\n\r\n") + 4),
        kAttachmentHeader + "Content-Disposition: attachment; filename= " + name + "\r\n\r\n");
    EXPECT_EQ(probe(), "codec_name=mjpeg\nwidth=64\nheight=48\nnb_read_packets=" +
                           std::to_string(kFrames) + "\n");
    // Every frame as recorded, the one sent in two pieces too.
    EXPECT_EQ(video_copy(), file_bytes(recording_));

    std::vector<DaemonMessage> sent = sent_messages();
    // The log record is sent before the download request. The log channel is 6, one more than the
    // requested channel 5.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3485, 1173}));
    cgi_log_info record = sent[0].log_record();
    EXPECT_EQ(record.sub_type, 209);
    EXPECT_EQ(record.param_type, 900);
    EXPECT_EQ(record.channel, 6);
    EXPECT_STREQ(record.user, "eve");
    auto request = sent[1].as<download_playback_msg>();
    EXPECT_EQ(request.channel, 5);
    EXPECT_EQ(request.stream_type, 1);
    // The daemon receives times without zero padding, as "Y-M-D h:m:s".
    EXPECT_STREQ(request.start_time, "2026-12-7 10:0:0");
    EXPECT_STREQ(request.end_time, "2026-12-7 10:5:0");
}

TEST_F(DownloadTest, ChannelSixtyThreeNamesItsMaskAsASignedNumber) {
    CgiResult result = download(R"({"id": 63, "startTime": "2026-01-02T03:04:05Z",)"
                                R"( "endTime": "2026-01-02T03:04:06Z"})");
    // For id 63, the mask 1 << 63 read as a signed 64-bit number is -9223372036854775808, and the
    // name starts with it. rfind(..., 0) == 0 tests that the text starts with the given prefix.
    EXPECT_EQ(result.out.rfind(kAttachmentHeader + "Content-Disposition: attachment; filename= "
                                                   "-9223372036854775808DDD2026_1_2_3_4_5_",
                               0),
              0u)
        << result.out.substr(0, 200);
    EXPECT_NE(result.out.find("_63.avi\r\n\r\n"), std::string::npos);
}

TEST_F(DownloadTest, AnInterruptedDownloadEndsWithAValidFile) {
    set_standin_rules("1173 mode=interrupted\n");
    CgiResult result = download();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out.rfind(kAttachmentHeader, 0), 0u);
    std::string probed = probe();
    EXPECT_NE(probed.find("nb_read_packets="), std::string::npos) << probed;
    // "rror" matches both "Error" and "error" in ffprobe's merged output.
    EXPECT_EQ(probed.find("rror"), std::string::npos) << probed;
    // An interrupted stream may lose frames but never adds any, so the count stays at most
    // kFrames.
    EXPECT_LE(std::stoi(probed.substr(probed.find("nb_read_packets=") + 16)), kFrames);
}

TEST_F(DownloadTest, MalformedPiecesAreIgnoredAndTheWholeFramesKept) {
    // The writer waits for frames without a bound: the download ends by the stand-in's end mark
    // however slowly the pieces come (a slow or emulated test machine).
    set_standin_rules("1173 mode=malformed\n");
    CgiResult result = download(kDownload, {{"NVR_DOWNLOAD_IDLE_UNITS", "0"}});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    // No sanitizer report appears on standard error while the malformed pieces are handled.
    EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
    // The malformed pieces hold exactly one whole frame (the first, again).
    EXPECT_EQ(probe(), "codec_name=mjpeg\nwidth=64\nheight=48\nnb_read_packets=" +
                           std::to_string(kFrames + 1) + "\n");
}

TEST_F(DownloadTest, ADaemonThatNeverEndsTheDownloadStillGetsAFile) {
    set_standin_rules("1173 mode=noend\n");
    CgiResult result = download();
    EXPECT_EQ(result.exit_status, 0);
    // Without an end mark the whole recording still arrives, byte for byte.
    EXPECT_EQ(video_copy(), file_bytes(recording_));
}

TEST_F(DownloadTest, ASilentDaemonGivesAnEmptyFile) {
    set_standin_rules("1173 silent\n");
    CgiResult result = download();
    EXPECT_EQ(result.out.rfind(kAttachmentHeader, 0), 0u);
    // A file with its headers and no frame: readers open it and find nothing to play.
    EXPECT_EQ(file_bytes(avi_path()).substr(0, 4), "RIFF");
    EXPECT_NE(probe().find("codec_name="), std::string::npos);
    EXPECT_EQ(video_copy(), "");
}

TEST_F(DownloadTest, BusyWhileADownloadRuns) {
    // An existing /tmp/pbdownload marks a download in progress. The answer is BUSY NOW, and
    // nothing, not even a log record, goes to the daemon.
    std::ofstream(device_path("/tmp/pbdownload")) << "";
    EXPECT_EQ(download().out, text_answer("BUSY NOW"));
    EXPECT_TRUE(daemon_messages().empty());
}

TEST_F(DownloadTest, RefusedRequestsAreBadRequests) {
    // The refused bodies are, in order: id 64 above the highest channel 63, a start time without
    // the T and Z form, a missing endTime, and a body that is not JSON.
    for (const char* body :
         {R"({"id": 64, "startTime": "2026-12-07T10:00:00Z", "endTime": "2026-12-07T10:05:00Z"})",
          R"({"id": 5, "startTime": "2026-12-07 10:00:00", "endTime": "2026-12-07T10:05:00Z"})",
          R"({"id": 5, "startTime": "2026-12-07T10:00:00Z"})", "id=5"}) {
        EXPECT_TRUE(is_bad_request_answer(download(body).out)) << body;
    }
    // A time in another form says which form it takes.
    EXPECT_EQ(download(R"({"id": 5, "startTime": "2026-12-07 10:00:00", )"
                       R"("endTime": "2026-12-07T10:05:00Z"})")
                  .out,
              "Status: 400 Bad Request\r\nContent-type: application/json\r\n\r\n{ \"error\": "
              "\"startTime, endTime: a time such as 2026-12-07T10:00:00Z required\" }");
    // No refused request sends a log record or a download message.
    EXPECT_TRUE(daemon_messages().empty());
}

}  // namespace
}  // namespace modtest
