// Playback: searching recordings, starting a session (two exchanges in a row: the start, then
// the session's stream), asking its play time, and steering sessions (stop, pause, resume, step,
// speeds, jump). Sessions live in the daemon and are named by the ids it hands out.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "frontend/request_state.h"
#include "modules/stream/stream_module.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::stream {

using namespace stream_fields;

namespace {

constexpr char kTimeFormat[] = "%Y-%m-%d %H:%M:%S";

// The session being started and its play time: kept by the handler (or by the reply of a start
// by masks) for the answer the stream reply writes, and whether the daemon refused the start
// (kept by the start's reply). The exchanges order every access.
struct PlaybackStart {
    int32_t session_id = 0;
    char play_time[32] = {};
    bool refused = false;
};
PlaybackStart g_start;
// The local midnight of the day a search looks at: the minute maps of its reply count from it.
std::time_t g_search_day = 0;

void forget_playback_start() {
    g_start = {};
    g_search_day = 0;
}
NVR_RESET_AFTER_REQUEST(forget_playback_start);

// The sessions a request names: the first `num` ids of its list, at most those present (64).
// Missing ids are not read as 0: session 0 may be someone else's playback.
playback_session_list session_list(int32_t num, const id_list& ids) {
    playback_session_list list{};
    list.count = std::clamp(num, 0, ids.present);
    std::copy_n(ids.ids, list.count, list.ids);
    return list;
}

playback_speed_list speed_list(const speed_request& request) {
    playback_speed_list list{};
    list.speed = request.speed;
    list.count = std::clamp(request.num, 0, request.ids.present);
    std::copy_n(request.ids.ids, list.count, list.ids);
    return list;
}

// The recorder's channel count, at most 64.
int recorder_channels() {
    device_record device{};
    if (db_get_device(kConfigDbPath, &device) != 0)
        return 0;
    return std::clamp(device.max_cameras, 0, kChannelCount);
}

search_playback_msg search_message(const search_request& request) {
    search_playback_msg search{};
    int channels = recorder_channels();
    std::memset(search.channels, '0', static_cast<std::size_t>(channels));
    if (request.channel < channels)
        search.channels[request.channel] = '1';
    search.one = 1;
    search.sub_stream = request.stream_type == 1 ? 1 : 0;
    search.minus_one[0] = search.minus_one[1] = -1;
    std::snprintf(search.start_time, sizeof search.start_time, "%s", request.start_time);
    std::snprintf(search.end_time, sizeof search.end_time, "%s", request.end_time);
    return search;
}

std::string local_time_text(std::time_t seconds) {
    std::tm local{};
    char text[64] = "";
    if (localtime_r(&seconds, &local) != nullptr)
        std::strftime(text, sizeof text, kTimeFormat, &local);
    return text;
}

// The second exchange of a start: the session's stream, answered by on_playback_stream_cb.
void open_playback_stream(int32_t session_id, const char* play_time) {
    g_start.session_id = session_id;
    std::snprintf(g_start.play_time, sizeof g_start.play_time, "%s", play_time);
    kStreamLink.ask_or_reply_error(playback_stream_msg{session_id}, kJsonResponse);
}

template <DeclaredMessage M>
void tell_sessions(const playback_session_list& sessions) {
    M message{};
    message.sessions = sessions;
    kStreamLink.tell(message);
}

// "/4004", "/4006": the sessions of "num" and "sid", told with M; "OK".
template <DeclaredMessage M>
int steer_sessions(const char* text) {
    std::optional<session_request> request = decode_checked<session_request>(text, kSessionRequest);
    if (!request)
        return 0;
    answer_text("OK");
    tell_sessions<M>(session_list(request->num, request->sid));
    return 0;
}

// The local midnight of the day a "%Y-%m-%d %H:%M:%S" text names; 0 for another text.
std::time_t midnight_of(const char* text) {
    std::tm local{};
    if (strptime(text, kTimeFormat, &local) == nullptr)
        return 0;
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    local.tm_isdst = -1;
    std::time_t midnight = std::mktime(&local);
    return midnight == static_cast<std::time_t>(-1) ? 0 : midnight;
}

// The time `minute` minutes into the searched day; the day's last minute as its end, 24:00:00.
std::string minute_text(int minute, bool day_end) {
    std::string text = local_time_text(g_search_day + std::time_t{minute} * 60);
    if (day_end && text.size() == std::strlen("2026-12-07 23:59:00"))
        text.replace(text.size() - 8, 5, "24:00");
    return text;
}

// A minute map as sections: each run of minutes of one record type other than 0, from its first
// minute to the first minute after it (a run to the day's end ends at 24:00:00).
void answer_minute_map(int32_t channel, const uint8_t (&minutes)[kMinutesOfADay]) {
    json_object* sections = json_object_new_array();
    for (int start = 0; start < kMinutesOfADay;) {
        int end = start + 1;
        while (end < kMinutesOfADay && minutes[end] == minutes[start]) ++end;
        if (minutes[start] != 0) {
            const bool day_end = end == kMinutesOfADay;
            json_object* item = json_object_new_object();
            json_object_object_add(item, "startTime",
                                   json_object_new_string(minute_text(start, false).c_str()));
            json_object_object_add(
                item, "endTime",
                json_object_new_string(minute_text(day_end ? end - 1 : end, day_end).c_str()));
            json_object_object_add(item, "recordType", json_object_new_int(minutes[start]));
            json_array_append(sections, item);
        }
        start = end;
    }
    const int found = static_cast<int>(json_array_size(sections));
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status",
                           json_object_new_string(found > 0 ? "OK" : "NO MATCHES"));
    json_object_object_add(answer.get(), "camId", json_object_new_int(channel));
    json_object_object_add(answer.get(), "sectionNum", json_object_new_int(found));
    json_object_object_add(answer.get(), "section", sections);
    answer_json(answer.get());
}

