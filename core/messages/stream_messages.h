// Messages of live view, playback and recording download.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"
#include "platform/qvavi/qv_avi.h"

constexpr int kMaxPlaybackSessions = 64;

// ---- Shared payloads ----------------------------------------------------------------------------

// Playback sessions named by id, with a value per session (the speeds of a fast forward).
struct playback_session_list {
    int32_t ids[kMaxPlaybackSessions];
    int32_t zero;
    int32_t values[kMaxPlaybackSessions];
    uint8_t reserved[256];
    int32_t count;  // ids used
};
static_assert(sizeof(playback_session_list) == 776);
static_assert(offsetof(playback_session_list, values) == 260);
static_assert(offsetof(playback_session_list, count) == 772);

// A playback speed for several sessions.
struct playback_speed_list {
    int32_t speed;
    int32_t flag;
    int32_t ids[kMaxPlaybackSessions];
    int32_t count;
};
static_assert(sizeof(playback_speed_list) == 268);
static_assert(offsetof(playback_speed_list, count) == 264);

// A live stream of a camera.
struct live_stream_key {
    int32_t id;
    int32_t stream_type;
    int32_t stream_from;  // 0 in a stop
};
static_assert(sizeof(live_stream_key) == 12);

// A time on the daemon's wire: seconds since the epoch in 32 bits, read unsigned so that dates
// after January 2038 (to 2106) keep their meaning; 0 is no time.
using wire_seconds = uint32_t;

// ---- Recording search ---------------------------------------------------------------------------

// One recorded section found by a search.
struct playback_section {
    int32_t channel;
    int32_t session_id;
    uint8_t reserved0[4];
    int32_t lock;
    uint8_t reserved1[4];
    int32_t record_type;
    char start_time[20];
    char end_time[20];
    uint8_t reserved2[16];
};
static_assert(sizeof(playback_section) == 80);
static_assert(offsetof(playback_section, lock) == 12);
static_assert(offsetof(playback_section, record_type) == 20);
static_assert(offsetof(playback_section, start_time) == 24);
static_assert(offsetof(playback_section, end_time) == 44);

// A day of one channel's recordings minute by minute (replies 8101 and 8501 to a search): the
// channel, then the record type of each of the day's 1440 minutes (0: nothing recorded).
inline constexpr int kMinutesOfADay = 1440;
struct minute_map_record {
    int32_t channel;
    uint8_t minutes[kMinutesOfADay];
    uint8_t reserved[1444];
};
static_assert(sizeof(minute_map_record) == 2888);
static_assert(offsetof(minute_map_record, minutes) == 4);
struct short_minute_map_record {
    int32_t channel;
    uint8_t minutes[kMinutesOfADay];
    uint8_t reserved[4];
};
static_assert(sizeof(short_minute_map_record) == 1448);
static_assert(offsetof(short_minute_map_record, minutes) == 4);

// Searches one channel's recordings between two times; the reply lists the sections found
// (6159), or maps the day minute by minute (8101, 8501).
struct search_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1159,
                                         .reply = 6159,
                                         .alt_reply = 8101,
                                         .third_reply = 8501,
                                         .name = "search recordings"};
    using reply_record = playback_section;
    char channels[68];  // "1" for the searched channel, "0" for the others, one per channel
    int32_t one;
    int32_t sub_stream;  // 1: the sub stream's recordings
    int32_t minus_one[2];
    char start_time[32];
    char end_time[32];
    uint8_t reserved[68];
};
static_assert(sizeof(search_playback_msg) == 216);
static_assert(offsetof(search_playback_msg, start_time) == 84);
static_assert(offsetof(search_playback_msg, end_time) == 116);

// Another page of a search's sections.
struct search_playback_page_msg {
    static constexpr MessageFacts kFacts{
        .type = 1161, .reply = 6161, .name = "search recordings: next page"};
    using reply_record = playback_section;
    int32_t sid;
    int32_t page;
    uint8_t reserved[12];
};
static_assert(sizeof(search_playback_page_msg) == 20);

