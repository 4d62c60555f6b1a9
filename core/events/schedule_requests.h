// The requests about one weekly schedule: getters whose request text is the number of the
// source, setters whose JSON carries the source and "schedule".
#pragma once

#include <json-c/json.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "core/events/event_fields.h"
#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

using ScheduleReader = int (*)(const char* db, schedule_record* schedule, int id);
using ScheduleWriter = int (*)(const char* db, const schedule_record* schedule, int id);

// The number a request text holds in decimal (read as atoi reads it), when it lies in
// [0, ids); nothing for an empty text or a number outside.
std::optional<int32_t> id_of_text(const char* text, int ids);

// The schedule of the source the text names, as 8 arrays of 12 plan objects (JSON). No answer
// for an empty text or a number outside [0, ids).
void answer_schedule_of(const char* text, ScheduleReader read, int ids);

// The "schedule" member (8 days of 12 [start, end, action type] plans) as a record; null when
// the member is absent.
std::unique_ptr<schedule_record> request_schedule(json_object* request);

// What a setter does with a source outside its table: answer nothing, or the text error.
enum class Refusal { Silent, TextError };

// The source a setter names ("camId" and, for some, "type", checked by the table). Nothing for
// bad JSON; nothing either for a failed check, after the text error when `refusal` says so.
std::optional<event_fields::source_request> checked_source(json_object* request,
                                                           std::span<const JsonField> fields,
                                                           Refusal refusal);

// The source and "schedule" of a single setter; a request without schedule is refused like a
// source outside the table.
struct SourceSchedule {
    int32_t id;
    std::unique_ptr<schedule_record> schedule;
};
std::optional<SourceSchedule> checked_source_schedule(json_object* request,
                                                      std::span<const JsonField> fields,
                                                      Refusal refusal);
