// Interface utilities and the network library: the kernel texts they read (from fixtures), the
// rate samples, and the real calls inside network namespaces the test makes itself (never this
// machine's own interfaces): "eth0" 192.0.2.1/24 paired with a peer 192.0.2.2/24 in a second
// namespace.
#include "core/netif.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"
#include "core/unique_fd.h"
#include "platform/qvnet/net_addr.h"
#include "platform/qvnet/port_use.h"
#include "tests/core/core_test_support.h"

namespace {

using netif_detail::RateTable;

// ---- Kernel texts ----------------------------------------------------------------------------

const char kDevText[] =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs "
    "drop fifo colls carrier compressed\n"
    "    lo:    2776      30    0    0    0     0          0         0     2776      30    0 "
    "   0    0     0       0          0\n"
    " veth1: 9999999 1 0 0 0 0 0 0 8888888 1 0 0 0 0 0 0\n"
    "  eth1: 123456 10 0 0 0 0 0 0 654321 20 0 0 0 0 0 0\n"
    "  eth0:18446744073709551000 1 0 0 0 0 0 0 4294967396 2 0 0 0 0 0 0\n"
    "  eth2: 5 6 7\n";

// Each case checks the found flag and both counters together. "eth1" must not match the "veth1"
// line listed above it, and "eth" must not match any longer name it begins. "eth2" has only three
// fields, so it is reported as absent. For a miss the test expects both outputs to read 0, as they
// were set before the call.
TEST(InterfaceCounters, ReadTheLineOfExactlyThatName) {
    struct Case {
        const char* name;
        bool found;
        uint64_t received, transmitted;
    } cases[] = {
        {"eth1", true, 123456, 654321},  // not the counters of "veth1", listed first
        {"veth1", true, 9999999, 8888888},
        {"eth0", true, 18446744073709551000u, 4294967396u},  // 64-bit counters, no space
        {"eth2", false, 0, 0},                               // a short line
        {"eth", false, 0, 0},
        {"wlan0", false, 0, 0},
    };
    // The counters are reset to 0 for each case, so a value left over from an earlier case cannot
    // pass a later one.
    for (const Case& c : cases) {
        uint64_t received = 0, transmitted = 0;
        EXPECT_EQ(netif_detail::counters_in(kDevText, c.name, &received, &transmitted), c.found)
            << c.name;
        EXPECT_EQ(received, c.received) << c.name;
        EXPECT_EQ(transmitted, c.transmitted) << c.name;
    }
}

// In kDevText the two header lines and "lo" are not counted, leaving veth1, eth1, eth0 and eth2:
// 4. The short "eth2" line still counts as an interface here, although counters_in rejects it.
TEST(InterfaceCounters, CountLeavesOutTheHeadersAndLoopback) {
    EXPECT_EQ(netif_detail::interface_count_in(kDevText), 4);
    // The first two lines are taken as headers whatever they say, so only eth0 and eth1 remain: 2.
    EXPECT_EQ(netif_detail::interface_count_in("h1\nh2\n  lo: 1 2\n  eth0: 1 2 3\n  eth1: 4 5 6\n"),
              2);
    // A text holding only part of the header, or nothing at all, gives 0 rather than a negative
    // count.
    EXPECT_EQ(netif_detail::interface_count_in("h1\n"), 0);
    EXPECT_EQ(netif_detail::interface_count_in(""), 0);
}

// The fields are in the route table's hex form, with the address bytes in reverse order. For
// example, "FE0200C0" read from the last byte pair gives C0.02.00.FE, which is 192.0.2.254. Flags
// 0003 marks a route that is up and goes through a gateway. Destination 00000000 is a default
// route.
TEST(DefaultGateway, TheFirstDefaultRouteOfTheInterface) {
    const char routes[] =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n"
        "eth1\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n"
        "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\n"
        "eth0\t00000000\tFE0200C0\t0003\t0\t0\t0\t00000000\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\n";
    char gateway[24] = "";
    ASSERT_TRUE(netif_detail::default_gateway_in(routes, "eth0", gateway, sizeof gateway));
    EXPECT_STREQ(gateway, "192.0.2.254");
    ASSERT_TRUE(netif_detail::default_gateway_in(routes, "eth1", gateway, sizeof gateway));
    EXPECT_STREQ(gateway, "192.168.1.1");
    // An interface with no default route in the table gives false, as does an empty table.
    EXPECT_FALSE(netif_detail::default_gateway_in(routes, "eth2", gateway, sizeof gateway));
    EXPECT_FALSE(netif_detail::default_gateway_in("", "eth0", gateway, sizeof gateway));
}

// ---- Rates -------------------------------------------------------------------------------------

struct RateStep {
    // The name passed to RateTable::sample. Each step reuses one table, so a step's result depends
    // on the steps before it.
    const char* name;
    uint64_t received, transmitted;
    // The time of the sample in microseconds. Rates come out per second, so a step that is
    // 1'000'000 µs after the last gives the plain counter difference.
    int64_t now_us;
    // The return value the step expects from sample. When it is false, both rates are expected to
    // be written as 0.
    bool kept;
    uint64_t receive_rate, transmit_rate;
};

// Traced: 2000 received bytes in 0.5 s gives 4000/s, and 1000 transmitted gives 2000/s. A counter
// that goes down gives 0 for that direction only. A gap of exactly 10 s counts as a fresh first
// sample. Only five names are held, counting eth0, the 15-character name, big, eth1 and eth2. The
// rejected 16-character name takes no slot. The "big" receive rate is split as quotient and
// remainder so that bytes × 1'000'000 never has to fit in 64 bits. For transmit, 2^31 × 10^6 /
// 9'999'999 = 214748386.
TEST(InterfaceRates, FromTheSamplesOfEachInterface) {
    const RateStep steps[] = {
        {"eth0", 1000, 5000, 1'000'000, true, 0, 0},           // first sample
        {"eth0", 3000, 6000, 1'500'000, true, 4000, 2000},     // half a second later
        {"eth0", 3000, 6000, 1'500'000, true, 0, 0},           // no time passed
        {"eth0", 2000, 7000, 2'500'000, true, 0, 1000},        // received went backwards
        {"eth0", 9000, 9000, 12'500'000, true, 0, 0},          // 10 s: sample restarts
        {"eth0", 10000, 10000, 13'500'000, true, 1000, 1000},  // from the restarted sample
        {"a-very-long15ch", 1, 1, 0, true, 0, 0},              // 15 characters: a name
        {"a-very-long15ch", 101, 201, 1'000'000, true, 100, 200},
        {"a-name-of-16-chr", 1, 1, 0, false, 0, 0},  // no interface is named so long
        // 64-bit counters: no product overflows
        {"big", 0, 0, 0, true, 0, 0},
        {"big", 0xFFFF'FFFF'FFFF'0000u, 1u << 31, 9'999'999, true,
         0xFFFF'FFFF'FFFF'0000u / 9'999'999 * 1'000'000 +
             0xFFFF'FFFF'FFFF'0000u % 9'999'999 * 1'000'000 / 9'999'999,
         214748386},
        {"eth1", 1, 1, 0, true, 0, 0},
        {"eth2", 1, 1, 0, true, 0, 0},   // fifth slot
        {"eth3", 1, 1, 0, false, 0, 0},  // no slot left
        {"", 1, 1, 0, false, 0, 0},
    };
    // One table for all steps, because restarts and slot limits only show up across calls.
    RateTable table;
    for (const RateStep& step : steps) {
        // 99 is never a correct rate, so the test catches a call that leaves an output unwritten.
        uint64_t receive_rate = 99, transmit_rate = 99;
        EXPECT_EQ(table.sample(step.name, step.received, step.transmitted, step.now_us,
                               &receive_rate, &transmit_rate),
                  step.kept)
            << step.name << " at " << step.now_us;
        EXPECT_EQ(receive_rate, step.receive_rate) << step.name << " at " << step.now_us;
        EXPECT_EQ(transmit_rate, step.transmit_rate) << step.name << " at " << step.now_us;
    }
}

// Both addresses are masked before they are compared. The function returns 0 for the same network
// and -1 for different networks or a null address.
TEST(SameNet, MasksBothAddresses) {
    EXPECT_EQ(qv_strcmp_two_ip_same_net("192.168.1.10", "255.255.255.0", "192.168.1.200",
                                        "255.255.255.0"),
              0);
    EXPECT_EQ(
        qv_strcmp_two_ip_same_net("192.168.1.10", "255.255.255.0", "192.168.2.1", "255.255.255.0"),
        -1);
    EXPECT_EQ(qv_strcmp_two_ip_same_net("10.1.2.3", "255.0.0.0", "10.200.0.1", "255.0.0.0"), 0);
    EXPECT_EQ(qv_strcmp_two_ip_same_net(nullptr, "255.0.0.0", "10.0.0.1", "255.0.0.0"), -1);
}

// ---- Ports in use ------------------------------------------------------------------------------

// A TCP socket listening on 127.0.0.1 at the port (0: any free one); its port.
UniqueFd listen_on(int port, int* bound) {
    // If socket fails, bind on the invalid descriptor fails as well, so the function returns an
    // empty UniqueFd.
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 asks the kernel for any free port; getsockname below reads back which port it chose.
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname needs the buffer size passed in and out, and it reuses the address struct.
    socklen_t size = sizeof address;
    // On any failure, *bound is left unchanged and the caller sees an invalid descriptor.
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd.get(), 4) != 0 ||
        getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return UniqueFd();
    *bound = ntohs(address.sin_port);
    return fd;
}

