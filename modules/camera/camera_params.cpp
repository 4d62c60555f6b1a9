// Camera parameters relayed to the cameras: the members a field table cannot place (channel
// lists, selections, schedules), the builders of the messages that need more than a table, and
// the answers written from the cameras' replies. The pages themselves are RELAY rows of the
// module list; replies are read within their records, counts within their tables.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/json_build.h"
#include "core/module_kit.h"
#include "core/schedule_codec.h"
#include "modules/camera/camera_module.h"
#include "modules/camera/camera_param_fields.h"

namespace camera_param_fields {

namespace {

// Copies the eight bytes with memcpy rather than dereferencing, so the field needs no uint64_t
// alignment and is not read through a mismatched pointer type.
uint64_t load_mask(const void* field) {
    uint64_t mask;
    std::memcpy(&mask, field, sizeof mask);
    return mask;
}

// Counterpart of load_mask: writes all eight bytes of the field, so the field must be at least
// that wide.
void store_mask(void* field, uint64_t mask) {
    std::memcpy(field, &mask, sizeof mask);
}

// Renders the mask as channel selection text in a stack buffer of kSelectionTextSize, then wraps
// that text as a JSON string; the encoders of both selection forms and the upgrade answer share
// it.
json_object* selection_text(uint64_t mask) {
    char text[kSelectionTextSize];
    channel_text_of_mask(mask, text, sizeof text);
    return json_object_new_string(text);
}

// The text of a member (a string; anything else is refused), or null.
const char* member_string(json_object* member) {
    // A number or object in place of the text counts as refused, not as empty, so callers can tell
    // a wrong type from a valid empty string.
    if (member == nullptr || !json_object_is_type(member, json_type_string))
        return nullptr;
    return json_object_get_string(member);
}

// A selection member: a string of "0"/"1" (absent: none selected).
int decode_selection(json_object* member, uint64_t& mask) {
    // An absent member is accepted and selects no channel, while a present member that is not a
    // string, or is not of the selection form, returns -1 and leaves the mask untouched.
    if (member == nullptr) {
        mask = 0;
        return 0;
    }
    const char* text = member_string(member);
    if (text == nullptr || !json_text_has_form(text, JsonTextForm::ChannelSelection))
        return -1;
    // The text is read for at most kChannelCount channels, one character per channel.
    mask = channel_mask_of_text(text, kChannelCount);
    return 0;
}

// The ids of an array member, at most 64 entries, ids outside 0..63 skipped.
uint64_t mask_of_ids(json_object* list) {
    // Only the first kChannelCount entries are examined, and non-integer entries are passed over,
    // so a longer or mixed array never fails, it only loses entries.
    uint64_t mask = 0;
    const std::size_t entries = std::min<std::size_t>(json_array_size(list), kChannelCount);
    for (std::size_t i = 0; i < entries; ++i) {
        json_object* element = json_array_element(list, i);
        if (element != nullptr && json_object_is_type(element, json_type_int))
            mask |= channel_bit(json_object_get_int(element));
    }
    return mask;
}

// A plan's integer element, 0 when it is missing.
int32_t plan_int(json_object* plan, std::size_t i) {
    return json_object_get_int(json_array_element(plan, i));
}

// snprintf with "%s" truncates to N-1 characters and always ends the field with a NUL; a missing
// or non-text element leaves the field empty.
template <std::size_t N>
void copy_plan_text(json_object* plan, std::size_t i, char (&field)[N]) {
    const char* text = json_object_get_string(json_array_element(plan, i));
    std::snprintf(field, N, "%s", text != nullptr ? text : "");
}

// Element i of a JSON array as a record decoded by the table (zeroed, absent members 0).
template <typename Record, std::size_t N>
Record element_record(json_object* list, std::size_t i, const std::array<JsonField, N>& table) {
    // Value-initialised, so any member the table does not find stays zero; an element that is not
    // an object gives an all-zero record instead of an error.
    Record record{};
    json_object* element = json_array_element(list, i);
    if (element != nullptr && json_object_is_type(element, json_type_object))
        json_decode_fields(element, table, record);
    return record;
}

// How many entries of a list a request gives: min("count", list length, capacity), 0 or more.
std::size_t bounded_entries(int32_t count, json_object* list, std::size_t capacity) {
    // A zero or negative count returns 0 before the cast, because casting a negative int32_t to
    // size_t would give a huge bound. Example: count 5, list of 3, capacity 4 gives 3.
    if (count <= 0)
        return 0;
    return std::min({static_cast<std::size_t>(count), json_array_size(list), capacity});
}

// The text of a reply from `offset` to its end, ended at a NUL inside.
std::string reply_text_from(std::span<const char> reply, std::size_t offset) {
    // An offset at or past the end gives an empty string. strnlen is bounded by the bytes left, so
    // a reply with no NUL still stops at its end; "ab\0cd" from 0 gives "ab".
    if (reply.size() <= offset)
        return {};
    const char* text = reply.data() + offset;
    return std::string(text, strnlen(text, reply.size() - offset));
}

// Builds an object with the single text member and sends it; JsonPtr owns the object and releases
// it after answer_json returns.
void answer_one_text(const char* key, const std::string& text) {
    JsonPtr answer(json_object_new_object());
    add_text(answer.get(), key, text.c_str());
    answer_json(answer.get());
}

}  // namespace

// ---- Custom members -----------------------------------------------------------------------------

json_object* encode_selection_mask(const void* field) {
    return selection_text(load_mask(field));
}

// The field is written only after the member decodes, so a refused member keeps the previous mask.
int decode_selection_mask(json_object* member, void* field) {
    uint64_t mask = 0;
    if (decode_selection(member, mask) != 0)
        return -1;
    store_mask(field, mask);
    return 0;
}

// The stored mask holds the complement of the selection: a channel whose stored bit is clear is
// shown as selected.
json_object* encode_inverted_selection_mask(const void* field) {
    return selection_text(~load_mask(field));
}

int decode_inverted_selection_mask(json_object* member, void* field) {
    uint64_t mask = 0;
    if (decode_selection(member, mask) != 0)
        return -1;
    // Stores the complement, so an absent member, which selects nothing, stores a mask with every
    // bit set.
    store_mask(field, ~mask);
    return 0;
}

// Lists the ids of the set bits in ascending order, for channels 0 to kChannelCount-1 only; a mask
// of 0b101 gives [0, 2].
json_object* encode_channel_list_mask(const void* field) {
    json_object* list = json_object_new_array();
    const uint64_t mask = load_mask(field);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (mask & channel_bit(channel))
            json_array_append(list, json_object_new_int(channel));
    }
    return list;
}