// {"status": "OK", <list_key>: [{<time_key>: seconds, "sid"}]} of a reply listing sessions and
// their times; the JSON error response for a reply without a whole record. True: answered.
bool answer_session_times(int count, void* payload, const char* list_key, const char* time_key) {
    if (count < 1)
        return answer_first_record<session_time>(count, payload, kJsonResponse,
                                                 [](const session_time&) {});
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
    json_object* times = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        session_time entry = *reply_record<session_time>(count, payload, i);
        json_object* item = json_object_new_object();
        json_object_object_add(item, time_key, json_object_new_int64(entry.seconds));
        json_object_object_add(item, "sid", json_object_new_int(entry.session_id));
        json_array_append(times, item);
    }
    json_object_object_add(answer.get(), list_key, times);
    answer_json(answer.get());
    return true;
}

// A session id, as the text reads with atoi.
int32_t session_of_text(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

int stream_fields::decode_id_list(json_object* member, void* field) {
    id_list list{};
    std::size_t size = std::min<std::size_t>(json_array_size(member), kMaxPlaybackSessions);
    for (std::size_t i = 0; i < size; ++i) {
        list.ids[i] = json_object_get_int(json_array_element(member, i));
    }
    list.present = static_cast<int32_t>(size);
    std::memcpy(field, &list, sizeof list);
    return 0;
}

json_object* stream_fields::encode_id_list(const void* field) {
    id_list list;
    std::memcpy(&list, field, sizeof list);
    json_object* ids = json_object_new_array();
    for (int32_t i = 0; i < std::clamp(list.present, 0, kMaxPlaybackSessions); ++i)
        json_array_append(ids, json_object_new_int(list.ids[i]));
    return ids;
}

// "/4000": closes the session a previous search opened ("sid" 0 or more), then searches the
// channel's recordings from "time" to "endTime".
int on_search_playback(char* text) {
    std::optional<search_request> request = decode_checked<search_request>(text, kSearchRequest);
    if (!request)
        return 0;
    if (request->sid >= 0) {
        playback_session_list previous{};
        previous.ids[0] = request->sid;
        previous.count = 1;
        tell_sessions<close_playback_msg>(previous);
        kStreamLink.tell(stop_session_stream_msg{request->sid});
    }
    g_search_day = midnight_of(request->start_time);
    kStreamLink.ask_or_reply_error(search_message(*request), kJsonResponse);
    return 0;
}

// "/4023": another page of a search.
int on_search_playback_page(char* text) {
    std::optional<search_playback_page_msg> page =
        decode_checked<search_playback_page_msg>(text, kSearchPageRequest);
    if (!page)
        return 0;
    kStreamLink.ask_or_reply_error(*page, kJsonResponse);
    return 0;
}

// Replies 6159 and 6161: the sections found.
bool on_search_playback_cb(int count, void* payload) {
    std::optional<playback_section> first = reply_record<playback_section>(count, payload, 0);
    if (!first) {
        stream::answer_status("NO MATCHES");
        return true;
    }
    playback_section last = *reply_record<playback_section>(count, payload, count - 1);
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
    json_object_object_add(answer.get(), "camId", json_object_new_int(last.channel));
    json_object_object_add(answer.get(), "sectionNum", json_object_new_int(count));
    json_object_object_add(answer.get(), "sid", json_object_new_int(first->session_id));
    json_object* sections = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        playback_section section = *reply_record<playback_section>(count, payload, i);
        json_object* item = json_object_new_object();
        json_object_object_add(item, "startTime",
                               json_object_new_string(reply_text(section.start_time).c_str()));
        json_object_object_add(item, "endTime",
                               json_object_new_string(reply_text(section.end_time).c_str()));
        json_object_object_add(item, "recordType", json_object_new_int(section.record_type));
        json_object_object_add(item, "lock", json_object_new_int(section.lock));
        json_array_append(sections, item);
    }
    json_object_object_add(answer.get(), "section", sections);
    answer_json(answer.get());
    return true;
}

