// The video analytics and events module: its requests in registry order and the daemon replies its
// dispatcher takes (see modules/module_decl.h).
#pragma once

#include "core/events/event_fields.h"
#include "core/module_kit.h"
#include "modules/module_decl.h"
#include "modules/video/anpr_fields.h"
#include "modules/video/camera_alarm_fields.h"
#include "modules/video/fisheye_fields.h"
#include "modules/video/motion_fields.h"
#include "modules/video/osd_fields.h"
#include "modules/video/regional_count_fields.h"
#include "modules/video/snapshot_fields.h"
#include "modules/video/vca_fields.h"
#include "modules/video/video_loss_fields.h"

namespace nvr::video {

// Registry of the module's requests and daemon replies, one list expanded more than once. Here
// NVR_DECLARE_MODULE expands it, and video_module.cpp expands it through NVR_DEFINE_MODULE with
// on_video_ipc_callback, so one edit changes both. REQUEST gives path, handler, method, area,
// request fields, answer text and the messages the handler sends. For example, "/6016" lists
// video_loss_channel_changed_msg and op_log_msg, matching its tell and log_channel. RELAY gives
// path, handler, area, message, request fields, answer fields and answer form. REPLY maps a daemon
// reply to its callback. Entries keep registry order, not path order.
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
            "OK; no answer for a bad request", video_loss_changed_msg, op_log_mask_msg)           \
    REQUEST("/6121", on_set_videolost_audible_sche, Post, Event,                                  \
            event_fields::kVideoLossAudibleBody, "OK; no answer for a bad request",               \
            video_loss_changed_msg)                                                               \
    REQUEST("/6122", on_set_videolost_email_sche, Post, Event, event_fields::kVideoLossEmailBody, \
            "OK; no answer for a bad request", video_loss_changed_msg)                            \
    REQUEST("/6165", on_set_videoloss_ptz_sche, Post, Event, event_fields::kCamIdRequest,         \
            "OK; CGI ERROR for a bad channel", video_loss_changed_msg)                            \
    REQUEST("/6127", on_set_alarm_others, Post, Event, event_fields::kAlarmInOthersRequest,       \
            "OK; CGI ERROR for a bad alarm input", alarm_ins_changed_msg, op_log_mask_msg)        \
    REQUEST("/6125", on_set_alarmin_audible_sche, Post, Event, event_fields::kAlarmInAudibleBody, \
            "OK; no answer for a bad request", alarm_ins_changed_msg)                             \
    REQUEST("/6126", on_set_alarmin_email_sche, Post, Event, event_fields::kAlarmInEmailBody,     \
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
    /* video loss */                                                                              \
    REQUEST("/6014", on_get_videolost_info, Get, Event, kNoFields,                                \
            "JSON: the channel's video-loss values; no answer for a channel outside 0..63")       \
    REQUEST("/6015", on_get_videolost_schedule, Get, Event, kNoFields,                            \
            "JSON array of 8 days of 12 plans; no answer for a channel outside 0..63")            \
    REQUEST("/6016", on_set_videolost_info, Post, Event, video_loss_fields::kVideoLossSetRequest, \
            "OK; no answer for a bad request", video_loss_channel_changed_msg, op_log_msg)        \
    REQUEST("/6017", on_set_videolost_schedule, Post, Event,                                      \
            video_loss_fields::kVideoLossScheduleRequest, "OK; no answer for a bad request",      \
            video_loss_channel_changed_msg)                                                       \
    REQUEST("/6094", on_get_videoloss_info, Post, Event, video_loss_fields::kChannelRequest,      \
            "JSON: the video-loss values of the channel with its schedules and actions; "         \
            "{status:\"CGI ERROR\"} for a bad request")                                           \
    REQUEST("/6095", on_set_videoloss_info, Post, Event, video_loss_fields::kChannelRequest,      \
            "OK; {status:\"CGI ERROR\"} for a bad request", video_loss_changed_msg)               \
    /* alarm inputs and audio alarms of the cameras */                                            \
    REQUEST("/6090", on_get_cameraio_info, Get, Event, kNoFields,                                 \
            "JSON: the camera's alarm input; CGI ERROR when the daemon does not answer; no "      \
            "answer for a channel outside 0..63",                                                 \
            camera_io_query_msg)                                                                  \
    REQUEST("/6091", on_set_cameraio_info, Post, Event, camera_alarm_fields::kCameraIoRequest,    \
            "OK; no answer for a bad request", camera_io_set_msg, op_log_msg)                     \
    REQUEST("/6092", on_get_volumedetect_info, Get, Event, kNoFields,                             \
            "JSON: the camera's audio alarm; CGI ERROR when the daemon does not answer; no "      \
            "answer for a channel outside 0..63",                                                 \
            camera_volume_query_msg)                                                              \
    REQUEST("/6093", on_set_volumedetect_info, Post, Event, camera_alarm_fields::kVolumeRequest,  \
            "OK; no answer for a bad request", camera_volume_set_msg, op_log_msg)                 \
    /* system exceptions */                                                                       \
    REQUEST("/6999", on_get_exception, Any, Event, kNoFields,                                     \
            "JSON: {\"httpParams\", \"exception\" (12 words), \"recordFailedMailInterval\"}")     \
    REQUEST("/6998", on_set_exception, Post, Event, kNoFields,                                    \
            "JSON {\"status\":\"CGI SUCCESS\"}; no answer for a bad request",                     \
            exceptions_changed_msg, exception_http_changed_msg)                                   \
    /* OSD and privacy masks */                                                                   \
    REQUEST("/6000", on_get_osd_info, Get, Camera, kNoFields,                                     \
            "JSON: the channel's OSD; no answer for a channel outside 0..63")                     \
    REQUEST("/6001", on_set_osd_info, Post, Camera, osd_fields::kOsdSetRequest,                   \
            "OK; no answer for a bad request", osd_changed_msg)                                   \
    REQUEST("/6002", OnSetOSDName, Post, Camera, osd_fields::kOsdNameRequest,                     \
            "OK; no answer for a bad request")                                                    \
    RELAY("/6997", on_get_osdconfig, Camera, osd_config_query_msg, osd_fields::kOsdConfigRequest, \
          osd_fields::kOsdConfigWriter, Text)                                                     \
    RELAY("/6996", on_set_osdconfig, Camera, osd_config_set_msg, osd_fields::kOsdConfigSet,       \
          osd_fields::kOsdConfigStatusWriter, Text)                                               \
    REQUEST("/6018", on_get_privacy_masks, Any, Camera, kNoFields,                                \
            "JSON array of {\"id\", \"area\": [24 areas]}: the stored privacy masks")             \
    REQUEST("/6019", on_set_privacy_mask, Post, Camera, osd_fields::kMaskSetRequest,              \
            "OK; no answer for a bad request", privacy_mask_set_msg)                              \
    REQUEST("/6115", on_get_privacy_mask_ovf, Post, Camera, osd_fields::kCameraMasksRequest,      \
            "JSON array of the camera's mask records; CGI ERROR when the daemon does not "        \
            "answer; no answer for a bad request",                                                \
            privacy_mask_query_msg)                                                               \
    RELAY("/6116", on_get_ipc_model_type, Camera, ipc_model_type_msg,                             \
          osd_fields::kModelTypeRequest, osd_fields::kResultAnswer, Text)                         \
    REQUEST("/6173", on_delete_privacy_mask, Post, Camera, osd_fields::kMaskDeleteRequest,        \
            "OK; {status:\"CGI ERROR\"} for a bad request", privacy_mask_delete_msg)              \
    RELAY("/6198", on_cgi_set_privacy_edit, Camera, privacy_edit_msg,                             \
          osd_fields::kMaskEditRequest, osd_fields::kResAnswer, JsonAlways)                       \
    /* smart events (VCA): the cameras' detection settings */                                     \
    REQUEST("/6132", on_get_vca_region, Post, Event, vca_fields::kRegionQuery,                    \
            "JSON: the camera's region entrance (type 0) or exit: {\"region\", \"enable\", "      \
            "\"sensitivity\", \"objtype\", \"polygonX\", \"polygonY\"}; {status:\"CGI ERROR\"} "  \
            "for a bad request or no answer",                                                     \
            vca_entrance_query_msg, vca_exit_query_msg)                                           \
    RELAY("/6134", on_get_vca_motion, Event, vca_motion_query_msg, vca_fields::kChannelQuery,     \
          vca_fields::kMotionAnswer, JsonAlways)                                                  \
    RELAY("/6136", on_get_vca_tamper, Event, vca_tamper_query_msg, vca_fields::kChannelQuery,     \
          vca_fields::kTamperAnswer, JsonAlways)                                                  \
    RELAY("/6138", on_get_vca_line, Event, vca_line_query_msg, vca_fields::kChannelQuery,         \
          vca_fields::kLineWriter, JsonAlways)                                                    \
    RELAY("/6140", on_get_vca_loitering, Event, vca_loitering_query_msg,                          \
          vca_fields::kChannelQuery, vca_fields::kLoiteringAnswer, JsonAlways)                    \
    RELAY("/6142", on_get_vca_human, Event, vca_human_query_msg, vca_fields::kChannelQuery,       \
          vca_fields::kHumanAnswer, JsonAlways)                                                   \
    RELAY("/6144", on_get_vca_people, Event, vca_people_query_msg, vca_fields::kChannelQuery,     \
          vca_fields::kPeopleWriter, JsonAlways)                                                  \
    RELAY("/6146", on_get_vca_settings, Event, vca_settings_query_msg, vca_fields::kChannelQuery, \
          vca_fields::kSettingsWriter, JsonAlways)                                                \
    RELAY("/6172", on_get_vca_leftremove, Event, vca_leftremove_query_msg,                        \
          vca_fields::kChannelQuery, vca_fields::kLeftRemoveAnswer, JsonAlways)                   \
    REQUEST("/6157", on_get_vca_support, Post, Event, vca_fields::kSupportQuery,                  \
            "JSON {\"support\", \"type\"} (both -1 when the camera has no record); "              \
            "{status:\"CGI ERROR\"} for bad JSON or no answer",                                   \
            vca_support_query_msg)                                                                \
    REQUEST("/6133", on_set_vca_region, Post, Event, vca_fields::kRegionRequest,                  \
            "OK or FAILED (the camera's status); CGI ERROR when the daemon does not answer; no "  \
            "answer for a bad request",                                                           \
            vca_entrance_set_msg, vca_exit_set_msg, smart_event_changed_msg)                      \
    REQUEST("/6135", on_set_vca_motion, Post, Event, vca_fields::kMotionRequest,                  \
            "OK or FAILED; CGI ERROR when the daemon does not answer; no answer for a bad "       \
            "request",                                                                            \
            vca_motion_set_msg, smart_event_changed_msg)                                          \
    REQUEST("/6137", on_set_vca_tamper, Post, Event, vca_fields::kTamperRequest,                  \
            "OK or FAILED; CGI ERROR when the daemon does not answer; no answer for a bad "       \
            "request",                                                                            \
            vca_tamper_set_msg, smart_event_changed_msg)                                          \
    REQUEST("/6139", on_set_vca_line, Post, Event, vca_fields::kLineRequest,                      \
            "OK or FAILED; CGI ERROR when the daemon does not answer; no answer for a bad "       \
            "request",                                                                            \
            vca_line_set_msg, smart_event_changed_msg)                                            \
    REQUEST("/6141", on_set_vca_loitering, Post, Event, vca_fields::kLoiteringRequest,            \
            "OK or FAILED; CGI ERROR when the daemon does not answer; no answer for a bad "       \
            "request",                                                                            \
            vca_loitering_set_msg, smart_event_changed_msg)                                       \
    REQUEST("/6143", on_set_vca_human, Post, Event, vca_fields::kHumanRequest,                    \
            "OK or FAILED; CGI ERROR when the daemon does not answer; no answer for a bad "       \
            "request",                                                                            \
            vca_human_set_msg, smart_event_changed_msg)                                           \
    REQUEST("/6145", on_set_vca_people, Post, Event, vca_fields::kPeopleRequest,                  \
            "OK or FAILED; CGI ERROR when the channel never stored people counting or the "       \
            "daemon does not answer; no answer for a bad request",                                \
            vca_people_set_msg, smart_event_changed_msg)                                          \
    REQUEST("/6147", on_set_vca_settings, Post, Event, vca_fields::kSettingsRequest,              \
            "OK or FAILED; {status:\"CGI ERROR\"} when the daemon does not answer; no answer "    \
            "for a bad request",                                                                  \
            vca_settings_set_msg)                                                                 \
    REQUEST("/6171", on_set_vca_leftremove, Post, Event, vca_fields::kLeftRemoveRequest,          \
            "OK or FAILED; CGI ERROR when the daemon does not answer; no answer for a bad "       \
            "request",                                                                            \
            vca_leftremove_set_msg, smart_event_changed_msg)                                      \
    RELAY("/6192", on_get_ipc_vca_line2, Event, ipc_vca_line_query_msg, vca_fields::kChnidQuery,  \
          vca_fields::kIpcLineWriter, JsonAlways)                                                 \
    REQUEST("/6193", on_set_ipc_vca_line2, Post, Event, vca_fields::kIpcLineRequest,              \
            "OK or FAILED; CGI ERROR when the daemon does not answer; no answer for a bad "       \
            "request",                                                                            \
            ipc_vca_line_set_msg, smart_event_changed_msg)                                        \
    RELAY("/6194", on_get_ipc_vca_settings2, Event, ipc_vca_settings_query_msg,                   \
          vca_fields::kChannelQuery, vca_fields::kIpcSettingsWriter, JsonAlways)                  \
    REQUEST("/6195", on_set_ipc_vca_settings2, Post, Event, vca_fields::kSettingsRequest,         \
            "OK or FAILED; CGI ERROR when the daemon does not answer; no answer for a bad "       \
            "request",                                                                            \
            ipc_vca_settings_set_msg)                                                             \
    /* smart events (VCA): the recorder's actions of each smart event */                          \
    REQUEST("/6148", on_get_smart_event_schedule, Post, Event, vca_fields::kSmartEventRequest,    \
            "JSON {\"action\": [the smart event's actions, schedules and PTZ moves]}; "           \
            "{status:\"CGI ERROR\"} for a bad request")                                           \
    REQUEST("/6149", on_set_smart_event_schedule, Post, Event, vca_fields::kSmartEventRequest,    \
            "OK; CGI ERROR for a bad channel or event; no answer for bad JSON",                   \
            smart_event_changed_msg)                                                              \
    REQUEST("/6150", on_set_vca_allrtm_others, Post, Event, vca_fields::kAllRtmOthersRequest,     \
            "OK; ERROT for a bad channel or event or an event never stored; no answer for bad "   \
            "JSON",                                                                               \
            smart_event_changed_msg)                                                              \
    REQUEST("/6151", on_get_vca_common_para, Post, Event, vca_fields::kCommonParaRequest,         \
            "JSON: the action record's common values; CGI ERROR for a bad channel or type or an " \
            "event never stored; no answer for bad JSON")                                         \
    RELAY("/6154", on_vca_clear_people_count, Event, vca_people_clear_msg,                        \
          vca_fields::kClearPeopleRequest, fisheye_fields::kModeSetAnswer, JsonAlways)            \
    /* number-plate recognition (ANPR): list actions, camera settings, plate lists */             \
    REQUEST("/6179", on_get_anpr_mode_params, Post, Event, anpr_fields::kModeRequest,             \
            "JSON: the actions of the channel's plate list (mode -1: \"chnid\", \"mode\", "       \
            "\"effective\" only); {status:\"CGI ERROR\"} for a bad request")                      \
    REQUEST("/6180", on_set_anpr_mode_params, Post, Event, anpr_fields::kModeRequest,             \
            "OK; {status:\"CGI ERROR\"} for a bad request", anpr_actions_changed_msg)             \
    RELAY("/6181", on_get_anpr_settings, Event, anpr_settings_query_msg,                          \
          anpr_fields::kSettingsQuery, anpr_fields::kSettingsMembers, JsonAlways)                 \
    REQUEST("/6182", on_set_anpr_settings, Post, Event, anpr_fields::kSettingsSet,                \
            "text: OK or FAILED; {status:\"CGI ERROR\"} for a bad request or no answer",          \
            anpr_wildcards_set_msg, anpr_settings_set_msg)                                        \
    REQUEST("/6183", on_set_anpr_del_lpr_plate, Post, Event, anpr_fields::kPlateCount,            \
            "OK; CGI ERROR for a bad count or no plate; {status:\"CGI ERROR\"} for bad JSON")     \
    REQUEST("/6184", on_set_anpr_add_lpr_plate, Post, Event, anpr_fields::kPlateCount,            \
            "JSON {\"count\": entries added}; {status:\"CGI ERROR\"} for a bad request")          \
    REQUEST("/6185", on_set_anpr_update_lpr_plate, Post, Event, anpr_fields::kPlateCount,         \
            "OK; CGI ERROR for bad JSON, a bad count or no entry; {status:\"CGI ERROR\"} for an " \
            "empty request")                                                                      \
    RELAY("/6186", on_get_anpr_support_anpr, Event, anpr_support_query_msg,                       \
          anpr_fields::kSupportQuery, anpr_fields::kSupportAnswer, JsonAlways)                    \
    RELAY("/6189", on_get_ipc_zoom_state, Event, ipc_zoom_state_query_msg,                        \
          anpr_fields::kZoomQuery, anpr_fields::kZoomAnswer, JsonAlways)                          \
    RELAY("/6190", on_get_ipc_anpr_wildcards, Event, anpr_wildcards_query_msg,                    \
          anpr_fields::kWildcardsQuery, anpr_fields::kWildcardsAnswer, JsonAlways)                \
    RELAY("/6191", on_set_ipc_anpr_wildcards, Event, anpr_wildcards_set_msg,                      \
          anpr_fields::kWildcardsSet, anpr_fields::kStatusAnswer, JsonAlways)                     \
    /* snapshots */                                                                               \
    REQUEST("/6174", on_get_snapshot_schedule, Get, Storage, kNoFields,                           \
            "JSON array of 8 days of 12 plans; CGI ERROR for a channel outside 0..63")            \
    REQUEST("/6175", on_set_snapshot_schedule, Post, Storage, kNoFields,                          \
            "OK; CGI ERROR for bad JSON", snapshot_schedule_changed_msg)                          \
    REQUEST("/6176", on_get_snapshot_setting_params, Get, Storage, kNoFields,                     \
            "JSON: the channel's snapshot parameters; CGI ERROR for a channel outside 0..63")     \
    REQUEST("/6177", on_set_snapshot_setting_params, Post, Storage,                               \
            snapshot_fields::kSnapshotParams, "OK; CGI ERROR for bad JSON",                       \
            snapshot_params_changed_msg)                                                          \
    REQUEST("/6178", on_set_snapshot_batch_setting, Post, Storage, kNoFields,                     \
            "OK; CGI ERROR for bad JSON", snapshot_switch_msg)                                    \
    /* fisheye cameras */                                                                         \
    RELAY("/6130", on_cgi_get_fisheye_mode, Camera, fisheye_mode_query_msg,                       \
          fisheye_fields::kModeRequest, fisheye_fields::kModeAnswer, Text)                        \
    RELAY("/6131", on_cgi_set_fisheye_mode, Camera, fisheye_mode_set_msg,                         \
          fisheye_fields::kModeSetRequest, fisheye_fields::kModeSetAnswer, Json)                  \
    RELAY("/6196", on_cgi_check_fisheye_info, Camera, fisheye_probe_msg,                          \
          fisheye_fields::kProbeRequest, fisheye_fields::kProbeAnswer, JsonAlways)                \
    RELAY("/6197", on_cgi_set_fisheye_info, Camera, fisheye_apply_msg,                            \
          fisheye_fields::kApplyRequest, fisheye_fields::kResAnswer, JsonAlways)                  \
    /* regional people counting */                                                                \
    REQUEST("/6096", on_cgi_get_ipc_regional_info, Post, Event,                                   \
            regional_count_fields::kChannelRequest,                                               \
            "JSON: the camera's counting settings and regions with the recorder's actions of "    \
            "each region; {status:\"CGI ERROR\"} for a bad channel or when the daemon does not "  \
            "answer",                                                                             \
            regional_count_query_msg)                                                             \
    REQUEST("/6097", on_cgi_set_ipc_regional_info, Post, Event,                                   \
            regional_count_fields::kSetRequest,                                                   \
            "JSON {\"res\"}: the camera's result; {status:\"CGI ERROR\"} for a bad request or "   \
            "when the daemon does not answer",                                                    \
            regional_count_set_msg)                                                               \
    REPLY(camera_io_query_msg, on_get_cameraio_info_cb)                                           \
    REPLY(camera_volume_query_msg, on_get_volumedetect_info_cb)                                   \
    REPLY(privacy_mask_query_msg, on_get_ipc_privacy_mask_cb)                                     \
    REPLY(motion_map_query_msg, on_get_motion_map_cb)                                             \
    REPLY(anpr_settings_set_msg, on_set_anpr_settings_cb)                                         \
    REPLY(vca_entrance_query_msg, on_get_vca_region_cb)                                           \
    REPLY(vca_exit_query_msg, on_get_vca_region_cb)                                               \
    REPLY(vca_support_query_msg, on_get_vca_support_cb)                                           \
    REPLY(vca_entrance_set_msg, on_cgi_common_result_cb)                                          \
    REPLY(vca_exit_set_msg, on_cgi_common_result_cb)                                              \
    REPLY(vca_motion_set_msg, on_cgi_common_result_cb)                                            \
    REPLY(vca_tamper_set_msg, on_cgi_common_result_cb)                                            \
    REPLY(vca_line_set_msg, on_cgi_common_result_cb)                                              \
    REPLY(vca_loitering_set_msg, on_cgi_common_result_cb)                                         \
    REPLY(vca_human_set_msg, on_cgi_common_result_cb)                                             \
    REPLY(vca_people_set_msg, on_cgi_common_result_cb)                                            \
    REPLY(vca_settings_set_msg, on_cgi_common_result_cb)                                          \
    REPLY(vca_leftremove_set_msg, on_cgi_common_result_cb)                                        \
    REPLY(ipc_vca_line_set_msg, on_cgi_common_result_cb)                                          \
    REPLY(ipc_vca_settings_set_msg, on_cgi_common_result_cb)                                      \
    REPLY(regional_count_query_msg, on_cgi_get_ipc_regional_info_cb)                              \
    REPLY(regional_count_set_msg, on_cgi_set_ipc_regional_info_cb)

// Expands the list's declarations. It must stay after the #define of VIDEO_MODULE and before any
// code here that refers to the handlers. The matching definitions come from NVR_DEFINE_MODULE in
// video_module.cpp over the same list.
NVR_DECLARE_MODULE(VIDEO_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_video_ipc_callback(void* context, qv_msg_header* header, void* payload);
// The link every handler of this module uses to send messages. Each has on_video_ipc_callback as
// its dispatcher, which routes replies to the callbacks of the REPLY entries. For example, "/6095"
// for channel 2 with copy ids 1, 2 and 5 gets mask 0b100110. Clearing its own bit leaves targets
// 0b100010, and it tells video_loss_changed_msg{0b100110}. "/6016" uses log_channel for its
// operation log.
inline constexpr ModuleLink kVideoLink{on_video_ipc_callback};

// Saves a motion dialog (the "dialog" object of "/6112": "chnid", the schedules, the action
// parameters and the members of the motion record) in one transaction, then tells the daemon
// (1403). Returns the number of changes made to the motion record and the PTZ moves; 0 when
// nothing but schedules changed or the dialog is unusable (null, "chnid" outside 0..63).
int save_motion_dialog_data(json_object* dialog);

// Saves a plate-list dialog of (channel, mode) inside the transaction: the schedules and action
// parameters it carries (the overall mode -1: its effective schedule only; the PTZ moves of
// event type mode + 15) and, into *record, the members of the list's action record it carries.
// Returns the number of record members and PTZ lists changed (0 for a null dialog or record),
// or -1 when a write failed.
int save_anpr_dialog_data(qvdb::txn& t, json_object* dialog, event_action_record* record, int mode,
                          int channel);

}  // namespace nvr::video
