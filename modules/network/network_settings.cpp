// Interfaces, ports and routes: the addressing of the two interfaces or of their bond with IPv6,
// the service ports and push messages, the conflict tests, the default route and multicast.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/device_sizes.h"
#include "core/json_build.h"
#include "core/netif.h"
#include "modules/network/network_module.h"
#include "modules/network/network_shared.h"
#include "platform/qvdb/qvdb.h"
#include "platform/qvnet/net_addr.h"

namespace nvr::network {

namespace {

using network_fields::InterfaceFields;

constexpr int kModeTwoInterfaces = 0;
constexpr int kModeBondWithPrimary = 2;
constexpr int kIpv6TypeStatic = 0;
constexpr int kIpv6TypeDhcp = 1;
constexpr int kIpv6TypeAutomatic = 2;  // no gateway is kept

// A field of the record named by a row of its table.
int32_t int_field(const network_record& network, const JsonField& row) {
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(&network) + row.offset, sizeof value);
    return value;
}
const char* text_field(const network_record& network, const JsonField& row) {
    return reinterpret_cast<const char*>(&network) + row.offset;
}

// The interface's IPv6 address, netmask and gateway: the stored ones for a static address (and
// for DHCP once one is stored), else what the interface has now (members it lacks are left out).
void add_ipv6(json_object* answer, const InterfaceFields& interface,
              const network_record& network) {
    int32_t type = int_field(network, interface.ip6_type[0]);
    bool stored = type == kIpv6TypeStatic ||
                  (type == kIpv6TypeDhcp && *text_field(network, interface.ip6[0]) != '\0' &&
                   *text_field(network, interface.ip6[1]) != '\0');
    if (stored) {
        json_encode_fields(answer, interface.ip6, network);
        json_encode_fields(answer, interface.ip6_gateway, network);
        return;
    }
    char address[kIpv6AddressSize] = "";
    char prefix[kIpv6PrefixSize] = "";
    if (net_get_ipv6_ifaddr(type == kIpv6TypeDhcp ? 1 : 0, interface.name, address, prefix) == 0) {
        add_text(answer, interface.ip6[0].key, address);
        add_text(answer, interface.ip6[1].key, prefix);
    }
    char gateway[kIpv6AddressSize] = "";
    if (net_get_ipv6_gateway2(0, interface.name, gateway) == 0 ||
        net_get_ipv6_gateway2(1, interface.name, gateway) == 0)
        add_text(answer, interface.ip6_gateway[0].key, gateway);
}

// One interface's members in answer order: addressing, then (IPv6 first for the two separate
// interfaces) the MAC address, DNS and MTU.
void add_interface(json_object* answer, const InterfaceFields& interface,
                   const network_record& network, const char* mac_key, const char* mac,
                   bool ipv6_before_mac) {
    json_encode_fields(answer, interface.addressing, network);
    if (ipv6_before_mac) {
        json_encode_fields(answer, interface.ip6_type, network);
        add_ipv6(answer, interface, network);
    }
    add_text(answer, mac_key, mac);
    json_encode_fields(answer, interface.dns, network);
    if (!ipv6_before_mac) {
        json_encode_fields(answer, interface.ip6_type, network);
        add_ipv6(answer, interface, network);
    }
}

// The request's members of one interface; its IPv6 gateway only when its type keeps one.
void apply_interface(json_object* request, const InterfaceFields& interface,
                     network_record& network) {
    json_decode_fields(request, interface.addressing, network, JsonAbsent::Keep);
    json_decode_fields(request, interface.dns, network, JsonAbsent::Keep);
    json_decode_fields(request, interface.ip6_type, network, JsonAbsent::Keep);
    json_decode_fields(request, interface.ip6, network, JsonAbsent::Keep);
    if (int_field(network, interface.ip6_type[0]) != kIpv6TypeAutomatic)
        json_decode_fields(request, interface.ip6_gateway, network, JsonAbsent::Keep);
}

// The MAC text with ":" after every second character that another letter or digit follows.
std::string colon_mac(const char* bare) {
    std::string mac;
    for (std::size_t i = 0; bare[i] != '\0'; ++i) {
        mac.push_back(bare[i]);
        if (i % 2 == 1 && std::isalnum(static_cast<unsigned char>(bare[i + 1])))
            mac.push_back(':');
    }
    return mac;
}

// The push event values of the request's channels ("channel_num" of "pushTypeArr", at most 64;
// a missing element reads 0), in one transaction.
void write_push_events(json_object* request, int32_t channel_num) {
    int count = clamp_count(channel_num, kChannelCount);
    if (count == 0)
        return;
    json_object* values = json_array_member(request, "pushTypeArr");
    push_msg_event_record events[kChannelCount]{};
    for (int i = 0; i < count; ++i) {
        events[i].id = i;
        events[i].value = json_object_get_int(json_array_element(values, static_cast<size_t>(i)));
    }
    uint64_t mask = count == kChannelCount ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    qvdb::put_masked(kConfigDbPath, qvdb::kPushMsgEvent, nullptr, events, count, mask, 0);
}

void log_address_conflict() {
    cgi_log_info record = ModuleLink::new_log_record(LogOperation::IpConflict, LogArea::Network);
    record.main_type = static_cast<int32_t>(LogMainType::Exception);
    kNetworkLink.send_log(record);
}

}  // namespace

