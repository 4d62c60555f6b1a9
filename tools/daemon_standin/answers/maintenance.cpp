// Device maintenance and the firmware upgrade, answered as the daemon would:
// - the factory restore (3311) resets the configuration database with the kept parts;
// - the diagnosis package (3528) is a real .tar.gz made in the folder asked for, named
//   "diagnosis_<n>.tar.gz";
// - the alarm sound slots (4012-4016) are the configuration database's alarm sound records, the
//   sounds themselves files "/mnt/nand/app/audio/<slot>.wav";
// - the recorder upgrade (1713) answers 0 when the image "/dev/shm/updateFM.bin" is there and
//   error code 2 when it is not; the camera upgrade (3350) the same for its image path;
// - the online upgrade: the version check (1715) offers a newer version (state 1); a download
//   (1716) answers 0 at once and starts; every following check reports it further on (state 2,
//   the file size holding the bytes received so far, a quarter of the image per check) until the
//   image is written to the target path (state 3). 1717 discards the camera image. Result codes
//   are 0 for success and 2 or more for errors, never 1;
// - a restart (1703) of a recorder that shows "/tmp/qvcore" (the run command's) removes the
//   marker and makes it anew two seconds later, as a restarted daemon does.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb.h"
#include "platform/qvdb/qvdb_store.h"
#include "tools/daemon_standin/answer_table.h"

