// System exceptions (disk full, record failure...): their 12 action words, the record-failure
// mail interval and the HTTP notification of each exception kind.
#include <array>
#include <cstring>

#include "core/action_codecs.h"
#include "modules/video/video_module.h"

namespace nvr::video {

using qvdb::txn;

namespace {

constexpr std::size_t kActionWords = 12;
constexpr std::size_t kLeastActionWords = 8;  // a shorter "exception" array changes nothing
constexpr int kExceptionNameBytes = 32;

// The answer's members of an entry (its index is the exception kind's).
constexpr std::array kEntryAnswer{
    JSON_TEXT_FIELD(http_notification_record, url, "url"),
    JSON_TEXT_FIELD(http_notification_record, username, "username"),
    JSON_TEXT_FIELD(http_notification_record, password, "password").as_secret(),
};

// The name of exception kind i; empty for an unused slot.
std::array<char, kExceptionNameBytes> exception_name(int i) {
    std::array<char, kExceptionNameBytes> name{};
    if (get_exception_name(i, name.data(), kExceptionNameBytes) != 0)
        name[0] = '\0';
    return name;
}

JsonPtr http_entries_answer() {
    JsonPtr answer(json_object_new_object());
    for (int i = 0; i < kMaxExceptions; ++i) {
        std::array<char, kExceptionNameBytes> name = exception_name(i);
        if (name[0] == '\0')
            continue;
        http_notification_record entry{};
        qvdb::get(kConfigDbPath, qvdb::kExceptionHttpParams, nullptr, {i, 0}, &entry);
        json_object* item = json_object_new_object();
        json_encode_fields(item, kEntryAnswer, entry);
        json_object_object_add(answer.get(), name.data(), item);
    }
    return answer;
}

// Entry i of "httpParams", kind i from the member of its name (texts within 512, 96 and 64
// characters; a password sent back as the placeholder keeps `stored`'s); index -1 and empty
// for a kind the object does not name.
http_notification_record decode_http_entry(json_object* params, int i,
                                           const http_notification_record& stored) {
    http_notification_record entry{};
    std::array<char, kExceptionNameBytes> name = exception_name(i);
    if (name[0] == '\0' || get_http_params_by_json(i, &entry, params, name.data(), &stored) != 0)
        entry = http_notification_record{.channel = -1};
    return entry;
}

}  // namespace

// "/6999": the HTTP notification of every named exception kind, the 12 action words and the
// record-failure mail interval.
int on_get_exception(char*) {
    trigger_alarms_record actions{};
    read_trigger_alarms(kConfigDbPath, &actions);
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "httpParams", http_entries_answer().release());
    json_object* words = json_object_new_array();
    for (int32_t word : actions.actions) json_array_append(words, json_object_new_int(word));
    json_object_object_add(answer.get(), "exception", words);
    json_object_object_add(answer.get(), "recordFailedMailInterval",
                           json_object_new_int(actions.record_failed_mail_interval));
    answer_json(answer.get());
    return 0;
}

// "/6998": the action words ("exception", at least 8, the missing ones of 12 read 0) and the
// mail interval, and when "httpParams" is there the 14 HTTP notifications, in one transaction;
// 2104 (then 3394); {"status":"CGI SUCCESS"}. Bad JSON or fewer than 8 words: no answer, nothing
// stored or sent.
int on_set_exception(char* text) {
    JsonPtr request = parse_request_object(text);
    json_object* words = json_array_member(request.get(), "exception");
    if (!request || json_array_size(words) < kLeastActionWords)
        return 0;
    trigger_alarms_record actions{};
    for (std::size_t i = 0; i < kActionWords; ++i)
        actions.actions[i] = json_object_get_int(json_array_element(words, i));
    actions.record_failed_mail_interval =
        json_member_int(request.get(), "recordFailedMailInterval");
    json_object* params = nullptr;
    const bool with_http = json_object_object_get_ex(request.get(), "httpParams", &params);
    int stored = qvdb::write_transaction(kConfigDbPath, [&](txn& t) {
        if (t.write(qvdb::kTriggerAlarms, {}, actions) != 0)
            return -1;
        for (int i = 0; with_http && i < kMaxExceptions; ++i) {
            http_notification_record before{};
            if (t.read(qvdb::kExceptionHttpParams, {i, 0}, &before) < 0 ||
                t.write(qvdb::kExceptionHttpParams, {i, 0}, decode_http_entry(params, i, before)) !=
                    0)
                return -1;
        }
        return 0;
    });
    if (stored != 0)
        return 0;
    kVideoLink.tell(exceptions_changed_msg{});
    if (with_http)
        kVideoLink.tell(exception_http_changed_msg{});
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_string("CGI SUCCESS"));
    answer_json(answer.get());
    return 0;
}

}  // namespace nvr::video
