// The daemon link of the whole-dispatch fuzz target: the message-socket library's four calls,
// answering each message that awaits a reply as the fuzz input plans it, on a receive thread of
// its own as the real library does.
#pragma once

#include <string>

namespace fuzz {

class FakeDaemonLink {
  public:
    // The replies of the next request: read from these bytes, message by message.
    static void plan(std::string bytes);
    // Ends the request: waits for the replies still being delivered.
    static void finish();
};

}  // namespace fuzz
