/*
 * Answers a source's weekly schedule from the number in a getter's request text, and decodes the
 * source and "schedule" member of a setter's JSON. id_of_text screens the text before request_id;
 * answer_schedule_of reads the record from the configuration database and answers it as JSON.
 * checked_source and checked_source_schedule decode the source through the caller's field table
 * and send the text error only for Refusal::TextError.
 */
#include "core/events/schedule_requests.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/json_array.h"
#include "core/request.h"
#include "core/schedule_codec.h"

std::optional<int32_t> id_of_text(const char* text, int ids) {
    if (text == nullptr || text[0] == '\0')
        return std::nullopt;
    return request_id(text, ids);
}

void answer_schedule_of(const char* text, ScheduleReader read, int ids) {
    std::optional<int32_t> id = id_of_text(text, ids);
    // A bad or empty id gets no answer at all, not even an error.
    if (!id)
        return;
    auto schedule = std::make_unique<schedule_record>();
    read(kConfigDbPath, schedule.get(), *id);
    JsonPtr days = get_schedule_json_object(schedule.get());
    answer_json(days.get());
}

json_object* event_fields::encode_empty_schedule_request(const void*) {
    json_object* days = json_object_new_array();
    // One empty array per day, kScheduleDays of them, shows the expected form without any plans.
    for (int d = 0; d < kScheduleDays; ++d) json_array_append(days, json_object_new_array());
    return days;
}

std::unique_ptr<schedule_record> request_schedule(json_object* request) {
    auto schedule = std::make_unique<schedule_record>();
    if (get_schedule_by_json(request, "schedule", schedule.get()) != 0)
        return nullptr;
    return schedule;
}

std::optional<event_fields::source_request> checked_source(json_object* request,
                                                           std::span<const JsonField> fields,
                                                           Refusal refusal) {
    // Null JSON returns nothing without the text error, even under Refusal::TextError.
    if (request == nullptr)
        return std::nullopt;
    auto source = decode_checked<event_fields::source_request>(request, fields);
    if (!source && refusal == Refusal::TextError)
        cgi_error_to_webserver(kTextResponse);
    return source;
}

std::optional<SourceSchedule> checked_source_schedule(json_object* request,
                                                      std::span<const JsonField> fields,
                                                      Refusal refusal) {
    if (request == nullptr)
        return std::nullopt;
    auto source = decode_checked<event_fields::source_request>(request, fields);
    std::unique_ptr<schedule_record> schedule = request_schedule(request);
    // Both parts are decoded first, so a bad source and a missing schedule give the same single
    // refusal.
    if (!source || !schedule) {
        if (refusal == Refusal::TextError)
            cgi_error_to_webserver(kTextResponse);
        return std::nullopt;
    }
    return SourceSchedule{source->cam_id, std::move(schedule)};
}
