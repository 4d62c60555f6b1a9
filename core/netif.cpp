/*
 * Reads and changes Linux network interface state through ioctl queries on short-lived sockets and
 * through the texts of /proc/net/dev and /proc/net/route. The parsers in netif_detail work on text
 * already read, and the public functions feed them. Rates come from a per-request table of counter
 * samples that is emptied after each request, so a rate needs two readings of the same interface
 * within one request. if_ip_check tells whether an IPv4 address is taken by broadcasting an ARP
 * request on a packet socket and waiting up to kArpWaitMs for a matching reply.
 */
#include "core/netif.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/unique_fd.h"
#include "frontend/request_state.h"
#include "platform/qvnet/proc_text.h"

namespace {

constexpr const char* kDevPath = "/proc/net/dev";
constexpr const char* kRoutePath = "/proc/net/route";
// Fixed stand-ins for a MAC address that cannot be read; the second is the first plus one.
constexpr const char* kFallbackMac[2] = {"02:1C:27:00:00:10", "02:1C:27:00:00:11"};

using qvnet::next_line;
using qvnet::next_word;
using qvnet::parse_unsigned;
using qvnet::read_proc_text;

constexpr std::string_view kBlanks = " \t\r\n";

// The interface name of a "/proc/net/dev" line ("  eth0: 1 2 ...") and what follows its colon.
bool split_dev_line(std::string_view line, std::string_view* name, std::string_view* counters) {
    // A line without a colon, or with only blanks before it, yields no name, so callers can scan
    // the whole text, header lines included.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view head = line.substr(0, colon);
    std::size_t start = head.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
        return false;
    *name = head.substr(start);
    *counters = line.substr(colon + 1);
    return true;
}

// An interface name the kernel could have: 1 to IFNAMSIZ - 1 characters.
bool is_interface_name(const char* name) {
    // Names of IFNAMSIZ characters or more are rejected, so set_request_name always copies an
    // accepted name whole, NUL included.
    return name != nullptr && *name != '\0' && std::strlen(name) < IFNAMSIZ;
}

// The whole request is zeroed first, so no union field left by an earlier ioctl reaches the next
// one.
void set_request_name(ifreq* request, const char* name) {
    std::memset(request, 0, sizeof *request);
    std::snprintf(request->ifr_name, sizeof request->ifr_name, "%s", name);
}

// The address is copied into a sockaddr_in rather than cast, and it is read as IPv4 whatever its
// family; when inet_ntop fails, text keeps its earlier contents.
void write_address(const sockaddr& address, char* text, std::size_t size) {
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, &address, sizeof ipv4);
    char buffer[INET_ADDRSTRLEN] = "";
    if (inet_ntop(AF_INET, &ipv4.sin_addr, buffer, sizeof buffer) != nullptr)
        std::snprintf(text, size, "%s", buffer);
}

