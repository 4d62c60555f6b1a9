// Time and NTP: "/7000" answers the recorder's clock with the stored time settings, "/7001"
// stores new settings and has the daemon set the clock and the time zone.
#include <array>
#include <cstdio>
#include <ctime>

#include "modules/network/network_module.h"
#include "modules/network/time_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::network {

namespace {

constexpr int kFailoverSuppressesManualTime = 2;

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

// The set-time message: the manual time in double quotes, cut to 31 characters, or empty when
// the clock follows NTP or the failover mode forbids setting it by hand.
set_time_msg set_time_message(const time_record& settings, const char* manual_time,
                              int failover_mode) {
    set_time_msg message{};
    if (settings.ntp_enable == 0 && failover_mode != kFailoverSuppressesManualTime) {
        std::snprintf(message.manual_time, sizeof message.manual_time, "\"%s\"", manual_time);
    }
    return message;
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
    answer_json(answer.get());
    return 0;
}

// "/7001": a JSON object of the time settings, optional "manualTime" and "failoverMode".
// Bad JSON or a failed check: no answer and nothing changes. Otherwise stores the record,
// answers "OK", has the daemon set the clock (a silent daemon appends the JSON error response),
// then reports the operation.
int on_set_time_info(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<time_record> settings = decode_checked<time_record>(request.get(), kTimeFields);
    if (!settings)
        return 0;
    char manual_time[128];
    json_member_text(request.get(), "manualTime", manual_time, sizeof manual_time);
    int failover_mode = json_member_int(request.get(), "failoverMode");

    write_time(kConfigDbPath, &*settings);
    answer_text("OK");
    kNetworkLink.ask_or_reply_error(set_time_message(*settings, manual_time, failover_mode),
                                    kJsonResponse);
    kNetworkLink.log(LogOperation::TimeSet, LogArea::System);
    return 0;
}

// Reply 6701: the clock is set; 1711 tells the daemon so.
bool on_set_systime_cb(int count, void* payload) {
    kNetworkLink.tell(time_changed_msg{});
    return true;
}

}  // namespace nvr::network
