// The live view and playback requests: their records and declared field tables.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "core/json_fields.h"
#include "core/messages/stream_messages.h"
#include "core/relay.h"

namespace nvr::stream {

namespace stream_fields {

// Highest channel index: channels run 0..63, so every channel key bound with required_in(0,
// kLastChannel) below (search, start, live, image, download) covers 64 channels.
constexpr int kLastChannel = 63;
// Upper bound for brightness, contrast and saturation in kSetImageRequest. Sharpness, noise
// reduction and i2ddnr are bound without any range there, and kImageAnswer bounds none of its
// values.
constexpr int kImageMax = 255;

// Up to 64 ids of a JSON array member, in order; a member that is not an array has none.
struct id_list {
    // Capacity is kMaxPlaybackSessions. Only the first present entries hold read ids, so a
    // consumer must loop up to present, not over the whole array.
    int32_t ids[kMaxPlaybackSessions];
    int32_t present;  // ids read
};
// The untyped field pointer is how JSON_CUSTOM_FIELD hands over the member. It must point at an
// id_list inside the record the table describes.
int decode_id_list(json_object* member, void* field);
// The ids read, as a JSON array.
json_object* encode_id_list(const void* field);

// One table entry for a member that is an array of ids. It pairs the id_list encoder and decoder,
// so the named field must be of type id_list. The names are qualified with stream_fields:: so the
// macro still works when expanded outside this namespace.
#define ID_LIST_FIELD(Record, field, key)                                \
    JSON_CUSTOM_FIELD(Record, field, key, stream_fields::encode_id_list, \
                      stream_fields::decode_id_list)

// ---- Search ------------------------------------------------------------------------------------

struct search_request {
    // Filled by kSearchRequest. Each member is tied to its JSON key only there, so a renamed
    // member must be renamed in the table too.
    int32_t channel;
    int32_t sid;
    int32_t stream_type;
    // Text members here are fixed 32-byte buffers written through JSON_TEXT_FIELD.
    char start_time[32];
    char end_time[32];
};
// channelId is bounded to 0..kLastChannel, and the other four keys must be present. The start of
// the range is read from "time", not "startTime" as in the start and download requests.
inline constexpr std::array kSearchRequest{
    JSON_INT_FIELD(search_request, channel, "channelId").required_in(0, kLastChannel),
    JSON_INT_FIELD(search_request, sid, "sid").required_present(),
    JSON_INT_FIELD(search_request, stream_type, "streamType").required_present(),
    JSON_TEXT_FIELD(search_request, start_time, "time").required_present(),
    JSON_TEXT_FIELD(search_request, end_time, "endTime").required_present(),
};

// Binds straight into search_playback_page_msg, with no intermediate record. Neither key is marked
// required.
inline constexpr std::array kSearchPageRequest{
    JSON_INT_FIELD(search_playback_page_msg, sid, "sid"),
    JSON_INT_FIELD(search_playback_page_msg, page, "page"),
};

// ---- Starting a playback ------------------------------------------------------------------------

inline constexpr std::array kStartRequest{
    JSON_INT_FIELD(start_playback_msg, channel, "channelId").required_in(0, kLastChannel),
    JSON_TEXT_FIELD(start_playback_msg, play_time, "playTime").required_present(),
    JSON_TEXT_FIELD(start_playback_msg, start_time, "startTime").required_present(),
    JSON_TEXT_FIELD(start_playback_msg, end_time, "endTime").required_present(),
    JSON_INT_FIELD(start_playback_msg, session_id, "sid").required_present(),
};

struct mask_start_request {
    // Eight separate members, each tied to its own key mask0..mask7 in kMaskStartRequest, rather
    // than an array.
    int32_t mask0, mask1, mask2, mask3, mask4, mask5, mask6, mask7;
    char play_time[32];
};
// All nine keys are required. Unlike kStartRequest, there is no channel, start or end time: the
// masks and playTime are all that is read.
inline constexpr std::array kMaskStartRequest{
    JSON_INT_FIELD(mask_start_request, mask0, "mask0").required_present(),
    JSON_INT_FIELD(mask_start_request, mask1, "mask1").required_present(),
    JSON_INT_FIELD(mask_start_request, mask2, "mask2").required_present(),
    JSON_INT_FIELD(mask_start_request, mask3, "mask3").required_present(),
    JSON_INT_FIELD(mask_start_request, mask4, "mask4").required_present(),
    JSON_INT_FIELD(mask_start_request, mask5, "mask5").required_present(),
    JSON_INT_FIELD(mask_start_request, mask6, "mask6").required_present(),
    JSON_INT_FIELD(mask_start_request, mask7, "mask7").required_present(),
    JSON_TEXT_FIELD(mask_start_request, play_time, "playTime").required_present(),
};

// ---- Steering sessions --------------------------------------------------------------------------

// "/4003", "/4004", "/4006": sessions named by "num" ids of "sid".
struct session_request {
    // Only kStopRequest binds a key ("close") to this member. kSessionRequest, used for pause and
    // step, fills the same record without it.
    int32_t close;
    // Nothing in these tables ties num to the number of ids read into sid.present, so the two can
    // differ.
    int32_t num;
    id_list sid;
};
// The "/4003" table. Neither close nor num is marked required, and the id list is not either.
inline constexpr std::array kStopRequest{
    JSON_INT_FIELD(session_request, close, "close"),
    JSON_INT_FIELD(session_request, num, "num"),
    ID_LIST_FIELD(session_request, sid, "sid"),
};
// The "/4004" and "/4006" table: the same record as kStopRequest, minus "close".
inline constexpr std::array kSessionRequest{
    JSON_INT_FIELD(session_request, num, "num"),
    ID_LIST_FIELD(session_request, sid, "sid"),
};

// Resume names a single session id, not an id list, together with a direction, and binds straight
// into resume_playback_msg.
inline constexpr std::array kResumeRequest{
    JSON_INT_FIELD(resume_playback_msg, session_id, "sid"),
    JSON_INT_FIELD(resume_playback_msg, direction, "direction"),
};

struct batch_step_request {
    // The only member. Batch step carries no count, so the number of sessions is
    // session_ids.present alone.
    id_list session_ids;
};
inline constexpr std::array kBatchStepRequest{
    ID_LIST_FIELD(batch_step_request, session_ids, "sessionId"),
};

// "/4007": every session with its speed.
struct fast_request {
    // kFastRequest bounds this member to 0..INT_MAX, so a negative value fails the check.
    int32_t chind;
    int32_t num;
    id_list session_ids;
    id_list speeds;
};
// session_ids and speeds are read from two separate arrays ("sessionId", "speed"). Each list keeps
// its own count in present.
inline constexpr std::array kFastRequest{
    JSON_INT_FIELD(fast_request, chind, "chind").required_in(0, INT_MAX),
    JSON_INT_FIELD(fast_request, num, "num"),
    ID_LIST_FIELD(fast_request, session_ids, "sessionId"),
    ID_LIST_FIELD(fast_request, speeds, "speed"),
};

// "/4008" and "/4022": one speed for several sessions. The slow form names them "chind" (an
// array, which reads as the number 0 in the check).
struct speed_request {
    // Used only by kSlowRequest, to apply the 0..INT_MAX check to "chind". The ids themselves come
    // from the ID_LIST_FIELD entry on the same key. kSpeedRequest binds no key to this member.
    int32_t chind_check;
    int32_t num;
    int32_t speed;
    id_list ids;
};
// "chind" is bound twice: first as a number for the range check, then as the id list.
inline constexpr std::array kSlowRequest{
    JSON_INT_FIELD(speed_request, chind_check, "chind").required_in(0, INT_MAX),
    ID_LIST_FIELD(speed_request, ids, "chind"),
    JSON_INT_FIELD(speed_request, num, "num"),
    JSON_INT_FIELD(speed_request, speed, "speed"),
};
// The "/4022" form reads its ids from "sid" and applies no range check.
inline constexpr std::array kSpeedRequest{
    JSON_INT_FIELD(speed_request, num, "num"),
    ID_LIST_FIELD(speed_request, ids, "sid"),
    JSON_INT_FIELD(speed_request, speed, "speed"),
};

struct jump_request {
    // 64 bytes here, while every other time text in this file is 32.
    char jump_time[64];
    id_list sid;
    id_list chnid;
    int32_t num;
};
// All four keys are required, and both "sid" and "chnid" are read as id lists, each with its own
// count.
inline constexpr std::array kJumpRequest{
    JSON_TEXT_FIELD(jump_request, jump_time, "jumpTime").required_present(),
    ID_LIST_FIELD(jump_request, sid, "sid").required_present(),
    ID_LIST_FIELD(jump_request, chnid, "chnid").required_present(),
    JSON_INT_FIELD(jump_request, num, "num").required_present(),
};

// ---- Live view ----------------------------------------------------------------------------------

inline constexpr std::array kLiveRequest{
    JSON_INT_FIELD(live_stream_key, id, "id").required_in(0, kLastChannel),
    JSON_INT_FIELD(live_stream_key, stream_type, "streamType").required_in(0, 1),
    JSON_INT_FIELD(live_stream_key, stream_from, "streamFrom").required_in(0, 1),
};

// The get request names the channel "chnid", while kSetImageRequest and kLiveRequest use "id".
inline constexpr std::array kImageRequest{
    JSON_INT_FIELD(get_live_image_msg, channel, "chnid").required_in(0, kLastChannel),
};

// Image values land in the nested image member of set_live_image_msg. "Sharpness" and
// "NoiseReduction" are matched with those capitals, as kImageAnswer writes them.
inline constexpr std::array kSetImageRequest{
    JSON_INT_FIELD(set_live_image_msg, channel, "id").required_in(0, kLastChannel),
    JSON_INT_FIELD(set_live_image_msg, image.brightness, "brightness").required_in(0, kImageMax),
    JSON_INT_FIELD(set_live_image_msg, image.contrast, "contrast").required_in(0, kImageMax),
    JSON_INT_FIELD(set_live_image_msg, image.saturation, "saturation").required_in(0, kImageMax),
    JSON_INT_FIELD(set_live_image_msg, image.sharpness, "Sharpness"),
    JSON_INT_FIELD(set_live_image_msg, image.noise_reduction, "NoiseReduction"),
    JSON_INT_FIELD(set_live_image_msg, image.i2ddnr, "i2ddnr"),
};

// The "/8002" image answer after its status.
inline constexpr std::array kImageAnswer{
    JSON_INT_FIELD(live_image_reply, image.brightness, "brightness"),
    JSON_INT_FIELD(live_image_reply, image.contrast, "contrast"),
    JSON_INT_FIELD(live_image_reply, image.saturation, "saturation"),
    JSON_INT_FIELD(live_image_reply, image.sharpness, "Sharpness"),
    JSON_INT_FIELD(live_image_reply, image.noise_reduction, "NoiseReduction"),
    JSON_INT_FIELD(live_image_reply, image.i2ddnr, "i2ddnr"),
    JSON_INT_FIELD(live_image_reply, support_lpr, "supportLpr"),
    JSON_INT_FIELD(live_image_reply, is_nt_platform, "isNtPlatform"),
    JSON_INT_FIELD(live_image_reply, is_panorama_stitch, "isPanoramaStitch"),
};
// Reply 8002: {"status": "OK"} and the image values, or {"status": "ERROR"}.
void answer_live_image(const live_image_reply& image);
// Pairs the reply's described shape with answer_live_image, which writes it. The "/3000" RELAY
// entry in stream_module.h uses this pair as its answer.
inline constexpr AnswerWriter<live_image_reply> kLiveImageAnswer{
    "JSON: {\"status\": \"OK\", \"brightness\", \"contrast\", \"saturation\", \"Sharpness\", "
    "\"NoiseReduction\", \"i2ddnr\", \"supportLpr\", \"isNtPlatform\", \"isPanoramaStitch\"} or "
    "{\"status\": \"ERROR\"}",
    answer_live_image};
// Reply 9011: {"status": "BUSY"} or {"status": "OK"}.
void answer_stream_busy(const int32_t& busy);
// Its record is a bare int32_t busy value. The "/3004" RELAY entry uses it.
inline constexpr AnswerWriter<int32_t> kStreamBusyAnswer{
    "JSON: {\"status\": \"BUSY\"} or {\"status\": \"OK\"}", answer_stream_busy};

// ---- Transcoding --------------------------------------------------------------------------------

inline constexpr std::array kTranscodingRequest{
    JSON_INT_FIELD(set_transcoding_msg, channel, "ch"),
    JSON_INT_FIELD(set_transcoding_msg, session_id, "sid"),
    JSON_INT_FIELD(set_transcoding_msg, mode, "trancodingmode"),
    JSON_INT_FIELD(set_transcoding_msg, frame_size, "framesize"),
    JSON_INT_FIELD(set_transcoding_msg, bitrate, "bitrate"),
    JSON_INT_FIELD(set_transcoding_msg, frame_rate, "framerate"),
};
// The "/4026" request: channel and session only, bound straight into transcoding_state_msg.
inline constexpr std::array kTranscodingStateRequest{
    JSON_INT_FIELD(transcoding_state_msg, channel, "ch"),
    JSON_INT_FIELD(transcoding_state_msg, session_id, "sid"),
};
// The "/4026" RELAY answers with this field table directly. "/4025" uses kTranscodingSetAnswer
// instead, which adds {"status": "OK"}.
inline constexpr std::array kTranscodingAnswer{
    JSON_INT_FIELD(transcoding_reply, channel, "ch"),
    JSON_INT_FIELD(transcoding_reply, session_id, "sid"),
    JSON_INT_FIELD(transcoding_reply, state, "state"),
};
// Reply 6176: the transcoding state and {"status": "OK"}.
void answer_transcoding_set(const transcoding_reply& state);
inline constexpr AnswerWriter<transcoding_reply> kTranscodingSetAnswer{
    "JSON: {\"ch\", \"sid\", \"state\", \"status\": \"OK\"}", answer_transcoding_set};

// ---- Download -----------------------------------------------------------------------------------

struct download_request {
    // Filled by kDownloadRequest. The key for channel is "id", as in the live request, not
    // "channelId".
    int32_t channel;
    int32_t stream_type;
    char start_time[32];
    char end_time[32];
};
// streamType is the one optional key. The channel is bounded to 0..63, and both times must be
// present.
inline constexpr std::array kDownloadRequest{
    JSON_INT_FIELD(download_request, channel, "id").required_in(0, kLastChannel),
    JSON_TEXT_FIELD(download_request, start_time, "startTime").required_present(),
    JSON_TEXT_FIELD(download_request, end_time, "endTime").required_present(),
    JSON_INT_FIELD(download_request, stream_type, "streamType"),
};

}  // namespace stream_fields

}  // namespace nvr::stream
