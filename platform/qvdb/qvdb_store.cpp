// Stored records: one row (kind, id, sub) -> body per record, read and written through the
// record's kind. A read starts from the kind's factory values and lays the stored body over
// them, so a field missing from an older body reads its factory value.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/qvdb/qvdb_engine.h"

namespace qvdb {

namespace {

// Bound through bind_key, whose three parameters fill ?1 (kind name), ?2 (id) and ?3 (sub) in that
// order.
constexpr const char* kSelectBody = "SELECT body FROM rec WHERE kind = ?1 AND id = ?2 AND sub = ?3";
// Saving a key that already has a row replaces its body instead of adding a second row. SQLite
// accepts this ON CONFLICT target only when rec has a unique constraint on (kind, id, sub).
constexpr const char* kUpsertBody =
    "INSERT INTO rec (kind, id, sub, body) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (kind, id, sub) DO UPDATE SET body = excluded.body";
constexpr const char* kDeleteBody = "DELETE FROM rec WHERE kind = ?1 AND id = ?2 AND sub = ?3";
// The rows come back in ascending id order. load_range depends on this: a stored_only listing
// fills slots in row order, and it can stop at the first row past max.
constexpr const char* kSelectRange =
    "SELECT id, body FROM rec WHERE kind = ?1 AND id BETWEEN ?2 AND ?3 AND sub = ?4 ORDER BY id";

// SQLITE_STATIC means SQLite does not copy the name. The string must stay alive and unchanged
// until the statement has been stepped.
void bind_key(sqlite3_stmt* stmt, const std::string& name, key k) {
    sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_int(stmt, 2, k.id);
    sqlite3_bind_int(stmt, 3, k.sub);
}

// Returns the fallback when there is no field name, the layout has no such field, or the field is
// not a single I32. memcpy reads the value without needing the record to be aligned for int32_t.
int32_t int_field(const layout_def& layout, const char* name, const void* record, int fallback) {
    const field_def* field = name ? find_field(layout, name) : nullptr;
    if (!field || field->kind != field_kind::I32 || field->count != 1)
        return fallback;
    int32_t value;
    std::memcpy(&value, static_cast<const char*>(record) + field->offset, sizeof value);
    return value;
}

// Under the same conditions that make int_field fall back, this does nothing, so a kind without an
// id or sub field is left untouched.
void set_int_field(const layout_def& layout, const char* name, void* record, int32_t value) {
    const field_def* field = name ? find_field(layout, name) : nullptr;
    if (field && field->kind == field_kind::I32 && field->count == 1)
        std::memcpy(static_cast<char*>(record) + field->offset, &value, sizeof value);
}

// Stamps the key into the record's id and sub fields, so the record carries its own key whatever
// the factory values or the stored body said.
void set_key_fields(const kind_def& kind, key k, void* record) {
    set_int_field(*kind.layout, kind.id_field, record, k.id);
    set_int_field(*kind.layout, kind.sub_field, record, k.sub);
}

// A failed read leaves zeros and the key.
void failed_record(const kind_def& kind, key k, void* record) {
    std::memset(record, 0, kind.layout->size);
    set_key_fields(kind, k, record);
}

// The record a kind's factory JSON text gives, made once per process. Kinds without factory
// text (most of them, schedules among them) start from zeros and need no copy of their own.
const std::vector<unsigned char>& factory_bytes(const kind_def& kind) {
    // The map is allocated and never freed. std::map nodes do not move when later kinds are
    // inserted. Together, a reference returned here stays valid after the lock is released and for
    // the rest of the process.
    static std::mutex lock;
    static auto* made = new std::map<const kind_def*, std::vector<unsigned char>>;
    std::lock_guard<std::mutex> guard(lock);
    auto found = made->find(&kind);
    if (found != made->end())
        return found->second;
    std::vector<unsigned char> bytes(kind.layout->size, 0);
    // Reached only through factory_record, which checks kind.factory first. If the text does not
    // parse, the cached bytes stay all zeros, and that result is cached too.
    json_ptr values = parse_body(kind.factory, std::strlen(kind.factory));
    if (values)
        decode_record(*kind.layout, values.get(), bytes.data());
    return made->emplace(&kind, std::move(bytes)).first->second;
}

// The numbered name of a family ("alarm_chnIn2_whiteled_esche") holds one of its variants.
bool family_holds(const kind_def& kind, const char* store) {
    // Example with kind name "door%d_log" and store "door12_log": head is 4 and tail is "_log".
    // The digits "12" give variant 12, and end lands on "_log", which equals the tail, so the
    // result is the kind's answer for variant 12.
    const char* marker = std::strstr(kind.name, "%d");
    if (!marker)
        return false;
    size_t head = static_cast<size_t>(marker - kind.name);
    const char* tail = marker + 2;
    if (std::strncmp(store, kind.name, head) != 0)
        return false;
    const char* digits = store + head;
    // Only a bare run of digits is accepted. A leading sign or space, which strtol would skip, is
    // refused, and so is a leading zero before another digit ("door012_log"). Each variant
    // therefore has one spelling, while "0" on its own is still allowed.
    if (*digits < '0' || *digits > '9' ||
        (digits[0] == '0' && digits[1] >= '0' && digits[1] <= '9'))
        return false;
    char* end = nullptr;
    long variant = std::strtol(digits, &end, 10);
    return end != digits && std::strcmp(end, tail) == 0 && kind.variants.holds(variant);
}

// Runs the work on the file the kind belongs to. write_transaction, by contrast, always opens the
// config file.
template <class Work>
int with_write(const char* db, const kind_def& kind, Work work) {
    return run_write(db, file_of(kind.file), [&](connection& conn) { return work(conn); });
}

// Two listings are possible. For every_key kinds, slots are first prefilled with factory records
// for ids first..last, and each stored row then overwrites slot id - first. For other kinds, slots
// fill in row order. Example: ids 0..3, max 10, one row with id 2. every_key gives count 4 with
// slot 2 overwritten; otherwise count is 1 and slot 0 holds id 2.
int load_range(connection& conn, const kind_def& kind, const std::string& name, int sub,
               void* records, int max, int* count) {
    const size_t size = kind.layout->size;
    char* out = static_cast<char*>(records);
    const bool every_key = kind.rows == listing::every_key;
    *count = 0;
    if (every_key) {
        // The prefill stops at max, so *count is min(table size, max).
        for (int32_t id = kind.ids.first; id <= kind.ids.last && *count < max; ++id, ++*count)
            factory_record(kind, {id, sub}, out + *count * size);
    }
    statement stmt(conn, kSelectRange);
    if (!stmt.ok())
        return -1;
    sqlite3_bind_text(stmt.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_int(stmt.get(), 2, kind.ids.first);
    sqlite3_bind_int(stmt.get(), 3, kind.ids.last);
    sqlite3_bind_int(stmt.get(), 4, sub);
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        int32_t id = sqlite3_column_int(stmt.get(), 0);
        // The query's BETWEEN keeps id within first..last, so an every_key slot is never negative.
        int slot = every_key ? id - kind.ids.first : *count;
        // Rows arrive in id order, so every later row would also land past max and the loop can
        // stop here. The step result is then still SQLITE_ROW.
        if (slot >= max)
            break;
        char* record = out + slot * size;
        // An every_key slot was already prefilled, but a stored_only slot still holds whatever the
        // caller's buffer had in it. Resetting it here makes both paths start from factory values.
        factory_record(kind, {id, sub}, record);
        json_ptr body =
            parse_body(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)),
                       static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 1)));
        // A body that does not parse fails the whole listing, not just its own row.
        if (!body)
            return -1;
        decode_record(*kind.layout, body.get(), record);
        set_key_fields(kind, {id, sub}, record);
        if (!every_key)
            ++*count;
    }
    // SQLITE_ROW counts as success because the loop may have stopped early at max.
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? 0 : -1;
}

