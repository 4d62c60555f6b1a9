// The whole configuration at once: a consistent copy for the export, and the factory reset.
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/devroot/device_root.h"
#include "platform/qvdb/qvdb_engine.h"

using qvdb::connection;
using qvdb::statement;

namespace {

// Decides whether the stored records of a kind survive a reset. keep always survives,
// keep_with_network follows the network flag, keep_with_users follows the users flag, and any
// other setting is deleted.
bool kept(const qvdb::kind_def* kind, bool keep_network, bool keep_users) {
    if (!kind)
        return false;  // a kind this version does not know: nothing reads it
    switch (kind->reset) {
        case qvdb::on_reset::keep:
            return true;
        case qvdb::on_reset::keep_with_network:
            return keep_network;
        case qvdb::on_reset::keep_with_users:
            return keep_users;
        default:
            return false;
    }
}

// The names come from the rec table itself, not from the registry, so kinds no longer known are
// also visited and then deleted by kept(). A step that fails simply ends the list.
std::vector<std::string> stored_kinds(connection& conn) {
    std::vector<std::string> names;
    statement stmt(conn, "SELECT DISTINCT kind FROM rec");
    while (stmt.ok() && stmt.step() == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    return names;
}

// Removes every record of the kind, whatever its id and sub.
int delete_kind(connection& conn, const std::string& name) {
    statement stmt(conn, "DELETE FROM rec WHERE kind = ?");
    if (!stmt.ok())
        return -1;
    sqlite3_bind_text(stmt.get(), 1, name.c_str(), -1, SQLITE_STATIC);
    return stmt.run();
}

// One DELETE for each setting key. The first failure returns -1, which fails the caller's write
// callback.
int delete_setting_params(connection& conn) {
    for (const char* key : qvdb::setting_params()) {
        statement stmt(conn, "DELETE FROM param WHERE key = ?");
        if (!stmt.ok())
            return -1;
        sqlite3_bind_text(stmt.get(), 1, key, -1, SQLITE_STATIC);
        if (stmt.run() != 0)
            return -1;
    }
    return 0;
}

// A factory user as a user of the user table: administrators (type 0) get every right on
// every channel, the others none until an administrator gives them some.
user_record from_factory_user(const oem_user_record& factory) {
    // Value-initialising zeroes every field, so a user who is not an administrator starts with no
    // channel and no right set.
    user_record user{};
    user.id = factory.id;
    user.enable = factory.enable;
    std::memcpy(user.name, factory.name, sizeof user.name);
    std::memcpy(user.password, factory.password, sizeof user.password);
    user.type = factory.type;
    user.permission = factory.permission;
    user.remote_permission = factory.remote_permission;
    if (factory.type == 0) {
        for (char* channels :
             {user.localliveview, user.localplayback, user.remoteliveview, user.remoteplayback}) {
            // Each channel flag is the character '1', one for each of kMaxChannels channels.
            std::memset(channels, '1', kMaxChannels);
        }
        // Walks the int32_t fields from local_live_view to remote_shutdown by pointer. This needs
        // those fields declared contiguously, all of type int32_t, in that order in user_record.
        for (int32_t* right = &user.local_live_view; right <= &user.remote_shutdown; ++right)
            *right = 1;
        for (uint32_t& mask : user.masks) mask = 0xFFFFFFFFu;
    }
    return user;
}

}  // namespace

int qvdb_export(const char* db, const char* file) {
    if (!db || !file)
        return -1;
    // The target and its ".partial" copy sit in the same directory, so the rename below stays on
    // one file system and replaces the target in one step.
    std::string target = nvr::device_path(file);
    std::string partial = target + ".partial";
    ::remove(partial.c_str());
    // VACUUM INTO reads one committed state and writes it compacted; the copy replaces the
    // target only once it is whole.
    int rc = qvdb::run_read(db, qvdb::file_of(qvdb::file_kind::config), [&](connection& conn) {
        statement stmt(conn, "VACUUM INTO ?");
        if (!stmt.ok())
            return -1;
        sqlite3_bind_text(stmt.get(), 1, partial.c_str(), -1, SQLITE_STATIC);
        return stmt.run();
    });
    // Any failure, whether of the VACUUM or of the rename, removes the partial copy and returns
    // -1, leaving an existing target untouched.
    if (rc == 0 && ::rename(partial.c_str(), target.c_str()) == 0)
        return 0;
    ::remove(partial.c_str());
    return -1;
}

// The factory users are read before the write transaction starts. They are read only when users
// are not kept and the OEM file exists; otherwise factory_count stays 0 and no user is written
// back.
int qvdb_factory_reset(const char* db, int keep_network, int keep_users) {
    if (!db)
        return -1;
    std::vector<oem_user_record> factory_users(kMaxUsers);
    int factory_count = 0;
    if (!keep_users && access(nvr::device_path(kOemDbPath).c_str(), F_OK) == 0 &&
        read_users_oem(kOemDbPath, factory_users.data(), &factory_count) != 0) {
        return -1;
    }
    const qvdb::file_def& file = qvdb::file_of(qvdb::file_kind::config);
    return qvdb::run_write(db, file, [&](connection& conn) {
        // Each stored kind that kept() rejects is deleted. The first failed delete fails the whole
        // callback.
        for (const std::string& name : stored_kinds(conn)) {
            if (!kept(qvdb::find_kind(name.c_str()), keep_network, keep_users) &&
                delete_kind(conn, name) != 0) {
                return -1;
            }
        }
        // Setting keys are removed first, then factory parameters are added with ON CONFLICT DO
        // NOTHING, so a kConfigParams key that still holds a value keeps it.
        if (delete_setting_params(conn) != 0 || qvdb::add_factory_params(conn, file) != 0)
            return -1;
        for (int i = 0; i < factory_count; ++i) {
            user_record user = from_factory_user(factory_users[i]);
            // Each factory user is saved as a "user" record keyed by its own id with sub 0.
            if (qvdb::save_record(conn, qvdb::kUser, qvdb::kUser.name, {user.id, 0}, &user) != 0)
                return -1;
        }
        return 0;
    });
}
