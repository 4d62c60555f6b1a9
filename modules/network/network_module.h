// The network module: its requests in registry order and the daemon replies its dispatcher
// takes (see modules/module_decl.h).
#pragma once

#include "core/module_kit.h"
#include "modules/module_decl.h"
#include "modules/network/cert_fields.h"
#include "modules/network/network_fields.h"
#include "modules/network/remote_fields.h"
#include "modules/network/time_fields.h"

namespace nvr::network {

// Each REQUEST row gives the path, its handler, the HTTP method it takes, the settings area, the
// field table the request is checked against, what the answer is, and the messages the handler
// sends. The field tables here are the same ones the handlers check: for example, "/7041" names
// kNetworkRequest, which on_set_network_info checks with json_check_fields. RELAY rows pass the
// request's fields on as the named message and write the reply with kConflictAnswer. REPLY rows
// tie a message the handlers ask with, such as default_route_msg, to its callback. Messages that
// are only told, such as slave_clear_msg or config_changed_msg, have no REPLY row.
#define NETWORK_MODULE(REQUEST, REPLY, RELAY)                                                      \
    /* time and NTP */                                                                             \
    REQUEST("/7000", on_get_time_info, Get, Settings, kNoFields,                                   \
            "JSON: the clock (dateYear, dateMon, dateDay, dateHour, dateMin, dateSec, "            \
            "serverTime), then the time settings")                                                 \
    REQUEST("/7001", on_set_time_info, Post, Settings, kTimeFields,                                \
            "OK (with {status:\"CGI ERROR\"} after it when the daemon does not set the "           \
            "clock); no answer for a bad request",                                                 \
            set_time_msg, time_changed_msg, op_log_msg)                                            \
    /* interfaces, ports and routes */                                                             \
    REQUEST("/7040", on_get_network_info, Get, Settings, kNoFields,                                \
            "JSON: the interfaces in the layout of the mode given as the query (0 two "            \
            "interfaces, 1 and 2 bonded; another number: the stored mode); IPv6 members may be "   \
            "missing; no answer without a query")                                                  \
    REQUEST("/7041", on_set_network_info, Post, Settings, network_fields::kNetworkRequest,         \
            "OK; no answer for bad JSON", slave_clear_msg, config_changed_msg, op_log_msg)         \
    REQUEST("/7042", on_get_network_mode, Get, Settings, kNoFields,                                \
            "text: the stored mode (-1 when it cannot be read)")                                   \
    REQUEST("/7043", on_restart_network, Any, Settings, kNoFields, "OK", restart_network_msg)      \
    REQUEST("/7044", on_get_mac0, Get, Settings, kNoFields,                                        \
            "JSON {\"mac0\"}: the first interface's stored MAC address, pairs joined by \":\"")    \
    REQUEST("/7050", on_get_port_info, Get, Settings, kNoFields,                                   \
            "JSON: the ports, channel access, push message settings")                              \
    REQUEST("/7051", on_set_port_info, Post, Settings, network_fields::kPortRequest,               \
            "OK, or POE_Port_Error (a changed port reserved for PoE cameras or in use: nothing "   \
            "stored or sent); no answer for a bad request",                                        \
            channel_access_msg, push_message_switch_msg, config_changed_msg, restart_msg,          \
            op_log_msg)                                                                            \
    RELAY("/7070", on_ip_conflict, Settings, ip_conflict_msg, network_fields::kConflictRequest,    \
          network_fields::kConflictAnswer, Text)                                                   \
    RELAY("/7071", on_ip_conflict_by_dev, Settings, ip_conflict_on_device_msg,                     \
          network_fields::kConflictOnDeviceRequest, network_fields::kConflictAnswer, Text)         \
    REQUEST("/7092", on_get_access_info, Get, Settings, kNoFields, "JSON {\"access\"}")            \
    REQUEST("/7093", on_get_poe_max, Get, Settings, kNoFields, "JSON {\"max_poe_num\"}")           \
    REQUEST("/7096", on_cgi_set_default_route, Post, Settings,                                     \
            network_fields::kDefaultRouteRequest,                                                  \
            "JSON {\"res\"}: the daemon's result; {status:\"CGI ERROR\"} for a bad request or "    \
            "a silent daemon",                                                                     \
            default_route_msg)                                                                     \
    REQUEST("/7033", on_cgi_get_multicast, Get, Settings, kNoFields, "JSON {\"enable\", \"ip\"}")  \
    REQUEST("/7034", on_cgi_set_multicast, Post, Settings, network_fields::kMulticast,             \
            "JSON {\"res\"}: the daemon's result; {status:\"CGI ERROR\"} for a bad request or "    \
            "a silent daemon",                                                                     \
            multicast_msg)                                                                         \
    /* remote services */                                                                          \
    REQUEST("/7010", on_get_pppoe_info, Get, Settings, kNoFields,                                  \
            "JSON: the PPPoE account and \"pppoeipaddr\" (0.0.0.0 while down)")                    \
    REQUEST("/7011", on_set_pppoe_info, Post, Settings, remote_fields::kPppoe,                     \
            "OK; no answer for a bad request", config_changed_msg, op_log_msg)                     \
    REQUEST("/7020", on_get_ddns_info, Get, Settings, kNoFields,                                   \
            "JSON: the DDNS settings and the first interface's \"mac\"")                           \
    REQUEST("/7021", on_set_ddns_info, Post, Settings, remote_fields::kDdnsRequest,                \
            "OK; no answer for a bad request", config_changed_msg, op_log_msg)                     \
    REQUEST("/7094", on_get_ddns_status, Any, Settings, kNoFields,                                 \
            "JSON {\"status\"}; {status:\"CGI ERROR\"} when the daemon does not answer",           \
            ddns_status_msg)                                                                       \
    REQUEST("/7030", on_get_email_info, Get, Settings, kNoFields,                                  \
            "JSON: the e-mail account, the host name settings and three \"receivers\"")            \
    REQUEST("/7031", on_set_email_info, Post, Settings, remote_fields::kEmailRequest,              \
            "OK; no answer for a bad request", config_changed_msg, op_log_msg)                     \
    REQUEST("/7032", on_test_email, Any, Settings, kNoFields,                                      \
            "text: OK (sent), ERROR, or CGI ERROR when the daemon does not answer", test_mail_msg) \
    REQUEST("/7060", on_get_p2p_info, Any, Settings, kNoFields,                                    \
            "JSON: the P2P status; {status:\"CGI ERROR\"} when the daemon does not answer",        \
            p2p_status_msg)                                                                        \
    REQUEST("/7061", on_set_p2p_info, Post, Settings, remote_fields::kP2pSwitch,                   \
            "text: ERR_OK, ERR_NOTFOUND, ERR_NETWORK, ERR_MAC_FORMAT, ERR_AUTH_FAILED, "           \
            "ERR_NO_UUID or ERR_UNKNOWN (enabling), OK or ERR (disabling); CGI ERROR when the "    \
            "daemon does not answer; no answer for bad JSON",                                      \
            p2p_enable_msg, p2p_disable_msg)                                                       \
    REQUEST("/7062", on_test_p2p, Post, Settings, remote_fields::kP2pTest,                         \
            "text: 0 registered, 2 refused by the service, 3 network or protocol failure, 4 "      \
            "key file failure; no answer for bad JSON",                                            \
            p2p_registration_msg)                                                                  \
    REQUEST("/7095", on_cgi_p2p_unbind_device, Any, Settings, kNoFields,                           \
            "JSON {\"res\": 0}; {status:\"CGI ERROR\"} when the daemon does not answer",           \
            p2p_unbind_msg)                                                                        \
    REQUEST("/7090", on_get_snmp_info, Get, Settings, kNoFields,                                   \
            "JSON: the SNMP settings, then the SSH, HTTP, RTSP and HTTPS ports")                   \
    REQUEST("/7091", on_set_snmp_info, Post, Settings, remote_fields::kSnmp,                       \
            "OK, or POE_Port_Error (a changed port reserved for PoE cameras or in use); no "       \
            "answer for bad JSON",                                                                 \
            config_changed_msg)                                                                    \
    /* HTTPS certificates */                                                                       \
    REQUEST("/7080", on_create_https_cert, Post, Settings, cert_fields::kCreateRequest,            \
            "OK once the daemon made the certificate (install type 0) or the signing request; "    \
            "CGI ERROR when it does not answer; no answer for bad JSON",                           \
            create_cert_msg)                                                                       \
    REQUEST("/7081", on_get_cert_info, Get, Settings, kNoFields,                                   \
            "JSON {\"enable\", \"checkfile\": \"NOFILE\"} without a certificate (HTTPS is then "   \
            "switched off), else with \"checkfile\": \"OK\", \"country\", \"common_name\", "       \
            "\"email\", \"dates\"")                                                                \
    REQUEST("/7082", on_download_cert_req, Get, Settings, kNoFields,                               \
            "the signing request as the download ssl_cert.csr, or NotFile")                        \
    REQUEST("/7083", on_delete_cert_req, Any, Settings, kNoFields, "OK", delete_cert_request_msg)  \
    REQUEST("/7084", on_install_cert, Upload, Settings, kNoFields,                                 \
            "OK when the daemon accepts the uploaded certificate, Error when it refuses it (the "  \
            "previous one is put back) or it cannot be installed; CGI ERROR when the daemon "      \
            "does not answer",                                                                     \
            install_cert_msg)                                                                      \
    REQUEST("/7085", on_delete_cert, Any, Settings, kNoFields,                                     \
            "OK (HTTPS switched off, certificate deleted)", delete_cert_msg, https_switch_msg)     \
    REQUEST("/7086", on_set_https_enable, Post, Settings, cert_fields::kHttpsSwitch,               \
            "OK, or NOFILE when switching on without a certificate; no answer for bad JSON",       \
            https_switch_msg)                                                                      \
    REQUEST("/7087", on_get_https_enable, Get, Settings, kNoFields, "JSON {\"enable\"}")           \
    REQUEST("/7089", on_get_cert_req_info, Get, Settings, kNoFields,                               \
            "JSON {\"checkfile\": \"NOFILE\"} without a signing request, else \"checkfile\": "     \
            "\"OK\", \"country_req\", \"common_name_req\", \"email_req\"")                         \
    REPLY(set_time_msg, on_set_systime_cb)                                                         \
    REPLY(default_route_msg, on_cgi_set_default_route_cb)                                          \
    REPLY(multicast_msg, on_cgi_set_multicast_cb)                                                  \
    REPLY(ddns_status_msg, on_get_ddns_status_cb)                                                  \
    REPLY(test_mail_msg, on_test_email_cb)                                                         \
    REPLY(p2p_status_msg, on_p2p_status_info_cb)                                                   \
    REPLY(p2p_enable_msg, on_enable_p2p_cb)                                                        \
    REPLY(p2p_disable_msg, on_disable_p2p_cb)                                                      \
    REPLY(p2p_unbind_msg, on_cgi_p2p_unbind_device_cb)                                             \
    REPLY(create_cert_msg, on_resp_create_cert)                                                    \
    REPLY(install_cert_msg, on_resp_install_cert)

// Declares, from the same list, what network_module.cpp defines with NVR_DEFINE_MODULE and
// on_network_ipc_callback. Both take NETWORK_MODULE, so a row added, removed or renamed in the
// list changes the declarations and the definitions together.
NVR_DECLARE_MODULE(NETWORK_MODULE)

// The one reply dispatcher every handler of this module gives to the daemon link.
void on_network_ipc_callback(void* context, qv_msg_header* header, void* payload);
// The handlers reach the daemon through this link: tell, log, send_log and ask_or_reply_error. It
// carries on_network_ipc_callback, so the replies to what the handlers ask come back to that
// dispatcher and from there to the REPLY callbacks. Being inline constexpr, it is one object for
// every file that includes this header.
inline constexpr ModuleLink kNetworkLink{on_network_ipc_callback};

// 0 when a "/7001" request carries every required member and both enables are 0 or 1.
int check_time_info(json_object* request);
// Sync interval in minutes ↔ its code 0..8 (other minutes → 4, other codes → 1440).
int sync_interval_to_code(int minutes);
// The reverse of sync_interval_to_code. A minute count with no code does not survive a round trip:
// it becomes code 4, and code 4 gives back that code's interval, not the minutes that were passed.
// A code of 9 or -1 gives 1440.
int sync_code_to_interval(int code);

// The field checks of the settings requests: 0 when the request passes, else -1.
int check_port_info(json_object* request);
// Like check_port_info, which returns json_check_fields over kPortRequest: the handlers are to
// call these before decoding, and only 0 lets a request through.
int check_pppoe_info(json_object* request);
int check_ddns_info(json_object* request);
int check_email_info(json_object* request);

}  // namespace nvr::network
