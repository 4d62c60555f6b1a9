// api_doc [--openapi] [--check FILE] [--check-openapi FILE]: the API reference, made from the
// declarations: every request id in registry order with its module, handler, method, right,
// request fields and their checks, its answer and the daemon messages it may send; then every
// declared daemon message. Without arguments it writes the reference (docs/api.md) to standard
// output, with --openapi its OpenAPI 3.1 description (docs/openapi.json, openapi.cpp); --check
// and --check-openapi compare files with them (exit status 1 and the command that brings a
// file up to date when they differ).
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/messages/catalog.h"
#include "modules/module_tables.h"
#include "tools/api_doc/openapi.h"

namespace {

// The one command that brings a generated document up to date (from the top of the source tree).
constexpr char kRegenerate[] =
    "cmake --build build-test --target api_doc && build-test/tools/api_doc/api_doc";

const char* type_name(JsonFieldType type) {
    switch (type) {
        case JsonFieldType::Int:
            return "int";
        case JsonFieldType::Text:
            return "text";
        case JsonFieldType::U64:
            return "uint64";
        case JsonFieldType::Custom:
            return "JSON";
    }
    return "";
}

// An integer row's range: " 0..63", " 0 or more", " 5 or less"; nothing when it has none.
std::string range_text(int min, int max) {
    if (min == INT_MIN && max == INT_MAX)
        return "";
    if (max == INT_MAX)
        return " " + std::to_string(min) + " or more";
    if (min == INT_MIN)
        return " " + std::to_string(max) + " or less";
    return " " + std::to_string(min) + ".." + std::to_string(max);
}

// "key" (type[, width], required, range) for one field row; an object row lists its members.
std::string field_text(const JsonField& field) {
    std::ostringstream text;
    text << '"' << field.key << "\" " << type_name(field.type);
    if (field.type == JsonFieldType::Text)
        text << "[" << field.width - 1 << "]";
    if (field.secret)
        text << " secret";
    if (field.required)
        text << (field.non_empty ? " required, not empty" : " required");
    if (field.type == JsonFieldType::Int)
        text << range_text(field.min, field.max);
    if (field.below_parameter)
        text << " below \"" << field.below_parameter << "\"";
    if (field.type == JsonFieldType::Text && field.form != JsonTextForm::Any)
        text << " " << json_text_form_name(field.form);
    if (!field.members.empty()) {
        text << " object of";
        for (const JsonField& member : field.members)
            text << (&member == field.members.data() ? " " : ", ") << field_text(member);
    }
    return text.str();
}

// Pipes would end a table cell.
std::string cell(std::string text) {
    for (std::size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2) {
        text.replace(at, 1, "\\|");
    }
    return text;
}

std::string message_text(int type) {
    const MessageInfo* info = find_message(type);
    if (!info)
        return std::to_string(type) + " (not declared)";
    std::string text = std::to_string(type);
    if (info->facts.reply != kNoReply)
        text += "→" + std::to_string(info->facts.reply);
    return text;
}

void write_requests(std::ostream& out) {
    out << "## Requests\n\n";
    for (const ModuleDecl* module : module_order()) {
        out << "### Module " << module->name << "\n\n";
        if (module->infos.empty()) {
            out << "No requests yet.\n\n";
            continue;
        }
        out << "| id | handler | method | right | request | answer | messages |\n";
        out << "|---|---|---|---|---|---|---|\n";
        for (const RequestInfo& info : module->infos) {
            std::string fields;
            for (const JsonField& field : info.fields) {
                fields += (fields.empty() ? "" : "<br>") + field_text(field);
            }
            std::string messages;
            for (int type : info.messages) {
                messages += (messages.empty() ? "" : ", ") + message_text(type);
            }
            out << "| \"" << info.id << "\" | `" << info.handler << "` | "
                << method_name(info.method) << " | " << right_text(info) << " | "
                << cell(fields.empty() ? "-" : fields) << " | " << cell(request_answer_text(info))
                << " | " << (messages.empty() ? "-" : messages) << " |\n";
        }
        out << "\n";
    }
}

// The ids whose request rows (object rows' members too) check a text form.
void add_ids_with_form(std::span<const JsonField> fields, JsonTextForm form, const char* id,
                       std::string& ids) {
    for (const JsonField& field : fields) {
        add_ids_with_form(field.members, form, id, ids);
        if (field.type != JsonFieldType::Text || field.form != form)
            continue;
        std::string quoted = std::string("\"") + id + "\"";
        if (ids.find(quoted) == std::string::npos)
            ids += (ids.empty() ? "" : ", ") + quoted;
    }
}

// How the request texts name things: the query of a GET id, the text forms the field tables
// check (with the ids that take them) and the times requests carry.
void write_request_texts(std::ostream& out) {
    out << "## Request texts\n\n"
        << "A GET id that names one item (a channel, an alarm input, a disk...) takes its number "
           "as the whole query: \"/6040?3\" asks for channel 3. A query that does not start "
           "with a number (\"/6040?chnid=3\") or names a number outside the item's range is "
           "answered 400 with {\"error\": \"request text: a number 0..63 required\"}. A POST "
           "id takes a JSON object (the request column); a member of another type than its "
           "row's, or outside its range, is answered 400 naming the member and its rule, unless "
           "the answer column names an error text of its own.\n\n"
        << "Texts with a form, as the field tables check them (the empty text passes unless the "
           "row says \"not empty\"):\n\n"
        << "| form | example | ids |\n|---|---|---|\n";
    struct FormExample {
        JsonTextForm form;
        const char* example;
    };
    constexpr FormExample kForms[] = {
        {JsonTextForm::Ipv4Address, "192.168.1.10"},
        {JsonTextForm::Ipv4Netmask, "255.255.255.0"},
        {JsonTextForm::Ipv6Address, "fe80::1"},
        {JsonTextForm::Ipv6Prefix, "64"},
        {JsonTextForm::ClockTime, "08:30, 24:00"},
        {JsonTextForm::ChannelSelection, "1100 (channels 0 and 1)"},
    };
    for (const FormExample& form : kForms) {
        std::string ids;
        for (const ModuleDecl* module : module_order()) {
            for (const RequestInfo& info : module->infos)
                add_ids_with_form(info.fields, form.form, info.id, ids);
        }
        out << "| " << json_text_form_name(form.form) << " | " << form.example << " | "
            << (ids.empty() ? "-" : ids) << " |\n";
    }
    out << "\nTimes in requests: schedule plans take clock times \"H:MM\" (00:00 to 24:00); "
           "\"/4013\" takes \"2026-12-07T10:00:00Z\" (read as the recorder's local time) and "
           "answers 400 for another form; the playback search \"/4000\", the start by masks "
           "\"/4020\" and the log search \"/1002\" read \"2026-12-07 10:00:00\"; the log export "
           "\"/1003\" reads \"2026-12-07T10:00:00\".\n\n";
}

void write_messages(std::ostream& out) {
    out << "## Daemon messages\n\n";
    out << "| type | message | payload bytes | reply | reply record bytes | wait |\n";
    out << "|---|---|---|---|---|---|\n";
    for (const MessageInfo& info : kAllMessages) {
        std::string reply = "none (not awaited)";
        std::string wait = "-";
        if (info.facts.reply != kNoReply) {
            reply = std::to_string(info.facts.reply);
            if (info.facts.alt_reply != kNoReply)
                reply += " or " + std::to_string(info.facts.alt_reply);
            if (info.facts.third_reply != kNoReply)
                reply += " or " + std::to_string(info.facts.third_reply);
            wait = std::to_string(info.facts.polls * 40 / 1000) + " s";
        }
        out << "| " << info.facts.type << " | " << info.facts.name << " | " << info.payload_size
            << " | " << reply << " | "
            << (info.facts.reply != kNoReply ? std::to_string(info.reply_record_size) : "-")
            << " | " << wait << " |\n";
    }
}

std::string reference() {
    std::ostringstream out;
    out << "# API reference\n\n"
        << "Written by `tools/api_doc` from the module lists (modules/<area>/<area>_module.h) "
           "and the message declarations (core/messages); do not edit by hand. Regenerate "
           "with:\n\n"
        << "    " << kRegenerate << " > docs/api.md\n\n"
        << "Every id is a path after the executable's URL, in the order the registry holds "
           "them. The right is what a caller needs: a request without a valid session (the "
           "\"sessionId\" cookie of a sign-in) is answered \"Status: 401\", one without the "
           "right \"Status: 403\", both with an empty body; \"open\" ids need neither. "
           "Request fields follow the system's rules: "
           "an absent integer reads 0, an absent text \"(null)\", texts are cut to the width "
           "given. A \"secret\" field (a password or its digest) never leaves the recorder: "
           "answers show \""
        << kSecretPlaceholder
        << "\" in its place (\"\" when none is stored), and a request that sends that text "
           "back keeps the stored secret. Ids other than \"open\" ones sent by a page of "
           "another site (Origin, or Referer without one, naming another host than the "
           "request's) are answered \"Status: 403\". Live view (PTZ included), playback and "
           "retrieve hold for the channels of the user record's \"remoteliveview\" (live "
           "view) and \"remoteplayback\" (playback, retrieve) texts: a request that names "
           "another channel where its right column says is answered \"Status: 403\" as well "
           "(administrators have every channel).\n\n";
    write_request_texts(out);
    write_requests(out);
    write_messages(out);
    return out.str();
}

std::string file_text(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each --check option compares one file with what it should hold.
int check(const char* option, const char* path) {
    std::string expected;
    if (std::strcmp(option, "--check") == 0)
        expected = reference();
    else if (std::strcmp(option, "--check-openapi") == 0)
        expected = openapi_document();
    else
        return 2;
    if (file_text(path) == expected)
        return 0;
    std::fprintf(stderr, "%s is not current: run  %s%s > %s\n", path, kRegenerate,
                 std::strcmp(option, "--check") == 0 ? "" : " --openapi", path);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "--openapi") == 0)) {
        std::string text = argc == 1 ? reference() : openapi_document();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (argc % 2 != 1) {
        std::fprintf(stderr, "usage: api_doc [--openapi] [--check FILE] [--check-openapi FILE]\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        int result = check(argv[i], argv[i + 1]);
        if (result == 2) {
            std::fprintf(stderr,
                         "usage: api_doc [--openapi] [--check FILE] [--check-openapi FILE]\n");
            return 2;
        }
        status |= result;
    }
    return status;
}
