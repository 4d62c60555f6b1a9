// Inside of the configuration database library: record tables described as data, the
// connection cache with its schema check, transactions with retry, and row codecs that move a
// record between its struct and its table. Only platform/qvdb includes this.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/qvdb/qvdb.h"

namespace qvdb {

enum class field_kind { I32, U32, I64, U64, I32_ARRAY, U32_ARRAY, TEXT };

// One stored field of a record: its column name, where it lives in the struct and how.
struct column_def {
    const char* name;
    size_t offset;
    size_t size;  // bytes in the struct
    field_kind kind;
};

#define QVDB_COLUMN_ENTRY(R, name, kind) \
    ::qvdb::column_def{#name, offsetof(R, name), sizeof(R::name), ::qvdb::field_kind::kind},
#define QVDB_COLUMN_I32(R, name, count) QVDB_COLUMN_ENTRY(R, name, I32)
#define QVDB_COLUMN_U32(R, name, count) QVDB_COLUMN_ENTRY(R, name, U32)
#define QVDB_COLUMN_I64(R, name, count) QVDB_COLUMN_ENTRY(R, name, I64)
#define QVDB_COLUMN_U64(R, name, count) QVDB_COLUMN_ENTRY(R, name, U64)
#define QVDB_COLUMN_I32_ARRAY(R, name, count) QVDB_COLUMN_ENTRY(R, name, I32_ARRAY)
#define QVDB_COLUMN_U32_ARRAY(R, name, count) QVDB_COLUMN_ENTRY(R, name, U32_ARRAY)
#define QVDB_COLUMN_TEXT(R, name, count) QVDB_COLUMN_ENTRY(R, name, TEXT)
#define QVDB_COLUMN_PAD(R, name, count)
#define QVDB_COLUMN(R, kind, name, count) QVDB_COLUMN_##kind(R, name, count)

// The column table of a record, expanded from the same field list as its struct.
#define QVDB_COLUMNS(record, FIELDS) \
    inline constexpr ::qvdb::column_def record##_columns[] = {FIELDS(QVDB_COLUMN, record)};

// A key column and the number of values it takes (0 .. limit-1). When a record field has the
// key's name, that field is the key (filled on read, replaced by the key value on write);
// otherwise the key exists only in the table (the single row of a settings table has id 0).
struct key_def {
    const char* name;
    int limit;
};

constexpr int kMaxKeys = 2;
using row_key = std::array<int, kMaxKeys>;

struct table_def {
    const char* name;
    std::span<const column_def> columns;
    size_t record_size;
    std::array<key_def, kMaxKeys> keys;
    int key_count;
};

// A table keyed by a slot or channel number, and a settings table of one row (id 0).
constexpr table_def keyed_table(const char* name, std::span<const column_def> columns,
                                size_t record_size, key_def key) {
    return {name, columns, record_size, {key, key_def{nullptr, 0}}, 1};
}
constexpr table_def single_row_table(const char* name, std::span<const column_def> columns,
                                     size_t record_size) {
    return keyed_table(name, columns, record_size, {"id", 1});
}

// Factory values: a column's default (also given to rows created by an upgrade), the rows a new
// database holds, and the named parameters a new device has.
struct column_default {
    const char* table;
    const char* column;
    const char* value;
};
struct factory_row {
    const char* table;
    row_key key;
};
struct factory_param {
    const char* key;
    const char* value;
};

// Everything one database file holds.
struct schema_def {
    std::span<const table_def* const> tables;
    std::span<const column_default> defaults;
    std::span<const factory_row> rows;
    std::span<const factory_param> params;
    bool has_params;
    bool create_on_read;  // a read creates a missing file too (else only a write does)
};

const schema_def& config_schema();
const schema_def& oem_schema();
const table_def* find_table(const schema_def& schema, std::string_view name);
const column_def* find_column(const table_def& table, std::string_view name);
// The factory value of a column as an SQL literal ("0", "''", "'[0,0]'", "'pool.ntp.org'").
std::string default_literal(const schema_def& schema, const table_def& table,
                            const column_def& column);
// A number that changes whenever a table, column or factory parameter is added; kept in
// PRAGMA user_version so that an up-to-date file is recognised with one read.
int schema_version(const schema_def& schema);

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
    // Records a result code; remembers that the database was busy so the caller retries.
    int note(int rc);
    bool saw_busy = false;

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

// Runs `work` on the connection of the device path `db` (opened, checked against the schema
// and cached on first use), under the library's lock. A write runs inside BEGIN IMMEDIATE and
// commits only when work returns 0. Work that met a busy database is rolled back and run again.
// Returns work's result, or -1 when the database cannot be used.
int run_read(const char* db, const schema_def& schema, const db_work& work);
int run_write(const char* db, const schema_def& schema, const db_work& work);

// ---- Row codecs -------------------------------------------------------------------------------
// "SELECT <key columns>, <record columns> FROM <table>" followed by tail.
std::string select_sql(const table_def& table, std::string_view tail);
// "WHERE k1 = ? AND k2 = ?" for the table's keys.
std::string key_where(const table_def& table);
// Fills rec (zeroed first) from the current row of a statement made by select_sql.
void load_row(sqlite3_stmt* stmt, const table_def& table, void* rec);
// Reads the row at key into rec: 1 found, 0 absent (rec zeroed, key fields set), -1 failure.
int read_row(connection& conn, const table_def& table, const row_key& key, void* rec);
// Inserts or updates the row at key with every record column.
int write_row(connection& conn, const table_def& table, const row_key& key, const void* rec);
// Writes rec at every key whose key `key_index` is a set bit of mask (the other key from base).
int copy_row(connection& conn, const table_def& table, row_key base, int key_index, const void* rec,
             uint64_t mask);
// Reads the rows of a table with one key, in key order, into out[0..*count) (at most max).
int read_all_rows(connection& conn, const table_def& table, void* out, int max, int* count);
// Inserts the row at key with the columns' factory values when it is missing.
int ensure_row(connection& conn, const table_def& table, const row_key& key);
// Quotes a name for SQL ("name" with inner quotes doubled).
std::string quoted(std::string_view name);

}  // namespace qvdb
