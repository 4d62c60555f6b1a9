// The PTZ module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"
#include "modules/ptz/ptz_fields.h"

namespace nvr::ptz {

// Each REQUEST entry gives the path, its handler, Post or Get, the area, the field table, the
// answer text and then the messages the handler sends. A RELAY entry gives path, handler and area,
// one message, a request table, an answer table and the answer's form (Text or JsonAlways). A
// REPLY entry routes a daemon reply of that message type to a callback. Only the four messages
// whose requests wait on the daemon have one, and both info messages share on_ptz_reply_info. The
// entries stay in this order because it is the registry order.
#define PTZ_MODULE(REQUEST, REPLY, RELAY)                                                          \
    REQUEST("/5000", on_send_ptz_cmd, Post, LiveView, ptz_fields::kCommandRequest,                 \
            "OK once the camera took the speed; CGI ERROR when the daemon does not answer; no "    \
            "answer for a bad request",                                                            \
            ptz_command_msg, set_ipc_common_param_msg, op_log_msg)                                 \
    REQUEST("/5001", on_preset_op, Post, LiveView, ptz_fields::kPresetRequest,                     \
            "OK (for a fisheye preset once the camera took it, else CGI ERROR); no answer for a "  \
            "bad request",                                                                         \
            ptz_preset_msg, set_ipc_common_param_msg, op_log_msg)                                  \
    REQUEST("/6050", on_get_ptzport_info, Post, Camera, ptz_fields::kPortChannelRequest,           \
            "JSON: {\"camId\", \"connectType\", \"baudRate\", \"dataBits\", \"stopBits\", "        \
            "\"parityType\", \"protocol\", \"address\"}; {status:\"CGI ERROR\"} for a bad "        \
            "request")                                                                             \
    REQUEST("/6051", on_set_ptzport_info, Post, Camera, ptz_fields::kPortRequest,                  \
            "OK; no answer for a bad request", ptz_port_changed_msg, op_log_msg)                   \
    RELAY("/6052", on_get_ptzsupport_info, Camera, ptz_support_msg, ptz_fields::kSupportRequest,   \
          ptz_fields::kSupportAnswer, Text)                                                        \
    REQUEST("/6053", on_get_ptz_speed, Post, Camera, ptz_fields::kSpeedChannelRequest,             \
            "JSON: {\"pan_speed\", \"tilt_speed\", \"zoom_speed\", \"foucs_speed\"}; no answer "   \
            "for a bad request")                                                                   \
    REQUEST("/6054", on_set_ptz_speed, Post, Camera, ptz_fields::kSetSpeedsRequest,                \
            "OK; no answer for a bad request", op_log_msg)                                         \
    REQUEST("/6056", on_set_fish_ptz_tour_set, Post, Camera, ptz_fields::kFisheyeTourSetRequest,   \
            "OK; no answer for a bad request (a tour outside 1..8, rows outside 0..48)",           \
            fisheye_tour_set_msg, op_log_msg)                                                      \
    REQUEST("/6055", on_set_ptz_tour_set, Post, Camera, ptz_fields::kTourSetRequest,               \
            "OK; no answer for a bad request (a tour outside 0..7, rows outside 0..48)",           \
            ptz_tour_set_msg, op_log_msg)                                                          \
    REQUEST("/6057", on_set_ptz_tour_clear, Post, Camera, ptz_fields::kTourClearRequest,           \
            "OK; no answer for a bad request", ptz_tour_clear_msg, op_log_msg)                     \
    REQUEST("/5002", on_set_ptz_tour_run, Post, LiveView, ptz_fields::kTourKeyRequest,             \
            "OK; no answer for bad JSON", ptz_tour_run_msg, op_log_msg)                            \
    REQUEST("/5003", on_set_ptz_tour_stop, Post, LiveView, ptz_fields::kTourKeyRequest,            \
            "OK; no answer for bad JSON", ptz_tour_stop_msg, op_log_msg)                           \
    REQUEST("/5004", on_set_ptz_pattern, Post, LiveView, ptz_fields::kPatternRequest,              \
            "OK; no answer for bad JSON", ptz_pattern_msg, op_log_msg)                             \
    REQUEST("/5005", on_get_ptz_info, Post, LiveView, ptz_fields::kInfoRequest,                    \
            "JSON: {\"status\": \"OK\", \"PRESET\", \"TOUR\", \"PATTERN\", \"autoscan_status\", "  \
            "\"tour_status\"} or {\"status\": \"Error\"}; {status:\"CGI ERROR\"} when the "        \
            "daemon does not answer; no answer for bad JSON",                                      \
            ptz_info_msg, fisheye_ptz_info_msg)                                                    \
    REQUEST("/5006", on_set_ptz_preset_call, Post, LiveView, ptz_fields::kPresetCallRequest,       \
            "OK; no answer for bad JSON", ptz_preset_call_msg, op_log_msg)                         \
    REQUEST("/5007", on_set_ptz_zomm, Post, LiveView, ptz_fields::kZoomRequest,                    \
            "OK; no answer for bad JSON", ptz_zoom_msg, op_log_msg)                                \
    REQUEST("/5008", on_set_ipc_speed, Post, LiveView, ptz_fields::kSpeedRequest,                  \
            "OK once the camera took the speed; CGI ERROR when the daemon does not answer; no "    \
            "answer for bad JSON",                                                                 \
            set_ipc_common_param_msg, op_log_msg)                                                  \
    REQUEST("/5009", on_cgi_set_ptz_control, Post, LiveView, ptz_fields::kControlRequest,          \
            "JSON: {\"res\"}; {status:\"CGI ERROR\"} for a bad request or no answer",              \
            ptz_control_msg, op_log_msg)                                                           \
    RELAY("/5010", on_cgi_get_led_status, LiveView, led_status_msg, ptz_fields::kLedStatusRequest, \
          ptz_fields::kLedStatusAnswer, JsonAlways)                                                \
    RELAY("/5011", on_cgi_get_ptz_basic, Camera, get_ptz_basic_msg, ptz_fields::kGetBasicRequest,  \
          ptz_fields::kBasicAnswer, JsonAlways)                                                    \
    RELAY("/5012", on_cgi_set_ptz_basic, Camera, set_ptz_basic_msg, ptz_fields::kSetBasicRequest,  \
          ptz_fields::kStatusAnswer, JsonAlways)                                                   \
    REPLY(set_ipc_common_param_msg, on_set_ipc_common_cb)                                          \
    REPLY(ptz_info_msg, on_ptz_reply_info)                                                         \
    REPLY(fisheye_ptz_info_msg, on_ptz_reply_info)                                                 \
    REPLY(ptz_control_msg, on_cgi_set_ptz_control_cb)

// Expands the list into this module's declarations. ptz_module.cpp passes the same PTZ_MODULE list
// to NVR_DEFINE_MODULE together with on_ptz_ipc_callback. An entry added to or removed from the
// list therefore reaches the declarations, the tables and the dispatcher together.
NVR_DECLARE_MODULE(PTZ_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_ptz_ipc_callback(void* context, qv_msg_header* header, void* payload);
// Handlers send their messages through the link, as the quick and recording modules do with tell
// and log_channel. Replies come back through on_ptz_ipc_callback, which only the REPLY entries
// above route, so a new message that expects an answer needs its own REPLY entry.
inline constexpr ModuleLink kPtzLink{on_ptz_ipc_callback};

// Declared outside the list, so changing the list leaves it as it is. It takes a parsed request
// object, as the recording module's check functions do; those return json_check_fields over a
// field table.
int check_ptzport_info(json_object* request);

}  // namespace nvr::ptz
