// The OSD and privacy-mask pages' members: the recorder's OSD of a channel ("/6000"-"/6002"),
// the camera's own OSD ("/6996", "/6997"), the recorder's and the cameras' privacy masks.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "core/channel_mask.h"
#include "core/events/field_limits.h"
#include "core/json_fields.h"
#include "core/messages/video_messages.h"
#include "core/relay.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::video {

namespace osd_fields {

// The highest channel id, the inclusive upper bound of every channel range below, so
// required_in(0, kLastChannel) accepts each channel from 0 up to kChannelCount - 1 and nothing
// past it.
inline constexpr int kLastChannel = kChannelCount - 1;

// A double field as a JSON double.
inline json_object* encode_double(const void* field) {
    // The field arrives as an untyped pointer, so its bytes are copied into a local double rather
    // than read through a cast; the field must therefore hold a full double.
    double value;
    std::memcpy(&value, field, sizeof value);
    // The new JSON double is returned to the field table's encoder, which places it under the
    // row's key.
    return json_object_new_double(value);
}
// A position: a number that is not negative; anything else refuses the request.
inline int decode_position(json_object* member, void* field) {
    // An absent key (null member) and any non-number, such as a string or a boolean, both refuse
    // the request; whole numbers are let through as JSON ints because a position may be sent
    // without a fraction.
    if (member == nullptr || !(json_object_is_type(member, json_type_double) ||
                               json_object_is_type(member, json_type_int)))
        return -1;
    // For a JSON int this yields the same value as a double, e.g. 12 becomes 12.0.
    double value = json_object_get_double(member);
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with negatives: -0.5 and NaN return -1, while 0 and 37.25 pass.
    if (!(value >= 0))
        return -1;
    // The field is written only after both checks pass, so a refused position leaves the record's
    // stored value as it was.
    std::memcpy(field, &value, sizeof value);
    // Zero tells the decoder the member was accepted.
    return 0;
}
// Binds an osd_record double to the two codecs above; the member must be a double, since both copy
// sizeof(double) bytes, and a negative or non-number position refuses the whole request.
#define OSD_POSITION_FIELD(field, key) \
    JSON_CUSTOM_FIELD(osd_record, field, key, encode_double, decode_position)

// "/6000": the recorder's OSD of a channel.
inline constexpr std::array kOsdAnswer{
    JSON_INT_FIELD(osd_record, id, "camId"),
    JSON_TEXT_FIELD(osd_record, name, "camName"),
    JSON_INT_FIELD(osd_record, show_name, "showName"),
    JSON_INT_FIELD(osd_record, show_date, "showDate"),
    JSON_INT_FIELD(osd_record, show_week, "showWeek"),
    JSON_INT_FIELD(osd_record, date_format, "dateFormat"),
    JSON_INT_FIELD(osd_record, time_format, "timeFormat"),
    OSD_POSITION_FIELD(date_pos_x, "datePosX"),
    OSD_POSITION_FIELD(date_pos_y, "datePosY"),
    OSD_POSITION_FIELD(name_pos_x, "namePosX"),
    OSD_POSITION_FIELD(name_pos_y, "namePosY"),
    JSON_INT_FIELD(osd_record, alpha, "alpha"),
};

// "/6001": every member required; the switches 0 or 1, the date format 0..3, positions and
// alpha not negative.
inline constexpr std::array kOsdSetRequest{
    JSON_INT_FIELD(osd_record, id, "camId").required_in(0, kLastChannel),
    JSON_TEXT_FIELD(osd_record, name, "camName").required_present(),
    JSON_INT_FIELD(osd_record, show_name, "showName").required_in(0, 1),
    JSON_INT_FIELD(osd_record, show_date, "showDate").required_in(0, 1),
    JSON_INT_FIELD(osd_record, show_week, "showWeek").required_in(0, 1),
    JSON_INT_FIELD(osd_record, date_format, "dateFormat").required_in(0, 3),
    JSON_INT_FIELD(osd_record, time_format, "timeFormat").required_in(0, 1),
    OSD_POSITION_FIELD(date_pos_x, "datePosX").required_present(),
    OSD_POSITION_FIELD(date_pos_y, "datePosY").required_present(),
    OSD_POSITION_FIELD(name_pos_x, "namePosX").required_present(),
    OSD_POSITION_FIELD(name_pos_y, "namePosY").required_present(),
    JSON_INT_FIELD(osd_record, alpha, "alpha").required_in(0, INT32_MAX),
};

// "/6002": the channel and its new name, cut to 31 characters.
inline constexpr std::array kOsdNameRequest{
    JSON_INT_FIELD(osd_record, id, "camId").required_in(0, kLastChannel),
    JSON_TEXT_FIELD(osd_record, name, "camName").required_present().cut_to(32),
};

// "/6997": {"id"} of the camera asked.
inline constexpr std::array kOsdConfigRequest{
    JSON_INT_FIELD(osd_config_query_msg, channel, "id").required_in(0, kLastChannel),
};

// The camera OSD members of "/6996" and of the "/6997" answer.
#define OSD_CONFIG_FIELD(field, key) JSON_INT_FIELD(osd_config_set_msg, config.field, key)
// Both macros address the nested config member of osd_config_set_msg; they are undefined after
// kOsdConfigSet so they stay local to these two tables.
#define OSD_CONFIG_TEXT(field, key) JSON_TEXT_FIELD(osd_config_set_msg, config.field, key)
// The answer carries the text and date switches, positions and formats of both streams but not
// "ch", "type" or the font sizes, which only kOsdConfigSet reads.
inline constexpr std::array kOsdConfigAnswer{
    OSD_CONFIG_FIELD(enable_text, "enable_text"),
    OSD_CONFIG_TEXT(text_name, "text_name"),
    OSD_CONFIG_FIELD(textpos, "textpos"),
    OSD_CONFIG_FIELD(enable_date, "enable_date"),
    OSD_CONFIG_FIELD(datepos, "datepos"),
    OSD_CONFIG_FIELD(dateformat, "dateformat"),
    OSD_CONFIG_FIELD(enable_text_sub, "enable_text_sub"),
    OSD_CONFIG_TEXT(text_name_sub, "text_name_sub"),
    OSD_CONFIG_FIELD(textpos_sub, "textpos_sub"),
    OSD_CONFIG_FIELD(enable_date_sub, "enable_date_sub"),
    OSD_CONFIG_FIELD(datepos_sub, "datepos_sub"),
    OSD_CONFIG_FIELD(dateformat_sub, "dateformat_sub"),
};
// Stops the build if config ever stops beginning osd_config_set_msg, so the message's first bytes
// stay the camera's OSD config that these rows read and write.
static_assert(offsetof(osd_config_set_msg, config) == 0);

// "/6996": the main stream's members required, the camera channel 0..63.
inline constexpr std::array kOsdConfigSet{
    OSD_CONFIG_FIELD(channel, "ch").required_in(0, kLastChannel),
    OSD_CONFIG_FIELD(enable_text, "enable_text").required_present(),
    OSD_CONFIG_TEXT(text_name, "text_name").required_present(),
    OSD_CONFIG_FIELD(textpos, "textpos").required_present(),
    OSD_CONFIG_FIELD(enable_date, "enable_date").required_present(),
    OSD_CONFIG_FIELD(datepos, "datepos").required_present(),
    OSD_CONFIG_FIELD(dateformat, "dateformat").required_present(),
    OSD_CONFIG_FIELD(font_size, "fontSize").required_present(),
    OSD_CONFIG_FIELD(type, "type"),
    OSD_CONFIG_FIELD(enable_text_sub, "enable_text_sub"),
    OSD_CONFIG_FIELD(textpos_sub, "textpos_sub"),
    OSD_CONFIG_FIELD(enable_date_sub, "enable_date_sub"),
    OSD_CONFIG_FIELD(datepos_sub, "datepos_sub"),
    OSD_CONFIG_FIELD(dateformat_sub, "dateformat_sub"),
    OSD_CONFIG_TEXT(text_name_sub, "text_name_sub"),
    OSD_CONFIG_FIELD(font_size_sub, "fontSizeSub"),
};
#undef OSD_CONFIG_FIELD
#undef OSD_CONFIG_TEXT

// Reply 8211: the camera's OSD with "disconnect": 1, or {"disconnect": 0} for a camera offline.
void write_osd_config_answer(const camera_osd_config& config);
// Pairs the description of reply 8211's answer with its writer: a config whose channel is not
// negative is encoded through kOsdConfigAnswer with "disconnect": 1, while a negative channel
// yields only {"disconnect": 0}.
inline constexpr AnswerWriter<camera_osd_config> kOsdConfigWriter{
    "JSON: the camera OSD's members and \"disconnect\" (1; 0 alone when the camera is offline)",
    write_osd_config_answer};
// Reply 8210: "OK" (0), "NO_SUPPORT" (-1), "ERROR" (other) as text.
void write_osd_config_status(const int32_t& status);
// Maps the camera's status to text: 0 gives "OK", -1 gives "NO_SUPPORT", and any other value, e.g.
// 5 or -2, gives "ERROR".
inline constexpr AnswerWriter<int32_t> kOsdConfigStatusWriter{"text: OK, NO_SUPPORT or ERROR",
                                                              write_osd_config_status};

// ---- Privacy masks ------------------------------------------------------------------------------

// One area of the recorder's privacy masks ("/6018").
inline constexpr std::array kStoredAreaAnswer{
    JSON_INT_FIELD(privacy_area, area_id, "area_id"),
    JSON_INT_FIELD(privacy_area, enable, "enable"),
    JSON_INT_FIELD(privacy_area, start_x, "start_x"),
    JSON_INT_FIELD(privacy_area, start_y, "start_y"),
    JSON_INT_FIELD(privacy_area, area_width, "area_width"),
    JSON_INT_FIELD(privacy_area, area_height, "area_height"),
    JSON_INT_FIELD(privacy_area, width, "width"),
    JSON_INT_FIELD(privacy_area, height, "height"),
    JSON_INT_FIELD(privacy_area, fill_color, "fill_color"),
};

// "/6019": the switches and counts of the camera masks ("delMask" optional).
inline constexpr std::array kMaskSetRequest{
    JSON_INT_FIELD(privacy_mask_set_msg, enable, "enable"),
    JSON_INT_FIELD(privacy_mask_set_msg, cgi_sdk_flag, "cgiSdkFlag"),
    JSON_INT_FIELD(privacy_mask_set_msg, num, "num"),
    JSON_INT_FIELD(privacy_mask_set_msg, area_mask_enable, "areaMaskEnable"),
    JSON_INT_FIELD(privacy_mask_set_msg, mosaic_support, "mosaicSupport"),
    JSON_INT_FIELD(privacy_mask_set_msg, mosaic_num, "mosaicNum"),
    JSON_U64_FIELD(privacy_mask_set_msg, del_mask, "delMask"),
};

// One camera mask area, as "/6019" sends it and "/6115" answers it (with more members).
inline constexpr std::array kCameraAreaFields{
    JSON_INT_FIELD(camera_mask_area, area_id, "area_id"),
    JSON_INT_FIELD(camera_mask_area, enable, "enable"),
    JSON_INT_FIELD(camera_mask_area, start_x, "start_x"),
    JSON_INT_FIELD(camera_mask_area, start_y, "start_y"),
    JSON_INT_FIELD(camera_mask_area, area_width, "area_width"),
    JSON_INT_FIELD(camera_mask_area, area_height, "area_height"),
    JSON_INT_FIELD(camera_mask_area, fill_color, "fill_color"),
    JSON_INT_FIELD(camera_mask_area, ratio, "ratio"),
    JSON_TEXT_FIELD(camera_mask_area, name, "name"),
};

// "/6115": the members of one camera record (then its "area" array).
inline constexpr std::array kCameraMasksAnswer{
    JSON_INT_FIELD(camera_privacy_masks, id, "id"),
    JSON_INT_FIELD(camera_privacy_masks, num, "num"),
    JSON_INT_FIELD(camera_privacy_masks, max_ptz_zoom_ratio, "maxPtzZoomRatio"),
    JSON_INT_FIELD(camera_privacy_masks, area_enable, "areaEnable"),
    JSON_INT_FIELD(camera_privacy_masks, enable, "enable"),
    JSON_TEXT_FIELD(camera_privacy_masks, sdk_version, "sdkversion"),
    JSON_INT_FIELD(camera_privacy_masks, cgi_sdk_flag, "cgiSdkFlag"),
    JSON_TEXT_FIELD(camera_privacy_masks, color_list, "colorList"),
    JSON_INT_FIELD(camera_privacy_masks, mosaic_support, "mosaicSupport"),
    JSON_INT_FIELD(camera_privacy_masks, mosaic_num, "mosaicNum"),
    JSON_INT_FIELD(camera_privacy_masks, color_support, "colorSupport"),
    JSON_INT_FIELD(camera_privacy_masks, max_mask_sum, "maxMaskSum"),
};

// "/6115", "/6116": {"id"} of the camera asked.
inline constexpr std::array kCameraMasksRequest{
    JSON_INT_FIELD(privacy_mask_query_msg, channel, "id").required_in(0, kLastChannel),
};
// {"id"} of the camera whose model type is asked, refused unless it is a channel from 0 to
// kLastChannel.
inline constexpr std::array kModelTypeRequest{
    JSON_INT_FIELD(ipc_model_type_msg, channel, "id").required_in(0, kLastChannel),
};
// A single int32_t answered as {"result": n}.
inline constexpr std::array kResultAnswer{json_int_row<int32_t>("result", 0)};

// "/6173": the channel and the area (0..24) to delete.
inline constexpr std::array kMaskDeleteRequest{
    JSON_INT_FIELD(privacy_mask_delete_msg, channel, "chan_id").required_in(0, kLastChannel),
    JSON_INT_FIELD(privacy_mask_delete_msg, area_id, "area_id").required_in(0, 24),
};

// "/6198": the channel and the mask edited.
inline constexpr std::array kMaskEditRequest{
    JSON_INT_FIELD(privacy_edit_msg, channel, "chnid").required_in(0, kLastChannel),
    JSON_INT_FIELD(privacy_edit_msg, mask_id, "maskid").required_present(),
};
// A single int32_t answered as {"res": n}, the same shape as kResultAnswer under a different key.
inline constexpr std::array kResAnswer{json_int_row<int32_t>("res", 0)};

}  // namespace osd_fields

}  // namespace nvr::video