// An absent member passes this check, but a member of any non-array type is refused; the mask is
// then rebuilt from the ids alone, replacing the old one.
int decode_channel_list_mask(json_object* member, void* field) {
    if (member != nullptr && json_as_array(member) == nullptr)
        return -1;
    store_mask(field, mask_of_ids(member));
    return 0;
}

// The field is selection text, and the answer is the index of its first '1' within kChannelCount
// characters; "0010..." gives 2. With no '1' the answer is 0, the same as when channel 0 is
// selected.
json_object* encode_channel_selection(const void* field) {
    const char* text = static_cast<const char*>(field);
    const char* one = static_cast<const char*>(std::memchr(text, '1', kChannelCount));
    return json_object_new_int(one != nullptr ? static_cast<int>(one - text) : 0);
}

// Only an integer that is_channel accepts is stored; it becomes selection text with that one
// channel set, written across kSelectionTextSize bytes of the field.
int decode_channel_selection(json_object* member, void* field) {
    if (member == nullptr || !json_object_is_type(member, json_type_int))
        return -1;
    const int64_t channel = json_object_get_int64(member);
    if (!is_channel(channel))
        return -1;
    channel_text_of_mask(channel_bit(static_cast<int>(channel)), static_cast<char*>(field),
                         kSelectionTextSize);
    return 0;
}

// The month is answered as a timestamp text: a four-digit year and a two-digit month, with the day
// fixed at 01 and the time at 00:00:00.
json_object* encode_year_month(const void* field) {
    record_month month;
    std::memcpy(&month, field, sizeof month);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-01 00:00:00", month.year, month.month);
    return json_object_new_string(text);
}

// sscanf reads only the leading "year-month" and ignores the rest, so the timestamp text written
// by the encoder decodes back. Months outside 1..12 are refused and the year is unchecked; on
// refusal the field keeps its old value.
int decode_year_month(json_object* member, void* field) {
    const char* text = member_string(member);
    record_month month{};
    if (text == nullptr || std::sscanf(text, "%d-%d", &month.year, &month.month) != 2 ||
        month.month < 1 || month.month > 12)
        return -1;
    std::memcpy(field, &month, sizeof month);
    return 0;
}

