// The recording download's frame pipeline: the daemon's pieces are put together into frames on
// the socket library's receive thread, complete frames wait in a bounded queue, and a writer
// task of their own hands them to the AVI writer, which streams the file to the output.
//
// Three threads meet here: the handler's (open, then close), the receive thread (write,
// interrupt) and the writer task. The queue, its count and its size are guarded by one mutex;
// the running and stop-requested flags are atomics; the frame being assembled belongs to the
// receive thread alone, and the AVI writer to the writer task between open and close.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "platform/qvavi/qv_avi.h"

namespace nvr::stream {

namespace remote_backup {

// Frame data queued at most; a frame larger than this is never accepted.
constexpr std::size_t kQueueLimit = 0xA00000;  // 10 MiB

struct Timing {
    std::chrono::microseconds unit{40000};  // one wait
    int full_queue_waits = 25;              // a frame waits at most this long for room
    int idle_units = 1500;  // the writer ends after this long without a frame (0: never)
};

// One frame: its header as the daemon sent it (its in-memory data pointer field untouched: the
// data's address is kept here) and its data.
struct Frame {
    qv_frame_header header{};
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
};

class RemoteBackup {
  public:
    explicit RemoteBackup(Timing timing = {}) : timing_(timing) {}
    ~RemoteBackup() { close(); }
    RemoteBackup(const RemoteBackup&) = delete;
    RemoteBackup& operator=(const RemoteBackup&) = delete;

    // Opens the AVI writer on the output and starts the writer task (a writer left open is
    // closed first). 0, or -1 for a null output or when the writer or the task cannot start.
    int open(std::FILE* out);
    // Takes one piece: a first piece (continuation 0) starts a frame of the header's data size
    // (a frame assembled so far is discarded); other pieces add to the frame in assembly, or are
    // ignored when there is none. A complete frame is queued. -1 when the frame cannot be taken
    // (size not within 1..10 MiB, no memory) or was dropped because the queue stayed full.
    int write(const qv_frame_header& header, int32_t continuation, std::span<const uint8_t> data);
    // The download was interrupted: the writer task ends, discarding the frames queued.
    void interrupt() { running_ = false; }
    // Ends the writer task once it has written every queued frame (none after an interrupt),
    // frees what is left and completes the file. 0, or -1 when nothing was open or the file
    // could not be completed.
    int close();

    bool is_open() const { return avi_ != nullptr; }
    // True while the writer task runs.
    bool running() const { return running_; }

    // What a test reads.
    std::size_t queued_bytes() const;
    std::size_t peak_queued_bytes() const;
    int dropped_frames() const { return dropped_; }
    int written_frames() const { return written_; }

  private:
    struct Assembly {
        Frame frame;
        uint32_t received = 0;
    };

    int queue_frame(Frame frame);
    std::optional<Frame> take_frame();
    void discard_queue();
    void run_writer();

    const Timing timing_;
    qv_avi_writer* avi_ = nullptr;
    std::thread writer_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_requested_{false};
    std::atomic<int> dropped_{0};
    std::atomic<int> written_{0};

    mutable std::mutex queue_mutex_;
    std::deque<Frame> queue_;
    std::size_t queued_bytes_ = 0;
    std::size_t peak_queued_bytes_ = 0;

    std::optional<Assembly> assembly_;  // receive thread only
};

}  // namespace remote_backup

}  // namespace nvr::stream
