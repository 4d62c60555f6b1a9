// The live view and playback module: its requests in registry order and the daemon replies its
// dispatcher takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"
#include "modules/stream/stream_fields.h"

namespace nvr::stream {

// One reply type of a message that the daemon answers in several forms, each form with a
// callback (and record) of its own.
template <DeclaredMessage M, int Reply, typename Record>
struct reply_form {
    // Keeps M's message type but sets reply to this form's reply id. That lets each of a message's
    // reply forms carry facts, and so a callback, of its own, instead of sharing M::kFacts.
    static constexpr MessageFacts kFacts{.type = M::kFacts.type, .reply = Reply};
    using reply_record = Record;
    // Reply must be one of M's declared reply ids, so a wrong number fails to compile. For
    // example, jump_playback_msg is used with 6171, 8104 and 8115, and search_playback_msg with
    // 6159, 8101 and 8501. Each of those three numbers must be that message's reply, alt_reply or
    // third_reply.
    static_assert(M::kFacts.reply == Reply || M::kFacts.alt_reply == Reply ||
                  M::kFacts.third_reply == Reply);
};
using jump_status_reply = reply_form<jump_playback_msg, 6171, int32_t>;
using jump_time_reply = reply_form<jump_playback_msg, 8104, int32_t>;
using jump_times_reply = reply_form<jump_playback_msg, 8115, session_time>;
using search_sections_reply = reply_form<search_playback_msg, 6159, playback_section>;
using minute_map_reply = reply_form<search_playback_msg, 8101, minute_map_record>;
using short_minute_map_reply = reply_form<search_playback_msg, 8501, short_minute_map_record>;
using play_time_reply = reply_form<playback_time_msg, 6153, int32_t>;
using play_time_alt_reply = reply_form<playback_time_msg, 8102, int32_t>;
using play_times_reply = reply_form<playback_time_msg, 8116, session_time>;

// The module's one list, expanded by NVR_DECLARE_MODULE here and NVR_DEFINE_MODULE in
// stream_module.cpp. REQUEST gives path, handler, method, right, field table, reply description
// and message types. RELAY gives path, handler, right, message, request table, answer and format.
// REPLY gives a reply record and its callback. The right (Playback, LiveView, Retrieve) is what
// the access gate checks before anything is read. Entries keep registry order rather than path
// order ("/3003" sits before "/4022"), so reordering changes the registry. Two callbacks each
// serve two reply types.
#define STREAM_MODULE(REQUEST, REPLY, RELAY)                                                       \
    REQUEST(                                                                                       \
        "/4000", on_search_playback, Post, Playback, stream_fields::kSearchRequest,                \
        "JSON: {\"status\": \"OK\", \"camId\", \"sectionNum\", \"sid\", \"section\": "             \
        "[{\"startTime\", \"endTime\", \"recordType\", \"lock\"}]} or {\"status\": \"NO "          \
        "MATCHES\"}; a minute map of the day: {\"status\", \"camId\", \"sectionNum\", "            \
        "\"section\": [{\"startTime\", \"endTime\", \"recordType\"}]}; {status:\"CGI ERROR\"} "    \
        "when the daemon does not answer; no answer for a bad request",                            \
        close_playback_msg, stop_session_stream_msg, search_playback_msg)                          \
    REQUEST("/4001", on_start_playback, Post, Playback, stream_fields::kStartRequest,              \
            "JSON: {\"sessionId\", \"sourcePath\", \"port\", \"status\": \"OK\", "                 \
            "\"realPlayTime\", \"external_port\", \"external_http_port\", \"ddns_port\", "         \
            "\"ddns_http_port\"}; {status:\"CGI ERROR\"} when the start fails or the daemon does " \
            "not answer; no answer for a bad request",                                             \
            start_playback_msg, playback_stream_msg, op_log_msg)                                   \
    REQUEST("/4002", on_get_playback_time, Get, Playback, kNoFields,                               \
            "the text is a session id. JSON: {\"status\": \"OK\", \"curPlayTime\"} or "            \
            "{\"status\": \"OK\", \"curPlayTime\": [{\"PlayTime\", \"sid\"}]}, or "                \
            "{status:\"CGI ERROR\"}",                                                              \
            playback_time_msg)                                                                     \
    REQUEST("/4003", on_stop_playback, Post, Playback, stream_fields::kStopRequest,                \
            "OK; no answer for bad JSON", stop_session_stream_msg, stop_playback_msg,              \
            close_playback_msg)                                                                    \
    REQUEST("/4004", on_pause_playback, Post, Playback, stream_fields::kSessionRequest,            \
            "OK; no answer for bad JSON", pause_playback_msg)                                      \
    REQUEST("/4005", on_resume_playback, Post, Playback, stream_fields::kResumeRequest,            \
            "OK; no answer for bad JSON", resume_playback_msg)                                     \
    REQUEST("/4006", on_step_foward_playback, Post, Playback, stream_fields::kSessionRequest,      \
            "OK; no answer for bad JSON", step_playback_msg)                                       \
    REQUEST("/4007", on_fastforward_playback, Post, Playback, stream_fields::kFastRequest,         \
            "OK; no answer for a bad request", fast_playback_msg)                                  \
    REQUEST("/4008", on_slowforward_playback, Post, Playback, stream_fields::kSlowRequest,         \
            "OK; no answer for a bad request", slow_playback_msg)                                  \
    REQUEST("/4009", on_jump_playback, Post, Playback, stream_fields::kJumpRequest,                \
            "JSON: {\"status\": \"OK\" or \"ERROR\"}, {\"status\": \"OK\", \"realJumpTime\"} or "  \
            "{\"status\": \"OK\", \"JumpTime\": [{\"realJumpTime\", \"sid\"}]}; "                  \
            "{status:\"CGI ERROR\"} for no session or no answer; no answer for a bad request",     \
            jump_playback_msg)                                                                     \
    REQUEST("/4010", on_start_live, Post, LiveView, stream_fields::kLiveRequest,                   \
            "JSON: {\"status\": \"OK\", \"port\", \"direct\", \"rtspAddr\", \"resPath\"} or "      \
            "{\"status\": \"ERROR\"}; {status:\"CGI ERROR\"} when the daemon does not answer; "    \
            "no answer for a bad request",                                                         \
            start_live_msg, op_log_msg)                                                            \
    REQUEST("/4011", on_stop_live, Post, LiveView, stream_fields::kLiveRequest,                    \
            "OK; no answer for a bad request", stop_live_msg)                                      \
    RELAY("/3000", on_get_live_image, LiveView, get_live_image_msg, stream_fields::kImageRequest,  \
          stream_fields::kLiveImageAnswer, Json)                                                   \
    REQUEST("/3001", on_set_live_image, Post, LiveView, stream_fields::kSetImageRequest,           \
            "OK; no answer for a bad request", set_live_image_msg, op_log_msg)                     \
    REQUEST("/3002", on_reset_live_image, Get, LiveView, kNoFields,                                \
            "the text is a channel 0..63. JSON: {\"ChannelId\", \"Brightness\": 128, "             \
            "\"Contrast\": 128, \"Saturation\": 128, \"Sharpness\": 128, \"NoiseReduction\": "     \
            "128}; no answer for another channel",                                                 \
            set_live_image_msg)                                                                    \
    REQUEST("/4012", on_stop_all_live, Any, LiveView, kNoFields, "OK", stop_all_live_msg)          \
    REQUEST("/4013", on_download_playback, Post, Retrieve, stream_fields::kDownloadRequest,        \
            "an AVI attachment (\"32DDD<start>-<end>_5.avi\" for channel 5), or BUSY NOW while "   \
            "a download runs; no answer for a bad request",                                        \
            op_log_msg, download_playback_msg)                                                     \
    REQUEST("/4014", on_log_stream_op1, Get, LiveView, kNoFields,                                  \
            "the text is a channel 0..63. OK; no answer for another channel", op_log_msg)          \
    REQUEST("/4015", on_stream_channel_check, Get, LiveView, kNoFields,                            \
            "the text is a channel 0..63. OK; no answer for another channel")                      \
    REQUEST("/4016", on_stream_channel_check2, Get, LiveView, kNoFields,                           \
            "the text is a channel 0..63. OK; no answer for another channel")                      \
    REQUEST("/4017", on_log_stream_op2, Get, LiveView, kNoFields,                                  \
            "the text is a channel 0..63. OK; no answer for another channel", op_log_msg)          \
    REQUEST("/4018", on_get_rtsp_addr, Any, LiveView, kNoFields,                                   \
            "JSON: {\"rtspaddr\": [{\"ipc\": {\"main\", \"sub\"}, \"nvr\": {ports, accounts and "  \
            "paths of both streams}}]}; {status:\"CGI ERROR\"} when the daemon does not answer",   \
            rtsp_addresses_msg)                                                                    \
    REQUEST("/4019", on_check_download_idle, Post, Retrieve, kNoFields,                            \
            "text/plain JSON: {\"isOK\": 1} when no download runs, else {\"isOK\": 0}; no "        \
            "answer for bad JSON")                                                                 \
    REQUEST("/4020", on_start_playback_by_mask, Post, Playback, stream_fields::kMaskStartRequest,  \
            "as \"/4001\"", start_playback_by_mask_msg, playback_stream_msg, op_log_msg)           \
    REQUEST("/3003", on_step_playback_batch, Post, Playback, stream_fields::kBatchStepRequest,     \
            "OK; no answer for bad JSON", step_playback_batch_msg)                                 \
    REQUEST("/4022", on_set_speed_playback, Post, Playback, stream_fields::kSpeedRequest,          \
            "OK; no answer for bad JSON", playback_speed_msg)                                      \
    REQUEST("/4023", on_search_playback_page, Post, Playback, stream_fields::kSearchPageRequest,   \
            "as \"/4000\"", search_playback_page_msg)                                              \
    REQUEST("/4021", on_get_extern_ports, Any, LiveView, kNoFields,                                \
            "JSON: {\"upnp_extern_port\", \"ddns_extern_port\"}; nothing for an empty reply; "     \
            "{status:\"CGI ERROR\"} when the daemon does not answer",                              \
            extern_ports_msg)                                                                      \
    REQUEST("/4024", on_log_live_view, Get, LiveView, kNoFields,                                   \
            "the text is a channel 0..63. OK; no answer for another channel", op_log_msg)          \
    REQUEST("/4027", on_cancel_download, Any, Retrieve, kNoFields, "OK", cancel_download_msg)      \
    RELAY("/4025", on_set_transcoding, Playback, set_transcoding_msg,                              \
          stream_fields::kTranscodingRequest, stream_fields::kTranscodingSetAnswer, Json)          \
    RELAY("/4026", on_get_transcoding_state, Playback, transcoding_state_msg,                      \
          stream_fields::kTranscodingStateRequest, stream_fields::kTranscodingAnswer, Json)        \
    RELAY("/3004", on_get_stream_busy, LiveView, stream_busy_msg, kNoFields,                       \
          stream_fields::kStreamBusyAnswer, Json)                                                  \
    REPLY(search_sections_reply, on_search_playback_cb)                                            \
    REPLY(minute_map_reply, on_minute_map_cb)                                                      \
    REPLY(short_minute_map_reply, on_short_minute_map_cb)                                          \
    REPLY(search_playback_page_msg, on_search_playback_cb)                                         \
    REPLY(start_playback_msg, on_start_playback_cb)                                                \
    REPLY(start_playback_by_mask_msg, on_start_playback_by_mask_cb)                                \
    REPLY(playback_stream_msg, on_playback_stream_cb)                                              \
    REPLY(play_time_reply, on_get_playback_time_cb)                                                \
    REPLY(play_time_alt_reply, on_get_playback_time_cb)                                            \
    REPLY(play_times_reply, on_get_playback_times_cb)                                              \
    REPLY(jump_status_reply, on_jump_status_cb)                                                    \
    REPLY(jump_time_reply, on_jump_time_cb)                                                        \
    REPLY(jump_times_reply, on_jump_times_cb)                                                      \
    REPLY(start_live_msg, on_start_live_cb)                                                        \
    REPLY(rtsp_addresses_msg, on_get_rtsp_addr_cb)                                                 \
    REPLY(extern_ports_msg, on_get_extern_ports_cb)                                                \
    REPLY(download_playback_msg, on_get_download_playtime_cb)

// Declares what the list names. Each REQUEST and RELAY handler and each REPLY callback it mentions
// must then be defined for stream_module.cpp's NVR_DEFINE_MODULE expansion to link.
NVR_DECLARE_MODULE(STREAM_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_stream_callback(void* context, qv_msg_header* header, void* payload);
// The dispatcher takes the raw reply header and payload, and the REPLY entries above list the
// reply types it takes. A reply form added there needs its callback defined as well.
inline constexpr ModuleLink kStreamLink{on_stream_callback};

// Shared by the module's pages.

// {"status": text} under the JSON header.
void answer_status(const char* status);

}  // namespace nvr::stream
