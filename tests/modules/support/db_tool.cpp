// modules_db_tool: reads and writes the configuration database of the device root in NVR_ROOT
// through the database library, for the end-to-end tests (the test process itself cannot
// switch device roots). One command per line on standard input, answers on standard output:
//   user <json>        writes one user slot; absent members are 0 / "" (not "(null)")
//   users <n>          writes n enabled users "user0".. into slots 0..n-1
//   oem_user <json>    writes one factory user into the factory database
//   param <key> <text> stores a named parameter
//   get_param <key>    prints a named parameter, or "<missing>"
//   dump_users         prints every stored slot, one JSON object per line, masks included
//   dump_time          prints the time record as one JSON object
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "core/json_fields.h"
#include "core/json_util.h"
#include "modules/system/user_fields.h"
#include "platform/qvdb/qvdb.h"

namespace {

constexpr std::array kTimeRecord{
    JSON_INT_FIELD(time_record, ntp_enable, "ntpEnable"),
    JSON_INT_FIELD(time_record, dst_enable, "dstEnable"),
    JSON_TEXT_FIELD(time_record, time_zone, "timeZone"),
    JSON_TEXT_FIELD(time_record, time_zone_name, "timeZoneName"),
    JSON_TEXT_FIELD(time_record, ntp_server, "ntpServer"),
    JSON_INT_FIELD(time_record, sync_enable, "syncEnable"),
    JSON_INT_FIELD(time_record, sync_interval, "syncInterval"),
    JSON_INT_FIELD(time_record, sync_pc, "syncPc"),
};

template <typename Record>
bool decode_line(const std::string& text, std::span<const JsonField> fields, Record& record) {
    JsonPtr object(get_request_tokener_json_object(text.c_str()));
    if (!object)
        return false;
    json_decode_fields(object.get(), fields, record, JsonAbsent::Keep);
    return true;
}

void print(json_object* object) {
    std::printf("%s\n", json_object_to_json_string(object));
}

int run(const std::string& command, const std::string& rest) {
    if (command == "user") {
        user_record user{};
        if (!decode_line(rest, user_fields::kUserListElement, user))
            return -1;
        return write_user(kConfigDbPath, &user);
    }
    if (command == "users") {
        for (int id = 0; id < std::stoi(rest); ++id) {
            user_record user{};
            user.id = id;
            user.enable = 1;
            std::snprintf(user.name, sizeof user.name, "user%d", id);
            if (write_user(kConfigDbPath, &user) != 0)
                return -1;
        }
        return 0;
    }
    if (command == "oem_user") {
        oem_user_record user{};
        if (!decode_line(rest, user_fields::kOemUserListElement, user))
            return -1;
        return write_user_oem(kOemDbPath, &user);
    }
    if (command == "param") {
        std::size_t space = rest.find(' ');
        if (space == std::string::npos)
            return -1;
        return set_param_value(kConfigDbPath, rest.substr(0, space).c_str(),
                               rest.substr(space + 1).c_str());
    }
    if (command == "get_param") {
        char value[256];
        get_param_value(kConfigDbPath, rest.c_str(), value, sizeof value, "<missing>");
        std::printf("%s\n", value);
        return 0;
    }
    if (command == "dump_users") {
        user_record users[kMaxUsers]{};
        int count = 0;
        if (read_users(kConfigDbPath, users, &count) != 0)
            return -1;
        for (int i = 0; i < count; ++i) {
            JsonPtr object(json_object_new_object());
            json_encode_fields(object.get(), user_fields::kUserListElement, users[i]);
            json_object* masks = json_object_new_array();
            for (uint32_t mask : users[i].masks) {
                json_object_array_add(masks, json_object_new_int64(mask));
            }
            json_object_object_add(object.get(), "masks", masks);
            print(object.get());
        }
        return 0;
    }
    if (command == "dump_time") {
        time_record settings{};
        if (read_time(kConfigDbPath, &settings) != 0)
            return -1;
        JsonPtr object(json_object_new_object());
        json_encode_fields(object.get(), kTimeRecord, settings);
        print(object.get());
        return 0;
    }
    return -1;
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty())
            continue;
        std::size_t space = line.find(' ');
        std::string command = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (run(command, rest) != 0) {
            std::fprintf(stderr, "failed: %s\n", line.c_str());
            return 1;
        }
    }
    return 0;
}
