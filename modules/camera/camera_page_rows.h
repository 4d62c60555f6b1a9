// The rows of the camera pages kept in the configuration, for the camera module's list
// (camera_module.h), each block at its place in the registry order. See modules/module_decl.h.
#pragma once

#include "core/messages/camera_page_messages.h"
#include "modules/camera/camera_page_fields.h"

// "/2035", "/2036" (after "/2034").
#define CAMERA_EFFECTIVE_SCHEDULE_ROWS(REQUEST, REPLY, RELAY)                                      \
    REQUEST("/2035", on_get_effective_schedules, Post, Event, camera_page_fields::kChannelRequest, \
            "JSON {\"schedule_motion\", \"schedule_region_entrance\" ... "                         \
            "\"schedule_people_counting\"}: nine schedules of 8 days of 12 plans (\"00:00\" "      \
            "for an empty time); {status:\"CGI ERROR\"} for a bad request")                        \
    REQUEST("/2036", on_set_effective_schedules, Post, Event,                                      \
            camera_page_fields::kSetEffectiveSchedulesRequest,                                     \
            "OK: the schedules of event indexes \"start\" to \"end\" (kept within 0..8) that "     \
            "the request holds; no answer for a bad request")

// "/2048", "/2049" (after "/2050").
#define CAMERA_EXPOSURE_ROWS(REQUEST, REPLY, RELAY)                                               \
    REQUEST("/2048", on_set_exposure_params, Post, Camera,                                        \
            camera_page_fields::kSetExposureRequest, "OK; no answer for a bad request")           \
    REQUEST("/2049", on_get_exposure_params, Post, Camera, camera_page_fields::kExposureChannel,  \
            "JSON {\"exposureTime\", \"gainLevel\", \"exposure\"}; {status:\"CGI ERROR\"} for a " \
            "bad request")

// "/2066" (after "/2065").
#define CAMERA_PEOPLE_COUNTING_GROUPS_ROW(REQUEST, REPLY, RELAY)                               \
    REQUEST("/2066", on_cgi_get_peoplecnt_settings, Post, Event,                               \
            camera_page_fields::kGroupsRequest,                                                \
            "JSON {\"groups\": [9 groups, each with its linked actions under \"dialog\" when " \
            "\"action\" is not 0]}; {status:\"CGI ERROR\"} for a bad request")

// "/2067" (after "/2068"), "/2069" to "/2077".
#define CAMERA_STORED_SETTINGS_ROWS(REQUEST, REPLY, RELAY)                                        \
    REQUEST("/2067", on_cgi_set_peoplecnt_settings, Post, Event, kNoFields,                       \
            "JSON {\"res\"} after the groups of \"groups\" (at most 9, each with its "            \
            "\"dialog\") are stored; {status:\"CGI ERROR\"} for a bad request or no answer",      \
            peoplecnt_settings_changed_msg)                                                       \
    REQUEST("/2069", on_cgi_get_peoplecnt_action, Post, Event, camera_page_fields::kGroupRequest, \
            "JSON: the group's linked actions; {status:\"CGI ERROR\"} for a bad request")         \
    REQUEST("/2070", on_cgi_set_peoplecnt_action, Post, Event,                                    \
            camera_page_fields::kGroupActionRequest,                                              \
            "JSON {\"res\"} after the group's actions are stored; {status:\"CGI ERROR\"} for a "  \
            "bad request or no answer",                                                           \
            peoplecnt_action_changed_msg)                                                         \
    RELAY("/2071", on_cgi_set_peoplecnt_db_reset, Event, peoplecnt_db_reset_msg,                  \
          camera_page_fields::kDbResetRequest, camera_page_fields::kResAnswer, JsonAlways)        \
    RELAY("/2072", on_cgi_set_peoplecnt_liveview_reset, Event, peoplecnt_liveview_reset_msg,      \
          camera_page_fields::kLiveviewResetRequest, camera_page_fields::kResAnswer, JsonAlways)  \
    REQUEST("/2073", on_cgi_get_pos_info, Post, Event, camera_page_fields::kPosRequest,           \
            "JSON: the terminal's settings and linked actions; {status:\"CGI ERROR\"} for a "     \
            "bad request")                                                                        \
    REQUEST("/2074", on_cgi_set_pos_info, Post, Event, camera_page_fields::kPosSetRequest,        \
            "JSON {\"res\"} after the terminal is stored; {status:\"CGI ERROR\"} for a bad "      \
            "request or no answer",                                                               \
            pos_changed_msg)                                                                      \
    REQUEST("/2075", on_cgi_get_report_auto_backup, Get, Event, kNoFields,                        \
            "JSON: the counting reports' automatic backup")                                       \
    REQUEST("/2076", on_cgi_set_report_auto_backup, Post, Event,                                  \
            camera_page_fields::kReportBackup,                                                    \
            "JSON {\"res\"} after the backup settings are stored; {status:\"CGI ERROR\"} for a "  \
            "bad request or no answer",                                                           \
            report_backup_changed_msg)                                                            \
    REQUEST("/2077", on_cgi_set_face_config, Post, Event, camera_page_fields::kFaceRequest,       \
            "JSON {\"status\"} after the channel's face detection is stored; {status:\"CGI "      \
            "ERROR\"} for a bad request or no answer",                                            \
            face_enable_msg, face_config_msg)

// The replies of the stored pages' notices.
#define CAMERA_STORED_SETTINGS_REPLIES(REQUEST, REPLY, RELAY)       \
    REPLY(peoplecnt_settings_changed_msg, on_camera_page_result_cb) \
    REPLY(peoplecnt_action_changed_msg, on_camera_page_result_cb)   \
    REPLY(pos_changed_msg, on_camera_page_result_cb)                \
    REPLY(report_backup_changed_msg, on_camera_page_result_cb)      \
    REPLY(face_config_msg, on_cgi_common_json_cb) /* {"status"} */