// is_port_use gives 1 while the socket listens and 0 once it is closed.
TEST(PortUse, AListeningPortIsInUseUntilClosed) {
    int port = 0;
    UniqueFd held = listen_on(0, &port);
    ASSERT_TRUE(held.valid());
    EXPECT_EQ(is_port_use(port), 1);
    // reset closes the socket, so the port is free again when is_port_use checks it the second
    // time.
    held.reset();
    EXPECT_EQ(is_port_use(port), 0);
}

// 70000 and 4464 − 65536 both reduce to 4464 when taken modulo 65536. A check that cut the number
// down to 16 bits would find the held port and answer 1, so the expected 0 shows that out-of-range
// numbers are never looked up.
TEST(PortUse, NumbersThatNameNoPortAreNeverTested) {
    int port = 0;
    UniqueFd held = listen_on(4464, &port);  // 70000 - 65536
    if (!held.valid())
        GTEST_SKIP() << "port 4464 is taken on this machine";
    EXPECT_EQ(is_port_use(4464), 1);
    EXPECT_EQ(is_port_use(70000), 0);
    EXPECT_EQ(is_port_use(4464 - 65536), 0);
    // Port 0 is never reported as in use, even though binding to it means "any port".
    EXPECT_EQ(is_port_use(0), 0);
}

