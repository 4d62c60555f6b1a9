// The time settings' JSON members, in the order of the "/7000" answer. The requirements are those
// of a "/7001" request: everything but the NTP server must be present, both enables 0 or 1.
#pragma once

#include <array>

#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::network {

inline constexpr std::array kTimeFields{
    JSON_INT_FIELD(time_record, ntp_enable, "ntpEnable").required_in(0, 1),
    JSON_INT_FIELD(time_record, dst_enable, "dstEnable").required_in(0, 1),
    JSON_TEXT_FIELD(time_record, time_zone, "timeZone").required_present(),
    JSON_TEXT_FIELD(time_record, time_zone_name, "timeZoneName").required_present(),
    JSON_TEXT_FIELD(time_record, ntp_server, "ntpServer"),
    JSON_INT_FIELD(time_record, sync_enable, "syncEnable").required_present(),
    JSON_INT_FIELD(time_record, sync_interval, "syncInterval").required_present(),
    JSON_INT_FIELD(time_record, sync_pc, "syncPc").required_present(),
};

}  // namespace nvr::network
