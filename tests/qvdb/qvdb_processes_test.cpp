// Several processes at once: concurrent writers never lose a write or fail on a busy file,
// concurrent read-modify-writes never lose an update, a writer killed at any moment leaves a
// sound file holding a whole record, and a commit leaves no WAL for the next process to read
// unless another reader still needs it.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/qvdb/qvdb_test_support.h"

namespace {

using qvdb_test::exit_status;
using qvdb_test::FreshDevice;
using qvdb_test::RawDb;
using qvdb_test::spawn;

class ProcessTest : public FreshDevice {};

constexpr int kWriters = 12;
constexpr int kWritesEach = 15;

int concurrent_writer(int writer) {
    int failures = 0;
    user_record u{};
    u.enable = 1;
    std::snprintf(u.name, sizeof u.name, "writer%d", writer);
    if (add_user(kConfigDbPath, &u) != 0)
        ++failures;
    for (int i = 0; i < kWritesEach; ++i) {
        std::string key = "w" + std::to_string(writer) + "_" + std::to_string(i);
        if (set_param_int(kConfigDbPath, key.c_str(), writer * 100 + i) != 0)
            ++failures;
        snapshot_record s{writer, i, writer, 0, 0, 0};
        if (write_snapshot(kConfigDbPath, &s) != 0)
            ++failures;
    }
    return failures;
}

TEST_F(ProcessTest, ConcurrentWritersLoseNothing) {
    // The first use races too: no process has created the file yet.
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        children.push_back(spawn([writer] { return concurrent_writer(writer); }));
    }
    for (pid_t child : children) EXPECT_EQ(exit_status(child), 0);

    for (int writer = 0; writer < kWriters; ++writer) {
        for (int i = 0; i < kWritesEach; ++i) {
            std::string key = "w" + std::to_string(writer) + "_" + std::to_string(i);
            EXPECT_EQ(get_param_int(kConfigDbPath, key.c_str(), -1), writer * 100 + i) << key;
        }
        snapshot_record s{};
        ASSERT_EQ(read_snapshot(kConfigDbPath, &s, writer), 0);
        EXPECT_EQ(s.resolution, kWritesEach - 1);
    }
    EXPECT_EQ(read_user_count(kConfigDbPath), kWriters);
    std::vector<user_record> users(kMaxUsers);
    int count = 0;
    ASSERT_EQ(read_users(kConfigDbPath, users.data(), &count), 0);
    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(users[i].id, i);
        names.insert(users[i].name);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kWriters));
}

constexpr int kUpdaters = 6;
constexpr int kUpdatesEach = 25;

// Each process adds 1 to the sensitivity of channel 9's motion record, and its own bit to the
// trigger mask, many times: a lost update would show in the final sum.
int concurrent_updater(int updater) {
    int failures = 0;
    for (int i = 0; i < kUpdatesEach; ++i) {
        int rc = qvdb::update(kConfigDbPath, qvdb::kMotion, {9, 0}, [&](motion_record& motion) {
            motion.sensitivity += 1;
            motion.tri_channel_mask |= uint64_t{1} << (updater * 10 + i % 10);
            return true;
        });
        if (rc != 0)
            ++failures;
    }
    return failures;
}

TEST_F(ProcessTest, ConcurrentReadModifyWriteLosesNothing) {
    std::vector<pid_t> children;
    for (int updater = 0; updater < kUpdaters; ++updater) {
        children.push_back(spawn([updater] { return concurrent_updater(updater); }));
    }
    for (pid_t child : children) EXPECT_EQ(exit_status(child), 0);
    motion_record motion;
    ASSERT_EQ(read_motion(kConfigDbPath, &motion, 9), 0);
    EXPECT_EQ(motion.sensitivity, kUpdaters * kUpdatesEach);
    EXPECT_EQ(motion.tri_channel_mask, (uint64_t{1} << (kUpdaters * 10)) - 1);
    EXPECT_EQ(motion.interval, 20);
}

