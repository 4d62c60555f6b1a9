// Programs and the advisory file lock.
#include "core/host.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/core/core_test_support.h"

namespace {

namespace fs = std::filesystem;

// Only exit status 0 gives 0. A nonzero exit, a program that cannot be found, and a null argv all
// give -1.
TEST(RunProgram, ResultFollowsTheExitStatus) {
    const char* const succeeds[] = {"true", nullptr};
    const char* const fails[] = {"false", nullptr};
    const char* const missing[] = {"/nonexistent/program", nullptr};
    EXPECT_EQ(run_program(succeeds), 0);
    EXPECT_EQ(run_program(fails), -1);
    EXPECT_EQ(run_program(missing), -1);
    EXPECT_EQ(run_program(nullptr), -1);
}

TEST(RunProgram, ArgumentsReachTheProgramUninterpreted) {
    // The path holds a space, a semicolon and $(...). If it passed through a shell it would be
    // split, and a file named "evil..." would be created in the working directory.
    const std::string path = test_root().device_path("/tmp/a b;touch evil$(id)");
    const char* const argv[] = {"touch", path.c_str(), nullptr};
    ASSERT_EQ(run_program(argv), 0);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists("evil"));
    fs::remove(path);
}

// Standard output is the answer: a child's output never reaches it.
TEST(RunProgram, ChildOutputGoesNowhere) {
    const std::string captured = test_root().device_path("/tmp/stdout.txt");
    // Pending stdio output is flushed before fd 1 is pointed at the file and again before it is
    // restored, so only the child's output could land in the file.
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    dup2(file, STDOUT_FILENO);
    const char* const argv[] = {"echo", "into the answer", nullptr};
    int result = run_program(argv);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(file);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fs::file_size(captured), 0u);
    fs::remove(captured);
}

// Whether another process could take the lock right now.
bool lock_is_free_for_another_process(const std::string& path) {
    // lockf locks belong to a process, so the caller would always succeed in relocking. A forked
    // child tries a non-blocking F_TLOCK on a fresh descriptor, whose offset is 0, and reports by
    // exit status.
    pid_t child = fork();
    if (child == 0) {
        int fd = open(path.c_str(), O_RDWR);
        _exit(fd >= 0 && lockf(fd, F_TLOCK, 0) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileLock, HoldsTheWholeFileUntilUnlocked) {
    const std::string path = test_root().device_path("/tmp/locked");
    fs::remove(path);
    int fd = file_lock(path.c_str());
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(fs::exists(path));
    // Writing moves the offset to 16. lockf measures its range from the current offset, so
    // file_unlock must still release bytes 0..15, or the child's lock from offset 0 would fail.
    ASSERT_EQ(write(fd, "moved the offset", 16), 16);
    EXPECT_FALSE(lock_is_free_for_another_process(path));
    EXPECT_EQ(file_unlock(fd), 0);
    EXPECT_TRUE(lock_is_free_for_another_process(path));
}

TEST(FileLock, NullPathAndNegativeDescriptor) {
    EXPECT_EQ(file_lock(nullptr), -1);
    EXPECT_EQ(file_unlock(-1), -1);
    // A negative descriptor comes back unchanged: -1 gives -1, and -9 gives -9.
    EXPECT_EQ(file_unlock(-9), -9);
}

}  // namespace
