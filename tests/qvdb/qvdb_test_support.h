// Shared pieces of the database tests: a fresh device root per test, a direct SQLite handle on
// the file, and records filled with a distinct value in every stored field.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/qvdb/qvdb.h"
#include "platform/qvdb/qvdb_tables.h"

namespace qvdb_test {

// The device root of this test program (NVR_ROOT, set once in main).
const std::string& root();
std::string device_file(const char* fixed_path);
void remove_tree(const std::string& path);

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
// width, without NUL) and leaves pads zero.
void fill_record(const qvdb::table_def& table, void* rec, int seed);
// What reading back a filled record gives: texts cut to width-1, pads zero.
void expected_record(const qvdb::table_def& table, void* rec, int seed);

}  // namespace qvdb_test