TEST_F(ProcessTest, ConcurrentAddsOfOneNameStoreOneUser) {
    std::vector<pid_t> children;
    for (int adder = 0; adder < 8; ++adder) {
        children.push_back(spawn([] {
            user_record u{};
            u.enable = 1;
            std::strcpy(u.name, "same");
            add_user_result result = add_user_if_new(kConfigDbPath, &u);
            return result == kUserAdded ? 0 : result == kUserNameUsed ? 1 : 2;
        }));
    }
    int added = 0, refused = 0;
    for (pid_t child : children) {
        int status = exit_status(child);
        added += status == 0;
        refused += status == 1;
    }
    EXPECT_EQ(added, 1);
    EXPECT_EQ(refused, 7);
    EXPECT_EQ(read_user_count(kConfigDbPath), 1);
}

// The child writes time records 1, 2, 3, ... in a loop and reports each write through the pipe.
[[noreturn]] void write_forever(int report) {
    time_record t{};
    for (int seed = 1;; ++seed) {
        qvdb_test::fill_record(qvdb::layout_of<time_record>::value, &t, seed);
        if (write_time(kConfigDbPath, &t) != 0)
            _exit(1);
        char written = 1;
        if (write(report, &written, 1) != 1)
            _exit(2);
    }
}

TEST_F(ProcessTest, KilledWriterLeavesASoundFileWithAWholeRecord) {
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        pid_t child = spawn([&]() -> int {
            close(pipe_ends[0]);
            write_forever(pipe_ends[1]);
        });
        close(pipe_ends[1]);
        // Let it complete a random number of writes, then kill it wherever it is.
        int writes = 1 + static_cast<int>(random() % 40);
        char written;
        for (int i = 0; i < writes; ++i) ASSERT_EQ(read(pipe_ends[0], &written, 1), 1);
        usleep(random() % 3000);
        kill(child, SIGKILL);
        EXPECT_EQ(exit_status(child), 128 + SIGKILL);
        close(pipe_ends[0]);

        {
            RawDb raw;
            EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
        }
        time_record back{};
        ASSERT_EQ(read_time(kConfigDbPath, &back), 0);
        // The first field of a filled record is seed * 1000 + 1: it tells which write this is.
        int seed = (back.ntp_enable - 1) / 1000;
        EXPECT_GE(seed, writes);
        time_record expected{};
        qvdb_test::expected_record(qvdb::layout_of<time_record>::value, &expected, seed);
        EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0) << "seed " << seed;
        qvdb_close_all();
    }
}

long file_size(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

// Every process reads the whole WAL into its index when it opens the file, so a commit copies
// the WAL into the database file and empties it. A connection reading an older state keeps the
// WAL (until a later commit); the commit beside it is neither refused nor run twice.
TEST_F(ProcessTest, CommitEmptiesTheWalUnlessAReaderStillNeedsIt) {
    const std::string wal = qvdb_test::device_file(kConfigDbPath) + "-wal";
    user_record first{};
    first.enable = 1;
    std::strcpy(first.name, "first");
    ASSERT_EQ(add_user(kConfigDbPath, &first), 0);
    EXPECT_EQ(file_size(wal), 0);
    {
        RawDb reader;
        reader.exec("BEGIN");
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM rec WHERE kind = 'user'"), "1");
        user_record second = first;
        std::strcpy(second.name, "second");
        ASSERT_EQ(add_user(kConfigDbPath, &second), 0);
        EXPECT_GT(file_size(wal), 0);
        EXPECT_EQ(reader.scalar("SELECT count(*) FROM rec WHERE kind = 'user'"), "1");
        reader.exec("COMMIT");
    }
    EXPECT_EQ(read_user_count(kConfigDbPath), 2);
    ASSERT_EQ(set_param_int(kConfigDbPath, "after", 3), 0);
    EXPECT_EQ(file_size(wal), 0);
    qvdb_close_all();
    RawDb raw;
    EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.column("SELECT body ->> '$.name' FROM rec WHERE kind = 'user' ORDER BY id"),
              (std::vector<std::string>{"first", "second"}));
}

}  // namespace
