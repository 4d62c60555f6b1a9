/*
 * Converts a schedule record to JSON as an array of days of plan objects, and reads it back from
 * positional arrays of days and plans. schedule_json and schedule_from_json do the work for both
 * forms. The ipc flag changes the day and plan counts, drops the action type and brings in each
 * day's valid flag. The exported names are thin wrappers over those two functions.
 * get_copy_flag_by_json reduces a dialog's id list to a 64-bit mask.
 */
#include "core/schedule_codec.h"

#include <cstdio>
#include <cstring>

#include "core/json_array.h"

namespace {

// The text of element i of a plan, copied as printf "%s" would, cut to the field.
template <std::size_t N>
void copy_plan_text(json_object* plan, std::size_t i, char (&field)[N], const char* absent_text) {
    // When the element yields no text, absent_text is written instead. snprintf keeps at most N -
    // 1 characters, so a 32-byte field holds 31.
    const char* text = json_object_get_string(json_array_element(plan, i));
    std::snprintf(field, N, "%s", text ? text : absent_text);
}

json_object* plan_text(const char (&field)[32], bool shown) {
    if (!shown)
        return json_object_new_string("");
    // strnlen stops at the field's 32 bytes, so a time without a NUL does not run past the field.
    // A hidden plan gives "".
    return json_object_new_string_len(field, static_cast<int>(strnlen(field, sizeof field)));
}

// A schedule answer holds hundreds of plans: their keys are the literals themselves, not copies.
JsonPtr plan_object(const schedule_segment& segment, bool with_action, bool shown) {
    // JSON_C_OBJECT_KEY_IS_CONSTANT makes json-c keep the key pointer without copying it. That
    // holds only because each key is a string literal that outlives the object.
    constexpr unsigned kLiteralKey = JSON_C_OBJECT_KEY_IS_CONSTANT;
    JsonPtr plan(json_object_new_object());
    json_object_object_add_ex(plan.get(), "startTime", plan_text(segment.start, shown),
                              kLiteralKey);
    json_object_object_add_ex(plan.get(), "endTime", plan_text(segment.end, shown), kLiteralKey);
    if (with_action) {
        json_object_object_add_ex(plan.get(), "actionType", json_object_new_int(segment.action),
                                  kLiteralKey);
    }
    return plan;
}

// 8 days of the first 12 plans as objects; `ipc` leaves out the action type and empties the
// texts of invalid days.
JsonPtr schedule_json(const schedule_record* schedule, bool ipc) {
    if (schedule == nullptr)
        return nullptr;
    JsonPtr days(json_object_new_array());
    for (const schedule_day& day : schedule->days) {
        json_object* plans = json_object_new_array();
        // The normal form shows every day. The IPC form shows a day's times only when its valid
        // flag is nonzero.
        bool shown = !ipc || day.valid != 0;
        // Only the first 12 of the 48 plans per day are encoded, so 8 days give 96 objects.
        for (int p = 0; p < kScheduleJsonPlans; ++p) {
            json_array_append(plans, plan_object(day.plans[p], !ipc, shown).release());
        }
        json_array_append(days.get(), plans);
    }
    return days;
}

// The member as an array of days, when every argument is there.
json_object* schedule_member(json_object* object, const char* name,
                             const schedule_record* schedule) {
    if (object == nullptr || name == nullptr || schedule == nullptr)
        return nullptr;
    json_object* member = nullptr;
    // get_ex succeeds for a member whose value is JSON null but yields a null pointer, so {"name":
    // null} is also refused here.
    if (!json_object_is_type(object, json_type_object) ||
        !json_object_object_get_ex(object, name, &member) || member == nullptr)
        return nullptr;
    return member;
}

int schedule_from_json(json_object* object, const char* name, schedule_record* schedule, bool ipc) {
    json_object* days = schedule_member(object, name, schedule);
    if (days == nullptr)
        return -1;
    *schedule = schedule_record{};
    // Example: the IPC form reads 7 days of 10 plans and the normal form 8 days of 12. Plans 12 to
    // 47 always stay zero.
    const int day_count = ipc ? kIpcScheduleDays : kScheduleDays;
    const int plan_count = ipc ? kIpcSchedulePlans : kScheduleJsonPlans;
    for (int d = 0; d < day_count; ++d) {
        json_object* plans = json_array_element(days, static_cast<std::size_t>(d));
        for (int p = 0; p < plan_count; ++p) {
            // With "" as absent_text, a missing time reads as an empty string. The IPC form reads
            // no action type.
            read_schedule_plan(json_array_element(plans, static_cast<std::size_t>(p)),
                               schedule->days[d].plans[p], "", !ipc);
        }
        // Each IPC day read is marked valid even when its array was missing. Day 7 keeps the 0 it
        // got from the clearing.
        if (ipc)
            schedule->days[d].valid = 1;
    }
    return 0;
}

}  // namespace

void read_schedule_plan(json_object* plan, schedule_segment& segment, const char* absent_text,
                        bool with_action) {
    // A non-array plan returns with the segment unchanged. After schedule_from_json's clearing,
    // that segment is empty.
    if (json_as_array(plan) == nullptr)
        return;
    copy_plan_text(plan, 0, segment.start, absent_text);
    copy_plan_text(plan, 1, segment.end, absent_text);
    if (with_action)
        segment.action = json_object_get_int(json_array_element(plan, 2));
}

JsonPtr schedule_plan_json(const schedule_segment& segment, bool with_action) {
    return plan_object(segment, with_action, true);
}

JsonPtr get_schedule_json_object(const schedule_record* schedule) {
    return schedule_json(schedule, false);
}

int get_schedule_by_json(json_object* object, const char* name, schedule_record* schedule) {
    return schedule_from_json(object, name, schedule, false);
}

JsonPtr get_schedule_json_object_ex(const schedule_record* schedule) {
    return get_schedule_json_object(schedule);
}

int get_schedule_by_json_ex(json_object* object, const char* name, schedule_record* schedule) {
    return get_schedule_by_json(object, name, schedule);
}

JsonPtr get_schedule_json_object_ipc(const schedule_record* schedule) {
    return schedule_json(schedule, true);
}

int get_schedule_by_json_ipc(json_object* object, const char* name, schedule_record* schedule) {
    return schedule_from_json(object, name, schedule, true);
}

uint64_t get_copy_flag_by_json(json_object* object, const char* list_name, const char* count_name) {
    if (object == nullptr || list_name == nullptr || count_name == nullptr)
        return 0;
    // At most 64 list entries are read, one per mask bit.
    return batch_list(object, count_name, list_name, 64).mask;
}
