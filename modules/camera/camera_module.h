// The camera channel module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h). The module holds "/2000" to "/2082" (2002 excepted) in
// the order 2001, 2003-2008, 2000, 2009-2015, 2018, 2016, 2017, 2019-2047, 2050, 2048, 2049,
// 2051-2066, 2068, 2067, 2069-2082; the stream and stored camera page ids get their rows, in
// that order, when their pages land.
#pragma once

#include "core/module_kit.h"
#include "modules/camera/camera_fields.h"
#include "modules/camera/camera_page_rows.h"
#include "modules/camera/camera_param_fields.h"
#include "modules/camera/camera_stream_fields.h"
#include "modules/module_decl.h"

namespace nvr::camera {

// Each row expands through whichever of the three macros the including code passes. A REQUEST row
// gives the path, the handler, the HTTP method, the access level, the request field table, a
// description of the answer, and then the daemon messages the handler may send. A RELAY row gives
// the path, the handler, the access level, the one message relayed, the request and answer field
// tables, and a Json or JsonAlways mode. A REPLY row binds a daemon message to its callback. The
// nested *_ROWS macros receive the same three macros, so their rows land in place and keep the
// registry order.
#define CAMERA_MODULE(REQUEST, REPLY, RELAY)                                                       \
    /* camera channels */                                                                          \
    REQUEST("/2001", on_get_camera_list, Get, SignedIn, kNoFields,                                 \
            "JSON {\"IPC\": [live state of each camera], \"maxIPCNums\"}; {status:\"CGI "          \
            "ERROR\"} when the daemon does not answer",                                            \
            camera_list_msg)                                                                       \
    REQUEST("/2003", on_edit_camera, Post, Camera, camera_fields::kEditCameraRequest,              \
            "OK; no answer for a bad request", camera_changed_msg, op_log_msg)                     \
    REQUEST("/2004", on_add_camera, Post, Camera, camera_fields::kAddCameraRequest,                \
            "OK; no answer for a bad request", camera_added_msg, camera_poe_changed_msg,           \
            op_log_msg)                                                                            \
    REQUEST("/2005", on_delete_camera, Post, Camera, camera_fields::kChannelRequest,               \
            "OK; {status:\"CGI ERROR\"} for a bad channel", camera_deleted_msg,                    \
            camera_poe_changed_msg, op_log_msg)                                                    \
    REQUEST("/2006", on_search_camera, Post, Camera, camera_fields::kSearchRequest,                \
            "JSON {\"resultString\": \"OK\" or \"NO\", \"IPC\": [cameras found]}; no answer "      \
            "for a bad protocol; {status:\"CGI ERROR\"} when the daemon does not answer",          \
            camera_search_msg)                                                                     \
    REQUEST("/2007", on_refresh_camera_list, Get, SignedIn, kNoFields, "the same as \"/2001\"",    \
            camera_list_msg)                                                                       \
    REQUEST("/2008", on_get_camera_protocols, Get, SignedIn, kNoFields,                            \
            "JSON {\"protocols\": [protocol with its \"models\"]}")                                \
    REQUEST("/2000", on_get_camera_info, Post, Camera, camera_fields::kChannelRequest,             \
            "JSON: the channel's camera settings; {status:\"CGI ERROR\"} for a bad channel")       \
    /* camera streams and addresses */                                                             \
    REQUEST("/2009", on_get_camera_stream, Post, Camera, camera_fields::kChannelRequest,           \
            "JSON: the camera's streams with the channel's name and stored settings, or "          \
            "{\"stateCode\"} alone when the camera has none to give; {status:\"CGI ERROR\"} "      \
            "for a bad channel or when the daemon does not answer",                                \
            camera_stream_query_msg)                                                               \
    REQUEST("/2010", on_set_camera_stream, Post, Camera, camera_stream_fields::kStreamRequest,     \
            "JSON {\"res\": \"0\"/\"1\" per channel applied}; no answer for a bad request; "       \
            "CGI ERROR when the daemon does not answer",                                           \
            camera_stream_set_msg)                                                                 \
    REQUEST("/2011", on_set_camera_address, Post, Camera, camera_stream_fields::kAddressChange,    \
            "JSON {\"resultString\": OK, NETWORK_ERR, INVALID_USER, UNKNOWN_ERR, "                 \
            "PROTO_NOT_SUPPORT or ERROR}; no answer for a bad request; {status:\"CGI ERROR\"} "    \
            "when the daemon does not answer",                                                     \
            camera_address_msg)                                                                    \
    REQUEST("/2012", on_get_camera_names, Get, SignedIn, kNoFields,                                \
            "JSON {\"IPC\": [{\"id\", \"name\"}]} of the first \"max_cameras\" channels")          \
    /* camera parameters relayed to the cameras */                                                 \
    RELAY("/2013", on_get_record_days, Playback.channel_selection("chnid"), record_days_msg,       \
          camera_param_fields::kRecordDaysRequest, camera_param_fields::kRecordDaysAnswer,         \
          JsonAlways)                                                                              \
    REQUEST("/2014", on_test_camera_connection, Post, Camera, camera_fields::kLoginTest,           \
            "OK, NETWORKERROR, USERERROR, BANDWIDTHERROR or UNKOWNERROR; no answer for a bad "     \
            "request; CGI ERROR when the daemon does not answer",                                  \
            camera_login_test_msg)                                                                 \
    REQUEST("/2015", on_test_camera_access, Post, Camera, camera_fields::kAccessTest,              \
            "as \"/2014\" (the port raised to 80 at the least)", camera_access_test_msg)           \
    REQUEST("/2018", on_get_max_poe_num, Get, SignedIn, kNoFields,                                 \
            "text: the number of PoE ports (\"max_poe_num\")")                                     \
    REQUEST("/2016", on_get_poe_password, Get, Camera, kNoFields,                                  \
            "text: the secret placeholder for the PoE cameras' password (\"poepsd\")")             \
    REQUEST("/2017", on_set_camera_login, Post, Camera, camera_fields::kLogin,                     \
            "OK; no answer for a bad request", camera_changed_msg, op_log_msg)                     \
    RELAY("/2019", on_get_ipc_image_enhancement, Camera, image_enhancement_query_msg,              \
          camera_param_fields::kEnhancementRequest, camera_param_fields::kEnhancementAnswer,       \
          JsonAlways)                                                                              \
    RELAY("/2020", on_set_ipc_image_enhancement, Camera, image_enhancement_set_msg,                \
          camera_param_fields::kEnhancementSetRequest, camera_param_fields::kNoticeOk, Json)       \
    RELAY("/2021", on_get_ipc_image_display, Camera, image_display_query_msg,                      \
          camera_param_fields::kDisplayRequest, camera_param_fields::kDisplayAnswer, JsonAlways)   \
    RELAY("/2022", on_set_ipc_image_display, Camera, image_display_set_msg,                        \
          camera_param_fields::kDisplaySetRequest, camera_param_fields::kOkOrErrorAnswer,          \
          JsonAlways)                                                                              \
    RELAY("/2023", on_get_ipc_common_param, Camera, ipc_common_param_query_msg,                    \
          camera_param_fields::kCommonParamRequest, camera_param_fields::kCommonParamAnswer,       \
          JsonAlways)                                                                              \
    RELAY("/2024", on_set_ipc_common_param, Camera, set_ipc_common_param_msg,                      \
          camera_param_fields::kCommonParamSetRequest, camera_param_fields::kOkOrErrorAnswer,      \
          JsonAlways)                                                                              \
    RELAY("/2025", on_get_ipc_model_type, Camera, ipc_model_type_msg,                              \
          camera_param_fields::kModelTypeRequest, camera_param_fields::kModelTypeAnswer,           \
          JsonAlways)                                                                              \
    RELAY("/2026", on_web_sendto_qt_cmd, Admin, gui_command_msg,                                   \
          camera_param_fields::kGuiCommandRequest, camera_param_fields::kGuiCommandAnswer,         \
          JsonAlways)                                                                              \
    RELAY("/2027", on_web_get_chip_code, SignedIn, chip_code_msg, kNoFields,                       \
          camera_param_fields::kChipCodeAnswer, Json)                                              \
    RELAY("/2028", on_web_get_motion_status, LiveView, motion_status_msg, kNoFields,               \
          camera_param_fields::kMotionStatusAnswer, Json)                                          \
    RELAY("/2029", on_get_channels_model, Camera, channels_model_msg, kNoFields,                   \
          camera_param_fields::kChannelsModelAnswer, Json)                                         \
    REQUEST("/2030", on_set_cameras_stream, Post, Camera, camera_stream_fields::kManyStreams,      \
            "JSON {\"res\": \"0\"/\"1\" per channel applied} for the channels \"chans\" "          \
            "selects; no answer for bad JSON; {status:\"CGI ERROR\"} when the daemon does not "    \
            "answer",                                                                              \
            camera_stream_set_msg)                                                                 \
    REQUEST("/2031", on_set_camera_transport, Post, Camera, camera_fields::kTransport,             \
            "OK; no answer for an \"id\" that is not a channel", camera_changed_msg, op_log_msg)   \
    REQUEST("/2032", on_set_cameras_address, Post, Camera,                                         \
            camera_stream_fields::kBatchAddressCount,                                              \
            "OK: one address change per element of \"oIPCAddr\" (at most \"cnt\" and 64); no "     \
            "answer for bad JSON",                                                                 \
            camera_batch_address_msg)                                                              \
    REQUEST("/2033", on_get_cameras_address_result, Get, Camera, kNoFields,                        \
            "JSON {\"IPC\": [{\"mac\", \"result\"}]} of the batch address changes; "               \
            "{status:\"CGI ERROR\"} when the daemon does not answer",                              \
            camera_address_results_msg)                                                            \
    REQUEST("/2034", on_get_ipv6_support, Get, SignedIn, kNoFields,                                \
            "text: 1 when the recorder has IPv6, else 0")                                          \
    CAMERA_EFFECTIVE_SCHEDULE_ROWS(REQUEST, REPLY, RELAY)                                          \
    RELAY("/2037", on_get_day_night_params, Camera, day_night_query_msg,                           \
          camera_param_fields::kDayNightRequest, camera_param_fields::kDayNightAnswer, JsonAlways) \
    RELAY("/2038", on_set_day_night_params, Camera, day_night_set_msg,                             \
          camera_param_fields::kDayNightSetRequest, camera_param_fields::kNoticeOk, Json)          \
    RELAY("/2039", on_get_detect_areas, Camera, detect_areas_query_msg,                            \
          camera_param_fields::kDetectAreasRequest, camera_param_fields::kDetectAreasAnswer,       \
          JsonAlways)                                                                              \
    RELAY("/2040", on_set_detect_areas, Camera, detect_areas_set_msg,                              \
          camera_param_fields::kDetectAreasSetRequest, camera_param_fields::kNoticeOk, Json)       \
    RELAY("/2041", on_get_ipc_schedule_a, Camera, camera_schedule_a_query_msg,                     \
          camera_param_fields::kScheduleARequest, camera_param_fields::kScheduleAnswer,            \
          JsonAlways)                                                                              \
    RELAY("/2042", on_set_ipc_schedule_a, Camera, camera_schedule_a_set_msg,                       \
          camera_param_fields::kScheduleASetRequest, camera_param_fields::kNoticeOk, Json)         \
    RELAY("/2043", on_get_ipc_exposure_schedule, Camera, exposure_schedule_query_msg,              \
          camera_param_fields::kExposureScheduleRequest,                                           \
          camera_param_fields::kExposureScheduleAnswer, JsonAlways)                                \
    RELAY("/2044", on_set_ipc_exposure_schedule, Camera, exposure_schedule_set_msg,                \
          camera_param_fields::kExposureScheduleSetRequest, camera_param_fields::kNoticeOk, Json)  \
    RELAY("/2045", on_get_ipc_schedule_c, Camera, camera_schedule_c_query_msg,                     \
          camera_param_fields::kScheduleCRequest, camera_param_fields::kScheduleAnswer,            \
          JsonAlways)                                                                              \
    RELAY("/2046", on_set_ipc_schedule_c, Camera, camera_schedule_c_set_msg,                       \
          camera_param_fields::kScheduleCSetRequest, camera_param_fields::kNoticeOk, Json)         \
    RELAY("/2047", on_set_day_night_params_batch, Camera, day_night_set_msg,                       \
          camera_param_fields::kDayNightBatchRequest, camera_param_fields::kNoticeOk, Json)        \
    RELAY("/2050", on_delete_detect_area, Camera, detect_area_delete_msg,                          \
          camera_param_fields::kDetectAreaDeleteRequest, camera_param_fields::kNoticeOk, Json)     \
    CAMERA_EXPOSURE_ROWS(REQUEST, REPLY, RELAY)                                                    \
    RELAY("/2051", on_get_ipc_event_schedule, Camera, ipc_event_schedule_query_msg,                \
          camera_param_fields::kEventScheduleRequest, camera_param_fields::kEventScheduleAnswer,   \
          JsonAlways)                                                                              \
    RELAY("/2052", on_set_ipc_event_schedule, Camera, ipc_event_schedule_set_msg,                  \
          camera_param_fields::kEventScheduleSetRequest, camera_param_fields::kResAnswer,          \
          JsonAlways)                                                                              \
    RELAY("/2053", on_get_ipc_log, Camera, ipc_log_query_msg, camera_param_fields::kLogRequest,    \
          camera_param_fields::kLogAnswer, JsonAlways)                                             \
    RELAY("/2054", on_cgi_get_auto_tracking_status, Camera, auto_tracking_query_msg,               \
          camera_param_fields::kTrackingRequest, camera_param_fields::kTrackingAnswer, JsonAlways) \
    RELAY("/2055", on_cgi_set_auto_tracking_status, Camera, auto_tracking_set_msg,                 \
          camera_param_fields::kTrackingSetRequest, camera_param_fields::kResAnswer, JsonAlways)   \
    RELAY("/2056", on_cgi_get_ptz_support, Camera, ptz_support_msg,                                \
          camera_param_fields::kPtzSupportRequest, camera_param_fields::kResAnswer, JsonAlways)    \
    RELAY("/2057", on_cgi_get_ipc_type, Camera, camera_model_query_msg,                            \
          camera_param_fields::kCameraModelRequest, camera_param_fields::kCameraModelAnswer,       \
          JsonAlways)                                                                              \
    RELAY("/2058", on_cgi_get_watermark, Camera, watermark_query_msg,                              \
          camera_param_fields::kWatermarkRequest, camera_param_fields::kWatermarkAnswer,           \
          JsonAlways)                                                                              \
    RELAY("/2059", on_cgi_set_watermark, Camera, watermark_set_msg,                                \
          camera_param_fields::kWatermarkSetRequest, camera_param_fields::kResAnswer, JsonAlways)  \
    RELAY("/2060", on_cgi_get_ipc_event_stream, Camera, event_stream_query_msg,                    \
          camera_param_fields::kEventStreamRequest, camera_param_fields::kEventStreamAnswer,       \
          JsonAlways)                                                                              \
    RELAY("/2061", on_cgi_set_ipc_event_stream, Camera, event_stream_set_msg,                      \
          camera_param_fields::kEventStreamSetRequest, camera_param_fields::kResAnswer,            \
          JsonAlways)                                                                              \
    RELAY("/2062", on_cgi_get_ipc_lpr_night_mode, Camera, lpr_night_mode_msg,                      \
          camera_param_fields::kNightModeRequest, camera_param_fields::kNightModeAnswer,           \
          JsonAlways)                                                                              \
    RELAY("/2063", on_cgi_get_ipc_audio_info, Camera, audio_info_query_msg,                        \
          camera_param_fields::kAudioRequest, camera_param_fields::kAudioAnswer, JsonAlways)       \
    RELAY("/2064", on_cgi_set_ipc_audio_info, Camera, audio_info_set_msg,                          \
          camera_param_fields::kAudioSetRequest, camera_param_fields::kOkOrErrorAnswer,            \
          JsonAlways)                                                                              \
    RELAY("/2065", on_cgi_get_ipc_system_info, Camera, ipc_system_info_msg,                        \
          camera_param_fields::kSystemInfoRequest, camera_param_fields::kSystemInfoAnswer,         \
          JsonAlways)                                                                              \
    CAMERA_PEOPLE_COUNTING_GROUPS_ROW(REQUEST, REPLY, RELAY)                                       \
    RELAY("/2068", on_cgi_get_ipc_custom_param, Camera, custom_param_msg,                          \
          camera_param_fields::kCustomParamRequest, camera_param_fields::kCustomParamAnswer,       \
          JsonAlways)                                                                              \
    CAMERA_STORED_SETTINGS_ROWS(REQUEST, REPLY, RELAY)                                             \
    RELAY("/2078", on_upgrade_cameras, Admin, cameras_upgrade_msg,                                 \
          camera_param_fields::kUpgradeRequest, camera_param_fields::kResAnswer, JsonAlways)       \
    RELAY("/2079", on_get_camera_upgrade_state, Admin, cameras_upgrade_state_msg, kNoFields,       \
          camera_param_fields::kUpgradeStateAnswer, Json)                                          \
    RELAY("/2080", on_upgrade_cameras_online, Admin, cameras_upgrade_online_msg,                   \
          camera_param_fields::kUpgradeOnlineRequest, camera_param_fields::kUpgradeOnlineAnswer,   \
          JsonAlways)                                                                              \
    RELAY("/2081", on_stop_camera_upgrade, Admin, cameras_upgrade_stop_msg,                        \
          camera_param_fields::kUpgradeStopRequest, camera_param_fields::kUpgradeStopAnswer, Json) \
    REQUEST("/2082", on_get_camera_upgrade_ack, Any, Admin, kNoFields, "text: CGI SUCCESS")        \
    REPLY(camera_list_msg, on_get_camera_list_cb)                                                  \
    REPLY(camera_search_msg, on_search_camera_cb)                                                  \
    REPLY(camera_login_test_msg, on_test_camera_cb)                                                \
    REPLY(camera_access_test_msg, on_test_camera_cb)                                               \
    REPLY(record_days_text_msg, on_get_record_days_text_cb)                                        \
    CAMERA_STORED_SETTINGS_REPLIES(REQUEST, REPLY, RELAY)                                          \
    /* camera streams and addresses */                                                             \
    REPLY(camera_stream_query_msg, on_get_camera_stream_cb)                                        \
    REPLY(camera_stream_set_msg, on_set_camera_stream_cb)                                          \
    REPLY(camera_address_msg, on_set_camera_address_cb)                                            \
    REPLY(camera_address_results_msg, on_get_cameras_address_result_cb)

// The same CAMERA_MODULE list is expanded here for the declarations and by NVR_DEFINE_MODULE in
// camera_module.cpp for the tables and the dispatcher. Because both come from one list, a row
// added above gets its declaration and its table entry together. The CAMERA_MODULE definition must
// come before this line, and the line must stay inside nvr::camera.
NVR_DECLARE_MODULE(CAMERA_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_camera_ipc_callback(void* context, qv_msg_header* header, void* payload);
// This is constexpr, so constant tables and handlers can take the link without any runtime set-up.
// A reply the dispatcher receives goes to the callback of the REPLY row that names its message.
// For example, both camera_login_test_msg and camera_access_test_msg go to on_test_camera_cb.
inline constexpr ModuleLink kCameraLink{on_camera_ipc_callback};

// The checks of a camera's settings ("/2003"; "/2004" when added): 0 or -1.
int check_digital_channel(json_object* request, bool added);
// "/2014", "/2015": an address, a port and a protocol to try.
int check_camera_address(json_object* request);
// "/2017": a channel and both credentials.
int check_camera_login(json_object* request);

}  // namespace nvr::camera
