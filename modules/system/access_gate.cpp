// The request check: every request id needs the right its module list declares (Access in
// modules/module_decl.h). The front end asks this gate before anything of a request is read;
// it is installed before main runs.
//
// Rights: Open needs nothing; SignedIn a valid session; LiveView ... Shutdown the user record's
// remote right of that name ("remoteLiveView" ... "remoteShutdown"); Admin a user of type 0.
// An administrator has every right. A session opened by an e-mail link (a temporary viewer)
// has SignedIn, LiveView and Playback. LiveView, Playback and Retrieve hold for the channels of
// the user's record only: once the request text is built, a second check refuses a request that
// names a channel outside them (channel_rights.cpp). A request for anything but an Open id that a
// page of another site sent (its Origin, or its Referer where it has no Origin, names another host
// than HTTP_HOST) is refused as one without the right, whatever its session.
#include "modules/system/access_gate.h"

#include <strings.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "frontend/cgic.h"
#include "frontend/request_gate.h"
#include "frontend/request_state.h"
#include "modules/module_tables.h"
#include "modules/system/channel_rights.h"
#include "modules/system/sessions.h"

namespace nvr::system {

namespace {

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
// cannot be read leaves the check on: no session can be verified then, and nothing is admitted
// (the store mends a broken file itself, so that sign-in works again).
bool check_is_on() {
    char value[16];
    if (get_param_value(kConfigDbPath, kSessionCheckParam, value, sizeof value, "1") != 0)
        return true;
    return std::atoi(value) != 0;
}

// ---- Requests sent by pages of another site ----

// A host and its port ("" when none is given), from "host", "host:port" or "[v6]:port".
struct HostPort {
    std::string_view host;
    std::string_view port;
};

HostPort split_host_port(std::string_view text) {
    std::size_t colon = text.rfind(':');
    std::size_t bracket = text.rfind(']');
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket))
        return {text, {}};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// True when the site a browser names ("scheme://host[:port]..."; Origin or Referer) is the host
// the request was sent to (HTTP_HOST). A port left out on one side is the scheme's own. A text
// without a scheme and a host ("null", from a sandboxed or privacy-minded page) names another
// site, as does any site when the request names no host.
bool names_this_host(std::string_view site, std::string_view request_host) {
    std::size_t scheme_end = site.find("://");
    if (scheme_end == std::string_view::npos || request_host.empty())
        return false;
    std::string_view scheme = site.substr(0, scheme_end);
    std::string_view authority = site.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    const HostPort from = split_host_port(authority);
    const HostPort to = split_host_port(request_host);
    if (from.host.empty() || !same_text_ignoring_case(from.host, to.host))
        return false;
    if (from.port == to.port)
        return true;
    std::string_view default_port = same_text_ignoring_case(scheme, "https") ? "443" : "80";
    return (from.port.empty() && to.port == default_port) ||
           (to.port.empty() && from.port == default_port);
}

// A browser names the page that sent a request in Origin, or, where it sends no Origin, in
// Referer; a page of another site must not act with this recorder's session cookie. Clients
// that send neither (scripts, integrations) are not browsers following a foreign page.
bool sent_from_another_site() {
    const char* site = cgiOrigin[0] != '\0' ? cgiOrigin : cgiReferrer;
    return site[0] != '\0' && !names_this_host(site, cgiServerAddr);
}

// The session the first check admitted the request with (none when the id is open or the check
// is off): the second check reads the channels its user may name.
std::optional<RequestSession> g_admitted_session;

void forget_admitted_session() {
    g_admitted_session.reset();
}
NVR_RESET_AFTER_REQUEST(forget_admitted_session);

GateVerdict check_request(const char* id) {
    g_admitted_session.reset();
    const RequestInfo* info = find_request_info(id);
    // A registered id without a declared right is treated as one for administrators.
    const Access access = info ? info->access : Access::Admin;
    if (access == Access::Open)
        return GateVerdict::Admit;
    // Every id that needs a session may change something or read what only the user may see.
    if (sent_from_another_site())
        return GateVerdict::NoRight;
    if (!check_is_on())
        return GateVerdict::Admit;
    std::optional<RequestSession> session = find_request_session();
    if (!session)
        return GateVerdict::NoSession;
    if (!session_has_right(*session, access))
        return GateVerdict::NoRight;
    cgi_set_session_user(session->session.user);
    g_admitted_session = std::move(session);
    return GateVerdict::Admit;
}

// The second check, on the built request text: every channel it names is in the set of the
// admitting session's user for the id's right.
GateVerdict check_request_text(const char* id, const char* text) {
    const RequestInfo* info = find_request_info(id);
    if (!info || !g_admitted_session)
        return GateVerdict::Admit;
    return session_may_name(*g_admitted_session, *info, text) ? GateVerdict::Admit
                                                              : GateVerdict::NoRight;
}

__attribute__((constructor)) void install_request_check() {
    cgi_install_request_gate(check_request);
    cgi_install_request_text_gate(check_request_text);
}

}  // namespace

bool session_has_right(const RequestSession& session, Access access) {
    if (access == Access::Open)
        return true;
    return session.from_link() ? link_session_has(access) : user_has(session.user, access);
}

}  // namespace nvr::system
