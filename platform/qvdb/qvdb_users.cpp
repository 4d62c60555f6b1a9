// The user table (slots 0..99) and the factory user list.
#include <cstring>

#include "platform/qvdb/qvdb_engine.h"

using qvdb::connection;
using qvdb::kOemUser;
using qvdb::kUser;
using qvdb::statement;

namespace {

// Enabled users, lowest id first; the name test is added where needed.
constexpr const char* kEnabledUsers =
    "SELECT id FROM rec WHERE kind = 'user' AND sub = 0 AND id BETWEEN 0 AND 99 "
    "AND body ->> '$.enable' <> 0";

// Shared by every entry point that takes a slot number, so an out-of-range id is refused before
// the database is opened.
bool valid_slot(int id) {
    return id >= 0 && id < kMaxUsers;
}

// The lowest slot that is not an enabled user, or -1 when all are taken.
int lowest_free_slot(connection& conn) {
    // Walks the enabled ids in ascending order while each equals the next expected slot, so the
    // first gap is the answer. Example: enabled ids 0, 1, 3 stop the walk at candidate 2. Slots of
    // disabled users count as free.
    statement stmt(conn, std::string(kEnabledUsers) + " ORDER BY id");
    if (!stmt.ok())
        return -1;
    int candidate = 0;
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW && sqlite3_column_int(stmt.get(), 0) == candidate) {
        ++candidate;
    }
    // A walk that stops at a gap ends on SQLITE_ROW, and that is not an error.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return -1;
    // When every slot up to kMaxUsers is enabled, candidate reaches kMaxUsers and the table is
    // full.
    return valid_slot(candidate) ? candidate : -1;
}

// The lowest id of an enabled user named exactly `name`: 1 found, 0 none, -1 failure.
int find_user_named(connection& conn, const char* name, int* id) {
    statement stmt(conn,
                   std::string(kEnabledUsers) + " AND body ->> '$.name' = ? ORDER BY id LIMIT 1");
    if (!stmt.ok())
        return -1;
    // The name is bound with length -1, so it must end with a NUL. SQLite does not copy it
    // (SQLITE_STATIC).
    sqlite3_bind_text(stmt.get(), 1, name, -1, SQLITE_STATIC);
    int rc = stmt.step();
    if (rc == SQLITE_ROW) {
        *id = sqlite3_column_int(stmt.get(), 0);
        return 1;
    }
    return rc == SQLITE_DONE ? 0 : -1;
}

// 1 when an enabled user other than own_id (-1: anyone) is named `name`, 0 when none is, -1 on
// failure.
int name_taken(connection& conn, const char* name, int own_id) {
    int id = -1;
    int named = find_user_named(conn, name, &id);
    // own_id -1 can never equal a valid slot id, so with -1 any enabled user holding the name
    // counts.
    return named == 1 && id == own_id ? 0 : named;
}

// The caller's write transaction runs both the slot search and the save, so the slot cannot be
// taken by someone else between them.
int store_in_free_slot(connection& conn, user_record* u, int* slot) {
    *slot = lowest_free_slot(conn);
    if (*slot < 0)
        return -1;
    return qvdb::save_record(conn, kUser, kUser.name, {*slot, 0}, u);
}

}  // namespace

int read_user(const char* db, user_record* u) {
    if (!u)
        return -1;
    // The slot to read comes from the caller's u->id. The read then overwrites all of *u.
    int id = u->id;
    if (!valid_slot(id))
        return -1;
    return qvdb::status(qvdb::get(db, kUser, nullptr, {id, 0}, u));
}

int read_user_by_name(const char* db, user_record* u, const char* name) {
    if (!u || !name)
        return -1;
    user_record found{};
    // The result is built in a local copy, so *u stays unchanged when no enabled user has the name
    // or the read fails.
    int rc = qvdb::run_read(db, qvdb::file_of(qvdb::file_kind::config), [&](connection& conn) {
        int id = -1;
        if (find_user_named(conn, name, &id) != 1)
            return -1;
        return qvdb::load_record(conn, kUser, kUser.name, {id, 0}, &found) == 1 ? 0 : -1;
    });
    if (rc == 0)
        *u = found;
    return rc;
}

