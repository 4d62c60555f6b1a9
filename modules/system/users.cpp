// User accounts: list, add, change and delete users of the configuration database, list the
// factory users, and relay the PoE camera password requests. Every change is announced with
// message 3505 so that the daemon reloads the users.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "core/json_fields.h"
#include "core/json_util.h"
#include "core/module_support.h"
#include "modules/system/system_module.h"
#include "modules/system/user_fields.h"
#include "platform/devroot/device_root.h"

namespace {

constexpr int kUsersChangedMessage = 3505;  // no payload (all users) or the changed user's id
constexpr int kPoePasswordMessage = 3265;   // reply 8265: the daemon's result number
constexpr int kPoePasswordNotifyMessage = 3267;
constexpr int64_t kLogSubUser = 204;
constexpr int32_t kLogParamAddUser = 921;
constexpr int32_t kLogParamDeleteUser = 922;
constexpr std::size_t kNewUserMarkerOffset = 405;  // the text "0" in the reserved bytes

struct del_user_request {
    int32_t id;
    int32_t type;
};

constexpr std::array kDelUserRequest{
    JSON_INT_FIELD(del_user_request, id, "id").required_in(0, kMaxUsers - 1),
    JSON_INT_FIELD(del_user_request, type, "type").required_in(0, 3),
};

// Bit i set when character i of the channel text is "1", for the characters below 32.
uint32_t channel_mask(const char* text, std::size_t width) {
    uint32_t mask = 0;
    std::size_t length = strnlen(text, width);
    for (std::size_t i = 0; i < length && i < 32; ++i) {
        if (text[i] == '1')
            mask |= 1u << i;
    }
    return mask;
}

void set_channel_masks(user_record& user) {
    const char* texts[] = {user.localliveview, user.localplayback, user.remoteliveview,
                           user.remoteplayback};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        user.masks[i] = channel_mask(texts[i], sizeof user.localliveview);
    }
}

// True when an enabled user other than own_id (-1: anyone) has the request's name, compared on
// its first 31 characters.
bool name_used_by_another(json_object* request, int own_id) {
    char name[user_fields::kNameCompareSize];
    json_member_text(request, "name", name, sizeof name);
    user_record other{};
    other.id = -1;
    read_user_by_name(kConfigDbPath, &other, name);
    return other.id != -1 && other.id != own_id;
}

void tell_users_changed() {
    tell_daemon(on_system_ipc_callback, kUsersChangedMessage, nullptr, 0);
}

void tell_user_changed(int32_t id) {
    tell_daemon(on_system_ipc_callback, kUsersChangedMessage, &id, sizeof id);
}

// Reads the stored slots (at most 100) with the reader and answers the JSON array of those in
// use (enable not 0), each encoded by the element table. No answer when memory runs out.
template <typename Record>
void answer_enabled_records(int (*reader)(const char*, Record*, int*), const char* db,
                            std::span<const JsonField> element) {
    std::unique_ptr<Record[]> slots(new (std::nothrow) Record[kMaxUsers]());
    if (!slots)
        return;
    int count = 0;
    reader(db, slots.get(), &count);
    count = std::clamp(count, 0, kMaxUsers);
    JsonPtr list(json_object_new_array());
    for (const Record& record : std::span<const Record>(slots.get(), count)) {
        if (record.enable == 0)
            continue;
        json_object* item = json_object_new_object();
        json_encode_fields(item, element, record);
        json_object_array_add(list.get(), item);
    }
    cgi_writeback_webserver(kJsonResponse, json_object_to_json_string(list.get()));
}

}  // namespace

int check_add_user_info(json_object* request) {
    return json_check_fields(request, user_fields::kAddUserRequest);
}

int check_del_user_info(json_object* request) {
    return json_check_fields(request, kDelUserRequest);
}

// "/6070": the JSON array of the users in use, stored digests included (the user page edits
// them as they are).
int on_get_user_list(char* text) {
    answer_enabled_records(read_users, kConfigDbPath, user_fields::kUserListElement);
    return 0;
}

