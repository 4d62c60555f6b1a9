// The tables of a file and the move from the older layout: a table per record ("user", "time",
// "snapshot", a column per field) and a rowid "param" table. Their rows become records of the
// kinds of the same names, every column that names a field of the record is kept, and the old
// tables are dropped, all in the transaction that checks the layout.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/qvdb/qvdb_engine.h"

namespace qvdb {

namespace {

constexpr const char* kCreateRecords =
    "CREATE TABLE IF NOT EXISTS rec (kind TEXT NOT NULL, id INTEGER NOT NULL, "
    "sub INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY (kind, id, sub)) WITHOUT ROWID";
constexpr const char* kCreateParams =
    "CREATE TABLE IF NOT EXISTS param (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// The tables of the older layout and the kinds their rows become ("user" depends on the file).
struct old_table {
    const char* table;
    const char* kind;
};
constexpr old_table kOldTables[] = {{"user", nullptr}, {"time", "time"}, {"snapshot", "snapshot"}};

bool table_exists(connection& conn, const char* name, std::string* sql = nullptr) {
    statement stmt(conn, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!stmt.ok())
        return false;
    sqlite3_bind_text(stmt.get(), 1, name, -1, SQLITE_STATIC);
    if (stmt.step() != SQLITE_ROW)
        return false;
    if (sql) {
        const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
        *sql = text ? reinterpret_cast<const char*>(text) : "";
    }
    return true;
}

// A column value as the JSON the codec reads: integers and texts as they are, and a text that
// holds a JSON array (the older layout's small integer arrays) as that array.
json_object* column_json(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return json_object_new_int64(sqlite3_column_int64(stmt, column));
        case SQLITE_FLOAT:
            return json_object_new_double(sqlite3_column_double(stmt, column));
        case SQLITE_NULL:
            return nullptr;
        default:
            break;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    int length = sqlite3_column_bytes(stmt, column);
    if (text && length > 0 && text[0] == '[') {
        json_tokener* tokener = json_tokener_new();
        json_object* array = tokener ? json_tokener_parse_ex(tokener, text, length) : nullptr;
        if (tokener)
            json_tokener_free(tokener);
        if (json_object_is_type(array, json_type_array))
            return array;
        json_object_put(array);
    }
    return json_object_new_string_len(text ? text : "", length);
}

// Every row of an old table as a record of `kind`, keyed by its "id" column.
int move_rows(connection& conn, const char* table, const kind_def& kind) {
    std::string select = "SELECT * FROM \"" + std::string(table) + "\"";
    sqlite3_stmt* raw = nullptr;
    if (conn.note(sqlite3_prepare_v2(conn.handle(), select.c_str(), -1, &raw, nullptr)) !=
        SQLITE_OK) {
        sqlite3_finalize(raw);
        return -1;
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    std::vector<unsigned char> record(kind.layout->size);
    int rc;
    while ((rc = conn.note(sqlite3_step(stmt.get()))) == SQLITE_ROW) {
        json_ptr row(json_object_new_object());
        key k;
        for (int column = 0; column < sqlite3_column_count(stmt.get()); ++column) {
            const char* name = sqlite3_column_name(stmt.get(), column);
            if (std::strcmp(name, "id") == 0)
                k.id = sqlite3_column_int(stmt.get(), column);
            if (json_object* value = column_json(stmt.get(), column))
                json_object_object_add(row.get(), name, value);
        }
        if (!key_in_table(kind, k))
            continue;  // a row the older layout could not reach either
        factory_record(kind, k, record.data());
        decode_record(*kind.layout, row.get(), record.data());
        if (save_record(conn, kind, kind.name, k, record.data()) != 0)
            return -1;
    }
    return rc == SQLITE_DONE ? 0 : -1;
}

// The older "param" table has a rowid: its rows move to the WITHOUT ROWID table.
int move_params(connection& conn) {
    std::string sql;
    if (!table_exists(conn, "param", &sql) || sql.find("WITHOUT ROWID") != std::string::npos)
        return 0;
    if (conn.exec("ALTER TABLE param RENAME TO param_rowid") != 0 || conn.exec(kCreateParams) ||
        conn.exec("INSERT INTO param (key, value) SELECT key, value FROM param_rowid")) {
        return -1;
    }
    return conn.exec("DROP TABLE param_rowid");
}

int add_factory_param(connection& conn, const factory_param& param) {
    statement stmt(conn, "INSERT INTO param (key, value) VALUES (?, ?) ON CONFLICT DO NOTHING");
    if (!stmt.ok())
        return -1;
    sqlite3_bind_text(stmt.get(), 1, param.key, -1, SQLITE_STATIC);
    // Whole numbers are stored as integers, so the file reads naturally.
    char* end = nullptr;
    long long number = std::strtoll(param.value, &end, 10);
    if (*param.value && end && *end == '\0') {
        sqlite3_bind_int64(stmt.get(), 2, number);
    } else {
        sqlite3_bind_text(stmt.get(), 2, param.value, -1, SQLITE_STATIC);
    }
    return stmt.run();
}

}  // namespace

int add_factory_params(connection& conn, const file_def& file) {
    for (const factory_param& param : file.params) {
        if (add_factory_param(conn, param) != 0)
            return -1;
    }
    return 0;
}

int upgrade_layout(connection& conn, const file_def& file) {
    if (move_params(conn) != 0 || conn.exec(kCreateRecords) != 0 || conn.exec(kCreateParams) != 0)
        return -1;
    if (file.extra_table && conn.exec(file.extra_table) != 0)
        return -1;
    for (const old_table& old : kOldTables) {
        if (!table_exists(conn, old.table))
            continue;
        const char* kind_name = old.kind ? old.kind : file.old_user_kind;
        const kind_def* kind = kind_name ? find_kind(kind_name) : nullptr;
        std::string drop = "DROP TABLE \"" + std::string(old.table) + "\"";
        if (!kind || move_rows(conn, old.table, *kind) != 0 || conn.exec(drop.c_str()) != 0)
            return -1;
    }
    if (add_factory_params(conn, file) != 0)
        return -1;
    std::string version = "PRAGMA user_version = " + std::to_string(kLayoutVersion);
    return conn.exec(version.c_str());
}

}  // namespace qvdb
