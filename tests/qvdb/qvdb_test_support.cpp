/*
 * Implements the helpers declared in the header. Paths resolve through device_root, folders are
 * deleted bottom-up with nftw, and each test resets by closing every handle before deleting the
 * device folders. fill_record and expected_record share fill_fields, whose shared counter walks
 * fields in the same order. Both therefore produce identical values and differ only in whether
 * each text ends in a NUL.
 */
#include "tests/qvdb/qvdb_test_support.h"

#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/devroot/device_root.h"

namespace qvdb_test {

namespace {

// A nonzero return from remove stops the nftw walk at the first entry that cannot be deleted.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

template <class T>
void put(char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// Picks values at range edges for each kind. I32 alternates sign (value 1001 at index 0 stays
// 1001; value 1002 becomes -1002), U32 sets the top bit, I64 lies below -2^40, U64 lies near its
// maximum, F64 is fractional, and U8 stays within 1..250, never 0. Other kinds are left zero.
void fill_number(const qvdb::field_def& field, char* at, int value, size_t index) {
    switch (field.kind) {
        case qvdb::field_kind::I32:
            return put<int32_t>(at, (value + index) % 2 ? value : -value);
        case qvdb::field_kind::U32:
            return put<uint32_t>(at, 0x80000000u + value);
        case qvdb::field_kind::I64:
            return put<int64_t>(at, -(int64_t{1} << 40) - value);
        case qvdb::field_kind::U64:
            return put<uint64_t>(at, ~uint64_t{0} - value);
        case qvdb::field_kind::F64:
            return put<double>(at, value / 7.0 - 1e-300);
        case qvdb::field_kind::U8:
            return put<uint8_t>(at, static_cast<uint8_t>(value % 250 + 1));
        default:
            return;
    }
}

// counter is shared across nested layouts and grows once per field, so field n gets seed*1000+n.
// With seed 2, the first field is 2001 and the second 2002, so every field differs.
void fill_fields(const qvdb::layout_def& layout, char* record, int seed, int entry_step,
                 bool cut_texts, int* counter) {
    for (const qvdb::field_def& field : layout.fields) {
        char* at = record + field.offset;
        int value = seed * 1000 + ++*counter;
        switch (field.kind) {
            case qvdb::field_kind::PAD:
                break;
            case qvdb::field_kind::TEXT:
                // Fills the whole width with printable characters cycling from '!' through 90
                // values and no NUL. cut_texts replaces the last byte with NUL, the form a read
                // returns.
                for (size_t i = 0; i < field.size; ++i)
                    at[i] = static_cast<char>('!' + (value + i) % 90);
                if (cut_texts)
                    at[field.size - 1] = '\0';
                break;
            case qvdb::field_kind::RECORDS: {
                // Each entry's size is the total divided by count. Entries skipped by entry_step
                // keep the zeros from the earlier memset.
                size_t size = field.size / field.count;
                for (uint32_t i = 0; i < field.count; i += entry_step)
                    fill_fields(*field.element, at + i * size, seed + i, entry_step, cut_texts,
                                counter);
                break;
            }
            default:
                for (size_t i = 0; i < field.count; ++i)
                    fill_number(field, at + i * (field.size / field.count), value + i, i);
        }
    }
}

}  // namespace

const std::string& root() {
    return nvr::device_root();
}

std::string device_file(const char* fixed_path) {
    return nvr::device_path(fixed_path);
}

void remove_tree(const std::string& path) {
    // FTW_DEPTH visits a folder's contents before the folder, so it is empty when removed.
    // FTW_PHYS removes symlinks instead of following them. A missing path simply makes nftw fail,
    // which is ignored.
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Creates every ancestor folder but not the last component. For example, "/r/mnt/x.db" creates
// "/r" and "/r/mnt"; existing folders are ignored.
void make_parent_folders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0755);
    }
}

void FreshDevice::SetUp() {
    ASSERT_FALSE(root().empty()) << "NVR_ROOT must name the test's device root";
    // Handles are closed before the files are deleted so no connection keeps using an unlinked
    // file.
    qvdb_close_all();
    remove_tree(root() + "/mnt");
    remove_tree(root() + "/tmp");
}

void FreshDevice::TearDown() {
    qvdb_close_all();
}

RawDb::RawDb(const char* fixed_path) {
    EXPECT_EQ(sqlite3_open(device_file(fixed_path).c_str(), &db_), SQLITE_OK);
    // Waits up to 5000 ms on a lock held by another connection instead of failing at once with
    // SQLITE_BUSY.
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
    // A failed prepare leaves stmt null and skips the loop. NULL values come back as "".
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(stmt);
    return values;
}

std::string RawDb::scalar(const std::string& sql) {
    std::vector<std::string> values = column(sql);
    // Returns "" when there are no rows, which is indistinguishable from a NULL or empty value.
    return values.empty() ? "" : values.front();
}

void fill_record(const qvdb::layout_def& layout, void* record, int seed, int entry_step) {
    std::memset(record, 0, layout.size);
    int counter = 0;
    fill_fields(layout, static_cast<char*>(record), seed, entry_step, false, &counter);
}

void expected_record(const qvdb::layout_def& layout, void* record, int seed, int entry_step) {
    std::memset(record, 0, layout.size);
    int counter = 0;
    fill_fields(layout, static_cast<char*>(record), seed, entry_step, true, &counter);
}

pid_t spawn(const std::function<int()>& body) {
    pid_t pid = fork();
    // _exit ends the child without running atexit handlers or the test framework's shutdown. The
    // parent receives the pid, or -1 if fork fails.
    if (pid == 0)
        _exit(body());
    return pid;
}

int exit_status(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // A killed child reports 128 plus the signal number, so SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace qvdb_test
