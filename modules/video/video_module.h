// The video analytics and events module: its requests in registry order and the daemon replies its
// dispatcher takes (see modules/module_decl.h).
#pragma once

#include "core/events/event_fields.h"
#include "core/module_kit.h"
#include "modules/module_decl.h"
#include "modules/video/motion_fields.h"

#define VIDEO_MODULE(REQUEST, REPLY, RELAY)                                                       \
    /* motion detection */                                                                        \
    REQUEST("/6010", on_get_movedetect_info, Post, Event, motion_fields::kChannelRequest,         \
            "JSON: the motion record of the channel with its schedules and actions; "             \
            "{status:\"CGI ERROR\"} for a bad request")                                           \
    REQUEST("/6011", OnGetMotionSchedule, Get, Event, kNoFields,                                  \
            "JSON array of 8 days of 12 plans: the channel's audible schedule; no answer for a "  \
            "channel outside 0..63")                                                              \
    REQUEST("/6012", on_set_movedetect_info, Post, Event, motion_fields::kMotionSetRequest,       \
            "OK; no answer for a bad request", motion_changed_msg, motion_map_set_msg,            \
            smart_motion_switch_msg, smart_motion_schedule_msg, op_log_msg)                       \
    REQUEST("/6013", OnSetMotionSchedule, Post, Event, event_fields::kCamIdRequest,               \
            "OK; no answer for a bad request", motion_changed_msg)                                \
    REQUEST("/6098", on_get_motion_map, Post, Event, motion_fields::kMotionMapRequest,            \
            "JSON: the camera's live motion map; CGI ERROR when the daemon does not answer; no "  \
            "answer for a bad request",                                                           \
            motion_map_query_msg)                                                                 \
    REQUEST("/6112", on_set_motion_batch_setting, Post, Event,                                    \
            motion_fields::kMotionDialogRequest, "OK; no answer for a bad request",               \
            motion_changed_msg, op_log_mask_msg, motion_dialog_msg, motion_copy_msg,              \
            smart_motion_switch_msg, smart_motion_schedule_copy_msg)                              \
    REQUEST("/6113", on_set_movedetect_and_schedule, Post, Event,                                 \
            motion_fields::kMotionAndScheduleRequest, "OK; no answer for a bad request",          \
            motion_changed_msg, smart_motion_switch_msg, smart_motion_schedule_msg)               \
    REQUEST("/6114", on_update_movedetect_info, Post, Event, motion_fields::kMotionUpdateRequest, \
            "OK; no answer for a bad request", motion_changed_msg, op_log_msg)                    \
    /* event action schedules: motion */                                                          \
    REQUEST("/6117", on_set_move_action, Post, Event, motion_fields::kMotionActionRows,           \
            "OK; {status:\"CGI ERROR\"} for a bad request", motion_changed_msg)                   \
    REQUEST("/6152", on_set_move_effective_sche, Post, Event, event_fields::kCamIdRequest,        \
            "OK; CGI ERROR for a bad channel", motion_changed_msg)                                \
    REQUEST("/6118", on_set_move_email_sche, Post, Event, event_fields::kMotionEmailRequest,      \
            "OK; CGI ERROR for a bad channel", motion_changed_msg)                                \
    REQUEST("/6159", on_set_move_ptz_sche, Post, Event, event_fields::kCamIdRequest,              \
            "OK; CGI ERROR for a bad channel", motion_changed_msg)                                \
    REQUEST("/6119", on_set_move_others, Post, Event, event_fields::kMotionOthersRequest,         \
            "OK; CGI ERROR for a bad channel", motion_changed_msg, op_log_msg)                    \
    /* event action schedules: video loss and alarm inputs, for a list of targets */              \
    REQUEST("/6123", on_set_videolost_others, Post, Event, event_fields::kVideoLossOutputs,       \
            "OK; no answer for bad JSON", video_loss_changed_msg, op_log_mask_msg)                \
    REQUEST("/6121", on_set_videolost_audible_sche, Post, Event, event_fields::kVideoLossAudible, \
            "OK; no answer for a bad request", video_loss_changed_msg)                            \
    REQUEST("/6122", on_set_videolost_email_sche, Post, Event, event_fields::kVideoLossEmail,     \
            "OK; no answer for a bad request", video_loss_changed_msg)                            \
    REQUEST("/6165", on_set_videoloss_ptz_sche, Post, Event, event_fields::kCamIdRequest,         \
            "OK; CGI ERROR for a bad channel", video_loss_changed_msg)                            \
    REQUEST("/6127", on_set_alarm_others, Post, Event, event_fields::kAlarmInOthersRequest,       \
            "OK; CGI ERROR for a bad alarm input", alarm_ins_changed_msg, op_log_mask_msg)        \
    REQUEST("/6125", on_set_alarmin_audible_sche, Post, Event, event_fields::kAlarmInAudible,     \
            "OK; no answer for a bad request", alarm_ins_changed_msg)                             \
    REQUEST("/6126", on_set_alarmin_email_sche, Post, Event, event_fields::kAlarmInEmail,         \
            "OK; no answer for a bad request", alarm_ins_changed_msg)                             \
    REQUEST("/6167", on_set_alarmin_ptz_sche, Post, Event, event_fields::kAlarmInIdRequest,       \
            "OK; CGI ERROR for a bad alarm input", alarm_ins_changed_msg)                         \
    REQUEST("/6170", on_set_alarmin_effective_sche, Post, Event, event_fields::kAlarmInIdRequest, \
            "OK; CGI ERROR for a bad alarm input", alarm_in_changed_msg)                          \
    /* event action schedules: the schedule of one source (the request text is its number) */     \
    REQUEST("/6153", on_get_move_effective_sche, Get, Event, kNoFields,                           \
            "JSON array of 8 days of 12 plans; no answer for a channel outside 0..63")            \
    REQUEST("/6120", on_get_move_email_sche, Get, Event, kNoFields,                               \
            "JSON array of 8 days of 12 plans; no answer for a channel outside 0..63")            \
    REQUEST("/6158", on_get_move_ptz_sche, Get, Event, kNoFields,                                 \
            "JSON array of 8 days of 12 plans; no answer for a channel outside 0..63")            \
    REQUEST("/6124", on_get_videolost_email_sche, Get, Event, kNoFields,                          \
            "JSON array of 8 days of 12 plans; no answer for a channel outside 0..63")            \
    REQUEST("/6166", on_get_videoloss_ptz_sche, Get, Event, kNoFields,                            \
            "JSON array of 8 days of 12 plans; no answer for a channel outside 0..63")            \
    REQUEST("/6129", on_get_alarmin_audible_sche, Get, Event, kNoFields,                          \
            "JSON array of 8 days of 12 plans; no answer for an alarm input outside 0..15")       \
    REQUEST("/6128", on_get_alarmin_email_sche, Get, Event, kNoFields,                            \
            "JSON array of 8 days of 12 plans; no answer for an alarm input outside 0..15")       \
    REQUEST("/6168", on_get_alarmin_ptz_sche, Get, Event, kNoFields,                              \
            "JSON array of 8 days of 12 plans; no answer for an alarm input outside 0..15")       \
    REQUEST("/6169", on_get_alarmin_effective_sche, Get, Event, kNoFields,                        \
            "JSON array of 8 days of 12 plans; no answer for an alarm input outside 0..15")       \
    /* PTZ moves of events */                                                                     \
    REQUEST("/6160", on_set_ptz_params, Post, Event, event_fields::kPtzMoveRequest,               \
            "OK; CGI ERROR for a bad event type, source or PTZ camera")                           \
    REQUEST("/6161", on_get_ptz_params, Post, Event, event_fields::kPtzMoveRequest,               \
            "JSON {\"ptzInfo\": [moves]}; CGI ERROR for a bad event type or source")              \
    REQUEST("/6162", on_delete_ptz_params, Post, Event, event_fields::kPtzMoveRequest,            \
            "OK; CGI ERROR for a bad event type, source or PTZ camera")                           \
    REQUEST("/6163", on_update_ptz_params, Post, Event, event_fields::kPtzMoveRequest,            \
            "OK; CGI ERROR for a bad event type, source or PTZ camera")                           \
    REQUEST("/6164", on_delete_ptz_params_batch, Post, Event, event_fields::kPtzMoveRequest,      \
            "OK; CGI ERROR for a bad event type or source")                                       \
    REPLY(motion_map_query_msg, on_get_motion_map_cb)

NVR_DECLARE_MODULE(VIDEO_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_video_ipc_callback(void* context, qv_msg_header* header, void* payload);
inline constexpr ModuleLink kVideoLink{on_video_ipc_callback};

// Saves a motion dialog (the "dialog" object of "/6112": "chnid", the schedules, the action
// parameters and the members of the motion record) in one transaction, then tells the daemon
// (1403). Returns the number of changes made to the motion record and the PTZ moves; 0 when
// nothing but schedules changed or the dialog is unusable (null, "chnid" outside 0..63).
int save_motion_dialog_data(json_object* dialog);
