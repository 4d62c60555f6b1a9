// Moving a record between its struct and its table row, driven by the record's column table.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/qvdb/qvdb_engine.h"

namespace qvdb {

namespace {

// Key columns are matched by name alone, so a record column that shares a key's name counts as
// that key and is never treated as a value column.
bool is_key(const table_def& table, const char* name) {
    for (int k = 0; k < table.key_count; ++k) {
        if (std::strcmp(table.keys[k].name, name) == 0)
            return true;
    }
    return false;
}

// Record columns that are not keys, in record order: the value columns of the row.
template <class Fn>
void for_each_value_column(const table_def& table, Fn fn) {
    // Walks the record's columns in declaration order. select_sql, upsert_sql, load_row and
    // write_row all rely on this same order to line up result columns and bind slots, so the order
    // of the column table must not differ between them.
    for (const column_def& column : table.columns) {
        if (!is_key(table, column.name))
            fn(column);
    }
}

// Gives the quoted key names joined by ", ", e.g. keys id and slot give "id", "slot". Key order
// here fixes both the leading result columns and bind slots 1..key_count.
std::string key_list(const table_def& table) {
    std::string out;
    for (int k = 0; k < table.key_count; ++k) {
        if (k)
            out += ", ";
        out += quoted(table.keys[k].name);
    }
    return out;
}

// Reads through memcpy, so the field need not be aligned for T. Element i of an array field sits
// at offset + i * sizeof(T).
template <class T>
T field(const void* rec, const column_def& column, size_t index = 0) {
    T value;
    std::memcpy(&value, static_cast<const char*>(rec) + column.offset + index * sizeof(T),
                sizeof(T));
    return value;
}

template <class T>
void set_field(void* rec, const column_def& column, T value, size_t index = 0) {
    // Writes with memcpy for the same alignment reason; the caller must keep offset + (index + 1)
    // * sizeof(T) within the record.
    std::memcpy(static_cast<char*>(rec) + column.offset + index * sizeof(T), &value, sizeof(T));
}

// Small integer arrays are kept as a JSON array text, e.g. "[15,0,0,4294967295]".
std::string encode_array(const void* rec, const column_def& column) {
    // Each element takes 4 bytes, so a 16-byte field gives 4 numbers. U32 elements print unsigned,
    // so 0xFFFFFFFF is stored as 4294967295 and not as -1.
    std::string out = "[";
    char number[24];
    for (size_t i = 0; i < column.size / 4; ++i) {
        if (column.kind == field_kind::U32_ARRAY) {
            std::snprintf(number, sizeof number, "%" PRIu32, field<uint32_t>(rec, column, i));
        } else {
            std::snprintf(number, sizeof number, "%" PRId32, field<int32_t>(rec, column, i));
        }
        if (i)
            out += ',';
        out += number;
    }
    return out + "]";
}

// Parsing stops at the first missing number or comma. Elements it does not reach keep their
// earlier value, which is 0 after load_row's memset. Extra numbers past size/4 are ignored. Text
// not starting with '[', or NULL, leaves the whole field as it was.
void decode_array(const char* text, void* rec, const column_def& column) {
    if (!text || *text != '[')
        return;
    const char* p = text + 1;
    for (size_t i = 0; i < column.size / 4; ++i) {
        char* end = nullptr;
        long long value = std::strtoll(p, &end, 10);
        if (end == p)
            return;
        if (column.kind == field_kind::U32_ARRAY) {
            // The cast wraps, so text holding -1 for a U32 element loads as 4294967295.
            set_field(rec, column, static_cast<uint32_t>(value), i);
        } else {
            set_field(rec, column, static_cast<int32_t>(value), i);
        }
        p = end;
        while (*p == ' ') ++p;
        if (*p != ',')
            return;
        ++p;
    }
}

// Returns the SQLite code of the bind. It returns SQLITE_MISUSE only for a kind outside the
// switch.
int bind_column(sqlite3_stmt* stmt, int index, const void* rec, const column_def& column) {
    switch (column.kind) {
        case field_kind::I32:
            return sqlite3_bind_int64(stmt, index, field<int32_t>(rec, column));
        case field_kind::U32:
            // U32 is bound as a 64-bit integer so values above 2147483647 stay positive in the
            // table.
            return sqlite3_bind_int64(stmt, index, field<uint32_t>(rec, column));
        case field_kind::I64:
            return sqlite3_bind_int64(stmt, index, field<int64_t>(rec, column));
        case field_kind::U64:
            // Values above INT64_MAX are stored as negative numbers. load_column's cast back to
            // uint64_t restores the same bits.
            return sqlite3_bind_int64(stmt, index,
                                      static_cast<int64_t>(field<uint64_t>(rec, column)));
        case field_kind::I32_ARRAY:
        case field_kind::U32_ARRAY: {
            std::string text = encode_array(rec, column);
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because text is
            // destroyed when this case ends.
            return sqlite3_bind_text(stmt, index, text.c_str(), static_cast<int>(text.size()),
                                     SQLITE_TRANSIENT);
        }
        case field_kind::TEXT: {
            // At most size-1 characters, so that the stored text always fits back with its NUL.
            const char* text = static_cast<const char*>(rec) + column.offset;
            size_t length = strnlen(text, column.size - 1);
            return sqlite3_bind_text(stmt, index, text, static_cast<int>(length), SQLITE_TRANSIENT);
        }
    }
    return SQLITE_MISUSE;
}

// Does not write a terminating NUL for TEXT. It relies on the record being zeroed first, as
// load_row does. A NULL cell reads as 0 for integers and leaves text and array fields untouched.
void load_column(sqlite3_stmt* stmt, int index, void* rec, const column_def& column) {
    switch (column.kind) {
        case field_kind::I32:
            return set_field(rec, column, static_cast<int32_t>(sqlite3_column_int64(stmt, index)));
        case field_kind::U32:
            return set_field(rec, column, static_cast<uint32_t>(sqlite3_column_int64(stmt, index)));
        case field_kind::I64:
            return set_field(rec, column, static_cast<int64_t>(sqlite3_column_int64(stmt, index)));
        case field_kind::U64:
            return set_field(rec, column, static_cast<uint64_t>(sqlite3_column_int64(stmt, index)));
        case field_kind::I32_ARRAY:
        case field_kind::U32_ARRAY:
            return decode_array(reinterpret_cast<const char*>(sqlite3_column_text(stmt, index)),
                                rec, column);
        case field_kind::TEXT: {
            const unsigned char* text = sqlite3_column_text(stmt, index);
            // The byte count is read after sqlite3_column_text, so it measures the text form just
            // produced.
            size_t length = static_cast<size_t>(sqlite3_column_bytes(stmt, index));
            if (!text)
                return;
            // Longer stored text is cut to size-1 bytes so that the zeroed last byte stays as the
            // terminator.
            if (length > column.size - 1)
                length = column.size - 1;
            std::memcpy(static_cast<char*>(rec) + column.offset, text, length);
            return;
        }
    }
}

// The key values go into the record fields that carry the key's name.
void set_key_fields(const table_def& table, const row_key& key, void* rec) {
    // Only I32 fields named after a key are filled. A key without a matching field, or with a
    // field of another kind, is left at whatever the record holds.
    for (int k = 0; k < table.key_count; ++k) {
        const column_def* column = find_column(table, table.keys[k].name);
        if (column && column->kind == field_kind::I32)
            set_field(rec, *column, int32_t{key[k]});
    }
}

// For keys id and value columns a and b this builds: INSERT INTO "t" ("id", "a", "b") VALUES (?,
// ?, ?) ON CONFLICT ("id") DO UPDATE SET "a" = excluded."a", "b" = excluded."b". A key-only table
// gets DO NOTHING, since UPDATE SET needs at least one assignment.
std::string upsert_sql(const table_def& table) {
    std::string columns = key_list(table);
    std::string values;
    std::string updates;
    for (int k = 0; k < table.key_count; ++k) values += k ? ", ?" : "?";
    for_each_value_column(table, [&](const column_def& column) {
        columns += ", " + quoted(column.name);
        values += ", ?";
        if (!updates.empty())
            updates += ", ";
        updates += quoted(column.name) + " = excluded." + quoted(column.name);
    });
    std::string sql = "INSERT INTO " + quoted(table.name) + " (" + columns + ") VALUES (" + values +
                      ") ON CONFLICT (" + key_list(table) + ") DO ";
    return sql + (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
}

// Each key part must lie in [0, limit). With a limit of 32, key 32 is refused before any SQL runs.
bool key_in_range(const table_def& table, const row_key& key) {
    for (int k = 0; k < table.key_count; ++k) {
        if (key[k] < 0 || key[k] >= table.keys[k].limit)
            return false;
    }
    return true;
}

int bind_key(sqlite3_stmt* stmt, const table_def& table, const row_key& key) {
    for (int k = 0; k < table.key_count; ++k) {
        // Key placeholders come first in every statement built here, so key part k goes to slot k
        // + 1.
        int rc = sqlite3_bind_int(stmt, k + 1, key[k]);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

}  // namespace

// Embedded double quotes are doubled, so a"b becomes "a""b". Any name is then read as a single
// identifier.
std::string quoted(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// Key columns come first and value columns follow in record order, the layout that load_row reads
// back by position.
std::string select_sql(const table_def& table, std::string_view tail) {
    std::string sql = "SELECT " + key_list(table);
    for_each_value_column(table,
                          [&](const column_def& column) { sql += ", " + quoted(column.name); });
    sql += " FROM " + quoted(table.name);
    if (!tail.empty())
        sql += " " + std::string(tail);
    return sql;
}

// Gives e.g. WHERE "id" = ? AND "slot" = ?. Its placeholders take slots 1..key_count, matching
// bind_key.
std::string key_where(const table_def& table) {
    std::string where = "WHERE ";
    for (int k = 0; k < table.key_count; ++k) {
        if (k)
            where += " AND ";
        where += quoted(table.keys[k].name) + " = ?";
    }
    return where;
}

// The memset gives every field not loaded, and the final byte of each text field, a zero value.
void load_row(sqlite3_stmt* stmt, const table_def& table, void* rec) {
    std::memset(rec, 0, table.record_size);
    row_key key{};
    for (int k = 0; k < table.key_count; ++k) key[k] = sqlite3_column_int(stmt, k);
    set_key_fields(table, key, rec);
    int index = table.key_count;
    for_each_value_column(
        table, [&](const column_def& column) { load_column(stmt, index++, rec, column); });
}

// Returns 1 when the row exists and -1 on a prepare, bind or step failure. A missing row returns 0
// with a zeroed record that carries only the key fields.
int read_row(connection& conn, const table_def& table, const row_key& key, void* rec) {
    statement stmt(conn, select_sql(table, key_where(table)));
    if (!stmt.ok() || bind_key(stmt.get(), table, key) != SQLITE_OK)
        return -1;
    int rc = stmt.step();
    if (rc == SQLITE_ROW) {
        load_row(stmt.get(), table, rec);
        return 1;
    }
    if (rc != SQLITE_DONE)
        return -1;
    std::memset(rec, 0, table.record_size);
    set_key_fields(table, key, rec);
    return 0;
}

// An out-of-range key is refused with -1 before the SQL is built. Value bindings start after the
// key slots.
int write_row(connection& conn, const table_def& table, const row_key& key, const void* rec) {
    if (!key_in_range(table, key))
        return -1;
    statement stmt(conn, upsert_sql(table));
    if (!stmt.ok() || bind_key(stmt.get(), table, key) != SQLITE_OK)
        return -1;
    int index = table.key_count + 1;
    int rc = SQLITE_OK;
    for_each_value_column(table, [&](const column_def& column) {
        // After the first failed bind the remaining columns are skipped, while index stops
        // advancing.
        if (rc == SQLITE_OK)
            rc = bind_column(stmt.get(), index++, rec, column);
    });
    if (rc != SQLITE_OK)
        return -1;
    return stmt.run();
}

// base is taken by value and overwritten at key_index for each set bit. For example, mask 0b101
// writes rec to channels 0 and 2 with the other key parts unchanged. The first failing write ends
// the loop with -1.
int copy_row(connection& conn, const table_def& table, row_key base, int key_index, const void* rec,
             uint64_t mask) {
    if (key_index < 0 || key_index >= table.key_count)
        return -1;
    // Bits past the key's last value name no row: they are skipped.
    for (int channel = 0; channel < 64 && channel < table.keys[key_index].limit; ++channel) {
        if (!(mask & (uint64_t{1} << channel)))
            continue;
        base[key_index] = channel;
        if (write_row(conn, table, base, rec) != 0)
            return -1;
    }
    return 0;
}

// Only single-key tables are accepted. out must have room for max records laid out record_size
// apart. On a step error, count is reset to 0 even when rows were already copied.
int read_all_rows(connection& conn, const table_def& table, void* out, int max, int* count) {
    *count = 0;
    if (table.key_count != 1)
        return -1;
    std::string key = quoted(table.keys[0].name);
    statement stmt(
        conn, select_sql(table, "WHERE " + key + " BETWEEN 0 AND ? ORDER BY " + key + " LIMIT ?"));
    if (!stmt.ok())
        return -1;
    // Rows whose key lies outside [0, limit) are filtered out by the query itself.
    sqlite3_bind_int(stmt.get(), 1, table.keys[0].limit - 1);
    sqlite3_bind_int(stmt.get(), 2, max);
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        load_row(stmt.get(), table, static_cast<char*>(out) + *count * table.record_size);
        ++*count;
    }
    if (rc == SQLITE_DONE)
        return 0;
    *count = 0;
    return -1;
}

// Inserts a row holding only its key, so the other columns take the table's column defaults. An
// existing row is left as it is.
int ensure_row(connection& conn, const table_def& table, const row_key& key) {
    if (!key_in_range(table, key))
        return -1;
    std::string values;
    for (int k = 0; k < table.key_count; ++k) values += k ? ", ?" : "?";
    statement stmt(conn, "INSERT INTO " + quoted(table.name) + " (" + key_list(table) +
                             ") VALUES (" + values + ") ON CONFLICT DO NOTHING");
    if (!stmt.ok() || bind_key(stmt.get(), table, key) != SQLITE_OK)
        return -1;
    return stmt.run();
}

}  // namespace qvdb
