// Every registered request id through the real dispatcher in this process, with any request
// text, against a daemon link that answers each awaited message with what the input says: no
// reply, a reply of a type the message declares (or another), with no payload, a payload shorter
// than one record, whole records, or far more than any record. A crash, a leak, a read past a
// reply or an overflow in any handler or reply callback stops the run.
//
// Input: the request id up to the first NUL byte (a text that is not a registered id picks one
// by its bytes), the request text up to the next NUL byte, then for each awaited message in
// turn: a byte choosing the reply's form, a byte choosing its type, a byte scaling its size, and
// the payload's bytes (the input's rest, repeated as needed; zeros when it is empty). The seeds
// (seeds/fuzz_dispatch) hold the request texts of the end-to-end tests, every id at least once.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/entry.h"
#include "frontend/webreq.h"
#include "modules/module_tables.h"
#include "tests/fuzz/fake_daemon_link.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Request texts longer than this are cut: the front end reads bodies of any length, but the
// handlers' work does not grow past their fixed fields.
constexpr std::size_t kLongestText = 16384;

std::vector<const RequestInfo*> registered_requests() {
    std::vector<const RequestInfo*> requests;
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) requests.push_back(&info);
    }
    return requests;
}

std::string text_up_to_nul(fuzz::Input& input, std::size_t longest) {
    std::string text;
    for (uint8_t c = input.byte(); c != 0; c = input.byte()) {
        if (text.size() < longest)
            text.push_back(static_cast<char>(c));
    }
    return text;
}

// The registered request of that id, else the one its bytes pick.
const RequestInfo& request_named(const std::vector<const RequestInfo*>& requests,
                                 const std::string& id) {
    std::size_t pick = 0;
    for (const RequestInfo* request : requests) {
        if (id == request->id)
            return *request;
    }
    for (char c : id) pick = pick * 31 + static_cast<uint8_t>(c);
    return *requests[pick % requests.size()];
}

void start_once() {
    static bool started = false;
    if (started)
        return;
    started = true;
    fuzz::make_device_root();
    // A signed-in browser's request, as the entry function captures it.
    setenv("REQUEST_METHOD", "POST", 1);
    setenv("REMOTE_ADDR", "192.0.2.7", 1);
    setenv("HTTP_HOST", "192.0.2.1", 1);
    setenv("HTTP_COOKIE", "lang=en; userName=admin", 1);
    cgi_capture_environment(environ, stdin, stdout);
    // Answers go to standard output: nobody reads them here.
    int null_output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    fuzz::require(null_output >= 0 && dup2(null_output, STDOUT_FILENO) == STDOUT_FILENO,
                  "standard output to /dev/null");
    close(null_output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    static const std::vector<const RequestInfo*> requests = registered_requests();
    fuzz::require(!requests.empty(), "registered requests");
    fuzz::Input input(data, size);
    const std::string named = text_up_to_nul(input, kLongestText);
    const RequestInfo& request = request_named(requests, named);
    const std::string text = text_up_to_nul(input, kLongestText);
    fuzz::FakeDaemonLink::plan(input.rest());

    std::vector<char> writable(text.begin(), text.end());
    writable.push_back('\0');
    DispatchWebReq(request.id, writable.data());
    std::fflush(stdout);
    fuzz::FakeDaemonLink::finish();
    return 0;
}
