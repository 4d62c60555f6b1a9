#include "tests/fuzz/fake_daemon_link.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/messages/catalog.h"
#include "modules/module_tables.h"
#include "platform/qvsock/qv_sock.h"

namespace fuzz {
namespace {

// The largest reply made: far more than any record, less than a fuzz run's memory.
constexpr std::size_t kLargestReply = 1 << 20;

// The first form (a plan byte of 0, or no plan left) is one record of the declared reply.
enum class ReplyForm : uint8_t { Records, None, NoPayload, Short, Oversized, Count };

struct LinkState {
    std::mutex mutex;
    qv_sock_callback callback = nullptr;
    void* context = nullptr;
    int sessions = 0;
    uint32_t seq = 0;
    std::string plan;
    std::size_t next = 0;
    std::vector<std::thread> receivers;
};

LinkState& state() {
    static LinkState* instance = new LinkState;
    return *instance;
}

uint8_t plan_byte(LinkState& s) {
    return s.next < s.plan.size() ? static_cast<uint8_t>(s.plan[s.next++]) : 0;
}

// The record size of a reply type in any module's reply table (1 when none takes it).
int record_size_of(int type) {
    for (const ModuleDecl* module : module_order()) {
        for (const ReplyRow& row : module->replies) {
            if (row.type == type)
                return std::max(row.record_size, 1);
        }
    }
    return 1;
}

// The reply type: one the message declares, the usual type + 5000, or any other.
int reply_type_of(int type, uint8_t choice) {
    const MessageInfo* info = find_message(type);
    switch (choice % 5) {
        case 0:
            return info ? info->facts.reply : type + 5000;
        case 1:
            return info && info->facts.alt_reply != kNoReply ? info->facts.alt_reply : type + 5000;
        case 2:
            return info && info->facts.third_reply != kNoReply ? info->facts.third_reply
                                                               : type + 5000;
        case 3:
            return type + 5000;
        default:
            return type + 5000 + choice;
    }
}

std::size_t reply_size(ReplyForm form, int record, uint8_t scale) {
    const auto unit = static_cast<std::size_t>(record);
    switch (form) {
        case ReplyForm::Short:
            return unit > 1 ? scale % unit : 0;
        case ReplyForm::Records:
            return unit * (1 + scale % 70);
        case ReplyForm::Oversized:
            return std::min(kLargestReply, unit * 65 + 1 + static_cast<std::size_t>(scale) * 997);
        default:
            return 0;
    }
}

// The payload's bytes: the rest of the plan, repeated; zeros when there is none.
std::vector<uint8_t> payload_bytes(const LinkState& s, std::size_t size) {
    std::vector<uint8_t> bytes(size + 1, 0);  // the library's spare byte
    const std::size_t source = s.plan.size() - std::min(s.next, s.plan.size());
    for (std::size_t i = 0; source > 0 && i < size; ++i)
        bytes[i] = static_cast<uint8_t>(s.plan[s.next + i % source]);
    return bytes;
}

void deliver(qv_sock_callback callback, void* context, qv_msg_header header,
             std::vector<uint8_t> payload, bool with_payload) {
    callback(context, &header, with_payload ? payload.data() : nullptr);
}

}  // namespace

void FakeDaemonLink::plan(std::string bytes) {
    LinkState& s = state();
    std::lock_guard lock(s.mutex);
    s.plan = std::move(bytes);
    s.next = 0;
}

void FakeDaemonLink::finish() {
    LinkState& s = state();
    std::vector<std::thread> receivers;
    {
        std::lock_guard lock(s.mutex);
        receivers.swap(s.receivers);
    }
    for (std::thread& receiver : receivers) receiver.join();
}

}  // namespace fuzz

using fuzz::LinkState;

int qv_sock_init(qv_sock_callback callback, int context, int, const char*) {
    LinkState& s = fuzz::state();
    std::lock_guard lock(s.mutex);
    s.callback = callback;
    s.context = reinterpret_cast<void*>(static_cast<intptr_t>(context));
    ++s.sessions;
    return 0;
}

int qv_sock_send_msg(int, int type, const void*, int, uint64_t flags) {
    LinkState& s = fuzz::state();
    std::lock_guard lock(s.mutex);
    // Every message is taken (a refused one would be retried for seconds).
    ++s.seq;
    if ((flags & kQvSockSendNoReply) != 0 || s.callback == nullptr)
        return 0;
    const auto form = static_cast<fuzz::ReplyForm>(fuzz::plan_byte(s) %
                                                   static_cast<uint8_t>(fuzz::ReplyForm::Count));
    const int reply_type = fuzz::reply_type_of(type, fuzz::plan_byte(s));
    const uint8_t scale = fuzz::plan_byte(s);
    if (form == fuzz::ReplyForm::None)
        return 0;
    const std::size_t size = fuzz::reply_size(form, fuzz::record_size_of(reply_type), scale);
    qv_msg_header header{kQvSockMagic,
                         s.seq,
                         0,
                         reply_type,
                         form == fuzz::ReplyForm::NoPayload ? kQvSockFlagNoPayload : 0u,
                         static_cast<uint32_t>(size)};
    // Delivered from a thread of its own once the sender has let go of its exchange, as the
    // library's receive thread does.
    s.receivers.emplace_back(fuzz::deliver, s.callback, s.context, header,
                             fuzz::payload_bytes(s, size), form != fuzz::ReplyForm::NoPayload);
    return 0;
}

uint32_t qv_sock_last_seq() {
    LinkState& s = fuzz::state();
    std::lock_guard lock(s.mutex);
    return s.seq;
}

void qv_sock_uninit() {
    LinkState& s = fuzz::state();
    std::lock_guard lock(s.mutex);
    if (s.sessions > 0)
        --s.sessions;
}

void qv_sock_reset() {
    LinkState& s = fuzz::state();
    std::lock_guard lock(s.mutex);
    s.sessions = 0;
    s.callback = nullptr;
    s.seq = 0;
}
