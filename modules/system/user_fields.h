// The user record's JSON members. Runs of rows shared by the login answer, the user list and
// the add and change requests; each answer joins them in its own key order.
#pragma once

#include <array>

#include "core/json_fields.h"
#include "platform/qvdb/qvdb.h"

namespace nvr::system {

namespace user_fields {

inline constexpr std::array kLocalRights{
    JSON_INT_FIELD(user_record, local_live_view, "localLiveView"),
    JSON_INT_FIELD(user_record, local_playback, "localPlayback"),
    JSON_INT_FIELD(user_record, local_retrieve, "localRetrieve"),
    JSON_INT_FIELD(user_record, local_smart_analysis, "localSmartAnalysis"),
    JSON_INT_FIELD(user_record, local_event, "localEvent"),
    JSON_INT_FIELD(user_record, local_camera, "localCamera"),
    JSON_INT_FIELD(user_record, local_storage, "localStorage"),
    JSON_INT_FIELD(user_record, local_settings, "localSettings"),
    JSON_INT_FIELD(user_record, local_status, "localStatus"),
    JSON_INT_FIELD(user_record, local_shutdown, "localShutdown"),
};

inline constexpr std::array kRemoteRights{
    JSON_INT_FIELD(user_record, remote_live_view, "remoteLiveView"),
    JSON_INT_FIELD(user_record, remote_playback, "remotePlayback"),
    JSON_INT_FIELD(user_record, remote_retrieve, "remoteRetrieve"),
    JSON_INT_FIELD(user_record, remote_smart_analysis, "remoteSmartAnalysis"),
    JSON_INT_FIELD(user_record, remote_event, "remoteEvent"),
    JSON_INT_FIELD(user_record, remote_camera, "remoteCamera"),
    JSON_INT_FIELD(user_record, remote_storage, "remoteStorage"),
    JSON_INT_FIELD(user_record, remote_settings, "remoteSettings"),
    JSON_INT_FIELD(user_record, remote_status, "remoteStatus"),
    JSON_INT_FIELD(user_record, remote_shutdown, "remoteShutdown"),
};

inline constexpr std::array kLocalChannels{
    JSON_TEXT_FIELD(user_record, localliveview, "localliveview"),
    JSON_TEXT_FIELD(user_record, localplayback, "localplayback"),
};

inline constexpr std::array kRemoteChannels{
    JSON_TEXT_FIELD(user_record, remoteliveview, "remoteliveview"),
    JSON_TEXT_FIELD(user_record, remoteplayback, "remoteplayback"),
};

inline constexpr std::array kPermission{JSON_INT_FIELD(user_record, permission, "permission")};
inline constexpr std::array kRemotePermission{
    JSON_INT_FIELD(user_record, remote_permission, "remotePermission")};

// A user's rights as the login answer and the user list show them, after their leading keys.
template <std::size_t N, std::size_t M>
inline constexpr auto rights_answer(const std::array<JsonField, N>& head,
                                    const std::array<JsonField, M>& remote_permission) {
    return join_fields(head, kLocalRights, kLocalChannels, remote_permission, kRemoteRights,
                       kRemoteChannels);
}

// "/1000": the signed-in user after "type". The remote permission's key is spelt
// "remotePermisson" in this answer only: the login page reads it so.
inline constexpr auto kLoginAnswer =
    rights_answer(std::array{JSON_TEXT_FIELD(user_record, name, "userName"), kPermission[0]},
                  std::array{JSON_INT_FIELD(user_record, remote_permission, "remotePermisson")});

// "/6070": one element of the user list.
inline constexpr auto kUserListElement = rights_answer(
    std::array{JSON_INT_FIELD(user_record, id, "id"), JSON_INT_FIELD(user_record, enable, "enable"),
               JSON_TEXT_FIELD(user_record, name, "name"),
               JSON_SECRET_FIELD(user_record, password, "password"),
               JSON_INT_FIELD(user_record, type, "type"), kPermission[0]},
    kRemotePermission);

// "/6071": a new user. Absent texts are stored as "(null)", absent rights as 0.
inline constexpr auto kAddUserRequest =
    join_fields(std::array{JSON_INT_FIELD(user_record, type, "type").required_in(0, 3),
                           kPermission[0].required_in(-1, INT_MAX),
                           kRemotePermission[0].required_in(-1, INT_MAX),
                           JSON_TEXT_FIELD(user_record, name, "name"),
                           JSON_SECRET_FIELD(user_record, password, "password")},
                kLocalChannels, kRemoteChannels, kLocalRights, kRemoteRights);

// A new user's name is compared with the stored names on its first 31 characters, and a
// changed name is stored with at most 31.
inline constexpr std::size_t kNameCompareSize = 32;

// "/6072": the members a change may carry; absent ones keep the stored value. Permissions are
// not changed here.
inline constexpr auto kChangeUserRequest =
    join_fields(std::array{JSON_TEXT_FIELD(user_record, name, "name").cut_to(kNameCompareSize),
                           JSON_SECRET_FIELD(user_record, password, "password"),
                           JSON_INT_FIELD(user_record, type, "type")},
                kLocalRights, kLocalChannels, kRemoteRights, kRemoteChannels);
// The whole request: the slot it changes ("id", checked, not decoded) and the members.
inline constexpr auto kChangeUserBody =
    join_fields(std::array{JSON_INT_FIELD(user_record, id, "id").required_in(0, kMaxUsers - 1)},
                kChangeUserRequest);

// "/6073": the slot to free.
struct del_user_request {
    int32_t id;
    int32_t type;
};
inline constexpr std::array kDelUserRequest{
    JSON_INT_FIELD(del_user_request, id, "id").required_in(0, kMaxUsers - 1),
    JSON_INT_FIELD(del_user_request, type, "type").required_in(0, 3),
};

// "/1000": the name and the password digest (read by hand: an absent member must not match a
// user stored with the rendering of an absent text).
struct login_request {
    char user_name[256];
    char md5[33];
};
inline constexpr std::array kLoginRequest{
    JSON_TEXT_FIELD(login_request, user_name, "userName"),
    JSON_TEXT_FIELD(login_request, md5, "md5"),
};

// "/6074": one element of the factory user list.
inline constexpr std::array kOemUserListElement{
    JSON_INT_FIELD(oem_user_record, id, "id"),
    JSON_INT_FIELD(oem_user_record, enable, "enable"),
    JSON_TEXT_FIELD(oem_user_record, name, "name"),
    JSON_SECRET_FIELD(oem_user_record, password, "password"),
    JSON_INT_FIELD(oem_user_record, type, "type"),
    JSON_INT_FIELD(oem_user_record, permission, "permission"),
    JSON_INT_FIELD(oem_user_record, remote_permission, "remotePermission"),
};

}  // namespace user_fields

}  // namespace nvr::system
