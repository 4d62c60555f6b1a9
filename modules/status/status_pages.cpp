// The status pages: network interfaces ("/8000") and throughput ("/8001"), camera streams
// ("/8002"), events and alarms ("/8003"), storage totals ("/8008"), channel support ("/8009"),
// storage groups ("/8010", from the database alone) and the users signed in ("/8011"). Each
// page but "/8010" asks the daemon once with an empty payload; the reply callback answers.
#include <algorithm>
#include <string>

#include "core/device_sizes.h"
#include "modules/status/status_fields.h"
#include "modules/status/status_module.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::status {

namespace {

// The channels a page lists: "max_cameras", within the recorder's 64.
int listed_channels() {
    // Called in each loop test of the channel loops below, so every iteration asks max_cameras()
    // again rather than caching the count.
    return max_cameras();
}

void add_int(json_object* object, const char* key, int value) {
    json_object_object_add(object, key, json_object_new_int(value));
}
// json_object_new_string copies the text, so callers may pass a temporary such as
// key_of(...).c_str() or a local buffer that dies right after the call.
void add_text(json_object* object, const char* key, const char* text) {
    json_object_object_add(object, key, json_object_new_string(text));
}

// Every record of the reply, made an element by `encode`, in an array.
template <typename Record, typename Encode>
json_object* array_of_records(int count, const void* payload, Encode encode) {
    json_object* array = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        // An index whose record reply_record cannot produce is skipped, so the array can hold
        // fewer elements than count; a count of zero or less gives an empty array.
        if (std::optional<Record> record = reply_record<Record>(count, payload, i))
            json_array_append(array, encode(*record));
    }
    return array;
}

template <typename Record, std::size_t N>
json_object* object_of(const std::array<JsonField, N>& fields, const Record& record) {
    // The caller owns the returned object until it adds it to a parent with json_object_object_add
    // or json_array_append, which take over that reference.
    json_object* object = json_object_new_object();
    json_encode_fields(object, fields, record);
    return object;
}

// {"netif": [...]}
void answer_interfaces(json_object* list) {
    JsonPtr answer(json_object_new_object());
    // The add passes the list's reference to answer, so releasing answer also frees the list built
    // by the caller.
    json_object_object_add(answer.get(), "netif", list);
    answer_json(answer.get());
}

// ---- Camera streams -------------------------------------------------------------------------

json_object* stream_object(const stream_status& stream) {
    json_object* object = json_object_new_object();
    // The resolution fields go in a nested "res" object; the kStream fields go on the stream
    // object itself.
    json_object_object_add(object, "res", object_of(status_fields::kResolution, stream));
    json_encode_fields(object, status_fields::kStream, stream);
    return object;
}

json_object* missing_stream_object() {
    json_object* object = json_object_new_object();
    // A channel with no status record gets these four keys as the text "--", so the web page sees
    // strings where a reported stream has encoded fields.
    for (const char* key : {"res", "framerate", "bitrate", "connection"}) {
        add_text(object, key, "--");
    }
    return object;
}

// Name, enable and address come from the stored configuration for every channel; recordOn,
// alarmOn, main and sub come from the daemon's record only when status is non-null.
json_object* camera_object(int channel, const camera_status_record* status) {
    camera_record camera{};
    read_camera(kConfigDbPath, &camera, channel);
    // Starts empty so the name is "" when read_osd_name writes nothing.
    char name[128] = "";
    read_osd_name(kConfigDbPath, name, channel);
    std::string address = reply_text(camera.ip_addr);
    json_object* object = json_object_new_object();
    add_int(object, "id", channel);
    add_text(object, "name", name);
    add_int(object, "enable", camera.enable);
    // An empty address shows as "--" on this page; the event page below keeps it empty.
    add_text(object, "ipAddr", address.empty() ? "--" : address.c_str());
    if (status != nullptr) {
        add_int(object, "recordOn", status->record_on);
        add_int(object, "alarmOn", status->alarm_on);
        json_object_object_add(object, "main", stream_object(status->main));
        json_object_object_add(object, "sub", stream_object(status->sub));
    } else {
        add_text(object, "recordOn", "--");
        add_text(object, "alarmOn", "--");
        json_object_object_add(object, "main", missing_stream_object());
        json_object_object_add(object, "sub", missing_stream_object());
    }
    return object;
}

