// Configuration database library: the records and named parameters that the handlers keep in
// the recorder's SQLite files.
//
// Every function takes the fixed device path of a database file (kConfigDbPath, kOemDbPath) and
// resolves it with nvr::device_path(). The file, its folders, its tables and missing columns are
// created on first use with the factory values. Functions return 0 on success and -1 on failure
// unless their comment says otherwise; a failure is only ever reported by the return value (a
// NULL argument, an unreadable or corrupt file, a folder that cannot be created).
//
// Each record is declared once, as a field list (QVDB_<RECORD>_FIELDS below). The same list
// expands into the C++ struct here and into the SQLite table's columns in the library, so the
// two cannot drift apart. See platform/qvdb/README.md for adding a record.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* kConfigDbPath = "/mnt/nand/app/qvdb.db";
constexpr const char* kOemDbPath = "/mnt/nand2/oem.db";

// ---- Field list machinery ------------------------------------------------------------------
// A field list is a macro FIELDS(X, R) that calls X(R, KIND, name, count) once per field, in
// record order. KIND is one of:
//   I32, U32, I64, U64     one integer (count is 1)
//   I32_ARRAY, U32_ARRAY   `count` integers, stored as one JSON array column
//   TEXT                   char[count], NUL-terminated, stored as TEXT (at most count-1 chars)
//   PAD                    count bytes of alignment or reserved space: no column, read as zero
#define QVDB_MEMBER_I32(name, count) int32_t name;
#define QVDB_MEMBER_U32(name, count) uint32_t name;
#define QVDB_MEMBER_I64(name, count) int64_t name;
#define QVDB_MEMBER_U64(name, count) uint64_t name;
#define QVDB_MEMBER_I32_ARRAY(name, count) int32_t name[count];
#define QVDB_MEMBER_U32_ARRAY(name, count) uint32_t name[count];
#define QVDB_MEMBER_TEXT(name, count) char name[count];
#define QVDB_MEMBER_PAD(name, count) unsigned char name[count];
#define QVDB_MEMBER(R, kind, name, count) QVDB_MEMBER_##kind(name, count)

#define QVDB_DECLARE_RECORD(record, FIELDS) \
    struct record {                         \
        FIELDS(QVDB_MEMBER, record)         \
    };

// ---- User record: one slot (0..99) of the user table ----------------------------------------
// Channel texts hold one character per channel, "1" = allowed. masks[] are the bit masks of the
// four channel texts in the same order (local live view, local playback, remote live view,
// remote playback), bit i for character i < 32.
#define QVDB_USER_FIELDS(X, R)          \
    X(R, I32, id, 1)                    \
    X(R, I32, enable, 1)                \
    X(R, TEXT, name, 64)                \
    X(R, TEXT, password, 33)            \
    X(R, PAD, pad0, 3)                  \
    X(R, I32, type, 1)                  \
    X(R, TEXT, localliveview, 65)       \
    X(R, TEXT, localplayback, 65)       \
    X(R, TEXT, remoteliveview, 65)      \
    X(R, TEXT, remoteplayback, 65)      \
    X(R, PAD, reserved, 52)             \
    X(R, I32, local_live_view, 1)       \
    X(R, I32, local_playback, 1)        \
    X(R, I32, local_retrieve, 1)        \
    X(R, I32, local_smart_analysis, 1)  \
    X(R, I32, local_event, 1)           \
    X(R, I32, local_camera, 1)          \
    X(R, I32, local_storage, 1)         \
    X(R, I32, local_settings, 1)        \
    X(R, I32, local_status, 1)          \
    X(R, I32, local_shutdown, 1)        \
    X(R, I32, remote_live_view, 1)      \
    X(R, I32, remote_playback, 1)       \
    X(R, I32, remote_retrieve, 1)       \
    X(R, I32, remote_smart_analysis, 1) \
    X(R, I32, remote_event, 1)          \
    X(R, I32, remote_camera, 1)         \
    X(R, I32, remote_storage, 1)        \
    X(R, I32, remote_settings, 1)       \
    X(R, I32, remote_status, 1)         \
    X(R, I32, remote_shutdown, 1)       \
    X(R, I32, permission, 1)            \
    X(R, I32, remote_permission, 1)     \
    X(R, U32_ARRAY, masks, 4)
