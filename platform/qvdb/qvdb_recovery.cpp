// The configuration file's way back from a broken state, and the copy of its last good state
// that the way back restores.
//
// A configuration file that is not a database, is corrupt, cannot be opened (a folder in its
// place, no read permission) is moved aside (kept for diagnosis, named "<file>.broken-<time>")
// and replaced by the newest good copy: the copy this store keeps ("<file>.good"), or the
// profile tool's export named by its marker file. Without either, the file starts again with the
// factory values and the factory users, as after a factory reset. A file that is only busy (held
// by another process) is never touched.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb_engine.h"

namespace qvdb {

namespace {

// The good copy is refreshed at most this often while the file changes: a copy reads the whole
// file. Changes of the last minute before a file breaks may thus be lost; the rest is kept.
constexpr time_t kGoodCopyAge = 60;

// Written by the profile tool on an export: the full path of the exported file.
constexpr char kExportMarkerPath[] = "/tmp/.export_down_file";

std::string good_copy_path(const std::string& path) {
    return path + ".good";
}

std::optional<struct stat> status_of(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

// An exclusive lock on a file beside the database, held while one process mends it.
class recovery_lock {
  public:
    explicit recovery_lock(const std::string& path)
        : fd_(::open((path + ".recovery").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~recovery_lock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    recovery_lock(const recovery_lock&) = delete;
    recovery_lock& operator=(const recovery_lock&) = delete;

  private:
    int fd_;
};

struct sqlite_handle {
    sqlite3* db = nullptr;
    ~sqlite_handle() { sqlite3_close_v2(db); }
};

// True when the file opens as a database whose every page is sound.
bool sound_database(const std::string& path) {
    sqlite_handle handle;
    if (sqlite3_open_v2(path.c_str(), &handle.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle.db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    bool sound =
        sqlite3_step(stmt) == SQLITE_ROW &&
        std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok") == 0;
    sqlite3_finalize(stmt);
    return sound;
}

// The file the profile tool's marker names, or "".
std::string exported_file() {
    std::FILE* marker = std::fopen(nvr::device_path(kExportMarkerPath).c_str(), "r");
    if (!marker)
        return "";
    char text[256] = "";
    std::size_t length = std::fread(text, 1, sizeof text - 1, marker);
    std::fclose(marker);
    text[length] = '\0';
    text[std::strcspn(text, "\r\n")] = '\0';
    return text[0] == '/' ? nvr::device_path(text) : "";
}

// The newest sound copy among the store's own and the profile tool's export, or "".
std::string newest_good_copy(const std::string& path) {
    std::string chosen;
    time_t chosen_time = 0;
    for (const std::string& copy : {good_copy_path(path), exported_file()}) {
        std::optional<struct stat> status = copy.empty() ? std::nullopt : status_of(copy);
        if (!status || !S_ISREG(status->st_mode) ||
            (!chosen.empty() && status->st_mtime < chosen_time))
            continue;
        if (sound_database(copy)) {
            chosen = copy;
            chosen_time = status->st_mtime;
        }
    }
    return chosen;
}

bool copy_file(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    std::FILE* out = std::fopen(to.c_str(), "wb");
    bool copied = out != nullptr;
    char buffer[65536];
    while (copied) {
        std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
        if (got == 0)
            break;
        copied = std::fwrite(buffer, 1, got, out) == got;
    }
    copied = copied && !std::ferror(in);
    std::fclose(in);
    if (out)
        copied = std::fclose(out) == 0 && copied;
    return copied;
}

// A copy made by VACUUM INTO or another tool is put back in WAL mode, as the store keeps it.
bool set_wal_mode(const std::string& path) {
    sqlite_handle handle;
    return sqlite3_open_v2(path.c_str(), &handle.db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
           sqlite3_exec(handle.db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
}

// Puts the copy in place of the file (whole or not at all).
bool restore_copy(const std::string& copy, const std::string& path) {
    std::string partial = path + ".partial";
    ::remove(partial.c_str());
    if (copy_file(copy, partial) && set_wal_mode(partial) &&
        ::rename(partial.c_str(), path.c_str()) == 0)
        return true;
    ::remove(partial.c_str());
    return false;
}

// "<file>.broken-<UTC time>", with a number added when that name is taken.
std::string aside_path(const std::string& path) {
    char stamp[32];
    time_t now = std::time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = path + ".broken-" + stamp;
    for (int n = 1; identify_file(aside); ++n) {
        aside = path + ".broken-" + stamp + "-" + std::to_string(n);
    }
    return aside;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<file_identity> identify_file(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return file_identity{status.st_dev, status.st_ino};
}

int recover_broken_file(const char* db, const std::string& path, const file_identity& broken,
                        const char* why) {
    recovery_lock lock(path);
    struct stat now_there;
    if (::lstat(path.c_str(), &now_there) != 0)
        return 0;  // moved aside meanwhile: the next open makes or restores it
    struct stat seen {};
    seen.st_dev = broken.device;
    seen.st_ino = broken.inode;
    if (!same_file(now_there, seen))
        return 0;  // another process has mended it already
    std::string aside = aside_path(path);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        std::fprintf(stderr, "qvdb: %s is %s and cannot be moved aside: %s\n", path.c_str(), why,
                     std::strerror(errno));
        return -1;
    }
    // The journal of the broken file belongs to it; the shared index is rebuilt on open.
    ::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    ::remove((path + "-shm").c_str());
    std::string copy = newest_good_copy(path);
    if (!copy.empty() && restore_copy(copy, path)) {
        std::fprintf(stderr, "qvdb: %s was %s; kept as %s, restored from %s\n", path.c_str(), why,
                     aside.c_str(), copy.c_str());
        return 0;
    }
    std::fprintf(stderr, "qvdb: %s was %s; kept as %s, made again with factory values\n",
                 path.c_str(), why, aside.c_str());
    return qvdb_factory_reset(db, 0, 0);
}

void keep_good_copy(connection& conn, const std::string& path) {
    std::string copy = good_copy_path(path);
    std::optional<struct stat> copied = status_of(copy);
    if (copied) {
        std::optional<struct stat> file = status_of(path);
        if (!file || file->st_mtime <= copied->st_mtime ||
            time(nullptr) - copied->st_mtime < kGoodCopyAge)
            return;
    }
    // VACUUM INTO reads one committed state; a file with a bad page makes no copy.
    std::string partial = copy + ".partial";
    ::remove(partial.c_str());
    statement stmt(conn, "VACUUM INTO ?");
    if (!stmt.ok())
        return;
    sqlite3_bind_text(stmt.get(), 1, partial.c_str(), -1, SQLITE_STATIC);
    if (stmt.run() != 0 || ::rename(partial.c_str(), copy.c_str()) != 0)
        ::remove(partial.c_str());
}

}  // namespace qvdb