// ---- Event status ---------------------------------------------------------------------------

constexpr int kCameraAlarmIns = 4;

// Bit `bit` of the 64-bit mask at words `first` (low) and first + 1 (high).
int mask_bit(const int32_t* words, int first, int bit) {
    // Each word is cast to uint32_t before widening so that a negative int32 does not sign-extend
    // into the high half; for example, words[first] = -1 contributes 0xFFFFFFFF and leaves bits
    // 32-63 to words[first + 1].
    uint64_t mask = static_cast<uint32_t>(words[first]) |
                    uint64_t{static_cast<uint32_t>(words[first + 1])} << 32;
    // The channel is the bit: channels 0-31 read the low word, and channels 32-63 read the high
    // word. For example, channel 35 is bit 3 of words[first + 1].
    return static_cast<int>((mask >> bit) & 1u);
}

struct MaskKey {
    const char* key;
    int first_word;
};
// Each mask spans two consecutive words from first_word; "motionOn" reads words 2 and 3. Words 4
// and 5 lie in the gap before "entrance" and hold the recorder's own alarm output and input
// states.
constexpr MaskKey kEventMasks[] = {
    {"videolossOn", 0},     {"motionOn", 2},          {"entrance", 6},      {"exiting", 8},
    {"advancedMotion", 10}, {"tampering", 12},        {"lineCrossing", 14}, {"loitering", 16},
    {"humanDetection", 18}, {"objectleftremove", 20},
};
// People counts take two words per channel from word 24, "in" then "out"; channel 3 reads words 30
// and 31.
constexpr int kPeopleCounterWord = 24;
// Camera alarm masks take two words per input or output k at base + 2k; the state of input 2 is
// read from words 156 and 157.
constexpr int kAlarmInStateWord = 152;
constexpr int kAlarmOutStateWord = 160;
constexpr int kAlarmInTypeWord = 164;
constexpr int kAlarmOutTypeWord = 172;
// The recorder's outputs and inputs are single 32-bit words, with bit n for alarm n and no 64-bit
// pairing.
constexpr int kNvrOutputWord = 4;
constexpr int kNvrInputWord = 5;

// The camera alarm names of every channel: inputs 0-3, outputs 0-1 (with their delays).
struct CameraAlarmNames {
    // The tables are indexed [k][channel] and value-initialized, so any entry the reads leave
    // untouched is zero.
    camera_alarm_in_name_record inputs[kCameraAlarmIns][kMaxChannels]{};
    camera_alarm_out_name_record outputs[kCameraAlarmOuts][kMaxChannels]{};

    // All names are read once, up front, with one database read per input or output index; the
    // camera elements only look them up. The event callback allocates this object on the heap and
    // shares it across every channel.
    CameraAlarmNames() {
        for (int k = 0; k < kCameraAlarmOuts; ++k) {
            read_alarm_chnOut_event_names(kConfigDbPath, outputs[k], kMaxChannels, k);
        }
        for (int k = 0; k < kCameraAlarmIns; ++k) {
            read_alarm_chnIn_event_names(kConfigDbPath, inputs[k], kMaxChannels, k);
        }
    }
};

// For example, ("AlarmInName%d", 2) gives "AlarmInName2"; snprintf truncates anything beyond the
// 32-byte buffer.
std::string key_of(const char* format, int k) {
    char key[32];
    std::snprintf(key, sizeof key, format, k);
    return key;
}