// "/4001": starts the session (1162); when the daemon took it, opens its stream (3502), whose
// reply writes the start answer. Logs the start last.
int on_start_playback(char* text) {
    std::optional<start_playback_msg> start =
        decode_checked<start_playback_msg>(text, kStartRequest);
    if (!start)
        return 0;
    if (kStreamLink.ask(*start) == 0 || g_start.refused) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    open_playback_stream(start->session_id, start->play_time);
    kStreamLink.log_channel(LogOperation::Playback, LogArea::System, start->channel);
    return 0;
}

// Reply 6162: the daemon refused the start when its result is negative.
bool on_start_playback_cb(int count, void* payload) {
    g_start.refused = reply_first_int(count, payload, 0) < 0;
    return true;
}

// "/4020": starts the channels of eight masks at "playTime" (local time); then as "/4001".
int on_start_playback_by_mask(char* text) {
    std::optional<mask_start_request> request =
        decode_checked<mask_start_request>(text, kMaskStartRequest);
    if (!request)
        return 0;
    std::tm local{};
    if (strptime(request->play_time, kTimeFormat, &local) == nullptr)
        return 0;
    local.tm_isdst = -1;
    std::time_t seconds = std::mktime(&local);
    if (seconds <= 0 || seconds > std::numeric_limits<wire_seconds>::max())
        return 0;
    start_playback_by_mask_msg start{};
    start.play_seconds = static_cast<wire_seconds>(seconds);
    std::memcpy(start.play_time, request->play_time, sizeof start.play_time);
    const int32_t masks[] = {request->mask0, request->mask1, request->mask2, request->mask3,
                             request->mask4, request->mask5, request->mask6, request->mask7};
    std::copy(std::begin(masks), std::end(masks), start.masks);
    if (kStreamLink.ask(start) == 0 || g_start.refused) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    PlaybackStart started = g_start;  // kept by the reply
    open_playback_stream(started.session_id, started.play_time);
    kStreamLink.log(LogOperation::Playback, LogArea::System);
    return 0;
}

