// Holidays: the stored list (at most 32) and one holiday stored at a time; the daemon is told
// (1401) so that recording follows the holiday schedule at once.
#include <array>

#include "modules/record/record_module.h"

namespace nvr::record {

int check_holiday_info(json_object* request) {
    return json_check_fields(request, record_fields::kHoliday);
}

// "/6030": {"holidays": [...]}, the stored holidays in id order.
int on_get_holiday_info(char* text) {
    std::array<holiday_record, kMaxHolidays> holidays{};
    int count = 0;
    read_holidays(kConfigDbPath, holidays.data(), &count);
    JsonPtr list(json_object_new_array());
    for (int i = 0; i < clamp_count(count, kMaxHolidays); ++i) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, record_fields::kHoliday, holidays[i]);
        json_array_append(list.get(), item);
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "holidays", list.release());
    answer_json(answer.get());
    return 0;
}

// "/6031": one holiday, every field from the request (absent: 0 and "(null)") → "OK"; tells
// 1401 and reports the change on holiday id + 1. A bad request: no answer.
int on_set_holiday_info(char* text) {
    std::optional<holiday_record> holiday =
        decode_checked<holiday_record>(text, record_fields::kHoliday);
    if (!holiday)
        return 0;
    write_holiday(kConfigDbPath, &*holiday);
    kRecordLink.tell(holidays_changed_msg{});
    kRecordLink.log_channel(LogOperation::SettingsChanged, LogArea::Holidays, holiday->id);
    answer_text("OK");
    return 0;
}

}  // namespace nvr::record
