// Camera channels: the list of cameras and their live state, one channel's settings, adding,
// editing and deleting a camera, the channel names, a camera's credentials and transport.
// Every change is stored first, then told to the daemon (1201, 1202, 1203, 1206) and reported
// with an operation log record that describes the camera.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/device_sizes.h"
#include "modules/camera/camera_module.h"
#include "platform/qvfs/qvfs.h"

namespace nvr::camera {

namespace {

using namespace camera_fields;

constexpr int kCameraLogDetailType = 111;

// What an operation log record tells of the camera it changed.
struct camera_log_detail {
    int32_t param_type;
    char ip_addr[64];
    int32_t manage_port;
    int32_t channel;  // channel + 1
    uint8_t reserved[64];
    char protocol[16];
    char transport[16];
    uint8_t sync_time;
    uint8_t pad[3];
};
static_assert(sizeof(camera_log_detail) == 176);
static_assert(offsetof(camera_log_detail, manage_port) == 68);
static_assert(offsetof(camera_log_detail, protocol) == 140);
static_assert(offsetof(camera_log_detail, transport) == 156);
static_assert(offsetof(camera_log_detail, sync_time) == 172);

const char* protocol_name(int32_t protocol) {
    switch (protocol) {
        case 0:
            return "ONVIF";
        case 1:
            return "RTSP";
        default:
            return "QVSF";
    }
}

const char* transport_name(int32_t transmit_protocol) {
    switch (transmit_protocol) {
        case 0:
            return "UDP";
        case 3:
            return "RTSP Over HTTPS";
        default:
            return "TCP";
    }
}

// The operation log record of a change to the stored camera, with its camera detail.
void log_camera(LogOperation operation, LogArea area, const camera_record& camera) {
    cgi_log_info record = ModuleLink::new_log_record(operation, area);
    record.channel = log_channel_number(camera.id);
    camera_log_detail detail{};
    detail.param_type = static_cast<int32_t>(area);
    std::snprintf(detail.ip_addr, sizeof detail.ip_addr, "%.*s",
                  static_cast<int>(strnlen(camera.ip_addr, sizeof camera.ip_addr)), camera.ip_addr);
    detail.manage_port = camera.manage_port;
    detail.channel = log_channel_number(camera.id);
    std::snprintf(detail.protocol, sizeof detail.protocol, "%s", protocol_name(camera.protocol));
    std::snprintf(detail.transport, sizeof detail.transport, "%s",
                  transport_name(camera.transmit_protocol));
    detail.sync_time = static_cast<uint8_t>(camera.sync_time);
    qvfs_log_pack_detail(&record, kCameraLogDetailType, &detail, sizeof detail);
    kCameraLink.send_log(record);
}

// The channel of a {"chnid": n} request; a missing key or a channel outside 0 to 63 answers
// the JSON error response.
std::optional<int> channel_or_reply_error(const char* text) {
    std::optional<channel_request> request =
        decode_checked_or_reply_error<channel_request>(text, kChannelRequest, kJsonResponse);
    if (!request)
        return std::nullopt;
    return request->chnid;
}

// Every channel's OSD record (the channel names), factory names where none was stored.
std::array<osd_record, kMaxChannels> channel_names() {
    std::array<osd_record, kMaxChannels> names{};
    int count = 0;
    qvdb::read_all(kConfigDbPath, qvdb::kOsd, names.data(), kMaxChannels, &count);
    return names;
}

json_object* channel_name(const std::array<osd_record, kMaxChannels>& names, int channel) {
    const char* name = names[channel].name;
    return json_object_new_string_len(name, static_cast<int>(strnlen(name, sizeof names[0].name)));
}

// Overwrites the stored camera with the request's settings: "/2003" takes the credentials only
// when "type" is 0, "/2004" always and also where the camera is plugged in.
enum class CameraSave { Edit, Add };

void apply_settings(json_object* request, CameraSave save, camera_record& camera) {
    camera_request_options options{};
    json_decode_fields(request,
                       save == CameraSave::Edit ? std::span<const JsonField>(kEditOptions)
                                                : std::span<const JsonField>(kAddOptions),
                       options);
    json_decode_fields(request, kSettings, camera);
    if (save == CameraSave::Add || options.type == 0)
        json_decode_fields(request, kCredentials, camera);
    if (camera.protocol == kRtspProtocol)
        json_decode_fields(request, kRtspSettings, camera);
    if (save == CameraSave::Add) {
        json_decode_fields(request, kPortSettings, camera);
        if (std::strcmp(camera.mac_addr, "(null)") == 0)
            camera.mac_addr[0] = '\0';
    }
}

// "/2003", "/2004": checks, stores the channel name and the camera in one transaction; tells the
// daemon and reports the change with the stored camera; answers "OK". A bad request: no answer.
void save_camera(const char* text, CameraSave save) {
    JsonPtr request = parse_request(text);
    if (!request || check_digital_channel(request.get(), save == CameraSave::Add) != 0)
        return;
    const int channel = json_member_int(request.get(), "id");
    camera_record stored{};
    qvdb::write_transaction(kConfigDbPath, [&](qvdb::txn& t) {
        osd_record osd{};
        if (t.read(qvdb::kOsd, {channel, 0}, &osd) < 0 ||
            t.read(qvdb::kCamera, {channel, 0}, &stored) < 0)
            return -1;
        json_decode_fields(request.get(), kName, osd);
        apply_settings(request.get(), save, stored);
        if (t.write(qvdb::kOsd, {channel, 0}, osd) != 0)
            return -1;
        return t.write(qvdb::kCamera, {channel, 0}, stored);
    });
    if (save == CameraSave::Edit) {
        kCameraLink.tell(camera_changed_msg{channel});
        log_camera(LogOperation::SettingsChanged, LogArea::Camera, stored);
    } else {
        int other_poe = json_member_int(request.get(), "otherPoe") == 1 ? 1 : 0;
        kCameraLink.tell(camera_added_msg{channel});
        kCameraLink.tell(camera_poe_changed_msg{channel, other_poe});
        log_camera(LogOperation::CameraAdded, LogArea::CameraAdd, stored);
    }
    answer_text("OK");
}

// "/2017", "/2031": changes some fields of a stored camera, tells the daemon, reports the change
// and answers "OK".
template <typename Change>
void change_stored_camera(int channel, Change change) {
    camera_record stored{};
    qvdb::update(kConfigDbPath, qvdb::kCamera, {channel, 0}, [&](camera_record& camera) {
        change(camera);
        stored = camera;
        return true;
    });
    kCameraLink.tell(camera_changed_msg{channel});
    log_camera(LogOperation::SettingsChanged, LogArea::Camera, stored);
    answer_text("OK");
}

}  // namespace

int check_digital_channel(json_object* request, bool added) {
    for (std::span<const JsonField> part :
         {std::span<const JsonField>(kName), std::span<const JsonField>(kSettings),
          std::span<const JsonField>(kCredentials), std::span<const JsonField>(kRtspSettings),
          added ? std::span<const JsonField>(kPortSettings) : std::span<const JsonField>(),
          added ? std::span<const JsonField>(kAddOptions)
                : std::span<const JsonField>(kEditOptions)}) {
        if (json_check_fields(request, part) != 0)
            return -1;
    }
    if (json_member_int(request, "camProtocol") == kAddresslessProtocol)
        return 0;
    return json_check_fields(request, kAddressChecks);
}

int check_camera_login(json_object* request) {
    return json_check_fields(request, kLogin);
}

// "/2001": asks the daemon for the live state of its cameras (3201, reply 8201).
int on_get_camera_list(char* text) {
    kCameraLink.ask_or_reply_error(camera_list_msg{}, kJsonResponse);
    return 0;
}

// "/2007": the same list.
int on_refresh_camera_list(char* text) {
    return on_get_camera_list(text);
}

// Reply 8201: {"IPC": [...], "maxIPCNums"}, one element per state record (at most 64) whose
// channel is 0 to 63, named by the channel's OSD name. No camera: an empty list.
bool on_get_camera_list_cb(int count, void* payload) {
    const std::array<osd_record, kMaxChannels> names = channel_names();
    JsonPtr list(json_object_new_array());
    for (int i = 0; i < clamp_count(count, kMaxChannels); ++i) {
        std::optional<camera_state_record> state =
            reply_record<camera_state_record>(count, payload, i);
        if (!state || !is_channel(state->channel))
            continue;
        json_object* item = json_object_new_object();
        json_encode_fields(item, kStateId, *state);
        json_object_object_add(item, "enable", json_object_new_int(1));
        json_object_object_add(item, "name", channel_name(names, state->channel));
        json_encode_fields(item, kState, *state);
        json_array_append(list.get(), item);
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "IPC", list.release());
    json_object_object_add(answer.get(), "maxIPCNums", json_object_new_int(max_cameras()));
    answer_json(answer.get());
    return true;
}

// "/2000": {"chnid"} → the channel's name and stored camera settings (the password as the secret
// placeholder).
int on_get_camera_info(char* text) {
    std::optional<int> channel = channel_or_reply_error(text);
    if (!channel)
        return 0;
    osd_record osd{};
    camera_record camera{};
    ipc_model_record model{};
    read_osd(kConfigDbPath, &osd, *channel);
    read_camera(kConfigDbPath, &camera, *channel);
    read_ipc_model(kConfigDbPath, &model, camera.protocol);

    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "id", json_object_new_int(camera.id));
    json_object_object_add(
        answer.get(), "name",
        json_object_new_string_len(osd.name, static_cast<int>(strnlen(osd.name, sizeof osd.name))));
    json_encode_fields(answer.get(), kInfoAddress, camera);
    json_encode_fields(answer.get(), kInfoModelProtocol, model);
    json_encode_fields(answer.get(), kInfoCameraProtocol, camera);
    json_encode_fields(answer.get(), kInfoRest, camera);
    answer_json(answer.get());
    return 0;
}