// Reply 8103: the started session and its play time, or a refused start when it failed (or is
// missing).
bool on_start_playback_by_mask_cb(int count, void* payload) {
    std::optional<mask_playback_reply> reply = reply_record<mask_playback_reply>(count, payload, 0);
    g_start.refused = !reply || reply->failed != 0;
    if (g_start.refused)
        return true;
    g_start.session_id = reply->session_id;
    std::snprintf(g_start.play_time, sizeof g_start.play_time, "%s",
                  reply_text(reply->play_time).c_str());
    return true;
}

// Reply 8502: the start answer, with the play time kept at the start.
bool on_playback_stream_cb(int count, void* payload) {
    return answer_first_record<playback_stream_reply>(
        count, payload, kJsonResponse, [](const playback_stream_reply& reply) {
            JsonPtr answer(json_object_new_object());
            json_object* o = answer.get();
            json_object_object_add(o, "sessionId", json_object_new_int(reply.session_id));
            json_object_object_add(o, "sourcePath",
                                   json_object_new_string(reply_text(reply.source_path).c_str()));
            json_object_object_add(o, "port", json_object_new_int(reply.port));
            json_object_object_add(o, "status", json_object_new_string("OK"));
            json_object_object_add(o, "realPlayTime",
                                   json_object_new_string(reply_text(g_start.play_time).c_str()));
            json_object_object_add(o, "external_port", json_object_new_int(reply.external_port));
            json_object_object_add(o, "external_http_port",
                                   json_object_new_int(reply.external_http_port));
            json_object_object_add(o, "ddns_port", json_object_new_int(reply.ddns_port));
            json_object_object_add(o, "ddns_http_port", json_object_new_int(reply.ddns_http_port));
            answer_json(o);
        });
}

// "/4002": the text is a session id; its current play time.
int on_get_playback_time(char* text) {
    kStreamLink.ask_or_reply_error(playback_time_msg{session_of_text(text)}, kJsonResponse);
    return 0;
}

// Replies 6153 and 8102: the play time in seconds; 0 (or none) is an error.
bool on_get_playback_time_cb(int count, void* payload) {
    wire_seconds seconds = reply_record<wire_seconds>(count, payload, 0).value_or(0);
    if (seconds > 0) {
        JsonPtr answer(json_object_new_object());
        json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
        json_object_object_add(answer.get(), "curPlayTime",
                               json_object_new_string(local_time_text(seconds).c_str()));
        answer_json(answer.get());
    } else {
        cgi_error_to_webserver(kJsonResponse);
    }
    return true;
}

// Reply 8116: the play time of each session.
bool on_get_playback_times_cb(int count, void* payload) {
    return answer_session_times(count, payload, "curPlayTime", "PlayTime");
}

// Replies 8101 and 8501: the searched day minute by minute, as sections; the JSON error
// response for a reply shorter than one map.
bool on_minute_map_cb(int count, void* payload) {
    return answer_first_record<minute_map_record>(
        count, payload, kJsonResponse,
        [](const minute_map_record& map) { answer_minute_map(map.channel, map.minutes); });
}
bool on_short_minute_map_cb(int count, void* payload) {
    return answer_first_record<short_minute_map_record>(
        count, payload, kJsonResponse,
        [](const short_minute_map_record& map) { answer_minute_map(map.channel, map.minutes); });
}

// "/4003": stops the sessions: each one's stream (ids 0 or more), then the playback, and closes
// them when "close" is 1.
int on_stop_playback(char* text) {
    std::optional<session_request> request = decode_checked<session_request>(text, kStopRequest);
    if (!request)
        return 0;
    playback_session_list sessions = session_list(request->num, request->sid);
    answer_text("OK");
    for (int32_t id : std::span(sessions.ids, sessions.count)) {
        if (id >= 0)
            kStreamLink.tell(stop_session_stream_msg{id});
    }
    tell_sessions<stop_playback_msg>(sessions);
    if (request->close == 1)
        tell_sessions<close_playback_msg>(sessions);
    return 0;
}

int on_pause_playback(char* text) {
    return steer_sessions<pause_playback_msg>(text);
}

int on_step_foward_playback(char* text) {
    return steer_sessions<step_playback_msg>(text);
}

