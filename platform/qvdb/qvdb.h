// Configuration database library: the records and named parameters that the handlers keep in
// the recorder's SQLite files.
//
// Every function takes the fixed device path of a database file (kConfigDbPath, kOemDbPath) and
// resolves it with nvr::device_path(). The file and its folders are created on first use. A
// record never written reads as its factory values. Functions return 0 on success and -1 on
// failure unless their comment says otherwise; a failure is only ever reported by the return
// value (a NULL argument, a key outside the record's table, an unreadable or corrupt file, a
// folder that cannot be created).
//
// Each record is declared once, in the header of its area (records/*.h): its field list gives
// the struct and the stored body, its kind gives its keys and factory values, and one line gives
// its read_/write_/copy_ functions. See platform/qvdb/README.md for the layout and for adding a
// record; qvdb_store.h for the generic functions (update, transactions, read all).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* kConfigDbPath = "/mnt/nand/app/qvdb.db";
constexpr const char* kOemDbPath = "/mnt/nand2/oem.db";

#include "platform/qvdb/qvdb_functions.h"
#include "platform/qvdb/records/actions.h"
#include "platform/qvdb/records/alarm.h"
#include "platform/qvdb/records/camera.h"
#include "platform/qvdb/records/event.h"
#include "platform/qvdb/records/network.h"
#include "platform/qvdb/records/ptz.h"
#include "platform/qvdb/records/record.h"
#include "platform/qvdb/records/storage.h"
#include "platform/qvdb/records/system.h"

// ---- Bulk column update ----------------------------------------------------------------------
// Sets integer field `column` of the records of kind `table` ("record", "camera", "video_loss")
// to `value` on every channel whose bit is set in mask (records never written start from their
// factory values), in one transaction. key_column must be the kind's key field ("id"); table and
// column must be ones this library declares, else -1.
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

// ---- The whole configuration -----------------------------------------------------------------
// Writes one consistent copy of the database db (records and parameters as committed when the
// copy starts, concurrent writers notwithstanding) to the device path `file`, replacing it.
int qvdb_export(const char* db, const char* file);
// Factory reset of the configuration: every record and setting parameter goes back to its
// factory value, except the network settings (interfaces, ports, multicast, PPPoE, UPnP) when
// keep_network is non-zero and the users when keep_users is non-zero. What the device is (its
// model, channel counts, MAC, camera protocol list, identity parameters) is always kept. When
// the users are not kept, the factory users of kOemDbPath (if that file exists) become the user
// list, an administrator (type 0) with every right. One transaction: all or nothing.
int qvdb_factory_reset(const char* db, int keep_network, int keep_users);

// ---- Configuration profile (the profile tool's export and import) ---------------------------
// A profile is the file qvdb_export writes, marked in its header's application id.
inline constexpr int32_t kQvdbProfileMark = 0x51565046;  // "QVPF"
// Writes a profile of the database db to the device path `file` (replaced once whole).
int qvdb_export_profile(const char* db, const char* file);
// 0 when the file at the file system path `path` is a whole profile this version reads: a
// regular file, not a symbolic link, every page present, its integrity check passed.
int qvdb_check_profile(const char* path);
// Restores the profile at the file system path `path` into the database db in one step
// (SQLite's backup API through the live file's own connection, under its write lock). A file
// that is not a whole profile is refused (-1) and nothing changes.
int qvdb_import_profile(const char* db, const char* path);

// Closes every connection this process keeps open (they reopen on the next call). Called
// automatically before fork(); a process may simply exit with its connections open.
void qvdb_close_all();

// Before each request of a process that serves many (the persistent mode): a connection whose
// file was replaced (a restore or a repair moved another file to its name) or removed since it
// was opened is closed, to open the file anew on its next use; and the good copy of the
// configuration is looked at on its first use again, as in a new process.
void qvdb_begin_request();
