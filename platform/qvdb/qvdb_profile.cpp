// The configuration profile: the store's consistent copy of the configuration, stamped as a
// profile, and its restore into the live database.
//
// A profile is the SQLite file qvdb_export writes, with the profile mark in its header's
// application id. A restore takes only such a file, whole (every page present, integrity check
// passed, the store's two tables, a layout this version reads), and copies it into the live
// database with SQLite's backup API in one step: the live file is written through its own
// connection under the write lock, never replaced by a rename (other processes' WAL and
// shared-memory files belong to the file they opened).
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb_engine.h"

namespace {

struct sqlite_close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using sqlite_ptr = std::unique_ptr<sqlite3, sqlite_close>;

struct backup_finish {
    void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
};

// The single integer a PRAGMA or query answers, or nothing.
bool query_int(sqlite3* db, const char* sql, int64_t* value) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    bool found = sqlite3_step(stmt) == SQLITE_ROW;
    if (found)
        *value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return found;
}

bool integrity_ok(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    // One row "ok", else one row per problem.
    bool ok = sqlite3_step(stmt) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok" &&
              sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}

bool has_store_tables(sqlite3* db) {
    int64_t tables = 0;
    return query_int(db,
                     "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN "
                     "('rec', 'param')",
                     &tables) &&
           tables == 2;
}

// Every page the header counts is in the file: a cut copy is refused before SQLite reads it.
bool file_is_whole(sqlite3* db, const char* path) {
    int64_t page_size = 0;
    int64_t pages = 0;
    struct stat info {};
    return query_int(db, "PRAGMA page_size", &page_size) &&
           query_int(db, "PRAGMA page_count", &pages) && ::stat(path, &info) == 0 &&
           S_ISREG(info.st_mode) && pages > 0 && info.st_size == page_size * pages;
}

bool is_profile(sqlite3* db, const char* path) {
    int64_t mark = 0;
    int64_t layout = 0;
    return query_int(db, "PRAGMA application_id", &mark) && mark == kQvdbProfileMark &&
           query_int(db, "PRAGMA user_version", &layout) && layout >= 1 &&
           layout <= qvdb::kLayoutVersion && file_is_whole(db, path) && has_store_tables(db) &&
           integrity_ok(db);
}

// The file opened read-only when it is a whole profile; null otherwise.
sqlite_ptr open_profile(const char* path) {
    struct stat info {};
    if (path == nullptr || ::lstat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path, &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite_ptr db(raw);
    if (rc != SQLITE_OK || !is_profile(db.get(), path))
        return nullptr;
    return db;
}

// The live database given as its own profile is refused: nothing to restore.
bool is_same_file(const char* path, const std::string& other) {
    struct stat first {};
    struct stat second {};
    return path != nullptr && ::stat(path, &first) == 0 && ::stat(other.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int stamp_profile(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite_ptr db(raw);
    if (rc != SQLITE_OK)
        return -1;
    std::string mark = "PRAGMA application_id = " + std::to_string(kQvdbProfileMark);
    return sqlite3_exec(db.get(), mark.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : -1;
}

}  // namespace

int qvdb_export_profile(const char* db, const char* file) {
    if (!db || !file)
        return -1;
    std::string partial = std::string(file) + ".partial";
    std::string partial_path = nvr::device_path(partial);
    if (qvdb_export(db, partial.c_str()) == 0 && stamp_profile(partial_path) == 0 &&
        ::rename(partial_path.c_str(), nvr::device_path(file).c_str()) == 0) {
        return 0;
    }
    ::remove(partial_path.c_str());
    return -1;
}

int qvdb_check_profile(const char* path) {
    return open_profile(path) ? 0 : -1;
}

int qvdb_import_profile(const char* db, const char* path) {
    if (!db || is_same_file(path, nvr::device_path(db)))
        return -1;
    sqlite_ptr profile = open_profile(path);
    if (!profile)
        return -1;
    // The live database's own connection, outside a transaction: the backup takes the write
    // lock (waiting through the connection's busy handler) and copies every page in one step.
    return qvdb::run_read(db, qvdb::file_of(qvdb::file_kind::config), [&](qvdb::connection& conn) {
        std::unique_ptr<sqlite3_backup, backup_finish> backup(
            sqlite3_backup_init(conn.handle(), "main", profile.get(), "main"));
        if (!backup)
            return -1;
        int rc = conn.note(sqlite3_backup_step(backup.get(), -1));
        int finished = sqlite3_backup_finish(backup.release());
        return rc == SQLITE_DONE && finished == SQLITE_OK ? 0 : -1;
    });
}