// "/6071": a new user → "id=<slot>", "FAILED_FULL" (checked before the text is parsed) or
// "SAMEUSER". Bad JSON or a failed check: no answer.
int on_add_new_user(char* text) {
    if (read_user_count(kConfigDbPath) >= kMaxUsers) {
        cgi_writeback_webserver(kTextResponse, "FAILED_FULL");
        return 0;
    }
    JsonPtr request(get_request_tokener_json_object(text));
    if (!request || check_add_user_info(request.get()) != 0)
        return 0;
    if (name_used_by_another(request.get(), -1)) {
        cgi_writeback_webserver(kTextResponse, "SAMEUSER");
        return 0;
    }

    user_record user{};
    user.enable = 1;
    json_decode_fields(request.get(), user_fields::kAddUserRequest, user);
    set_channel_masks(user);
    std::memcpy(reinterpret_cast<char*>(&user) + kNewUserMarkerOffset, "0", 2);
    // The slot search and the write are one transaction; a table that filled up meanwhile must
    // not be answered with a slot the new user did not get.
    if (add_user(kConfigDbPath, &user) != 0) {
        cgi_writeback_webserver(kTextResponse, "FAILED_FULL");
        return 0;
    }
    char answer[10];
    std::snprintf(answer, sizeof answer, "id=%d", user.id);
    tell_users_changed();
    log_operation(on_system_ipc_callback, kLogSubUser, kLogParamAddUser);
    cgi_writeback_webserver(kTextResponse, answer);
    return 0;
}

// "/6072": {"id", members to change} → "OK" or "SAMEUSER". The slot is enabled again; absent
// members, the permissions and the channel masks keep their stored values. Bad JSON: no answer.
int on_set_user_info(char* text) {
    JsonPtr request(get_request_tokener_json_object(text));
    if (!request)
        return 0;
    int32_t id = json_member_int(request.get(), "id");
    user_record user{};
    user.id = id;
    read_user(kConfigDbPath, &user);
    user.id = id;
    user.enable = 1;
    if (json_member_present(request.get(), "name") && name_used_by_another(request.get(), id)) {
        cgi_writeback_webserver(kTextResponse, "SAMEUSER");
        return 0;
    }
    json_decode_fields(request.get(), user_fields::kChangeUserRequest, user, JsonAbsent::Keep);
    write_user(kConfigDbPath, &user);
    tell_user_changed(id);
    cgi_writeback_webserver(kTextResponse, "OK");
    return 0;
}

// "/6073": {"id": 0..99, "type": 0..3} → "OK"; the slot is freed (a zeroed record keeping its
// id). A failed check: no answer.
int on_del_user_info(char* text) {
    JsonPtr request(get_request_tokener_json_object(text));
    if (!request || check_del_user_info(request.get()) != 0)
        return 0;
    del_user_request target{};
    json_decode_fields(request.get(), kDelUserRequest, target);
    user_record freed{};
    freed.id = target.id;
    write_user(kConfigDbPath, &freed);
    tell_user_changed(target.id);
    log_operation(on_system_ipc_callback, kLogSubUser, kLogParamDeleteUser);
    cgi_writeback_webserver(kTextResponse, "OK");
    return 0;
}

// "/6074": the JSON array of the factory users; no answer when the factory database is absent.
int on_get_oem_user_list(char* text) {
    if (access(nvr::device_path(kOemDbPath).c_str(), F_OK) != 0)
        return 0;
    answer_enabled_records(read_users_oem, kOemDbPath, user_fields::kOemUserListElement);
    return 0;
}

// "/6075": the daemon pushes the password to the PoE cameras and answers a number (8265),
// written as it is; a silent daemon: {status:"CGI ERROR"}.
int on_modify_poe_camera_pwd(char* text) {
    ask_daemon_or_reply_error(on_system_ipc_callback, kPoePasswordMessage, nullptr, 0,
                              kJsonResponse);
    return 0;
}

void on_modify_poe_camera_pwd_cb(int count, void* payload) {
    if (count < 1)
        return;  // no number to answer: the handler answers the error
    char answer[10];
    std::snprintf(answer, sizeof answer, "%d", reply_first_int(count, payload, 0));
    cgi_writeback_webserver(kTextResponse, answer);
    g_callback_done = 1;
}

// "/6076": tells the daemon (3267) and answers "OK".
int on_notify_poe_camera_pwd(char* text) {
    tell_daemon(on_system_ipc_callback, kPoePasswordNotifyMessage, nullptr, 0);
    cgi_writeback_webserver(kTextResponse, "OK");
    return 0;
}

// "/6077": tells the daemon that every user may have changed and answers "OK".
int on_cgi_set_user_info(char* text) {
    tell_users_changed();
    cgi_writeback_webserver(kTextResponse, "OK");
    return 0;
}
