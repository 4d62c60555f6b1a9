/*
 * Answers whether the machine has IPv6 by walking the interface address list for any entry of
 * family AF_INET6.
 */
#include "platform/qvnet/qvnet.h"

#include <ifaddrs.h>
#include <sys/socket.h>

#include <memory>

namespace {

// Deleter that hands the list back to freeifaddrs on either return.
struct InterfaceListFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

int net_is_haveipv6() {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0)
        return 0;
    std::unique_ptr<ifaddrs, InterfaceListFree> list(first);
    for (const ifaddrs* item = list.get(); item != nullptr; item = item->ifa_next) {
        if (item->ifa_addr != nullptr && item->ifa_addr->sa_family == AF_INET6)
            return 1;
    }
    return 0;
}
