// Remote services: the PPPoE account, dynamic DNS and its status, the e-mail account with its
// test mail, and the SNMP agent. A change is stored, announced with 1702 and the area's name,
// logged (SNMP excepted) and answered "OK"; a bad request gets no answer and changes nothing.
#include <cstdio>
#include <cstring>

#include "core/netif.h"
#include "modules/network/network_module.h"
#include "modules/network/network_shared.h"
#include "platform/qvdb/qvdb.h"
#include "platform/qvnet/net_addr.h"

namespace nvr::network {

namespace {

// Stores a settings record decoded from zero by the table (a password sent back as the
// placeholder keeps the stored one): write, 1702 with the area, the log record, "OK".
template <typename Record>
void store_service(const char* text, std::span<const JsonField> fields,
                   int (*read)(const char*, Record*), int (*write)(const char*, const Record*),
                   const char* area, LogArea log_area) {
    JsonPtr request = parse_request_object(text);
    std::optional<Record> settings = decode_checked<Record>(request.get(), fields);
    if (!settings)
        return;
    Record stored{};
    read(kConfigDbPath, &stored);
    json_keep_stored_secrets(request.get(), fields, *settings, stored);
    write(kConfigDbPath, &*settings);
    tell_config_changed(area);
    kNetworkLink.log(LogOperation::SettingsChanged, log_area);
    answer_text("OK");
}

// The receivers of an e-mail request, in array order; a receiver the array lacks keeps what is
// stored.
void apply_receivers(json_object* request, email_record& email) {
    json_object* receivers = json_array_member(request, "receivers");
    std::size_t given =
        std::min<std::size_t>(json_array_size(receivers), remote_fields::kEmailReceivers);
    for (std::size_t i = 0; i < given; ++i) {
        json_object* receiver = json_array_element(receivers, i);
        if (receiver == nullptr || !json_object_is_type(receiver, json_type_object))
            continue;
        json_decode_fields(receiver, remote_fields::kEmailReceiver, email.receivers[i]);
    }
}

}  // namespace

int check_pppoe_info(json_object* request) {
    return json_check_fields(request, remote_fields::kPppoe);
}

int check_ddns_info(json_object* request) {
    return json_check_fields(request, remote_fields::kDdnsRequest);
}

int check_email_info(json_object* request) {
    return json_check_fields(request, remote_fields::kEmailRequest);
}

// "/7010": the PPPoE account and "pppoeipaddr", the address of "ppp0" ("0.0.0.0" while down).
int on_get_pppoe_info(char* text) {
    pppoe_record pppoe{};
    read_pppoe(kConfigDbPath, &pppoe);
    char address[32];
    if (net_get_ifaddr("ppp0", address, sizeof address) != 0)
        std::snprintf(address, sizeof address, "0.0.0.0");
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), remote_fields::kPppoe, pppoe);
    json_object_object_add(answer.get(), "pppoeipaddr", json_object_new_string(address));
    answer_json(answer.get());
    return 0;
}

// "/7011": the PPPoE account ("enable" 0 or 1 required) → "OK".
int on_set_pppoe_info(char* text) {
    store_service<pppoe_record>(text, remote_fields::kPppoe, read_pppoe, write_pppoe, "pppoe",
                                LogArea::Pppoe);
    return 0;
}

// "/7020": the DDNS settings and "mac", the first interface's MAC address.
int on_get_ddns_info(char* text) {
    ddns_record ddns{};
    read_ddns(kConfigDbPath, &ddns);
    char mac[2][kMacTextSize] = {};
    get_mac_addr(mac[0], mac[1]);
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), remote_fields::kDdnsAnswer, ddns);
    json_object_object_add(answer.get(), "mac", json_object_new_string(mac[0]));
    answer_json(answer.get());
    return 0;
}

// "/7021": the DDNS settings ("enable" 0 or 1 and "updateFreq" not negative required) → "OK".
int on_set_ddns_info(char* text) {
    store_service<ddns_record>(text, remote_fields::kDdnsRequest, read_ddns, write_ddns, "ddns",
                               LogArea::Ddns);
    return 0;
}

