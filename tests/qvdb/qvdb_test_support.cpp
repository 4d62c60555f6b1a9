#include "tests/qvdb/qvdb_test_support.h"

#include <ftw.h>
#include <stdio.h>

#include <cstring>

#include "platform/devroot/device_root.h"

namespace qvdb_test {

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

template <class T>
void put(void* rec, const qvdb::column_def& column, size_t index, T value) {
    std::memcpy(static_cast<char*>(rec) + column.offset + index * sizeof(T), &value, sizeof value);
}

}  // namespace

const std::string& root() {
    return nvr::device_root();
}

std::string device_file(const char* fixed_path) {
    return nvr::device_path(fixed_path);
}

void remove_tree(const std::string& path) {
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void FreshDevice::SetUp() {
    ASSERT_FALSE(root().empty()) << "NVR_ROOT must name the test's device root";
    qvdb_close_all();
    remove_tree(root() + "/mnt");
}

void FreshDevice::TearDown() {
    qvdb_close_all();
}

RawDb::RawDb(const char* fixed_path) {
    EXPECT_EQ(sqlite3_open(device_file(fixed_path).c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 5000);
}

RawDb::~RawDb() {
    sqlite3_close(db_);
}

void RawDb::exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

std::vector<std::string> RawDb::column(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(stmt);
    return values;
}

std::string RawDb::scalar(const std::string& sql) {
    std::vector<std::string> values = column(sql);
    return values.empty() ? "" : values.front();
}

void fill_record(const qvdb::table_def& table, void* rec, int seed) {
    std::memset(rec, 0, table.record_size);
    int n = 0;
    for (const qvdb::column_def& column : table.columns) {
        int value = seed * 1000 + ++n;
        switch (column.kind) {
            case qvdb::field_kind::I32:
                put<int32_t>(rec, column, 0, n % 2 ? value : -value);
                break;
            case qvdb::field_kind::U32:
                put<uint32_t>(rec, column, 0, 0x80000000u + value);
                break;
            case qvdb::field_kind::I64:
                put<int64_t>(rec, column, 0, -(int64_t{1} << 40) - value);
                break;
            case qvdb::field_kind::U64:
                put<uint64_t>(rec, column, 0, ~uint64_t{0} - value);
                break;
            case qvdb::field_kind::I32_ARRAY:
            case qvdb::field_kind::U32_ARRAY:
                for (size_t i = 0; i < column.size / 4; ++i) {
                    put<uint32_t>(rec, column, i, i == 0 ? 0xffffffffu : value * 10 + i);
                }
                break;
            case qvdb::field_kind::TEXT:
                for (size_t i = 0; i < column.size; ++i) {
                    put<char>(rec, column, i, static_cast<char>('!' + (value + i) % 90));
                }
                break;
        }
    }
}

void expected_record(const qvdb::table_def& table, void* rec, int seed) {
    fill_record(table, rec, seed);
    for (const qvdb::column_def& column : table.columns) {
        if (column.kind == qvdb::field_kind::TEXT)
            put<char>(rec, column, column.size - 1, '\0');
    }
}

}  // namespace qvdb_test
