// The harness's own FastCGI server side: persistent nvr.cgi processes, one per device root and
// process environment (more only while requests run at the same time), each listening on a Unix
// socket of its own, started when a request first needs one, ended (SIGUSR1) when the test ends.
// Used through run_persistent() of cgi_harness.h.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/cgi_harness.h"
#include "tests/harness/fastcgi_client.h"

namespace nvr::test::persistent {

// What a persistent process is started with: its device root, its whole environment
// ("NAME=value", NVR_ROOT among them) and its command line. Requests with equal launches share
// processes.
struct Launch {
    std::string root;
    std::vector<std::string> environment;
    std::vector<std::string> command;
};

// Sends one request through an idle process of the launch (started when there is none) and
// waits for its answer (bounded: a process that does not answer in time is killed and a failure
// added). A process that closes the connection without ending the request is reaped: its exit
// status or signal is the result's, and the next request starts a new process.
// result.pid is set to the request's sender id (see cgi_harness.h).
CgiResult run(const Launch& launch, const fastcgi::Params& params, const std::string& body,
              uint32_t sender);

// Ends every process of the root (SIGUSR1, bounded wait, SIGKILL after) and adds a test failure
// for each that does not exit with status 0 or whose standard error holds a sanitizer report.
// True when all ended cleanly.
bool stop_all(const std::string& root);

// The processes of the root that have ended, in the order they ended.
std::vector<EndedProcess> ended(const std::string& root);

}  // namespace nvr::test::persistent
