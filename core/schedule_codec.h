// The weekly schedule between its record (8 days of 48 plans) and the JSON the pages exchange,
// and the copy-target mask of a dialog's "copy to channels" list.
//
// The pages send a schedule as positional arrays, day by day and plan by plan:
//   [[["08:00", "18:00", 1], ...12 plans], ...8 days]          (the IPC form: [start, end])
// and read it back as objects: [[{"startTime", "endTime", "actionType"}, ...], ...].
// Only the first 12 plans of each day travel (the IPC form: 10 plans of days 0 to 6).
#pragma once

#include <json-c/json.h>

#include <cstdint>

#include "core/json_util.h"
#include "platform/qvdb/qvdb.h"

inline constexpr int kScheduleDays = 8;
inline constexpr int kSchedulePlans = 48;
inline constexpr int kScheduleJsonPlans = 12;
inline constexpr int kIpcScheduleDays = 7;
inline constexpr int kIpcSchedulePlans = 10;

// 8 arrays of 12 objects {"startTime", "endTime", "actionType"}; null for a null record.
JsonPtr get_schedule_json_object(const schedule_record* schedule);
// Member `name` of the object: -1 (record untouched) for a null argument or a missing member.
// Otherwise clears the whole record and takes day d, plan p from element [d][p], an array
// [start, end, action type], for d < 8 and p < 12; times are cut to 31 characters. Days,
// plans or values the member lacks stay empty (zero); a plan that is not an array is empty.
int get_schedule_by_json(json_object* object, const char* name, schedule_record* schedule);
// The same two under the names the event pages use.
JsonPtr get_schedule_json_object_ex(const schedule_record* schedule);
int get_schedule_by_json_ex(json_object* object, const char* name, schedule_record* schedule);

// The IPC form: 8 arrays of 12 objects {"startTime", "endTime"}; both texts are empty on a day
// whose valid flag is 0.
JsonPtr get_schedule_json_object_ipc(const schedule_record* schedule);
// Clears the record, takes days 0 to 6, plans 0 to 9 from [start, end] arrays and marks days 0
// to 6 valid (day 7 stays invalid). -1 (record untouched) for a null argument or a missing
// member.
int get_schedule_by_json_ipc(json_object* object, const char* name, schedule_record* schedule);

// One plan from a positional element [start, end, action type]: a time the element lacks is
// `absent_text` ("" or "(null)"), a missing action type 0. A plan that is not an array is left
// as it is. with_action false reads [start, end] only.
void read_schedule_plan(json_object* plan, schedule_segment& segment, const char* absent_text,
                        bool with_action = true);
// {"startTime", "endTime"[, "actionType"]} of a plan, its texts ended at their fields.
JsonPtr schedule_plan_json(const schedule_segment& segment, bool with_action = true);

// The copy targets of a dialog: bit n for each id n (0 to 63) among the first `count_name`
// entries of the `list_name` array (at most 64 entries are read); 0 for a null argument, a
// missing count or a count of 0 or less.
uint64_t get_copy_flag_by_json(json_object* object, const char* list_name, const char* count_name);
