// Event records: motion, video loss, smart events (VCA), number-plate lists (ANPR), counting
// regions, system exceptions, snapshots; their action schedules and action stores.
#pragma once

#include "platform/qvdb/records/actions.h"

// ---- Motion of a channel ------------------------------------------------------------------------
#define QVDB_MOTION_FIELDS(X, R)                 \
    X(R, int32_t, chnid, 1)                      \
    X(R, int32_t, enable, 1)                     \
    X(R, int32_t, sensitivity, 1)                \
    X(R, int32_t, reserved, 1)                   \
    X(R, uint64_t, tri_channel_mask, 1)          \
    X(R, int32_t, tri_alarms, 1)                 \
    X(R, char, motion_table, 368)                \
    X(R, int32_t, interval, 1)                   \
    X(R, int32_t, enable_qv, 1)                  \
    X(R, char, tri_channels, 65)                 \
    X(R, qvdb::pad_byte, pad1, 3)                \
    X(R, int32_t, email_enable, 1)               \
    X(R, int32_t, email_interval, 1)             \
    X(R, char, tri_chn_alarms, 65)               \
    X(R, char, tri_chn_alarms2, 65)              \
    X(R, qvdb::pad_byte, pad2, 2)                \
    X(R, int32_t, ptz_interval, 1)               \
    X(R, int32_t, alarmout_interval, 1)          \
    X(R, int32_t, white_interval, 1)             \
    X(R, int32_t, warning_light_interval, 1)     \
    X(R, int32_t, email_pic_enable, 1)           \
    X(R, char, tri_channels_pic, 65)             \
    X(R, qvdb::pad_byte, pad3, 3)                \
    X(R, int32_t, audio_id, 1)                   \
    X(R, int32_t, http_notification_interval, 1) \
    X(R, qvdb::pad_byte, pad4, 4)
// The X list turns into motion_record's fields in the order listed, so the order, sizes and
// pad_byte fields fix the byte layout that the asserts below pin. Moving, adding or resizing a
// field shifts every later offset and breaks those asserts.
QVDB_RECORD(motion_record, QVDB_MOTION_FIELDS)
static_assert(sizeof(motion_record) == 712);
// The four leading int32 fields take bytes 0..16. Because 16 is a multiple of 8, the uint64_t mask
// sits at 16 with no hidden padding before it.
static_assert(offsetof(motion_record, tri_channel_mask) == 16);
// Worked offset: the mask ends at 16 + 8 = 24, and tri_alarms fills 24..28, so the 368-byte table
// starts at 28.
static_assert(offsetof(motion_record, motion_table) == 28);
// Worked offset: 28 + 368 = 396, then interval (396..400) and enable_qv (400..404), so the 65-byte
// tri_channels starts at 404. Its 3 pad bytes then bring the next int32 to 472, a multiple of 4.
static_assert(offsetof(motion_record, tri_channels) == 404);
// Worked offset: 472 + 8 = 480, plus two 65-byte arrays gives 610, plus pad2 gives 612. Five int32
// fields reach 632, then 65 + 3 bytes reach 700. pad4 then takes 708 up to 712, a multiple of 8,
// the alignment of the uint64_t mask.
static_assert(offsetof(motion_record, audio_id) == 700);

// ---- Video loss of a channel (bulk-updated as "video_loss"."tri_alarms") ------------------------
#define QVDB_VIDEO_LOSS_FIELDS(X, R)         \
    X(R, int32_t, chnid, 1)                  \
    X(R, int32_t, enable, 1)                 \
    X(R, int32_t, tri_alarms, 1)             \
    X(R, int32_t, interval, 1)               \
    X(R, int32_t, audible_enable, 1)         \
    X(R, int32_t, audible_interval, 1)       \
    X(R, int32_t, email_enable, 1)           \
    X(R, int32_t, email_interval, 1)         \
    X(R, char, tri_chn_alarms, 65)           \
    X(R, char, tri_chn_alarms2, 65)          \
    X(R, qvdb::pad_byte, pad, 2)             \
    X(R, int32_t, ptz_interval, 1)           \
    X(R, int32_t, alarmout_interval, 1)      \
    X(R, int32_t, white_interval, 1)         \
    X(R, int32_t, warning_light_interval, 1) \
    X(R, int32_t, audio_id, 1)               \
    X(R, int32_t, http_notification_interval, 1)
// Worked size: eight int32 fields give 32 bytes. The two 65-byte arrays reach 162, the 2 pad bytes
// round that to 164, and six more int32 fields end at 164 + 24 = 188.
QVDB_RECORD(video_loss_record, QVDB_VIDEO_LOSS_FIELDS)
static_assert(sizeof(video_loss_record) == 188);

