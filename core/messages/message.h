// Daemon messages are declared once each, as the struct of their payload carrying the facts of
// the exchange:
//
//   // 1701 → 6701, waited 240 s: sets the recorder's clock.
//   struct set_time_msg {
//       static constexpr MessageFacts kFacts{.type = 1701, .reply = 6701, .polls = kWait240s,
//                                            .name = "set time"};
//       char manual_time[32];
//   };
//   static_assert(sizeof(set_time_msg) == 32);
//
// and listed in its area's MessageList (core/messages/<area>_messages.h). From that one
// declaration come the payload the module sends (ModuleLink::tell / ask_or_reply_error), the
// reply-wait table and the replies an exchange accepts (core/ipc.cpp), the record size the
// module's reply dispatcher divides by, the stand-in's answer rows and the tests' typed reading
// of a received message (DaemonMessage::as<set_time_msg>()).
//
// A message without payload sets .no_payload; its struct has no data members. A reply whose
// payload is a list of records names the record type as `reply_record` (default: int32 words).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

constexpr int kNoReply = 0;

// Polls of 40 ms that a sender waits for the reply.
enum : int {
    kWait40s = 1000,  // every message not named otherwise
    kWait60s = 1500,
    kWait120s = 3000,
    kWait240s = 6000,
    kWait600s = 15000,
    kWait1200s = 30000,
};

struct MessageFacts {
    int type = 0;
    int reply = kNoReply;        // the reply type; kNoReply: sent without waiting
    int alt_reply = kNoReply;    // a second reply type that also answers it, if any
    int third_reply = kNoReply;  // and a third one
    int polls = kWait40s;
    const char* name = "";
    bool no_payload = false;
};

// What the daemon link, the stand-in and the reference know of every declared message.
struct MessageInfo {
    MessageFacts facts;
    int payload_size;       // bytes sent
    int reply_record_size;  // bytes of one record of the reply payload
    const char* record_name;

    constexpr bool answered_by(int reply_type) const {
        return reply_type != kNoReply &&
               (reply_type == facts.reply || reply_type == facts.alt_reply ||
                reply_type == facts.third_reply);
    }
};

template <typename M>
concept DeclaredMessage = requires {
    { M::kFacts } -> std::convertible_to<MessageFacts>;
};

namespace message_detail {
template <typename M>
struct reply_record_of {
    using type = int32_t;
};
template <typename M>
requires requires {
    typename M::reply_record;
}
struct reply_record_of<M> {
    using type = typename M::reply_record;
};
}  // namespace message_detail

// The record type of a message's reply (int32 words unless the message names one).
template <DeclaredMessage M>
using reply_record_t = typename message_detail::reply_record_of<M>::type;

template <DeclaredMessage M>
constexpr int payload_size_of() {
    if constexpr (M::kFacts.no_payload) {
        static_assert(std::is_empty_v<M>, "a message without payload has no data members");
        return 0;
    } else {
        static_assert(std::is_trivially_copyable_v<M> && std::is_standard_layout_v<M>,
                      "a payload is a plain record");
        return static_cast<int>(sizeof(M));
    }
}

template <DeclaredMessage M>
constexpr MessageInfo message_info() {
    return {M::kFacts, payload_size_of<M>(), static_cast<int>(sizeof(reply_record_t<M>)),
            std::is_same_v<reply_record_t<M>, int32_t> ? "int32" : "record"};
}

// The messages of one area, in the order of its header.
template <DeclaredMessage... M>
struct MessageList {
    static constexpr std::array<MessageInfo, sizeof...(M)> kInfos{message_info<M>()...};
};

// The message types of a list of declared messages (a request's row in a module list).
template <DeclaredMessage... M>
inline constexpr std::array<int, sizeof...(M)> kMessageTypes{M::kFacts.type...};