// The event mask bits, alarm type bits and alarm state bits are all taken at bit `channel` of
// their 64-bit masks, while names and delays come from the stored tables; "ioOn" is always 1.
json_object* event_camera_object(int channel, const int32_t* words, const CameraAlarmNames& names) {
    camera_record camera{};
    read_camera(kConfigDbPath, &camera, channel);
    char name[128] = "";
    read_osd_name(kConfigDbPath, name, channel);
    json_object* object = json_object_new_object();
    add_int(object, "id", channel);
    add_text(object, "name", name);
    add_text(object, "ipAddr", reply_text(camera.ip_addr).c_str());
    for (const MaskKey& mask : kEventMasks) {
        add_int(object, mask.key, mask_bit(words, mask.first_word, channel));
    }
    add_int(object, "ioOn", 1);
    add_int(object, "in", words[kPeopleCounterWord + 2 * channel]);
    add_int(object, "out", words[kPeopleCounterWord + 2 * channel + 1]);
    for (int k = 0; k < kCameraAlarmIns; ++k) {
        add_text(object, key_of("AlarmInName%d", k).c_str(),
                 reply_text(names.inputs[k][channel].name).c_str());
        add_int(object, key_of("AlarmInType%d", k).c_str(),
                mask_bit(words, kAlarmInTypeWord + 2 * k, channel));
        add_int(object, key_of("AlarmInState%d", k).c_str(),
                mask_bit(words, kAlarmInStateWord + 2 * k, channel));
    }
    for (int k = 0; k < kCameraAlarmOuts; ++k) {
        add_text(object, key_of("AlarmOutName%d", k).c_str(),
                 reply_text(names.outputs[k][channel].name).c_str());
        add_int(object, key_of("AlarmOutDelay%d", k).c_str(), names.outputs[k][channel].delay_time);
        add_int(object, key_of("AlarmOutType%d", k).c_str(),
                mask_bit(words, kAlarmOutTypeWord + 2 * k, channel));
        add_int(object, key_of("AlarmOutState%d", k).c_str(),
                mask_bit(words, kAlarmOutStateWord + 2 * k, channel));
    }
    return object;
}

json_object* nvr_alarm_inputs(const int32_t* words) {
    int listed = alarm_inputs();
    // The vector holds kMaxAlarmIns value-initialized records, and the loop runs to
    // alarm_inputs(), not to the count the read reports.
    std::vector<alarm_in_record> inputs(kMaxAlarmIns);
    int count = 0;
    read_alarm_ins(kConfigDbPath, inputs.data(), &count);
    json_object* array = json_object_new_array();
    for (int n = 0; n < listed; ++n) {
        json_object* object = json_object_new_object();
        add_int(object, "id", n);
        add_text(object, "name", reply_text(inputs[n].name).c_str());
        add_int(object, "type", inputs[n].type);
        // The state is bit n of word 5; for example, word 5 = 0b101 marks inputs 0 and 2 on.
        // Masking with 1 keeps the result 0 or 1 even when the signed shift drags in sign bits.
        add_int(object, "state", (words[kNvrInputWord] >> n) & 1);
        json_array_append(array, object);
    }
    return array;
}

json_object* nvr_alarm_outputs(const int32_t* words) {
    int listed = alarm_outputs();
    std::vector<alarm_out_record> outputs(kMaxAlarmOuts);
    int count = 0;
    read_alarm_outs(kConfigDbPath, outputs.data(), &count);
    json_object* array = json_object_new_array();
    for (int n = 0; n < listed; ++n) {
        json_object* object = json_object_new_object();
        add_int(object, "id", n);
        add_text(object, "name", reply_text(outputs[n].name).c_str());
        add_int(object, "type", outputs[n].type);
        add_int(object, "duration", outputs[n].duration_time);
        // This mirrors the inputs: the state is bit n of word 4, and "duration" is the stored
        // duration_time.
        add_int(object, "state", (words[kNvrOutputWord] >> n) & 1);
        json_array_append(array, object);
    }
    return array;
}

// ---- Channel support ------------------------------------------------------------------------

char type_character(int32_t type) {
    // Types 1 and 2 become '1' and '2'; every other value, including 0 and negatives, becomes '0'.
    return type == 1 || type == 2 ? static_cast<char>('0' + type) : '0';
}

}  // namespace

