// qvprofile: the configuration profile of the recorder, exported and restored as one file.
//
//   qvprofile -e <folder>   writes a profile of the configuration database into the folder (a
//                           device path, "/tmp") as "nvr_config.bin", and its device path into
//                           the export marker "/tmp/.export_down_file"
//   qvprofile -i <file>     restores the profile at <file> (a path as the file system has it)
//                           into the configuration database in one step; anything but a whole
//                           profile written by -e is refused and nothing changes
//
// Exit status 0 on success, 1 on failure, 2 on a wrong command line. Nothing is printed on
// standard output; failures are told on standard error.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb.h"

namespace {

constexpr const char* kProfileName = "nvr_config.bin";
constexpr const char* kExportMarkerPath = "/tmp/.export_down_file";

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int fail(const char* what) {
    std::fprintf(stderr, "qvprofile: %s\n", what);
    return kFailed;
}

// The marker holds the profile's device path, no line break; written beside and renamed into
// place, so a reader never sees half a path.
bool write_marker(const std::string& profile) {
    std::string marker = nvr::device_path(kExportMarkerPath);
    std::string partial = marker + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (file == nullptr)
        return false;
    bool written = std::fputs(profile.c_str(), file) >= 0;
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(partial.c_str(), marker.c_str()) == 0)
        return true;
    std::remove(partial.c_str());
    return false;
}

int export_profile(const char* folder) {
    std::string profile = std::string(folder);
    while (profile.size() > 1 && profile.back() == '/') profile.pop_back();
    profile += std::string(profile == "/" ? "" : "/") + kProfileName;
    if (qvdb_export_profile(kConfigDbPath, profile.c_str()) != 0)
        return fail("the configuration could not be exported");
    if (!write_marker(profile))
        return fail("the export marker could not be written");
    return kOk;
}

int import_profile(const char* file) {
    if (qvdb_check_profile(file) != 0)
        return fail("not a configuration profile of this recorder");
    if (qvdb_import_profile(kConfigDbPath, file) != 0)
        return fail("the configuration could not be restored");
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || argv[2][0] == '\0') {
        std::fprintf(stderr, "usage: qvprofile -e <folder> | -i <file>\n");
        return kUsage;
    }
    if (std::strcmp(argv[1], "-e") == 0)
        return export_profile(argv[2]);
    if (std::strcmp(argv[1], "-i") == 0)
        return import_profile(argv[2]);
    std::fprintf(stderr, "usage: qvprofile -e <folder> | -i <file>\n");
    return kUsage;
}