QVDB_DECLARE_RECORD(user_record, QVDB_USER_FIELDS)

static_assert(sizeof(user_record) == 528);
static_assert(offsetof(user_record, name) == 8);
static_assert(offsetof(user_record, password) == 72);
static_assert(offsetof(user_record, type) == 108);
static_assert(offsetof(user_record, localliveview) == 112);
static_assert(offsetof(user_record, localplayback) == 177);
static_assert(offsetof(user_record, remoteliveview) == 242);
static_assert(offsetof(user_record, remoteplayback) == 307);
static_assert(offsetof(user_record, reserved) == 372);
static_assert(offsetof(user_record, local_live_view) == 424);
static_assert(offsetof(user_record, local_shutdown) == 460);
static_assert(offsetof(user_record, remote_live_view) == 464);
static_assert(offsetof(user_record, remote_shutdown) == 500);
static_assert(offsetof(user_record, permission) == 504);
static_assert(offsetof(user_record, remote_permission) == 508);
static_assert(offsetof(user_record, masks) == 512);

constexpr int kMaxUsers = 100;

// ---- Factory user record: the user list of the factory preset database (kOemDbPath) ---------
#define QVDB_OEM_USER_FIELDS(X, R)  \
    X(R, I32, id, 1)                \
    X(R, I32, enable, 1)            \
    X(R, TEXT, name, 64)            \
    X(R, TEXT, password, 33)        \
    X(R, PAD, pad0, 3)              \
    X(R, I32, type, 1)              \
    X(R, I32, permission, 1)        \
    X(R, I32, remote_permission, 1) \
    X(R, PAD, reserved, 16)
QVDB_DECLARE_RECORD(oem_user_record, QVDB_OEM_USER_FIELDS)

static_assert(sizeof(oem_user_record) == 136);
static_assert(offsetof(oem_user_record, password) == 72);
static_assert(offsetof(oem_user_record, type) == 108);
static_assert(offsetof(oem_user_record, permission) == 112);
static_assert(offsetof(oem_user_record, remote_permission) == 116);
static_assert(offsetof(oem_user_record, reserved) == 120);

// ---- Time record: the one row of time settings ----------------------------------------------
#define QVDB_TIME_FIELDS(X, R)     \
    X(R, I32, ntp_enable, 1)       \
    X(R, I32, dst_enable, 1)       \
    X(R, TEXT, time_zone, 32)      \
    X(R, TEXT, time_zone_name, 32) \
    X(R, TEXT, ntp_server, 64)     \
    X(R, I32, sync_enable, 1)      \
    X(R, I32, sync_interval, 1)    \
    X(R, I32, sync_pc, 1)
QVDB_DECLARE_RECORD(time_record, QVDB_TIME_FIELDS)

static_assert(sizeof(time_record) == 148);
static_assert(offsetof(time_record, time_zone) == 8);
static_assert(offsetof(time_record, time_zone_name) == 40);
static_assert(offsetof(time_record, ntp_server) == 72);
static_assert(offsetof(time_record, sync_enable) == 136);
static_assert(offsetof(time_record, sync_pc) == 144);

// ---- Snapshot parameters: one row per channel (0..63) ---------------------------------------
#define QVDB_SNAPSHOT_FIELDS(X, R) \
    X(R, I32, id, 1)               \
    X(R, I32, resolution, 1)       \
    X(R, I32, quality, 1)          \
    X(R, I32, interval, 1)         \
    X(R, I32, interval_unit, 1)    \
    X(R, I32, expiration_date, 1)