// "/8000", "/8001", "/8002", "/8003", "/8008", "/8009", "/8011": one question to the daemon;
// the JSON error response when it does not answer.
int on_get_network_status(char* text) {
    // The request message is empty, and `text` is not read; the matching *_cb writes the answer
    // later, or the JSON error response goes out at once when the ask fails. Every handler returns
    // 0 either way.
    kStatusLink.ask_or_reply_error(netif_status_msg{}, kJsonResponse);
    return 0;
}
int on_get_network_speed(char* text) {
    kStatusLink.ask_or_reply_error(netif_speed_msg{}, kJsonResponse);
    return 0;
}
int on_get_camera_status(char* text) {
    kStatusLink.ask_or_reply_error(camera_status_msg{}, kJsonResponse);
    return 0;
}
int on_get_event_status(char* text) {
    kStatusLink.ask_or_reply_error(event_status_msg{}, kJsonResponse);
    return 0;
}
int on_get_storage_status(char* text) {
    kStatusLink.ask_or_reply_error(storage_status_msg{}, kJsonResponse);
    return 0;
}
int on_get_channel_support(char* text) {
    kStatusLink.ask_or_reply_error(channel_support_msg{}, kJsonResponse);
    return 0;
}
int on_cgi_get_online_user_status(char* text) {
    kStatusLink.ask_or_reply_error(online_users_msg{}, kJsonResponse);
    return 0;
}

// "/8004": nothing.
int on_status_noop(char* text) {
    // "/8004" answers with no content and asks the daemon nothing.
    answer_no_content();
    return 0;
}

// Reply 8301: {"netif": [interface...]}; no record gives an empty list.
bool on_get_network_status_cb(int count, void* payload) {
    // Each element holds the kInterface fields, then "ip6mode" from ip6_mode, then the IPv6
    // fields; a reply with no records still answers {"netif": []} and returns true.
    answer_interfaces(array_of_records<netif_status_record>(count, payload, [](const auto& record) {
        json_object* object = object_of(status_fields::kInterface, record);
        add_int(object, "ip6mode", record.ip6_mode);
        json_encode_fields(object, status_fields::kInterfaceIpv6, record);
        return object;
    }));
    return true;
}

// Reply 8302: {"netif": [{"id", "ifname", "RxSpeed", "TxSpeed"}...]}.
bool on_get_network_speed_cb(int count, void* payload) {
    answer_interfaces(array_of_records<netif_speed_record>(count, payload, [](const auto& record) {
        return object_of(status_fields::kSpeed, record);
    }));
    return true;
}

// Reply 8300: every channel below "max_cameras" (at most 64); the reply's records, in ascending
// channel order, fill the channels they name; a channel without one shows "--".
bool on_get_camera_status_cb(int count, void* payload) {
    // The cursor consumes a record only when its channel equals the current one. For example,
    // records for channels 0 and 2 give: channel 0 matches (cursor 1), channel 1 sees the
    // channel-2 record and shows "--", channel 2 matches. A record whose channel is already past
    // never advances the cursor, so every later channel shows "--".
    JsonPtr answer(json_object_new_object());
    json_object* cameras = json_object_new_array();
    int cursor = 0;
    for (int channel = 0; channel < listed_channels(); ++channel) {
        std::optional<camera_status_record> status =
            reply_record<camera_status_record>(count, payload, cursor);
        bool matched = status && status->channel == channel;
        if (matched)
            ++cursor;
        // &*status points into the optional of this iteration, and camera_object finishes with it
        // before the next iteration replaces it.
        json_array_append(cameras, camera_object(channel, matched ? &*status : nullptr));
    }
    json_object_object_add(answer.get(), "IPC", cameras);
    answer_json(answer.get());
    return true;
}

// Reply 8305: the cameras below "max_cameras" (at most 64), the recorder's alarm inputs (at most
// 16) and outputs (at most 4). A reply shorter than the record: the JSON error response.
bool on_get_event_status_cb(int count, void* payload) {
    return answer_first_record<event_status_record>(
        count, payload, kJsonResponse, [](const event_status_record& record) {
            const int32_t* words = record.words;
            // The names are read once per reply, here, instead of once per camera.
            auto names = std::make_unique<CameraAlarmNames>();
            JsonPtr answer(json_object_new_object());
            json_object* cameras = json_object_new_array();
            for (int channel = 0; channel < listed_channels(); ++channel) {
                json_array_append(cameras, event_camera_object(channel, words, *names));
            }
            json_object_object_add(answer.get(), "cameras", cameras);
            json_object_object_add(answer.get(), "alarmIn", nvr_alarm_inputs(words));
            json_object_object_add(answer.get(), "alarmOut", nvr_alarm_outputs(words));
            answer_json(answer.get());
        });
}