// ---- System exceptions: 12 action words and the record-failure mail interval --------------------
#define QVDB_TRIGGER_ALARMS_FIELDS(X, R) \
    X(R, int32_t, actions, 12)           \
    X(R, int32_t, record_failed_mail_interval, 1)
// Worked size: the 12 action words take 12 * 4 = 48 bytes, and the mail interval adds 4, giving
// 52.
QVDB_RECORD(trigger_alarms_record, QVDB_TRIGGER_ALARMS_FIELDS)
static_assert(sizeof(trigger_alarms_record) == 52);

// Sets the exception ids of kExceptionHttpParams to 0..kMaxExceptions-1, that is 0..13, and the
// index range that get_exception_name documents.
constexpr int kMaxExceptions = 14;

// ---- Snapshot parameters of a channel -----------------------------------------------------------
#define QVDB_SNAPSHOT_FIELDS(X, R)  \
    X(R, int32_t, id, 1)            \
    X(R, int32_t, resolution, 1)    \
    X(R, int32_t, quality, 1)       \
    X(R, int32_t, interval, 1)      \
    X(R, int32_t, interval_unit, 1) \
    X(R, int32_t, expiration_date, 1)
// Six int32 fields and no padding, so the record is 6 * 4 = 24 bytes.
QVDB_RECORD(snapshot_record, QVDB_SNAPSHOT_FIELDS)
static_assert(sizeof(snapshot_record) == 24);
// expiration_date is the last field: 5 * 4 = 20.
static_assert(offsetof(snapshot_record, expiration_date) == 20);

// The snapshot schedule as the snapshot pages hold it: a weekly schedule and 4 bytes.
struct snapshot_schedule_record {
    // A weekly schedule_record from actions.h. Because the struct totals 27716 bytes with 4
    // trailing bytes, schedule_record itself spans 27712 bytes.
    schedule_record schedule;
    // These 4 bytes are part of the record's size, so dropping them changes sizeof and fails the
    // assert below.
    qvdb::pad_byte reserved[4];
};
// 27712 bytes of schedule plus 4 reserved bytes.
static_assert(sizeof(snapshot_schedule_record) == 27716);

// The channel list of a snapshot batch: channel[0..count).
struct snapshot_channel_list {
    // One slot per channel id 0..63. Only the first count entries are meaningful.
    int32_t channel[64];
    // Holds how many entries of channel are used; at most 64, the array's length.
    int32_t count;
};
// 64 * 4 bytes of channel ids plus the 4-byte count.
static_assert(sizeof(snapshot_channel_list) == 260);

// ---- Number-plate list entry (the plate database "/mnt/nand/app/anpr.db") -----------------------
struct anpr_list_entry {
    // Fixed 16-byte type text that is stored next to the plate.
    char type[16];
    // The plate text. The plate-list functions below use it as the key for finding, replacing and
    // removing entries.
    char plate[64];
};
// 16 + 64 bytes of char, with no padding between or after.
static_assert(sizeof(anpr_list_entry) == 80);
// plate follows the 16-byte type directly.
static_assert(offsetof(anpr_list_entry, plate) == 16);

// An edit of a plate list: the entry stored under old_plate replaced by `entry`.
struct anpr_list_edit {
    // The key of the entry to replace. It may differ from entry.plate, in which case the old plate
    // is removed and the new one added. When the two are equal, only the type changes.
    char old_plate[64];
    // The replacement, starting at byte 64 right after old_plate.
    anpr_list_entry entry;
};
// 64 bytes of old_plate plus the 80-byte anpr_list_entry.
static_assert(sizeof(anpr_list_edit) == 144);

// The plate database path named in the section heading. The plate functions below still receive
// their database through their db argument.
constexpr const char* kAnprDbPath = "/mnt/nand/app/anpr.db";

// Feeds kSmartEventRange, so changing it resizes every smart-event sub and variant range declared
// below.
constexpr int kSmartEvents = 9;      // smart-event index 0..8
// Feeds kRegions; the per-region parameter variants below are written separately as {1, 3}.
constexpr int kCountingRegions = 4;  // regional people counting, regions 0..3

