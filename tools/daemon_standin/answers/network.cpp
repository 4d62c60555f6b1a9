// Network settings: the clock, interfaces and ports, remote services, HTTPS certificates.
#include <cstdio>

#include "tools/daemon_standin/answer_table.h"
#include "tools/daemon_standin/answers/network_certs.h"

namespace {

// A P2P service that is off and not registered.
p2p_status_record p2p_status() {
    p2p_status_record status{};
    std::snprintf(status.model, sizeof status.model, "NVR");
    std::snprintf(status.cloud_server, sizeof status.cloud_server, "p2p.qvcloud.invalid");
    return status;
}

const AnswerRows kNetworkAnswers{
    answer<set_time_msg>(int32_words({0})),  // payload present, not read
    accept<time_changed_msg>(),
    accept<config_changed_msg>(),
    accept<slave_clear_msg>(),
    accept<restart_network_msg>(),
    accept<channel_access_msg>(),
    accept<push_message_switch_msg>(),
    answer<ip_conflict_msg>(int32_words({0})),            // 0: free
    answer<ip_conflict_on_device_msg>(int32_words({0})),  // 0: free
    answer<default_route_msg>(int32_words({0})),          // result
    answer<multicast_msg>(int32_words({0})),              // result
    answer<ddns_status_msg>(int32_words({0})),            // status
    answer<test_mail_msg>(int32_words({0})),              // 0: sent
    answer<p2p_status_msg>(record_bytes(p2p_status())),
    answer<p2p_enable_msg>(int32_words({0})),  // ERR_OK; also the relayed registration's type
    answer<p2p_disable_msg>(int32_words({0})),
    answer<p2p_unbind_msg>(int32_words({0})),
    answer_built<create_cert_msg>(create_certificate),
    accept<delete_cert_request_msg>(delete_certificate_request),
    answer_built<install_cert_msg>(check_installed_certificate),
    accept<delete_cert_msg>(delete_certificate_key),
    accept<https_switch_msg>(),
};

}  // namespace