// ---- Playback sessions --------------------------------------------------------------------------

// Starts playing a session; the reply is the result (negative: failed).
struct start_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1162, .reply = 6162, .name = "start playback"};
    int32_t channel;
    int32_t session_id;
    uint8_t reserved[8];
    char start_time[32];
    char end_time[32];
    char play_time[32];
};
static_assert(sizeof(start_playback_msg) == 112);
static_assert(offsetof(start_playback_msg, start_time) == 16);
static_assert(offsetof(start_playback_msg, play_time) == 80);

// The started session as a stream for the browser.
struct playback_stream_reply {
    int32_t session_id;
    int32_t port;
    int32_t external_port;
    int32_t external_http_port;
    int32_t ddns_port;
    int32_t ddns_http_port;
    char source_path[128];
};
static_assert(sizeof(playback_stream_reply) == 152);

// Opens the stream of a started session (int32 session id).
struct playback_stream_msg {
    static constexpr MessageFacts kFacts{
        .type = 3502, .reply = 8502, .name = "open a playback stream"};
    using reply_record = playback_stream_reply;
    int32_t session_id;
};
static_assert(sizeof(playback_stream_msg) == 4);

struct mask_playback_reply {
    int32_t session_id;
    char play_time[32];
    int32_t failed;
};
static_assert(sizeof(mask_playback_reply) == 40);

// Starts playing the channels of eight masks at one time.
struct start_playback_by_mask_msg {
    static constexpr MessageFacts kFacts{
        .type = 3109, .reply = 8103, .name = "start playback of masked channels"};
    using reply_record = mask_playback_reply;
    wire_seconds play_seconds;  // the play time as local time
    char play_time[32];
    int32_t masks[8];
};
static_assert(sizeof(start_playback_by_mask_msg) == 68);
static_assert(offsetof(start_playback_by_mask_msg, play_time) == 4);

// The current play time of a session (0: unknown): 6153 and 8102 carry the time, 8116 the time
// of each session (session_time records).
struct playback_time_msg {
    static constexpr MessageFacts kFacts{.type = 1153,
                                         .reply = 6153,
                                         .alt_reply = 8102,
                                         .third_reply = 8116,
                                         .polls = kWait120s,
                                         .name = "playback time"};
    int32_t session_id;
};

// Sessions closed before a new search and on a stop that closes them.
struct close_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1160, .name = "close playback sessions"};
    playback_session_list sessions;
};
// The stream of one session ends (int32 session id).
struct stop_session_stream_msg {
    static constexpr MessageFacts kFacts{.type = 1903, .name = "stop a session's stream"};
    int32_t session_id;
};
struct stop_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1164, .name = "stop playback"};
    playback_session_list sessions;
};
struct pause_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1165, .name = "pause playback"};
    playback_session_list sessions;
};
struct resume_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1166, .name = "resume playback"};
    int32_t session_id;
    int32_t direction;
};
static_assert(sizeof(resume_playback_msg) == 8);
struct step_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1170, .name = "step playback"};
    playback_session_list sessions;
};
// A step of several sessions (count left 0).
struct step_playback_batch_msg {
    static constexpr MessageFacts kFacts{.type = 1113, .name = "step playback sessions"};
    playback_session_list sessions;
};
// Fast forward, the speed of each session in its value.
struct fast_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1112, .name = "fast forward playback"};
    playback_session_list sessions;
};
struct slow_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1149, .name = "slow forward playback"};
    playback_speed_list speeds;
};
struct playback_speed_msg {
    static constexpr MessageFacts kFacts{.type = 1167, .name = "playback speed"};
    playback_speed_list speeds;
};

// A session and a time (seconds) of a reply listing several sessions.
struct session_time {
    int32_t session_id;
    wire_seconds seconds;
};
static_assert(sizeof(session_time) == 8);
static_assert(offsetof(session_time, seconds) == 4);