int check_port_info(json_object* request) {
    return json_check_fields(request, network_fields::kPortRequest);
}

// "/7040": the text names the layout to show (0 two interfaces, 1 or 2 the bond; another number
// the stored mode). No text: no answer.
int on_get_network_info(char* text) {
    if (*text == '\0')
        return 0;
    int mode = std::atoi(text);
    if (mode < 0 || mode > 2)
        mode = read_network_mode(kConfigDbPath);
    char mac[2][kMacTextSize] = {};
    get_mac_addr(mac[0], mac[1]);
    network_record network{};
    read_network(kConfigDbPath, &network);
    network.mode = mode;

    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), network_fields::kMode, network);
    json_encode_fields(answer.get(), network_fields::kHostName, network);
    if (mode == kModeTwoInterfaces) {
        add_interface(answer.get(), network_fields::kFirst, network, "macAddr", mac[0], true);
        add_interface(answer.get(), network_fields::kSecond, network, "macAddr2", mac[1], true);
    } else {
        json_encode_fields(answer.get(), network_fields::kPrimaryNet, network);
        add_interface(answer.get(), network_fields::kBond, network, "macAddr", mac[0], false);
    }
    json_encode_fields(answer.get(), network_fields::kDefaultRoute, network);
    answer_json(answer.get());
    return 0;
}

// "/7041": the members to change ("mode" absent keeps the stored one) → "OK". Tells 3023 with
// "slaveClear" and 1702 "network"; logs the change, and the conflict it resolves when "Conflict"
// is 1. Bad JSON or a value the host cannot apply (an address, netmask, MTU, mode or IPv6 type
// out of its range): no answer, nothing stored or sent.
int on_set_network_info(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request || json_check_fields(request.get(), network_fields::kNetworkRequest) != 0)
        return 0;
    network_record network{};
    read_network(kConfigDbPath, &network);
    network_fields::network_change change{};
    json_decode_fields(request.get(), network_fields::kNetworkChange, change);
    json_decode_fields(request.get(), network_fields::kMode, network, JsonAbsent::Keep);
    json_decode_fields(request.get(), network_fields::kHostName, network, JsonAbsent::Keep);
    if (network.mode == kModeBondWithPrimary)
        json_decode_fields(request.get(), network_fields::kPrimaryNet, network, JsonAbsent::Keep);
    if (network.mode != kModeTwoInterfaces) {
        apply_interface(request.get(), network_fields::kBond, network);
        write_network_bond(kConfigDbPath, &network);
    } else {
        apply_interface(request.get(), network_fields::kFirst, network);
        apply_interface(request.get(), network_fields::kSecond, network);
        json_decode_fields(request.get(), network_fields::kDefaultRoute, network, JsonAbsent::Keep);
        write_network_muti(kConfigDbPath, &network);
    }
    kNetworkLink.tell(slave_clear_msg{change.slave_clear});
    tell_config_changed("network");
    kNetworkLink.log(LogOperation::SettingsChanged, LogArea::Network);
    if (change.conflict == 1)
        log_address_conflict();
    answer_text("OK");
    return 0;
}

