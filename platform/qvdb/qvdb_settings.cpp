// Settings records: the time settings (one row) and per-channel records with their copy to a
// channel mask.
#include <cstring>

#include "platform/qvdb/qvdb_engine.h"
#include "platform/qvdb/qvdb_tables.h"

using qvdb::connection;

namespace {

// Channels run from 0 to kMaxChannels - 1.
bool valid_channel(int chnid) {
    return chnid >= 0 && chnid < kMaxChannels;
}

bool is_integer_kind(qvdb::field_kind kind) {
    return kind == qvdb::field_kind::I32 || kind == qvdb::field_kind::U32 ||
           kind == qvdb::field_kind::I64 || kind == qvdb::field_kind::U64;
}

}  // namespace

// Succeeds only when the time row exists. Any failure, including a missing row, leaves *t zeroed.
int read_time(const char* db, time_record* t) {
    if (!t)
        return -1;
    int rc = qvdb::run_read(db, qvdb::config_schema(), [&](connection& conn) {
        return qvdb::read_row(conn, qvdb::kTimeTable, {0, 0}, t) == 1 ? 0 : -1;
    });
    if (rc != 0)
        std::memset(t, 0, sizeof *t);
    return rc;
}

int write_time(const char* db, const time_record* t) {
    if (!t)
        return -1;
    return qvdb::run_write(db, qvdb::config_schema(), [&](connection& conn) {
        return qvdb::write_row(conn, qvdb::kTimeTable, {0, 0}, t);
    });
}

// A missing row is not an error: read_row yields a zeroed record keyed by chnid, and the call
// returns 0. id is set even for a refused channel.
int read_snapshot(const char* db, snapshot_record* rec, int chnid) {
    if (!rec)
        return -1;
    std::memset(rec, 0, sizeof *rec);
    rec->id = chnid;
    if (!valid_channel(chnid))
        return -1;
    int rc = qvdb::run_read(db, qvdb::config_schema(), [&](connection& conn) {
        return qvdb::read_row(conn, qvdb::kSnapshotTable, {chnid, 0}, rec) < 0 ? -1 : 0;
    });
    if (rc != 0) {
        std::memset(rec, 0, sizeof *rec);
        rec->id = chnid;
    }
    return rc;
}

int write_snapshot(const char* db, const snapshot_record* rec) {
    if (!rec || !valid_channel(rec->id))
        return -1;
    return qvdb::run_write(db, qvdb::config_schema(), [&](connection& conn) {
        return qvdb::write_row(conn, qvdb::kSnapshotTable, {rec->id, 0}, rec);
    });
}

// Key part 0 comes from each set mask bit, not from rec->id, so every copy carries its own channel
// number.
int copy_snapshots(const char* db, const snapshot_record* rec, uint64_t mask) {
    if (!rec)
        return -1;
    return qvdb::run_write(db, qvdb::config_schema(), [&](connection& conn) {
        return qvdb::copy_row(conn, qvdb::kSnapshotTable, {0, 0}, 0, rec, mask);
    });
}

// The table must have exactly one key, named key_column. The column must be an integer column and
// not that key. Only then are the declared names quoted into the SQL.
int copy_table_column_int(const char* db, const char* table, const char* column, int value,
                          uint64_t mask, const char* key_column) {
    if (!table || !column || !key_column)
        return -1;
    // Only names this library declares reach the SQL text.
    const qvdb::table_def* def = qvdb::find_table(qvdb::config_schema(), table);
    if (!def || def->key_count != 1 || std::strcmp(def->keys[0].name, key_column) != 0)
        return -1;
    const qvdb::column_def* col = qvdb::find_column(*def, column);
    if (!col || !is_integer_kind(col->kind) || std::strcmp(column, key_column) == 0)
        return -1;
    std::string update = "UPDATE " + qvdb::quoted(def->name) + " SET " + qvdb::quoted(col->name) +
                         " = ? " + qvdb::key_where(*def);
    return qvdb::run_write(db, qvdb::config_schema(), [&](connection& conn) {
        // Bits at or past 64, or at or past the key's limit, name no channel and are skipped.
        for (int channel = 0; channel < 64 && channel < def->keys[0].limit; ++channel) {
            if (!(mask & (uint64_t{1} << channel)))
                continue;
            // The row is created first so that the UPDATE always finds a row to change.
            if (qvdb::ensure_row(conn, *def, {channel, 0}) != 0)
                return -1;
            qvdb::statement stmt(conn, update);
            if (!stmt.ok())
                return -1;
            sqlite3_bind_int(stmt.get(), 1, value);
            sqlite3_bind_int(stmt.get(), 2, channel);
            if (stmt.run() != 0)
                return -1;
        }
        return 0;
    });
}