// "/4005": resumes one session in a direction.
int on_resume_playback(char* text) {
    std::optional<resume_playback_msg> resume =
        decode_checked<resume_playback_msg>(text, kResumeRequest);
    if (!resume)
        return 0;
    answer_text("OK");
    kStreamLink.tell(*resume);
    return 0;
}

// "/3003": one step of every session of "sessionId" (the count field stays 0).
int on_step_playback_batch(char* text) {
    std::optional<batch_step_request> request =
        decode_checked<batch_step_request>(text, kBatchStepRequest);
    if (!request)
        return 0;
    playback_session_list sessions{};
    std::copy_n(request->session_ids.ids, request->session_ids.present, sessions.ids);
    answer_text("OK");
    tell_sessions<step_playback_batch_msg>(sessions);
    return 0;
}

// "/4007": fast forward, each session of "sessionId" at its "speed" (0 where none is given).
int on_fastforward_playback(char* text) {
    std::optional<fast_request> request = decode_checked<fast_request>(text, kFastRequest);
    if (!request)
        return 0;
    playback_session_list sessions = session_list(request->num, request->session_ids);
    std::copy_n(request->speeds.ids, std::min(sessions.count, request->speeds.present),
                sessions.values);
    answer_text("OK");
    tell_sessions<fast_playback_msg>(sessions);
    return 0;
}

// "/4008": slow forward of the sessions of "chind".
int on_slowforward_playback(char* text) {
    std::optional<speed_request> request = decode_checked<speed_request>(text, kSlowRequest);
    if (!request)
        return 0;
    answer_text("OK");
    kStreamLink.tell(slow_playback_msg{speed_list(*request)});
    return 0;
}

// "/4022": one speed for the sessions of "sid"; the flag marks speed 2 of a single session.
int on_set_speed_playback(char* text) {
    std::optional<speed_request> request = decode_checked<speed_request>(text, kSpeedRequest);
    if (!request)
        return 0;
    playback_speed_list speeds = speed_list(*request);
    speeds.flag = request->speed == 2 && request->num == 1 ? 1 : 0;
    answer_text("OK");
    kStreamLink.tell(playback_speed_msg{speeds});
    return 0;
}

// "/4009": moves "num" sessions ("sid", on the channels of "chnid") to "jumpTime". At most 64
// entries, and only those both lists hold; none is the JSON error response.
int on_jump_playback(char* text) {
    std::optional<jump_request> request = decode_checked<jump_request>(text, kJumpRequest);
    if (!request)
        return 0;
    jump_playback_msg jump{};
    jump.count =
        std::clamp(request->num, 0, std::min(request->sid.present, request->chnid.present));
    if (jump.count < 1) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    std::copy_n(request->chnid.ids, jump.count, jump.channels);
    std::copy_n(request->sid.ids, jump.count, jump.sessions);
    std::memcpy(jump.jump_time, request->jump_time, sizeof jump.jump_time);
    kStreamLink.ask_or_reply_error(jump, kJsonResponse);
    return 0;
}

// Reply 6171: the jump's status.
bool on_jump_status_cb(int count, void* payload) {
    return answer_first_record<int32_t>(count, payload, kJsonResponse, [](int32_t status) {
        stream::answer_status(status != 0 ? "ERROR" : "OK");
    });
}

// Reply 8104: the time (seconds) the jump reached.
bool on_jump_time_cb(int count, void* payload) {
    return answer_first_record<wire_seconds>(
        count, payload, kJsonResponse, [](wire_seconds seconds) {
            JsonPtr answer(json_object_new_object());
            json_object_object_add(answer.get(), "status", json_object_new_string("OK"));
            json_object_object_add(answer.get(), "realJumpTime", json_object_new_int64(seconds));
            answer_json(answer.get());
        });
}

// Reply 8115: the time each session reached.
bool on_jump_times_cb(int count, void* payload) {
    return answer_session_times(count, payload, "JumpTime", "realJumpTime");
}

}  // namespace nvr::stream
