// The request's files in the temporary folder, and their clean-up on the signals that end the
// process. The signal handler may run on any thread, in the middle of any function: it uses
// only lock-free atomics and async-signal-safe calls (getpid, fstatat, unlink, raise), and it
// reads a slot only after taking it over from the armed state, so it never sees a path that is
// being written.
#include "frontend/cgi_request_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nvr::cgi {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGPIPE};

// A slot is free, busy (being written by the request, or taken by the clean-up, which never
// gives it back) or armed (holds a tracked file).
enum SlotState : int { kFree = 0, kBusy = 1, kArmed = 2 };

struct TrackedFile {
    dev_t device;
    ino_t inode;
    char path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

std::atomic<int> g_slot_state[kMaxRequestFiles];
TrackedFile g_slots[kMaxRequestFiles];
// The process that tracks the files: a child forked by a handler must not delete them.
std::atomic<pid_t> g_owner{0};

sigset_t ending_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kEndingSignals) sigaddset(&set, sig);
    return set;
}

// The name itself is looked at, never what a symbolic link points to.
bool is_tracked_file(const TrackedFile& file, const struct stat& status) {
    return status.st_dev == file.device && status.st_ino == file.inode;
}

// Async-signal-safe.
void unlink_if_still_tracked_file(const TrackedFile& file) {
    struct stat status;
    if (fstatat(AT_FDCWD, file.path, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        is_tracked_file(file, status))
        unlink(file.path);
}

// Async-signal-safe. Takes every armed slot for good: the process is ending.
void remove_every_tracked_file() {
    if (getpid() != g_owner.load())
        return;
    for (int i = 0; i < kMaxRequestFiles; ++i) {
        int expected = kArmed;
        if (g_slot_state[i].compare_exchange_strong(expected, kBusy))
            unlink_if_still_tracked_file(g_slots[i]);
    }
}

extern "C" void on_ending_signal(int sig) {
    int saved_errno = errno;
    remove_every_tracked_file();
    errno = saved_errno;
    // The action is the default again (SA_RESETHAND) and the signal is held while this handler
    // runs: it ends the process, with its usual status, as soon as the handler returns.
    raise(sig);
}

extern "C" void remove_tracked_files_at_exit() {
    remove_every_tracked_file();
}

// Signals that the web server left at their default action end the process after the
// clean-up; an ignored or otherwise handled signal is left as it is.
void arm_cleanup_once() {
    static bool armed = false;
    if (armed)
        return;
    armed = true;
    g_owner.store(getpid());
    for (int sig : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL)
            continue;
        struct sigaction action {};
        action.sa_handler = on_ending_signal;
        action.sa_mask = ending_signal_set();
        action.sa_flags = SA_RESETHAND;
        sigaction(sig, &action, nullptr);
    }
    std::atexit(remove_tracked_files_at_exit);
}

int find_slot(const char* path) {
    for (int i = 0; i < kMaxRequestFiles; ++i) {
        if (g_slot_state[i].load(std::memory_order_acquire) == kArmed &&
            std::strcmp(g_slots[i].path, path) == 0)
            return i;
    }
    return -1;
}

// Points an armed slot at the new name of its file (same device and inode); the name is
// shorter than PATH_MAX.
void rename_slot(int slot, const char* path) {
    int expected = kArmed;
    if (!g_slot_state[slot].compare_exchange_strong(expected, kBusy))
        return;  // taken by the clean-up: the process is ending
    std::strcpy(g_slots[slot].path, path);
    g_slot_state[slot].store(kArmed, std::memory_order_release);
}

// A hard link fails when the name exists, whatever it names; the rename of the C library would
// replace it.
bool rename_without_replacing(const char* from, const char* to) {
    if (link(from, to) != 0)
        return false;
    unlink(from);
    return true;
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t set = ending_signal_set();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool track_request_file(const char* path) {
    struct stat status;
    if (path == nullptr || std::strlen(path) >= PATH_MAX ||
        fstatat(AT_FDCWD, path, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    arm_cleanup_once();
    for (int i = 0; i < kMaxRequestFiles; ++i) {
        int expected = kFree;
        if (!g_slot_state[i].compare_exchange_strong(expected, kBusy))
            continue;
        TrackedFile& slot = g_slots[i];
        slot.device = status.st_dev;
        slot.inode = status.st_ino;
        std::strcpy(slot.path, path);
        g_slot_state[i].store(kArmed, std::memory_order_release);
        return true;
    }
    return false;
}

void remove_request_file(const char* path) {
    int slot = path ? find_slot(path) : -1;
    if (slot < 0)
        return;
    // Deleted before it is forgotten: an ending signal in between finds nothing left to do.
    unlink_if_still_tracked_file(g_slots[slot]);
    int expected = kArmed;
    g_slot_state[slot].compare_exchange_strong(expected, kFree);
}

void remove_request_files() {
    for (int i = 0; i < kMaxRequestFiles; ++i) {
        int expected = kArmed;
        if (!g_slot_state[i].compare_exchange_strong(expected, kBusy))
            continue;
        unlink_if_still_tracked_file(g_slots[i]);
        g_slot_state[i].store(kFree, std::memory_order_release);
    }
}

bool move_request_file(const char* from, const char* to) {
    int slot = find_slot(from);
    if (slot < 0 || std::strlen(to) >= PATH_MAX)
        return false;
    EndingSignalsHeld held;
    if (!rename_without_replacing(from, to))
        return false;
    rename_slot(slot, to);
    return true;
}

bool move_request_file_to_unique_name(const char* from, char* pattern, int suffix_length) {
    int slot = find_slot(from);
    if (slot < 0 || std::strlen(pattern) >= PATH_MAX)
        return false;
    EndingSignalsHeld held;
    int placeholder = mkstemps(pattern, suffix_length);
    if (placeholder < 0)
        return false;
    close(placeholder);
    // The name is ours (made exclusively just now): replacing it replaces nothing of anyone's.
    if (std::rename(from, pattern) != 0) {
        unlink(pattern);
        return false;
    }
    rename_slot(slot, pattern);
    return true;
}

}  // namespace nvr::cgi
