// The remote services' members (PPPoE, DDNS, e-mail, P2P, SNMP) in the order of their answers.
// Requests take the same rows: absent integers read 0 and absent texts "(null)".
#pragma once

#include <array>

#include "core/json_fields.h"
#include "core/messages/network_messages.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::network {

namespace remote_fields {

// ---- PPPoE: "enable" must be 0 or 1 ------------------------------------------------------------
inline constexpr std::array kPppoe{
    JSON_INT_FIELD(pppoe_record, enable, "enable").required_in(0, 1),
    JSON_INT_FIELD(pppoe_record, auto_connect, "autoConnect"),
    JSON_TEXT_FIELD(pppoe_record, user_name, "userName"),
    JSON_SECRET_FIELD(pppoe_record, password, "password"),
};

// ---- DDNS: the answer, then the request (the ports come as "http" and "rtsp") ----------------
inline constexpr std::array kDdnsAnswer{
    JSON_INT_FIELD(ddns_record, enable, "enable"),
    JSON_TEXT_FIELD(ddns_record, domain, "domain"),
    JSON_TEXT_FIELD(ddns_record, user_name, "userName"),
    JSON_SECRET_FIELD(ddns_record, password, "password"),
    JSON_TEXT_FIELD(ddns_record, host_name, "hostName"),
    JSON_TEXT_FIELD(ddns_record, ddns_url, "ddnsurl"),
    JSON_TEXT_FIELD(ddns_record, free_dns_hash, "freeDNSHash"),
    JSON_INT_FIELD(ddns_record, update_freq, "updateFreq"),
    JSON_INT_FIELD(ddns_record, http_port, "http_port"),
    JSON_INT_FIELD(ddns_record, rtsp_port, "rtsp_port"),
};

// "enable" 0 or 1 and "updateFreq" not negative, both required.
inline constexpr std::array kDdnsRequest{
    JSON_INT_FIELD(ddns_record, enable, "enable").required_in(0, 1),
    JSON_INT_FIELD(ddns_record, update_freq, "updateFreq").required_in(0, INT_MAX),
    JSON_TEXT_FIELD(ddns_record, domain, "domain"),
    JSON_TEXT_FIELD(ddns_record, user_name, "userName"),
    JSON_SECRET_FIELD(ddns_record, password, "password"),
    JSON_TEXT_FIELD(ddns_record, host_name, "hostName"),
    JSON_TEXT_FIELD(ddns_record, ddns_url, "ddnsurl"),
    JSON_TEXT_FIELD(ddns_record, free_dns_hash, "freeDNSHash"),
    JSON_INT_FIELD(ddns_record, http_port, "http"),
    JSON_INT_FIELD(ddns_record, rtsp_port, "rtsp"),
};

// ---- E-mail: the account, then the host name settings kept in the port record ----------------
// A request needs "smtpPort" a port (1 to 65535), "captureInterval" not negative, "enableTls" 0
// to 2 and "enableAttach" 0 or 1.
inline constexpr std::array kEmailAccount{
    JSON_INT_FIELD(email_record, enable, "enable"),
    JSON_TEXT_FIELD(email_record, user_name, "userName"),
    JSON_SECRET_FIELD(email_record, password, "password"),
    JSON_TEXT_FIELD(email_record, smtp_server, "smtpServer"),
    JSON_INT_FIELD(email_record, smtp_port, "smtpPort").required_in(kFirstPort, kLastPort),
    JSON_TEXT_FIELD(email_record, sender_addr, "senderAddr"),
    JSON_TEXT_FIELD(email_record, sender_name, "senderName"),
    JSON_INT_FIELD(email_record, enable_tls, "enableTls").required_in(0, 2),
    JSON_INT_FIELD(email_record, enable_attach, "enableAttach").required_in(0, 1),
    JSON_INT_FIELD(email_record, capture_interval, "captureInterval").required_in(0, INT_MAX),
};
inline constexpr std::array kEmailHostName{
    JSON_INT_FIELD(port_record, enable_host_name, "enableHostName"),
    JSON_TEXT_FIELD(port_record, host_name, "hostName"),
};
// The request (with "receivers", read apart), for the reference.
inline constexpr auto kEmailRequest = join_fields(kEmailAccount, kEmailHostName);
// One element of "receivers".
inline constexpr std::array kEmailReceiver{
    JSON_TEXT_FIELD(email_receiver, address, "receiverAddr"),
    JSON_TEXT_FIELD(email_receiver, name, "receiverName"),
};
constexpr int kEmailReceivers = 3;

// ---- P2P ------------------------------------------------------------------------------------
inline constexpr std::array kP2pStatus{
    JSON_INT_FIELD(p2p_status_record, enable, "enable"),
    JSON_TEXT_FIELD(p2p_status_record, company, "company"),
    JSON_TEXT_FIELD(p2p_status_record, email, "email"),
    JSON_INT_FIELD(p2p_status_record, p2p_status, "p2pstatus"),
    JSON_TEXT_FIELD(p2p_status_record, cloud_account, "cloudAccount"),
    JSON_TEXT_FIELD(p2p_status_record, register_code, "registerCode"),
    JSON_TEXT_FIELD(p2p_status_record, dealer, "dealer"),
    JSON_TEXT_FIELD(p2p_status_record, model, "model"),
    JSON_TEXT_FIELD(p2p_status_record, ipc, "ipc"),
    JSON_TEXT_FIELD(p2p_status_record, cloud_server, "cloudServer"),
    JSON_INT_FIELD(p2p_status_record, region, "region"),
};

// "/7061": the switch and the region.
struct p2p_switch {
    int32_t enable;
    int32_t region;
};
inline constexpr std::array kP2pSwitch{
    JSON_INT_FIELD(p2p_switch, enable, "enableP2P"),
    JSON_INT_FIELD(p2p_switch, region, "region"),
};

// "/7062": the device to register in the connection test.
struct p2p_test_request {
    char sn[64];
    char device_name[32];
};
inline constexpr std::array kP2pTest{
    JSON_TEXT_FIELD(p2p_test_request, sn, "sn"),
    JSON_TEXT_FIELD(p2p_test_request, device_name, "deviceName"),
};

// ---- SNMP: every member, in record order --------------------------------------------------
inline constexpr std::array kSnmp{
    JSON_INT_FIELD(snmp_record, v1_enable, "v1_enable"),
    JSON_INT_FIELD(snmp_record, v2c_enable, "v2c_enable"),
    JSON_TEXT_FIELD(snmp_record, write_community, "write_community"),
    JSON_TEXT_FIELD(snmp_record, read_community, "read_community"),
    JSON_INT_FIELD(snmp_record, v3_enable, "v3_enable"),
    JSON_TEXT_FIELD(snmp_record, read_security_name, "read_security_name"),
    JSON_INT_FIELD(snmp_record, read_level_security, "read_level_security"),
    JSON_INT_FIELD(snmp_record, read_auth_algorithm, "read_auth_algorithm"),
    JSON_SECRET_FIELD(snmp_record, read_auth_password, "read_auth_password"),
    JSON_INT_FIELD(snmp_record, read_pri_algorithm, "read_pri_algorithm"),
    JSON_SECRET_FIELD(snmp_record, read_pri_password, "read_pri_password"),
    JSON_TEXT_FIELD(snmp_record, write_security_name, "write_security_name"),
    JSON_INT_FIELD(snmp_record, write_level_security, "write_level_security"),
    JSON_INT_FIELD(snmp_record, write_auth_algorithm, "write_auth_algorithm"),
    JSON_SECRET_FIELD(snmp_record, write_auth_password, "write_auth_password"),
    JSON_INT_FIELD(snmp_record, write_pri_algorithm, "write_pri_algorithm"),
    JSON_SECRET_FIELD(snmp_record, write_pri_password, "write_pri_password"),
    JSON_INT_FIELD(snmp_record, port, "port"),
};
// The service ports shown beside the SNMP settings.
inline constexpr std::array kSnmpPorts{
    JSON_INT_FIELD(port_record, ssh_port, "sshPort"),
    JSON_INT_FIELD(port_record, http_port, "httpPort"),
    JSON_INT_FIELD(port_record, rtsp_port, "rtspPort"),
    JSON_INT_FIELD(port_record, https_port, "httpsPort"),
};

}  // namespace remote_fields

}  // namespace nvr::network
