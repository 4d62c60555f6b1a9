// qvdb_admin: reads and writes the configuration database of the device (under NVR_ROOT in the
// development build), generic over every declared record kind. A new device has no account;
// this is how the first one is made.
//
//   qvdb_admin adduser <name> <md5-hex-digest> [type]  administrator with every right
//   qvdb_admin set-param <key> <value>                 named parameter (integer when numeric)
//   qvdb_admin get-param <key>                         prints the value (exit 1 when missing)
//   qvdb_admin put <kind> [id [sub]] <json>            stores a record: members as stored,
//                                                      absent ones keep the factory value; the
//                                                      key from the arguments, else from the
//                                                      key members (as dump prints them), else
//                                                      the first key of the kind
//   qvdb_admin dump <kind> [id [sub]]                  one JSON object per line: the record of
//                                                      the key, else of every key of the kind
//   qvdb_admin kinds                                   every kind: name, keys, what it is
//   qvdb_admin views                                   SQL of a TEMP view per kind, for sqlite3
//   qvdb_admin export <file>                           consistent copy of the configuration
//   qvdb_admin reset <keep-network 0|1> <keep-users 0|1>   factory reset
//   qvdb_admin plates [first [count]]                  the plate lists (anpr.db): "plate|type" a
//                                                      line in plate order, from the first-th
//                                                      (0), at most count (all)
//   qvdb_admin -                                       one command per line from standard input
//
// <kind> is a kind name ("camera") or a store name ("motion_whiteled_esche",
// "alarm_chnIn2_white_led_params"). A kind whose record does not carry its key prints it as
// "_id" and "_sub" members. To look inside with sqlite3 (the views live in the session only):
//   sqlite3 -cmd "$(qvdb_admin views)" "$NVR_ROOT/mnt/nand/app/qvdb.db"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/qvdb/qvdb_engine.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage() {
    std::fprintf(stderr,
                 "usage: qvdb_admin adduser <name> <md5-hex-digest> [type 0-3]\n"
                 "       qvdb_admin set-param <key> <value> | get-param <key>\n"
                 "       qvdb_admin put <kind> [id [sub]] <json> | dump <kind> [id [sub]]\n"
                 "       qvdb_admin kinds | views | export <file> | reset <0|1> <0|1> | -\n"
                 "       qvdb_admin plates [first [count]]\n");
    return kUsage;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "qvdb_admin: %s\n", what.c_str());
    return kFailed;
}

bool is_md5_hex(const std::string& text) {
    if (text.size() != 32)
        return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// A whole decimal number that fits an int.
std::optional<int> parse_int(const std::string& text) {
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || number < -2147483647L - 1 || number > 2147483647L)
        return std::nullopt;
    return static_cast<int>(number);
}

const char* db_of(const qvdb::kind_def& kind) {
    return kind.file == qvdb::file_kind::factory_users ? kOemDbPath : kConfigDbPath;
}

// ---- adduser, set-param, get-param --------------------------------------------------------------

user_record administrator(const std::string& name, const std::string& digest, int type) {
    user_record u{};
    u.enable = 1;
    std::snprintf(u.name, sizeof u.name, "%s", name.c_str());
    for (int i = 0; i < 32; ++i) {
        u.password[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(digest[i])));
    }
    u.type = type;
    for (char* channels : {u.localliveview, u.localplayback, u.remoteliveview, u.remoteplayback}) {
        std::memset(channels, '1', kMaxChannels);
    }
    for (int32_t* right = &u.local_live_view; right <= &u.remote_shutdown; ++right) *right = 1;
    for (uint32_t& mask : u.masks) mask = 0xFFFFFFFFu;
    return u;
}

