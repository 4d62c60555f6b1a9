// Every declared daemon message, gathered from the area lists. The daemon link reads its
// reply-wait table and the replies an exchange accepts from here; the stand-in and the API
// reference read it too. A new area adds its list to kAllMessages.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "core/messages/alarm_messages.h"
#include "core/messages/anpr_messages.h"
#include "core/messages/camera_messages.h"
#include "core/messages/camera_page_messages.h"
#include "core/messages/camera_param_messages.h"
#include "core/messages/log_messages.h"
#include "core/messages/message.h"
#include "core/messages/network_messages.h"
#include "core/messages/ptz_messages.h"
#include "core/messages/record_messages.h"
#include "core/messages/regional_count_messages.h"
#include "core/messages/status_messages.h"
#include "core/messages/storage_messages.h"
#include "core/messages/stream_messages.h"
#include "core/messages/system_messages.h"
#include "core/messages/vca_messages.h"
#include "core/messages/video_messages.h"

namespace message_detail {

template <std::size_t... N>
constexpr auto join_infos(const std::array<MessageInfo, N>&... lists) {
    std::array<MessageInfo, (N + ...)> all{};
    std::size_t next = 0;
    ((std::copy(lists.begin(), lists.end(), all.begin() + next), next += N), ...);
    return all;
}

// One message type may be declared with several payload shapes (3505 with and without a user
// id); its exchange facts must then agree.
constexpr bool same_exchange(const MessageFacts& a, const MessageFacts& b) {
    return a.reply == b.reply && a.alt_reply == b.alt_reply && a.third_reply == b.third_reply &&
           a.polls == b.polls;
}

template <std::size_t N>
constexpr bool types_agree(const std::array<MessageInfo, N>& all) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (all[i].facts.type == all[j].facts.type &&
                !same_exchange(all[i].facts, all[j].facts))
                return false;
        }
    }
    return true;
}

}  // namespace message_detail

inline constexpr auto kAllMessages = message_detail::join_infos(
    log_messages::kInfos, alarm_messages::kInfos, camera_messages::kInfos,
    camera_param_messages::kInfos, network_messages::kInfos, ptz_messages::kInfos,
    record_messages::kInfos, status_messages::kInfos, storage_messages::kInfos,
    stream_messages::kInfos, system_messages::kInfos, video_messages::kInfos, anpr_messages::kInfos,
    camera_page_messages::kInfos, vca_messages::kInfos, regional_count_messages::kInfos);

static_assert(message_detail::types_agree(kAllMessages),
              "a message type is declared twice with different replies or waits");

// The declaration of a message type, or null when none declares it.
constexpr const MessageInfo* find_message(int type) {
    for (const MessageInfo& info : kAllMessages) {
        if (info.facts.type == type)
            return &info;
    }
    return nullptr;
}

// True when M is listed in its area's MessageList with the facts it declares.
template <DeclaredMessage M>
constexpr bool is_listed() {
    for (const MessageInfo& info : kAllMessages) {
        if (info.facts.type == M::kFacts.type && info.payload_size == payload_size_of<M>() &&
            std::string_view(info.facts.name) == M::kFacts.name)
            return true;
    }
    return false;
}
