// Addresses of the recorder's interfaces and routes, as the kernel of the namespace the process
// runs in reports them. Functions return 0 when they found what was asked, else -1.
#pragma once

constexpr int kIpv6AddressSize = 64;  // buffers of IPv6 address and gateway texts
constexpr int kIpv6PrefixSize = 16;   // the prefix length as a decimal text

// The interface's IPv4 address as a dotted text, cut to size - 1 characters.
int net_get_ifaddr(const char* name, char* address, int size);
// The interface's first global IPv6 address and its prefix length ("64"). With `dynamic` 1 only
// an address the kernel configured itself (from a router or a DHCPv6 lease) counts; with 0 any
// global address. address: kIpv6AddressSize bytes, prefix: kIpv6PrefixSize bytes.
int net_get_ipv6_ifaddr(int dynamic, const char* name, char* address, char* prefix);
// The gateway of the interface's IPv6 default route into kIpv6AddressSize bytes: with `learned`
// 0 a route set by hand, with 1 one learned from router advertisements.
int net_get_ipv6_gateway2(int learned, const char* name, char* gateway);
