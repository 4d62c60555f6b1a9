// The status module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"

namespace nvr::status {

// The module's request list in registry order. Each REQUEST gives a path, a handler, a method, a
// group, a field table, a description of the answer and, for handlers that ask the daemon, the
// message they send. Each REPLY ties one such message to the callback that builds the answer. Each
// of the seven messages named in a REQUEST has a matching REPLY. "/8004" to "/8007" and "/8010"
// name no message and answer without the daemon. RELAY has no entries in this list.
#define STATUS_MODULE(REQUEST, REPLY, RELAY)                                                      \
    REQUEST("/8000", on_get_network_status, Get, Status, kNoFields,                               \
            "JSON {netif: [interface]} from the daemon; {status:\"CGI ERROR\"} when it does not " \
            "answer",                                                                             \
            netif_status_msg)                                                                     \
    REQUEST("/8001", on_get_network_speed, Get, Status, kNoFields,                                \
            "JSON {netif: [{id, ifname, RxSpeed, TxSpeed}]}; {status:\"CGI ERROR\"} when the "    \
            "daemon does not answer",                                                             \
            netif_speed_msg)                                                                      \
    REQUEST("/8002", on_get_camera_status, Get, Status, kNoFields,                                \
            "JSON {IPC: [camera]}, a camera per channel below max_cameras (at most 64), \"--\" "  \
            "where the daemon reports none; {status:\"CGI ERROR\"} when it does not answer",      \
            camera_status_msg)                                                                    \
    REQUEST("/8003", on_get_event_status, Get, Status, kNoFields,                                 \
            "JSON {cameras, alarmIn, alarmOut}; {status:\"CGI ERROR\"} for a short or no reply",  \
            event_status_msg)                                                                     \
    REQUEST("/8004", on_status_noop, Any, Status, kNoFields, "Status: 204 No Content, no body")   \
    REQUEST("/8005", on_start_packet_capture, Post, Status, kNoFields,                            \
            "JSON {dirPath, fileName} of the capture started; {status:\"CGI ERROR\"} for an "     \
            "unknown interface, an address or port that is not one, a folder that is not a "      \
            "capture folder or a capture that cannot start; no answer for bad JSON")              \
    REQUEST("/8006", on_stop_packet_capture, Any, Status, kNoFields,                              \
            "OK; the capture started by /8005 ends")                                              \
    REQUEST("/8007", on_download_packet_capture, Get, Status, kNoFields,                          \
            "the capture's files as packet.tar, then OK as text; CGI ERROR for a path that is "   \
            "not a capture's")                                                                    \
    REQUEST("/8008", on_get_storage_status, Get, Status, kNoFields,                               \
            "JSON {total, free, used}; {status:\"CGI ERROR\"} for a short or no reply",           \
            storage_status_msg)                                                                   \
    REQUEST("/8009", on_get_channel_support, Get, Status, kNoFields,                              \
            "JSON {support, type}, a character per channel; {status:\"CGI ERROR\"} for a short "  \
            "or no reply",                                                                        \
            channel_support_msg)                                                                  \
    REQUEST("/8010", on_get_group_status, Get, Status, kNoFields,                                 \
            "JSON {channel, disk, max_chan, group_enable} from the database")                     \
    REQUEST("/8011", on_cgi_get_online_user_status, Get, Status, kNoFields,                       \
            "JSON array of {userName, userLevel, ipaddr, loginTime}; {status:\"CGI ERROR\"} "     \
            "when the daemon does not answer",                                                    \
            online_users_msg)                                                                     \
    REPLY(netif_status_msg, on_get_network_status_cb)                                             \
    REPLY(netif_speed_msg, on_get_network_speed_cb)                                               \
    REPLY(camera_status_msg, on_get_camera_status_cb)                                             \
    REPLY(event_status_msg, on_get_event_status_cb)                                               \
    REPLY(storage_status_msg, on_get_storage_status_cb)                                           \
    REPLY(channel_support_msg, on_get_channel_support_cb)                                         \
    REPLY(online_users_msg, on_cgi_get_online_user_status_cb)

// The same STATUS_MODULE list is expanded here and by NVR_DEFINE_MODULE in status_module.cpp. One
// edit to the list therefore keeps the declarations and the module's tables in step. A handler or
// callback named in the list must exist with the signature these expansions expect.
NVR_DECLARE_MODULE(STATUS_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_status_ipc_callback(void* context, qv_msg_header* header, void* payload);
// Binds the dispatcher so that requests sent through kStatusLink get their daemon replies back in
// on_status_ipc_callback. Inline constexpr gives every file that includes this header one shared
// object, not a copy each. The dispatcher itself is generated in status_module.cpp from the REPLY
// entries of the list above.
inline constexpr ModuleLink kStatusLink{on_status_ipc_callback};

}  // namespace nvr::status
