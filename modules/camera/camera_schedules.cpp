// A channel's stored camera pages: the effective schedules of its detection events (motion and
// the eight smart events the page shows) and its camera's exposure preset.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "core/schedule_codec.h"
#include "modules/camera/camera_module.h"

namespace nvr::camera {

using namespace camera_page_fields;

namespace {

constexpr int kLastEventIndex = static_cast<int>(kEffectiveScheduleKeys.size()) - 1;
constexpr char kEmptyTime[] = "00:00";

// The schedule as the page reads it: 8 days of 12 plans, "00:00" for a time never set.
JsonPtr effective_schedule_json(const schedule_record& schedule) {
    JsonPtr days(json_object_new_array());
    for (const schedule_day& day : std::span(schedule.days).first(kScheduleDays)) {
        json_object* plans = json_object_new_array();
        for (schedule_segment plan : std::span(day.plans).first(kScheduleJsonPlans)) {
            if (plan.start[0] == '\0')
                std::snprintf(plan.start, sizeof plan.start, "%s", kEmptyTime);
            if (plan.end[0] == '\0')
                std::snprintf(plan.end, sizeof plan.end, "%s", kEmptyTime);
            json_array_append(plans, schedule_plan_json(plan).release());
        }
        json_array_append(days.get(), plans);
    }
    return days;
}

// Event index 0 is the motion schedule, index i the smart event i - 1.
int read_effective_schedule(int32_t channel, int index, schedule_record& schedule) {
    return index == 0
               ? read_motion_effective_schedule(kConfigDbPath, &schedule, channel)
               : read_smart_event_effective_schedule(kConfigDbPath, &schedule, channel, index - 1);
}

int write_effective_schedule(qvdb::txn& t, int32_t channel, int index,
                             const schedule_record& schedule) {
    return index == 0 ? t.write(qvdb::kMotionEffectiveSchedule, {channel, 0}, schedule)
                      : t.write(qvdb::kSmartEventEffectiveSchedule, {channel, index - 1}, schedule);
}

}  // namespace

// "/2035": {"channel": 0..63} → the nine effective schedules of the channel (JSON); the JSON
// error for anything else.
int on_get_effective_schedules(char* text) {
    std::optional<effective_schedules_request> request =
        decode_checked_or_reply_error<effective_schedules_request>(text, kChannelRequest,
                                                                   kJsonResponse);
    if (!request)
        return 0;
    JsonPtr answer(json_object_new_object());
    auto schedule = std::make_unique<schedule_record>();
    for (int index = 0; index <= kLastEventIndex; ++index) {
        *schedule = schedule_record{};
        read_effective_schedule(request->channel, index, *schedule);
        json_object_object_add(answer.get(), kEffectiveScheduleKeys[index],
                               effective_schedule_json(*schedule).release());
    }
    answer_json(answer.get());
    return 0;
}

// "/2036": {"channel": 0..63, "start", "end", schedule keys} → "OK": the schedule of every event
// index from "start" to "end" (kept within 0..8) whose key the request holds, in one
// transaction. Bad JSON or channel: no answer.
int on_set_effective_schedules(char* text) {
    JsonPtr object = parse_request(text);
    std::optional<effective_schedules_request> request =
        decode_checked<effective_schedules_request>(object.get(), kSetEffectiveSchedulesRequest);
    if (!request)
        return 0;
    const int first = std::max(request->start, 0);
    const int last = std::min(request->end, kLastEventIndex);
    auto schedule = std::make_unique<schedule_record>();
    qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        for (int index = first; index <= last; ++index) {
            if (get_schedule_by_json(object.get(), kEffectiveScheduleKeys[index], schedule.get()) !=
                0)
                continue;
            if (write_effective_schedule(t, request->channel, index, *schedule) != 0)
                return -1;
        }
        return 0;
    });
    answer_text("OK");
    return 0;
}

// "/2048": {"channel": 0..63, "exposure", "exposureTime", "gainLevel"} → "OK" after the preset
// is stored. A bad request: no answer.
int on_set_exposure_params(char* text) {
    std::optional<exposure_record> exposure =
        decode_checked<exposure_record>(text, kSetExposureRequest);
    if (!exposure)
        return 0;
    write_exposure(kConfigDbPath, &*exposure);
    answer_text("OK");
    return 0;
}

// "/2049": {"channel": 0..63} → {"exposureTime", "gainLevel", "exposure"}; the JSON error for
// anything else.
int on_get_exposure_params(char* text) {
    std::optional<exposure_record> request =
        decode_checked_or_reply_error<exposure_record>(text, kExposureChannel, kJsonResponse);
    if (!request)
        return 0;
    exposure_record exposure{};
    read_exposure(kConfigDbPath, &exposure, request->chnid);
    answer_fields(kExposureAnswer, exposure);
    return 0;
}

}  // namespace nvr::camera