// Reply 8306: the first record's {"total", "free", "used"}.
bool on_get_storage_status_cb(int count, void* payload) {
    return answer_first_record<storage_totals_record>(
        count, payload, kJsonResponse, [](const storage_totals_record& record) {
            JsonPtr answer(object_of(status_fields::kStorage, record));
            answer_json(answer.get());
        });
}

// Reply 8263: {"support", "type"}, a character per channel.
bool on_get_channel_support_cb(int count, void* payload) {
    return answer_first_record<channel_support_block>(
        count, payload, kJsonResponse, [](const channel_support_block& block) {
            std::string support, type;
            for (const channel_support_entry& channel : block.channels) {
                // Each entry of block.channels adds one character in order: support is '1' only
                // when it equals 1. Both strings are as long as the block's channel array.
                support += channel.support == 1 ? '1' : '0';
                type += type_character(channel.type);
            }
            JsonPtr answer(json_object_new_object());
            add_text(answer.get(), "support", support.c_str());
            add_text(answer.get(), "type", type.c_str());
            answer_json(answer.get());
        });
}

// Reply 6719: a bare array of the users signed in.
bool on_cgi_get_online_user_status_cb(int count, void* payload) {
    // The answer is the array itself, not wrapped in an object; with no records it is [].
    JsonPtr answer(array_of_records<online_user_record>(count, payload, [](const auto& record) {
        return object_of(status_fields::kOnlineUser, record);
    }));
    answer_json(answer.get());
    return true;
}

// "/8010": {"channel": the 16 groups' channel texts, "disk": per disk port 1-36 its group + 1
// (0 when the disk is not enabled or not stored), "max_chan", "group_enable"}.
int on_get_group_status(char* text) {
    // Built from the configuration database alone; no daemon message is sent for this page.
    std::vector<disk_record> disks(kMaxDisks);
    int disk_count = 0;
    read_disks(kConfigDbPath, disks.data(), &disk_count);
    std::vector<int> groups_of_ports(kMaxDisks, 0);
    // The reported count is clamped to 0..kMaxDisks so that the loop stays inside the vector.
    for (int i = 0; i < std::clamp(disk_count, 0, kMaxDisks); ++i) {
        const disk_record& disk = disks[i];
        // disk.id is a 1-based port, and the stored value is group + 1. For example, id 3 in group
        // 0 sets index 2 to 1. Ids outside 1..kMaxDisks and disabled disks leave 0, and a later
        // record with the same id overwrites an earlier one.
        if (disk.id >= 1 && disk.id <= kMaxDisks && disk.enable != 0)
            groups_of_ports[disk.id - 1] = disk.group + 1;
    }
    std::vector<disk_group_record> groups(kMaxDiskGroups);
    // No count is returned, so all kMaxDiskGroups records are listed in "channel", including any
    // the read leaves zeroed.
    read_groups(kConfigDbPath, groups.data());

    JsonPtr answer(json_object_new_object());
    json_object* channels = json_object_new_array();
    for (const disk_group_record& group : groups) {
        json_array_append(channels, json_object_new_string(reply_text(group.channels).c_str()));
    }
    json_object* ports = json_object_new_array();
    for (int group : groups_of_ports) {
        json_array_append(ports, json_object_new_int(group));
    }
    json_object_object_add(answer.get(), "channel", channels);
    json_object_object_add(answer.get(), "disk", ports);
    add_int(answer.get(), "max_chan", max_cameras());
    // The "group_mode" parameter is read with a default of 0.
    add_int(answer.get(), "group_enable", get_param_int(kConfigDbPath, "group_mode", 0));
    answer_json(answer.get());
    return 0;
}

}  // namespace nvr::status