// Only get applies this rule. txn::read still returns 0 for a record that was never written,
// whatever the kind declares.
int checked_read_result(const kind_def& kind, int found) {
    if (found == 0 && kind.missing == when_missing::fails)
        return -1;
    return found;
}

}  // namespace

// ---- Pieces shared with the migration and the transactions ----------------------------------

bool holds_store(const kind_def& kind, const char* store) {
    // A family kind matches only its numbered store names. Any other kind matches its own name
    // exactly.
    if (std::strstr(kind.name, "%d"))
        return family_holds(kind, store);
    return std::strcmp(store, kind.name) == 0;
}

// An empty result means the store is refused, and every caller checks for it. A null store
// resolves only for a kind that is not a family. A store that belongs to another kind is refused.
std::string stored_kind_name(const kind_def& kind, const char* store) {
    if (!store)
        return std::strstr(kind.name, "%d") ? "" : kind.name;
    return holds_store(kind, store) ? store : "";
}

bool key_in_table(const kind_def& kind, key k) {
    return kind.ids.holds(k.id) && kind.subs.holds(k.sub);
}

// The steps run in this order. The base comes first: cached factory bytes, or zeros. The per-key
// hook may then adjust it. The key fields are written last, so the hook cannot change the key.
void factory_record(const kind_def& kind, key k, void* record) {
    if (kind.factory)
        std::memcpy(record, factory_bytes(kind).data(), kind.layout->size);
    else
        std::memset(record, 0, kind.layout->size);
    if (kind.keyed_factory)
        kind.keyed_factory(record, k);
    set_key_fields(kind, k, record);
}

