// The camera area's messages. The stand-in keeps the cameras it knows in memory, as the daemon
// does: those stored in the configuration database when it is first asked, then each camera
// added (1201) or changed (1203), read from the database the pages have just written, until it
// is deleted (1202). The list (3201) answers their live state, every camera connected.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/qvdb/qvdb.h"
#include "tools/daemon_standin/answer_table.h"
#include "tools/daemon_standin/answers/camera_state.h"

namespace {

// Written into both state and connect_state of every live record.
constexpr int kConnected = 1;
// Used when a stored camera has no positive main RTSP port.
constexpr int kDefaultRtspPort = 554;

template <std::size_t N>
void copy_text(char (&field)[N], const char* text) {
    // snprintf cuts the text to the field and NUL-terminates it.
    std::snprintf(field, N, "%s", text);
}

int32_t first_int(std::span<const uint8_t> payload, int32_t fallback) {
    // Returns fallback when the payload is shorter than four bytes; the camera notes pass -1, so a
    // short message names channel -1.
    int32_t value = fallback;
    if (payload.size() >= sizeof value)
        std::memcpy(&value, payload.data(), sizeof value);
    return value;
}

// A channel holds a camera when it is enabled or has an address.
bool holds_camera(const camera_record& camera) {
    return camera.enable != 0 || camera.ip_addr[0] != '\0';
}

camera_state_record live_state(int channel, const camera_record& camera) {
    camera_state_record state{};
    ipc_model_record model{};
    // The model name is looked up by the camera's protocol in the configuration database.
    read_ipc_model(kConfigDbPath, &model, camera.protocol);
    state.channel = channel;
    state.manage_port = camera.manage_port;
    state.protocol = camera.protocol;
    state.state = kConnected;
    // Example: a stored port of 0 answers 554.
    state.main_rtsp_port = camera.main_rtsp_port > 0 ? camera.main_rtsp_port : kDefaultRtspPort;
    copy_text(state.ip_addr, camera.ip_addr);
    copy_text(state.vendor, "Generic");
    // Serial numbers are one-based: channel 0 gives SN00000001.
    std::snprintf(state.sn, sizeof state.sn, "SN%08d", channel + 1);
    copy_text(state.sn_real, state.sn);
    copy_text(state.fw_version, "V1.0.0");
    copy_text(state.mac, camera.mac_addr);
    copy_text(state.model, model.name);
    state.poe_channel = camera.poe_channel;
    state.physical_port = camera.physical_port;
    state.alarm_in = 1;
    state.alarm_out = 1;
    state.minor_id = camera.minor_id;
    // The sub-stream is reported connected only when the camera has it enabled.
    state.sub_state = camera.sub_stream_enable != 0 ? kConnected : 0;
    state.connect_state = kConnected;
    copy_text(state.ddns, camera.ddns);
    return state;
}

class KnownCameras {
  public:
    // Loads the stored cameras first, so the first full load cannot later overwrite this refresh.
    // A successful read replaces the channel's live state even when the camera is neither enabled
    // nor has an address. A failed read leaves any earlier entry as it was.
    void refresh(int channel) {
        std::lock_guard lock(mutex_);
        load_once();
        camera_record camera{};
        if (read_camera(kConfigDbPath, &camera, channel) == 0)
            cameras_[channel] = live_state(channel, camera);
    }
    // Loads first, so a camera deleted before the first query is not brought back by the first
    // load.
    void forget(int channel) {
        std::lock_guard lock(mutex_);
        load_once();
        cameras_.erase(channel);
    }
    bool holds(int channel) {
        std::lock_guard lock(mutex_);
        load_once();
        return cameras_.count(channel) != 0;
    }
    // Concatenates the records in ascending channel order (std::map), with no count or separator.
    // With no cameras it answers an empty payload.
    std::vector<uint8_t> states() {
        std::lock_guard lock(mutex_);
        load_once();
        std::vector<uint8_t> payload;
        for (const auto& [channel, state] : cameras_) {
            std::vector<uint8_t> bytes = record_bytes(state);
            payload.insert(payload.end(), bytes.begin(), bytes.end());
        }
        return payload;
    }

  private:
    // Runs under the caller's lock. It scans channels 0..kMaxChannels-1 and keeps those whose
    // stored record holds a camera.
    void load_once() {
        if (loaded_)
            return;
        // Set before the scan, so the load is not repeated even when no channel holds a camera.
        loaded_ = true;
        for (int channel = 0; channel < kMaxChannels; ++channel) {
            camera_record camera{};
            if (read_camera(kConfigDbPath, &camera, channel) == 0 && holds_camera(camera))
                cameras_[channel] = live_state(channel, camera);
        }
    }

    std::mutex mutex_;
    bool loaded_ = false;
    std::map<int, camera_state_record> cameras_;
};

KnownCameras& known_cameras() {
    static KnownCameras cameras;
    return cameras;
}

// Two cameras of the searched protocol on the local network.
std::vector<uint8_t> search_results(std::span<const uint8_t> message) {
    // The searched protocol is the message's first int, or 0 when the message is shorter than four
    // bytes.
    const int32_t protocol = first_int(message, 0);
    std::vector<uint8_t> payload;
    // Example: host 201 gives serial SN00000201 and name IPC-201, and the MAC's last byte is 201
    // in hex.
    for (int host : {201, 202}) {
        camera_search_result found{};
        std::snprintf(found.ip_addr, sizeof found.ip_addr, "192.168.1.%d", host);
        std::snprintf(found.mac_addr, sizeof found.mac_addr, "02:00:00:00:01:%02x", host);
        found.manage_port = 80;
        found.protocol = protocol;
        copy_text(found.vendor, "Generic");
        std::snprintf(found.sn, sizeof found.sn, "SN%08d", host);
        copy_text(found.sn_real, found.sn);
        copy_text(found.fw_version, "V1.0.0");
        copy_text(found.model, "IPC");
        copy_text(found.netmask, "255.255.255.0");
        copy_text(found.dns, "192.168.1.1");
        copy_text(found.gateway, "192.168.1.1");
        copy_text(found.netif, "eth0");
        found.active_status = 1;
        std::snprintf(found.name, sizeof found.name, "IPC-%d", host);
        std::vector<uint8_t> bytes = record_bytes(found);
        payload.insert(payload.end(), bytes.begin(), bytes.end());
    }
    return payload;
}

// The added and changed notes both re-read the channel from the database, while the deleted note
// drops it. All three take the channel from the message's first int.
const AnswerRows kCameraAnswers{
    accept<camera_added_msg>(
        [](std::span<const uint8_t> message) { known_cameras().refresh(first_int(message, -1)); }),
    accept<camera_deleted_msg>(
        [](std::span<const uint8_t> message) { known_cameras().forget(first_int(message, -1)); }),
    accept<camera_changed_msg>(
        [](std::span<const uint8_t> message) { known_cameras().refresh(first_int(message, -1)); }),
    accept<camera_poe_changed_msg>(),
    answer_built<camera_search_msg>(search_results),
    answer_built<camera_list_msg>(
        [](std::span<const uint8_t>) { return known_cameras().states(); }),
    answer<camera_login_test_msg>(int32_words({0})),   // status 0: the login works
    answer<camera_access_test_msg>(int32_words({0})),  // status 0: the camera answers
};

}  // namespace

// The camera parameter area asks this to decide whether a channel answers as online. The first
// call may load the whole database.
bool camera_on_channel(int32_t channel) {
    return known_cameras().holds(channel);
}