namespace {

// Result codes put in the replies: 0 for success, 2 for a missing upgrade image, and -1 for every
// other failure (diagnosis, sound slots, a refused download target).
constexpr int32_t kOk = 0;
constexpr int32_t kNoImage = 2;
constexpr int32_t kFailed = -1;

// Fixed paths as the device sees them; each file access passes them through nvr::device_path
// first.
constexpr const char* kRecorderImage = "/dev/shm/updateFM.bin";
constexpr const char* kCameraImage = "/dev/shm/updateIPCFM.bin";
constexpr const char* kDaemonReadyMarker = "/tmp/qvcore";
constexpr const char* kSoundFolder = "/mnt/nand/app/audio";

// Copies a fixed-size char field up to its first NUL, or all N bytes when there is none, so a
// field filled without a terminator is still read in bounds.
template <std::size_t N>
std::string text_of(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Checks the path under the device root, not the host path; the upgrade answers use it only for
// presence.
bool exists(const std::string& device_path) {
    return access(nvr::device_path(device_path).c_str(), F_OK) == 0;
}

// ---- Factory restore, restart ----

void factory_restore(std::span<const uint8_t> payload) {
    // Any nonzero keep_ip or keep_user keeps that part of the configuration through the reset.
    auto flags = payload_as<factory_restore_msg>(payload);
    qvdb_factory_reset(kConfigDbPath, flags.keep_ip != 0, flags.keep_user != 0);
}

void play_restart(std::span<const uint8_t>) {
    // unlink fails when the marker is absent, so a recorder that does not show the marker gets no
    // restart play. The thread captures the path by value because the detached thread outlives
    // this call.
    std::string marker = nvr::device_path(kDaemonReadyMarker);
    if (::unlink(marker.c_str()) != 0)
        return;
    std::thread([marker] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        std::ofstream(marker).put('\n');
    }).detach();
}

// ---- Diagnosis package ----

std::mutex g_diagnosis_mutex;
// Numbers packages across all requests. g_diagnosis_mutex guards it together with the shared work
// folder, which each request rewrites.
int g_diagnosis_count = 0;

// tar with an argument vector, its output nowhere.
bool run_tar(const std::string& archive, const std::string& folder, const char* member) {
    // The arguments go straight to tar with no shell, so a folder with spaces or shell characters
    // stays one argument. -C makes the archive hold only the member name, not the work folder
    // path.
    const char* argv[] = {"tar", "-czf", archive.c_str(), "-C", folder.c_str(), member, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned =
        posix_spawnp(&child, "tar", &actions, nullptr, const_cast<char* const*>(argv), nullptr);
    posix_spawn_file_actions_destroy(&actions);
    // Success needs the spawn to work, the wait to return this same child, and a normal exit with
    // status 0; a tar killed by a signal counts as a failure.
    int status = 0;
    return spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::vector<uint8_t> make_diagnosis(std::span<const uint8_t> payload) {
    // The folder is the device-side path asked for. The reply carries that device-side path, while
    // tar writes through device_path.
    std::string folder = text_of(payload_as<diagnosis_export_msg>(payload).folder);
    std::lock_guard<std::mutex> hold(g_diagnosis_mutex);
    // Pre-increment, so the first package is diagnosis_1.tar.gz, the next diagnosis_2.tar.gz, and
    // so on for the life of the process.
    std::string name = "diagnosis_" + std::to_string(++g_diagnosis_count) + ".tar.gz";
    std::string package = folder + "/" + name;
    std::string work = nvr::device_path("/var/run/standin/diagnosis");
    std::filesystem::create_directories(work);
    // info.txt is rewritten on every request with the current number, so the archive's one member
    // matches its package name.
    std::ofstream(work + "/info.txt") << "daemon stand-in diagnosis " << g_diagnosis_count << "\n";
    // Reply layout: the int32 result at offset 0, then the package path at kDiagnosisPathOffset
    // with one trailing zero byte; the zero-filled vector keeps any gap zero. Example: folder
    // "/mnt/usb" gives "/mnt/usb/diagnosis_1.tar.gz", 27 characters, so the reply is
    // kDiagnosisPathOffset + 28 bytes.
    std::vector<uint8_t> reply(kDiagnosisPathOffset + package.size() + 1, 0);
    int32_t result = run_tar(nvr::device_path(package), work, "info.txt") ? kOk : kFailed;
    std::memcpy(reply.data(), &result, sizeof result);
    // The path is returned even when tar failed; only the result word tells success from failure.
    std::memcpy(reply.data() + kDiagnosisPathOffset, package.c_str(), package.size());
    return reply;
}

// ---- Alarm sound slots ----

std::mutex g_sound_mutex;

// The slot number is the file name: slot 3 is "<device root>/mnt/nand/app/audio/3.wav".
std::string sound_file(int32_t slot) {
    return nvr::device_path(std::string(kSoundFolder) + "/" + std::to_string(slot) + ".wav");
}

// True only when the database read returns 0.
bool read_slots(alarm_audio_file_record (&slots)[kMaxAlarmAudioFiles]) {
    return read_alarm_audio_file(kConfigDbPath, slots) == 0;
}

// Each record is keyed by its id with a zero second part. delete_sounds frees a slot by writing a
// record whose enable is 0.
bool write_slot(const alarm_audio_file_record& slot) {
    return qvdb::write(kConfigDbPath, qvdb::kAlarmAudioFile, {slot.id, 0}, slot) == 0;
}

// A failed read is ignored; the zero-filled array then lists every slot as disabled with an empty
// name.
std::vector<uint8_t> list_sounds(std::span<const uint8_t>) {
    std::lock_guard<std::mutex> hold(g_sound_mutex);
    alarm_audio_file_record slots[kMaxAlarmAudioFiles]{};
    read_slots(slots);
    std::vector<uint8_t> reply;
    // Each slot index becomes the entry id, with enable and name copied. Entries are laid end to
    // end in slot order.
    for (int i = 0; i < kAudioFileSlots; ++i) {
        audio_file_entry entry{};
        entry.id = i;
        entry.enable = slots[i].enable;
        std::memcpy(entry.name, slots[i].name, sizeof entry.name);
        std::vector<uint8_t> bytes = record_bytes(entry);
        reply.insert(reply.end(), bytes.begin(), bytes.end());
    }
    return reply;
}

int32_t add_sound(std::span<const uint8_t> payload) {
    // The name must be a plain file name. An empty name, a name with a slash, "." or ".." is
    // refused before anything is touched.
    std::string name = text_of(payload_as<audio_file_add_msg>(payload).name);
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return kFailed;
    std::lock_guard<std::mutex> hold(g_sound_mutex);
    alarm_audio_file_record slots[kMaxAlarmAudioFiles]{};
    if (!read_slots(slots))
        return kFailed;
    // The first slot with enable 0 is taken; when every slot is enabled the add fails.
    auto free_slot = std::find_if(std::begin(slots), std::end(slots),
                                  [](const alarm_audio_file_record& s) { return s.enable == 0; });
    if (free_slot == std::end(slots))
        return kFailed;
    int32_t id = static_cast<int32_t>(free_slot - std::begin(slots));
    std::filesystem::create_directories(nvr::device_path(kSoundFolder));
    std::error_code error;
    // The sound must already be in /tmp under its name. rename moves it into the slot's file and
    // reports an error when the source is missing or on another filesystem.
    std::filesystem::rename(nvr::device_path("/tmp/" + name), sound_file(id), error);
    if (error)
        return kFailed;
    alarm_audio_file_record slot{};
    slot.id = id;
    slot.enable = 1;
    // The name is cut to fit the record's field and is always NUL-terminated.
    std::snprintf(slot.name, sizeof slot.name, "%s", name.c_str());
    // The file is moved before the record is written, so a failed write leaves the file in place
    // under a slot that is still free.
    return write_slot(slot) ? kOk : kFailed;
}

int32_t delete_sounds(std::span<const uint8_t> payload) {
    // Bit n of the mask selects slot n: mask 5 (binary 101) frees slots 0 and 2.
    int32_t mask = payload_as<audio_file_delete_msg>(payload).id_mask;
    std::lock_guard<std::mutex> hold(g_sound_mutex);
    for (int32_t id = 0; id < kMaxAlarmAudioFiles; ++id) {
        if ((mask & (1 << id)) == 0)
            continue;
        alarm_audio_file_record freed{};
        freed.id = id;
        // Stops at the first failed write, leaving earlier slots freed and later ones untouched. A
        // missing sound file is not an error.
        if (!write_slot(freed))
            return kFailed;
        std::filesystem::remove(sound_file(id));
    }
    return kOk;
}

int32_t edit_sound(std::span<const uint8_t> payload) {
    audio_file_entry entry = payload_as<audio_file_edit_msg>(payload).entry;
    std::lock_guard<std::mutex> hold(g_sound_mutex);
    alarm_audio_file_record slots[kMaxAlarmAudioFiles]{};
    // The id is range-checked before it indexes slots. Only an enabled slot can be renamed, and
    // only its name changes.
    if (entry.id < 0 || entry.id >= kMaxAlarmAudioFiles || !read_slots(slots) ||
        slots[entry.id].enable == 0) {
        return kFailed;
    }
    std::snprintf(slots[entry.id].name, sizeof slots[entry.id].name, "%s",
                  text_of(entry.name).c_str());
    return write_slot(slots[entry.id]) ? kOk : kFailed;
}

int32_t play_sound(std::span<const uint8_t> payload) {
    int32_t id = payload_as<audio_file_play_msg>(payload).id;
    std::lock_guard<std::mutex> hold(g_sound_mutex);
    alarm_audio_file_record slots[kMaxAlarmAudioFiles]{};
    // Plays nothing; the answer only says whether the slot is in range and enabled.
    return id >= 0 && id < kMaxAlarmAudioFiles && read_slots(slots) && slots[id].enable == 1
               ? kOk
               : kFailed;
}

// Turns an action that returns int32 into a reply of that one int32 word, so each sound handler
// fits an answer_built row.
template <int32_t (*Action)(std::span<const uint8_t>)>
std::vector<uint8_t> status_of(std::span<const uint8_t> payload) {
    return int32_words({Action(payload)});
}

// ---- Upgrade ----

std::vector<uint8_t> upgrade_recorder(std::span<const uint8_t>) {
    // Only the image's presence is checked; its content is never read.
    return int32_words({exists(kRecorderImage) ? kOk : kNoImage});
}

std::vector<uint8_t> upgrade_camera(std::span<const uint8_t> payload) {
    auto request = payload_as<camera_upgrade_msg>(payload);
    // The image path comes from the request, and the reply echoes the request's channel with 0 or
    // 2.
    camera_upgrade_result result{request.chnid, exists(text_of(request.image)) ? kOk : kNoImage};
    return record_bytes(result);
}

enum : int32_t { kNoNewer = 0, kNewerVersion = 1, kDownloading = 2, kDownloaded = 3 };
// The offered image is 65536 bytes, reported in four steps of 16384.
constexpr int32_t kImageSize = 64 * 1024;
constexpr int32_t kDownloadSteps = 4;

// The one online download the stand-in runs at a time.
struct OnlineDownload {
    std::string target;  // device path; empty: none started
    int32_t steps = 0;   // checks since it started
};
// Guards g_download across connections; the check, start and discard handlers all take it.
std::mutex g_download_mutex;
OnlineDownload g_download;

// Every offer starts as state 1 with the full size; check_recorder_version overwrites state and
// size while a download runs. Every string is cut to fit its field.
firmware_version offered_version(const char* softversion, const char* url) {
    firmware_version version{};
    version.state = kNewerVersion;
    version.file_size = kImageSize;
    std::snprintf(version.softversion, sizeof version.softversion, "%s", softversion);
    std::snprintf(version.url, sizeof version.url, "%s", url);
    std::snprintf(version.description, sizeof version.description, "%s", "stand-in upgrade image");
    return version;
}

void write_image(const std::string& target) {
    std::ofstream image(nvr::device_path(target), std::ios::binary | std::ios::trunc);
    // The file is truncated first, then filled with one repeated byte in 1024-byte blocks, 64
    // blocks in all.
    std::string block(1024, '\x5a');
    for (int32_t written = 0; written < kImageSize; written += 1024) image << block;
}

// With no download started, every check offers the newer version. After a start, each check
// advances one step, capped at four: 16384, 32768 and 49152 bytes in state 2, then 65536 in state
// 3, and every later check stays at state 3.
std::vector<uint8_t> check_recorder_version(std::span<const uint8_t>) {
    std::lock_guard<std::mutex> hold(g_download_mutex);
    firmware_version version = offered_version("V9.9.9", "http://upgrade.invalid/nvr/V9.9.9.bin");
    if (!g_download.target.empty()) {
        g_download.steps = std::min(g_download.steps + 1, kDownloadSteps);
        version.state = g_download.steps < kDownloadSteps ? kDownloading : kDownloaded;
        version.file_size = kImageSize / kDownloadSteps * g_download.steps;
        // The image is written when state 3 is reached, or again on a later check if the file has
        // gone missing; an existing file is kept.
        if (version.state == kDownloaded && !exists(g_download.target))
            write_image(g_download.target);
    }
    return record_bytes(version);
}

std::vector<uint8_t> start_download(std::span<const uint8_t> payload) {
    auto request = payload_as<online_download_msg>(payload);
    std::string target = text_of(request.target);
    // Only the two upgrade image paths are valid targets; any other target fails without touching
    // the download state.
    if (target != kRecorderImage && target != kCameraImage)
        return int32_words({kFailed});
    std::lock_guard<std::mutex> hold(g_download_mutex);
    // A new download starts again from step 0 and replaces any earlier one, whatever its target.
    g_download = OnlineDownload{target, 0};
    return int32_words({kOk});
}

std::vector<uint8_t> discard_camera_image(std::span<const uint8_t>) {
    std::lock_guard<std::mutex> hold(g_download_mutex);
    // Removing a missing image is no error. A running camera download is dropped, while a recorder
    // download is kept.
    std::filesystem::remove(nvr::device_path(kCameraImage));
    if (g_download.target == kCameraImage)
        g_download = OnlineDownload{};
    return int32_words({kOk});
}

std::vector<uint8_t> check_camera_versions(std::span<const uint8_t> payload) {
    uint64_t mask = payload_as<camera_online_check_msg>(payload).mask;
    std::vector<uint8_t> reply;
    // One record for each of the 64 channels, in channel order. Bit n of the mask selects channel
    // n; the other records stay zeroed, which is state 0, no newer version.
    for (int channel = 0; channel < 64; ++channel) {
        firmware_version version{};
        if (mask & (uint64_t{1} << channel))
            version = offered_version("IPC V9.9.9", "http://upgrade.invalid/ipc/V9.9.9.bin");
        std::vector<uint8_t> bytes = record_bytes(version);
        reply.insert(reply.end(), bytes.begin(), bytes.end());
    }
    return reply;
}

// Binds each message to its handling. accept rows name only an optional action; answer_built rows
// reply with the bytes their function builds.
const AnswerRows kMaintenanceAnswers{
    accept<restart_msg>(play_restart),
    accept<factory_restore_msg>(factory_restore),
    accept<factory_restore_apply_msg>(),
    accept<access_filter_changed_msg>(),
    answer_built<diagnosis_export_msg>(make_diagnosis),
    answer_built<audio_file_list_msg>(list_sounds),
    answer_built<audio_file_add_msg>(status_of<add_sound>),
    answer_built<audio_file_delete_msg>(status_of<delete_sounds>),
    answer_built<audio_file_edit_msg>(status_of<edit_sound>),
    answer_built<audio_file_play_msg>(status_of<play_sound>),
    accept<upgrade_prepare_msg>(),
    answer_built<upgrade_msg>(upgrade_recorder),
    answer_built<camera_upgrade_msg>(upgrade_camera),
    accept<camera_upgrade_stop_msg>(),
    answer_built<online_version_msg>(check_recorder_version),
    answer_built<online_download_msg>(start_download),
    answer_built<online_discard_msg>(discard_camera_image),
    answer_built<camera_online_check_msg>(check_camera_versions),
};

}  // namespace
