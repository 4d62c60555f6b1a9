// Opening database files, keeping them at the current layout, and running work on them.
//
// A CGI process opens each file once and keeps the connection until it exits. Opening costs one
// PRAGMA user_version read when the file is up to date; the tables are created or an older
// layout moved over only when that number differs. Several processes write at once: every write
// runs in BEGIN IMMEDIATE, waits up to 5 s for the write lock in even steps of 250 us and is run
// again when the database stays busy, so no write is lost. The file is in WAL mode, so a process
// killed mid-write leaves the last committed state.
#include <errno.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb_engine.h"

namespace qvdb {

namespace {

constexpr char kNotADatabase[] = "not a database or corrupt";

// A writer that finds the lock taken sleeps in short even steps: SQLite's own back-off sleeps
// up to 100 ms at a time once it has waited a while, far longer than a commit here holds the lock.
constexpr useconds_t kBusyStepUs = 250;
constexpr int kBusySteps = 5000000 / kBusyStepUs;  // 5 s in all
constexpr int kAttempts = 20;

struct open_connection {
    std::unique_ptr<connection> conn;
    bool checked = false;
    // The file the connection opened: another file under the path means it was replaced.
    dev_t device = 0;
    ino_t inode = 0;
};

// The connections of this process, by resolved file path. The lock also serialises every use
// of a connection: the handler thread and the socket thread may both reach the database.
struct connection_cache {
    std::mutex lock;
    std::map<std::string, open_connection> open;
};

// Never destroyed: connections stay open until the process ends, so exiting costs no
// checkpoint and no removal of the WAL files, and a thread still running at exit finds the
// cache intact. Committed data is already durable in the WAL.
connection_cache& cache() {
    static connection_cache* instance = new connection_cache;
    return *instance;
}

// A connection must not cross fork(): the parent closes its connections before forking (they
// reopen lazily) so that the child starts without SQLite state of the parent's files.
void before_fork() {
    cache().lock.lock();
    cache().open.clear();
}
void after_fork() {
    cache().lock.unlock();
}

void register_fork_handlers() {
    static std::once_flag once;
    std::call_once(once, [] { pthread_atfork(before_fork, after_fork, after_fork); });
}

// mkdir -p of the folder holding path; failures show when the file is opened. The folder
// nearly always exists: one stat then.
void make_parent_folders(const std::string& path) {
    size_t last_slash = path.rfind('/');
    struct stat folder_status;
    if (last_slash == std::string::npos || last_slash == 0 ||
        stat(path.substr(0, last_slash).c_str(), &folder_status) == 0) {
        return;
    }
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return;
    }
}

int read_user_version(connection& conn, int* version) {
    statement stmt(conn, "PRAGMA user_version");
    if (!stmt.ok() || stmt.step() != SQLITE_ROW)
        return -1;
    *version = sqlite3_column_int(stmt.get(), 0);
    return 0;
}

int wait_in_short_steps(void* context, int waits) {
    auto* conn = static_cast<connection*>(context);
    if (!conn->may_wait || waits >= kBusySteps)
        return 0;
    usleep(kBusyStepUs);
    return 1;
}

int in_transaction(connection& conn, const db_work& work) {
    if (conn.exec("BEGIN IMMEDIATE") != 0)
        return -1;
    int result = work(conn);
    if (result == 0 && conn.exec("COMMIT") == 0)
        return 0;
    if (!sqlite3_get_autocommit(conn.handle()))
        conn.exec("ROLLBACK");
    return result == 0 ? -1 : result;
}

// Brings the file to the current layout; one PRAGMA read when it already is.
int check_layout(connection& conn, const file_def& file) {
    int version = 0;
    if (read_user_version(conn, &version) != 0)
        return -1;
    if (version == kLayoutVersion)
        return 0;
    // Page size and WAL are properties of the file, set before its first write (a file that
    // has pages keeps its page size). Records of up to 2 KB fit in an 8 KB page with their key;
    // with 4 KB pages every record above 1 KB spilled into an overflow page of its own.
    if (conn.exec("PRAGMA page_size = 8192") != 0 || conn.exec("PRAGMA journal_mode = WAL") != 0)
        return -1;
    return in_transaction(conn, [&](connection& c) {
        int current = 0;
        if (read_user_version(c, &current) != 0)
            return -1;
        return current == kLayoutVersion ? 0 : upgrade_layout(c, file);
    });
}

// SQLite's process-wide memory settings, made before its first connection opens (SQLite
// refuses them later, which changes nothing). A request reads a handful of pages: the page
// cache takes memory page by page instead of 20 pages at once, which a new process would fault
// in, and no allocation statistics are kept (a mutex and counters on every allocation).
void configure_sqlite_memory() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

// Called after every commit that added pages to the WAL: copies them into the database file and
// empties the WAL. Every CGI process is the first user of the WAL index and would otherwise read
// the whole WAL back into it before its first statement (up to the automatic checkpoint's 1000
// pages). Never waits: while another process reads from the WAL or writes, the checkpoint copies
// what it may and the WAL stays for the next commit to empty. Its result is not the commit's.
int empty_wal_after_commit(void* context, sqlite3* db, const char* name, int /*pages*/) {
    auto* conn = static_cast<connection*>(context);
    conn->may_wait = false;
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    conn->may_wait = true;
    return SQLITE_OK;
}

// The open connection, or null; `broken` tells why when the file is no database at all.
std::unique_ptr<connection> open_file(const std::string& path, bool create, const char** broken) {
    configure_sqlite_memory();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create) {
        make_parent_folders(path);
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    auto conn = std::make_unique<connection>(db);
    if (rc != SQLITE_OK)
        return nullptr;
    sqlite3_busy_handler(db, wait_in_short_steps, conn.get());
    sqlite3_wal_hook(db, empty_wal_after_commit, conn.get());
    // A committed setting must survive a power cut of the recorder, not only a crash.
    if (conn->exec("PRAGMA synchronous = FULL") != 0) {
        if (conn->saw_broken)
            *broken = kNotADatabase;
        return nullptr;
    }
    return conn;
}

// Why a file that exists cannot be opened as a database file at all (a folder in its place, no
// permission to read and write it), or null.
const char* unopenable(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return nullptr;
    if (!S_ISREG(status.st_mode))
        return "not a file";
    return ::access(path.c_str(), R_OK | W_OK) != 0 ? "not readable and writable" : nullptr;
}

// What became of an attempt to reach a file.
struct reach {
    connection* conn = nullptr;
    bool busy = false;             // try again
    const char* broken = nullptr;  // why the file is no usable database, when it is not
};

// The checked connection for path.
reach connection_for(const std::string& path, const file_def& file, bool write) {
    reach result;
    open_connection& entry = cache().open[path];
    if (!entry.conn) {
        register_fork_handlers();
        entry.conn = open_file(path, write || file.create_on_read, &result.broken);
        entry.checked = false;
        struct stat opened {};
        if (entry.conn && stat(path.c_str(), &opened) == 0) {
            entry.device = opened.st_dev;
            entry.inode = opened.st_ino;
        }
        if (!entry.conn && !result.broken)
            result.broken = unopenable(path);
    }
    if (entry.conn && !entry.checked) {
        entry.conn->saw_busy = false;
        entry.conn->saw_broken = false;
        if (check_layout(*entry.conn, file) == 0) {
            entry.checked = true;
        } else {
            result.busy = entry.conn->saw_busy;
            if (entry.conn->saw_broken)
                result.broken = kNotADatabase;
            else if (!result.busy)
                result.broken = unopenable(path);
            entry.conn.reset();
        }
    }
    if (!entry.conn) {
        cache().open.erase(path);
        return result;
    }
    result.conn = entry.conn.get();
    return result;
}

void pause_before_retry(int attempt) {
    // Spread competing processes apart: 1..attempt ms, different per process.
    usleep(static_cast<useconds_t>(1000 * (1 + (getpid() + attempt) % attempt)));
}

// The outcome of running work, and the file found broken meanwhile (what and why).
struct run_outcome {
    int result = -1;
    std::optional<file_identity> broken_file;
    const char* why = nullptr;
};

run_outcome run_locked(const std::string& path, const file_def& file, bool write,
                       const db_work& work) {
    std::lock_guard<std::mutex> guard(cache().lock);
    run_outcome outcome;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt)
            pause_before_retry(attempt);
        reach reached = connection_for(path, file, write);
        if (reached.broken) {
            outcome.broken_file = identify_file(path);
            outcome.why = reached.broken;
            return outcome;
        }
        if (!reached.conn) {
            if (reached.busy)
                continue;
            return outcome;
        }
        connection& conn = *reached.conn;
        conn.saw_busy = false;
        conn.saw_broken = false;
        outcome.result = write ? in_transaction(conn, work) : work(conn);
        if (conn.saw_broken) {
            outcome.result = -1;
            outcome.broken_file = identify_file(path);
            outcome.why = "corrupt";
            cache().open.erase(path);
            return outcome;
        }
        if (!conn.saw_busy) {
            if (file.kind == file_kind::config && outcome.result == 0 &&
                (write || !conn.copy_kept)) {
                keep_good_copy(conn, path);
                conn.copy_kept = true;
            }
            return outcome;
        }
    }
    outcome.result = -1;
    return outcome;
}

