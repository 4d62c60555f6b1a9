// Named parameters: single integer or text values under a key, in the table "param".
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/qvdb/qvdb_engine.h"

using qvdb::connection;
using qvdb::statement;

namespace {

// Reads the value of key; found is false when the key is missing. The value text is handed to
// use() while the statement still holds it.
template <class Use>
int read_param(const char* db, const char* key, bool* found, Use use) {
    *found = false;
    // A null key fails with -1 and found stays false.
    if (!key)
        return -1;
    return qvdb::run_read(db, qvdb::file_of(qvdb::file_kind::config), [&](connection& conn) {
        statement stmt(conn, "SELECT value FROM param WHERE key = ?");
        if (!stmt.ok())
            return -1;
        sqlite3_bind_text(stmt.get(), 1, key, -1, SQLITE_STATIC);
        // SQLITE_DONE means no row, which is a success with found left false; any other result
        // that is not a row is an error.
        int rc = stmt.step();
        if (rc == SQLITE_DONE)
            return 0;
        if (rc != SQLITE_ROW)
            return -1;
        *found = true;
        // Column pointers stay valid only while stmt lives, so use() must copy what it needs
        // before returning.
        use(stmt.get());
        return 0;
    });
}

// An upsert: a new key is inserted and an existing key has its value replaced. bind fills only
// parameter 2.
template <class Bind>
int store_param(const char* db, const char* key, Bind bind) {
    if (!key)
        return -1;
    return qvdb::run_write(db, qvdb::file_of(qvdb::file_kind::config), [&](connection& conn) {
        statement stmt(conn,
                       "INSERT INTO param (key, value) VALUES (?, ?) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
        if (!stmt.ok())
            return -1;
        sqlite3_bind_text(stmt.get(), 1, key, -1, SQLITE_STATIC);
        bind(stmt.get());
        return stmt.run();
    });
}

// The leading decimal number of a text ("  42abc" is 42), or false when it has none.
bool parse_int(const char* text, int* value) {
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    // end == text means no digits at all, and ERANGE means the number overflowed long. The range
    // check rejects values that fit in long but not in int, so "99999999999" returns false.
    if (end == text || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    *value = static_cast<int>(number);
    return true;
}

// Copies at most size - 1 bytes and always terminates, so size must be at least 1. For example,
// size 4 and "abcdef" give "abc".
void copy_cut(char* buf, int size, const char* text) {
    size_t length = strnlen(text, static_cast<size_t>(size) - 1);
    std::memcpy(buf, text, length);
    buf[length] = '\0';
}

}  // namespace

int get_param_int(const char* db, const char* key, int def) {
    bool found = false;
    int value = def;
    int rc = read_param(db, key, &found, [&](sqlite3_stmt* stmt) {
        // An integer that does not fit in int leaves value at def. A text or float column is read
        // as text through parse_int, so "3.5" gives 3; NULL or text with no leading number gives
        // def.
        if (sqlite3_column_type(stmt, 0) == SQLITE_INTEGER) {
            sqlite3_int64 number = sqlite3_column_int64(stmt, 0);
            if (number >= INT_MIN && number <= INT_MAX)
                value = static_cast<int>(number);
        } else if (!parse_int(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                              &value)) {
            value = def;
        }
    });
    // A missing key or a failed read returns def.
    return rc == 0 && found ? value : def;
}

int get_param_value(const char* db, const char* key, char* buf, int size, const char* def) {
    if (!buf || size <= 0)
        return -1;
    bool found = false;
    int rc = read_param(db, key, &found, [&](sqlite3_stmt* stmt) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        copy_cut(buf, size, text ? text : "");
    });
    // On a missing key or an error, buf receives def, or "" when def is null. A missing key still
    // returns 0.
    if (!found || rc != 0)
        copy_cut(buf, size, def ? def : "");
    return rc;
}

int set_param_int(const char* db, const char* key, int value) {
    return store_param(db, key, [&](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 2, value); });
}

int set_param_value(const char* db, const char* key, const char* value) {
    // A null value stores nothing and returns -1.
    if (!value)
        return -1;
    return store_param(
        db, key, [&](sqlite3_stmt* stmt) { sqlite3_bind_text(stmt, 2, value, -1, SQLITE_STATIC); });
}

// The upsert in store_param replaces an existing key's value, so adding behaves exactly like
// setting.
int add_param_value(const char* db, const char* key, const char* value) {
    return set_param_value(db, key, value);
}

// Returns 0 when the key is present, 1 when it is absent, and -1 on any error, a null key
// included.
int check_param_key(const char* db, const char* key) {
    bool found = false;
    int rc = read_param(db, key, &found, [](sqlite3_stmt*) {});
    if (rc != 0)
        return -1;
    return found ? 0 : 1;
}
