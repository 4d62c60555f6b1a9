/*
 * Tells whether a TCP port has a listener by scanning the kernel's IPv4 and IPv6 socket tables; a
 * table that cannot be read counts as having no listener.
 */
#include "platform/qvnet/port_use.h"

#include <string>

#include "platform/qvnet/proc_text.h"

namespace {

constexpr uint64_t kListenState = 0x0A;

// Lines of "/proc/net/tcp" and "/proc/net/tcp6" after the header: slot, local address and port
// ("0100007F:1F90"), remote address and port, state.
bool listens_in(const char* path, int port) {
    std::string text;
    if (!qvnet::read_proc_text(path, &text))
        return false;
    std::string_view rest = text, line;
    // The first line is the column header and is discarded.
    qvnet::next_line(&rest, &line);
    while (qvnet::next_line(&rest, &line)) {
        qvnet::next_word(&line);
        std::string_view local = qvnet::next_word(&line);
        qvnet::next_word(&line);
        uint64_t state = 0, local_port = 0;
        // rfind takes the port after the last colon, which also works for IPv6 addresses; the port
        // is hexadecimal, so 1F90 is 8080.
        std::size_t colon = local.rfind(':');
        if (colon == std::string_view::npos ||
            !qvnet::parse_unsigned(local.substr(colon + 1), 16, &local_port) ||
            !qvnet::parse_unsigned(qvnet::next_word(&line), 16, &state))
            continue;
        if (state == kListenState && local_port == static_cast<uint64_t>(port))
            return true;
    }
    return false;
}

}  // namespace

int is_port_use(int port) {
    if (port < 1 || port > 65535)
        return 0;
    return listens_in("/proc/net/tcp", port) || listens_in("/proc/net/tcp6", port) ? 1 : 0;
}
