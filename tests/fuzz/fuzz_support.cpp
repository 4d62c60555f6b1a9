/*
 * Gives each fuzz process a private device root and the small tools the targets share. The first
 * make_device_root call makes a temporary folder with a "tmp" subfolder, points NVR_ROOT at it and
 * schedules its removal at normal exit; upload_folder and temporary_upload_count then read that
 * subfolder. require prints the failed check and aborts, which the fuzzer treats as a finding.
 * Input::bytes hands out the fuzz data front to back and never reads past its end.
 */
#include "tests/fuzz/fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fuzz {

namespace {

// Empty until make_device_root runs; an empty root is how a second call sees there is nothing left
// to do.
std::string g_root;
std::string g_upload_folder;

void remove_device_root() {
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
}

}  // namespace

void make_device_root() {
    if (!g_root.empty())
        return;
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is held in a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "nvr_fuzz.XXXXXX").string();
    require(mkdtemp(pattern.data()) != nullptr, "device root folder");
    g_root = pattern;
    g_upload_folder = g_root + "/tmp";
    require(mkdir(g_upload_folder.c_str(), 0700) == 0, "upload folder");
    require(setenv("NVR_ROOT", g_root.c_str(), 1) == 0, "NVR_ROOT");
    // Runs only at normal exit: a run stopped by require's abort leaves the folder behind.
    std::atexit(remove_device_root);
}

const std::string& upload_folder() {
    return g_upload_folder;
}

int temporary_upload_count() {
    DIR* folder = opendir(g_upload_folder.c_str());
    require(folder != nullptr, "upload folder readable");
    int count = 0;
    while (const dirent* item = readdir(folder))
        count += std::strncmp(item->d_name, "cgic", 4) == 0;
    closedir(folder);
    return count;
}

void require(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

std::string Input::bytes(size_t count) {
    // Clamps the count to what remains, so a request past the end gives a shorter or empty string
    // and leaves position_ at size_.
    size_t available = size_ - position_;
    if (count > available)
        count = available;
    std::string taken(reinterpret_cast<const char*>(data_ + position_), count);
    position_ += count;
    return taken;
}

}  // namespace fuzz
