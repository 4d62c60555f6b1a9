// The table of each record: its name, its columns (expanded from the record's field list in
// qvdb.h) and its key. A new record adds its two lines here and its table to a schema list in
// qvdb_schema.cpp.
#pragma once

#include "platform/qvdb/qvdb_engine.h"

namespace qvdb {

QVDB_COLUMNS(user_record, QVDB_USER_FIELDS)
inline constexpr table_def kUserTable =
    keyed_table("user", user_record_columns, sizeof(user_record), {"id", kMaxUsers});

QVDB_COLUMNS(time_record, QVDB_TIME_FIELDS)
inline constexpr table_def kTimeTable =
    single_row_table("time", time_record_columns, sizeof(time_record));

QVDB_COLUMNS(snapshot_record, QVDB_SNAPSHOT_FIELDS)
inline constexpr table_def kSnapshotTable =
    keyed_table("snapshot", snapshot_record_columns, sizeof(snapshot_record), {"id", kMaxChannels});

// The factory preset database keeps its users in a table of the same name.
QVDB_COLUMNS(oem_user_record, QVDB_OEM_USER_FIELDS)
inline constexpr table_def kOemUserTable =
    keyed_table("user", oem_user_record_columns, sizeof(oem_user_record), {"id", kMaxUsers});

}  // namespace qvdb