// Adds the user, or replaces the password and rights of an enabled user of that name.
int add_administrator(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 3)
        return usage();
    const std::string& name = args[0];
    std::optional<int> type = args.size() == 3 ? parse_int(args[2]) : 0;
    if (name.empty() || name.size() >= sizeof(user_record::name) || !is_md5_hex(args[1]) || !type ||
        *type < 0 || *type > 3) {
        return usage();
    }
    user_record u = administrator(name, args[1], *type);
    user_record existing{};
    existing.id = -1;
    read_user_by_name(kConfigDbPath, &existing, name.c_str());
    int rc;
    if (existing.id >= 0) {
        u.id = existing.id;
        rc = write_user(kConfigDbPath, &u);
    } else {
        rc = add_user(kConfigDbPath, &u);
    }
    if (rc != 0)
        return fail("cannot store user " + name);
    std::printf("id=%d\n", u.id);
    return kOk;
}

int set_param(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return usage();
    std::optional<int> number = parse_int(args[1]);
    int rc = number && std::to_string(*number) == args[1]
                 ? set_param_int(kConfigDbPath, args[0].c_str(), *number)
                 : set_param_value(kConfigDbPath, args[0].c_str(), args[1].c_str());
    return rc == 0 ? kOk : fail("cannot store parameter " + args[0]);
}

int get_param(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usage();
    if (check_param_key(kConfigDbPath, args[0].c_str()) != 0)
        return kFailed;
    char value[4096];
    if (get_param_value(kConfigDbPath, args[0].c_str(), value, sizeof value, "") != 0)
        return fail("cannot read parameter " + args[0]);
    std::printf("%s\n", value);
    return kOk;
}

// ---- put, dump ---------------------------------------------------------------------------------

// The kind and store of a name given on the command line; null when it names no declared store.
const qvdb::kind_def* kind_named(const std::string& name) {
    const qvdb::kind_def* kind = qvdb::find_kind(name.c_str());
    if (!kind)
        fail("no kind or store named " + name + " (see qvdb_admin kinds)");
    return kind;
}

bool carries_id(const qvdb::kind_def& kind) {
    return kind.id_field != nullptr || kind.ids.size() == 1;
}
bool carries_sub(const qvdb::kind_def& kind) {
    return kind.sub_field != nullptr || kind.subs.size() == 1;
}

int32_t json_int(json_object* body, const char* member, int32_t fallback) {
    json_object* value = nullptr;
    if (!member || !json_object_object_get_ex(body, member, &value))
        return fallback;
    return static_cast<int32_t>(json_object_get_int64(value));
}

// The key members that dump prints for a kind whose record does not carry its key: taken out
// of the record and returned.
int32_t take_key_member(json_object* body, const char* member, int32_t fallback) {
    int32_t value = json_int(body, member, fallback);
    json_object_object_del(body, member);
    return value;
}

int put(const std::vector<std::string>& args) {
    if (args.size() < 2 || args.size() > 4)
        return usage();
    const qvdb::kind_def* kind = kind_named(args[0]);
    if (!kind)
        return kFailed;
    qvdb::json_ptr body = qvdb::parse_body(args.back().c_str(), args.back().size());
    if (!body)
        return fail("the record is not a JSON object: " + args.back());
    // Key members name the key, they are not checked as stored fields.
    qvdb::key k{take_key_member(body.get(), "_id", kind->ids.first),
                take_key_member(body.get(), "_sub", kind->subs.first)};
    k.id = json_int(body.get(), kind->id_field, k.id);
    k.sub = json_int(body.get(), kind->sub_field, k.sub);
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        std::optional<int> number = parse_int(args[i]);
        if (!number)
            return usage();
        (i == 1 ? k.id : k.sub) = *number;
    }
    std::string problem = qvdb::check_body(*kind->layout, body.get());
    if (!problem.empty())
        return fail(args[0] + ": " + problem);
    std::vector<unsigned char> record(kind->layout->size);
    qvdb::factory_record(*kind, k, record.data());
    qvdb::decode_record(*kind->layout, body.get(), record.data());
    if (qvdb::put(db_of(*kind), *kind, args[0].c_str(), k, record.data()) != 0)
        return fail("cannot store " + args[0] + " " + std::to_string(k.id) + "/" +
                    std::to_string(k.sub) + " (a key outside its table?)");
    return kOk;
}