// ---- Network namespaces ------------------------------------------------------------------------

bool run(std::initializer_list<const char*> words) {
    // The argument vector must end with nullptr. The result is true only when run_program returns
    // 0.
    std::vector<const char*> argv(words);
    argv.push_back(nullptr);
    return run_program(argv.data()) == 0;
}

// close comes before the fail check, so a write that only fails when the stream is flushed, as a
// write to a /proc map file can, is still reported.
bool write_file(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    return !file.fail();
}

// The peer and the namespace maker use single bytes for signalling; the byte's value is not used.
void send_byte(int fd) {
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(fd, &byte, 1);
}

// False on end of file, which means every write end of the pipe has been closed, or on a read
// error.
bool receive_byte(int fd) {
    char byte;
    return read(fd, &byte, 1) == 1;
}

// The peer: a process in a network namespace of its own that configures the far end of the
// pair once it has been moved in, then lives until its go pipe closes.
pid_t start_peer(int ready, int go, std::initializer_list<int> others) {
    // The parent gets the peer's pid, or -1 if fork fails; only the forked child runs the rest.
    pid_t peer = fork();
    if (peer != 0)
        return peer;
    // If the peer held the go write end, its own read loop would never see end of file. If it held
    // the out write end, the parent's read of the results would wait for the peer as well.
    for (int fd : others) close(fd);  // the ends it must not hold open
    // A second network namespace, made inside the user namespace the caller already made, so the
    // peer has the rights to configure it.
    if (unshare(CLONE_NEWNET) != 0)
        _exit(1);
    // The first ready byte means the peer has its own namespace, so the other end of the pair can
    // now be moved there by the peer's pid.
    send_byte(ready);
    // The go byte arrives only after the pair exists, so the peer's "eth0" is there to configure.
    if (!receive_byte(go))
        _exit(1);
    // The peer's end is also named "eth0", but in its own namespace, so the name does not clash
    // with the caller's.
    bool configured = run({"ip", "link", "set", "lo", "up"}) &&
                      run({"ip", "addr", "add", "192.0.2.2/24", "dev", "eth0"}) &&
                      run({"ip", "link", "set", "eth0", "up"});
    // A second ready byte is sent only on success.
    if (configured)
        send_byte(ready);
    // The peer stays alive, and so does its namespace, until every holder of the go write end has
    // closed it.
    while (receive_byte(go)) {
    }
    // _exit so the forked copy of the test process runs no exit handlers or static destructors.
    _exit(0);
}

