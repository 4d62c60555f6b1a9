// The user table (slots 0..99) and the factory user list.
#include <cstring>

#include "platform/qvdb/qvdb_engine.h"
#include "platform/qvdb/qvdb_tables.h"

using qvdb::connection;
using qvdb::kOemUserTable;
using qvdb::kUserTable;
using qvdb::statement;

namespace {

bool valid_slot(int id) {
    return id >= 0 && id < kMaxUsers;
}

// The lowest slot that is not an enabled user, or -1 when all are taken.
int lowest_free_slot(connection& conn) {
    statement stmt(conn,
                   "SELECT id FROM user WHERE enable <> 0 AND id BETWEEN 0 AND 99 ORDER BY id");
    if (!stmt.ok())
        return -1;
    int candidate = 0;
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW && sqlite3_column_int(stmt.get(), 0) == candidate) {
        ++candidate;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return -1;
    return valid_slot(candidate) ? candidate : -1;
}

}  // namespace

int read_user(const char* db, user_record* u) {
    if (!u)
        return -1;
    int id = u->id;
    if (!valid_slot(id))
        return -1;
    int rc = qvdb::run_read(db, qvdb::config_schema(), [&](connection& conn) {
        return qvdb::read_row(conn, kUserTable, {id, 0}, u) < 0 ? -1 : 0;
    });
    if (rc != 0) {
        std::memset(u, 0, sizeof *u);
        u->id = id;
    }
    return rc;
}

int read_user_by_name(const char* db, user_record* u, const char* name) {
    if (!u || !name)
        return -1;
    user_record found{};
    int rc = qvdb::run_read(db, qvdb::config_schema(), [&](connection& conn) {
        statement stmt(conn, qvdb::select_sql(kUserTable,
                                              "WHERE enable <> 0 AND name = ? AND id BETWEEN 0 "
                                              "AND 99 ORDER BY id LIMIT 1"));
        if (!stmt.ok())
            return -1;
        sqlite3_bind_text(stmt.get(), 1, name, -1, SQLITE_STATIC);
        if (stmt.step() != SQLITE_ROW)
            return -1;
        qvdb::load_row(stmt.get(), kUserTable, &found);
        return 0;
    });
    if (rc == 0)
        *u = found;
    return rc;
}

int read_users(const char* db, user_record* users, int* count) {
    if (!users || !count)
        return -1;
    *count = 0;
    return qvdb::run_read(db, qvdb::config_schema(), [&](connection& conn) {
        return qvdb::read_all_rows(conn, kUserTable, users, kMaxUsers, count);
    });
}

int read_user_count(const char* db) {
    int count = -1;
    int rc = qvdb::run_read(db, qvdb::config_schema(), [&](connection& conn) {
        statement stmt(conn, "SELECT count(*) FROM user WHERE enable <> 0 AND id BETWEEN 0 AND 99");
        if (!stmt.ok() || stmt.step() != SQLITE_ROW)
            return -1;
        count = sqlite3_column_int(stmt.get(), 0);
        return 0;
    });
    return rc == 0 ? count : -1;
}

int add_user(const char* db, user_record* u) {
    if (!u)
        return -1;
    int slot = -1;
    int rc = qvdb::run_write(db, qvdb::config_schema(), [&](connection& conn) {
        slot = lowest_free_slot(conn);
        if (slot < 0)
            return -1;
        return qvdb::write_row(conn, kUserTable, {slot, 0}, u);
    });
    if (rc == 0)
        u->id = slot;
    return rc;
}

int write_user(const char* db, const user_record* u) {
    if (!u || !valid_slot(u->id))
        return -1;
    return qvdb::run_write(db, qvdb::config_schema(), [&](connection& conn) {
        return qvdb::write_row(conn, kUserTable, {u->id, 0}, u);
    });
}

int read_users_oem(const char* db, oem_user_record* users, int* count) {
    if (!users || !count)
        return -1;
    *count = 0;
    return qvdb::run_read(db, qvdb::oem_schema(), [&](connection& conn) {
        return qvdb::read_all_rows(conn, kOemUserTable, users, kMaxUsers, count);
    });
}

int write_user_oem(const char* db, const oem_user_record* u) {
    if (!u || !valid_slot(u->id))
        return -1;
    return qvdb::run_write(db, qvdb::oem_schema(), [&](connection& conn) {
        return qvdb::write_row(conn, kOemUserTable, {u->id, 0}, u);
    });
}