int read_users(const char* db, user_record* users, int* count) {
    return qvdb::get_all(db, kUser, nullptr, 0, users, kMaxUsers, count);
}

int read_user_count(const char* db) {
    int count = -1;
    int rc = qvdb::run_read(db, qvdb::file_of(qvdb::file_kind::config), [&](connection& conn) {
        statement stmt(conn, "SELECT count(*) FROM (" + std::string(kEnabledUsers) + ")");
        if (!stmt.ok() || stmt.step() != SQLITE_ROW)
            return -1;
        count = sqlite3_column_int(stmt.get(), 0);
        return 0;
    });
    return rc == 0 ? count : -1;
}

// u->id receives the chosen slot only after the write has succeeded.
int add_user(const char* db, user_record* u) {
    if (!u)
        return -1;
    int slot = -1;
    int rc = qvdb::run_write(db, qvdb::file_of(qvdb::file_kind::config),
                             [&](connection& conn) { return store_in_free_slot(conn, u, &slot); });
    if (rc == 0)
        u->id = slot;
    return rc;
}

add_user_result add_user_if_new(const char* db, user_record* u, const char* also_taken) {
    if (!u)
        return kUserFailed;
    add_user_result result = kUserFailed;
    int slot = -1;
    // Nothing is written for a used name or a full table: the work reports success so that the
    // (empty) transaction commits, and the result tells which case it was.
    int rc = qvdb::run_write(db, qvdb::file_of(qvdb::file_kind::config), [&](connection& conn) {
        // also_taken is only checked when u->name itself is free. Either name held by any enabled
        // user stops the add.
        int named = name_taken(conn, u->name, -1);
        if (named == 0 && also_taken)
            named = name_taken(conn, also_taken, -1);
        if (named < 0)
            return -1;
        if (named == 1) {
            result = kUserNameUsed;
            return 0;
        }
        // The same slot search runs again inside store_in_free_slot, within the same transaction,
        // so it gives the same answer.
        if (lowest_free_slot(conn) < 0) {
            result = kUserTableFull;
            return 0;
        }
        result = kUserAdded;
        return store_in_free_slot(conn, u, &slot);
    });
    if (rc != 0)
        return kUserFailed;
    if (result == kUserAdded)
        u->id = slot;
    return result;
}

int write_user(const char* db, const user_record* u) {
    if (!u || !valid_slot(u->id))
        return -1;
    return qvdb::put(db, kUser, nullptr, {u->id, 0}, u);
}

int update_user(const char* db, int id, const char* name,
                const std::function<bool(user_record&)>& change) {
    if (!valid_slot(id))
        return -1;
    int result = -1;
    int rc = qvdb::run_write(db, qvdb::file_of(qvdb::file_kind::config), [&](connection& conn) {
        // Reset at the start of each run of the work, so a run that is repeated does not see a
        // result left over from an earlier one.
        result = -1;
        // A null name skips the check. The user's own slot does not count as a clash with its own
        // name.
        int named = name ? name_taken(conn, name, id) : 0;
        if (named != 0) {
            result = kUserNameUsed;
            // A used name commits an empty transaction and reports kUserNameUsed. Only a failed
            // query turns the whole call into -1.
            return named < 0 ? -1 : 0;
        }
        user_record u;
        // A slot that was never written loads factory values, so change() edits those.
        if (qvdb::load_record(conn, kUser, kUser.name, {id, 0}, &u) < 0)
            return -1;
        result = 0;
        if (!change(u))
            return 0;
        // The id is restored after change(), so the record cannot be moved to another slot.
        u.id = id;
        return qvdb::save_record(conn, kUser, kUser.name, {id, 0}, &u);
    });
    // On success the result is 0, whether or not anything was written, or kUserNameUsed.
    return rc == 0 ? result : -1;
}

int read_users_oem(const char* db, oem_user_record* users, int* count) {
    return qvdb::get_all(db, kOemUser, nullptr, 0, users, kMaxUsers, count);
}

int write_user_oem(const char* db, const oem_user_record* u) {
    if (!u || !valid_slot(u->id))
        return -1;
    return qvdb::put(db, kOemUser, nullptr, {u->id, 0}, u);
}
