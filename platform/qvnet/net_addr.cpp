/*
 * Reads interface addresses and IPv6 routes. The IPv4 address comes from a SIOCGIFADDR ioctl on a
 * short-lived datagram socket. IPv6 addresses and default gateways come from scanning the kernel's
 * /proc/net tables line by line. Each row is split into words and its hexadecimal fields are
 * parsed. The first row that names the interface and passes the filters wins. A row that does not
 * parse is skipped rather than failing the call.
 */
#include "platform/qvnet/net_addr.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/qvnet/proc_text.h"

namespace {

constexpr const char* kIpv6AddressesPath = "/proc/net/if_inet6";
constexpr const char* kIpv6RoutesPath = "/proc/net/ipv6_route";

constexpr uint64_t kScopeGlobal = 0x00;
constexpr uint64_t kAddressPermanent = 0x80;  // set by hand, not by the kernel
constexpr uint64_t kRouteGateway = 0x0002;
constexpr uint64_t kRouteDefault = 0x10000;  // learned from a router advertisement
constexpr uint64_t kRouteAddrconf = 0x40000;

// A name of IFNAMSIZ characters or more would not fit ifr_name with its terminator, so it is
// refused rather than cut.
bool usable_name(const char* name) {
    return name != nullptr && *name != '\0' && std::strlen(name) < IFNAMSIZ;
}

// 32 hexadecimal digits as the address they spell.
bool parse_ipv6(std::string_view hex, in6_addr* address) {
    // The table writes each address as 32 digits without colons; byte i comes from digits 2i and
    // 2i+1, in network order.
    if (hex.size() != 32)
        return false;
    for (int i = 0; i < 16; ++i) {
        uint64_t byte = 0;
        if (!qvnet::parse_unsigned(hex.substr(2 * i, 2), 16, &byte))
            return false;
        address->s6_addr[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

bool write_ipv6(const in6_addr& address, char* text) {
    return inet_ntop(AF_INET6, &address, text, kIpv6AddressSize) != nullptr;
}

}  // namespace

int net_get_ifaddr(const char* name, char* address, int size) {
    if (!usable_name(name) || address == nullptr || size <= 0)
        return -1;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ifreq request{};
    std::snprintf(request.ifr_name, sizeof request.ifr_name, "%s", name);
    int result = ioctl(fd, SIOCGIFADDR, &request);
    // The socket is closed before the result is checked, so neither the failing nor the succeeding
    // path keeps it open.
    close(fd);
    if (result != 0)
        return -1;
    sockaddr_in ipv4{};
    // ifr_addr is a generic sockaddr; copying it into a sockaddr_in reads sin_addr without an
    // aliasing cast.
    std::memcpy(&ipv4, &request.ifr_addr, sizeof ipv4);
    char text[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text) == nullptr)
        return -1;
    std::snprintf(address, static_cast<std::size_t>(size), "%s", text);
    return 0;
}

// Lines of "/proc/net/if_inet6": address, interface index, prefix length, scope, flags, name.
int net_get_ipv6_ifaddr(int dynamic, const char* name, char* address, char* prefix) {
    std::string text;
    if (!usable_name(name) || address == nullptr || prefix == nullptr ||
        !qvnet::read_proc_text(kIpv6AddressesPath, &text))
        return -1;
    std::string_view rest = text, line;
    while (qvnet::next_line(&rest, &line)) {
        std::string_view hex = qvnet::next_word(&line);
        qvnet::next_word(&line);  // interface index
        uint64_t length = 0, scope = 0, flags = 0;
        in6_addr found{};
        // A row is skipped unless it belongs to the interface, has global scope and, when dynamic
        // is 1, lacks the permanent flag; link-local addresses never count.
        if (!qvnet::parse_unsigned(qvnet::next_word(&line), 16, &length) ||
            !qvnet::parse_unsigned(qvnet::next_word(&line), 16, &scope) ||
            !qvnet::parse_unsigned(qvnet::next_word(&line), 16, &flags) ||
            qvnet::next_word(&line) != name || scope != kScopeGlobal ||
            (dynamic == 1 && (flags & kAddressPermanent) != 0) || !parse_ipv6(hex, &found))
            continue;
        if (!write_ipv6(found, address))
            return -1;
        // The prefix length was parsed as hexadecimal, so a field of 40 is written as 64.
        std::snprintf(prefix, kIpv6PrefixSize, "%u", static_cast<unsigned>(length));
        return 0;
    }
    return -1;
}

// Lines of "/proc/net/ipv6_route": destination, its length, source, its length, next hop,
// metric, references, use, flags, interface name.
int net_get_ipv6_gateway2(int learned, const char* name, char* gateway) {
    std::string text;
    if (!usable_name(name) || gateway == nullptr || !qvnet::read_proc_text(kIpv6RoutesPath, &text))
        return -1;
    std::string_view rest = text, line;
    while (qvnet::next_line(&rest, &line)) {
        std::string_view words[10];
        for (std::string_view& word : words) word = qvnet::next_word(&line);
        uint64_t destination_length = 0, flags = 0;
        in6_addr destination{}, next_hop{};
        if (words[9] != name || !parse_ipv6(words[0], &destination) ||
            !qvnet::parse_unsigned(words[1], 16, &destination_length) ||
            !parse_ipv6(words[4], &next_hop) || !qvnet::parse_unsigned(words[8], 16, &flags))
            continue;
        // Only ::/0 is a default route. The flags must also carry the gateway bit. learned picks
        // between routes marked as from router advertisements or autoconfiguration and routes with
        // neither mark.
        bool is_default = destination_length == 0 && IN6_IS_ADDR_UNSPECIFIED(&destination);
        bool from_router = (flags & (kRouteDefault | kRouteAddrconf)) != 0;
        if (!is_default || (flags & kRouteGateway) == 0 || from_router != (learned == 1))
            continue;
        return write_ipv6(next_hop, gateway) ? 0 : -1;
    }
    return -1;
}