// A configuration file found broken is mended once (moved aside, restored) and the work run
// again; a busy file is never mended, and no other file is.
int run(const char* db, const file_def& file, bool write, const db_work& work) {
    if (!db)
        return -1;
    std::string path = nvr::device_path(db);
    run_outcome outcome = run_locked(path, file, write, work);
    if (!outcome.broken_file || file.kind != file_kind::config)
        return outcome.result;
    if (recover_broken_file(db, path, *outcome.broken_file, outcome.why) != 0)
        return -1;
    return run_locked(path, file, write, work).result;
}

}  // namespace

connection::~connection() {
    for (auto& entry : statements_) sqlite3_finalize(entry.second);
    sqlite3_close_v2(db_);
}

sqlite3_stmt* connection::prepare(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end())
        return found->second;
    sqlite3_stmt* stmt = nullptr;
    if (note(sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

int connection::exec(const char* sql) {
    return note(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr)) == SQLITE_OK ? 0 : -1;
}

int connection::note(int rc) {
    int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        saw_busy = true;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        saw_broken = true;
    return rc;
}

statement::~statement() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

int run_read(const char* db, const file_def& file, const db_work& work) {
    return run(db, file, false, work);
}

int run_write(const char* db, const file_def& file, const db_work& work) {
    return run(db, file, true, work);
}

}  // namespace qvdb

void qvdb_close_all() {
    std::lock_guard<std::mutex> guard(qvdb::cache().lock);
    qvdb::cache().open.clear();
}

void qvdb_begin_request() {
    std::lock_guard<std::mutex> guard(qvdb::cache().lock);
    auto& open = qvdb::cache().open;
    for (auto entry = open.begin(); entry != open.end();) {
        struct stat now {};
        bool same_file = stat(entry->first.c_str(), &now) == 0 &&
                         now.st_dev == entry->second.device && now.st_ino == entry->second.inode;
        if (!same_file || !entry->second.conn) {
            entry = open.erase(entry);
            continue;
        }
        entry->second.conn->copy_kept = false;
        ++entry;
    }
}
