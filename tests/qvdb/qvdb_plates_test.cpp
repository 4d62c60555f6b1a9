// The plate lists of "anpr.db": ten thousand plates in and out, pages in plate order, edits
// that never lose a plate, concurrent writers that lose nothing, and an import killed midway
// that leaves a sound file holding the last whole import.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/qvdb/qvdb_test_support.h"

namespace {

using qvdb_test::exit_status;
using qvdb_test::FreshDevice;
using qvdb_test::RawDb;
using qvdb_test::spawn;

class PlateTest : public FreshDevice {};

constexpr int kPlates = 10000;

anpr_list_entry entry(const char* type, int n) {
    anpr_list_entry e{};
    std::snprintf(e.type, sizeof e.type, "%s", type);
    std::snprintf(e.plate, sizeof e.plate, "P%05d", n);
    return e;
}

std::vector<anpr_list_entry> plates(const char* type, int count) {
    std::vector<anpr_list_entry> list;
    for (int n = 0; n < count; ++n) list.push_back(entry(type, n));
    return list;
}

TEST_F(PlateTest, TenThousandPlatesRoundTrip) {
    std::vector<anpr_list_entry> list = plates("black", kPlates);
    ASSERT_EQ(write_anpr_list_replace_batch(kAnprDbPath, list.data(), kPlates), 0);
    EXPECT_EQ(read_anpr_list_count(kAnprDbPath), kPlates);

    std::vector<anpr_list_entry> page(100);
    ASSERT_EQ(read_anpr_list_page(kAnprDbPath, page.data(), 5000, 100), 100);
    EXPECT_STREQ(page[0].plate, "P05000");
    EXPECT_STREQ(page[99].plate, "P05099");
    EXPECT_STREQ(page[99].type, "black");
    EXPECT_EQ(read_anpr_list_page(kAnprDbPath, page.data(), kPlates - 10, 100), 10);
    EXPECT_EQ(read_anpr_list_page(kAnprDbPath, page.data(), -1, 100), -1);

    // The same plates again replace the entries: still ten thousand, of the new type.
    std::vector<anpr_list_entry> again = plates("white", kPlates);
    ASSERT_EQ(write_anpr_list_replace_batch(kAnprDbPath, again.data(), kPlates), 0);
    EXPECT_EQ(read_anpr_list_count(kAnprDbPath), kPlates);
    anpr_list_entry found;
    ASSERT_EQ(read_anpr_list_plate(kAnprDbPath, &found, "P09999"), 0);
    EXPECT_STREQ(found.type, "white");
    EXPECT_EQ(RawDb(kAnprDbPath).scalar("SELECT count(*) FROM plate WHERE type = 'white'"),
              std::to_string(kPlates));

    ASSERT_EQ(delete_anpr_lists(kAnprDbPath, again.data(), kPlates), 0);
    EXPECT_EQ(read_anpr_list_count(kAnprDbPath), 0);
}

TEST_F(PlateTest, AnEditReplacesItsPlate) {
    anpr_list_entry first[] = {entry("black", 1), entry("white", 2)};
    ASSERT_EQ(write_anpr_list_replace_batch(kAnprDbPath, first, 2), 0);
    anpr_list_edit edits[] = {{"P00001", entry("visitor", 1)},  // same plate: its type
                              {"P00002", entry("black", 3)},    // renamed
                              {"P00009", entry("white", 4)}};   // no old entry: added
    ASSERT_EQ(edit_anpr_lists(kAnprDbPath, edits, 3), 0);
    EXPECT_EQ(RawDb(kAnprDbPath).column("SELECT plate || '|' || type FROM plate ORDER BY plate"),
              (std::vector<std::string>{"P00001|visitor", "P00003|black", "P00004|white"}));
    EXPECT_EQ(edit_anpr_lists(kAnprDbPath, nullptr, 1), -1);
    EXPECT_EQ(edit_anpr_lists(kAnprDbPath, edits, -1), -1);
}

constexpr int kWriters = 6;
constexpr int kBatches = 10;
constexpr int kBatchSize = 20;

// Writer w adds its plates batch by batch and renames every batch's first plate.
int plate_writer(int writer) {
    int failures = 0;
    for (int b = 0; b < kBatches; ++b) {
        std::vector<anpr_list_entry> batch;
        for (int i = 0; i < kBatchSize; ++i)
            batch.push_back(entry("black", writer * 1000 + b * kBatchSize + i));
        if (write_anpr_list_replace_batch(kAnprDbPath, batch.data(), kBatchSize) != 0)
            ++failures;
        anpr_list_edit rename{};
        std::snprintf(rename.old_plate, sizeof rename.old_plate, "%s", batch[0].plate);
        rename.entry = entry("white", 90000 + writer * 1000 + b);
        if (edit_anpr_lists(kAnprDbPath, &rename, 1) != 0)
            ++failures;
    }
    return failures;
}

TEST_F(PlateTest, ConcurrentWritersLoseNothing) {
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer)
        children.push_back(spawn([writer] { return plate_writer(writer); }));
    for (pid_t child : children) EXPECT_EQ(exit_status(child), 0);
    EXPECT_EQ(read_anpr_list_count(kAnprDbPath), kWriters * kBatches * kBatchSize);
    RawDb raw(kAnprDbPath);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM plate WHERE type = 'white'"),
              std::to_string(kWriters * kBatches));
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM plate WHERE type = 'white' AND plate < 'P9'"), "0");
}

// Imports ten thousand plates again and again, each import of its own type; writes a byte to
// `ready` once the first import is stored.
[[noreturn]] void import_forever(int ready) {
    for (int round = 0;; ++round) {
        std::vector<anpr_list_entry> list =
            plates(("import" + std::to_string(round)).c_str(), kPlates);
        if (write_anpr_list_replace_batch(kAnprDbPath, list.data(), kPlates) != 0)
            _exit(1);
        if (round == 0 && write(ready, "1", 1) != 1)
            _exit(1);
    }
}

TEST_F(PlateTest, AnImportKilledMidwayLeavesTheLastWholeImport) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int pipe_ends[2];
        ASSERT_EQ(pipe(pipe_ends), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipe_ends[0]);
            import_forever(pipe_ends[1]);
        }
        close(pipe_ends[1]);
        char byte = 0;
        ASSERT_EQ(read(pipe_ends[0], &byte, 1), 1) << "the first import failed";
        close(pipe_ends[0]);
        // The next import has begun: kill it in its transaction.
        ASSERT_EQ(kill(child, SIGKILL), 0);
        EXPECT_EQ(exit_status(child), 128 + SIGKILL);

        RawDb raw(kAnprDbPath);
        EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(raw.scalar("SELECT count(*) FROM plate"), std::to_string(kPlates));
        // Every plate comes from one import, never from two.
        EXPECT_EQ(raw.scalar("SELECT count(DISTINCT type) FROM plate"), "1");
        EXPECT_EQ(read_anpr_list_count(kAnprDbPath), kPlates);
    }
}

}  // namespace