void print_record(const qvdb::kind_def& kind, qvdb::key k, const void* record) {
    qvdb::json_ptr line(json_object_new_object());
    if (!carries_id(kind))
        json_object_object_add(line.get(), "_id", json_object_new_int(k.id));
    if (!carries_sub(kind))
        json_object_object_add(line.get(), "_sub", json_object_new_int(k.sub));
    qvdb::json_ptr fields = qvdb::encode_record(*kind.layout, record);
    json_object_object_foreach(fields.get(), name, value) {
        json_object_object_add(line.get(), name, json_object_get(value));
    }
    std::printf("%s\n", qvdb::body_text(line.get()).c_str());
}

int dump_sub(const qvdb::kind_def& kind, const std::string& store, int sub) {
    std::vector<unsigned char> records(static_cast<size_t>(kind.ids.size()) * kind.layout->size);
    int count = 0;
    if (qvdb::get_all(db_of(kind), kind, store.c_str(), sub, records.data(), kind.ids.size(),
                      &count) != 0) {
        return fail("cannot read " + store);
    }
    for (int i = 0; i < count; ++i) {
        const unsigned char* record = records.data() + i * kind.layout->size;
        qvdb::key k = qvdb::key_of(kind, record, sub);
        if (!carries_id(kind))
            k.id = kind.ids.first + i;  // every_key: records[i] is id first + i
        print_record(kind, k, record);
    }
    return kOk;
}

int dump(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 3)
        return usage();
    const qvdb::kind_def* kind = kind_named(args[0]);
    if (!kind)
        return kFailed;
    if (args.size() == 1) {
        for (int sub = kind->subs.first; sub <= kind->subs.last; ++sub) {
            if (dump_sub(*kind, args[0], sub) != kOk)
                return kFailed;
        }
        return kOk;
    }
    std::optional<int> id = parse_int(args[1]);
    std::optional<int> sub = args.size() == 3 ? parse_int(args[2]) : kind->subs.first;
    if (!id || !sub)
        return usage();
    std::vector<unsigned char> record(kind->layout->size);
    if (qvdb::get(db_of(*kind), *kind, args[0].c_str(), {*id, *sub}, record.data()) < 0)
        return fail("cannot read " + args[0] + " " + args[1] + " (a key outside its table?)");
    print_record(*kind, {*id, *sub}, record.data());
    return kOk;
}

// ---- kinds, views
// --------------------------------------------------------------------------------

// Every store name of a kind: its own, or one per number of a family.
std::vector<std::string> store_names(const qvdb::kind_def& kind) {
    if (!std::strstr(kind.name, "%d"))
        return {kind.name};
    std::vector<std::string> names;
    for (int variant = kind.variants.first; variant <= kind.variants.last; ++variant) {
        char name[128];
        std::snprintf(name, sizeof name, kind.name, variant);
        names.push_back(name);
    }
    return names;
}

std::string range_text(qvdb::range r) {
    return r.size() == 1 ? std::to_string(r.first)
                         : std::to_string(r.first) + ".." + std::to_string(r.last);
}

