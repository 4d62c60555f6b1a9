// The files a request keeps in the temporary folder while it runs: its uploads, under their
// temporary names or under the name their handler receives. None of them outlives the request
// unless a handler moved it on: release deletes them, and so does a signal that ends the
// process (SIGTERM, SIGHUP, SIGINT, SIGPIPE: what a web server sends when the client goes away
// or the request runs too long) or an exit from inside a handler.
//
// A tracked file is deleted only while it is still the file that was tracked (same device and
// inode): a handler that moved the upload away and a file that another process made under the
// same name later are both left alone.
#pragma once

#include <signal.h>

#include <cstddef>

namespace nvr::cgi {

// How many files one request may hold at once; a request that wants more gets none of them.
constexpr int kMaxRequestFiles = 64;

// Holds back the four ending signals for its scope: what is made and tracked inside it is
// tracked before any of them can end the process. Only the calling thread is covered; a
// request makes its files before any other thread exists.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

// Tracks the existing file at `path`. The first tracked file arms the clean-up on the ending
// signals (where they still have their default action) and at exit. False when the file cannot
// be read or kMaxRequestFiles are tracked already: the caller must then not keep the file.
bool track_request_file(const char* path);

// Deletes the tracked file at `path` while it is still the tracked file, and stops tracking it.
// An untracked path is left alone.
void remove_request_file(const char* path);

// Moves the tracked file at `from` to `to` unless a file of that name exists (it never replaces
// one); the tracking follows the file. False when nothing was moved.
bool move_request_file(const char* from, const char* to);

// Moves the tracked file at `from` to a new name made from `pattern`, whose last
// `suffix_length` bytes follow six "X" that are replaced to make the name unique (mkstemps).
// `pattern` then holds the new path. False when nothing was moved.
bool move_request_file_to_unique_name(const char* from, char* pattern, int suffix_length);

// Deletes every tracked file (each while it is still the tracked file) and stops tracking it:
// the end of a request in a process that serves the next one.
void remove_request_files();

}  // namespace nvr::cgi
