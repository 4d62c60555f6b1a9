// The alarm input and output module: its requests in registry order and the daemon replies its
// dispatcher takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/alarm/alarm_fields.h"
#include "modules/module_decl.h"

namespace nvr::alarm {

// Each REQUEST row gives the path, its handler, the HTTP method, the Event area, the field table
// that checks the body (kNoFields when there is none), the answer it gives, and then the messages
// the handler sends through kAlarmLink. For example, "/6022" tells alarm_out_changed_msg and logs
// with a mask (op_log_mask_msg), while "/6023" tells alarm_out_switch_msg and logs one channel
// (op_log_msg). Each REPLY row names a query that a getter asks the daemon and the callback that
// answers the web page: "/6028" sends camera_alarm_out_query_msg, and its reply goes to
// on_get_camera_alarm_output_cb. RELAY is unused here. The paths are not in numeric order ("/6023"
// follows "/6064"), so an entry's position is its registry order.
#define ALARM_MODULE(REQUEST, REPLY, RELAY)                                                       \
    REQUEST("/6020", on_get_alarm_outputs, Get, Event, kNoFields,                                 \
            "JSON array of the recorder's alarm outputs")                                         \
    REQUEST("/6021", on_get_alarm_output, Post, Event, alarm_fields::kAlarmOutRequest,            \
            "JSON: the alarm output with its schedule; {status:\"CGI ERROR\"} for a bad request") \
    REQUEST("/6022", on_set_alarm_output, Post, Event, alarm_fields::kAlarmOutChanges,            \
            "OK; CGI ERROR for a bad request", alarm_out_changed_msg, op_log_mask_msg)            \
    REQUEST("/6060", on_get_alarm_inputs, Get, Event, kNoFields,                                  \
            "JSON array of the recorder's alarm inputs")                                          \
    REQUEST("/6061", on_get_alarm_input, Get, Event, kNoFields,                                   \
            "JSON: {\"alarm\", \"schedule\"} of the input the text names; no answer for an "      \
            "input outside 0..15")                                                                \
    REQUEST("/6062", on_set_alarm_input, Post, Event, alarm_fields::kAlarmInSetBody,              \
            "OK; no answer for a bad request", alarm_in_changed_msg, op_log_msg)                  \
    REQUEST("/6063", on_set_alarm_input_name, Post, Event, alarm_fields::kAlarmInNameBody,        \
            "OK; no answer for a bad request", alarm_in_changed_msg, op_log_msg)                  \
    REQUEST("/6064", on_set_alarm_input_trigger, Post, Event, alarm_fields::kAlarmInTriggerBody,  \
            "OK; no answer for a bad request", alarm_in_changed_msg, op_log_msg)                  \
    REQUEST("/6023", on_set_alarm_output_enable, Post, Event, alarm_fields::kAlarmOutSwitch,      \
            "OK; no answer for a bad request", alarm_out_switch_msg, op_log_msg)                  \
    REQUEST("/6032", on_get_all_alarmout_names, Get, Event, kNoFields,                            \
            "JSON: the names of the recorder's and the cameras' alarm outputs")                   \
    REQUEST("/6024", on_get_camera_alarm_input, Post, Event, alarm_fields::kCameraRequest,        \
            "JSON: the camera's alarm inputs with their actions; {status:\"CGI ERROR\"} for a "   \
            "bad request or when the daemon does not answer",                                     \
            camera_alarm_in_query_msg)                                                            \
    REQUEST("/6025", on_set_camera_alarm_input, Post, Event,                                      \
            alarm_fields::kCameraAlarmInSetRequest,                                               \
            "OK; {status:\"CGI ERROR\"} for a bad request", camera_alarm_in_settings_msg,         \
            camera_alarm_ins_changed_msg)                                                         \
    REQUEST("/6026", on_get_nvr_alarm_input, Post, Event, alarm_fields::kAlarmInRequest,          \
            "JSON: the alarm input with all its actions; {status:\"CGI ERROR\"} for a bad "       \
            "request")                                                                            \
    REQUEST("/6027", on_set_nvr_alarm_input, Post, Event, alarm_fields::kAlarmInDialogRows,       \
            "OK; {status:\"CGI ERROR\"} for a bad request", alarm_ins_changed_msg)                \
    REQUEST("/6028", on_get_camera_alarm_output, Post, Event, alarm_fields::kCameraRequest,       \
            "JSON: the camera's two alarm outputs; {status:\"CGI ERROR\"} for a bad request or "  \
            "when the daemon does not answer",                                                    \
            camera_alarm_out_query_msg)                                                           \
    REQUEST("/6029", on_set_camera_alarm_output, Post, Event,                                     \
            alarm_fields::kCameraAlarmOutSetRequest,                                              \
            "OK; {status:\"CGI ERROR\"} for a bad request", camera_alarm_out_settings_msg,        \
            camera_alarm_outs_changed_msg)                                                        \
    REQUEST("/6033", on_set_camera_alarm_output_state, Post, Event,                               \
            alarm_fields::kCameraAlarmOutSwitch, "OK; CGI ERROR for a bad request",               \
            camera_alarm_out_switch_msg)                                                          \
    REQUEST("/6034", on_get_all_alarmin_names, Get, Event, kNoFields,                             \
            "JSON: the names of the recorder's and the cameras' alarm inputs")                    \
    REPLY(camera_alarm_out_query_msg, on_get_camera_alarm_output_cb)                              \
    REPLY(camera_alarm_in_query_msg, on_get_camera_alarm_input_cb)

// The module's handler and callback declarations come from this one list. alarm_module.cpp expands
// the same list with NVR_DEFINE_MODULE and on_alarm_ipc_callback. So every handler or callback
// named in a row must exist with the signature the handlers use: int(char*) for requests,
// bool(int, void*) for replies.
NVR_DECLARE_MODULE(ALARM_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_alarm_ipc_callback(void* context, qv_msg_header* header, void* payload);
// Every handler sends to the daemon through this link: tell, ask_or_reply_error, log_mask and
// log_channel. As a result, the replies to "/6024" and "/6028" come back to on_alarm_ipc_callback,
// which passes them to the REPLY rows' callbacks. A getter that waits on a query needs its reply
// listed there, or the page gets only the JSON error.
inline constexpr ModuleLink kAlarmLink{on_alarm_ipc_callback};

}  // namespace nvr::alarm
