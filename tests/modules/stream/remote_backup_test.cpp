// The download's frame pipeline on its own: pieces put together into frames, the bounded queue
// under a stalled output, an interrupt, and the three threads (handler, receive thread, writer
// task) of a whole download. Self-contained (no daemon, no CGI): scripts/tsan-download.sh runs
// this file under ThreadSanitizer as well.
#include "modules/stream/remote_backup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

using namespace nvr::stream;

namespace {

using remote_backup::kQueueLimit;
using remote_backup::RemoteBackup;
using remote_backup::Timing;

constexpr Timing kShortTiming{
    .unit = std::chrono::microseconds(200), .full_queue_waits = 25, .idle_units = 1500};

qv_frame_header video_header(int32_t size, int32_t sequence = 0) {
    qv_frame_header header{};
    header.frame_type = kQvFrameKey;
    header.codec = kQvCodecMjpeg;
    header.width = 64;
    header.height = 48;
    header.frame_rate = 25;
    header.data_size = size;
    header.sequence = sequence;
    return header;
}

// An output file that is thrown away: the AVI bytes are not under test here.
struct NullOutput {
    std::FILE* file = std::fopen("/dev/null", "wb");
    ~NullOutput() { std::fclose(file); }
};

// A pipe whose reader starts only when asked: until then the writer task blocks on it.
struct StalledOutput {
    int fds[2] = {-1, -1};
    std::FILE* file = nullptr;
    std::thread reader;
    StalledOutput() {
        EXPECT_EQ(::pipe(fds), 0);
        file = ::fdopen(fds[1], "wb");
    }
    void drain() {
        reader = std::thread([fd = fds[0]] {
            char buffer[65536];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        });
    }
    ~StalledOutput() {
        std::fclose(file);  // the reader sees the end
        if (reader.joinable())
            reader.join();
        ::close(fds[0]);
    }
};

TEST(RemoteBackupTest, PiecesMakeFramesInOrderAndStrayPiecesAreIgnored) {
    NullOutput out;
    RemoteBackup backup(kShortTiming);
    ASSERT_EQ(backup.open(out.file), 0);
    std::vector<uint8_t> data(1000, 0x5A);
    std::span<const uint8_t> bytes(data);
    qv_frame_header header = video_header(1000);
    EXPECT_EQ(backup.write(header, 1, bytes), 0);  // no frame in assembly
    EXPECT_EQ(backup.write(header, 0, bytes.first(400)), 0);
    EXPECT_EQ(backup.write(header, 1, bytes.first(300)), 0);
    EXPECT_EQ(backup.write(header, 1, bytes), 0);  // more than the 300 missing: completes it
    EXPECT_EQ(backup.write(header, 0, bytes.first(10)), 0);
    EXPECT_EQ(backup.write(header, 0, bytes), 0);  // the frame cut short is discarded
    EXPECT_EQ(backup.close(), 0);
    EXPECT_EQ(backup.written_frames(), 2);
    EXPECT_EQ(backup.dropped_frames(), 0);
}

TEST(RemoteBackupTest, FrameSizesOutsideOneByteToTheQueueLimitAreRefusedBeforeAllocation) {
    NullOutput out;
    RemoteBackup backup(kShortTiming);
    ASSERT_EQ(backup.open(out.file), 0);
    std::vector<uint8_t> data(16, 1);
    for (int32_t size : {0, -1, -2, INT32_MIN, int32_t(kQueueLimit) + 1, INT32_MAX}) {
        EXPECT_EQ(backup.write(video_header(size), 0, data), -1) << size;
        EXPECT_EQ(backup.write(video_header(16), 1, data), 0) << "after " << size;
    }
    EXPECT_EQ(backup.close(), 0);
    EXPECT_EQ(backup.written_frames(), 0);
}

TEST(RemoteBackupTest, AStalledOutputKeepsTheQueueWithinItsLimitAndDropsFrames) {
    std::signal(SIGPIPE, SIG_IGN);
    StalledOutput out;
    RemoteBackup backup(kShortTiming);
    ASSERT_EQ(backup.open(out.file), 0);
    constexpr int32_t kFrame = 1 << 20;
    std::vector<uint8_t> data(kFrame, 7);
    int refused = 0;
    for (int i = 0; i < 30; ++i) {
        if (backup.write(video_header(kFrame, i), 0, data) != 0)
            ++refused;
    }
    EXPECT_LE(backup.peak_queued_bytes(), kQueueLimit - 1 + kFrame);
    EXPECT_GE(backup.peak_queued_bytes(), kQueueLimit);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(backup.dropped_frames(), refused);
    out.drain();
    EXPECT_EQ(backup.close(), 0);
    EXPECT_EQ(backup.written_frames(), 30 - refused);
}

TEST(RemoteBackupTest, AnInterruptEndsTheWriterAndDiscardsTheQueue) {
    std::signal(SIGPIPE, SIG_IGN);
    StalledOutput out;
    RemoteBackup backup(kShortTiming);
    ASSERT_EQ(backup.open(out.file), 0);
    std::vector<uint8_t> data(1 << 20, 3);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(backup.write(video_header(1 << 20, i), 0, data), 0);
    backup.interrupt();
    out.drain();
    EXPECT_EQ(backup.close(), 0);
    EXPECT_EQ(backup.queued_bytes(), 0u);
    EXPECT_LT(backup.written_frames(), 4);
}

TEST(RemoteBackupTest, TheWriterEndsAfterALongTimeWithoutFrames) {
    NullOutput out;
    RemoteBackup backup(Timing{.unit = std::chrono::microseconds(100), .idle_units = 20});
    ASSERT_EQ(backup.open(out.file), 0);
    while (backup.running()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::vector<uint8_t> data(8, 1);
    EXPECT_EQ(backup.write(video_header(8), 0, data), -1);  // nobody writes it: dropped
    EXPECT_EQ(backup.close(), 0);
}

// A whole download: the receive thread feeds pieces (frames split in two), the handler thread
// waits for the end and closes, the writer task writes. Run under ThreadSanitizer by
// scripts/tsan-download.sh.
TEST(RemoteBackupTest, ThreeThreadsOfADownload) {
    NullOutput out;
    RemoteBackup backup(kShortTiming);
    ASSERT_EQ(backup.open(out.file), 0);
    constexpr int kFrames = 200;
    std::atomic<bool> done{false};
    std::thread receive([&] {
        std::vector<uint8_t> data(5000, 9);
        std::span<const uint8_t> bytes(data);
        for (int i = 0; i < kFrames; ++i) {
            qv_frame_header header = video_header(5000, i);
            backup.write(header, 0, bytes.first(2500));
            backup.write(header, 1, bytes.subspan(2500));
        }
        done = true;
    });
    while (!done && backup.running()) std::this_thread::sleep_for(kShortTiming.unit);
    receive.join();
    EXPECT_EQ(backup.close(), 0);
    EXPECT_EQ(backup.written_frames() + backup.dropped_frames(), kFrames);
}

}  // namespace
