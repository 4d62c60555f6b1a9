// Random JSON through the schedule codecs: no abort, every text ends inside its field, the
// plans the JSON forms leave out stay empty, and what a schedule answers reads back the same.
#include <json-c/json.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/json_array.h"
#include "core/schedule_codec.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Every start and end text must have a NUL within its array.
void check_texts(const schedule_record& schedule) {
    for (const schedule_day& day : schedule.days) {
        for (const schedule_segment& plan : day.plans) {
            fuzz::require(strnlen(plan.start, sizeof plan.start) < sizeof plan.start,
                          "an unterminated start time");
            fuzz::require(strnlen(plan.end, sizeof plan.end) < sizeof plan.end,
                          "an unterminated end time");
        }
    }
}

bool plan_is_empty(const schedule_segment& plan) {
    // Compared byte for byte with a static value-initialized plan, so any nonzero byte counts as
    // content.
    static const schedule_segment kEmpty{};
    return std::memcmp(&plan, &kEmpty, sizeof plan) == 0;
}

void check_outside_the_form_is_empty(const schedule_record& schedule, int days, int plans) {
    // A plan is checked only when its day index is at least days or its plan index is at least
    // plans.
    for (int d = 0; d < kScheduleDays; ++d) {
        for (int p = 0; p < kSchedulePlans; ++p) {
            if (d < days && p < plans)
                continue;
            fuzz::require(plan_is_empty(schedule.days[d].plans[p]), "a plan outside the form");
        }
    }
}

// The answer's objects as the positional arrays the pages send.
JsonPtr positional_of(json_object* answer, bool with_action) {
    // Each day becomes an array of [startTime, endTime] arrays, with actionType appended third
    // when with_action is set. json_object_get adds a reference because each value now has two
    // owners, answer and the new arrays.
    JsonPtr days(json_object_new_array());
    for (std::size_t d = 0; d < json_array_size(answer); ++d) {
        json_object* day = json_array_element(answer, d);
        json_object* plans = json_object_new_array();
        for (std::size_t p = 0; p < json_array_size(day); ++p) {
            json_object* plan = json_array_element(day, p);
            json_object* values = json_object_new_array();
            json_array_append(values, json_object_get(json_object_object_get(plan, "startTime")));
            json_array_append(values, json_object_get(json_object_object_get(plan, "endTime")));
            if (with_action)
                json_array_append(values,
                                  json_object_get(json_object_object_get(plan, "actionType")));
            json_array_append(plans, values);
        }
        json_array_append(days.get(), plans);
    }
    JsonPtr holder(json_object_new_object());
    // release hands the days array to holder, which then owns it.
    json_object_object_add(holder.get(), "s", days.release());
    return holder;
}

void check_round_trip(const schedule_record& schedule, bool ipc) {
    JsonPtr answer =
        ipc ? get_schedule_json_object_ipc(&schedule) : get_schedule_json_object(&schedule);
    // The answer is the days array itself, with one entry per day.
    fuzz::require(json_array_size(answer.get()) == kScheduleDays, "an answer without 8 days");
    JsonPtr again = positional_of(answer.get(), !ipc);
    auto read_back = std::make_unique<schedule_record>();
    int result = ipc ? get_schedule_by_json_ipc(again.get(), "s", read_back.get())
                     : get_schedule_by_json(again.get(), "s", read_back.get());
    fuzz::require(result == 0, "an answer that does not read back");
    // The whole record must match byte for byte, the parts outside the form included.
    fuzz::require(std::memcmp(read_back.get(), &schedule, sizeof schedule) == 0,
                  "a schedule that reads back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    JsonPtr value(get_request_tokener_json_object(text.c_str()));
    JsonPtr holder(json_object_new_object());
    // An input that does not parse leaves holder without "s".
    if (value)
        json_object_object_add(holder.get(), "s", json_object_get(value.get()));

    // make_unique value-initializes, so the record starts all zero.
    auto schedule = std::make_unique<schedule_record>();
    if (get_schedule_by_json(holder.get(), "s", schedule.get()) == 0) {
        check_texts(*schedule);
        check_outside_the_form_is_empty(*schedule, kScheduleDays, kScheduleJsonPlans);
        check_round_trip(*schedule, false);
    }
    // Reuses the record the first decode may have filled, so the checks below also require the IPC
    // decode to overwrite or clear what that decode left.
    if (get_schedule_by_json_ipc(holder.get(), "s", schedule.get()) == 0) {
        check_texts(*schedule);
        check_outside_the_form_is_empty(*schedule, kIpcScheduleDays, kIpcSchedulePlans);
        for (int d = 0; d < kScheduleDays; ++d)
            fuzz::require(schedule->days[d].valid == (d < kIpcScheduleDays), "a day's flag");
        check_round_trip(*schedule, true);
    }
    // value may be null here when the input did not parse.
    uint64_t mask = get_copy_flag_by_json(value.get(), "copyChn", "copyCnt");
    fuzz::require(mask == batch_list(value.get(), "copyCnt", "copyChn", 64).mask,
                  "a copy mask that differs from the batch list");
    return 0;
}
