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
#include <optional>
#include <span>
#include <string>

#include "modules/system/sessions.h"
#include "modules/system/system_module.h"
#include "modules/system/user_fields.h"
#include "platform/devroot/device_root.h"

namespace nvr::system {

namespace {

constexpr std::size_t kNewUserMarkerOffset = 405;  // the text "0" in the reserved bytes

// The four channel texts as masks, bit i for character i below 32.
void set_channel_masks(user_record& user) {
    const char* texts[] = {user.localliveview, user.localplayback, user.remoteliveview,
                           user.remoteplayback};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        user.masks[i] =
            static_cast<uint32_t>(channel_mask_of_text(texts[i], sizeof user.localliveview));
    }
}

// The request's name as the stored names are compared with it: its first 31 characters.
struct compared_name {
    char text[user_fields::kNameCompareSize];
    explicit compared_name(json_object* request) {
        json_member_text(request, "name", text, sizeof text);
    }
};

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
        json_array_append(list.get(), item);
    }
    answer_json(list.get());
}

// True when the change gives the user another password, type, rights or channels: anything but
// the name (a renamed user's sessions end by their name).
bool grants_differ(const user_record& before, user_record after) {
    std::memcpy(after.name, before.name, sizeof after.name);
    return std::memcmp(&before, &after, sizeof after) != 0;
}

}  // namespace

int check_add_user_info(json_object* request) {
    return json_check_fields(request, user_fields::kAddUserRequest);
}

int check_del_user_info(json_object* request) {
    return json_check_fields(request, user_fields::kDelUserRequest);
}

// "/6070": the JSON array of the users in use, each digest shown as the secret placeholder (the
// page sends it back unchanged when the password is not changed, which keeps the digest).
int on_get_user_list(char* text) {
    answer_enabled_records(read_users, kConfigDbPath, user_fields::kUserListElement);
    return 0;
}

// "/6071": a new user → "id=<slot>", "FAILED_FULL" (checked before the text is parsed) or
// "SAMEUSER". Bad JSON or a failed check: no answer.
int on_add_new_user(char* text) {
    if (read_user_count(kConfigDbPath) >= kMaxUsers) {
        answer_text("FAILED_FULL");
        return 0;
    }
    JsonPtr request = parse_request(text);
    std::optional<user_record> added =
        decode_checked<user_record>(request.get(), user_fields::kAddUserRequest);
    if (!added)
        return 0;

    user_record& user = *added;
    user.enable = 1;
    set_channel_masks(user);
    std::memcpy(reinterpret_cast<char*>(&user) + kNewUserMarkerOffset, "0", 2);
    // The name check, the slot search and the write are one transaction: concurrent adds of one
    // name make one user, and a table that filled up meanwhile is not answered with a slot the
    // new user did not get. The stored name (up to 63 characters) is refused as well as its
    // compared prefix, so that a long name is not added twice.
    switch (add_user_if_new(kConfigDbPath, &user, compared_name(request.get()).text)) {
        case kUserAdded:
            break;
        case kUserNameUsed:
            answer_text("SAMEUSER");
            return 0;
        default:
            answer_text("FAILED_FULL");
            return 0;
    }
    char answer[10];
    std::snprintf(answer, sizeof answer, "id=%d", user.id);
    kSystemLink.tell(users_changed_msg{});
    kSystemLink.log(LogOperation::SettingsChanged, LogArea::UserAdded);
    answer_text(answer);
    return 0;
}

// "/6072": {"id", members to change} → "OK" or "SAMEUSER". The slot is enabled again; absent
// members, the permissions and the channel masks keep their stored values. Bad JSON, a missing
// or bad "id" or a member of the wrong type: no answer (400).
int on_set_user_info(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), user_fields::kChangeUserBody) != 0)
        return 0;
    int32_t id = json_member_int(request.get(), "id");
    std::optional<compared_name> name;
    if (json_member_present(request.get(), "name"))
        name.emplace(request.get());
    // Read, change and write are one transaction (with the name check): concurrent changes of
    // one user lose nothing. A write failure is not reported, as the page has always seen it.
    bool access_changed = false;
    int changed =
        update_user(kConfigDbPath, id, name ? name->text : nullptr, [&](user_record& user) {
            const user_record before = user;
            user.enable = 1;
            json_decode_fields(request.get(), user_fields::kChangeUserRequest, user,
                               JsonAbsent::Keep);
            access_changed = grants_differ(before, user);
            return true;
        });
    if (changed == kUserNameUsed) {
        answer_text("SAMEUSER");
        return 0;
    }
    // A new password or other rights end the user's other sessions (signed in with the old).
    if (changed == 0 && access_changed)
        close_sessions_of(id);
    kSystemLink.tell(user_changed_msg{id});
    answer_text("OK");
    return 0;
}

// "/6073": {"id": 0..99, "type": 0..3} → "OK"; the slot is freed (a zeroed record keeping its
// id) and the user's sessions end. A failed check: no answer.
int on_del_user_info(char* text) {
    std::optional<user_fields::del_user_request> target =
        decode_checked<user_fields::del_user_request>(text, user_fields::kDelUserRequest);
    if (!target)
        return 0;
    user_record freed{};
    freed.id = target->id;
    write_user(kConfigDbPath, &freed);
    close_sessions_of(target->id);
    kSystemLink.tell(user_changed_msg{target->id});
    kSystemLink.log(LogOperation::SettingsChanged, LogArea::UserDeleted);
    answer_text("OK");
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
    kSystemLink.ask_or_reply_error(poe_password_msg{}, kJsonResponse);
    return 0;
}

// A reply without a number answers the error itself, which ends the wait.
bool on_modify_poe_camera_pwd_cb(int count, void* payload) {
    std::optional<int32_t> result = reply_record<int32_t>(count, payload, 0);
    if (result) {
        char answer[10];  // the number as the page has always seen it: at most 9 characters
        std::snprintf(answer, sizeof answer, "%d", *result);
        answer_text(answer);
    } else {
        cgi_error_to_webserver(kJsonResponse);
    }
    return true;
}

// "/6076": tells the daemon (3267) and answers "OK".
int on_notify_poe_camera_pwd(char* text) {
    kSystemLink.tell(poe_password_notice_msg{});
    answer_text("OK");
    return 0;
}

// "/6077": tells the daemon that every user may have changed and answers "OK".
int on_cgi_set_user_info(char* text) {
    kSystemLink.tell(users_changed_msg{});
    answer_text("OK");
    return 0;
}

}  // namespace nvr::system