namespace qvdb {

// Range bounds are inclusive: {0, kSmartEvents - 1} = {0, 8} covers the 9 smart-event indexes.
inline constexpr range kSmartEventRange{0, kSmartEvents - 1};
// Four list modes, from -1 to 2 inclusive: -1 overall, 0 black, 1 white, 2 visitor, as
// kAnprEvent's about text gives them.
inline constexpr range kAnprModes{-1, 2};
// {0, kCountingRegions - 1} = {0, 3}: four counting regions.
inline constexpr range kRegions{0, kCountingRegions - 1};

// Motion.
inline constexpr auto kMotion = declare<motion_record>({.name = "motion",
                                                        .ids = kChannels,
                                                        .id_field = "chnid",
                                                        .factory = kEventActionFactory,
                                                        .about = "motion detection of a channel"});
// Each motion schedule is a single schedule_record per channel, with no sub or variant. The
// functions generated further down read and write it by channel alone.
inline constexpr auto kMotionSchedule =
    declare<schedule_record>({.name = "motion_schedule", .ids = kChannels});
inline constexpr auto kMotionEffectiveSchedule =
    declare<schedule_record>({.name = "motion_effective_schedule", .ids = kChannels});
inline constexpr auto kMotionAudibleSchedule =
    declare<schedule_record>({.name = "motion_audible_schedule", .ids = kChannels});
inline constexpr auto kMotionEmailSchedule =
    declare<schedule_record>({.name = "motion_email_schedule", .ids = kChannels});
inline constexpr auto kMotionPtzSchedule =
    declare<schedule_record>({.name = "motion_ptz_schedule", .ids = kChannels});
// The name string is the store's name as the pages use it ("esche" here, "sche" for the HTTP
// schedule). Its spelling must stay as written, or a different store is addressed.
inline constexpr auto kMotionWhiteledSchedule =
    declare<schedule_record>({.name = "motion_whiteled_esche", .ids = kChannels});
inline constexpr auto kMotionWarningLightSchedule =
    declare<schedule_record>({.name = "motion_warning_light_esche", .ids = kChannels});
inline constexpr auto kMotionHttpSchedule =
    declare<schedule_record>({.name = "motion_http_notification_sche", .ids = kChannels});
// Per-channel white-LED parameters; together with kMotionWhiteledSchedule they make up the
// white-LED action of motion.
inline constexpr auto kMotionWhiteledParams =
    declare<whiteled_params_record>({.name = "motion_white_led_params", .ids = kChannels});
inline constexpr auto kMotionWarningLightParams =
    declare<warning_light_params_record>({.name = "motion_warning_light_params", .ids = kChannels});
// http_notification_record keeps its key in a field called "channel" rather than "chnid", hence
// the explicit id_field.
inline constexpr auto kMotionHttpParams = declare<http_notification_record>(
    {.name = "motion_http_notification_params", .ids = kChannels, .id_field = "channel"});

// Video loss.
inline constexpr auto kVideoLoss = declare<video_loss_record>({.name = "video_loss",
                                                               .ids = kChannels,
                                                               .id_field = "chnid",
                                                               .factory = kEventActionFactory,
                                                               .about = "video loss of a channel"});
// The video-loss stores mix the prefixes "video_loss_" and "videoloss_" (for example the audible,
// e-mail, PTZ and HTTP schedules), and each name must be kept exactly.
inline constexpr auto kVideoLossSchedule =
    declare<schedule_record>({.name = "video_loss_schedule", .ids = kChannels});
inline constexpr auto kVideoLossAudibleSchedule =
    declare<schedule_record>({.name = "videoloss_audible_schedule", .ids = kChannels});
inline constexpr auto kVideoLossEmailSchedule =
    declare<schedule_record>({.name = "videoloss_email_schedule", .ids = kChannels});
inline constexpr auto kVideoLossPtzSchedule =
    declare<schedule_record>({.name = "videoloss_ptz_schedule", .ids = kChannels});
inline constexpr auto kVideoLossWhiteledSchedule =
    declare<schedule_record>({.name = "videoloss_whiteled_esche", .ids = kChannels});
inline constexpr auto kVideoLossWarningLightSchedule =
    declare<schedule_record>({.name = "videoloss_warning_light_esche", .ids = kChannels});
inline constexpr auto kVideoLossHttpSchedule =
    declare<schedule_record>({.name = "videoloss_http_notification_sche", .ids = kChannels});
// Uses the "video_loss_" prefix, while the HTTP parameters below use "videoloss_".
inline constexpr auto kVideoLossWhiteledParams =
    declare<whiteled_params_record>({.name = "video_loss_white_led_params", .ids = kChannels});
inline constexpr auto kVideoLossWarningLightParams = declare<warning_light_params_record>(
    {.name = "video_loss_warning_light_params", .ids = kChannels});
// Keyed by the record's "channel" field, as the motion HTTP parameters are.
inline constexpr auto kVideoLossHttpParams = declare<http_notification_record>(
    {.name = "videoloss_http_notification_params", .ids = kChannels, .id_field = "channel"});

// Smart events: a channel's action record and schedules per smart-event index (sub 0..8), and
// per-index stores named by get_vca_*_table_name.
inline constexpr auto kSmartEvent = declare<event_action_record>(
    {.name = "smart_event",
     .ids = kChannels,
     .subs = kSmartEventRange,
     .id_field = "chnid",
     .factory = kEventActionFactory,
     .missing = when_missing::fails,
     .about = "actions of smart event sub (0..8) of a channel (never written: read fails)"});
// One store for all nine indexes: a schedule is found by the pair (channel, sub), with sub from 0
// to 8.
inline constexpr auto kSmartEventEffectiveSchedule = declare<schedule_record>(
    {.name = "smart_event_effective_schedule", .ids = kChannels, .subs = kSmartEventRange});
inline constexpr auto kSmartEventAudibleSchedule = declare<schedule_record>(
    {.name = "smart_event_audible_schedule", .ids = kChannels, .subs = kSmartEventRange});
inline constexpr auto kSmartEventMailSchedule = declare<schedule_record>(
    {.name = "smart_event_mail_schedule", .ids = kChannels, .subs = kSmartEventRange});
inline constexpr auto kSmartEventPtzSchedule = declare<schedule_record>(
    {.name = "smart_event_ptz_schedule", .ids = kChannels, .subs = kSmartEventRange});
// .variants instead of .subs: the %d in the name marks a separate store per smart-event index
// 0..8, each keyed by channel only. This is the per-index naming that get_vca_*_table_name
// reports.
inline constexpr auto kVcaWhiteledSchedule = declare<schedule_record>(
    {.name = "vca%d_whiteled_esche", .ids = kChannels, .variants = kSmartEventRange});
inline constexpr auto kVcaWhiteledParams = declare<whiteled_params_record>(
    {.name = "vca%d_white_led_params", .ids = kChannels, .variants = kSmartEventRange});
inline constexpr auto kVcaWarningLightSchedule = declare<schedule_record>(
    {.name = "vca%d_warning_light_esche", .ids = kChannels, .variants = kSmartEventRange});
inline constexpr auto kVcaWarningLightParams = declare<warning_light_params_record>(
    {.name = "vca%d_warning_light_params", .ids = kChannels, .variants = kSmartEventRange});
inline constexpr auto kVcaHttpSchedule = declare<schedule_record>(
    {.name = "vca%d_http_notification_sche", .ids = kChannels, .variants = kSmartEventRange});
// The HTTP parameters of each index live in their own store, keyed by the record's "channel"
// field.
inline constexpr auto kVcaHttpParams =
    declare<http_notification_record>({.name = "vca%d_http_notification_params",
                                       .ids = kChannels,
                                       .variants = kSmartEventRange,
                                       .id_field = "channel"});

// Number-plate lists: a channel's action record and schedules per list mode (sub -1..2).
inline constexpr auto kAnprEvent = declare<event_action_record>(
    {.name = "anpr_event",
     .ids = kChannels,
     .subs = kAnprModes,
     .id_field = "chnid",
     .factory = kEventActionFactory,
     .about = "actions of number-plate list mode sub (-1 overall, 0 black, 1 white, 2 visitor)"});
// Sub takes the four list modes -1..2. The white-LED, warning-light and HTTP stores of a mode are
// not subs here; they are the per-list lpr_ stores declared below.
inline constexpr auto kAnprEffectiveSchedule = declare<schedule_record>(
    {.name = "anpr_effective_schedule", .ids = kChannels, .subs = kAnprModes});
inline constexpr auto kAnprAudibleSchedule = declare<schedule_record>(
    {.name = "anpr_audible_schedule", .ids = kChannels, .subs = kAnprModes});
inline constexpr auto kAnprMailSchedule =
    declare<schedule_record>({.name = "anpr_mail_schedule", .ids = kChannels, .subs = kAnprModes});
inline constexpr auto kAnprPtzSchedule =
    declare<schedule_record>({.name = "anpr_ptz_schedule", .ids = kChannels, .subs = kAnprModes});
// #list is stringised and spliced between adjacent string literals, and ## pastes it into the
// identifier. QVDB_LPR_STORES(vistor, visitor), for example, gives kLpr_vistor_HttpSchedule named
// "lpr_visitor_mode_http_notification_sche", while its white-LED schedule is
// "lpr_vistor_whiteled_esche". That is why the HTTP spelling is a separate argument.
#define QVDB_LPR_STORES(list, http)                                                                \
    inline constexpr auto kLpr_##list##_WhiteledSchedule =                                         \
        declare<schedule_record>({.name = "lpr_" #list "_whiteled_esche", .ids = kChannels});      \
    inline constexpr auto kLpr_##list##_WhiteledParams = declare<whiteled_params_record>(          \
        {.name = "lpr_" #list "_white_led_params", .ids = kChannels});                             \
    inline constexpr auto kLpr_##list##_WarningLightSchedule =                                     \
        declare<schedule_record>({.name = "lpr_" #list "_warning_light_esche", .ids = kChannels}); \
    inline constexpr auto kLpr_##list##_WarningLightParams = declare<warning_light_params_record>( \
        {.name = "lpr_" #list "_warning_light_params", .ids = kChannels});                         \
    inline constexpr auto kLpr_##list##_HttpSchedule = declare<schedule_record>(                   \
        {.name = "lpr_" #http "_mode_http_notification_sche", .ids = kChannels});                  \
    inline constexpr auto kLpr_##list##_HttpParams =                                               \
        declare<http_notification_record>({.name = "lpr_" #http "_mode_http_notification_params",  \
                                           .ids = kChannels,                                       \
                                           .id_field = "channel"});
// The stores of list modes 0, 1 and 2 (and -1) keep the spellings the pages use.
QVDB_LPR_STORES(black, black)
QVDB_LPR_STORES(white, white)
QVDB_LPR_STORES(vistor, visitor)
#undef QVDB_LPR_STORES

// Counting regions: a channel's action record, schedules and stores per region (sub 0..3).
inline constexpr auto kRegionalPcntEvent =
    declare<event_action_record>({.name = "regional_pcnt_event",
                                  .ids = kChannels,
                                  .subs = kRegions,
                                  .id_field = "chnid",
                                  .factory = kEventActionFactory,
                                  .about = "actions of counting region sub (0..3)"});
// text must be a string literal: it is joined with the literals on each side. Name is pasted into
// the identifier, and each expansion declares one schedule with subs 0..3.
#define QVDB_REGIONAL_SCHEDULE(Name, text)                                          \
    inline constexpr auto kRegionalPcnt##Name##Schedule = declare<schedule_record>( \
        {.name = "regional_pcnt_" text "_schedule", .ids = kChannels, .subs = kRegions});
// Worked expansion: Http gives kRegionalPcntHttpSchedule named
// "regional_pcnt_http_notification_schedule". The listed order (audible, e-mail, PTZ, white LED,
// HTTP, warning light) matches schedule kinds 1, 2, 3, 4, 6, 7 of read_regional_pcnt_schedule.
QVDB_REGIONAL_SCHEDULE(Audible, "audible")
QVDB_REGIONAL_SCHEDULE(Email, "email")
QVDB_REGIONAL_SCHEDULE(Ptz, "ptz")
QVDB_REGIONAL_SCHEDULE(Whiteled, "whiteled")
QVDB_REGIONAL_SCHEDULE(Http, "http_notification")
QVDB_REGIONAL_SCHEDULE(WarningLight, "warning_light")
#undef QVDB_REGIONAL_SCHEDULE
// Region 0's parameter stores have no number, regions 1 to 3 have theirs.
inline constexpr auto kRegionalPcntWhiteledParams =
    declare<whiteled_params_record>({.name = "regional_pcnt_whiteled_params", .ids = kChannels});
// Variants {1, 3} cover regions 1..3 through %d, and region 0 uses the unnumbered store above.
// Code that picks a store by region therefore has to treat region 0 separately.
inline constexpr auto kRegionalPcntNWhiteledParams = declare<whiteled_params_record>(
    {.name = "regional_pcnt%d_whiteled_params", .ids = kChannels, .variants = {1, 3}});
// Region 0's warning-light parameters, in an unnumbered store keyed by channel.
inline constexpr auto kRegionalPcntWarningLightParams = declare<warning_light_params_record>(
    {.name = "regional_pcnt_warning_light_params", .ids = kChannels});
// Regions 1..3, one numbered store each, keyed by channel.
inline constexpr auto kRegionalPcntNWarningLightParams = declare<warning_light_params_record>(
    {.name = "regional_pcnt%d_warning_light_params", .ids = kChannels, .variants = {1, 3}});
// Region 0's HTTP parameters, keyed by the record's "channel" field.
inline constexpr auto kRegionalPcntHttpParams = declare<http_notification_record>(
    {.name = "regional_pcnt_http_notification_params", .ids = kChannels, .id_field = "channel"});
// Regions 1..3 of the HTTP parameters, with the same "channel" key field.
inline constexpr auto kRegionalPcntNHttpParams =
    declare<http_notification_record>({.name = "regional_pcnt%d_http_notification_params",
                                       .ids = kChannels,
                                       .variants = {1, 3},
                                       .id_field = "channel"});

// System exceptions.
inline constexpr auto kTriggerAlarms =
    declare<trigger_alarms_record>({.name = "trigger_alarms", .about = "system exception actions"});
// The ids are exception kinds 0..13, not channels. The factory JSON sets channel to -1, which the
// about text gives as the unset mark.
inline constexpr auto kExceptionHttpParams = declare<http_notification_record>(
    {.name = "except_http_notification_params",
     .ids = {0, kMaxExceptions - 1},
     .factory = R"({"channel":-1})",
     .about = "HTTP notification of exception kind 0..13 (channel: the index, -1 unset)"});

// Snapshots.
inline constexpr auto kSnapshot = declare<snapshot_record>(
    {.name = "snapshot", .ids = kChannels, .id_field = "id", .about = "snapshot parameters"});
// One schedule_record per channel. read_snapshot_schedule and write_snapshot_schedules below work
// with the wider snapshot_schedule_record.
inline constexpr auto kSnapshotSchedule =
    declare<schedule_record>({.name = "snapshot_schedule", .ids = kChannels});

// Every kind of this header, for the kind registry (qvdb_kinds.cpp).
inline constexpr const kind_def* kEventKinds[] = {
    &kMotion,
    &kMotionSchedule,
    &kMotionEffectiveSchedule,
    &kMotionAudibleSchedule,
    &kMotionEmailSchedule,
    &kMotionPtzSchedule,
    &kMotionWhiteledSchedule,
    &kMotionWarningLightSchedule,
    &kMotionHttpSchedule,
    &kMotionWhiteledParams,
    &kMotionWarningLightParams,
    &kMotionHttpParams,
    &kVideoLoss,
    &kVideoLossSchedule,
    &kVideoLossAudibleSchedule,
    &kVideoLossEmailSchedule,
    &kVideoLossPtzSchedule,
    &kVideoLossWhiteledSchedule,
    &kVideoLossWarningLightSchedule,
    &kVideoLossHttpSchedule,
    &kVideoLossWhiteledParams,
    &kVideoLossWarningLightParams,
    &kVideoLossHttpParams,
    &kSmartEvent,
    &kSmartEventEffectiveSchedule,
    &kSmartEventAudibleSchedule,
    &kSmartEventMailSchedule,
    &kSmartEventPtzSchedule,
    &kVcaWhiteledSchedule,
    &kVcaWhiteledParams,
    &kVcaWarningLightSchedule,
    &kVcaWarningLightParams,
    &kVcaHttpSchedule,
    &kVcaHttpParams,
    &kAnprEvent,
    &kAnprEffectiveSchedule,
    &kAnprAudibleSchedule,
    &kAnprMailSchedule,
    &kAnprPtzSchedule,
    &kLpr_black_WhiteledSchedule,
    &kLpr_black_WhiteledParams,
    &kLpr_black_WarningLightSchedule,
    &kLpr_black_WarningLightParams,
    &kLpr_black_HttpSchedule,
    &kLpr_black_HttpParams,
    &kLpr_white_WhiteledSchedule,
    &kLpr_white_WhiteledParams,
    &kLpr_white_WarningLightSchedule,
    &kLpr_white_WarningLightParams,
    &kLpr_white_HttpSchedule,
    &kLpr_white_HttpParams,
    &kLpr_vistor_WhiteledSchedule,
    &kLpr_vistor_WhiteledParams,
    &kLpr_vistor_WarningLightSchedule,
    &kLpr_vistor_WarningLightParams,
    &kLpr_vistor_HttpSchedule,
    &kLpr_vistor_HttpParams,
    &kRegionalPcntEvent,
    &kRegionalPcntAudibleSchedule,
    &kRegionalPcntEmailSchedule,
    &kRegionalPcntPtzSchedule,
    &kRegionalPcntWhiteledSchedule,
    &kRegionalPcntHttpSchedule,
    &kRegionalPcntWarningLightSchedule,
    &kRegionalPcntWhiteledParams,
    &kRegionalPcntNWhiteledParams,
    &kRegionalPcntWarningLightParams,
    &kRegionalPcntNWarningLightParams,
    &kRegionalPcntHttpParams,
    &kRegionalPcntNHttpParams,
    &kTriggerAlarms,
    &kExceptionHttpParams,
    &kSnapshot,
    &kSnapshotSchedule,
};

}  // namespace qvdb

// ---- Motion -------------------------------------------------------------------------------------
QVDB_KEYED_FUNCTIONS(motion, motion_record, qvdb::kMotion)
QVDB_TABLE_FUNCTIONS(motions, motion_record, qvdb::kMotion)
QVDB_SCHEDULE_FUNCTIONS(motion, qvdb::kMotionSchedule)
QVDB_SCHEDULE_FUNCTIONS(motion_effective, qvdb::kMotionEffectiveSchedule)
QVDB_SCHEDULE_FUNCTIONS(motion_audible, qvdb::kMotionAudibleSchedule)
QVDB_SCHEDULE_FUNCTIONS(motion_email, qvdb::kMotionEmailSchedule)
QVDB_SCHEDULE_FUNCTIONS(motion_ptz, qvdb::kMotionPtzSchedule)

// ---- Video loss ---------------------------------------------------------------------------------
QVDB_KEYED_FUNCTIONS(video_lost, video_loss_record, qvdb::kVideoLoss)
QVDB_TABLE_FUNCTIONS(video_losts, video_loss_record, qvdb::kVideoLoss)
QVDB_SCHEDULE_FUNCTIONS(video_loss, qvdb::kVideoLossSchedule)
QVDB_SCHEDULE_FUNCTIONS(videoloss_audible, qvdb::kVideoLossAudibleSchedule)
QVDB_SCHEDULE_FUNCTIONS(videoloss_email, qvdb::kVideoLossEmailSchedule)
QVDB_SCHEDULE_FUNCTIONS(videoloss_ptz, qvdb::kVideoLossPtzSchedule)

// ---- Smart events -------------------------------------------------------------------------------
// read_smart_event fails (-1) for a channel and index never written.
QVDB_SUBKEYED_FUNCTIONS(smart_event, event_action_record, qvdb::kSmartEvent)
QVDB_SUB_SCHEDULE_FUNCTIONS(smart_event_effective, qvdb::kSmartEventEffectiveSchedule)
QVDB_SUB_SCHEDULE_FUNCTIONS(smart_event_audible, qvdb::kSmartEventAudibleSchedule)
QVDB_SUB_SCHEDULE_FUNCTIONS(smart_event_mail, qvdb::kSmartEventMailSchedule)
QVDB_SUB_SCHEDULE_FUNCTIONS(smart_event_ptz, qvdb::kSmartEventPtzSchedule)
// The store names of smart-event index `index` (0..8): kind 0 the schedule, 1 the parameters.
// 0 and the name in name[0..size), or -1 (bad kind or index, or too small a buffer).
int get_vca_white_table_name(int kind, int index, char* name, int size);
// Same kind, index and size contract as get_vca_white_table_name, for the warning-light stores.
int get_vca_warning_light_table_name(int kind, int index, char* name, int size);
// Same contract again, for the HTTP-notification stores of a smart-event index.
int get_vca_http_table_name(int kind, int index, char* name, int size);
// Copies the action record of (chnid, index), its four schedules, its white-LED, warning-light
// and HTTP-notification schedules and parameters and its PTZ moves to every channel of mask
// (chnid itself skipped), in one transaction. 0 or -1.
int copy_smart_event_action(const char* db, int index, int chnid, uint64_t mask);

// ---- Number-plate lists -------------------------------------------------------------------------
QVDB_SUBKEYED_FUNCTIONS(anpr_event, event_action_record, qvdb::kAnprEvent)
QVDB_SUB_SCHEDULE_FUNCTIONS(anpr_effective, qvdb::kAnprEffectiveSchedule)
QVDB_SUB_SCHEDULE_FUNCTIONS(anpr_audible, qvdb::kAnprAudibleSchedule)
QVDB_SUB_SCHEDULE_FUNCTIONS(anpr_mail, qvdb::kAnprMailSchedule)
QVDB_SUB_SCHEDULE_FUNCTIONS(anpr_ptz, qvdb::kAnprPtzSchedule)
// The plate database: entries by plate text (see kAnprDbPath).
int write_anpr_list(const char* db, const anpr_list_entry* entry);
// Takes the plate of *entry as its key, like write_anpr_list.
int update_anpr_list(const char* db, const anpr_list_entry* entry);
// Inserts or replaces entries[0..count) in one transaction.
int write_anpr_list_replace_batch(const char* db, const anpr_list_entry* entries, int count);
// Removes the entry of entry->plate (0 also when there is none).
int delete_anpr_list(const char* db, const anpr_list_entry* entry);
// Removes the entries of entries[0..count).plate in one transaction.
int delete_anpr_lists(const char* db, const anpr_list_entry* entries, int count);
// Fills *entry with the stored entry of `plate`; when there is none, entry->plate is empty and
// 0 is returned all the same. -1 on failure.
int read_anpr_list_plate(const char* db, anpr_list_entry* entry, const char* plate);
// Replaces, for each edit, the entry of edit.old_plate by edit.entry (the old plate removed,
// the new one added or its type changed), all in one transaction: 0, or -1 with nothing changed.
int edit_anpr_lists(const char* db, const anpr_list_edit* edits, int count);
// The entries from the first-th on, in plate order, into entries[0..count): how many were read,
// or -1.
int read_anpr_list_page(const char* db, anpr_list_entry* entries, int first, int count);
// How many plates the lists hold, or -1.
int read_anpr_list_count(const char* db);

// ---- Counting regions ---------------------------------------------------------------------------
inline int read_regional_pcnt_event(const char* db, event_action_record* record, int chnid,
                                    int region) {
    // The key is the pair (chnid, region), with region expected in 0..3. get's result passes
    // through qvdb::status to become the int returned, while put and copy_to below are returned as
    // they come.
    return qvdb::status(qvdb::get(db, qvdb::kRegionalPcntEvent, nullptr, {chnid, region}, record));
}
// The channel written is the one inside the record, record->chnid; region supplies the sub.
inline int write_regional_pcnt_event(const char* db, const event_action_record* record,
                                     int region) {
    // A null record gives -1 before the database is touched.
    return record
               ? qvdb::put(db, qvdb::kRegionalPcntEvent, nullptr, {record->chnid, region}, record)
               : -1;
}
// record is the source copied to the channels of mask under sub region, as copy_smart_event_action
// does for smart events.
inline int copy_regional_pcnt_event(const char* db, const event_action_record* record, int region,
                                    uint64_t mask) {
    // copy_to's result is returned unchanged.
    return qvdb::copy_to(db, qvdb::kRegionalPcntEvent, nullptr, record, mask, region);
}
// Schedule kinds: 1 audible, 2 e-mail, 3 PTZ, 4 white LED, 6 HTTP notification, 7 warning light;
// any other kind fails.
int read_regional_pcnt_schedule(const char* db, int kind, schedule_record* schedule, int chnid,
                                int region);
// Unlike write_regional_pcnt_event, the channel comes from chnid rather than from the record. The
// kinds are the same as for read.
int write_regional_pcnt_schedule(const char* db, int kind, const schedule_record* schedule,
                                 int chnid, int region);
// The same kind numbers apply. The schedule is copied to the channels of mask under sub region.
int copy_regional_pcnt_schedule(const char* db, int kind, const schedule_record* schedule,
                                uint64_t mask, int region);

// ---- System exceptions --------------------------------------------------------------------------
QVDB_SINGLE_FUNCTIONS(trigger_alarms, trigger_alarms_record, qvdb::kTriggerAlarms)
// The name of exception kind index (0..13) in name[0..size); "" for an unused slot. 0 or -1.
int get_exception_name(int index, char* name, int size);

// ---- Snapshots ----------------------------------------------------------------------------------

// Reads channel chnid (0..63) and sets rec->id to it; a channel never written reads zeroed, 0.
int read_snapshot(const char* db, snapshot_record* rec, int chnid);
// Stores *rec for channel rec->id.
int write_snapshot(const char* db, const snapshot_record* rec);
// Stores *rec (with id set to each channel) for every channel whose bit is set in mask, in one
// transaction: either every channel of the mask changes or none does.
int copy_snapshots(const char* db, const snapshot_record* rec, uint64_t mask);
// Fills the whole snapshot_schedule_record for channel chnid. It is the counterpart of
// write_snapshot_schedules, which takes one such record per channel from a table indexed by
// channel.
int read_snapshot_schedule(const char* db, snapshot_schedule_record* schedule, int chnid);
// Stores table[c] for every channel c of the list (ids 0..63), in one transaction.
int write_snapshot_schedules(const char* db, const snapshot_schedule_record* table,
                             const snapshot_channel_list* list);
