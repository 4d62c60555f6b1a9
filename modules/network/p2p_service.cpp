// The P2P cloud service: its status, enabling and disabling it through the daemon, unbinding the
// recorder, and the connection test that registers the device with the P2P service itself.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/netif.h"
#include "modules/network/network_module.h"
#include "modules/network/network_shared.h"
#include "platform/devroot/device_root.h"
#include "platform/p2p/p2p_client.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::network {

namespace {

// Results of the connection test.
constexpr int kTestRegistered = 0;
constexpr int kTestRefused = 2;
constexpr int kTestNetworkFailure = 3;
constexpr int kTestKeyFileFailure = 4;

// The P2P service's address: named parameters, so that a recorder can be pointed elsewhere.
constexpr const char* kServiceHostKey = "p2p_service_host";
constexpr const char* kServicePortKey = "p2p_service_port";
constexpr const char* kDefaultServiceHost = "p2p.qvcloud.invalid";
constexpr const char* kKeyFilePath = "/tmp/p2p_session.key";

// The device body of a registration, 568 bytes.
struct p2p_device_body {
    char mac[24];
    char device_name[32];
    char serial_number[64];
    char texts[3][128];  // the first three texts of the stored P2P settings
    char last_text[64];  // the fourth
};
static_assert(sizeof(p2p_device_body) == 568);
static_assert(offsetof(p2p_device_body, device_name) == 24);
static_assert(offsetof(p2p_device_body, serial_number) == 56);
static_assert(offsetof(p2p_device_body, texts) == 120);
static_assert(offsetof(p2p_device_body, last_text) == 504);

struct EnableResult {
    int32_t value;
    const char* text;
};
constexpr EnableResult kEnableResults[] = {
    {0, "ERR_OK"},         {2, "ERR_NOTFOUND"},    {3, "ERR_NETWORK"},
    {5, "ERR_MAC_FORMAT"}, {6, "ERR_AUTH_FAILED"}, {7, "ERR_NO_UUID"},
};

const char* enable_result_text(int32_t value) {
    for (const EnableResult& result : kEnableResults) {
        if (result.value == value)
            return result.text;
    }
    return "ERR_UNKNOWN";
}

p2p_device_body device_body(const remote_fields::p2p_test_request& device,
                            const p2p_record& settings) {
    p2p_device_body body{};
    char mac[2][kMacTextSize] = {};
    get_mac_addr(mac[0], mac[1]);
    std::snprintf(body.mac, sizeof body.mac, "%s", mac[0]);
    std::snprintf(body.device_name, sizeof body.device_name, "%s", device.device_name);
    std::snprintf(body.serial_number, sizeof body.serial_number, "%s", device.sn);
    const char* texts[3] = {settings.text1, settings.text2, settings.text3};
    for (int i = 0; i < 3; ++i) std::memcpy(body.texts[i], texts[i], sizeof body.texts[i]);
    std::memcpy(body.last_text, settings.text4, sizeof body.last_text);
    return body;
}

// Closes the connection when the test ends, however it ends.
class ServiceConnection {
  public:
    ServiceConnection() : socket_(socket_create()) {}
    ~ServiceConnection() { socket_destroy(socket_); }
    ServiceConnection(const ServiceConnection&) = delete;
    ServiceConnection& operator=(const ServiceConnection&) = delete;
    int get() const { return socket_; }

  private:
    int socket_;
};

// Registers the device with the service; relays the registration it answers to the daemon.
int register_device(const p2p_device_body& body) {
    ServiceConnection connection;
    char host[256];
    get_param_value(kConfigDbPath, kServiceHostKey, host, sizeof host, kDefaultServiceHost);
    int port = get_param_int(kConfigDbPath, kServicePortKey, kP2pServicePort);
    if (connection.get() < 0 || socket_connect(connection.get(), host, port) != 0)
        return kTestNetworkFailure;
    std::string key_file = nvr::device_path(kKeyFilePath);
    if (p2p_create_keyfile(key_file.c_str()) != 0)
        return kTestKeyFileFailure;
    int switched = p2p_cli_switch_keyfile(connection.get(), key_file.c_str());
    if (switched == kP2pConnectionLost)
        return kTestNetworkFailure;
    if (switched != 0)
        return kTestKeyFileFailure;

    p2p_header header{};
    header.command = kP2pRegisterDevice;
    header.size = rsa_cal_ensize(sizeof body);
    p2p_header answer{};
    if (p2p_send(connection.get(), &header, sizeof header) < 0 ||
        p2p_send(connection.get(), &body, sizeof body) < 0 ||
        p2p_recv(connection.get(), &answer, sizeof answer) != sizeof answer)
        return kTestNetworkFailure;
    if (answer.status == kP2pStatusRefused)
        return kTestRefused;
    if (answer.status != kP2pStatusOk)
        return kTestNetworkFailure;
    std::vector<char> block(kP2pMaxFrame);
    int received = p2p_recv(connection.get(), block.data(), static_cast<int>(block.size()));
    if (received < 0)
        return kTestNetworkFailure;
    p2p_registration_msg registration{};
    std::memcpy(
        registration.text, block.data(),
        std::min<std::size_t>(static_cast<std::size_t>(received), sizeof registration.text));
    kNetworkLink.tell_first(registration, strnlen(registration.text, sizeof registration.text));
    return kTestRegistered;
}

}  // namespace

