// The JSON members of the camera parameter pages the daemon relays to the cameras: requests
// decoded into their messages, answers read from the cameras' replies.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/channel_mask.h"
#include "core/json_fields.h"
#include "core/messages/camera_param_messages.h"
#include "core/messages/ptz_messages.h"
#include "core/messages/video_messages.h"
#include "core/relay.h"

namespace camera_param_fields {

// The highest channel id a request may name: CAMERA_CHANNEL_FIELD refuses any id above it, and
// kChannelsModelAnswer caps its list at kChannelCount, one more than this value.
inline constexpr int kLastChannel = kChannelCount - 1;

// ---- Custom members -----------------------------------------------------------------------------

// A channel selection text ("0"/"1", at most 64 characters) as a channel mask (uint64 field).
json_object* encode_selection_mask(const void* field);
// Each codec is declared as an encode_X/decode_X pair because CAMERA_CUSTOM_FIELD builds both
// names from one suffix. Renaming only one half of a pair breaks every field table that names that
// suffix.
int decode_selection_mask(json_object* member, void* field);
// The same, inverted: bit n set where character n is not "1".
json_object* encode_inverted_selection_mask(const void* field);
// Serves the upgrade page's "resetMask", whose "1" characters mark channels to reset, so the field
// it fills holds the channels to keep. For example, "101" sets bit 1 among the first three
// channels.
int decode_inverted_selection_mask(json_object* member, void* field);
// A list of channel ids as a channel mask: at most 64 entries read, ids outside 0..63 skipped.
json_object* encode_channel_list_mask(const void* field);
// Fills the online upgrade's "chnAry". For example, [2, 70, 5] gives a mask with bits 2 and 5 set;
// 70 is skipped rather than refused, and entries past the 64th are not read.
int decode_channel_list_mask(json_object* member, void* field);
// One channel id (0..63, refused otherwise) as a selection text with its character "1".
json_object* encode_channel_selection(const void* field);
// Feeds the recording-days "chnid". For example, id 3 becomes a selection text whose character 3
// is "1". Unlike channel_list_mask, an id outside the range is refused instead of skipped.
int decode_channel_selection(json_object* member, void* field);
// "YYYY-MM-DD HH:MM:SS" as the year and month (refused when it has neither).
json_object* encode_year_month(const void* field);
// Only the year and month are kept, and the day and time part of the text is dropped. The
// recording-days answer then lists days within that month.
int decode_year_month(json_object* member, void* field);
// 1 for the sub stream (the member is 1), else 0.
json_object* encode_stream_flag(const void* field);
// Only a member equal to 1 selects the sub stream. Any other value, 2 or 0 alike, gives 0.
int decode_stream_flag(json_object* member, void* field);
// The weekly schedule: answered as 8 days of 12 {"startTime", "endTime", "actionType"}, taken
// as 8 days of 12 [start, end, action type] (a missing member leaves the schedule empty).
json_object* encode_schedule(const void* field);
// Shared by the tracking schedule and the schedule A and C pages. Because a missing member leaves
// the schedule empty, a set request without "schedule" sends an empty schedule instead of keeping
// the old one.
int decode_schedule(json_object* member, void* field);
// The camera form: days 0 to 6, 10 plans of [start, end], no action type.
json_object* encode_camera_schedule(const void* field);
// Differs in shape from the schedule codec (7 days of 10 two-element plans against 8 days of 12
// three-element plans). It is used only for the event schedule's "effective" member, so swapping
// the two codecs would misread the page.
int decode_camera_schedule(json_object* member, void* field);
// The exposure schedule: plans with "exposureTime" and "gainLevel" (taken as the 4th and 5th
// elements of a plan).
json_object* encode_exposure_schedule(const void* field);
// Serves both the exposure schedule's answer and its set request under "schedule". The plan's
// elements 4 and 5 map to "exposureTime" and "gainLevel", after the elements taken before them.
int decode_exposure_schedule(json_object* member, void* field);
// The tracking area: 8 integers (4 points x, y).
json_object* encode_tracking_area(const void* field);
// Used for the tracking "area" member. The 8 integers are stored in the order x, y of each of the
// 4 points.
int decode_tracking_area(json_object* member, void* field);

// Pastes the codec suffix onto encode_ and decode_. For example, codec selection_mask expands to
// encode_selection_mask and decode_selection_mask, so the codec must be one of the suffixes
// declared above.
#define CAMERA_CUSTOM_FIELD(Record, field, key, codec) \
    JSON_CUSTOM_FIELD(Record, field, key, encode_##codec, decode_##codec)

// A channel named by a request member (0..63, required).
#define CAMERA_CHANNEL_FIELD(Record, field, key) \
    JSON_INT_FIELD(Record, field, key).required_in(0, kLastChannel)

// ---- Answers shared by several pages ------------------------------------------------------------

inline constexpr std::array kResAnswer{json_int_row<int32_t>("res", 0)};
// A status word: "OK" for 0, "ERROR" otherwise (text).
void write_ok_or_error(const int32_t& status);
// Pairs a description of the answer with write_ok_or_error. A status of 0 writes "OK", and any
// other value, for example -1, writes "ERROR".
inline constexpr AnswerWriter<int32_t> kOkOrErrorAnswer{"text: OK (status 0) or ERROR",
                                                        write_ok_or_error};
inline constexpr NoticeAnswer kNoticeOk{"OK", "OK"};

// ---- "/2058", "/2059": watermark ---------------------------------------------------------------
inline constexpr std::array kWatermarkRequest{
    CAMERA_CHANNEL_FIELD(watermark_query_msg, channel, "chnid")};
// Read from the camera's watermark_record. It carries no "copy" member, since the copy selection
// exists only on the set side.
inline constexpr std::array kWatermarkAnswer{
    JSON_INT_FIELD(watermark_record, channel, "chnid"),
    JSON_INT_FIELD(watermark_record, enable, "enable"),
    JSON_TEXT_FIELD(watermark_record, watermark, "watermark"),
};
// Here "copy" is decoded as plain text. The channel field refuses ids above kLastChannel before
// the selection built from "copy" can mark that channel.
inline constexpr std::array kWatermarkSetFields{
    CAMERA_CHANNEL_FIELD(watermark_set_msg, channel, "chnid"),
    JSON_INT_FIELD(watermark_set_msg, enable, "enable"),
    JSON_TEXT_FIELD(watermark_set_msg, watermark, "watermark"),
    JSON_TEXT_FIELD(watermark_set_msg, copy, "copy"),
};
// The copy selection cut to 64 characters, padded with "0" (any character but "1" read as "0"),
// the channel's own character "1".
bool build_watermark_set(json_object* request, watermark_set_msg& message);
// build_watermark_set reshapes "copy" against the channel. For example, channel 0 with "copy"
// "01x" yields "110" followed by 61 "0" characters: character 0 is forced to "1" as the channel's
// own, "x" reads as "0", and padding fills to 64.
inline constexpr PayloadBuilder<watermark_set_msg> kWatermarkSetRequest{kWatermarkSetFields,
                                                                        build_watermark_set};
// Answers with a single "res" integer read from the reply, the same row shape as kResAnswer.
inline constexpr std::array kWatermarkSetAnswer{json_int_row<int32_t>("res", 0)};

// ---- "/2019", "/2020": image enhancement --------------------------------------------------------
#define ENHANCEMENT_FIELDS(Record, values)                               \
    JSON_INT_FIELD(Record, values.smartir, "smartir"),                   \
        JSON_INT_FIELD(Record, values.wdrstarthour, "wdrstarthour"),     \
        JSON_INT_FIELD(Record, values.wdrstartminute, "wdrstartminute"), \
        JSON_INT_FIELD(Record, values.wdrstophour, "wdrstophour"),       \
        JSON_INT_FIELD(Record, values.wdrstopminute, "wdrstopminute"),   \
        JSON_INT_FIELD(Record, values.regiontype, "regiontype"),         \
        JSON_INT_FIELD(Record, values.hlcnight, "hlcnight"),             \
        JSON_INT_FIELD(Record, values.redgain, "redgain"),               \
        JSON_INT_FIELD(Record, values.bluegain, "bluegain"),             \
        JSON_INT_FIELD(Record, values.exposetime, "exposetime"),         \
        JSON_INT_FIELD(Record, values.exposegain, "exposegain"),         \
        JSON_INT_FIELD(Record, values.wdraflevel, "wdraflevel"),         \
        JSON_INT_FIELD(Record, values.exposurectrl, "exposurectrl"),     \
        JSON_INT_FIELD(Record, values.hlclevel, "hlclevel"),             \
        JSON_INT_FIELD(Record, values.enblur, "enblur"),                 \
        JSON_INT_FIELD(Record, values.deblur, "deblur"),                 \
        JSON_TEXT_FIELD(Record, values.sdkversion, "sdkversion"),        \
        JSON_INT_FIELD(Record, values.lens_type, "lensType"),            \
        JSON_INT_FIELD(Record, values.reduce_video_stuttering, "reduceVideoStuttering")
// The channel member names differ from page to page ("id", "chnid", "channel", "chan_id"). Each
// table must keep the exact key its page sends, because the channel is required and a missing
// member refuses the request.
inline constexpr std::array kEnhancementRequest{
    CAMERA_CHANNEL_FIELD(image_enhancement_query_msg, channel, "id")};
// Uses the same ENHANCEMENT_FIELDS list as the set request, so the members read from a camera and
// those written back stay one list. A member added to the macro appears on both sides.
inline constexpr std::array kEnhancementAnswer{
    JSON_INT_FIELD(image_enhancement_record, channel, "id"),
    ENHANCEMENT_FIELDS(image_enhancement_record, values),
};
// Has no single channel member, so no channel range check applies here. The target channels come
// only from the "channel" list that build_enhancement_set reads.
inline constexpr std::array kEnhancementSetFields{
    JSON_INT_FIELD(image_enhancement_set_msg, type, "type"),
    ENHANCEMENT_FIELDS(image_enhancement_set_msg, values),
};
// The channels of "channel": [ids] (at most 64, ids outside 0..63 skipped, the rest -1).
bool build_enhancement_set(json_object* request, image_enhancement_set_msg& message);
// For example, "channel": [1, 80, 3] keeps ids 1 and 3, skips 80, and leaves -1 in the slots not
// filled. At most 64 entries of the list are read.
inline constexpr PayloadBuilder<image_enhancement_set_msg> kEnhancementSetRequest{
    kEnhancementSetFields, build_enhancement_set};

// ---- "/2021", "/2022": image display ------------------------------------------------------------
inline constexpr std::array kDisplayRequest{
    CAMERA_CHANNEL_FIELD(image_display_query_msg, channel, "id")};
// Unlike the enhancement answer, no channel member is echoed. The product, version, sensor and
// structure members appear only here and cannot be set through kDisplaySetRequest.
inline constexpr std::array kDisplayAnswer{
    JSON_INT_FIELD(image_display_record, colorkiller, "colorkiller"),
    JSON_INT_FIELD(image_display_record, exposurectrl, "exposurectrl"),
    JSON_INT_FIELD(image_display_record, lighttype, "lighttype"),
    JSON_INT_FIELD(image_display_record, mirctrl, "mirctrl"),
    JSON_INT_FIELD(image_display_record, localdisplay, "localdisplay"),
    JSON_INT_FIELD(image_display_record, ircutaddaytonight, "ircutaddaytonight"),
    JSON_INT_FIELD(image_display_record, ircutadnighttoday, "ircutadnighttoday"),
    JSON_INT_FIELD(image_display_record, corridormode, "corridormode"),
    JSON_INT_FIELD(image_display_record, imagerotation, "imagerotation"),
    JSON_INT_FIELD(image_display_record, chipninterface, "chipninterface"),
    JSON_INT_FIELD(image_display_record, near_smartir_value, "nearSmartirValue"),
    JSON_INT_FIELD(image_display_record, sensortype, "sensortype"),
    JSON_TEXT_FIELD(image_display_record, productmodel, "productmodel"),
    JSON_TEXT_FIELD(image_display_record, softversion, "softversion"),
    JSON_INT_FIELD(image_display_record, smokeddomecover, "smokeddomecover"),
    JSON_INT_FIELD(image_display_record, smartwhitestrength, "smartwhitestrength"),
    JSON_INT_FIELD(image_display_record, dn_refocus, "dnRefocus"),
    JSON_TEXT_FIELD(image_display_record, sdkversion, "sdkversion"),
    JSON_INT_FIELD(image_display_record, structuretype, "structuretype"),
    JSON_INT_FIELD(image_display_record, keep_correct_aspect_ratio, "keepCorrectAspectRatio"),
};
// Keys are matched by exact spelling, so the answer's "imagerotation" and this "imageRotation" are
// separate members; a page must send the camel-case form to set rotation. "powerlineFreq",
// "dnMode" and "irLedLevel" exist only on this set side.
inline constexpr std::array kDisplaySetRequest{
    CAMERA_CHANNEL_FIELD(image_display_set_msg, channel, "id"),
    JSON_INT_FIELD(image_display_set_msg, type, "type"),
    JSON_INT_FIELD(image_display_set_msg, colorkiller, "colorkiller"),
    JSON_INT_FIELD(image_display_set_msg, exposurectrl, "exposurectrl"),
    JSON_INT_FIELD(image_display_set_msg, lighttype, "lighttype"),
    JSON_INT_FIELD(image_display_set_msg, mirctrl, "mirctrl"),
    JSON_INT_FIELD(image_display_set_msg, localdisplay, "localdisplay"),
    JSON_INT_FIELD(image_display_set_msg, ircutaddaytonight, "ircutaddaytonight"),
    JSON_INT_FIELD(image_display_set_msg, ircutadnighttoday, "ircutadnighttoday"),
    JSON_INT_FIELD(image_display_set_msg, corridormode, "corridormode"),
    JSON_INT_FIELD(image_display_set_msg, smokeddomecover, "smokeddomecover"),
    JSON_INT_FIELD(image_display_set_msg, smartwhitestrength, "smartwhitestrength"),
    JSON_INT_FIELD(image_display_set_msg, dn_refocus, "dnRefocus"),
    JSON_INT_FIELD(image_display_set_msg, keep_correct_aspect_ratio, "keepCorrectAspectRatio"),
    JSON_INT_FIELD(image_display_set_msg, near_smartir_value, "nearSmartirValue"),
    JSON_INT_FIELD(image_display_set_msg, powerline_freq, "powerlineFreq"),
    JSON_INT_FIELD(image_display_set_msg, dn_mode, "dnMode"),
    JSON_INT_FIELD(image_display_set_msg, ir_led_level, "irLedLevel"),
    JSON_INT_FIELD(image_display_set_msg, image_rotation, "imageRotation"),
};

// ---- "/2023", "/2024": one key of a camera's web settings ---------------------------------------
inline constexpr std::array kCommonParamRequest{
    CAMERA_CHANNEL_FIELD(ipc_common_param_query_msg, setting.chnid, "id"),
    JSON_TEXT_FIELD(ipc_common_param_query_msg, setting.page_name, "pagename"),
    JSON_TEXT_FIELD(ipc_common_param_query_msg, setting.http_name, "httpname"),
    JSON_TEXT_FIELD(ipc_common_param_query_msg, setting.key, "key"),
};
// Reads a flat ipc_common_param_record, where the request tables write under setting. It echoes
// the four naming keys beside "value", so a page can match the answer to its query.
inline constexpr std::array kCommonParamAnswer{
    JSON_INT_FIELD(ipc_common_param_record, chnid, "id"),
    JSON_TEXT_FIELD(ipc_common_param_record, page_name, "pagename"),
    JSON_TEXT_FIELD(ipc_common_param_record, http_name, "httpname"),
    JSON_TEXT_FIELD(ipc_common_param_record, key, "key"),
    JSON_TEXT_FIELD(ipc_common_param_record, value, "value"),
};
// Names the same key as kCommonParamRequest with the addition of "value". Only "id" is
// range-checked; the page, HTTP and key names pass through as text.
inline constexpr std::array kCommonParamSetRequest{
    CAMERA_CHANNEL_FIELD(set_ipc_common_param_msg, setting.chnid, "id"),
    JSON_TEXT_FIELD(set_ipc_common_param_msg, setting.page_name, "pagename"),
    JSON_TEXT_FIELD(set_ipc_common_param_msg, setting.http_name, "httpname"),
    JSON_TEXT_FIELD(set_ipc_common_param_msg, setting.key, "key"),
    JSON_TEXT_FIELD(set_ipc_common_param_msg, setting.value, "value"),
};

// ---- "/2025": camera model type -----------------------------------------------------------------
inline constexpr std::array kModelTypeRequest{
    CAMERA_CHANNEL_FIELD(ipc_model_type_msg, channel, "id")};
// The model type comes back as one "type" integer and nothing else.
inline constexpr std::array kModelTypeAnswer{json_int_row<int32_t>("type", 0)};

// ---- "/2026" to "/2029": local GUI command, chip code, motion, camera models --------------------
inline constexpr std::array kGuiCommandRequest{JSON_TEXT_FIELD(gui_command_msg, command, "cmd")};
// {"result": the text from offset 16}; a reply of 16 bytes or less is no reply.
void write_gui_command_result(std::span<const char> reply);
// The reply's first 16 bytes are not part of the result. A 20-byte reply gives its last 4 bytes as
// "result", while a reply of 16 bytes or fewer takes the error answer.
inline constexpr ListAnswerWriter<char> kGuiCommandAnswer{
    "JSON: {\"result\": the GUI's answer text}; {status:\"CGI ERROR\"} for a reply without one",
    write_gui_command_result};
void write_chip_code(std::span<const char> reply);
// Passes no count limit, unlike kChannelsModelAnswer, which caps its list at kChannelCount.
inline constexpr ListAnswerWriter<char> kChipCodeAnswer{
    "JSON: {\"chip_code\": text}; {status:\"CGI ERROR\"} for an empty reply", write_chip_code};
// {"Motion": 64 characters, "1" where channel n detects motion}.
void write_motion_status(const motion_status_record& status);
// For example, motion on channels 0 and 2 writes "101" followed by 61 "0" characters.
inline constexpr AnswerWriter<motion_status_record> kMotionStatusAnswer{
    "JSON: {\"Motion\": 64 characters \"0\"/\"1\"}", write_motion_status};
// {"IPC": [{"chnid", "ipaddr", "model", "fwversion"} of each channel reported, at most 64]}.
void write_channels_model(std::span<const camera_model_record> models);
// The trailing kChannelCount caps the records written, so a reply with more entries is cut to that
// many.
inline constexpr ListAnswerWriter<camera_model_record> kChannelsModelAnswer{
    "JSON: {\"IPC\": [{\"chnid\", \"ipaddr\", \"model\", \"fwversion\"} per channel]}; "
    "{status:\"CGI ERROR\"} for an empty reply",
    write_channels_model, kChannelCount};

// ---- "/2056", "/2057": PTZ support, camera model ------------------------------------------------
inline constexpr std::array kPtzSupportRequest{
    CAMERA_CHANNEL_FIELD(ptz_support_msg, channel, "chnid")};
// Asks for one channel, where kChannelsModelAnswer lists every channel. Its answer uses the same
// four members as each entry of that list.
inline constexpr std::array kCameraModelRequest{
    CAMERA_CHANNEL_FIELD(camera_model_query_msg, channel, "chnid")};
inline constexpr std::array kCameraModelAnswer{
    JSON_INT_FIELD(camera_model_record, channel, "chnid"),
    JSON_TEXT_FIELD(camera_model_record, ipaddr, "ipaddr"),
    JSON_TEXT_FIELD(camera_model_record, model, "model"),
    JSON_TEXT_FIELD(camera_model_record, fwversion, "fwversion"),
};

// ---- "/2060" to "/2062": event stream, LPR night mode -------------------------------------------
inline constexpr std::array kEventStreamRequest{
    CAMERA_CHANNEL_FIELD(event_stream_query_msg, channel, "chnid"),
    JSON_INT_FIELD(event_stream_query_msg, fisheye_type, "fisheyeType"),
};
// Answer and set tables share the same five members. Only the set side range-checks "chnid"; the
// answer echoes whatever channel the reply holds.
inline constexpr std::array kEventStreamAnswer{
    JSON_INT_FIELD(event_stream_record, channel, "chnid"),
    JSON_INT_FIELD(event_stream_record, enable, "enable"),
    JSON_INT_FIELD(event_stream_record, framerate, "framerate"),
    JSON_INT_FIELD(event_stream_record, bitrate, "bitrate"),
    JSON_INT_FIELD(event_stream_record, iframeinterval, "iframeinterval"),
};
// Every member of the answer can be written back through this table.
inline constexpr std::array kEventStreamSetRequest{
    CAMERA_CHANNEL_FIELD(event_stream_set_msg, channel, "chnid"),
    JSON_INT_FIELD(event_stream_set_msg, enable, "enable"),
    JSON_INT_FIELD(event_stream_set_msg, framerate, "framerate"),
    JSON_INT_FIELD(event_stream_set_msg, bitrate, "bitrate"),
    JSON_INT_FIELD(event_stream_set_msg, iframeinterval, "iframeinterval"),
};
// One channel's LPR night mode. The answer echoes "chnid" next to "nightMode".
inline constexpr std::array kNightModeRequest{
    CAMERA_CHANNEL_FIELD(lpr_night_mode_msg, channel, "chnid")};
inline constexpr std::array kNightModeAnswer{
    JSON_INT_FIELD(lpr_night_mode_record, channel, "chnid"),
    JSON_INT_FIELD(lpr_night_mode_record, night_mode, "nightMode"),
};

// ---- "/2063" to "/2065", "/2068": audio, capabilities, custom parameters ------------------------
inline constexpr std::array kAudioRequest{
    CAMERA_CHANNEL_FIELD(audio_info_query_msg, channel, "chnid")};
// The values, then "bitrateInfo", "sampleRateInfo" and "options" within their tables.
void write_audio_info(const audio_info_record& audio);
// Uses a custom writer rather than a field table because the answer nests lists. "bitrateInfo",
// "sampleRateInfo" and "options" are written only as far as their record tables hold.
inline constexpr AnswerWriter<audio_info_record> kAudioAnswer{
    "JSON: {\"res\", \"support\", \"supportMode\", \"supportInputMode\", \"chnid\", "
    "\"audioEnable\", \"audioMode\", \"denoise\", \"outputVolume\", \"audioBitrate\", \"config\", "
    "\"encodeValue\", \"sampleRateValue\", \"bitrateInfo\": [..], \"sampleRateInfo\": [..], "
    "\"options\": [{\"name\", \"values\": [..]}]}",
    write_audio_info};
// "channels" is a selection text decoded into copy_mask. For example, "0110" sets bits 1 and 2,
// choosing channels 1 and 2 as copy targets.
inline constexpr std::array kAudioSetRequest{
    CAMERA_CHANNEL_FIELD(audio_info_set_msg, channel, "chnid"),
    JSON_INT_FIELD(audio_info_set_msg, audio_enable, "audioEnable"),
    JSON_INT_FIELD(audio_info_set_msg, audio_mode, "audioMode"),
    JSON_INT_FIELD(audio_info_set_msg, denoise, "denoise"),
    JSON_INT_FIELD(audio_info_set_msg, encoding, "encoding"),
    JSON_INT_FIELD(audio_info_set_msg, sample_rate, "sampleRate"),
    JSON_INT_FIELD(audio_info_set_msg, input_gain, "inputGain"),
    JSON_INT_FIELD(audio_info_set_msg, input_mode, "inputMode"),
    JSON_INT_FIELD(audio_info_set_msg, audio_gain_control, "audioGainControl"),
    JSON_INT_FIELD(audio_info_set_msg, output_volume, "outputVolume"),
    JSON_INT_FIELD(audio_info_set_msg, audio_bitrate, "audioBitrate"),
    JSON_INT_FIELD(audio_info_set_msg, speaker_vol, "speakerVol"),
    JSON_INT_FIELD(audio_info_set_msg, two_way_speaker_vol, "twoWaySpeakerVol"),
    JSON_INT_FIELD(audio_info_set_msg, two_way_out_vol, "twoWayOutVol"),
    CAMERA_CUSTOM_FIELD(audio_info_set_msg, copy_mask, "channels", selection_mask),
};
inline constexpr std::array kSystemInfoRequest{
    CAMERA_CHANNEL_FIELD(ipc_system_info_msg, channel, "chnid")};
// Capability flags of one camera, read as integers from its reply.
inline constexpr std::array kSystemInfoAnswer{
    JSON_INT_FIELD(ipc_system_info_record, res, "res"),
    JSON_INT_FIELD(ipc_system_info_record, audio_support, "audioSupport"),
    JSON_INT_FIELD(ipc_system_info_record, audio_support_mode, "audioSupportMode"),
    JSON_INT_FIELD(ipc_system_info_record, audio_line_input_support, "audioLineInputSupport"),
    JSON_INT_FIELD(ipc_system_info_record, system_speaker_support, "systemSpeakerSupport"),
    JSON_INT_FIELD(ipc_system_info_record, system_manual_speed_support, "systemManualSpeedSupport"),
    JSON_INT_FIELD(ipc_system_info_record, system_auto_tracking_support,
                   "systemAutoTrackingSupport"),
};
// The "url" text is forwarded as given; only "chnid" is checked.
inline constexpr std::array kCustomParamRequest{
    CAMERA_CHANNEL_FIELD(custom_param_msg, channel, "chnid"),
    JSON_TEXT_FIELD(custom_param_msg, url, "url"),
};
// The camera's "data" is answered as text next to "res" and the channel.
inline constexpr std::array kCustomParamAnswer{
    JSON_INT_FIELD(custom_param_record, res, "res"),
    JSON_INT_FIELD(custom_param_record, channel, "chnid"),
    JSON_TEXT_FIELD(custom_param_record, data, "data"),
};

// ---- "/2054", "/2055": auto tracking ------------------------------------------------------------
// The tracking members of a record, its fields under `path` (empty, or "tracking.").
#define TRACKING_FIELDS(Record, path)                                                         \
    JSON_INT_FIELD(Record, path enable, "enable"), JSON_INT_FIELD(Record, path show, "show"), \
        JSON_INT_FIELD(Record, path sensitivity, "sensitivity"),                              \
        JSON_INT_FIELD(Record, path time, "time"),                                            \
        JSON_INT_FIELD(Record, path manual_tracking, "manual_tracking"),                      \
        JSON_INT_FIELD(Record, path zoom_mode, "zoom_mode"),                                  \
        JSON_INT_FIELD(Record, path zoom_number, "zoom_number"),                              \
        CAMERA_CUSTOM_FIELD(Record, path area, "area", tracking_area),                        \
        JSON_INT_FIELD(Record, path human_vehicle_support, "humanVehicleSupport"),            \
        JSON_INT_FIELD(Record, path tracking_object, "trackingObject"),                       \
        JSON_INT_FIELD(Record, path report_motion, "reportMotion"),                           \
        CAMERA_CUSTOM_FIELD(Record, path schedule, "schedule", schedule)
// Asks for the tracking settings of one channel.
inline constexpr std::array kTrackingRequest{
    CAMERA_CHANNEL_FIELD(auto_tracking_query_msg, channel, "chnid")};
// An empty path makes TRACKING_FIELDS name the record's own fields, for example area.
inline constexpr std::array kTrackingAnswer{
    JSON_INT_FIELD(auto_tracking_record, channel, "chnid"),
    TRACKING_FIELDS(auto_tracking_record, ),
};
// The "tracking." path is pasted before each field name, so `path area` becomes tracking.area. Any
// path given to the macro must therefore end with a dot or be empty.
inline constexpr std::array kTrackingSetRequest{
    CAMERA_CHANNEL_FIELD(auto_tracking_set_msg, tracking.channel, "chnid"),
    TRACKING_FIELDS(auto_tracking_set_msg, tracking.),
    CAMERA_CUSTOM_FIELD(auto_tracking_set_msg, copy_mask, "channels", selection_mask),
};

// ---- "/2037", "/2038", "/2047": day/night templates ---------------------------------------------
// The members of one template (its fields under `path`).
#define DAY_NIGHT_FIELDS(Record, path)                                                    \
    JSON_INT_FIELD(Record, path id, "id"), JSON_INT_FIELD(Record, path enable, "enable"), \
        JSON_INT_FIELD(Record, path start_hour, "startHour"),                             \
        JSON_INT_FIELD(Record, path start_minute, "startMinute"),                         \
        JSON_INT_FIELD(Record, path end_hour, "endHour"),                                 \
        JSON_INT_FIELD(Record, path end_minute, "endMinute"),                             \
        JSON_INT_FIELD(Record, path exposure_level, "exposureLevel"),                     \
        JSON_INT_FIELD(Record, path max_shutter, "maxShutter"),                           \
        JSON_INT_FIELD(Record, path min_shutter, "minShutter"),                           \
        JSON_INT_FIELD(Record, path gain_level, "gainLevel"),                             \
        JSON_INT_FIELD(Record, path ir_cut_latency, "irCutLatency"),                      \
        JSON_INT_FIELD(Record, path ir_cut_state, "irCutState"),                          \
        JSON_INT_FIELD(Record, path ir_led_state, "irLedState"),                          \
        JSON_INT_FIELD(Record, path color_mode, "colorMode")
// The full member list of one template with no path prefix, matching the day_night_template
// record.
inline constexpr std::array kDayNightTemplate{DAY_NIGHT_FIELDS(day_night_template, )};
// The query names its channel with "id", while the set tables use "channel" and "chnid".
inline constexpr std::array kDayNightRequest{
    CAMERA_CHANNEL_FIELD(day_night_query_msg, channel, "id")};
// {"id": the channel, "type", "image": [templates, within the table]}.
void write_day_night(const day_night_record& record);
// A custom writer is needed because "image" is a list of templates. Each one carries the members
// of kDayNightTemplate.
inline constexpr AnswerWriter<day_night_record> kDayNightAnswer{
    "JSON: {\"id\", \"type\", \"image\": [{\"id\", \"enable\", \"startHour\", \"startMinute\", "
    "\"endHour\", \"endMinute\", \"exposureLevel\", \"maxShutter\", \"minShutter\", "
    "\"gainLevel\", \"irCutLatency\", \"irCutState\", \"irLedState\", \"colorMode\"}]}",
    write_day_night};
// "/2038": one template ("id") of a channel.
inline constexpr std::array kDayNightSetFields{
    CAMERA_CHANNEL_FIELD(day_night_set_msg, templates.channel, "channel"),
    JSON_INT_FIELD(day_night_set_msg, templates.templates[0].id, "id"),
    JSON_INT_FIELD(day_night_set_msg, templates.templates[0].enable, "enable"),
    JSON_INT_FIELD(day_night_set_msg, templates.templates[0].end_minute, "endMinute"),
    JSON_INT_FIELD(day_night_set_msg, templates.templates[0].exposure_level, "exposureLevel"),
    JSON_INT_FIELD(day_night_set_msg, templates.templates[0].ir_cut_state, "irCutState"),
    JSON_INT_FIELD(day_night_set_msg, templates.templates[0].ir_led_state, "irLedState"),
    JSON_INT_FIELD(day_night_set_msg, templates.templates[0].color_mode, "colorMode"),
};
// The fields write into template slot 0 of the message and its channel; build_day_night_set then
// completes that message from the request.
bool build_day_night_set(json_object* request, day_night_set_msg& message);
// Pairs the single-template fields with build_day_night_set for "/2038".
inline constexpr PayloadBuilder<day_night_set_msg> kDayNightSetRequest{kDayNightSetFields,
                                                                       build_day_night_set};
// "/2047": the templates of "image" (at most min("cnt", its length, 19)).
inline constexpr std::array kDayNightBatchFields{
    CAMERA_CHANNEL_FIELD(day_night_set_msg, templates.channel, "chnid"),
    JSON_INT_FIELD(day_night_set_msg, templates.type, "type"),
    JSON_INT_FIELD(day_night_set_msg, templates.count, "cnt"),
};
// The count taken is the smallest of "cnt", the length of "image" and 19. For example, "cnt" 25
// with 30 elements takes 19, and "cnt" 3 with 2 elements takes 2.
bool build_day_night_batch(json_object* request, day_night_set_msg& message);
// Pairs the batch fields with build_day_night_batch for "/2047".
inline constexpr PayloadBuilder<day_night_set_msg> kDayNightBatchRequest{kDayNightBatchFields,
                                                                         build_day_night_batch};

// ---- "/2039", "/2040", "/2050": detection areas -------------------------------------------------
inline constexpr std::array kDetectArea{
    JSON_INT_FIELD(detect_area, left, "left"),
    JSON_INT_FIELD(detect_area, top, "top"),
    JSON_INT_FIELD(detect_area, right, "right"),
    JSON_INT_FIELD(detect_area, bottom, "bottom"),
};
// Asks for one channel's detection areas.
inline constexpr std::array kDetectAreasRequest{
    CAMERA_CHANNEL_FIELD(detect_areas_query_msg, channel, "id")};
// {"id", "enable", "left", "top", "right", "bottom", "sdkversion", "area": [areas]}.
void write_detect_areas(const detect_areas_record& record);
// The top-level rectangle sits beside the "area" list of rectangles. Each entry of the list uses
// the four kDetectArea members.
inline constexpr AnswerWriter<detect_areas_record> kDetectAreasAnswer{
    "JSON: {\"id\", \"enable\", \"left\", \"top\", \"right\", \"bottom\", \"sdkversion\", "
    "\"area\": [{\"left\", \"top\", \"right\", \"bottom\"}]}",
    write_detect_areas};
// "cnt" is read here, but the number of areas kept is decided by the builder.
inline constexpr std::array kDetectAreasSetFields{
    JSON_INT_FIELD(detect_areas_set_msg, enable, "enable"),
    JSON_INT_FIELD(detect_areas_set_msg, count, "cnt"),
    CAMERA_CHANNEL_FIELD(detect_areas_set_msg, channel, "chnid"),
};
// The areas of "area" (at most min("cnt", its length, 35)).
bool build_detect_areas_set(json_object* request, detect_areas_set_msg& message);
// For example, "cnt" 40 with 50 elements in "area" keeps 35; "cnt" 2 with 5 elements keeps 2.
inline constexpr PayloadBuilder<detect_areas_set_msg> kDetectAreasSetRequest{
    kDetectAreasSetFields, build_detect_areas_set};
// Deleting names its channel "chan_id", unlike the query's "id" and the set's "chnid".
inline constexpr std::array kDetectAreaDeleteRequest{
    CAMERA_CHANNEL_FIELD(detect_area_delete_msg, channel, "chan_id"),
    JSON_INT_FIELD(detect_area_delete_msg, area_id, "area_id"),
};

// ---- "/2041" to "/2046": camera schedules -------------------------------------------------------
inline constexpr std::array kScheduleARequest{
    CAMERA_CHANNEL_FIELD(camera_schedule_a_query_msg, channel, "id")};
inline constexpr std::array kExposureScheduleRequest{
    CAMERA_CHANNEL_FIELD(exposure_schedule_query_msg, channel, "id")};
inline constexpr std::array kScheduleCRequest{
    CAMERA_CHANNEL_FIELD(camera_schedule_c_query_msg, channel, "id")};
// Serves both schedule A and schedule C, since both are read as a camera_schedule_record through
// the 8-day schedule codec.
inline constexpr std::array kScheduleAnswer{
    CAMERA_CUSTOM_FIELD(camera_schedule_record, schedule, "schedule", schedule)};
// Exposure plans use their own codec, whose plans carry "exposureTime" and "gainLevel".
inline constexpr std::array kExposureScheduleAnswer{
    CAMERA_CUSTOM_FIELD(exposure_schedule_record, plans, "schedule", exposure_schedule)};
// The set tables name the channel "channel", while the queries above use "id".
inline constexpr std::array kScheduleASetRequest{
    CAMERA_CHANNEL_FIELD(camera_schedule_a_set_msg, schedule.channel, "channel"),
    CAMERA_CUSTOM_FIELD(camera_schedule_a_set_msg, schedule.schedule, "schedule", schedule),
};
// Decodes "schedule" with the exposure codec.
inline constexpr std::array kExposureScheduleSetRequest{
    CAMERA_CHANNEL_FIELD(exposure_schedule_set_msg, schedule.channel, "channel"),
    CAMERA_CUSTOM_FIELD(exposure_schedule_set_msg, schedule.plans, "schedule", exposure_schedule),
};
// Decodes "schedule" with the same codec as schedule A.
inline constexpr std::array kScheduleCSetRequest{
    CAMERA_CHANNEL_FIELD(camera_schedule_c_set_msg, schedule.channel, "channel"),
    CAMERA_CUSTOM_FIELD(camera_schedule_c_set_msg, schedule.schedule, "schedule", schedule),
};

// ---- "/2051", "/2052": a camera's event schedule ------------------------------------------------
#define EVENT_SCHEDULE_FIELDS(Record, path)                      \
    JSON_INT_FIELD(Record, path enable, "enable"),               \
        JSON_INT_FIELD(Record, path sensitivity, "sensitivity"), \
        JSON_TEXT_FIELD(Record, path map_mask, "map_mask"),      \
        CAMERA_CUSTOM_FIELD(Record, path effective, "effective", camera_schedule)
inline constexpr std::array kEventScheduleRequest{
    CAMERA_CHANNEL_FIELD(ipc_event_schedule_query_msg, channel, "chnid")};
// "isNtPlatform" appears only in the answer and is not taken back by the set request.
inline constexpr std::array kEventScheduleAnswer{
    JSON_INT_FIELD(ipc_event_schedule_record, channel, "chnid"),
    EVENT_SCHEDULE_FIELDS(ipc_event_schedule_record, ),
    JSON_INT_FIELD(ipc_event_schedule_record, is_nt_platform, "isNtPlatform"),
};
// "map_mask" passes as text, and "effective" uses the 7-day camera_schedule codec.
inline constexpr std::array kEventScheduleSetFields{
    CAMERA_CHANNEL_FIELD(ipc_event_schedule_set_msg, event.channel, "chnid"),
    EVENT_SCHEDULE_FIELDS(ipc_event_schedule_set_msg, event.),
};
// The copy targets of "copyChn" (at most min("copyCnt", its length, 64), ids 0..63).
bool build_event_schedule_set(json_object* request, ipc_event_schedule_set_msg& message);
// The copy count is the smallest of "copyCnt", the length of "copyChn" and 64. For example,
// "copyCnt" 5 with three ids gives 3 copy targets.
inline constexpr PayloadBuilder<ipc_event_schedule_set_msg> kEventScheduleSetRequest{
    kEventScheduleSetFields, build_event_schedule_set};

// ---- "/2053": a camera's log; "/2013": recording days -------------------------------------------
inline constexpr std::array kLogRequest{
    CAMERA_CHANNEL_FIELD(ipc_log_query_msg, channel, "chnid"),
    JSON_INT_FIELD(ipc_log_query_msg, main_type, "mainType"),
    JSON_INT_FIELD(ipc_log_query_msg, sub_type, "subType"),
    JSON_TEXT_FIELD(ipc_log_query_msg, time, "time"),
};
// The log text as it came (text); CGI ERROR (text) for an empty reply.
void write_log_text(std::span<const char> reply);
// The log is answered as plain text, not JSON.
inline constexpr ListAnswerWriter<char> kLogAnswer{
    "text: the camera's log; CGI ERROR for an empty reply", write_log_text};
// required_present refuses a request with no "chnid", and channel_selection refuses an id outside
// 0..63. The month and stream members go through their own codecs.
inline constexpr std::array kRecordDaysRequest{
    CAMERA_CUSTOM_FIELD(record_days_msg, channels, "chnid", channel_selection).required_present(),
    CAMERA_CUSTOM_FIELD(record_days_msg, month, "time", year_month),
    CAMERA_CUSTOM_FIELD(record_days_msg, stream, "streamType", stream_flag),
};
// [31 integers]: 1 for a day with recordings, else 0.
void write_record_days(const record_days_record& days);
// Always 31 entries, whatever the length of the requested month.
inline constexpr AnswerWriter<record_days_record> kRecordDaysAnswer{
    "JSON array of 31 integers, 1 for a day with recordings", write_record_days};

// ---- "/2078" to "/2081": camera firmware upgrade ------------------------------------------------
inline constexpr std::array kUpgradeRequest{
    CAMERA_CUSTOM_FIELD(cameras_upgrade_msg, upgrade.channel_mask, "chnMask", selection_mask),
    CAMERA_CUSTOM_FIELD(cameras_upgrade_msg, upgrade.keep_mask, "resetMask",
                        inverted_selection_mask),
    JSON_INT_FIELD(cameras_upgrade_msg, upgrade.file_size, "fileSize"),
};
// Lines "chnid=<mask>", "status<n>=<status>" per channel of the mask, "chnMask=<selection>".
void write_upgrade_state(const camera_upgrade_state_record& state);
// The answer is plain text, one "status<n>" line for each channel set in the mask.
inline constexpr AnswerWriter<camera_upgrade_state_record> kUpgradeStateAnswer{
    "text: lines chnid=<mask>, status<n>=<status> per channel of the mask, chnMask=<selection "
    "text>",
    write_upgrade_state};
// The target channels come from the "chnAry" list, where kUpgradeRequest reads a "chnMask"
// selection text.
inline constexpr std::array kUpgradeOnlineRequest{
    CAMERA_CUSTOM_FIELD(cameras_upgrade_online_msg, upgrade.channel_mask, "chnAry",
                        channel_list_mask),
    JSON_INT_FIELD(cameras_upgrade_online_msg, upgrade.reset, "reset"),
    JSON_TEXT_FIELD(cameras_upgrade_online_msg, upgrade.url, "url"),
};
// {"chnid": the mask, "status": [64 statuses], "chnMask": selection text}.
void write_upgrade_online(const camera_upgrade_state_record& state);
// Unlike kUpgradeStateAnswer, this answer is JSON and always lists 64 statuses, not only those of
// the channels in the mask.
inline constexpr AnswerWriter<camera_upgrade_state_record> kUpgradeOnlineAnswer{
    "JSON: {\"chnid\": channel mask, \"status\": [64 statuses], \"chnMask\": selection text}",
    write_upgrade_online};
inline constexpr std::array kUpgradeStopRequest{
    JSON_INT_FIELD(cameras_upgrade_stop_msg, stop, "stop")};
// Its second member is nullptr, where kNoticeOk gives "OK".
inline constexpr NoticeAnswer kUpgradeStopAnswer{"204 No Content", nullptr};

}  // namespace camera_param_fields
