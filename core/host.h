// Programs, advisory file locks and file helpers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Runs a program with an argument vector (argv[0] is the program path, null-terminated), no
// shell, its standard input and output on /dev/null (standard output is the answer); 0 when it
// exits with status 0, else -1.
int run_program(const char* const argv[]);
// The same with its standard streams on /dev/null: nothing it prints reaches the answer.
int run_program_quietly(const char* const argv[]);
// Starts a program that outlives the request: a session of its own, standard streams on
// /dev/null, not waited for. Its process id, or -1.
pid_t start_program(const char* const argv[]);
// Runs a program (standard input and error on /dev/null) and reads at most size - 1 bytes of
// its standard output into out, NUL-terminated; waits for it. The bytes read, or -1 when it
// cannot be started.
int read_program_output(const char* const argv[], char* out, std::size_t size);
// The path to run one of the recorder's own tools by ("qvprofile"): its name, found through
// PATH, on the recorder; in the development build the tool built beside this executable.
std::string tool_program(const char* name);
// Opens (creating it) and exclusively locks a whole file, waiting for the lock: a descriptor or
// -1. file_unlock releases and closes it.
int file_lock(const char* path);
int file_unlock(int fd);

// 0 when the path (not followed if it is a symbolic link) is a directory, else -1 (also for a
// null or empty path).
int IsDirExisted(const char* path);
// 0 when the path exists, else -1 (also for a null or empty path).
int IsFileExisted(const char* path);
// Moves a file, replacing the destination: a rename, or across file systems a copy (written
// beside the destination and renamed over it, so the destination is never half written) and
// the removal of the source. 0 or -1; the source stays where it was on failure.
int RemoveFile(const char* source, const char* destination);
// Removes one file (never a directory, never more than the path names). 0 or -1.
int DeleteFile(const char* path);
// Copies a regular file over the destination the same way (a temporary file beside it, renamed
// into place), giving it `mode`. 0 or -1; a failed copy leaves the destination as it was.
int copy_file(const char* source, const char* destination, mode_t mode);