// Makes the namespaces (in the calling child process); "" when done, else what failed.
std::string make_namespaces(int out, pid_t* peer, int* go) {
    // These are read before unshare, because inside a new, not yet mapped user namespace they
    // would read as the overflow ids.
    uid_t uid = getuid();
    gid_t gid = getgid();
    // Root needs no user namespace (and an emulated process, which runs threads of the
    // emulator, may not make one).
    bool as_root = geteuid() == 0;
    // The new network namespace is what keeps every interface call in this test away from the
    // host's interfaces.
    if (unshare(as_root ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    // "deny" must be written to setgroups before an unprivileged process may write gid_map. Each
    // map gives root inside the namespace to the caller's own id outside it, one id wide.
    if (!as_root && (!write_file("/proc/self/setgroups", "deny") ||
                     !write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                     !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
        return "cannot map the user";
    // ready carries bytes from the peer to here; closing the write end of go_pipe tells the peer
    // to stop.
    int ready[2], go_pipe[2];
    if (pipe(ready) != 0 || pipe(go_pipe) != 0)
        return "pipe";
    *peer = start_peer(ready[1], go_pipe[0], {out, ready[0], go_pipe[1]});
    *go = go_pipe[1];
    // Closing the ends the peer uses means a peer that dies shows up as end of file here, instead
    // of a wait on an end this process still holds.
    close(ready[1]);
    close(go_pipe[0]);
    // The first byte: the peer has unshared and its pid can be used as a netns target.
    if (*peer < 0 || !receive_byte(ready[0]))
        return "the peer namespace";
    // ip accepts a pid after "netns" and uses that process's network namespace.
    std::string peer_id = std::to_string(*peer);
    bool linked = run({"ip", "link", "add", "eth0", "type", "veth", "peer", "name", "eth0", "netns",
                       peer_id.c_str()}) &&
                  run({"ip", "link", "set", "eth0", "address", "02:00:00:00:00:aa"}) &&
                  run({"ip", "addr", "add", "192.0.2.1/24", "brd", "+", "dev", "eth0"}) &&
                  run({"ip", "link", "set", "lo", "up"}) &&
                  run({"ip", "link", "set", "eth0", "up"}) &&
                  run({"ip", "route", "add", "default", "via", "192.0.2.254", "dev", "eth0"});
    if (!linked)
        return "ip could not make the pair (is iproute2 installed?)";
    // Tells the peer its end has arrived and can be configured.
    send_byte(*go);
    if (!receive_byte(ready[0]))
        return "the peer could not configure its end";
    return "";
}

// What the body returns when run in the namespaces, or nullopt with the reason they could not be
// made (the test is then skipped).
std::optional<std::string> in_namespaces(const std::function<std::string()>& body,
                                         std::string* why) {
    // The child reports on this pipe, since it must run as a separate process to unshare without
    // changing the test process.
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    pid_t child = fork();
    // Only the child enters the namespaces; the parent just reads the report.
    if (child == 0) {
        close(out[0]);
        pid_t peer = -1;
        int go = -1;
        // An empty failure means both namespaces and the pair are ready.
        std::string failure = make_namespaces(out[1], &peer, &go);
        // The first line says how to read the rest: "OK" is followed by the body's text, "SKIP" by
        // the reason setup failed.
        std::string text = failure.empty() ? "OK\n" + body() : "SKIP\n" + failure;
        [[maybe_unused]] ssize_t ignored = write(out[1], text.data(), text.size());
        // Closing go lets the peer's loop end, so waitpid below returns.
        close(go);
        if (peer > 0)
            waitpid(peer, nullptr, 0);
        _exit(0);
    }
    // Without closing its own write end, the parent would never see end of file on out.
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, got);
    close(out[0]);
    waitpid(child, nullptr, 0);
    // The three-character "OK\n" prefix is removed so the body's text compares as is.
    if (text.starts_with("OK\n"))
        return text.substr(3);
    *why = text.starts_with("SKIP\n") ? text.substr(5) : "the namespace process failed";
    return std::nullopt;
}

// The macro declares `why` and the named result in the test's scope, so it can be used once per
// test. GTEST_SKIP returns from the test, so code after the macro may dereference the result.
#define RUN_IN_NAMESPACES(result, ...)                                    \
    std::string why;                                                      \
    std::optional<std::string> result = in_namespaces(__VA_ARGS__, &why); \
    if (!result)                                                          \
        GTEST_SKIP() << "network namespaces are refused here (" << why    \
                     << "): the "                                         \
                        "interface calls are not tested";

// Every part ends with a newline, so an empty field still shows as a line and a mismatch points to
// its field.
std::string lines(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) text += part + "\n";
    return text;
}

// Found, the call returns 0 and fills in every field set up by make_namespaces, with MTU 1500 for
// the veth. For the absent eth9 the test expects 0 as well, with ip left as the test wrote it and
// gateway empty. A null name gives -1.
TEST(NetworkNamespace, NetconfReportsTheInterfaceAndItsDefaultRoute) {
    RUN_IN_NAMESPACES(result, [] {
        if_netconf conf{};
        int found = if_get_netconf("eth0", &conf);
        if_netconf absent{};
        std::strcpy(absent.ip, "untouched");
        int missing = if_get_netconf("eth9", &absent);
        return lines({std::to_string(found), conf.ip, conf.mac, conf.gateway, conf.netmask,
                      conf.broadcast, std::to_string(conf.up), std::to_string(conf.mtu),
                      std::to_string(missing), absent.ip, absent.gateway,
                      std::to_string(if_get_netconf(nullptr, &conf))});
    });
    EXPECT_EQ(*result, lines({"0", "192.0.2.1", "02:00:00:00:00:aa", "192.0.2.254", "255.255.255.0",
                              "192.0.2.255", "1", "1500", "0", "untouched", "", "-1"}));
}

// The second interface does not exist in the namespace, so the second output gets the fixed text
// the test expects. eth0's MAC comes back in upper case. if_get_mac_addr with a null second output
// fills only the first.
TEST(NetworkNamespace, MacAddressesWithTheFallbackForAMissingInterface) {
    RUN_IN_NAMESPACES(result, [] {
        char first[kMacTextSize], second[kMacTextSize];
        int status = get_mac_addr(first, second);
        char again[kMacTextSize];
        if_get_mac_addr(again, nullptr);
        return lines({std::to_string(status), first, second, again});
    });
    EXPECT_EQ(*result, lines({"0", "02:00:00:00:00:AA", "02:1C:27:00:00:11", "02:00:00:00:00:AA"}));
}

// Only eth0 is counted here, because "lo" is not counted. Switching eth0 down and up again is read
// back through if_get_netconf. The test pins the returned values as given, and -1 for an absent or
// null name.
TEST(NetworkNamespace, CountAndSwitch) {
    RUN_IN_NAMESPACES(result, [] {
        int count = if_get_netcount();
        int down = if_set_network("eth0", 0x100);  // only the low byte counts: down
        if_netconf conf{};
        if_get_netconf("eth0", &conf);
        int was_up = conf.up;
        int up = if_set_network("eth0", 1);
        if_get_netconf("eth0", &conf);
        return lines({std::to_string(count), std::to_string(down), std::to_string(was_up),
                      std::to_string(up), std::to_string(conf.up),
                      std::to_string(if_set_network("eth9", 1)),
                      std::to_string(if_set_network(nullptr, 1))});
    });
    EXPECT_EQ(*result, lines({"1", "18", "0", "16", "1", "-1", "-1"}));
}

// Link state, speed and duplex come from one call; ENOSYS after a failure marks a platform where
// that call is not available.
TEST(NetworkNamespace, LinkState) {
    RUN_IN_NAMESPACES(result, [] {
        if_netinfo info{};
        int link = if_get_netinfo("eth0", &info);
        if (link != 0 && errno == ENOSYS)
            return std::string("unsupported");
        // The kernel marks a new link running a moment after it is up: wait for it (at most 5 s).
        for (int waited_ms = 0; link == 0 && info.running == 0 && waited_ms < 5000; ++waited_ms) {
            // 1 ms steps, so the loop runs at most 5000 times.
            usleep(1000);
            link = if_get_netinfo("eth0", &info);
        }
        return lines({std::to_string(link), std::to_string(info.running),
                      std::to_string(info.speed), std::to_string(info.duplex),
                      std::to_string(if_get_netinfo("eth9", &info))});
    });
    if (*result == "unsupported")
        GTEST_SKIP() << "the ethtool ioctl is not supported here (an emulator)";
    // veth links report 10 Gbit/s, full duplex.
    EXPECT_EQ(*result, lines({"0", "1", "10000", "1", "-1"}));
}

TEST(NetworkNamespace, ConflictProbeAnswersForTheOwnAndThePeersAddressOnly) {
    RUN_IN_NAMESPACES(result, [] {
        return lines({std::to_string(if_ip_check("eth0", "192.0.2.1")),
                      std::to_string(if_ip_check("eth0", "192.0.2.2")),
                      std::to_string(if_ip_check("eth0", "192.0.2.3")),  // silent for 2 s
                      std::to_string(if_ip_check("eth0", "192.0.2")),
                      std::to_string(if_ip_check("eth9", "192.0.2.2"))});
    });
    EXPECT_EQ(*result, lines({"1", "1", "0", "-1", "-1"}));
}

// The transmitted bytes of an interface as the kernel counts them (0 when unknown).
uint64_t transmitted_bytes(std::string_view name) {
    // This is read inside the namespace, so /proc/net/dev lists only "lo" and this eth0.
    std::ifstream file("/proc/net/dev");
    std::stringstream text;
    text << file.rdbuf();
    uint64_t received = 0, transmitted = 0;
    netif_detail::counters_in(text.str(), name, &received, &transmitted);
    return transmitted;
}

// Microseconds, the unit RateStep uses for now_us.
int64_t wall_clock_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The first call is a first sample, so it returns 0 with both rates 0. The second call is less
// than 10 s after the first, so it gives a real rate instead of restarting.
TEST(NetworkNamespace, RatesFromTheInterfaceCounters) {
    RUN_IN_NAMESPACES(result, [] {
        constexpr uint64_t kBytesSent = 20 * 1000;
        uint64_t received = 99, transmitted = 99;
        const int64_t started_us = wall_clock_us();
        int first = if_get_speed("eth0", &received, &transmitted);
        std::string first_rates = std::to_string(received) + " " + std::to_string(transmitted);
        const uint64_t counted_before = transmitted_bytes("eth0");
        // Some traffic to the peer.
        UniqueFd sender(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        // Port 9 on the peer; nothing needs to listen there for the bytes to be counted as
        // transmitted.
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(9);
        inet_pton(AF_INET, "192.0.2.2", &peer.sin_addr);
        char data[1000] = {};
        for (int i = 0; i < 20; ++i)
            sendto(sender.get(), data, sizeof data, 0, reinterpret_cast<sockaddr*>(&peer),
                   sizeof peer);
        // The datagrams leave once the peer's address is resolved: wait for the counter (at
        // most 5 s, well within the age a sample may have).
        for (int waited_ms = 0;
             transmitted_bytes("eth0") - counted_before < kBytesSent && waited_ms < 5000;
             ++waited_ms)
            usleep(1000);
        // The wait above has stopped either once the counter grew by at least 20000 bytes or after
        // 5 s.
        int second = if_get_speed("eth0", &received, &transmitted);
        // The rate is over the time between the samples, at most the time around them.
        const uint64_t around_us = static_cast<uint64_t>(wall_clock_us() - started_us);
        // The +1 absorbs a rate cut down by integer division. For example, with around_us =
        // 250000, it passes from transmitted = 79999 up.
        bool sent = (transmitted + 1) * around_us >= kBytesSent * 1'000'000;
        return lines({std::to_string(first), first_rates, std::to_string(second),
                      sent ? "sent" : "nothing sent",
                      std::to_string(if_get_speed("eth9", &received, &transmitted)),
                      std::to_string(if_get_speed("", &received, &transmitted))});
    });
    EXPECT_EQ(*result, lines({"0", "0 0", "0", "sent", "-1", "-1"}));
}

TEST(NetworkNamespace, AddressesAndGatewaysOfTheNetworkLibrary) {
    RUN_IN_NAMESPACES(result, [] {
        // nodad makes the address usable at once instead of tentative, so it can be read back
        // straight away.
        bool ipv6 =
            run({"ip", "-6", "addr", "add", "2001:db8::1/64", "dev", "eth0", "nodad"}) &&
            run({"ip", "-6", "route", "add", "default", "via", "2001:db8::fe", "dev", "eth0"});
        char ipv4[32] = "";
        int found = net_get_ifaddr("eth0", ipv4, sizeof ipv4);
        // The second half of ipv4 is used, so eth0's address in the first 16 bytes stays intact;
        // ppp0 does not exist, so the result is -1.
        int ppp = net_get_ifaddr("ppp0", ipv4 + 16, 16);
        if (!ipv6)
            return lines({std::to_string(found), ipv4, std::to_string(ppp), "no IPv6"});
        char address[kIpv6AddressSize] = "", prefix[kIpv6PrefixSize] = "";
        int any = net_get_ipv6_ifaddr(0, "eth0", address, prefix);
        char dynamic_address[kIpv6AddressSize] = "";
        // prefix + 8 keeps the "64" written by the call above. The address was set by hand, so
        // asking for one the kernel configured gives -1.
        int dynamic = net_get_ipv6_ifaddr(1, "eth0", dynamic_address, prefix + 8);
        char gateway[kIpv6AddressSize] = "", learned[kIpv6AddressSize] = "";
        int by_hand = net_get_ipv6_gateway2(0, "eth0", gateway);
        int from_router = net_get_ipv6_gateway2(1, "eth0", learned);
        return lines({std::to_string(found), ipv4, std::to_string(ppp), std::to_string(any),
                      address, prefix, std::to_string(dynamic), std::to_string(by_hand), gateway,
                      std::to_string(from_router),
                      std::to_string(net_get_ipv6_ifaddr(0, "lo", address, prefix))});
    });
    // Without IPv6 the IPv4 results are still checked before the test is skipped.
    if (result->find("no IPv6") != std::string::npos) {
        EXPECT_EQ(*result, lines({"0", "192.0.2.1", "-1", "no IPv6"}));
        GTEST_SKIP() << "IPv6 is off in the namespace";
    }
    // The address was set by hand: not one the kernel configured; "lo" has no global address.
    EXPECT_EQ(*result, lines({"0", "192.0.2.1", "-1", "0", "2001:db8::1", "64", "-1", "0",
                              "2001:db8::fe", "-1", "-1"}));
}

// ---- File helpers ------------------------------------------------------------------------------

namespace fs = std::filesystem;

void make_file(const std::string& path, const std::string& contents) {
    // Truncation means a file that already exists is replaced, not appended to.
    std::ofstream(path, std::ios::trunc) << contents;
}

// A file that cannot be opened gives an empty string.
std::string contents_of(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A symlink to a directory does not count as a directory. Empty and null paths give -1 from both
// calls.
TEST(FileHelpers, ExistenceOfFoldersAndFiles) {
    const std::string folder = test_root().device_path("/tmp/helpers");
    fs::create_directories(folder);
    make_file(folder + "/file", "x");
    fs::create_symlink(folder, folder + "/link");
    EXPECT_EQ(IsDirExisted(folder.c_str()), 0);
    EXPECT_EQ(IsDirExisted((folder + "/file").c_str()), -1);
    EXPECT_EQ(IsDirExisted((folder + "/link").c_str()), -1);  // a link is not followed
    EXPECT_EQ(IsDirExisted(""), -1);
    EXPECT_EQ(IsDirExisted(nullptr), -1);
    EXPECT_EQ(IsFileExisted((folder + "/file").c_str()), 0);
    EXPECT_EQ(IsFileExisted((folder + "/none").c_str()), -1);
    EXPECT_EQ(IsFileExisted(""), -1);
    EXPECT_EQ(IsFileExisted(nullptr), -1);
    fs::remove_all(folder);
}

// If the name reached a shell, the space would split it into "a" and more, and the bystander "a"
// would be touched. The $(id) and backquotes would run commands, and "marker" would be created in
// the working directory. Each check below looks for one of those effects.
TEST(FileHelpers, NamesWithShellCharactersAreOnlyNames) {
    const std::string folder = test_root().device_path("/tmp/shell names");
    fs::create_directories(folder);
    const std::string hostile = folder + "/a b;touch marker$(id)`id` \"q\".pem";
    const std::string moved = folder + "/moved";
    make_file(hostile, "certificate");
    make_file(folder + "/a", "bystander");
    EXPECT_EQ(RemoveFile(hostile.c_str(), moved.c_str()), 0);
    EXPECT_EQ(contents_of(moved), "certificate");
    EXPECT_FALSE(fs::exists(hostile));
    EXPECT_EQ(DeleteFile(moved.c_str()), 0);
    EXPECT_FALSE(fs::exists(moved));
    EXPECT_EQ(contents_of(folder + "/a"), "bystander");
    // Only the bystander may remain in the folder.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "a");
    EXPECT_FALSE(fs::exists("marker"));
    // Deleting twice, deleting a folder, moving a file that is gone and null paths each give -1.
    EXPECT_EQ(DeleteFile(moved.c_str()), -1);   // already gone
    EXPECT_EQ(DeleteFile(folder.c_str()), -1);  // never a folder
    EXPECT_EQ(RemoveFile(moved.c_str(), hostile.c_str()), -1);
    EXPECT_EQ(RemoveFile(nullptr, moved.c_str()), -1);
    EXPECT_EQ(DeleteFile(nullptr), -1);
    fs::remove_all(folder);
}

TEST(FileHelpers, AMoveToAnotherFileSystemCopiesAndRemovesTheSource) {
    // The pid makes the name unique to this process; a second file system is needed so that a
    // plain rename cannot do the move.
    const std::string source = "/dev/shm/nvr_move_test_" + std::to_string(getpid());
    const std::string target = test_root().device_path("/tmp/moved_across");
    make_file(source, "across");
    struct stat from {
    }, to{};
    if (stat(source.c_str(), &from) != 0 ||
        stat(test_root().device_path("/tmp").c_str(), &to) != 0 || from.st_dev == to.st_dev) {
        fs::remove(source);
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    // The copy must keep this mode, which the check below reads back.
    chmod(source.c_str(), 0640);
    EXPECT_EQ(RemoveFile(source.c_str(), target.c_str()), 0);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(contents_of(target), "across");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Nothing is left beside the target.
    for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("moved_across."));
    fs::remove(target);
}

TEST(FileHelpers, CopyReplacesTheTargetWhole) {
    const std::string source = test_root().device_path("/tmp/copy_source");
    const std::string target = test_root().device_path("/tmp/copy_target");
    make_file(source, "new contents");
    make_file(target, "old");
    // The target already exists and is longer than nothing, so a partial overwrite would leave old
    // bytes. Its mode must become the 0600 given.
    EXPECT_EQ(copy_file(source.c_str(), target.c_str(), 0600), 0);
    EXPECT_EQ(contents_of(target), "new contents");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A missing source or a directory as source gives -1 and leaves the target's contents as they
    // were.
    EXPECT_EQ(copy_file((source + ".missing").c_str(), target.c_str(), 0600), -1);
    EXPECT_EQ(copy_file(test_root().device_path("/tmp").c_str(), target.c_str(), 0600), -1);
    EXPECT_EQ(contents_of(target), "new contents");
    fs::remove(source);
    fs::remove(target);
}

}  // namespace
