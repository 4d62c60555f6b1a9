// Messages of the camera pages kept in the configuration: people counting, POS terminals, the
// counting reports' automatic backup and face detection. Each tells the daemon that stored
// settings changed (most wait for its one int32 result).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/messages/message.h"
#include "platform/qvdb/qvdb.h"

// The people-counting groups changed; the payload is always 0.
struct peoplecnt_settings_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 2290, .reply = 7290, .name = "people counting groups changed"};
    int32_t reserved;
};
static_assert(sizeof(peoplecnt_settings_changed_msg) == 4);

// Clears the counting database of a group (0 to 8).
struct peoplecnt_db_reset_msg {
    static constexpr MessageFacts kFacts{
        .type = 2291, .reply = 7291, .name = "reset people counting data"};
    int32_t group;
};
static_assert(sizeof(peoplecnt_db_reset_msg) == 4);

// Sets a group's live-view count back to zero.
struct peoplecnt_liveview_reset_msg {
    static constexpr MessageFacts kFacts{
        .type = 2292, .reply = 7292, .name = "reset people counting live view"};
    int32_t group;
};
static_assert(sizeof(peoplecnt_liveview_reset_msg) == 4);

// A group's linked actions changed.
struct peoplecnt_action_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 2293, .reply = 7293, .name = "people counting actions changed"};
    int32_t group;
    int32_t reserved;
};
static_assert(sizeof(peoplecnt_action_changed_msg) == 8);

// A POS terminal's settings or actions changed.
struct pos_changed_msg {
    static constexpr MessageFacts kFacts{.type = 1421, .reply = 6421, .name = "POS changed"};
    int32_t terminal;
};
static_assert(sizeof(pos_changed_msg) == 4);

// The automatic backup of the counting reports changed.
struct report_backup_changed_msg {
    static constexpr MessageFacts kFacts{
        .type = 1423, .reply = 6423, .name = "report backup changed", .no_payload = true};
};

// Face detection switched on (1) or off (0), sent without waiting.
struct face_enable_msg {
    static constexpr MessageFacts kFacts{.type = 3383, .name = "face detection enable"};
    int32_t enable;
};
static_assert(sizeof(face_enable_msg) == 4);

// A channel's face detection settings for its camera: the stored settings as they are kept
// (channel at 0, enable at 4, HTTP URL at 220, password at 540, capture modes at 620, snapshot
// at 656), then reserved zero bytes. The reply is one int32 status.
struct face_config_msg {
    static constexpr MessageFacts kFacts{
        .type = 3381, .reply = 8381, .name = "face detection settings"};
    face_event_record settings;
    uint8_t reserved[960];
};
static_assert(sizeof(face_config_msg) == 1620);
static_assert(offsetof(face_config_msg, settings) + offsetof(face_event_record, http_url) == 220);
static_assert(offsetof(face_event_record, http_password) == 540);
static_assert(offsetof(face_event_record, capture_modes) == 620);
static_assert(offsetof(face_event_record, snapshot) == 656);

using camera_page_messages =
    MessageList<peoplecnt_settings_changed_msg, peoplecnt_db_reset_msg,
                peoplecnt_liveview_reset_msg, peoplecnt_action_changed_msg, pos_changed_msg,
                report_backup_changed_msg, face_enable_msg, face_config_msg>;
