// Inside of the configuration database library: the files, the connection cache with its layout
// check, transactions with retry, and the codec that turns a record into its stored JSON body.
// Only platform/qvdb, its tests and its tool (tools/qvdb_admin) include this.
#pragma once

#include <json-c/json.h>
#include <sqlite3.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/qvdb/qvdb.h"

namespace qvdb {

// ---- Files ---------------------------------------------------------------------------------
// Every file holds the same two tables: the records and the named parameters.
//   rec   (kind TEXT, id INTEGER, sub INTEGER, body TEXT), key (kind, id, sub), WITHOUT ROWID
//   param (key TEXT, value), key key, WITHOUT ROWID
// Their schema text is constant (about 200 bytes), so no request pays for the number of kinds.
inline constexpr int kLayoutVersion = 2;

struct factory_param {
    const char* key;
    const char* value;
    on_reset reset;  // clear: a setting; keep: what the device is (model, channel count...)
};

// What differs between the files.
struct file_def {
    file_kind kind;
    std::span<const factory_param> params;  // inserted when the file is made
    bool create_on_read;                    // a read creates a missing file too
    const char* old_user_kind;              // kind of the rows of an older file's "user" table
    const char* extra_table;                // CREATE statement of a table of its own, or null
};

const file_def& file_of(file_kind kind);
// The named parameters that are settings: a factory reset removes them.
std::span<const char* const> setting_params();

// One open database file with its prepared statements.
class connection {
  public:
    explicit connection(sqlite3* db) : db_(db) {}
    ~connection();
    connection(const connection&) = delete;
    connection& operator=(const connection&) = delete;

    sqlite3* handle() const { return db_; }
    // A cached prepared statement, reset and unbound; null on failure.
    sqlite3_stmt* prepare(const std::string& sql);
    // Runs SQL text without results; -1 on failure.
    int exec(const char* sql);
    // Records a result code; remembers that the database was busy so the caller retries, or
    // that the file is not a database or is corrupt.
    int note(int rc);
    bool saw_busy = false;
    bool saw_broken = false;
    // The copy of the file's last good state was looked after on this connection.
    bool copy_kept = false;
    // While false the busy handler gives up at once (the checkpoint after a commit).
    bool may_wait = true;

  private:
    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

// A borrowed cached statement, reset when it goes out of scope.
class statement {
  public:
    statement(connection& conn, const std::string& sql) : conn_(conn), stmt_(conn.prepare(sql)) {}
    ~statement();
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    int step() { return conn_.note(sqlite3_step(stmt_)); }
    // Steps a statement that returns no row: 0 when done, -1 otherwise.
    int run() { return step() == SQLITE_DONE ? 0 : -1; }

  private:
    connection& conn_;
    sqlite3_stmt* stmt_;
};

using db_work = std::function<int(connection&)>;

// Runs `work` on the connection of the device path `db` (opened, brought to the current layout
// and cached on first use), under the library's lock. A write runs inside BEGIN IMMEDIATE and
// commits only when work returns 0. Work that met a busy database is rolled back and run again.
// Returns work's result, or -1 when the database cannot be used.
int run_read(const char* db, const file_def& file, const db_work& work);
int run_write(const char* db, const file_def& file, const db_work& work);

// ---- Recovery of the configuration file ------------------------------------------------------
// Which file a path named when it was found broken.
struct file_identity {
    dev_t device;
    ino_t inode;
};
std::optional<file_identity> identify_file(const std::string& path);
// Moves the broken file (still the one identified) aside, keeps it and logs it, and puts the
// newest good copy in its place, or the factory values (qvdb_factory_reset) when there is none.
// 0 when the file may be opened again; -1 when it could not be moved aside.
int recover_broken_file(const char* db, const std::string& path, const file_identity& broken,
                        const char* why);
// Refreshes the copy of the file's last good state when there is none, or when the file changed
// after it and it is a minute old (a read of the whole file; a file with a bad page makes none).
void keep_good_copy(connection& conn, const std::string& path);

// Brings an open file to the current layout: creates the tables, moves the rows of an older
// layout's tables into them and drops those tables (inside the caller's transaction).
int upgrade_layout(connection& conn, const file_def& file);
// Inserts the file's factory parameters where missing.
int add_factory_params(connection& conn, const file_def& file);

// ---- Codec: record <-> stored body ----------------------------------------------------------
// RAII for json-c objects.
struct json_release {
    void operator()(json_object* object) const { json_object_put(object); }
};
using json_ptr = std::unique_ptr<json_object, json_release>;

// The body of a record: a JSON object with a member per stored field, named as the field.
// Texts are cut to their width - 1; nested entries (schedule plans, action lists) are stored
// only when set, each as an array of its index and its fields' values in declared order. Fields
// named in `skip` (the key fields) are left out.
json_ptr encode_record(const layout_def& layout, const void* record, const char* skip1 = nullptr,
                       const char* skip2 = nullptr);
std::string body_text(json_object* body);
// Overlays the members of body on record (members it lacks keep what record holds).
void decode_record(const layout_def& layout, json_object* body, void* record);
// Parses a stored body; null when it is not a JSON object.
json_ptr parse_body(const char* text, size_t length);
// Checks a JSON object against a layout as the database tool takes it: every member is a field
// of the layout with a value of the field's type. Returns "" or what is wrong.
std::string check_body(const layout_def& layout, json_object* body);

const field_def* find_field(const layout_def& layout, std::string_view name);

// ---- Stored records -------------------------------------------------------------------------
// The kind text a record is stored under: the store name of a family, else the kind's name.
// Empty when store does not belong to kind or the key is outside its table.
std::string stored_kind_name(const kind_def& kind, const char* store);
// True when store (not null) is the kind's name or one of its family's numbered names.
bool holds_store(const kind_def& kind, const char* store);
bool key_in_table(const kind_def& kind, key k);
// Reads one stored body into record (factory values first): 1 stored, 0 not, -1 failure.
int load_record(connection& conn, const kind_def& kind, const std::string& name, key k,
                void* record);
int save_record(connection& conn, const kind_def& kind, const std::string& name, key k,
                const void* record);
// Writes a body as given (the migration), after checking the key.
int save_body(connection& conn, const std::string& name, key k, const std::string& body);

}  // namespace qvdb
