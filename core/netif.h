// Network interfaces as the kernel reports them: configuration, MAC addresses, link state,
// counters and rates, the address-conflict probe and the same-subnet test. Interface names are
// the kernel's ("eth0", "eth1", "bond0"); diagnostics go to standard error (perror), never to
// the answer on standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What if_get_netconf reads of one interface. Texts are NUL-terminated; what the kernel does not
// report stays as the caller left it.
struct if_netconf {
    char ip[24];       // dotted IPv4 address, at most 15 characters
    char mac[24];      // "%2.2x:" lower-case hexadecimal pairs
    char gateway[24];  // the interface's default route, "" when it has none
    char netmask[24];
    char broadcast[24];
    int32_t up;  // 1 when the interface is up
    int32_t mtu;
};
static_assert(sizeof(if_netconf) == 128);
static_assert(offsetof(if_netconf, mac) == 24);
static_assert(offsetof(if_netconf, gateway) == 48);
static_assert(offsetof(if_netconf, netmask) == 72);
static_assert(offsetof(if_netconf, broadcast) == 96);
static_assert(offsetof(if_netconf, up) == 120);
static_assert(offsetof(if_netconf, mtu) == 124);

struct if_netinfo {
    int32_t running;  // 1 when the link is running
    int32_t speed;    // Mbit/s
    int32_t duplex;   // as the driver reports it (1 full)
};
static_assert(sizeof(if_netinfo) == 12);

// A MAC text of the upper-case form "02:00:5E:10:00:01": 17 characters and the terminator.
constexpr std::size_t kMacTextSize = 18;

// Fills the record from the interface's ioctls and the routing table. -1 for a null argument or
// when no socket can be opened; otherwise 0, each query that fails leaving its fields alone.
int if_get_netconf(const char* name, if_netconf* conf);
// The hardware addresses of "eth0" and "eth1" into two buffers of kMacTextSize bytes; an
// interface that cannot be asked gets a fixed fallback address (the second is the first plus
// one). Returns 0.
int get_mac_addr(char* first, char* second);
int if_get_mac_addr(char* first, char* second);
// Running flag, speed and duplex of the interface. -1 when a query fails (errno says why).
int if_get_netinfo(const char* name, if_netinfo* info);
// Interfaces in "/proc/net/dev" other than "lo"; 0 when the file cannot be read.
int if_get_netcount();
// Brings the interface up (low byte of `up` not 0) or down. The length of the equivalent
// "ifconfig <name> up|down" command when done; -1 for a null name or a refused change.
int if_set_network(const char* name, int up);
// Received and transmitted bytes per second since the previous call for the same interface
// (both 0 on the first call, after 10 s or more, or when a counter went backwards). -1 for an
// unknown interface, a name that cannot be an interface name, or when all 5 slots are taken.
int if_get_speed(const char* name, uint64_t* receive_rate, uint64_t* transmit_rate);
// 1 when the IPv4 address is in use on the interface's network (it is the interface's own, or
// an ARP request for it was answered within 2 s), 0 when nothing answered, -1 on errors.
int if_ip_check(const char* name, const char* address);
// 0 when (address1 AND mask1) equals (address2 AND mask2), else -1 (dotted texts).
int qv_strcmp_two_ip_same_net(const char* address1, const char* mask1, const char* address2,
                              const char* mask2);

// The pieces above that read kernel texts and keep samples, for the tests.
namespace netif_detail {

// The received and transmitted byte counters of the interface in a "/proc/net/dev" text (the
// line whose name, before the colon, is exactly `name`). False when there is no such line or it
// has fewer than ten counters.
bool counters_in(std::string_view dev_text, std::string_view name, uint64_t* received,
                 uint64_t* transmitted);
// Interfaces listed in a "/proc/net/dev" text, its two header lines and "lo" left out.
int interface_count_in(std::string_view dev_text);
// The gateway of the interface's default route in a "/proc/net/route" text as a dotted text,
// or false.
bool default_gateway_in(std::string_view route_text, std::string_view name, char* gateway,
                        std::size_t size);

// The samples if_get_speed keeps between calls.
class RateTable {
  public:
    static constexpr int kSlots = 5;
    static constexpr int64_t kMaxSampleAgeUs = 10'000'000;

    // Rates since the interface's previous sample (0 when there is none, it is too old or a
    // counter went backwards), then keeps this sample. False when every slot is taken.
    bool sample(std::string_view name, uint64_t received, uint64_t transmitted, int64_t now_us,
                uint64_t* receive_rate, uint64_t* transmit_rate);

  private:
    struct Slot {
        char name[16] = "";
        uint64_t received = 0;
        uint64_t transmitted = 0;
        int64_t time_us = 0;
    };
    Slot slots_[kSlots];
};

}  // namespace netif_detail
