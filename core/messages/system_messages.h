// Messages of system administration: sign-in, user accounts, maintenance options.
#pragma once

#include <cstdint>

#include "core/messages/message.h"

// The query text of an e-mail sign-in link; the daemon answers a verdict (int32, 0 = accepted).
struct mail_login_msg {
    static constexpr MessageFacts kFacts{.type = 3504, .reply = 8504, .name = "e-mail sign-in"};
    char link[256];
};
static_assert(sizeof(mail_login_msg) == 256);

// Every user may have changed: the daemon reloads the user table.
struct users_changed_msg {
    static constexpr MessageFacts kFacts{.type = 3505, .name = "users changed", .no_payload = true};
};
// One user changed: the same message type carrying the user's slot.
struct user_changed_msg {
    static constexpr MessageFacts kFacts{.type = 3505, .name = "user changed"};
    int32_t id;
};
static_assert(sizeof(user_changed_msg) == 4);

// Pushes the PoE camera password to the PoE cameras; the reply is the daemon's result number.
struct poe_password_msg {
    static constexpr MessageFacts kFacts{
        .type = 3265, .reply = 8265, .name = "push the PoE camera password", .no_payload = true};
};

// Tells the daemon that the PoE camera password was changed.
struct poe_password_notice_msg {
    static constexpr MessageFacts kFacts{
        .type = 3267, .name = "PoE camera password changed", .no_payload = true};
};

// The language of the web pages (int32 language number).
struct web_language_msg {
    static constexpr MessageFacts kFacts{.type = 4000, .name = "web language"};
    int32_t language;
};
static_assert(sizeof(web_language_msg) == 4);

using system_messages = MessageList<mail_login_msg, users_changed_msg, user_changed_msg,
                                    poe_password_msg, poe_password_notice_msg, web_language_msg>;
