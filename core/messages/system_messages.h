// Messages of system administration: sign-in, user accounts, maintenance options.
#pragma once

#include <cstdint>

#include "core/messages/message.h"
#include "platform/qvdb/qvdb.h"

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

// ---- System information and general settings --------------------------------------------------

// 3400 → 8400: what the recorder is, blocks of 592 bytes (the first is read).
struct system_info_msg {
    static constexpr MessageFacts kFacts{
        .type = 3400, .reply = 8400, .name = "system information", .no_payload = true};
    using reply_record = device_record;
};

// The device id (1705) the daemon announces.
struct device_id_msg {
    static constexpr MessageFacts kFacts{.type = 1705, .name = "device id"};
    int32_t device_id;
};
static_assert(sizeof(device_id_msg) == 4);

// The second display output on or off (1023).
struct sub_output_msg {
    static constexpr MessageFacts kFacts{.type = 1023, .name = "second display output"};
    int32_t enable;
};
static_assert(sizeof(sub_output_msg) == 4);

// A display output's resolution (1001: output 0 main, 1 second), then 1015 applies them.
struct output_resolution_msg {
    static constexpr MessageFacts kFacts{.type = 1001, .name = "display resolution"};
    int32_t output;
    int32_t resolution;
};
static_assert(sizeof(output_resolution_msg) == 8);
struct apply_resolution_msg {
    static constexpr MessageFacts kFacts{
        .type = 1015, .name = "apply display resolutions", .no_payload = true};
};

// The audio outputs (1002).
struct audio_output_msg {
    static constexpr MessageFacts kFacts{.type = 1002, .name = "audio outputs"};
    int32_t hdmi_audio_on;
    int32_t audio_output_on;
    int32_t audio_volume;
};
static_assert(sizeof(audio_output_msg) == 12);

// Retention of logs and pictures changed (2102), automatic reboot changed (1718).
struct maintenance_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 2102, .name = "retention changed", .no_payload = true};
};
struct autoreboot_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 1718, .name = "automatic reboot changed", .no_payload = true};
};

// The UPnP mapping to apply (3720); the daemon stores it.
struct upnp_msg {
    static constexpr MessageFacts kFacts{.type = 3720, .name = "UPnP mapping"};
    upnp_record upnp;
};
static_assert(sizeof(upnp_msg) == 152);

using system_messages =
    MessageList<mail_login_msg, users_changed_msg, user_changed_msg, poe_password_msg,
                poe_password_notice_msg, web_language_msg, system_info_msg, device_id_msg,
                sub_output_msg, output_resolution_msg, apply_resolution_msg, audio_output_msg,
                maintenance_changed_msg, autoreboot_changed_msg, upnp_msg>;
