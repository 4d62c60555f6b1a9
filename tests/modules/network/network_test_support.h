// Shared pieces of the network page tests: requests run in a network namespace of their own (so
// that answers showing interfaces never show this machine's), uploads, files of the device root.
#pragma once

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/host.h"
#include "tests/modules/support/module_test.h"

namespace modtest {

// The unshare program (the harness starts programs by path).
inline std::string unshare_path() {
    for (const char* path : {"/usr/bin/unshare", "/bin/unshare"}) {
        if (access(path, X_OK) == 0)
            return path;
    }
    return "unshare";
}

// True when this machine lets a process make a user and network namespace ("unshare -rn").
inline bool namespaces_allowed() {
    static const bool allowed = [] {
        std::string unshare = unshare_path();
        const char* const argv[] = {unshare.c_str(), "-rn", "true", nullptr};
        return run_program(argv) == 0;
    }();
    return allowed;
}

// The request run by nvr.cgi inside a new network namespace: only "lo", no "eth0" or "eth1" (the
// MAC addresses are the fixed fallbacks), no PPPoE or IPv6 address.
inline CgiRequest in_empty_namespace(CgiRequest request) {
    request.executable = unshare_path();
    request.arguments = {"-rn"};
    for (const std::string& word : nvr::test::launch_command(nvr::test::built_cgi_path()))
        request.arguments.push_back(word);
    return request;
}

#define SKIP_WITHOUT_NAMESPACES()                                                            \
    if (!namespaces_allowed())                                                               \
    GTEST_SKIP() << "network namespaces are refused here: answers that show interfaces are " \
                    "not tested"

// The fixed-width text of a message payload.
inline std::string payload_text(const DaemonMessage& message) {
    return std::string(message.payload.begin(), message.payload.end());
}

}  // namespace modtest