int list_kinds() {
    for (const qvdb::kind_def* kind : qvdb::all_kinds()) {
        std::printf("%s\t%s\tid %s\tsub %s\t%s\n", kind->name, kind->layout->name,
                    range_text(kind->ids).c_str(), range_text(kind->subs).c_str(),
                    kind->about ? kind->about : "");
    }
    return kOk;
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// A view of one store: its key, then a column per stored field (nested entries and number
// arrays as their JSON text).
std::string view_sql(const qvdb::kind_def& kind, const std::string& store) {
    std::string sql = "CREATE TEMP VIEW IF NOT EXISTS " + quoted(store) + " AS SELECT id, sub";
    for (const qvdb::field_def& field : kind.layout->fields) {
        bool key_field = (kind.id_field && std::strcmp(field.name, kind.id_field) == 0) ||
                         (kind.sub_field && std::strcmp(field.name, kind.sub_field) == 0);
        if (key_field || field.kind == qvdb::field_kind::PAD)
            continue;
        bool json_value = field.kind == qvdb::field_kind::RECORDS ||
                          (field.kind != qvdb::field_kind::TEXT && field.count > 1);
        std::string column =
            std::strcmp(field.name, "id") == 0 || std::strcmp(field.name, "sub") == 0
                ? std::string("field_") + field.name
                : field.name;
        sql += ", body " + std::string(json_value ? "->" : "->>") + " '$." + field.name + "' AS " +
               quoted(column);
    }
    return sql + " FROM rec WHERE kind = '" + store + "';";
}

int print_views() {
    for (const qvdb::kind_def* kind : qvdb::all_kinds()) {
        if (kind->file != qvdb::file_kind::config)
            continue;
        for (const std::string& store : store_names(*kind))
            std::printf("%s\n", view_sql(*kind, store).c_str());
    }
    return kOk;
}

// ---- export, reset
// -------------------------------------------------------------------------------

int export_config(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usage();
    return qvdb_export(kConfigDbPath, args[0].c_str()) == 0 ? kOk
                                                            : fail("cannot export to " + args[0]);
}

int reset(const std::vector<std::string>& args) {
    if (args.size() != 2 || (args[0] != "0" && args[0] != "1") ||
        (args[1] != "0" && args[1] != "1"))
        return usage();
    return qvdb_factory_reset(kConfigDbPath, args[0] == "1", args[1] == "1") == 0
               ? kOk
               : fail("factory reset failed");
}

// ---- plates ------------------------------------------------------------------------------------

int list_plates(const std::vector<std::string>& args) {
    std::optional<int> first = args.empty() ? 0 : parse_int(args[0]);
    std::optional<int> count =
        args.size() < 2 ? read_anpr_list_count(kAnprDbPath) : parse_int(args[1]);
    if (args.size() > 2 || !first || !count || *first < 0 || *count < 0)
        return usage();
    std::vector<anpr_list_entry> page(static_cast<size_t>(*count));
    int read = read_anpr_list_page(kAnprDbPath, page.data(), *first, *count);
    if (read < 0)
        return fail("cannot read the plate lists");
    for (int i = 0; i < read; ++i) std::printf("%s|%s\n", page[i].plate, page[i].type);
    return kOk;
}

// ---- commands ---------------------------------------------------------------------------------

int run(const std::string& command, const std::vector<std::string>& args) {
    if (command == "adduser")
        return add_administrator(args);
    if (command == "set-param")
        return set_param(args);
    if (command == "get-param")
        return get_param(args);
    if (command == "put")
        return put(args);
    if (command == "dump")
        return dump(args);
    if (command == "kinds" && args.empty())
        return list_kinds();
    if (command == "views" && args.empty())
        return print_views();
    if (command == "export")
        return export_config(args);
    if (command == "reset")
        return reset(args);
    if (command == "plates")
        return list_plates(args);
    return usage();
}

// A line of standard input: words separated by blanks; the value of set-param and the record of
// put run to the end of the line (they may hold blanks).
std::vector<std::string> split_line(const std::string& line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos)
            break;
        bool rest = (words.size() == 2 && words[0] == "set-param") ||
                    (words.size() >= 2 && words[0] == "put" && line[at] == '{');
        size_t end = rest ? line.size() : line.find_first_of(" \t", at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (rest || end == std::string::npos)
            break;
        at = end;
    }
    return words;
}

// Runs one command per line; reports a failing line and goes on. The result is the worst one.
int run_lines() {
    int worst = kOk;
    std::string line;
    for (int number = 1; std::getline(std::cin, line); ++number) {
        std::vector<std::string> words = split_line(line);
        if (words.empty() || words[0][0] == '#')
            continue;
        int rc = run(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
        std::fflush(stdout);
        if (rc != kOk) {
            std::fprintf(stderr, "qvdb_admin: line %d failed: %s\n", number, line.c_str());
            worst = std::max(worst, rc);
        }
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "-") == 0)
        return run_lines();
    if (argc < 2)
        return usage();
    return run(argv[1], std::vector<std::string>(argv + 2, argv + argc));
}
