// Shared pieces of the database tests: a fresh device root per test, a direct SQLite handle on
// the file, records filled with a distinct value in every stored field, and child processes.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/qvdb/qvdb.h"

namespace qvdb_test {

// The device root of this test program (NVR_ROOT, set once in main).
const std::string& root();
std::string device_file(const char* fixed_path);
void remove_tree(const std::string& path);
void make_parent_folders(const std::string& path);

// Every test starts from a device with no database file.
class FreshDevice : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// A direct connection to a device file, as the sqlite3 shell would open it.
class RawDb {
  public:
    explicit RawDb(const char* fixed_path = kConfigDbPath);
    ~RawDb();
    sqlite3* get() const { return db_; }
    void exec(const std::string& sql);
    std::vector<std::string> column(const std::string& sql);  // first column of each row
    std::string scalar(const std::string& sql);

  private:
    sqlite3* db_ = nullptr;
};

// Puts a distinct value derived from seed into every stored field (texts fill their whole
// width, without NUL; nested entries are filled every `entry_step`-th entry) and leaves pads zero.
void fill_record(const qvdb::layout_def& layout, void* record, int seed, int entry_step = 1);
// What reading back a filled record gives: texts cut to width-1, pads zero.
void expected_record(const qvdb::layout_def& layout, void* record, int seed, int entry_step = 1);

// Runs body in a child process; the child's exit status is body's result (0 for success).
pid_t spawn(const std::function<int()>& body);
// The exit status of a child (128 + signal when it was killed).
int exit_status(pid_t pid);

}  // namespace qvdb_test
