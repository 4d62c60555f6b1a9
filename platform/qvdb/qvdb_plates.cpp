// The number-plate lists of "/mnt/nand/app/anpr.db": the list type of each plate, by plate.
// Plates and types are stored cut to their fields (63 and 15 characters). Every change is one
// transaction: a batch (an import, a delete of many, an edit of many) is stored whole or not at
// all, and an edit never removes a plate without storing its replacement.
#include <cstring>
#include <string>

#include "platform/qvdb/qvdb_engine.h"

using qvdb::connection;
using qvdb::statement;

namespace {

const qvdb::file_def& plates() {
    return qvdb::file_of(qvdb::file_kind::plates);
}

// Stops at the first NUL or after size - 1 characters, whichever comes first, so a field that
// fills its array without a NUL is still read safely. For example, a 16-byte type holding 17
// letters keeps 15.
std::string cut(const char* text, size_t size) {
    return std::string(text, strnlen(text, size - 1));
}

// Upserts the entry: a plate already stored has its type replaced, so writing the same plate twice
// leaves one row.
int store_entry(connection& conn, const anpr_list_entry& entry) {
    statement stmt(conn,
                   "INSERT INTO plate (plate, type) VALUES (?, ?) "
                   "ON CONFLICT (plate) DO UPDATE SET type = excluded.type");
    if (!stmt.ok())
        return -1;
    // Both values are bound with SQLITE_STATIC, so these strings must outlive run(); as locals,
    // they do.
    std::string plate = cut(entry.plate, sizeof entry.plate);
    std::string type = cut(entry.type, sizeof entry.type);
    sqlite3_bind_text(stmt.get(), 1, plate.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt.get(), 2, type.c_str(), -1, SQLITE_STATIC);
    return stmt.run();
}

int remove_entry(connection& conn, const anpr_list_entry& entry) {
    statement stmt(conn, "DELETE FROM plate WHERE plate = ?");
    if (!stmt.ok())
        return -1;
    std::string plate = cut(entry.plate, sizeof entry.plate);
    sqlite3_bind_text(stmt.get(), 1, plate.c_str(), -1, SQLITE_STATIC);
    return stmt.run();
}

// The edit's old plate removed (unless it is the new one), its entry stored.
int edit_entry(connection& conn, const anpr_list_edit& edit) {
    // Only the plate of this zeroed entry matters, because remove_entry reads nothing else.
    anpr_list_entry old{};
    std::memcpy(old.plate, edit.old_plate, sizeof old.plate);
    // Plates are compared in their stored, cut form. An edit that keeps its plate therefore only
    // updates the type, and an edit onto a plate that already exists replaces that plate's type.
    if (cut(old.plate, sizeof old.plate) != cut(edit.entry.plate, sizeof edit.entry.plate) &&
        remove_entry(conn, old) != 0)
        return -1;
    return store_entry(conn, edit.entry);
}

// The text of a column of the current row ("" for NULL).
const char* column_text(statement& stmt, int index) {
    const unsigned char* text = sqlite3_column_text(stmt.get(), index);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// snprintf cuts the column text to each field and terminates it.
void fill_entry(statement& stmt, anpr_list_entry& entry) {
    std::snprintf(entry.plate, sizeof entry.plate, "%s", column_text(stmt, 0));
    std::snprintf(entry.type, sizeof entry.type, "%s", column_text(stmt, 1));
}

// Every entry goes through each() inside one run_write, and the first nonzero result makes the
// callback return -1. A null list or a negative count fails, and a count of 0 succeeds and changes
// nothing.
template <class Entry, class Each>
int for_each_entry(const char* db, const Entry* entries, int count, Each each) {
    if (!entries || count < 0)
        return -1;
    return qvdb::run_write(db, plates(), [&](connection& conn) {
        for (int i = 0; i < count; ++i) {
            if (each(conn, entries[i]) != 0)
                return -1;
        }
        return 0;
    });
}

}  // namespace

// Writing and updating are the same upsert: a new plate is added and a known plate gets the new
// type.
int write_anpr_list(const char* db, const anpr_list_entry* entry) {
    return for_each_entry(db, entry, 1, store_entry);
}

int update_anpr_list(const char* db, const anpr_list_entry* entry) {
    return for_each_entry(db, entry, 1, store_entry);
}

int write_anpr_list_replace_batch(const char* db, const anpr_list_entry* entries, int count) {
    return for_each_entry(db, entries, count, store_entry);
}

int delete_anpr_list(const char* db, const anpr_list_entry* entry) {
    return for_each_entry(db, entry, 1, remove_entry);
}

int delete_anpr_lists(const char* db, const anpr_list_entry* entries, int count) {
    return for_each_entry(db, entries, count, remove_entry);
}

// The entry is cleared first, so a plate that is not found returns 0 with an empty entry; callers
// tell the two cases apart by entry->plate[0].
int read_anpr_list_plate(const char* db, anpr_list_entry* entry, const char* plate) {
    if (!entry || !plate)
        return -1;
    *entry = anpr_list_entry{};
    return qvdb::run_read(db, plates(), [&](connection& conn) {
        statement stmt(conn, "SELECT plate, type FROM plate WHERE plate = ?");
        if (!stmt.ok())
            return -1;
        // The lookup key is cut like stored plates, so an over-long plate still finds its stored
        // form.
        std::string key = cut(plate, sizeof entry->plate);
        sqlite3_bind_text(stmt.get(), 1, key.c_str(), -1, SQLITE_STATIC);
        int rc = stmt.step();
        if (rc == SQLITE_DONE)
            return 0;
        if (rc != SQLITE_ROW)
            return -1;
        fill_entry(stmt, *entry);
        return 0;
    });
}

int edit_anpr_lists(const char* db, const anpr_list_edit* edits, int count) {
    return for_each_entry(db, edits, count, edit_entry);
}

// Rows come in plate-text order, skipping first rows and taking at most count. Near the end fewer
// rows come back, and the return is the number filled; a count of 0 reads nothing and returns 0.
int read_anpr_list_page(const char* db, anpr_list_entry* entries, int first, int count) {
    if (!entries || first < 0 || count < 0)
        return -1;
    return qvdb::run_read(db, plates(), [&](connection& conn) {
        statement stmt(conn, "SELECT plate, type FROM plate ORDER BY plate LIMIT ? OFFSET ?");
        if (!stmt.ok())
            return -1;
        sqlite3_bind_int(stmt.get(), 1, count);
        sqlite3_bind_int(stmt.get(), 2, first);
        int read = 0;
        int rc = SQLITE_DONE;
        while (read < count && (rc = stmt.step()) == SQLITE_ROW) {
            entries[read] = anpr_list_entry{};
            fill_entry(stmt, entries[read++]);
        }
        // A step error after some rows returns -1 with the entries read so far already filled.
        return read == count || rc == SQLITE_DONE ? read : -1;
    });
}

// Returns the number of plates, or -1 when the query fails.
int read_anpr_list_count(const char* db) {
    return qvdb::run_read(db, plates(), [&](connection& conn) {
        statement stmt(conn, "SELECT count(*) FROM plate");
        if (!stmt.ok() || stmt.step() != SQLITE_ROW)
            return -1;
        return sqlite3_column_int(stmt.get(), 0);
    });
}
