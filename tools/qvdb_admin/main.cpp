// qvdb_admin: administers the configuration database of the device (under NVR_ROOT in the
// development build). A new device has no account; this is how the first one is made.
//
//   qvdb_admin adduser <name> <md5-hex-digest> [type]   administrator with every right
//   qvdb_admin set-param <key> <value>                  named parameter (integer when numeric)
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/qvdb/qvdb.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: qvdb_admin adduser <name> <md5-hex-digest> [type 0-3]\n"
                 "       qvdb_admin set-param <key> <value>\n");
    return 2;
}

bool is_md5_hex(const char* text) {
    if (std::strlen(text) != 32)
        return false;
    for (const char* p = text; *p; ++p) {
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            return false;
    }
    return true;
}

// A whole decimal number that fits an int.
bool parse_int(const char* text, int* value) {
    char* end = nullptr;
    long number = std::strtol(text, &end, 10);
    if (!*text || *end || number < -2147483647L - 1 || number > 2147483647L)
        return false;
    *value = static_cast<int>(number);
    return true;
}

void set_all(int32_t* first, int32_t* last, int32_t value) {
    for (int32_t* p = first; p <= last; ++p) *p = value;
}

user_record administrator(const char* name, const char* digest, int type) {
    user_record u{};
    u.enable = 1;
    std::snprintf(u.name, sizeof u.name, "%s", name);
    for (int i = 0; i < 32; ++i) {
        u.password[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(digest[i])));
    }
    u.type = type;
    for (char* channels : {u.localliveview, u.localplayback, u.remoteliveview, u.remoteplayback}) {
        std::memset(channels, '1', kMaxChannels);
    }
    set_all(&u.local_live_view, &u.local_shutdown, 1);
    set_all(&u.remote_live_view, &u.remote_shutdown, 1);
    for (uint32_t& mask : u.masks) mask = 0xFFFFFFFFu;
    return u;
}

// Adds the user, or replaces the password and rights of an enabled user of that name.
int add_administrator(const char* name, const char* digest, const char* type_text) {
    int type = 0;
    if (!*name || std::strlen(name) >= sizeof(user_record::name) || !is_md5_hex(digest) ||
        (type_text && (!parse_int(type_text, &type) || type < 0 || type > 3))) {
        return usage();
    }
    user_record u = administrator(name, digest, type);
    user_record existing{};
    existing.id = -1;
    read_user_by_name(kConfigDbPath, &existing, name);
    int rc;
    if (existing.id >= 0) {
        u.id = existing.id;
        rc = write_user(kConfigDbPath, &u);
    } else {
        rc = add_user(kConfigDbPath, &u);
    }
    if (rc != 0) {
        std::fprintf(stderr, "qvdb_admin: cannot store user %s\n", name);
        return 1;
    }
    std::printf("id=%d\n", u.id);
    return 0;
}

int set_param(const char* key, const char* value) {
    int number = 0;
    int rc = parse_int(value, &number) && std::to_string(number) == value
                 ? set_param_int(kConfigDbPath, key, number)
                 : set_param_value(kConfigDbPath, key, value);
    if (rc != 0) {
        std::fprintf(stderr, "qvdb_admin: cannot store parameter %s\n", key);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && argc <= 5 && std::strcmp(argv[1], "adduser") == 0) {
        return add_administrator(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    }
    if (argc == 4 && std::strcmp(argv[1], "set-param") == 0)
        return set_param(argv[2], argv[3]);
    return usage();
}
