// The camera parameters the daemon relays to the cameras. The stand-in plays the cameras: each
// channel's values live in memory, a set changes them and the next query answers them (the
// query of a channel never set answers zeros with the channel echoed). A channel without a
// camera (camera_on_channel, from the camera area) answers as an offline camera: queries answer
// their record with the channel echoed and nothing else (res -1 where the record has one), sets
// answer status -1 and change nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "tools/daemon_standin/answer_table.h"
#include "tools/daemon_standin/answers/camera_state.h"

namespace {

// Status of a set on a channel without a camera, and the res of an offline record.
constexpr int32_t kOffline = -1;
// Status of a set that was stored.
constexpr int32_t kDone = 0;

// One kind of camera value per channel, behind a mutex (one thread per connection).
template <typename Record>
class ChannelValues {
  public:
    // A channel never set gets a value-initialised record, all zeros.
    Record get(int32_t channel) {
        std::lock_guard lock(mutex_);
        auto found = values_.find(channel);
        return found != values_.end() ? found->second : Record{};
    }
    // Replaces the whole record; nothing is merged.
    void set(int32_t channel, const Record& record) {
        std::lock_guard lock(mutex_);
        values_[channel] = record;
    }

  private:
    std::mutex mutex_;
    std::map<int32_t, Record> values_;
};

template <typename Record>
ChannelValues<Record>& values_of() {
    // One store per record type, created on first use. Types that share a layout but are distinct,
    // such as schedule_a and schedule_c, get separate stores.
    static ChannelValues<Record> values;
    return values;
}

// The channel a record names at its start.
int32_t channel_of(std::span<const uint8_t> payload) {
    // A payload shorter than four bytes names channel -1.
    int32_t channel = -1;
    if (payload.size() >= sizeof channel)
        std::memcpy(&channel, payload.data(), sizeof channel);
    return channel;
}

bool online(int32_t channel) {
    // Every online test asks the camera area's kept list. A camera added or deleted there changes
    // these answers from the next message on.
    return camera_on_channel(channel);
}

// A query: the channel's kept record (its channel field set), or the offline record.
template <typename Record>
std::vector<uint8_t> kept_record(int32_t channel, int32_t Record::*channel_field) {
    // An offline channel gets a zeroed record. Either way the channel field is overwritten with
    // the asked channel, so an online channel never set answers zeros plus its channel.
    Record record = online(channel) ? values_of<Record>().get(channel) : Record{};
    record.*channel_field = channel;
    return record_bytes(record);
}

template <typename Record>
std::vector<uint8_t> status_of_set(int32_t channel, const Record& record) {
    // An offline set answers -1 and stores nothing.
    if (!online(channel))
        return int32_words({kOffline});
    values_of<Record>().set(channel, record);
    return int32_words({kDone});
}

// ---- Watermark ----
std::vector<uint8_t> watermark_set(std::span<const uint8_t> payload) {
    auto message = payload_as<watermark_set_msg>(payload);
    // The message's own channel must be online. The value is then stored on each online channel
    // whose copy flag is the character '1', and the message's channel is included only if its own
    // flag is '1'.
    if (!online(message.channel))
        return int32_words({kOffline});
    for (int channel = 0; channel < 64; ++channel) {
        if (message.copy[channel] != '1' || !online(channel))
            continue;
        // The third field of the record is stored as 0. The text is copied byte for byte, so a
        // watermark without a NUL stays without one.
        watermark_record record{channel, message.enable, 0, {}};
        std::memcpy(record.watermark, message.watermark, sizeof record.watermark);
        values_of<watermark_record>().set(channel, record);
    }
    return int32_words({kDone});
}

// ---- Image enhancement (set without a reply) ----
void enhancement_set(std::span<const uint8_t> payload) {
    auto message = payload_as<image_enhancement_set_msg>(payload);
    // No reply is sent. Each listed channel that is online gets the same values, and offline ones
    // are skipped.
    for (int32_t channel : message.channels) {
        if (online(channel))
            values_of<image_enhancement_record>().set(channel, {channel, message.values});
    }
}

// ---- Image display ----
std::vector<uint8_t> display_set(std::span<const uint8_t> payload) {
    auto set = payload_as<image_display_set_msg>(payload);
    // Starts from the kept record, so fields the set does not carry keep their earlier values.
    image_display_record record = values_of<image_display_record>().get(set.channel);
    record.channel = set.channel;
    record.colorkiller = set.colorkiller;
    record.exposurectrl = set.exposurectrl;
    record.lighttype = set.lighttype;
    record.mirctrl = set.mirctrl;
    record.localdisplay = set.localdisplay;
    record.ircutaddaytonight = set.ircutaddaytonight;
    record.ircutadnighttoday = set.ircutadnighttoday;
    record.corridormode = set.corridormode;
    record.imagerotation = set.image_rotation;
    record.smokeddomecover = set.smokeddomecover;
    record.smartwhitestrength = set.smartwhitestrength;
    record.dn_refocus = set.dn_refocus;
    record.keep_correct_aspect_ratio = set.keep_correct_aspect_ratio;
    record.near_smartir_value = set.near_smartir_value;
    // The online check happens only here, so the record built above is dropped for an offline
    // channel.
    return status_of_set(set.channel, record);
}

// ---- One key of a camera's web settings: kept by channel, page, HTTP name and key. Every
// set is answered 0 (the PTZ pages send them too, without reading the answer). ----
using SettingKey = std::tuple<int32_t, std::string, std::string, std::string>;
// Kept without regard to online state: settings are stored and answered for any channel number.
std::mutex g_settings_mutex;
std::map<SettingKey, std::string> g_settings;

template <std::size_t N>
std::string field_text(const char (&field)[N]) {
    // Reads up to the first NUL or the end of the field, so a field without a NUL is still
    // bounded.
    return std::string(field, strnlen(field, N));
}

// Keys compare as texts, so bytes after a NUL in a field do not split one setting into two.
SettingKey setting_key(const ipc_common_param_record& setting) {
    return {setting.chnid, field_text(setting.page_name), field_text(setting.http_name),
            field_text(setting.key)};
}

std::vector<uint8_t> setting_set(std::span<const uint8_t> payload) {
    auto setting = payload_as<set_ipc_common_param_msg>(payload).setting;
    std::lock_guard lock(g_settings_mutex);
    // A later set of the same key replaces the value, and the answer is 0 for any channel.
    g_settings[setting_key(setting)] = field_text(setting.value);
    return int32_words({kDone});
}

std::vector<uint8_t> setting_query(std::span<const uint8_t> payload) {
    auto setting = payload_as<ipc_common_param_query_msg>(payload).setting;
    // Clears the value the query carried, so an unknown key answers an empty value.
    std::memset(setting.value, 0, sizeof setting.value);
    std::lock_guard lock(g_settings_mutex);
    auto found = g_settings.find(setting_key(setting));
    if (found != g_settings.end())
        std::memcpy(setting.value, found->second.data(),
                    std::min(found->second.size(), sizeof setting.value - 1));
    // The answer echoes the query's channel, page, name and key.
    return record_bytes(setting);
}

// ---- Local GUI command: a 16-byte header, then "done: <command>" ----
std::vector<uint8_t> gui_command(std::span<const uint8_t> payload) {
    auto command = payload_as<gui_command_msg>(payload);
    std::string text = "done: " + field_text(command.command);
    // Zero bytes up to kGuiReplyTextOffset, then the text with no terminating NUL. Example: a
    // command "reboot" answers the header followed by "done: reboot".
    std::vector<uint8_t> reply(kGuiReplyTextOffset, 0);
    reply.insert(reply.end(), text.begin(), text.end());
    return reply;
}

std::vector<uint8_t> text_bytes(const std::string& text) {
    // No terminating NUL; an empty string gives an empty payload.
    return std::vector<uint8_t>(text.begin(), text.end());
}

// ---- Camera models: 64 entries, the channels with a camera filled in ----
camera_model_record camera_model(int32_t channel) {
    camera_model_record model{};
    model.channel = channel;
    if (online(channel)) {
        // Example: online channel 3 answers model IPC-3 at an address ending in .103. An offline
        // channel carries only its channel.
        std::snprintf(model.ipaddr, sizeof model.ipaddr, "192.168.1.%d", 100 + channel);
        std::snprintf(model.model, sizeof model.model, "IPC-%d", channel);
        std::snprintf(model.fwversion, sizeof model.fwversion, "V1.0.0");
    }
    return model;
}

std::vector<uint8_t> channels_model(std::span<const uint8_t>) {
    std::vector<uint8_t> reply;
    // Always 64 records in channel order, whether or not a channel holds a camera.
    for (int32_t channel = 0; channel < 64; ++channel) {
        std::vector<uint8_t> bytes = record_bytes(camera_model(channel));
        reply.insert(reply.end(), bytes.begin(), bytes.end());
    }
    return reply;
}

// ---- Event stream ----
std::vector<uint8_t> event_stream_set(std::span<const uint8_t> payload) {
    auto set = payload_as<event_stream_set_msg>(payload);
    // The record's last field is stored as 0.
    return status_of_set(set.channel, event_stream_record{set.channel, set.enable, set.framerate,
                                                          set.bitrate, set.iframeinterval, 0});
}

// ---- Audio: a camera that supports audio, with its choices ----
audio_info_record audio_choices(int32_t channel) {
    audio_info_record audio{};
    audio.channel = channel;
    if (!online(channel)) {
        // An offline record holds only the channel and res -1, with support left 0.
        audio.res = kOffline;
        return audio;
    }
    audio.support = 1;
    audio.bitrate_count = 2;
    audio.bitrates[0] = 32;
    audio.bitrates[1] = 64;
    audio.sample_rate_count = 2;
    audio.sample_rates[0] = 8000;
    audio.sample_rates[1] = 16000;
    audio.option_count = 1;
    std::snprintf(audio.options[0].name, sizeof audio.options[0].name, "encoding");
    audio.options[0].count = 2;
    audio.options[0].values[0] = 0;
    audio.options[0].values[1] = 1;
    return audio;
}

std::vector<uint8_t> audio_query(std::span<const uint8_t> payload) {
    const int32_t channel = channel_of(payload);
    audio_info_record audio = audio_choices(channel);
    // Only the values a set carries come from the store; the choice lists always come from
    // audio_choices. A never-set channel's kept record is all zeros, so the check fails except on
    // channel 0, where copying zeros changes nothing.
    audio_info_record kept = values_of<audio_info_record>().get(channel);
    if (online(channel) && kept.channel == channel) {
        audio.audio_enable = kept.audio_enable;
        audio.audio_mode = kept.audio_mode;
        audio.denoise = kept.denoise;
        audio.output_volume = kept.output_volume;
        audio.audio_bitrate = kept.audio_bitrate;
        audio.encode_value = kept.encode_value;
        audio.sample_rate_value = kept.sample_rate_value;
    }
    return record_bytes(audio);
}

std::vector<uint8_t> audio_set(std::span<const uint8_t> payload) {
    auto set = payload_as<audio_info_set_msg>(payload);
    // Stores a zeroed record holding only the set's values, under the same record type the query
    // reads back.
    audio_info_record kept{};
    kept.channel = set.channel;
    kept.audio_enable = set.audio_enable;
    kept.audio_mode = set.audio_mode;
    kept.denoise = set.denoise;
    kept.output_volume = set.output_volume;
    kept.audio_bitrate = set.audio_bitrate;
    kept.encode_value = set.encoding;
    kept.sample_rate_value = set.sample_rate;
    return status_of_set(set.channel, kept);
}

std::vector<uint8_t> system_info(std::span<const uint8_t> payload) {
    ipc_system_info_record info{};
    // res and audio_support both follow the channel's online state; every other field stays zero.
    info.res = online(channel_of(payload)) ? kDone : kOffline;
    info.audio_support = online(channel_of(payload)) ? 1 : 0;
    return record_bytes(info);
}

std::vector<uint8_t> custom_param(std::span<const uint8_t> payload) {
    auto query = payload_as<custom_param_msg>(payload);
    custom_param_record reply{};
    reply.channel = query.channel;
    reply.res = online(query.channel) ? kDone : kOffline;
    // Example: an online query with url "/a" answers data "url=/a"; an offline one answers only
    // the channel and res -1.
    if (reply.res == kDone)
        std::snprintf(reply.data, sizeof reply.data, "url=%s", field_text(query.url).c_str());
    return record_bytes(reply);
}

// ---- Auto tracking, event schedule: sets with a copy mask ----
std::vector<uint8_t> tracking_set(std::span<const uint8_t> payload) {
    auto set = payload_as<auto_tracking_set_msg>(payload);
    // Stores the whole tracking record under the channel it names.
    return status_of_set(set.tracking.channel, set.tracking);
}

std::vector<uint8_t> event_schedule_set(std::span<const uint8_t> payload) {
    auto set = payload_as<ipc_event_schedule_set_msg>(payload);
    return status_of_set(set.event.channel, set.event);
}

// ---- Sets without a reply ----
template <typename M, typename Record>
void keep_sent(std::span<const uint8_t> payload, Record M::*record, int32_t Record::*channel) {
    // Copies the message, picks its record and stores it only when the channel that record names
    // is online.
    M message = payload_as<M>(payload);
    const Record& kept = message.*record;
    if (online(kept.*channel))
        values_of<Record>().set(kept.*channel, kept);
}

// 3279 replaces the templates of the same id and adds the others.
void day_night_set(std::span<const uint8_t> payload) {
    auto set = payload_as<day_night_set_msg>(payload).templates;
    if (!online(set.channel))
        return;
    day_night_record kept = values_of<day_night_record>().get(set.channel);
    kept.channel = set.channel;
    kept.type = set.type;
    // A negative or oversized count is clamped to 0..kDayNightTemplates.
    const int given = std::clamp(set.count, 0, kDayNightTemplates);
    for (int i = 0; i < given; ++i) {
        int slot = 0;
        // Recomputed each round because the count grows as new ids are appended.
        const int kept_count = std::clamp(kept.count, 0, kDayNightTemplates);
        while (slot < kept_count && kept.templates[slot].id != set.templates[i].id) ++slot;
        // When the table is full and the id is unknown, the template is dropped. Otherwise slot is
        // the matching id or the next free slot. Example: kept ids {1,2} and set ids {2,5}: id 2
        // replaces slot 1, id 5 goes to slot 2 and count becomes 3.
        if (slot == kDayNightTemplates)
            continue;
        kept.templates[slot] = set.templates[i];
        kept.count = std::max(kept.count, slot + 1);
    }
    values_of<day_night_record>().set(set.channel, kept);
}

void detect_areas_set(std::span<const uint8_t> payload) {
    auto set = payload_as<detect_areas_set_msg>(payload);
    if (!online(set.channel))
        return;
    // Starts from zero, so a set replaces every area rather than merging, and the frame is always
    // 704 by 576.
    detect_areas_record kept{};
    kept.channel = set.channel;
    kept.enable = set.enable;
    kept.frame = {0, 0, 704, 576};
    // Areas past kReportedDetectAreas are dropped.
    kept.count = std::clamp(set.count, 0, kReportedDetectAreas);
    std::memcpy(kept.areas, set.areas, sizeof(detect_area) * static_cast<std::size_t>(kept.count));
    values_of<detect_areas_record>().set(set.channel, kept);
}

void detect_area_delete(std::span<const uint8_t> payload) {
    auto removed = payload_as<detect_area_delete_msg>(payload);
    // No online check here: a delete on an offline channel still edits its kept record, which
    // queries do not show while the channel is offline.
    detect_areas_record kept = values_of<detect_areas_record>().get(removed.channel);
    const int count = std::clamp(kept.count, 0, kReportedDetectAreas);
    // area_id indexes the current list; an index out of range is ignored.
    if (removed.area_id < 0 || removed.area_id >= count)
        return;
    // Shifts the later areas down by one. Example: with count 3, deleting 0 moves areas 1 and 2 to
    // slots 0 and 1, clears slot 2 and leaves count 2.
    std::memmove(&kept.areas[removed.area_id], &kept.areas[removed.area_id + 1],
                 sizeof(detect_area) * static_cast<std::size_t>(count - removed.area_id - 1));
    kept.areas[count - 1] = {};
    kept.count = count - 1;
    values_of<detect_areas_record>().set(removed.channel, kept);
}

// Schedules A and C are kept apart, as two records of the camera.
struct schedule_a : camera_schedule_record {};
struct schedule_c : camera_schedule_record {};

template <typename Kept>
void schedule_set(std::span<const uint8_t> payload) {
    Kept kept{};
    // Fills the base part from the message's schedule; the derived type only chooses which store
    // it goes to.
    static_cast<camera_schedule_record&>(kept) =
        payload_as<camera_schedule_a_set_msg>(payload).schedule;
    if (online(kept.channel))
        values_of<Kept>().set(kept.channel, kept);
}

template <typename Kept>
std::vector<uint8_t> schedule_query(std::span<const uint8_t> payload) {
    const int32_t channel = channel_of(payload);
    // Kept{} converts to the base record by copying its base part, and the channel is set to the
    // asked one either way.
    camera_schedule_record record = online(channel) ? values_of<Kept>().get(channel) : Kept{};
    record.channel = channel;
    return record_bytes(record);
}

// ---- Camera firmware upgrade: every camera of the mask reports 100 (done) ----
std::mutex g_upgrade_mutex;
// Only the latest start is kept. A state query answers it, all zeros before the first start.
camera_upgrade_state_record g_upgrade{};

camera_upgrade_state_record upgrade_of(uint64_t mask) {
    camera_upgrade_state_record state{};
    state.channel_mask = mask;
    for (int channel = 0; channel < 64; ++channel) {
        // Bit n of the mask selects channel n. Example: mask 0b101 with only channel 0 online
        // gives status[0]=100 and status[2]=-1; unselected channels stay 0.
        if (mask & (uint64_t{1} << channel))
            state.status[channel] = online(channel) ? 100 : kOffline;
    }
    return state;
}

std::vector<uint8_t> upgrade_start(std::span<const uint8_t> payload) {
    auto upgrade = payload_as<cameras_upgrade_msg>(payload).upgrade;
    std::lock_guard lock(g_upgrade_mutex);
    // Replaces the previous state, and the upgrade is reported finished at once.
    g_upgrade = upgrade_of(upgrade.channel_mask);
    return int32_words({kDone});
}

// Each query is paired with the set that stores the same record type, so the next query of that
// channel reads back what a set stored.
const AnswerRows kCameraParamAnswers{
    answer_built<watermark_query_msg>([](std::span<const uint8_t> payload) {
        return kept_record(channel_of(payload), &watermark_record::channel);
    }),
    answer_built<watermark_set_msg>(watermark_set),
    answer_built<image_enhancement_query_msg>([](std::span<const uint8_t> payload) {
        return kept_record(channel_of(payload), &image_enhancement_record::channel);
    }),
    accept<image_enhancement_set_msg>(enhancement_set),
    answer_built<image_display_query_msg>([](std::span<const uint8_t> payload) {
        return kept_record(channel_of(payload), &image_display_record::channel);
    }),
    answer_built<image_display_set_msg>(display_set),
    answer_built<ipc_common_param_query_msg>(setting_query),
    answer_built<set_ipc_common_param_msg>(setting_set),
    answer_built<gui_command_msg>(gui_command),
    answer<chip_code_msg>(text_bytes("QV-CHIP-0001")),
    answer<motion_status_msg>(record_bytes(motion_status_record{0})),
    answer_built<channels_model_msg>(channels_model),
    answer_built<camera_model_query_msg>([](std::span<const uint8_t> payload) {
        return record_bytes(camera_model(channel_of(payload)));
    }),
    answer_built<event_stream_query_msg>([](std::span<const uint8_t> payload) {
        return kept_record(channel_of(payload), &event_stream_record::channel);
    }),
    answer_built<event_stream_set_msg>(event_stream_set),
    answer_built<lpr_night_mode_msg>([](std::span<const uint8_t> payload) {
        return record_bytes(lpr_night_mode_record{channel_of(payload), 0});
    }),
    answer_built<audio_info_query_msg>(audio_query),
    answer_built<audio_info_set_msg>(audio_set),
    answer_built<ipc_system_info_msg>(system_info),
    answer_built<custom_param_msg>(custom_param),
    answer_built<auto_tracking_query_msg>([](std::span<const uint8_t> payload) {
        return kept_record(channel_of(payload), &auto_tracking_record::channel);
    }),
    answer_built<auto_tracking_set_msg>(tracking_set),
    answer_built<day_night_query_msg>([](std::span<const uint8_t> payload) {
        return kept_record(channel_of(payload), &day_night_record::channel);
    }),
    accept<day_night_set_msg>(day_night_set),
    answer_built<detect_areas_query_msg>([](std::span<const uint8_t> payload) {
        return kept_record(channel_of(payload), &detect_areas_record::channel);
    }),
    accept<detect_areas_set_msg>(detect_areas_set),
    accept<detect_area_delete_msg>(detect_area_delete),
    answer_built<camera_schedule_a_query_msg>(schedule_query<schedule_a>),
    answer_built<exposure_schedule_query_msg>([](std::span<const uint8_t> payload) {
        return kept_record(channel_of(payload), &exposure_schedule_record::channel);
    }),
    answer_built<camera_schedule_c_query_msg>(schedule_query<schedule_c>),
    accept<camera_schedule_a_set_msg>(schedule_set<schedule_a>),
    accept<exposure_schedule_set_msg>([](std::span<const uint8_t> payload) {
        keep_sent(payload, &exposure_schedule_set_msg::schedule,
                  &exposure_schedule_record::channel);
    }),
    accept<camera_schedule_c_set_msg>(schedule_set<schedule_c>),
    answer_built<ipc_event_schedule_query_msg>([](std::span<const uint8_t> payload) {
        return kept_record(channel_of(payload), &ipc_event_schedule_record::channel);
    }),
    answer_built<ipc_event_schedule_set_msg>(event_schedule_set),
    answer_built<ipc_log_query_msg>([](std::span<const uint8_t> payload) {
        const int32_t channel = channel_of(payload);
        // An offline channel answers an empty text.
        return text_bytes(online(channel) ? "2026-12-13 08:00:00 camera started\r\n" : "");
    }),
    answer_built<record_days_msg>([](std::span<const uint8_t>) {
        record_days_record days{};
        days.days[0] = 1;  // recordings on the 1st and the 13th
        days.days[12] = 1;
        return record_bytes(days);
    }),
    answer_built<record_days_text_msg>([](std::span<const uint8_t> payload) {
        record_days_text_record days{channel_of(payload), {}};
        // kMonthDays ASCII digits, with '1' only on the first day.
        std::memset(days.days, '0', kMonthDays);
        days.days[0] = '1';
        return record_bytes(days);
    }),
    answer_built<cameras_upgrade_msg>(upgrade_start),
    answer_built<cameras_upgrade_state_msg>([](std::span<const uint8_t>) {
        // The same lock as upgrade_start, so a query never sees a state that is only partly
        // copied.
        std::lock_guard lock(g_upgrade_mutex);
        return record_bytes(g_upgrade);
    }),
    answer_built<cameras_upgrade_online_msg>([](std::span<const uint8_t> payload) {
        // Built fresh from the asked mask, not from the last started upgrade.
        return record_bytes(
            upgrade_of(payload_as<cameras_upgrade_online_msg>(payload).upgrade.channel_mask));
    }),
    accept<cameras_upgrade_stop_msg>(),
};

}  // namespace
