// Device paths ("/mnt/nand/app/qvdb.db", "/var/run/qvsocket", "/tmp"...) are fixed on the
// recorder. Every one of them is resolved here, and only here: the recorder build uses them as
// they are; the development build puts them under the folder named by NVR_ROOT.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nvr {

// The folder that stands for "/" of the recorder: "" on the recorder.
const std::string& device_root();

// A fixed device path ("/mnt/nand/app/qvdb.db") as this build must open it.
std::string device_path(std::string_view fixed_path);

// A whole number 0 or more that a test sets in the environment of a development build to
// change a bound that would otherwise depend on the test machine's speed; never set on the
// recorder (its build reads none).
std::optional<int> development_setting(const char* name);

}  // namespace nvr