// "/7094": {"status"} as the daemon reports the DDNS service; the JSON error response when it
// does not answer.
int on_get_ddns_status(char* text) {
    kNetworkLink.ask_or_reply_error(ddns_status_msg{}, kJsonResponse);
    return 0;
}

// Reply 8309: {"status": first word}; a reply without a word is no answer.
bool on_get_ddns_status_cb(int count, void* payload) {
    return answer_first_word_or_error("status", count, payload);
}

// "/7030": the e-mail account, the host name settings of the port record, three "receivers".
int on_get_email_info(char* text) {
    email_record email{};
    read_email(kConfigDbPath, &email);
    port_record ports{};
    read_port(kConfigDbPath, &ports);
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), remote_fields::kEmailAccount, email);
    json_encode_fields(answer.get(), remote_fields::kEmailHostName, ports);
    json_object* receivers = json_object_new_array();
    for (const email_receiver& receiver : email.receivers) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, remote_fields::kEmailReceiver, receiver);
        json_array_append(receivers, item);
    }
    json_object_object_add(answer.get(), "receivers", receivers);
    answer_json(answer.get());
    return 0;
}

// "/7031": the e-mail account (its checks: "smtpPort" and "captureInterval" not negative,
// "enableTls" 0 to 2, "enableAttach" 0 or 1), up to three "receivers" and the host name
// settings → "OK". Members the request lacks read 0 or "(null)"; receivers it lacks are kept.
int on_set_email_info(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request || check_email_info(request.get()) != 0)
        return 0;
    email_record email{};
    read_email(kConfigDbPath, &email);
    json_decode_fields(request.get(), remote_fields::kEmailAccount, email);
    apply_receivers(request.get(), email);
    write_email(kConfigDbPath, &email);
    qvdb::update(kConfigDbPath, qvdb::kPort, {}, [&](port_record& ports) {
        json_decode_fields(request.get(), remote_fields::kEmailHostName, ports);
        return true;
    });
    tell_config_changed("mail");
    kNetworkLink.log(LogOperation::SettingsChanged, LogArea::Email);
    answer_text("OK");
    return 0;
}

// "/7032": has the daemon send a test mail → "OK" or "ERROR"; "CGI ERROR" when it does not
// answer.
int on_test_email(char* text) {
    test_mail_msg message{};
    std::snprintf(message.command, sizeof message.command, "testmail");
    kNetworkLink.ask_or_reply_error(message, kTextResponse);
    return 0;
}

// Reply 8409: "OK" for 0, else "ERROR".
bool on_test_email_cb(int count, void* payload) {
    answer_text(reply_first_int(count, payload, -1) == 0 ? "OK" : "ERROR");
    return true;
}

// "/7090": the SNMP settings, then the SSH, HTTP, RTSP and HTTPS ports.
int on_get_snmp_info(char* text) {
    snmp_record snmp{};
    read_snmp(kConfigDbPath, &snmp);
    port_record ports{};
    read_port(kConfigDbPath, &ports);
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), remote_fields::kSnmp, snmp);
    json_encode_fields(answer.get(), remote_fields::kSnmpPorts, ports);
    answer_json(answer.get());
    return 0;
}

// "/7091": every SNMP member → "OK", tells 1702 "snmp" (not logged); "POE_Port_Error" when a
// changed "port" is reserved for PoE cameras or in use. A bad request: no answer (400).
int on_set_snmp_info(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request || json_check_fields(request.get(), remote_fields::kSnmp) != 0)
        return 0;
    snmp_record stored{};
    read_snmp(kConfigDbPath, &stored);
    snmp_record snmp{};
    json_decode_fields(request.get(), remote_fields::kSnmp, snmp);
    json_keep_stored_secrets(request.get(), remote_fields::kSnmp, snmp, stored);
    if (port_change_refused(snmp.port, stored.port)) {
        answer_text("POE_Port_Error");
        return 0;
    }
    write_snmp(kConfigDbPath, &snmp);
    tell_config_changed("snmp");
    answer_text("OK");
    return 0;
}

}  // namespace nvr::network
