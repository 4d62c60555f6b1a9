// Login and session: "/1000" signs a user in with the password digest, "/1018" signs in from an
// e-mail link that the daemon judges. Both open a session that later requests name in their
// "sessionId" cookie (sessions.h); failed sign-ins delay the next ones.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/json_build.h"
#include "frontend/cgic.h"
#include "frontend/request_outcome.h"
#include "frontend/request_state.h"
#include "modules/system/sessions.h"
#include "modules/system/system_module.h"
#include "modules/system/user_fields.h"
#include "platform/devroot/device_root.h"

namespace nvr::system {

namespace {

constexpr int kLoginUnknown = -1;  // no such user, or a wrong digest
constexpr int kLoginRefused = -2;  // a user of type 3 may not sign in on the web
constexpr int kWebForbiddenType = 3;
constexpr char kAbsentText[] = "(null)";
constexpr int kCookieSeconds = 600;
constexpr char kLinkSessionUser[] = "temp";

// The certificate folders other parts of the system write into; made here because every
// session starts with a login.
void make_certificate_folders() {
    for (const char* folder : {"/mnt/nand/ssl", "/mnt/nand/ssl/tmp"}) {
        std::string path = nvr::device_path(folder);
        if (access(path.c_str(), F_OK) != 0)
            mkdir(path.c_str(), 0755);
    }
}

// A stored digest nobody can sign in against: empty (a freed slot enabled again as it is) or
// the rendering of an absent member (a user added without a password).
bool digest_usable(const user_record& user) {
    char stored[sizeof user.password + 1]{};
    std::memcpy(stored, user.password, sizeof user.password);
    return stored[0] != '\0' && std::strcmp(stored, kAbsentText) != 0;
}

// The user the request names (id -1: nobody). A request without a name finds nobody, and nobody
// signs in with an empty name.
user_record named_user(json_object* request, const user_fields::login_request& credentials) {
    user_record user{};
    user.id = -1;
    if (json_member_present(request, "userName") && credentials.user_name[0] != '\0')
        read_user_by_name(kConfigDbPath, &user, credentials.user_name);
    return user;
}

// The login type of a request: the stored type, kLoginUnknown or kLoginRefused; a signed-in
// user gets a session. A request without a digest matches no digest: an absent member must not
// match a user whose digest was stored as the rendering of an absent member. While a delay of
// the user or the client's address runs, no digest matches.
int login_type(json_object* request, user_record& user, std::string& session_id) {
    user_fields::login_request credentials{};
    json_decode_fields(request, user_fields::kLoginRequest, credentials);
    user = named_user(request, credentials);
    bool digest_matches = user.id != -1 && user.type != kWebForbiddenType &&
                          json_member_present(request, "md5") && digest_usable(user) &&
                          strncasecmp(user.password, credentials.md5, sizeof user.password) == 0;
    SigninOutcome outcome = sign_in(user.id, user.name, digest_matches);
    if (outcome.retry_after > 0) {
        // A refused attempt's answer says when the next one is checked (the body stays as it is).
        std::string retry = "Retry-After: " + std::to_string(outcome.retry_after);
        cgi_add_header_line(retry.c_str());
    }
    if (user.id == -1)
        return kLoginUnknown;
    if (user.type == kWebForbiddenType)
        return kLoginRefused;
    if (!outcome.signed_in)
        return kLoginUnknown;
    session_id = outcome.session_id;
    return user.type;
}

// The daemon's verdict on an e-mail link (8504), set on the receive thread.
std::atomic<int32_t> g_mail_verdict{-1};

void forget_mail_verdict() {
    g_mail_verdict = -1;
}
NVR_RESET_AFTER_REQUEST(forget_mail_verdict);

// The new session's id and the device facts that end a successful login answer.
void add_session_and_device(json_object* answer, const std::string& session_id, int failover_mode,
                            int same_channel, const char* hardware_version) {
    char software_version[256];
    char model[256];
    get_param_value(kConfigDbPath, "software_version", software_version, sizeof software_version,
                    "7x.7.0.9");
    get_param_value(kConfigDbPath, "model", model, sizeof model, "");
    add_text(answer, "sessionId", session_id.c_str());
    add_int(answer, "failoverMode", failover_mode);
    add_int(answer, "sameChannel", same_channel == 2 ? 1 : 0);
    add_text(answer, "hardwareVersion", hardware_version);
    add_text(answer, "softwareVersion", software_version);
    add_text(answer, "model", model);
}

// No "userName" cookie exists yet, so the record names the user who signed in.
void log_login(const user_record& user) {
    cgi_log_info record = ModuleLink::new_log_record(LogOperation::SignIn, LogArea::System);
    std::snprintf(record.user, sizeof record.user, "%.*s", static_cast<int>(sizeof user.name),
                  user.name);
    kSystemLink.send_log(record);
}

// The temporary viewer's cookies, its session's id among them.
void set_temporary_cookies(const std::string& session_id) {
    char domain[50];
    std::snprintf(domain, sizeof domain, "%.*s", static_cast<int>(std::strcspn(cgiServerAddr, ":")),
                  cgiServerAddr);
    const std::array<std::array<const char*, 2>, 5> cookies{{
        {"userName", kLinkSessionUser},
        {"userType", "2"},
        {"permission", "0"},
        {"sessionId", session_id.c_str()},
        {"language", "en-US"},
    }};
    for (const auto& [name, value] : cookies) {
        cgiHeaderCookieSetString(name, value, kCookieSeconds, "/", domain);
    }
}

}  // namespace

// "/1000": {"userName", "md5"} → the text of {"type": ...} alone for a refused login, else the
// user's rights, a new session id and device facts (text/plain). Bad JSON or a member that is
// not a text: no answer (400).
int on_user_login(char* text) {
    JsonPtr request = parse_request(text);
    if (!request || json_check_fields(request.get(), user_fields::kLoginRequest) != 0)
        return 0;
    make_certificate_folders();

    user_record user{};
    std::string session_id;
    int type = login_type(request.get(), user, session_id);
    JsonPtr answer(json_object_new_object());
    add_int(answer.get(), "type", type);
    int failover_mode = get_param_int(kConfigDbPath, "failover_mode", 0);
    int same_channel = get_param_int(kConfigDbPath, "same_channel_exist", 0);
    char hardware_version[32];
    get_param_value(kConfigDbPath, "hardware_version", hardware_version, sizeof hardware_version,
                    "V1.1");
    if (type != kLoginUnknown && type != kLoginRefused) {
        json_encode_fields(answer.get(), user_fields::kLoginAnswer, user);
        add_session_and_device(answer.get(), session_id, failover_mode, same_channel,
                               hardware_version);
        log_login(user);
    }
    answer_json_as_text(answer.get());
    return 0;
}

// "/logout": ends the caller's session → "OK".
int on_user_logout(char*) {
    close_request_session();
    answer_text("OK");
    return 0;
}

// "/1018": the e-mail link's query text, relayed to the daemon (3504), which answers with a
// verdict (8504). Verdict 0 opens a temporary viewer's session (five cookies for the request's
// host) and the index page; any other verdict goes back to the home page. A silent daemon:
// "CGI ERROR".
int on_user_login_from_mail(char* text) {
    if (!text)
        return 0;
    mail_login_msg link{};
    std::snprintf(link.link, sizeof link.link, "%s", text);
    g_mail_verdict = -1;
    if (!kSystemLink.ask_or_reply_error(link, kTextResponse))
        return 0;
    // The session is stored here, on the handler's thread, rather than by the reply callback.
    if (g_mail_verdict == 0) {
        set_temporary_cookies(open_session(kLinkSessionOwner, kLinkSessionUser));
        cgiHeaderLocation("../../html/index.html");
    } else {
        cgiHeaderLocation("../../html/home.html");
    }
    std::fflush(cgiOut);
    return 0;
}

// Reply 8504: keeps the daemon's verdict for the handler.
bool on_user_login_from_mail_cb(int count, void* payload) {
    g_mail_verdict = reply_first_int(count, payload, -1);
    return true;
}

}  // namespace nvr::system
