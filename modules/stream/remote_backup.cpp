#include "modules/stream/remote_backup.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/debuglog/debug_log.h"

namespace nvr::stream {

namespace remote_backup {

int RemoteBackup::open(std::FILE* out) {
    if (avi_ != nullptr)
        close();
    if (out == nullptr || qv_avi_open_fp(out, &avi_) != 0)
        return -1;
    stop_requested_ = false;
    running_ = true;
    dropped_ = 0;
    written_ = 0;
    peak_queued_bytes_ = 0;
    try {
        writer_ = std::thread(&RemoteBackup::run_writer, this);
    } catch (const std::system_error&) {
        running_ = false;
        qv_avi_close_fp(avi_);
        avi_ = nullptr;
        return -1;
    }
    return 0;
}

int RemoteBackup::write(const qv_frame_header& header, int32_t continuation,
                        std::span<const uint8_t> data) {
    if (continuation == 0) {
        assembly_.reset();
        // The size comes from the daemon: a frame the queue could never hold is refused before
        // anything is allocated for it.
        if (header.data_size <= 0 || std::size_t(header.data_size) > kQueueLimit) {
            cgi_log("remote_backup", __LINE__, __func__, "frame of %d bytes ignored",
                    header.data_size);
            return -1;
        }
        uint32_t size = uint32_t(header.data_size);
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
        if (!buffer)
            return -1;
        assembly_.emplace(Assembly{Frame{header, std::move(buffer), size}});
    }
    if (!assembly_)
        return 0;
    Assembly& assembly = *assembly_;
    std::size_t take = std::min<std::size_t>(data.size(), assembly.frame.size - assembly.received);
    std::memcpy(assembly.frame.data.get() + assembly.received, data.data(), take);
    assembly.received += uint32_t(take);
    if (assembly.received < assembly.frame.size)
        return 0;
    Frame frame = std::move(assembly.frame);
    assembly_.reset();
    return queue_frame(std::move(frame));
}

// Back-pressure: the receive thread waits while the queue is full, a bounded time; a frame that
// still finds no room, or no writer to drain the queue, is dropped.
int RemoteBackup::queue_frame(Frame frame) {
    for (int waits = 0; !running_ || queued_bytes() >= kQueueLimit; ++waits) {
        if (waits == timing_.full_queue_waits || !running_) {
            ++dropped_;
            cgi_log("remote_backup", __LINE__, __func__, "frame of %u bytes dropped", frame.size);
            return -1;
        }
        std::this_thread::sleep_for(timing_.unit);
    }
    std::lock_guard lock(queue_mutex_);
    queued_bytes_ += frame.size;
    peak_queued_bytes_ = std::max(peak_queued_bytes_, queued_bytes_);
    queue_.push_back(std::move(frame));
    return 0;
}

std::optional<Frame> RemoteBackup::take_frame() {
    std::lock_guard lock(queue_mutex_);
    if (queue_.empty())
        return std::nullopt;
    Frame frame = std::move(queue_.front());
    queue_.pop_front();
    queued_bytes_ -= frame.size;
    return frame;
}

void RemoteBackup::discard_queue() {
    std::lock_guard lock(queue_mutex_);
    queue_.clear();
    queued_bytes_ = 0;
}

std::size_t RemoteBackup::queued_bytes() const {
    std::lock_guard lock(queue_mutex_);
    return queued_bytes_;
}

std::size_t RemoteBackup::peak_queued_bytes() const {
    std::lock_guard lock(queue_mutex_);
    return peak_queued_bytes_;
}

// Writes the frames in arrival order, each as its header (unchanged) then its data. Ends when a
// stop was requested and nothing is queued, when the download was interrupted, when the output
// fails, or after a long time without frames (if the timing bounds it); frames still queued then
// are discarded.
void RemoteBackup::run_writer() {
    pthread_setname_np(pthread_self(), "remote_backup");
    int idle = 0;
    while (running_) {
        if (std::optional<Frame> frame = take_frame()) {
            if (qv_avi_write_fp_ex(avi_, &frame->header, sizeof frame->header) != 0 ||
                qv_avi_write_fp_ex(avi_, frame->data.get(), int(frame->size)) != 0) {
                cgi_log("remote_backup", __LINE__, __func__, "output failed: download ends");
                break;
            }
            ++written_;
            idle = 0;
            continue;
        }
        if (stop_requested_ || (timing_.idle_units > 0 && ++idle >= timing_.idle_units))
            break;
        std::this_thread::sleep_for(timing_.unit);
    }
    discard_queue();
    running_ = false;
}

int RemoteBackup::close() {
    if (avi_ == nullptr)
        return -1;
    stop_requested_ = true;
    if (writer_.joinable())
        writer_.join();
    assembly_.reset();
    discard_queue();
    int result = qv_avi_close_fp(avi_);
    avi_ = nullptr;
    return result;
}

}  // namespace remote_backup

}  // namespace nvr::stream