// Moves sessions to a time. The daemon answers a status (6171), the time reached (8104) or the
// time each session reached (8115).
struct jump_playback_msg {
    static constexpr MessageFacts kFacts{.type = 1171,
                                         .reply = 6171,
                                         .alt_reply = 8104,
                                         .third_reply = 8115,
                                         .polls = kWait120s,
                                         .name = "jump playback"};
    int32_t channels[kMaxPlaybackSessions];
    int32_t sessions[kMaxPlaybackSessions];
    int32_t count;
    char jump_time[64];
};
static_assert(sizeof(jump_playback_msg) == 580);
static_assert(offsetof(jump_playback_msg, count) == 512);

// ---- Live view ----------------------------------------------------------------------------------

struct live_stream_reply {
    int32_t channel;
    int32_t port;
    uint8_t reserved0[16];
    int32_t direct;
    int32_t result;  // negative: refused
    uint8_t reserved1[64];
    char rtsp_address[256];
    char resource_path[256];
    uint8_t reserved2[432];
};
static_assert(sizeof(live_stream_reply) == 1040);
static_assert(offsetof(live_stream_reply, direct) == 24);
static_assert(offsetof(live_stream_reply, rtsp_address) == 96);
static_assert(offsetof(live_stream_reply, resource_path) == 352);

struct start_live_msg {
    static constexpr MessageFacts kFacts{.type = 3500, .reply = 8500, .name = "start live view"};
    using reply_record = live_stream_reply;
    live_stream_key key;
};
struct stop_live_msg {
    static constexpr MessageFacts kFacts{.type = 1901, .name = "stop live view"};
    live_stream_key key;
};
struct stop_all_live_msg {
    static constexpr MessageFacts kFacts{
        .type = 1902, .name = "stop every live view", .no_payload = true};
};

// The live image values of a channel.
struct live_image_values {
    int32_t brightness;
    int32_t contrast;
    int32_t saturation;
    int32_t sharpness;
    int32_t noise_reduction;
    int32_t i2ddnr;
};

struct live_image_reply {
    int32_t channel;
    live_image_values image;
    int32_t result;  // negative: failed
    int32_t support_lpr;
    int32_t is_nt_platform;
    int32_t is_panorama_stitch;
};
static_assert(sizeof(live_image_reply) == 44);
static_assert(offsetof(live_image_reply, result) == 28);

struct get_live_image_msg {
    static constexpr MessageFacts kFacts{.type = 3002, .reply = 8002, .name = "live image"};
    using reply_record = live_image_reply;
    int32_t channel;
};
struct set_live_image_msg {
    static constexpr MessageFacts kFacts{.type = 1205, .name = "set the live image"};
    int32_t channel;
    live_image_values image;
};
static_assert(sizeof(set_live_image_msg) == 28);

// ---- Stream addresses and ports -----------------------------------------------------------------

// The ports and account of one stream of a camera.
struct camera_stream_access {
    int32_t port;
    int32_t external_port;
    int32_t ddns_port;
    int32_t external_http_port;
    int32_t ddns_http_port;
    uint8_t reserved0[8];
    char user_name[32];
    char password[64];
    uint8_t reserved1[224];
    char resource_path[128];
};
static_assert(sizeof(camera_stream_access) == 476);
static_assert(offsetof(camera_stream_access, user_name) == 28);
static_assert(offsetof(camera_stream_access, password) == 60);
static_assert(offsetof(camera_stream_access, resource_path) == 348);

struct rtsp_address_reply {
    int32_t channel;
    char main_address[256];
    char sub_address[256];
    uint8_t reserved0[4];
    camera_stream_access main;
    uint8_t reserved1[4];
    camera_stream_access sub;
};
static_assert(sizeof(rtsp_address_reply) == 1476);
static_assert(offsetof(rtsp_address_reply, main) == 520);
static_assert(offsetof(rtsp_address_reply, main) + offsetof(camera_stream_access, user_name) ==
              548);
static_assert(offsetof(rtsp_address_reply, main) + offsetof(camera_stream_access, password) == 580);
static_assert(offsetof(rtsp_address_reply, main) + offsetof(camera_stream_access, resource_path) ==
              868);