json_object* encode_stream_flag(const void* field) {
    int32_t flag;
    std::memcpy(&flag, field, sizeof flag);
    return json_object_new_int(flag);
}

// Never refuses: a value of 1 stores 1, and every other value stores 0.
int decode_stream_flag(json_object* member, void* field) {
    const int32_t flag = json_object_get_int(member) == 1 ? 1 : 0;
    std::memcpy(field, &flag, sizeof flag);
    return 0;
}

json_object* encode_schedule(const void* field) {
    // release() hands the built object to the caller, which takes over its ownership.
    return get_schedule_json_object(static_cast<const schedule_record*>(field)).release();
}

// The whole record is reset first, so days or plans missing from the member stay zero.
// kScheduleDays days of kScheduleJsonPlans plans each are read, and the result is always 0.
int decode_schedule(json_object* member, void* field) {
    auto* schedule = static_cast<schedule_record*>(field);
    *schedule = schedule_record{};
    for (int d = 0; d < kScheduleDays; ++d) {
        json_object* plans = json_array_element(member, static_cast<std::size_t>(d));
        for (int p = 0; p < kScheduleJsonPlans; ++p) {
            read_schedule_plan(json_array_element(plans, static_cast<std::size_t>(p)),
                               schedule->days[d].plans[p], "");
        }
    }
    return 0;
}

json_object* encode_camera_schedule(const void* field) {
    return get_schedule_json_object_ipc(static_cast<const schedule_record*>(field)).release();
}

// Reads kIpcScheduleDays days of kIpcSchedulePlans plans, passing false as read_schedule_plan's
// extra argument, and marks each of those days valid even when its array is missing.
int decode_camera_schedule(json_object* member, void* field) {
    auto* schedule = static_cast<schedule_record*>(field);
    *schedule = schedule_record{};
    for (int d = 0; d < kIpcScheduleDays; ++d) {
        json_object* plans = json_array_element(member, static_cast<std::size_t>(d));
        for (int p = 0; p < kIpcSchedulePlans; ++p) {
            read_schedule_plan(json_array_element(plans, static_cast<std::size_t>(p)),
                               schedule->days[d].plans[p], "", false);
        }
        schedule->days[d].valid = 1;
    }
    return 0;
}

using ExposurePlans = exposure_plan[8][48];

// Writes all 8 stored days but only the first kScheduleJsonPlans plans of each, every plan as an
// object with named members.
json_object* encode_exposure_schedule(const void* field) {
    const auto& plans = *static_cast<const ExposurePlans*>(field);
    json_object* days = json_object_new_array();
    for (const auto& day : plans) {
        json_object* list = json_object_new_array();
        for (int p = 0; p < kScheduleJsonPlans; ++p) {
            json_object* plan = json_object_new_object();
            add_field_text(plan, "startTime", day[p].start);
            add_field_text(plan, "endTime", day[p].end);
            add_int(plan, "actionType", day[p].action);
            add_int(plan, "exposureTime", day[p].exposure_time);
            add_int(plan, "gainLevel", day[p].gain_level);
            json_array_append(list, plan);
        }
        json_array_append(days, list);
    }
    return days;
}

// Each plan is read as a positional array: start, end, action, exposure time, gain level. The
// stored table is zeroed first, so a plan that is not an array, and every day past kScheduleDays,
// stays zero.
int decode_exposure_schedule(json_object* member, void* field) {
    auto& plans = *static_cast<ExposurePlans*>(field);
    std::memset(&plans, 0, sizeof plans);
    for (int d = 0; d < kScheduleDays; ++d) {
        json_object* day = json_array_element(member, static_cast<std::size_t>(d));
        for (int p = 0; p < kScheduleJsonPlans; ++p) {
            json_object* plan = json_as_array(json_array_element(day, static_cast<std::size_t>(p)));
            if (plan == nullptr)
                continue;
            copy_plan_text(plan, 0, plans[d][p].start);
            copy_plan_text(plan, 1, plans[d][p].end);
            plans[d][p].action = plan_int(plan, 2);
            plans[d][p].exposure_time = plan_int(plan, 3);
            plans[d][p].gain_level = plan_int(plan, 4);
        }
    }
    return 0;
}

