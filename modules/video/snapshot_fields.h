// The snapshot pages' members: the snapshot parameters of a channel and the batch start/stop.
#pragma once

#include <array>
#include <cstdint>

#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::video {

namespace snapshot_fields {

// "/6176" answer and "/6177" request: the five parameters (absent members read 0).
inline constexpr std::array kSnapshotParams{
    JSON_INT_FIELD(snapshot_record, resolution, "resolution"),
    JSON_INT_FIELD(snapshot_record, quality, "quality"),
    JSON_INT_FIELD(snapshot_record, interval, "interval"),
    JSON_INT_FIELD(snapshot_record, interval_unit, "interval_unit"),
    JSON_INT_FIELD(snapshot_record, expiration_date, "expiration_date"),
};

}  // namespace snapshot_fields

}  // namespace nvr::video