// "/7060": the P2P status object as the daemon reports it; the JSON error response when it does
// not answer.
int on_get_p2p_info(char* text) {
    kNetworkLink.ask_or_reply_error(p2p_status_msg{}, kJsonResponse);
    return 0;
}

// Reply 8702: its first status record as the status object; a reply shorter than one record
// answers the JSON error response.
bool on_p2p_status_info_cb(int count, void* payload) {
    std::optional<p2p_status_record> status = reply_record<p2p_status_record>(count, payload, 0);
    if (status)
        answer_fields(remote_fields::kP2pStatus, *status);
    else
        cgi_error_to_webserver(kJsonResponse);
    return true;
}

// "/7061": {"enableP2P", "region"}. Enabling sends a record holding only the two (the stored
// settings are not touched); disabling stores enable 0 and the region and sends the stored
// settings. The answer is the daemon's result text; "CGI ERROR" when it does not answer. Bad
// JSON: no answer.
int on_set_p2p_info(char* text) {
    std::optional<remote_fields::p2p_switch> wanted = decode_checked<remote_fields::p2p_switch>(
        parse_request_object(text).get(), remote_fields::kP2pSwitch);
    if (!wanted)
        return 0;
    if (wanted->enable != 0) {
        p2p_enable_msg message{};
        message.settings.enable = wanted->enable;
        message.settings.region = wanted->region;
        kNetworkLink.ask_or_reply_error(message, kTextResponse);
        return 0;
    }
    p2p_disable_msg message{};
    read_p2p_info(kConfigDbPath, &message.settings);
    message.settings.enable = 0;
    message.settings.region = wanted->region;
    write_p2p_info(kConfigDbPath, &message.settings);
    kNetworkLink.ask_or_reply_error(message, kTextResponse);
    return 0;
}

// Reply 8700: the enable result as its text.
bool on_enable_p2p_cb(int count, void* payload) {
    answer_text(enable_result_text(reply_first_int(count, payload, -1)));
    return true;
}

// Reply 8701: "OK" for 0, else "ERR".
bool on_disable_p2p_cb(int count, void* payload) {
    answer_text(reply_first_int(count, payload, -1) == 0 ? "OK" : "ERR");
    return true;
}

// "/7062": {"sn", "deviceName"} → the test result as text: 0 registered (the service's answer
// relayed to the daemon as 3700), 2 refused, 3 network or protocol failure, 4 key file
// failure. Every network step gives up after a few seconds. Bad JSON: no answer.
int on_test_p2p(char* text) {
    std::optional<remote_fields::p2p_test_request> device =
        decode_checked<remote_fields::p2p_test_request>(parse_request_object(text).get(),
                                                        remote_fields::kP2pTest);
    if (!device)
        return 0;
    p2p_record settings{};
    read_p2p_info(kConfigDbPath, &settings);
    char answer[16];
    std::snprintf(answer, sizeof answer, "%d", register_device(device_body(*device, settings)));
    answer_text(answer);
    return 0;
}

// "/7095": has the daemon unbind the recorder → {"res": 0}; the JSON error response when it
// does not answer.
int on_cgi_p2p_unbind_device(char* text) {
    kNetworkLink.ask_or_reply_error(p2p_unbind_msg{}, kJsonResponse);
    return 0;
}

// Reply 7302: {"res": 0}.
bool on_cgi_p2p_unbind_device_cb(int count, void* payload) {
    answer_json_int("res", 0);
    return true;
}

}  // namespace nvr::network