using TrackingArea = int32_t[8];

// All 8 integers of the area are answered, with no count.
json_object* encode_tracking_area(const void* field) {
    const auto& area = *static_cast<const TrackingArea*>(field);
    return int_list(area);
}

// Zeroed first, then filled with up to 8 entries: extra entries are ignored and a short list
// leaves the tail at zero, so 6 entries leave the last two at 0.
int decode_tracking_area(json_object* member, void* field) {
    auto& area = *static_cast<TrackingArea*>(field);
    std::memset(&area, 0, sizeof area);
    const std::size_t entries = std::min<std::size_t>(json_array_size(member), std::size(area));
    for (std::size_t i = 0; i < entries; ++i)
        area[i] = json_object_get_int(json_array_element(member, i));
    return 0;
}

// ---- Builders -----------------------------------------------------------------------------------

bool build_watermark_set(json_object*, watermark_set_msg& message) {
    // Every copy flag is normalised to '0' or '1', the text is ended after kChannelCount flags,
    // and the message's own channel is then set to '1' so it is always among the channels copied
    // to.
    for (int n = 0; n < kChannelCount; ++n) message.copy[n] = message.copy[n] == '1' ? '1' : '0';
    message.copy[kChannelCount] = '\0';
    message.copy[message.channel] = '1';
    return true;
}

bool build_enhancement_set(json_object* request, image_enhancement_set_msg& message) {
    // Every slot starts at -1, so unused slots stay -1. Accepted ids are packed to the front in
    // request order, and non-integers and invalid ids are skipped: [3, "x", 5] gives 3, 5, then
    // -1.
    std::fill(std::begin(message.channels), std::end(message.channels), -1);
    json_object* list = json_array_member(request, "channel");
    const std::size_t entries = std::min<std::size_t>(json_array_size(list), kChannelCount);
    std::size_t used = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        json_object* element = json_array_element(list, i);
        if (element == nullptr || !json_object_is_type(element, json_type_int))
            continue;
        const int64_t id = json_object_get_int64(element);
        if (is_channel(id))
            message.channels[used++] = static_cast<int32_t>(id);
    }
    return true;
}

bool build_day_night_set(json_object*, day_night_set_msg& message) {
    // The count is forced to 1 whatever the request carried, so the template set is taken as a
    // single template.
    message.templates.count = 1;
    return true;
}

bool build_day_night_batch(json_object* request, day_night_set_msg& message) {
    day_night_record& record = message.templates;
    json_object* list = json_array_member(request, "image");
    // The count already in the message is bounded by the array length and kDayNightTemplates, then
    // rewritten to the number decoded: count 4 with two elements sends 2.
    const std::size_t entries = bounded_entries(record.count, list, kDayNightTemplates);
    for (std::size_t i = 0; i < entries; ++i)
        record.templates[i] = element_record<day_night_template>(list, i, kDayNightTemplate);
    record.count = static_cast<int32_t>(entries);
    return true;
}

bool build_detect_areas_set(json_object* request, detect_areas_set_msg& message) {
    json_object* list = json_array_member(request, "area");
    // Same bounding as the day/night batch, with kSetDetectAreas as the capacity; the count sent
    // is the number of areas actually decoded.
    const std::size_t entries = bounded_entries(message.count, list, kSetDetectAreas);
    for (std::size_t i = 0; i < entries; ++i)
        message.areas[i] = element_record<detect_area>(list, i, kDetectArea);
    message.count = static_cast<int32_t>(entries);
    return true;
}

bool build_event_schedule_set(json_object* request, ipc_event_schedule_set_msg& message) {
    // Only the mask of the copy list is kept from batch_list; its other results are dropped.
    message.copy_mask = batch_list(request, "copyCnt", "copyChn", kChannelCount).mask;
    return true;
}

// ---- Answers ------------------------------------------------------------------------------------

void write_ok_or_error(const int32_t& status) {
    // Only a status of 0 answers "OK"; any other value answers "ERROR".
    answer_text(status == 0 ? "OK" : "ERROR");
}

void write_gui_command_result(std::span<const char> reply) {
    // The reply must reach past kGuiReplyTextOffset, otherwise a JSON error is sent; the result is
    // the text from that offset up to its first NUL.
    if (reply.size() <= static_cast<std::size_t>(kGuiReplyTextOffset)) {
        cgi_error_to_webserver(kJsonResponse);
        return;
    }
    answer_one_text("result", reply_text_from(reply, kGuiReplyTextOffset));
}

