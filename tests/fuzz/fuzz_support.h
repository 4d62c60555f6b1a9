// What the fuzz targets share: a device root of their own and a check that stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Points NVR_ROOT at a new folder (under TMPDIR) holding "tmp", before anything resolves a
// device path; the folder is removed when the process exits normally.
void make_device_root();

// The device root's "/tmp", where uploads are stored.
const std::string& upload_folder();

// Number of upload files "cgic*" in upload_folder().
int temporary_upload_count();

// Stops the run (a finding) when `condition` does not hold.
void require(bool condition, const char* what);

// Reads the input front to back.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }
    // Up to `count` bytes (fewer at the end of the input).
    std::string bytes(size_t count);
    std::string rest() { return bytes(size_ - position_); }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace fuzz
