// Finding and trying cameras before they are added: the network search, the protocol and model
// lists, the login and access tests, and what the add-camera page asks of the recorder (PoE
// ports and their password, IPv6).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "modules/camera/camera_module.h"
#include "platform/qvnet/qvnet.h"

namespace nvr::camera {

namespace {

using namespace camera_fields;

constexpr int kLowestAccessPort = 80;

struct ProtocolListRelease {
    void operator()(ipc_protocol_record* list) const { release_ipc_protocol(list); }
};
struct ModelListRelease {
    void operator()(ipc_model_record* list) const { ipc_destroy(list); }
};

// A camera name in another encoding than ASCII is answered empty.
json_object* ascii_name(const char (&name)[64]) {
    std::string text = reply_text(name);
    bool ascii = std::none_of(text.begin(), text.end(),
                              [](char c) { return static_cast<unsigned char>(c) >= 128; });
    return json_object_new_string(ascii ? text.c_str() : "");
}

json_object* protocol_models(int protocol) {
    ipc_model_record* first = nullptr;
    int count = 0;
    read_ipc_models_by_protocol(kConfigDbPath, &first, protocol, &count);
    std::unique_ptr<ipc_model_record, ModelListRelease> models(first);
    json_object* list = json_object_new_array();
    for (int i = 0; models && i < clamp_count(count, kMaxIpcModels); ++i) {
        json_object* item = json_object_new_object();
        json_encode_fields(item, kModel, models.get()[i]);
        json_array_append(list, item);
    }
    return list;
}

// The display-model flag of protocol 2 does not survive a listing.
void clear_display_model(ipc_protocol_record& protocol) {
    constexpr int kProtocolWithoutModelList = 2;
    if (protocol.id == kProtocolWithoutModelList && protocol.display_model == 1) {
        protocol.display_model = 0;
        write_ipc_protocol(kConfigDbPath, &protocol);
    }
}

const char* test_result_text(int32_t status) {
    switch (status) {
        case 0:
        case 4:
            return "OK";
        case 1:
            return "NETWORKERROR";
        case 2:
            return "USERERROR";
        case 5:
            return "BANDWIDTHERROR";
        default:
            return "UNKOWNERROR";
    }
}

}  // namespace

int check_camera_address(json_object* request) {
    return json_check_fields(request, kAddressTestChecks);
}

// "/2006": {"protocol": 0-7, "nic"} → the daemon searches (3200, reply 8200). The interface
// name is read but not sent. A bad protocol: no answer.
int on_search_camera(char* text) {
    std::optional<search_request> search = decode_checked<search_request>(text, kSearchRequest);
    if (!search)
        return 0;
    kCameraLink.ask_or_reply_error(camera_search_msg{search->protocol}, kJsonResponse);
    return 0;
}

// Reply 8200: {"resultString": "OK" when a camera was found, else "NO"; "IPC": [...]}.
bool on_search_camera_cb(int count, void* payload) {
    JsonPtr list(json_object_new_array());
    for (int i = 0; i < count; ++i) {
        std::optional<camera_search_result> found =
            reply_record<camera_search_result>(count, payload, i);
        if (!found)
            break;
        json_object* item = json_object_new_object();
        json_encode_fields(item, kFound, *found);
        json_object_object_add(item, "name", ascii_name(found->name));
        json_encode_fields(item, kFoundAfterName, *found);
        json_array_append(list.get(), item);
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "resultString",
                           json_object_new_string(count >= 1 ? "OK" : "NO"));
    json_object_object_add(answer.get(), "IPC", list.release());
    answer_json(answer.get());
    return true;
}

// "/2008": {"protocols": [{"id", "name", "protocolFunction", "enable", "display_model",
// "models": [{"id", "name", "alarm_type", "default_model"}]}]}.
int on_get_camera_protocols(char* text) {
    ipc_protocol_record* first = nullptr;
    int count = 0;
    read_ipc_protocols(kConfigDbPath, &first, &count);
    std::unique_ptr<ipc_protocol_record, ProtocolListRelease> protocols(first);
    JsonPtr list(json_object_new_array());
    for (int i = 0; protocols && i < clamp_count(count, kMaxIpcProtocols); ++i) {
        ipc_protocol_record& protocol = protocols.get()[i];
        clear_display_model(protocol);
        json_object* item = json_object_new_object();
        json_encode_fields(item, kProtocol, protocol);
        json_object_object_add(item, "models", protocol_models(protocol.id));
        json_array_append(list.get(), item);
    }
    JsonPtr answer(json_object_new_object());
    json_object_object_add(answer.get(), "protocols", list.release());
    answer_json(answer.get());
    return 0;
}

// "/2014": {"ipAddr", "managePort", "userName", "password", "camProtocol"} → the daemon tries
// the login (3202, reply 8202). A bad request: no answer.
int on_test_camera_connection(char* text) {
    std::optional<camera_login_test_msg> test =
        decode_checked<camera_login_test_msg>(text, kLoginTest);
    if (!test)
        return 0;
    kCameraLink.ask_or_reply_error(*test, kTextResponse);
    return 0;
}

// "/2015": the same keys → the daemon tries the camera's web port, 80 at the least (3227,
// reply 8227).
int on_test_camera_access(char* text) {
    std::optional<camera_access_test_msg> test =
        decode_checked<camera_access_test_msg>(text, kAccessTest);
    if (!test)
        return 0;
    test->port = std::max(test->port, kLowestAccessPort);
    kCameraLink.ask_or_reply_error(*test, kTextResponse);
    return 0;
}

// Replies 8202 and 8227: the status as a word; a reply without one: CGI ERROR.
bool on_test_camera_cb(int count, void* payload) {
    std::optional<int32_t> status = reply_record<int32_t>(count, payload, 0);
    if (status)
        answer_text(test_result_text(*status));
    else
        cgi_error_to_webserver(kTextResponse);
    return true;
}

// "/2016": the placeholder of a secret in place of the password the recorder gives the cameras on
// its PoE ports ("" when none is set): the password stays on the recorder.
int on_get_poe_password(char* text) {
    char password[64];
    get_param_value(kConfigDbPath, "poepsd", password, sizeof password, "pq4826");
    answer_text(password[0] != '\0' ? kSecretPlaceholder : "");
    return 0;
}

// "/2018": the number of PoE ports.
int on_get_max_poe_num(char* text) {
    answer_text(std::to_string(get_param_int(kConfigDbPath, "max_poe_num", 0)).c_str());
    return 0;
}

// "/2034": 1 when the recorder has IPv6, else 0.
int on_get_ipv6_support(char* text) {
    answer_text(std::to_string(net_is_haveipv6()).c_str());
    return 0;
}

}  // namespace nvr::camera