void write_chip_code(std::span<const char> reply) {
    // An empty reply sends a JSON error instead of an empty chip code.
    if (reply.empty()) {
        cgi_error_to_webserver(kJsonResponse);
        return;
    }
    answer_one_text("chip_code", reply_text_from(reply, 0));
}

void write_motion_status(const motion_status_record& status) {
    char text[kSelectionTextSize];
    // The motion mask is answered as selection text, one character per channel.
    channel_text_of_mask(status.mask, text, sizeof text);
    answer_one_text("Motion", text);
}

void write_channels_model(std::span<const camera_model_record> models) {
    // No models sends a JSON error. Otherwise each model is encoded by the table into its own
    // object, and release() moves that object into the "IPC" array, which the answer then owns.
    if (models.empty()) {
        cgi_error_to_webserver(kJsonResponse);
        return;
    }
    JsonPtr answer(json_object_new_object());
    json_object* list = json_object_new_array();
    for (const camera_model_record& model : models) {
        JsonPtr entry(json_object_new_object());
        json_encode_fields(entry.get(), kCameraModelAnswer, model);
        json_array_append(list, entry.release());
    }
    json_object_object_add(answer.get(), "IPC", list);
    answer_json(answer.get());
}

void write_audio_info(const audio_info_record& audio) {
    // The field table is static constexpr, so it is built once and names each scalar member sent.
    static constexpr std::array kValues{
        JSON_INT_FIELD(audio_info_record, res, "res"),
        JSON_INT_FIELD(audio_info_record, support, "support"),
        JSON_INT_FIELD(audio_info_record, support_mode, "supportMode"),
        JSON_INT_FIELD(audio_info_record, support_input_mode, "supportInputMode"),
        JSON_INT_FIELD(audio_info_record, channel, "chnid"),
        JSON_INT_FIELD(audio_info_record, audio_enable, "audioEnable"),
        JSON_INT_FIELD(audio_info_record, audio_mode, "audioMode"),
        JSON_INT_FIELD(audio_info_record, denoise, "denoise"),
        JSON_INT_FIELD(audio_info_record, output_volume, "outputVolume"),
        JSON_INT_FIELD(audio_info_record, audio_bitrate, "audioBitrate"),
        JSON_INT_FIELD(audio_info_record, config, "config"),
        JSON_INT_FIELD(audio_info_record, encode_value, "encodeValue"),
        JSON_INT_FIELD(audio_info_record, sample_rate_value, "sampleRateValue"),
    };
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), kValues, audio);
    // Each count is clamped to its slot count before first() is applied, so a count from the reply
    // can never slice past the array.
    const auto bitrates =
        std::span(audio.bitrates)
            .first(static_cast<std::size_t>(clamp_count(audio.bitrate_count, kAudioValueSlots)));
    const auto rates = std::span(audio.sample_rates)
                           .first(static_cast<std::size_t>(
                               clamp_count(audio.sample_rate_count, kAudioValueSlots)));
    json_object_object_add(answer.get(), "bitrateInfo", int_list(bitrates));
    json_object_object_add(answer.get(), "sampleRateInfo", int_list(rates));
    // The option count is clamped the same way, and each option's values are clamped by that
    // option's own count against kAudioOptionValues.
    json_object* options = json_object_new_array();
    for (int i = 0; i < clamp_count(audio.option_count, kAudioOptionSlots); ++i) {
        const audio_option& option = audio.options[i];
        json_object* entry = json_object_new_object();
        add_field_text(entry, "name", option.name);
        json_object_object_add(entry, "values",
                               int_list(std::span(option.values)
                                            .first(static_cast<std::size_t>(
                                                clamp_count(option.count, kAudioOptionValues)))));
        json_array_append(options, entry);
    }
    json_object_object_add(answer.get(), "options", options);
    answer_json(answer.get());
}