// A layout without an id field gives id 0, and one without a sub field gives sub_default.
key key_of(const kind_def& kind, const void* record, int sub_default) {
    return {int_field(*kind.layout, kind.id_field, record, 0),
            int_field(*kind.layout, kind.sub_field, record, sub_default)};
}

// The factory values are laid down before the query. So a missing row (return 0) leaves factory
// values for the key, and the function returns 1 only when a stored body was decoded.
int load_record(connection& conn, const kind_def& kind, const std::string& name, key k,
                void* record) {
    factory_record(kind, k, record);
    statement stmt(conn, kSelectBody);
    if (!stmt.ok())
        return -1;
    bind_key(stmt.get(), name, k);
    int rc = stmt.step();
    if (rc == SQLITE_DONE)
        return 0;
    if (rc != SQLITE_ROW)
        return -1;
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count describes the
    // text form that was just fetched.
    json_ptr body = parse_body(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)),
                               static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 0)));
    if (!body)
        return -1;
    decode_record(*kind.layout, body.get(), record);
    set_key_fields(kind, k, record);
    return 1;
}

// The body is bound without a copy, so it must outlive stmt.run(), which it does because both live
// for the whole call.
int save_body(connection& conn, const std::string& name, key k, const std::string& body) {
    statement stmt(conn, kUpsertBody);
    if (!stmt.ok())
        return -1;
    bind_key(stmt.get(), name, k);
    sqlite3_bind_text(stmt.get(), 4, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
    return stmt.run();
}

int save_record(connection& conn, const kind_def& kind, const std::string& name, key k,
                const void* record) {
    // An empty name is what stored_kind_name returns for a refused store.
    if (name.empty() || !key_in_table(kind, k))
        return -1;
    json_ptr body = encode_record(*kind.layout, record, kind.id_field, kind.sub_field);
    // The temporary string from body_text lives until the end of this full expression, which
    // covers the statically bound body through save_body's run.
    return save_body(conn, name, k, body_text(body.get()));
}

// ---- Transactions -------------------------------------------------------------------------------

int txn::read(const kind_def& kind, const char* store, key k, void* record) {
    // With no buffer there is nothing to fill, so this is the only failure that leaves no
    // zeros-and-key record behind.
    if (!record)
        return -1;
    std::string name = stored_kind_name(kind, store);
    if (name.empty() || !key_in_table(kind, k)) {
        failed_record(kind, k, record);
        return -1;
    }
    int found = load_record(conn_, kind, name, k, record);
    // A failed load may have left factory values or a partly decoded body. Those are replaced with
    // zeros and the key.
    if (found < 0)
        failed_record(kind, k, record);
    return found;
}

int txn::write(const kind_def& kind, const char* store, key k, const void* record) {
    return record ? save_record(conn_, kind, stored_kind_name(kind, store), k, record) : -1;
}

// Uses the same store and key checks as a write, so a refused key never reaches the database.
int txn::erase(const kind_def& kind, const char* store, key k) {
    std::string name = stored_kind_name(kind, store);
    if (name.empty() || !key_in_table(kind, k))
        return -1;
    statement stmt(conn_, kDeleteBody);
    if (!stmt.ok())
        return -1;
    bind_key(stmt.get(), name, k);
    return stmt.run();
}

int txn::read_all(const kind_def& kind, const char* store, int sub, void* records, int max,
                  int* count) {
    if (!records || !count)
        return -1;
    *count = 0;
    std::string name = stored_kind_name(kind, store);
    // *count is already 0 here, so any refusal reports an empty listing. A max of 0 is accepted
    // and lists nothing.
    if (name.empty() || !kind.subs.holds(sub) || max < 0)
        return -1;
    if (load_range(conn_, kind, name, sub, records, max, count) == 0)
        return 0;
    *count = 0;
    return -1;
}

// Every txn operation inside work runs on this one connection to the config file, whichever file
// the kinds name.
int write_transaction(const char* db, const std::function<int(txn&)>& work) {
    return run_write(db, file_of(file_kind::config), [&](connection& conn) {
        txn t(conn);
        return work(t);
    });
}

int read_transaction(const char* db, const std::function<int(txn&)>& work) {
    return run_read(db, file_of(file_kind::config), [&](connection& conn) {
        txn t(conn);
        return work(t);
    });
}

// ---- The generic functions -------------------------------------------------------------------

int get(const char* db, const kind_def& kind, const char* store, key k, void* record) {
    if (!record)
        return -1;
    int found = -1;
    int rc = run_read(db, file_of(kind.file), [&](connection& conn) {
        found = txn(conn).read(kind, store, k, record);
        // Only a read failure aborts the run. A found value of 0 or 1 passes through to
        // checked_read_result.
        return found < 0 ? -1 : 0;
    });
    // rc is also nonzero when run_read fails before the work ever runs. In that case the record
    // was never filled, so it is filled here.
    if (rc != 0) {
        failed_record(kind, k, record);
        return -1;
    }
    return checked_read_result(kind, found);
}

int put(const char* db, const kind_def& kind, const char* store, key k, const void* record) {
    if (!record)
        return -1;
    return with_write(db, kind,
                      [&](connection& conn) { return txn(conn).write(kind, store, k, record); });
}

int erase(const char* db, const kind_def& kind, const char* store, key k) {
    return with_write(db, kind, [&](connection& conn) { return txn(conn).erase(kind, store, k); });
}

int copy_to(const char* db, const kind_def& kind, const char* store, const void* record,
            uint64_t mask, int sub) {
    if (!record)
        return -1;
    // All of the writes share one with_write call. The first write that fails makes the work
    // return -1.
    return with_write(db, kind, [&](connection& conn) {
        txn t(conn);
        // Bits past the last id name no record: they are skipped.
        for (int id = 0; id < 64; ++id) {
            // Bits whose id lies outside the table are skipped. A sub outside the table is not
            // checked here, so save_record refuses it and the whole copy returns -1.
            if ((mask >> id & 1) && kind.ids.holds(id) && t.write(kind, store, {id, sub}, record))
                return -1;
        }
        return 0;
    });
}

int put_masked(const char* db, const kind_def& kind, const char* store, const void* records,
               int count, uint64_t mask, int sub) {
    if (!records || count < 0)
        return -1;
    const char* base = static_cast<const char*>(records);
    return with_write(db, kind, [&](connection& conn) {
        txn t(conn);
        // Index i stands for id ids.first + i, bounded by count and the table size. Example:
        // ids.first 1, count 3, mask 0b100: only i = 1 (id 2) has its bit set, so records[1] is
        // written.
        for (int i = 0; i < count && i < kind.ids.size(); ++i) {
            int32_t id = kind.ids.first + i;
            // A 64-bit mask has no bit for an id below 0 or above 63, so such ids are never
            // written.
            if (id < 0 || id >= 64 || !(mask >> id & 1))
                continue;
            if (t.write(kind, store, {id, sub}, base + i * kind.layout->size) != 0)
                return -1;
        }
        return 0;
    });
}

int get_all(const char* db, const kind_def& kind, const char* store, int sub, void* records,
            int max, int* count) {
    if (!records || !count)
        return -1;
    *count = 0;
    int rc = run_read(db, file_of(kind.file), [&](connection& conn) {
        return txn(conn).read_all(kind, store, sub, records, max, count);
    });
    // A failed read may have counted part of the listing, so the count is cleared.
    if (rc != 0)
        *count = 0;
    return rc;
}

}  // namespace qvdb