// "/7042": the stored mode as text, -1 when it cannot be read.
int on_get_network_mode(char* text) {
    char answer[16];
    std::snprintf(answer, sizeof answer, "%d", read_network_mode(kConfigDbPath));
    answer_text(answer);
    return 0;
}

// "/7043": has the daemon restart the network → "OK".
int on_restart_network(char* text) {
    kNetworkLink.tell(restart_network_msg{});
    answer_text("OK");
    return 0;
}

// "/7044": {"mac0": the stored MAC of the first interface, its hexadecimal pairs joined}.
int on_get_mac0(char* text) {
    mac_conf_record stored{};
    read_mac_conf(kConfigDbPath, &stored);
    stored.mac[sizeof stored.mac - 1] = '\0';
    JsonPtr answer(json_object_new_object());
    add_text(answer.get(), "mac0", colon_mac(stored.mac).c_str());
    answer_json(answer.get());
    return 0;
}

// "/7050": the ports, the channel access switch and the push message settings.
int on_get_port_info(char* text) {
    port_record ports{};
    read_port(kConfigDbPath, &ports);
    int cameras = max_cameras();
    int32_t push_types[kChannelCount] = {};
    read_push_msg_events(kConfigDbPath, push_types, cameras);
    int enable_msg = get_param_int(kConfigDbPath, "enable_push_msg", 0);
    push_msg_nvr_event_record position{};
    read_push_msg_nvr_event(kConfigDbPath, &position);
    position.events[sizeof position.events - 1] = '\0';

    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), network_fields::kPorts, ports);
    json_object_object_add(answer.get(), "enable_access",
                           json_object_new_int(get_param_int(kConfigDbPath, "ch_access", 0)));
    json_object* types = json_object_new_array();
    for (int i = 0; i < cameras; ++i) json_array_append(types, json_object_new_int(push_types[i]));
    json_object_object_add(answer.get(), "PushTypeArr", types);
    json_object_object_add(
        answer.get(), "PushNvrAlarmInType",
        json_object_new_int(get_param_int(kConfigDbPath, "pushmsg_alarmin_type", 65535)));
    json_object_object_add(answer.get(), "enableMsg", json_object_new_int(enable_msg == 1 ? 1 : 0));
    json_object_object_add(
        answer.get(), "push_stream",
        json_object_new_int(get_param_int(kConfigDbPath, "video_push_stream", 0)));
    add_text(answer.get(), "pushNvrPos", position.events);
    answer_json(answer.get());
    return 0;
}

// "/7051": ports and push messages → "OK" or "POE_Port_Error". A changed SSH, HTTP or HTTPS
// port (in that order) that is reserved for PoE cameras or in use refuses the whole request
// before anything is stored or sent. Otherwise stores the push settings and the ports (the
// service port is checked, never stored), tells 3618 when the access switch changes and 3617,
// logs, answers, tells 1702 "more"; "needReboot" then logs the restart and sends 1703. A bad
// request: no answer.
int on_set_port_info(char* text) {
    JsonPtr request = parse_request_object(text);
    std::optional<network_fields::port_request> wanted =
        decode_checked<network_fields::port_request>(request.get(), network_fields::kPortRequest);
    if (!wanted)
        return 0;
    port_record stored{};
    read_port(kConfigDbPath, &stored);
    if (port_change_refused(wanted->ssh_port, stored.ssh_port) ||
        port_change_refused(wanted->http_port, stored.http_port) ||
        port_change_refused(wanted->https_port, stored.https_port)) {
        answer_text("POE_Port_Error");
        return 0;
    }

    set_param_int(kConfigDbPath, "push_type", wanted->push_type);
    set_param_int(kConfigDbPath, "pushmsg_alarmin_type", wanted->push_alarm_in_type);
    write_push_events(request.get(), wanted->channel_num);
    if (wanted->enable_access != get_param_int(kConfigDbPath, "ch_access", 0))
        kNetworkLink.tell(channel_access_msg{wanted->enable_access});

    qvdb::update(kConfigDbPath, qvdb::kPort, {}, [&](port_record& ports) {
        ports.enable_ssh = wanted->enable_ssh;
        ports.ssh_port = wanted->ssh_port;
        ports.http_port = wanted->http_port;
        ports.rtsp_port = wanted->rtsp_port;
        ports.https_port = wanted->https_port;
        return true;
    });
    push_message_switch_msg push_switch{};
    std::snprintf(push_switch.enable, sizeof push_switch.enable, "%d",
                  wanted->enable_msg == 1 ? 1 : 0);
    set_param_value(kConfigDbPath, "enable_push_msg", push_switch.enable);
    push_msg_nvr_event_record position{};
    std::snprintf(position.events, sizeof position.events, "%s", wanted->push_nvr_pos);
    write_push_msg_nvr_event(kConfigDbPath, &position);
    set_param_int(kConfigDbPath, "video_push_stream", wanted->push_video_stream);
    kNetworkLink.tell(push_switch);

    kNetworkLink.log(LogOperation::SettingsChanged, LogArea::Ports);
    answer_text("OK");
    tell_config_changed("more");
    if (wanted->need_reboot != 0) {
        kNetworkLink.log(LogOperation::Restart, LogArea::System);
        kNetworkLink.tell(restart_msg{});
    }
    return 0;
}

