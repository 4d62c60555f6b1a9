#include "core/oplog.h"

#include <cstdio>
#include <cstring>

#include "frontend/cgic.h"
#include "frontend/request_gate.h"

namespace {

constexpr char kUserCookie[] = "userName";
// The value starts after the name and the one character that follows it (normally "=").
constexpr size_t kValueOffset = sizeof(kUserCookie);

}  // namespace

int get_current_username(char* buffer) {
    if (buffer == nullptr || cgiCookie == nullptr)
        return -1;
    const char* found = std::strstr(cgiCookie, kUserCookie);
    if (found == nullptr)
        return -1;
    // A cookie text that ends right after the name has no value (and nothing to skip).
    const char* value =
        found[kValueOffset - 1] == '\0' ? found + kValueOffset - 1 : found + kValueOffset;
    size_t length = std::strcspn(value, ";");
    constexpr size_t kLimit = sizeof(cgi_log_info::user) - 1;
    if (length > kLimit)
        length = kLimit;
    char copied[sizeof(cgi_log_info::user)];
    std::memcpy(copied, value, length);
    copied[length] = '\0';
    // "userName2=bob" leaves "=bob" after the skipped character: keep what follows the "=".
    const char* equals = std::strchr(copied, '=');
    std::snprintf(buffer, sizeof(cgi_log_info::user), "%s", equals ? equals + 1 : copied);
    return 0;
}

int cgi_init_log_info(cgi_log_info* record) {
    if (record == nullptr)
        return -1;
    std::memset(record, 0, sizeof(*record));
    record->main_type = kOpLogMainOperation;
    record->remote = 1;
    // The user of the request's session when the request check admitted one: the cookie only
    // claims a name.
    const char* session_user = cgi_session_user();
    if (session_user[0] != '\0') {
        std::snprintf(record->user, sizeof(record->user), "%s", session_user);
    } else {
        get_current_username(record->user);
    }
    std::snprintf(record->ip, sizeof(record->ip), "%s", cgiRemoteAddr ? cgiRemoteAddr : "");
    return 0;
}
