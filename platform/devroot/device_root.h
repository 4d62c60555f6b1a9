// Device paths ("/mnt/nand/app/qvdb.db", "/var/run/qvsocket", "/tmp"...) are fixed on the
// recorder. Every one of them is resolved here, and only here: the recorder build uses them as
// they are; the development build puts them under the folder named by NVR_ROOT.
#pragma once

#include <string>
#include <string_view>

namespace nvr {

// The folder that stands for "/" of the recorder: "" on the recorder.
const std::string& device_root();

// A fixed device path ("/mnt/nand/app/qvdb.db") as this build must open it.
std::string device_path(std::string_view fixed_path);

}  // namespace nvr