// "/7070", "/7071": the verdict of reply 8005 or 8006.
void network_fields::answer_ip_conflict(const int32_t& verdict) {
    answer_text(verdict != 0 ? "-1" : "0");
}

// "/7092": {"access": parameter "ch_access"}.
int on_get_access_info(char* text) {
    answer_json_int("access", get_param_int(kConfigDbPath, "ch_access", 0));
    return 0;
}

// "/7093": {"max_poe_num": parameter "max_poe_num"}.
int on_get_poe_max(char* text) {
    answer_json_int("max_poe_num", get_param_int(kConfigDbPath, "max_poe_num", 0));
    return 0;
}

// "/7096": {"defaultRoute"} → stores it, has the daemon apply it → {"res": result}. Bad JSON, an
// unreadable network record, a member of the wrong type or a silent daemon: the JSON error
// response.
int on_cgi_set_default_route(char* text) {
    JsonPtr request = parse_request_object(text);
    network_record network{};
    if (!request || json_check_fields(request.get(), network_fields::kDefaultRouteRequest) != 0 ||
        read_network(kConfigDbPath, &network) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    default_route_msg message{};
    json_decode_fields(request.get(), network_fields::kDefaultRouteRequest, message);
    network.default_route = message.default_route;
    write_network(kConfigDbPath, &network);
    kNetworkLink.ask_or_reply_error(message, kJsonResponse);
    return 0;
}

// Reply 6724: {"res": first word}.
bool on_cgi_set_default_route_cb(int count, void* payload) {
    return answer_first_word_or_error("res", count, payload);
}

// "/7033": {"enable", "ip"} of the stored multicast group.
int on_cgi_get_multicast(char* text) {
    multicast_record multicast{};
    read_multicast(kConfigDbPath, &multicast);
    answer_fields(network_fields::kMulticast, multicast);
    return 0;
}

// "/7034": {"enable", "ip"} (each optional) → stored, applied by the daemon → {"res": result}.
// Bad JSON, a member of the wrong type or a silent daemon: the JSON error response.
int on_cgi_set_multicast(char* text) {
    JsonPtr request = parse_request_object(text);
    if (!request || json_check_fields(request.get(), network_fields::kMulticast) != 0) {
        cgi_error_to_webserver(kJsonResponse);
        return 0;
    }
    multicast_msg message{};
    read_multicast(kConfigDbPath, &message.multicast);
    json_decode_fields(request.get(), network_fields::kMulticast, message.multicast,
                       JsonAbsent::Keep);
    write_multicast(kConfigDbPath, &message.multicast);
    kNetworkLink.ask_or_reply_error(message, kJsonResponse);
    return 0;
}

// Reply 6729: {"res": first word}.
bool on_cgi_set_multicast_cb(int count, void* payload) {
    return answer_first_word_or_error("res", count, payload);
}

}  // namespace nvr::network