QVDB_DECLARE_RECORD(snapshot_record, QVDB_SNAPSHOT_FIELDS)

static_assert(sizeof(snapshot_record) == 24);
static_assert(offsetof(snapshot_record, expiration_date) == 20);

constexpr int kMaxChannels = 64;

// ---- Users ------------------------------------------------------------------------------------
// Reads slot u->id (0..99). A slot never written reads as a free slot: a zeroed record that keeps
// the id, and returns 0 (it is the same as a deleted user). -1 for an id out of range or failure.
int read_user(const char* db, user_record* u);
// Fills *u with the enabled user whose name is exactly `name` (the lowest id when several).
// When there is none, or on failure, *u is left as the caller preset it (so a preset id of -1
// stays -1) and -1 is returned.
int read_user_by_name(const char* db, user_record* u, const char* name);
// Fills users[0..*count) with the stored slots (enabled or not) in id order; at most 100.
int read_users(const char* db, user_record* users, int* count);
// Number of enabled users, -1 on failure.
int read_user_count(const char* db);
// Stores *u (enable as given) in the lowest free slot (never written, or enable 0) and sets u->id.
// -1 when all 100 slots are in use; the slot search and the write are one transaction.
int add_user(const char* db, user_record* u);
// Stores *u into slot u->id (0..99, else -1).
int write_user(const char* db, const user_record* u);
// Fills users[0..*count) with the factory users of the preset database, in id order; at most
// 100. -1 when the file does not exist (it is never created by reading).
int read_users_oem(const char* db, oem_user_record* users, int* count);
// Stores one factory user (slot u->id, 0..99): for the factory tool and tests.
int write_user_oem(const char* db, const oem_user_record* u);

// ---- Time -------------------------------------------------------------------------------------
// A failed read leaves *t zeroed.
int read_time(const char* db, time_record* t);
int write_time(const char* db, const time_record* t);

// ---- Snapshot parameters ---------------------------------------------------------------------
// Reads channel chnid (0..63) and sets rec->id to it; a channel never written reads zeroed, 0.
int read_snapshot(const char* db, snapshot_record* rec, int chnid);
// Stores *rec for channel rec->id.
int write_snapshot(const char* db, const snapshot_record* rec);
// Stores *rec (with id set to each channel) for every channel whose bit is set in mask, in one
// transaction: either every channel of the mask changes or none does.
int copy_snapshots(const char* db, const snapshot_record* rec, uint64_t mask);

// ---- Bulk column update ----------------------------------------------------------------------
// Sets column `column` of table `table` to `value` on every row whose key column `key_column`
// equals a channel whose bit is set in mask (rows are created when missing), in one
// transaction. Table and columns must be ones this library declares, else -1.
int copy_table_column_int(const char* db, const char* table, const char* column, int value,
                          uint64_t mask, const char* key_column);

// ---- Named parameters ------------------------------------------------------------------------
// The stored integer (a stored text is read as its leading decimal number), or def when the key
// is missing, holds no number, or the database cannot be read.
int get_param_int(const char* db, const char* key, int def);
// Copies the stored value (integers in decimal) into buf, cut to size-1 characters; copies def
// instead when the key is missing. Returns 0 when buf holds the stored value or the default of
// a missing key; -1 on failure (buf then holds def when buf and size allow).
int get_param_value(const char* db, const char* key, char* buf, int size, const char* def);
// Store the value under key, creating the key when missing.
int set_param_int(const char* db, const char* key, int value);
int set_param_value(const char* db, const char* key, const char* value);
// Adds a key; when it exists already its value is replaced (a concurrent add never loses).
int add_param_value(const char* db, const char* key, const char* value);
// 0 when the key exists; 1 when it is missing; -1 on failure.
int check_param_key(const char* db, const char* key);

// Closes every connection this process keeps open (they reopen on the next call). Called
// automatically before fork(); a process may simply exit with its connections open.
void qvdb_close_all();