// The first six bytes of sa_data are the hardware address; the caller's format picks upper- or
// lower-case hex.
void write_mac(const sockaddr& hardware, const char* format, char* text, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(hardware.sa_data);
    std::snprintf(text, size, format, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
}

// The interface's hardware address in the upper-case form; false when it cannot be read.
bool read_mac(int fd, const char* name, char* text, std::size_t size) {
    ifreq request{};
    set_request_name(&request, name);
    if (ioctl(fd, SIOCGIFHWADDR, &request) != 0)
        return false;
    write_mac(request.ifr_hwaddr, "%02X:%02X:%02X:%02X:%02X:%02X", text, size);
    return true;
}

// Wall-clock microseconds for the rate samples; a clock change between two samples alters the
// elapsed span, and sample() drops spans that are not positive.
int64_t now_us() {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_usec;
}

// The ARP wait uses the monotonic clock, so a change of the system time cannot stretch or cut its
// deadline.
int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

namespace netif_detail {

// Only the first line with exactly this name counts. If its first or ninth counter does not parse,
// the result is false; later lines are not tried.
bool counters_in(std::string_view dev_text, std::string_view name, uint64_t* received,
                 uint64_t* transmitted) {
    std::string_view line;
    while (next_line(&dev_text, &line)) {
        std::string_view line_name, counters;
        if (!split_dev_line(line, &line_name, &counters) || line_name != name)
            continue;
        // Example: "eth0: 1500 10 0 0 0 0 0 0 900 ..." gives received 1500 (words[0]) and
        // transmitted 900 (words[8]).
        std::string_view words[9];
        for (std::string_view& word : words) word = next_word(&counters);
        // Receive: bytes packets errs drop fifo frame compressed multicast; then transmit bytes.
        uint64_t in = 0, out = 0;
        if (!parse_unsigned(words[0], 0, &in) || !parse_unsigned(words[8], 0, &out))
            return false;
        *received = in;
        *transmitted = out;
        return true;
    }
    return false;
}

// The two header lines are skipped, then each named line except the loopback "lo" is counted; a
// text of fewer than two lines gives 0.
int interface_count_in(std::string_view dev_text) {
    std::string_view line;
    for (int header = 0; header < 2; ++header) {
        if (!next_line(&dev_text, &line))
            return 0;
    }
    int count = 0;
    while (next_line(&dev_text, &line)) {
        std::string_view name, counters;
        if (split_dev_line(line, &name, &counters) && name != "lo")
            ++count;
    }
    return count;
}

// Takes the first line of the named interface whose destination is 0, the default route; the
// destination and gateway columns are hex. Example on a little-endian machine: the gateway text
// 0101A8C0 parses to 0x0101A8C0, whose memory bytes C0 A8 01 01 print as 192.168.1.1.
bool default_gateway_in(std::string_view route_text, std::string_view name, char* gateway,
                        std::size_t size) {
    std::string_view line;
    if (!next_line(&route_text, &line))  // the header
        return false;
    while (next_line(&route_text, &line)) {
        std::string_view interface = next_word(&line);
        uint64_t destination = 0, via = 0;
        if (interface != name || !parse_unsigned(next_word(&line), 16, &destination) ||
            !parse_unsigned(next_word(&line), 16, &via) || destination != 0)
            continue;
        // The kernel prints the address as the number its four bytes make in memory.
        uint32_t word = static_cast<uint32_t>(via);
        unsigned char bytes[4];
        std::memcpy(bytes, &word, sizeof bytes);
        std::snprintf(gateway, size, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
        return true;
    }
    return false;
}

// Keeps one slot per interface name. The first call for a name only records its counters and
// returns true with both rates 0. A later call gives bytes per second over the elapsed time. The
// result is false when the name is empty, too long for a slot, or every slot is taken.
bool RateTable::sample(std::string_view name, uint64_t received, uint64_t transmitted, int64_t now,
                       uint64_t* receive_rate, uint64_t* transmit_rate) {
    *receive_rate = 0;
    *transmit_rate = 0;
    if (name.empty() || name.size() >= sizeof Slot::name)
        return false;
    Slot* slot = std::find_if(std::begin(slots_), std::end(slots_),
                              [&](const Slot& s) { return name == s.name; });
    if (slot != std::end(slots_)) {
        int64_t elapsed = now - slot->time_us;
        // A counter lower than its earlier sample gives 0 instead of an unsigned wrap.
        auto rate = [elapsed](uint64_t then, uint64_t current) -> uint64_t {
            if (current < then)
                return 0;
            // Split so that no product exceeds 64 bits whatever the counters.
            uint64_t delta = current - then, span = static_cast<uint64_t>(elapsed);
            // Example: a delta of 3'000'000 bytes over 2'000'000 us gives 3'000'000 / 2'000'000 *
            // 1'000'000 = 1'000'000, plus a remainder of 1'000'000 * 1'000'000 / 2'000'000 =
            // 500'000, so 1'500'000 bytes/s.
            return delta / span * 1'000'000 + delta % span * 1'000'000 / span;
        };
        // A positive span also keeps the division in rate() away from zero. Outside the window the
        // rates stay 0, but the sample below is still renewed.
        if (elapsed > 0 && elapsed < kMaxSampleAgeUs) {
            *receive_rate = rate(slot->received, received);
            *transmit_rate = rate(slot->transmitted, transmitted);
        }
    } else {
        // A free slot has an empty name; the length check above leaves room for the NUL written
        // after the copy.
        slot = std::find_if(std::begin(slots_), std::end(slots_),
                            [](const Slot& s) { return s.name[0] == '\0'; });
        if (slot == std::end(slots_))
            return false;
        std::memcpy(slot->name, name.data(), name.size());
        slot->name[name.size()] = '\0';
    }
    // Both branches reach this point, so each accepted call makes this reading the base of the
    // next one.
    slot->received = received;
    slot->transmitted = transmitted;
    slot->time_us = now;
    return true;
}

}  // namespace netif_detail

// Fills conf field by field and returns 0 once the socket opens. Each failed query is reported by
// perror and leaves its field as it was.
int if_get_netconf(const char* name, if_netconf* conf) {
    if (name == nullptr || conf == nullptr)
        return -1;
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return -1;
    ifreq request{};
    set_request_name(&request, name);
    if (ioctl(fd.get(), SIOCGIFMTU, &request) == 0)
        conf->mtu = request.ifr_mtu;
    else
        perror("[SIOCGIFMTU] ioctl");
    if (ioctl(fd.get(), SIOCGIFFLAGS, &request) == 0) {
        conf->up = (request.ifr_flags & IFF_UP) ? 1 : 0;
    } else {
        perror("[SIOCGIFFLAGS] ioctl");
        std::memset(&request, 0, sizeof request);  // the later queries name no interface
    }
    // The table drives the four address queries on the same request, in this order.
    const struct {
        unsigned long query;
        const char* failure;
        char* text;
    } addresses[] = {
        {SIOCGIFADDR, "[SIOCGIFADDR] ioctl", conf->ip},
        {SIOCGIFHWADDR, "[SIOCGIFHWADDR] ioctl", conf->mac},
        {SIOCGIFNETMASK, "[SIOCGIFNETMASK] ioctl", conf->netmask},
        {SIOCGIFBRDADDR, "[SIOCGIFBRDADDR] ioctl", conf->broadcast},
    };
    for (const auto& address : addresses) {
        if (ioctl(fd.get(), address.query, &request) != 0) {
            perror(address.failure);
        } else if (address.query == SIOCGIFHWADDR) {
            // This MAC is written in lower case, while read_mac, used by get_mac_addr, writes
            // upper case.
            write_mac(request.ifr_hwaddr, "%2.2x:%2.2x:%2.2x:%2.2x:%2.2x:%2.2x", address.text,
                      sizeof conf->mac);
        } else {
            write_address(request.ifr_addr, address.text, sizeof conf->ip);
        }
    }
    // The gateway keeps its earlier contents when the route file cannot be read or the interface
    // has no default route.
    std::string routes;
    if (read_proc_text(kRoutePath, &routes))
        netif_detail::default_gateway_in(routes, name, conf->gateway, sizeof conf->gateway);
    else
        perror("fopen");
    return 0;
}

// Writes eth0's address into first and eth1's into second, each kMacTextSize bytes. A null pointer
// skips that interface. Any failure, including a socket that cannot be opened, writes the fixed
// text of that index, so the result is always 0.
int get_mac_addr(char* first, char* second) {
    UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    char* texts[2] = {first, second};
    const char* names[2] = {"eth0", "eth1"};
    for (int i = 0; i < 2; ++i) {
        if (texts[i] == nullptr)
            continue;
        if (!fd.valid() || !read_mac(fd.get(), names[i], texts[i], kMacTextSize))
            std::snprintf(texts[i], kMacTextSize, "%s", kFallbackMac[i]);
    }
    return 0;
}

int if_get_mac_addr(char* first, char* second) {
    return get_mac_addr(first, second);
}

int if_get_netinfo(const char* name, if_netinfo* info) {
    if (!is_interface_name(name) || info == nullptr)
        return -1;
    UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) {
        perror("create socket error");
        return -1;
    }
    ifreq request{};
    set_request_name(&request, name);
    if (ioctl(fd.get(), SIOCGIFFLAGS, &request) != 0)
        return -1;
    // running is written before the ethtool query, so it is set even when the function later
    // returns -1.
    info->running = (request.ifr_flags & IFF_RUNNING) ? 1 : 0;
    ethtool_cmd settings{};
    settings.cmd = ETHTOOL_GSET;
    set_request_name(&request, name);
    request.ifr_data = reinterpret_cast<char*>(&settings);
    if (ioctl(fd.get(), SIOCETHTOOL, &request) != 0) {
        int reason = errno;
        perror("[SIOCETHTOOL] ioctl");
        // The socket is closed before errno is restored, because close may itself change errno.
        fd.reset();
        errno = reason;  // the caller may tell a driver without link settings by it
        return -1;
    }
    // The speed in Mb/s comes in two 16-bit halves. Example: speed_hi 0 and speed 1000 give 1000;
    // speed_hi 1 and speed 34464 give 65536 + 34464 = 100000.
    info->speed = static_cast<int32_t>(settings.speed_hi * 65536u + settings.speed);
    info->duplex = settings.duplex;
    return 0;
}

int if_get_netcount() {
    std::string text;
    // An unreadable /proc/net/dev counts as no interfaces rather than as an error.
    if (!read_proc_text(kDevPath, &text)) {
        std::fprintf(stderr, "Open /proc/net/dev failed!errno:%d\n", errno);
        return 0;
    }
    return netif_detail::interface_count_in(text);
}

// Only the low byte of up decides. On success the result is the length of the matching "ifconfig
// <name> up|down" text; for example, "ifconfig eth0 up" gives 16. Any failure gives -1.
int if_set_network(const char* name, int up) {
    if (name == nullptr)
        return -1;
    const char* state = (up & 0xff) != 0 ? "up" : "down";
    if (!is_interface_name(name))
        return -1;
    UniqueFd fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq request{};
    set_request_name(&request, name);
    if (!fd.valid() || ioctl(fd.get(), SIOCGIFFLAGS, &request) != 0)
        return -1;
    // The current flags were read first, so only IFF_UP changes and every other flag is written
    // back as it was.
    if (state[0] == 'u')
        request.ifr_flags |= IFF_UP;
    else
        request.ifr_flags &= ~IFF_UP;
    if (ioctl(fd.get(), SIOCSIFFLAGS, &request) != 0) {
        perror("[SIOCSIFFLAGS] ioctl");
        return -1;
    }
    return std::snprintf(nullptr, 0, "ifconfig %s %s", name, state);
}

namespace {

// The samples of this request's rate readings: a request starts without any, as a new process.
netif_detail::RateTable g_rate_samples;

// Assigning a fresh table empties every slot, so no sample outlives the request that took it.
void forget_rate_samples() {
    g_rate_samples = {};
}
NVR_RESET_AFTER_REQUEST(forget_rate_samples);

}  // namespace

// Returns 0 with both rates 0 on the first reading of an interface in a request. Returns -1 when
// the name is invalid, the file cannot be read, the interface is absent, or the table is full.
int if_get_speed(const char* name, uint64_t* receive_rate, uint64_t* transmit_rate) {
    netif_detail::RateTable& table = g_rate_samples;
    if (!is_interface_name(name) || receive_rate == nullptr || transmit_rate == nullptr)
        return -1;
    std::string text;
    if (!read_proc_text(kDevPath, &text)) {
        perror("read error");
        return -1;
    }
    uint64_t received = 0, transmitted = 0;
    if (!netif_detail::counters_in(text, name, &received, &transmitted))
        return -1;
    return table.sample(name, received, transmitted, now_us(), receive_rate, transmit_rate) ? 0
                                                                                            : -1;
}

namespace {

#pragma pack(push, 1)
// An Ethernet header followed by the ARP body for IPv4 over Ethernet. It is packed so that its 42
// bytes match the wire; multi-byte fields hold network byte order.
struct ArpFrame {
    unsigned char destination[6];
    unsigned char source[6];
    uint16_t ether_type;
    uint16_t hardware_type;
    uint16_t protocol_type;
    uint8_t hardware_size;
    uint8_t protocol_size;
    uint16_t operation;
    unsigned char sender_mac[6];
    unsigned char sender_ip[4];
    unsigned char target_mac[6];
    unsigned char target_ip[4];
};
#pragma pack(pop)
static_assert(sizeof(ArpFrame) == 42);

constexpr uint16_t kArpType = 0x0806;
constexpr int kArpWaitMs = 2000;

struct ProbeSource {
    in_addr address{};
    unsigned char mac[6]{};
};

// The interface's own address and hardware address; false when one of them (or its index)
// cannot be read.
bool read_probe_source(const char* name, ProbeSource* source) {
    // A raw socket is tried first and a datagram socket when that fails; either serves the ioctl
    // queries below.
    UniqueFd fd(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW));
    if (!fd.valid())
        fd.reset(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return false;
    ifreq request{};
    set_request_name(&request, name);
    if (ioctl(fd.get(), SIOCGIFADDR, &request) != 0)
        return false;
    sockaddr_in own{};
    std::memcpy(&own, &request.ifr_addr, sizeof own);
    source->address = own.sin_addr;
    set_request_name(&request, name);
    if (ioctl(fd.get(), SIOCGIFINDEX, &request) != 0)
        return false;
    set_request_name(&request, name);
    if (ioctl(fd.get(), SIOCGIFHWADDR, &request) != 0)
        return false;
    std::memcpy(source->mac, request.ifr_hwaddr.sa_data, sizeof source->mac);
    return true;
}

// A broadcast ARP request (operation 1) asking for target from our own addresses. target_mac stays
// zero from the value-initialised frame.
ArpFrame arp_request(const ProbeSource& source, in_addr target) {
    ArpFrame frame{};
    std::memset(frame.destination, 0xff, sizeof frame.destination);
    std::memcpy(frame.source, source.mac, sizeof frame.source);
    frame.ether_type = htons(kArpType);
    frame.hardware_type = htons(1);
    frame.protocol_type = htons(0x0800);
    frame.hardware_size = 6;
    frame.protocol_size = 4;
    frame.operation = htons(1);
    std::memcpy(frame.sender_mac, source.mac, sizeof frame.sender_mac);
    std::memcpy(frame.sender_ip, &source.address, sizeof frame.sender_ip);
    std::memcpy(frame.target_ip, &target, sizeof frame.target_ip);
    return frame;
}

// An ARP reply to us from the probed address. Ethernet pads short frames, so a reply may be
// longer than the 42 bytes of its contents.
bool is_answer(const unsigned char* bytes, ssize_t size, const ProbeSource& source,
               in_addr target) {
    if (size < static_cast<ssize_t>(sizeof(ArpFrame)))
        return false;
    ArpFrame frame;
    std::memcpy(&frame, bytes, sizeof frame);
    // Operation 2 is a reply. It must be addressed to our MAC and come from the probed address;
    // any other frame is skipped by the wait loop.
    return frame.ether_type == htons(kArpType) && frame.operation == htons(2) &&
           std::memcmp(frame.target_mac, source.mac, sizeof source.mac) == 0 &&
           std::memcmp(frame.sender_ip, &target, sizeof frame.sender_ip) == 0;
}

// 1 when the answer came, 0 after kArpWaitMs of silence; a failed wait or receive counts as
// in use (1), as the probe cannot tell.
int wait_for_answer(int fd, const ProbeSource& source, in_addr target) {
    // The deadline is fixed once, so frames that are not the answer shorten the remaining wait
    // instead of restarting it; EINTR retries with the time left.
    const int64_t deadline = monotonic_ms() + kArpWaitMs;
    while (true) {
        int64_t left = deadline - monotonic_ms();
        if (left <= 0)
            return 0;
        pollfd watched{fd, POLLIN, 0};
        int ready = poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return 1;
        if (ready == 0)
            return 0;
        // recv truncates a longer frame to this buffer, which is_answer tolerates because it reads
        // only the first 42 bytes.
        unsigned char frame[1600];
        ssize_t got = recv(fd, frame, sizeof frame, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return 1;
        if (is_answer(frame, got, source, target))
            return 1;
    }
}

}  // namespace

// Returns 1 when the address is in use: it is our own, an ARP reply came, or the send or the wait
// failed. Returns 0 when nothing answered within kArpWaitMs. Returns -1 for an invalid name or
// address, or a socket that cannot be set up.
int if_ip_check(const char* name, const char* address) {
    if (!is_interface_name(name) || address == nullptr)
        return -1;
    in_addr target{};
    if (inet_pton(AF_INET, address, &target) != 1)
        return -1;
    ProbeSource source;
    if (!read_probe_source(name, &source))
        return -1;
    if (source.address.s_addr == target.s_addr)
        return 1;
    // The protocol is the ARP ether type in network order, so only ARP frames reach this socket.
    UniqueFd fd(socket(AF_INET, SOCK_PACKET | SOCK_CLOEXEC, htons(kArpType)));
    int broadcast = 1;
    if (!fd.valid() ||
        setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof broadcast) != 0)
        return -1;
    // A SOCK_PACKET socket names its interface in the address's data.
    sockaddr device{};
    device.sa_family = AF_INET;
    std::snprintf(device.sa_data, sizeof device.sa_data, "%s", name);
    if (bind(fd.get(), &device, sizeof device) != 0)
        return -1;
    ArpFrame request = arp_request(source, target);
    if (sendto(fd.get(), &request, sizeof request, 0, &device, sizeof device) !=
        static_cast<ssize_t>(sizeof request))
        return 1;
    return wait_for_answer(fd.get(), source, target);
}

int qv_strcmp_two_ip_same_net(const char* address1, const char* mask1, const char* address2,
                              const char* mask2) {
    if (address1 == nullptr || mask1 == nullptr || address2 == nullptr || mask2 == nullptr)
        return -1;
    in_addr_t net1 = inet_addr(address1) & inet_addr(mask1);
    in_addr_t net2 = inet_addr(address2) & inet_addr(mask2);
    return net1 == net2 ? 0 : -1;
}
