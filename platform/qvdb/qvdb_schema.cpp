// The tables of each database file and the values a new device starts with.
#include <cstring>
#include <string>

#include "platform/qvdb/qvdb_engine.h"
#include "platform/qvdb/qvdb_tables.h"

namespace qvdb {

namespace {

// The order of this list feeds schema_version, so reordering tables changes the version number.
constexpr const table_def* kConfigTables[] = {&kUserTable, &kTimeTable, &kSnapshotTable};
constexpr const table_def* kOemTables[] = {&kOemUserTable};

// Factory values of a new device. Columns not listed start at 0 or "". There is no user: a new
// device has no account until one is created (tools/qvdb_admin).
constexpr column_default kConfigDefaults[] = {
    {"time", "time_zone", "UTC0"},
    {"time", "time_zone_name", "UTC"},
    {"time", "ntp_server", "pool.ntp.org"},
    {"time", "sync_interval", "1440"},
};
// Creates the single time row under key {0, 0}, the key that read_time and write_time use.
constexpr factory_row kConfigRows[] = {
    {"time", {0, 0}},
};
constexpr factory_param kConfigParams[] = {
    {"max_cameras", "32"},
    {"alarm_in", "16"},
    {"alarm_out", "4"},
};

const schema_def kConfigSchema{kConfigTables, kConfigDefaults, kConfigRows, kConfigParams, true,
                               true};
// The OEM file has no defaults, factory rows or parameters.
const schema_def kOemSchema{kOemTables, {}, {}, {}, false, false};

bool is_text_kind(field_kind kind) {
    return kind == field_kind::TEXT;
}
bool is_array_kind(field_kind kind) {
    return kind == field_kind::I32_ARRAY || kind == field_kind::U32_ARRAY;
}

// Single quotes are doubled, so O'Hara becomes 'O''Hara'.
std::string sql_text_literal(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
    return out;
}

// Each byte is XORed in and then multiplied by the FNV prime, continuing from the hash passed in.
uint32_t fnv1a(uint32_t hash, std::string_view text) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash ^ 0xffu;  // separates consecutive names
}

}  // namespace

const schema_def& config_schema() {
    return kConfigSchema;
}
const schema_def& oem_schema() {
    return kOemSchema;
}

const table_def* find_table(const schema_def& schema, std::string_view name) {
    for (const table_def* table : schema.tables) {
        if (name == table->name)
            return table;
    }
    return nullptr;
}

const column_def* find_column(const table_def& table, std::string_view name) {
    for (const column_def& column : table.columns) {
        if (name == column.name)
            return &column;
    }
    return nullptr;
}

// Text defaults are quoted; other defaults are pasted into the SQL as written. Without a listed
// default, a 16-byte array column gets '[0,0,0,0]'.
std::string default_literal(const schema_def& schema, const table_def& table,
                            const column_def& column) {
    for (const column_default& d : schema.defaults) {
        if (std::strcmp(d.table, table.name) == 0 && std::strcmp(d.column, column.name) == 0) {
            return is_text_kind(column.kind) ? sql_text_literal(d.value) : std::string(d.value);
        }
    }
    if (is_text_kind(column.kind))
        return "''";
    if (is_array_kind(column.kind)) {
        std::string zeros = "[";
        for (size_t i = 0; i < column.size / 4; ++i) zeros += i ? ",0" : "0";
        return sql_text_literal(zeros + "]");
    }
    return "0";
}

// Only names and factory row keys are hashed. Changing a column's kind, size, a default or a
// parameter's value leaves the version unchanged, while renaming, adding or reordering tables or
// columns changes it.
int schema_version(const schema_def& schema) {
    uint32_t hash = 2166136261u;
    for (const table_def* table : schema.tables) {
        hash = fnv1a(hash, table->name);
        for (int k = 0; k < table->key_count; ++k) hash = fnv1a(hash, table->keys[k].name);
        for (const column_def& column : table->columns) hash = fnv1a(hash, column.name);
    }
    for (const factory_row& row : schema.rows) {
        hash = fnv1a(hash, row.table);
        for (int key : row.key) hash = fnv1a(hash, std::to_string(key));
    }
    for (const factory_param& param : schema.params) hash = fnv1a(hash, param.key);
    if (schema.has_params)
        hash = fnv1a(hash, "param");
    // user_version is a signed 32-bit number; 0 is what a new file holds.
    int version = static_cast<int>(hash & 0x7fffffffu);
    // A hash that masks to 0 is moved to 1, so a fresh file is never taken as current.
    return version == 0 ? 1 : version;
}

}  // namespace qvdb
