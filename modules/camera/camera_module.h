// The camera channel module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h). The module holds "/2000" to "/2082" (2002 excepted) in
// the order 2001, 2003-2008, 2000, 2009-2015, 2018, 2016, 2017, 2019-2047, 2050, 2048, 2049,
// 2051-2066, 2068, 2067, 2069-2082; the camera parameter and stream ids get their rows, in that
// order, when their pages land.
#pragma once

#include "core/module_kit.h"
#include "modules/camera/camera_fields.h"
#include "modules/module_decl.h"

namespace nvr::camera {

#define CAMERA_MODULE(REQUEST, REPLY, RELAY)                                                     \
    /* camera channels */                                                                        \
    REQUEST("/2001", on_get_camera_list, Get, SignedIn, kNoFields,                               \
            "JSON {\"IPC\": [live state of each camera], \"maxIPCNums\"}; {status:\"CGI "        \
            "ERROR\"} when the daemon does not answer",                                          \
            camera_list_msg)                                                                     \
    REQUEST("/2003", on_edit_camera, Post, Camera, camera_fields::kEditCameraRequest,            \
            "OK; no answer for a bad request", camera_changed_msg, op_log_msg)                   \
    REQUEST("/2004", on_add_camera, Post, Camera, camera_fields::kAddCameraRequest,              \
            "OK; no answer for a bad request", camera_added_msg, camera_poe_changed_msg,         \
            op_log_msg)                                                                          \
    REQUEST("/2005", on_delete_camera, Post, Camera, camera_fields::kChannelRequest,             \
            "OK; {status:\"CGI ERROR\"} for a bad channel", camera_deleted_msg,                  \
            camera_poe_changed_msg, op_log_msg)                                                  \
    REQUEST("/2006", on_search_camera, Post, Camera, camera_fields::kSearchRequest,              \
            "JSON {\"resultString\": \"OK\" or \"NO\", \"IPC\": [cameras found]}; no answer "    \
            "for a bad protocol; {status:\"CGI ERROR\"} when the daemon does not answer",        \
            camera_search_msg)                                                                   \
    REQUEST("/2007", on_refresh_camera_list, Get, SignedIn, kNoFields, "the same as \"/2001\"",  \
            camera_list_msg)                                                                     \
    REQUEST("/2008", on_get_camera_protocols, Get, SignedIn, kNoFields,                          \
            "JSON {\"protocols\": [protocol with its \"models\"]}")                              \
    REQUEST("/2000", on_get_camera_info, Post, Camera, camera_fields::kChannelRequest,           \
            "JSON: the channel's camera settings; {status:\"CGI ERROR\"} for a bad channel")     \
    REQUEST("/2012", on_get_camera_names, Get, SignedIn, kNoFields,                              \
            "JSON {\"IPC\": [{\"id\", \"name\"}]} of the first \"max_cameras\" channels")        \
    REQUEST("/2014", on_test_camera_connection, Post, Camera, camera_fields::kLoginTest,         \
            "OK, NETWORKERROR, USERERROR, BANDWIDTHERROR or UNKOWNERROR; no answer for a bad "   \
            "request; CGI ERROR when the daemon does not answer",                                \
            camera_login_test_msg)                                                               \
    REQUEST("/2015", on_test_camera_access, Post, Camera, camera_fields::kAccessTest,            \
            "as \"/2014\" (the port raised to 80 at the least)", camera_access_test_msg)         \
    REQUEST("/2018", on_get_max_poe_num, Get, SignedIn, kNoFields,                               \
            "text: the number of PoE ports (\"max_poe_num\")")                                   \
    REQUEST("/2016", on_get_poe_password, Get, Camera, kNoFields,                                \
            "text: the secret placeholder for the PoE cameras' password (\"poepsd\")")           \
    REQUEST("/2017", on_set_camera_login, Post, Camera, camera_fields::kLogin,                   \
            "OK; no answer for a bad request", camera_changed_msg, op_log_msg)                   \
    REQUEST("/2031", on_set_camera_transport, Post, Camera, camera_fields::kTransport,           \
            "OK; no answer for an \"id\" that is not a channel", camera_changed_msg, op_log_msg) \
    REQUEST("/2034", on_get_ipv6_support, Get, SignedIn, kNoFields,                              \
            "text: 1 when the recorder has IPv6, else 0")                                        \
    REPLY(camera_list_msg, on_get_camera_list_cb)                                                \
    REPLY(camera_search_msg, on_search_camera_cb)                                                \
    REPLY(camera_login_test_msg, on_test_camera_cb)                                              \
    REPLY(camera_access_test_msg, on_test_camera_cb)

NVR_DECLARE_MODULE(CAMERA_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_camera_ipc_callback(void* context, qv_msg_header* header, void* payload);
inline constexpr ModuleLink kCameraLink{on_camera_ipc_callback};

// The checks of a camera's settings ("/2003"; "/2004" when added): 0 or -1.
int check_digital_channel(json_object* request, bool added);
// "/2014", "/2015": an address, a port and a protocol to try.
int check_camera_address(json_object* request);
// "/2017": a channel and both credentials.
int check_camera_login(json_object* request);

}  // namespace nvr::camera