void write_day_night(const day_night_record& record) {
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "id", record.channel);
    add_int(answer.get(), "type", record.type);
    json_object* image = json_object_new_array();
    // Only the clamped number of templates is listed, so a count in the reply larger than
    // kDayNightTemplates cannot read past the array.
    for (int i = 0; i < clamp_count(record.count, kDayNightTemplates); ++i) {
        json_object* entry = json_object_new_object();
        json_encode_fields(entry, kDayNightTemplate, record.templates[i]);
        json_array_append(image, entry);
    }
    json_object_object_add(answer.get(), "image", image);
    answer_json(answer.get());
}

void write_detect_areas(const detect_areas_record& record) {
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "id", record.channel);
    add_int(answer.get(), "enable", record.enable);
    // The frame uses the same table as the areas, so its members appear at the top level of the
    // answer.
    json_encode_fields(answer.get(), kDetectArea, record.frame);
    add_field_text(answer.get(), "sdkversion", record.sdkversion);
    json_object* areas = json_object_new_array();
    // The areas listed are clamped to kReportedDetectAreas, which can differ from the
    // kSetDetectAreas bound used when setting them.
    for (int i = 0; i < clamp_count(record.count, kReportedDetectAreas); ++i) {
        json_object* entry = json_object_new_object();
        json_encode_fields(entry, kDetectArea, record.areas[i]);
        json_array_append(areas, entry);
    }
    json_object_object_add(answer.get(), "area", areas);
    answer_json(answer.get());
}

void write_log_text(std::span<const char> reply) {
    // The log answer is plain text, so an empty reply sends a text error instead of a JSON error.
    if (reply.empty()) {
        cgi_error_to_webserver(kTextResponse);
        return;
    }
    answer_text(reply_text_from(reply, 0).c_str());
}

void write_record_days(const record_days_record& days) {
    int32_t marks[kMonthDays];
    // Each day of the month becomes 1 when its value is nonzero and 0 otherwise, giving kMonthDays
    // integers.
    for (int d = 0; d < kMonthDays; ++d) marks[d] = days.days[d] != 0 ? 1 : 0;
    JsonPtr answer(int_list(marks));
    answer_json(answer.get());
}

void write_upgrade_state(const camera_upgrade_state_record& state) {
    // Answered as "key=value" lines ended by CRLF: chnid is the whole mask in decimal, and a
    // status line follows only for each channel whose bit is set. A mask of 5 gives chnid=5,
    // status0, status2, then chnMask.
    std::string text =
        "chnid=" + std::to_string(static_cast<long long>(state.channel_mask)) + "\r\n";
    for (int channel = 0; channel < kChannelCount; ++channel) {
        if (state.channel_mask & channel_bit(channel)) {
            text += "status" + std::to_string(channel) + "=" +
                    std::to_string(state.status[channel]) + "\r\n";
        }
    }
    char selection[kSelectionTextSize];
    channel_text_of_mask(state.channel_mask, selection, sizeof selection);
    text += std::string("chnMask=") + selection + "\r\n";
    answer_text(text.c_str());
}

void write_upgrade_online(const camera_upgrade_state_record& state) {
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "chnid",
                           json_object_new_int64(static_cast<int64_t>(state.channel_mask)));
    // Unlike the text form, the JSON form lists every status entry whatever the mask, next to the
    // mask as a number and as selection text.
    json_object_object_add(answer.get(), "status", int_list(state.status));
    json_object_object_add(answer.get(), "chnMask", selection_text(state.channel_mask));
    answer_json(answer.get());
}

}  // namespace camera_param_fields

namespace nvr::camera {

// "/2082": the upgrade page's acknowledgement.
int on_get_camera_upgrade_ack(char*) {
    // A fixed acknowledgement text; the request argument is not read.
    answer_text("CGI SUCCESS");
    return 0;
}

// Reply 8100: the day text of the first record as 31 integers, 1 where the day is not "0".
bool on_get_record_days_text_cb(int count, void* payload) {
    // strnlen is bounded by kMonthDays, so the day text need not end in a NUL, and days past its
    // length count as 0: "1020" gives 1, 0, 1, 0 and then zeros.
    return answer_first_record<record_days_text_record>(
        count, payload, kJsonResponse, [](const record_days_text_record& record) {
            int32_t marks[kMonthDays];
            const std::size_t length = strnlen(record.days, kMonthDays);
            for (std::size_t d = 0; d < kMonthDays; ++d)
                marks[d] = d < length && record.days[d] != '0' ? 1 : 0;
            JsonPtr answer(int_list(marks));
            answer_json(answer.get());
        });
}

}  // namespace nvr::camera
