// The request check: every request id needs the right its module list declares (Access in
// modules/module_decl.h). The front end asks this gate before anything of a request is read;
// it is installed before main runs.
//
// Rights: Open needs nothing; SignedIn a valid session; LiveView ... Shutdown the user record's
// remote right of that name ("remoteLiveView" ... "remoteShutdown"); Admin a user of type 0.
// An administrator has every right. A session opened by an e-mail link (a temporary viewer)
// has SignedIn, LiveView and Playback.
#include "modules/system/access_gate.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "frontend/request_gate.h"
#include "modules/module_tables.h"
#include "modules/system/sessions.h"

namespace {

constexpr int kAdministratorType = 0;

constexpr std::array<std::pair<Access, int32_t user_record::*>, 10> kRemoteRights{{
    {Access::LiveView, &user_record::remote_live_view},
    {Access::Playback, &user_record::remote_playback},
    {Access::Retrieve, &user_record::remote_retrieve},
    {Access::SmartAnalysis, &user_record::remote_smart_analysis},
    {Access::Event, &user_record::remote_event},
    {Access::Camera, &user_record::remote_camera},
    {Access::Storage, &user_record::remote_storage},
    {Access::Settings, &user_record::remote_settings},
    {Access::Status, &user_record::remote_status},
    {Access::Shutdown, &user_record::remote_shutdown},
}};

bool link_session_has(Access access) {
    return access == Access::SignedIn || access == Access::LiveView || access == Access::Playback;
}

bool user_has(const user_record& user, Access access) {
    if (user.type == kAdministratorType || access == Access::SignedIn)
        return true;
    for (const auto& [right, field] : kRemoteRights) {
        if (right == access)
            return user.*field != 0;
    }
    return false;  // Admin
}

// The switch for old pages: true unless "session_check" is 0. A configuration database that
// cannot be read at all (a corrupt file) turns the check off: no session could be verified, and
// the pages must still reach the requests that repair it, as they did before sessions existed.
bool check_is_on() {
    char value[16];
    if (get_param_value(kConfigDbPath, kSessionCheckParam, value, sizeof value, "1") != 0)
        return false;
    return std::atoi(value) != 0;
}

GateVerdict check_request(const char* id) {
    const RequestInfo* info = find_request_info(id);
    // A registered id without a declared right is treated as one for administrators.
    const Access access = info ? info->access : Access::Admin;
    if (access == Access::Open || !check_is_on())
        return GateVerdict::Admit;
    std::optional<RequestSession> session = find_request_session();
    if (!session)
        return GateVerdict::NoSession;
    if (!session_has_right(*session, access))
        return GateVerdict::NoRight;
    cgi_set_session_user(session->session.user);
    return GateVerdict::Admit;
}

__attribute__((constructor)) void install_request_check() {
    cgi_install_request_gate(check_request);
}

}  // namespace

bool session_has_right(const RequestSession& session, Access access) {
    if (access == Access::Open)
        return true;
    return session.from_link() ? link_session_has(access) : user_has(session.user, access);
}
