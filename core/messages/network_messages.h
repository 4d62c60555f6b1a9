// Messages of the network settings: time and NTP.
#pragma once

#include "core/messages/message.h"

// Sets the recorder's clock and time zone from the stored time settings. The payload is the
// manual time in double quotes, or 32 zero bytes when NTP keeps the clock. The reply payload is
// not read.
struct set_time_msg {
    static constexpr MessageFacts kFacts{
        .type = 1701, .reply = 6701, .polls = kWait240s, .name = "set the clock"};
    char manual_time[32];
};
static_assert(sizeof(set_time_msg) == 32);

// Sent once the clock is set (from the 6701 reply).
struct time_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1711, .name = "clock changed", .no_payload = true};
};

using network_messages = MessageList<set_time_msg, time_changed_msg>;
