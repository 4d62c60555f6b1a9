// Time and NTP: "/7000" answers the recorder's clock with the stored time settings, "/7001"
// stores new settings and has the daemon set the clock and the time zone.
#include <array>
#include <cstdio>
#include <ctime>

#include "core/json_fields.h"
#include "core/json_util.h"
#include "core/module_support.h"
#include "modules/network/network_module.h"
#include "platform/qvdb/qvdb.h"

namespace {

constexpr int kSetTimeMessage = 1701;      // payload: the quoted manual time or 32 zero bytes
constexpr int kTimeChangedMessage = 1711;  // no payload, sent once the clock is set
constexpr int64_t kLogSubTimeSettings = 225;
constexpr int32_t kLogParamSystem = 900;
constexpr int kFailoverSuppressesManualTime = 2;

// The stored settings, in the order of the "/7000" answer. The requirements are those of a
// "/7001" request: everything but the NTP server must be present, both enables 0 or 1.
constexpr std::array kTimeFields{
    JSON_INT_FIELD(time_record, ntp_enable, "ntpEnable").required_in(0, 1),
    JSON_INT_FIELD(time_record, dst_enable, "dstEnable").required_in(0, 1),
    JSON_TEXT_FIELD(time_record, time_zone, "timeZone").required_present(),
    JSON_TEXT_FIELD(time_record, time_zone_name, "timeZoneName").required_present(),
    JSON_TEXT_FIELD(time_record, ntp_server, "ntpServer"),
    JSON_INT_FIELD(time_record, sync_enable, "syncEnable").required_present(),
    JSON_INT_FIELD(time_record, sync_interval, "syncInterval").required_present(),
    JSON_INT_FIELD(time_record, sync_pc, "syncPc").required_present(),
};

// The supported sync intervals in minutes; the code of an interval is its index.
constexpr std::array<int, 9> kSyncIntervals{60, 120, 300, 600, 1440, 2880, 7200, 14400, 43200};
constexpr int kDefaultSyncCode = 4;
constexpr int kDefaultSyncInterval = 1440;

// The recorder's clock as the first seven members of the "/7000" answer.
void add_clock(json_object* answer, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    const struct {
        const char* key;
        const char* format;
        int value;
    } parts[] = {
        {"dateYear", "%.4d", local.tm_year + 1900}, {"dateMon", "%.2d", local.tm_mon + 1},
        {"dateDay", "%.2d", local.tm_mday},         {"dateHour", "%.2d", local.tm_hour},
        {"dateMin", "%.2d", local.tm_min},          {"dateSec", "%.2d", local.tm_sec},
    };
    for (const auto& part : parts) {
        char text[8];
        std::snprintf(text, sizeof text, part.format, part.value);
        json_object_object_add(answer, part.key, json_object_new_string(text));
    }
    char server_time[128];
    std::strftime(server_time, sizeof server_time, "%Y-%m-%d %H:%M:%S", &local);
    json_object_object_add(answer, "serverTime", json_object_new_string(server_time));
}

// The set-time payload: the manual time in double quotes, cut to 31 characters, or empty when
// the clock follows NTP or the failover mode forbids setting it by hand.
std::array<char, 32> set_time_payload(const time_record& settings, const char* manual_time,
                                      int failover_mode) {
    std::array<char, 32> payload{};
    if (settings.ntp_enable == 0 && failover_mode != kFailoverSuppressesManualTime) {
        std::snprintf(payload.data(), payload.size(), "\"%s\"", manual_time);
    }
    return payload;
}

}  // namespace

int check_time_info(json_object* request) {
    return json_check_fields(request, kTimeFields);
}

int sync_interval_to_code(int minutes) {
    for (std::size_t code = 0; code < kSyncIntervals.size(); ++code) {
        if (kSyncIntervals[code] == minutes)
            return static_cast<int>(code);
    }
    return kDefaultSyncCode;
}

int sync_code_to_interval(int code) {
    if (code < 0 || code >= static_cast<int>(kSyncIntervals.size()))
        return kDefaultSyncInterval;
    return kSyncIntervals[code];
}

// "/7000": the JSON object of the clock (dateYear..serverTime) and the time record. A failed
// read answers zeros and empty texts.
int on_get_time_info(char* text) {
    time_record settings{};
    read_time(kConfigDbPath, &settings);
    JsonPtr answer(json_object_new_object());
    add_clock(answer.get(), std::time(nullptr));
    json_encode_fields(answer.get(), kTimeFields, settings);
    cgi_writeback_webserver(kJsonResponse, json_object_to_json_string(answer.get()));
    return 0;
}

// "/7001": a JSON object of the time settings, optional "manualTime" and "failoverMode".
// Bad JSON or a failed check: no answer and nothing changes. Otherwise stores the record,
// answers "OK", sends 1701 and waits (a silent daemon appends the JSON error response), then
// reports the operation.
int on_set_time_info(char* text) {
    JsonPtr request(get_request_tokener_json_object(text));
    if (!request || check_time_info(request.get()) != 0)
        return 0;

    int failover_mode = json_member_int(request.get(), "failoverMode");
    time_record settings{};
    json_decode_fields(request.get(), kTimeFields, settings);
    char manual_time[128];
    json_member_text(request.get(), "manualTime", manual_time, sizeof manual_time);

    write_time(kConfigDbPath, &settings);
    std::array<char, 32> payload = set_time_payload(settings, manual_time, failover_mode);
    cgi_writeback_webserver(kTextResponse, "OK");
    ask_daemon_or_reply_error(on_network_ipc_callback, kSetTimeMessage, payload.data(),
                              static_cast<int>(payload.size()), kJsonResponse);
    log_operation(on_network_ipc_callback, kLogSubTimeSettings, kLogParamSystem);
    return 0;
}

// Reply 6701: the clock is set. Sending 1711 clears the done flag, so the flag is set last.
void on_set_systime_cb(int count, void* payload) {
    tell_daemon(on_network_ipc_callback, kTimeChangedMessage, nullptr, 0);
    g_callback_done = 1;
}
