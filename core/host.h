// Programs and advisory file locks.
#pragma once

// Runs a program with an argument vector (argv[0] is the program path, null-terminated), no
// shell; 0 when it exits with status 0, else -1.
int run_program(const char* const argv[]);
// Opens (creating it) and exclusively locks a whole file, waiting for the lock: a descriptor or
// -1. file_unlock releases and closes it.
int file_lock(const char* path);
int file_unlock(int fd);