static_assert(offsetof(rtsp_address_reply, sub) == 1000);
static_assert(offsetof(rtsp_address_reply, sub) + offsetof(camera_stream_access, resource_path) ==
              1348);

// The stream addresses of every camera: one record per camera.
struct rtsp_addresses_msg {
    static constexpr MessageFacts kFacts{
        .type = 3503, .reply = 8503, .name = "stream addresses", .no_payload = true};
    using reply_record = rtsp_address_reply;
};

struct extern_ports_reply {
    int32_t upnp_external_port;
    int32_t ddns_external_port;
};
static_assert(sizeof(extern_ports_reply) == 8);

struct extern_ports_msg {
    static constexpr MessageFacts kFacts{
        .type = 3506, .reply = 8506, .name = "external ports", .no_payload = true};
    using reply_record = extern_ports_reply;
};

// ---- Transcoding --------------------------------------------------------------------------------

struct transcoding_reply {
    int32_t channel;
    int32_t session_id;
    int32_t state;
};
static_assert(sizeof(transcoding_reply) == 12);

struct set_transcoding_msg {
    static constexpr MessageFacts kFacts{
        .type = 1176, .reply = 6176, .name = "transcode a playback"};
    using reply_record = transcoding_reply;
    int32_t channel;
    int32_t session_id;
    int32_t mode;
    int32_t frame_size;
    int32_t bitrate;
    int32_t frame_rate;
};
static_assert(sizeof(set_transcoding_msg) == 24);

struct transcoding_state_msg {
    static constexpr MessageFacts kFacts{.type = 1177, .reply = 6177, .name = "transcoding state"};
    using reply_record = transcoding_reply;
    int32_t channel;
    int32_t session_id;
};
static_assert(sizeof(transcoding_state_msg) == 8);

// ---- Download and busy state --------------------------------------------------------------------

// One piece of a downloaded recording. A frame comes as a first piece (continuation 0, carrying
// the frame's header) and continuation pieces; length -1 ends the download, -2 interrupts it.
struct download_piece {
    qv_frame_header header;
    int32_t continuation;
    int32_t length;  // bytes of data used, or kDownloadEnd / kDownloadInterrupted
    uint8_t data[614400];
};
static_assert(sizeof(download_piece) == 614496);
static_assert(offsetof(download_piece, continuation) == 88);
static_assert(offsetof(download_piece, length) == 92);
static_assert(offsetof(download_piece, data) == 96);
constexpr int32_t kDownloadEnd = -1;
constexpr int32_t kDownloadInterrupted = -2;

// Streams a channel's recording between two times ("%d-%d-%d %d:%d:%d") as reply pieces.
struct download_playback_msg {
    static constexpr MessageFacts kFacts{
        .type = 1173, .reply = 6173, .name = "download a recording"};
    using reply_record = download_piece;
    int32_t channel;
    int32_t stream_type;
    char start_time[32];
    char end_time[32];
};
static_assert(sizeof(download_playback_msg) == 72);

struct cancel_download_msg {
    static constexpr MessageFacts kFacts{
        .type = 1178, .name = "cancel the download", .no_payload = true};
};

// Whether the streams are busy (int32, non-zero: busy).
struct stream_busy_msg {
    static constexpr MessageFacts kFacts{
        .type = 4011, .reply = 9011, .name = "streams busy", .no_payload = true};
};

using stream_messages =
    MessageList<search_playback_msg, search_playback_page_msg, start_playback_msg,
                playback_stream_msg, start_playback_by_mask_msg, playback_time_msg,
                close_playback_msg, stop_session_stream_msg, stop_playback_msg, pause_playback_msg,
                resume_playback_msg, step_playback_msg, step_playback_batch_msg, fast_playback_msg,
                slow_playback_msg, playback_speed_msg, jump_playback_msg, start_live_msg,
                stop_live_msg, stop_all_live_msg, get_live_image_msg, set_live_image_msg,
                rtsp_addresses_msg, extern_ports_msg, set_transcoding_msg, transcoding_state_msg,
                download_playback_msg, cancel_download_msg, stream_busy_msg>;