// "/2003": a camera's new settings → "OK"; tells 1203.
int on_edit_camera(char* text) {
    save_camera(text, CameraSave::Edit);
    return 0;
}

// "/2004": a camera added on a channel → "OK"; tells 1201, then 1206 with the other-PoE flag.
int on_add_camera(char* text) {
    save_camera(text, CameraSave::Add);
    return 0;
}

// "/2005": {"chnid"} → "OK". Clears the channel's privacy masks, its camera (keeping the
// recorded stream) and its name; tells 1202 and 1206.
int on_delete_camera(char* text) {
    std::optional<int> channel = channel_or_reply_error(text);
    if (!channel)
        return 0;
    const int ch = *channel;
    qvdb::update(kConfigDbPath, qvdb::kPrivacyMask, {ch, 0}, [&](privacy_mask_record& masks) {
        if (masks.id == ch) {
            for (privacy_area& area : masks.areas) {
                area.enable = area.start_x = area.start_y = 0;
                area.area_width = area.area_height = 0;
            }
        }
        return true;
    });
    qvdb::update(kConfigDbPath, qvdb::kCamera, {ch, 0}, [&](camera_record& camera) {
        const int32_t record_stream = camera.record_stream;
        camera = camera_record{};
        camera.id = ch;
        camera.type = 1;
        camera.enable = 0;
        camera.record_stream = record_stream;
        return true;
    });
    qvdb::update(kConfigDbPath, qvdb::kOsd, {ch, 0}, [&](osd_record& osd) {
        std::snprintf(osd.name, sizeof osd.name, "CAM%d", ch + 1);
        return true;
    });
    kCameraLink.tell(camera_deleted_msg{ch});
    kCameraLink.tell(camera_poe_changed_msg{ch, 0});
    kCameraLink.log_channel(LogOperation::CameraDeleted, LogArea::CameraDelete, ch);
    answer_text("OK");
    return 0;
}

// "/2012": {"IPC": [{"id", "name"}]} of channels 0 to max_cameras - 1 (at most 64).
int on_get_camera_names(char* text) {
    const std::array<osd_record, kMaxChannels> names = channel_names();
    JsonPtr list(json_object_new_array());
    for (int channel = 0; channel < max_cameras(); ++channel) {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "id", json_object_new_int(channel));
        json_object_object_add(item, "name", channel_name(names, channel));
        json_array_append(list.get(), item);
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "IPC", list.release());
    answer_json(answer.get());
    return 0;
}

// "/2017": {"id", "userName", "password"} → "OK"; stores the credentials, tells 1203. A bad
// request: no answer.
int on_set_camera_login(char* text) {
    JsonPtr request = parse_request(text);
    std::optional<camera_record> login = decode_checked<camera_record>(request.get(), kLogin);
    if (!login)
        return 0;
    change_stored_camera(login->id, [&](camera_record& camera) {
        json_keep_stored_secrets(request.get(), kLogin, *login, camera);
        std::memcpy(camera.user_name, login->user_name, sizeof camera.user_name);
        std::memcpy(camera.password, login->password, sizeof camera.password);
    });
    return 0;
}

// "/2031": {"id", "transmitProtocol", "syncTime", "httpsPort"} → "OK"; tells 1203. An "id" that
// is not a channel: no answer, nothing stored.
int on_set_camera_transport(char* text) {
    std::optional<camera_record> transport = decode_checked<camera_record>(text, kTransport);
    if (!transport)
        return 0;
    change_stored_camera(transport->id, [&](camera_record& camera) {
        camera.transmit_protocol = transport->transmit_protocol;
        camera.sync_time = transport->sync_time;
        camera.https_port = transport->https_port;
    });
    return 0;
}

}  // namespace nvr::camera
