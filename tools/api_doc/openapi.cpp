#include "tools/api_doc/openapi.h"

#include <json-c/json.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <set>
#include <string>

#include "core/json_util.h"
#include "modules/module_tables.h"

namespace {

// A string json-c reads as an integer (the field tables take it for one).
constexpr const char* kIntegerText = "^[ \\t]*[-+]?[0-9]+[ \\t]*$";

json_object* text(const std::string& value) {
    return json_object_new_string(value.c_str());
}

void add(json_object* object, const char* key, json_object* value) {
    json_object_object_add(object, key, value);
}

json_object* object_of(std::initializer_list<std::pair<const char*, json_object*>> members) {
    json_object* object = json_object_new_object();
    for (const auto& [key, value] : members) add(object, key, value);
    return object;
}

json_object* array_of(std::initializer_list<json_object*> elements) {
    json_object* array = json_object_new_array();
    for (json_object* element : elements) json_object_array_add(array, element);
    return array;
}

json_object* integer_schema(const JsonField& row) {
    json_object* number = object_of({{"type", text("integer")}});
    if (row.min != INT_MIN)
        add(number, "minimum", json_object_new_int(row.min));
    if (row.max != INT_MAX)
        add(number, "maximum", json_object_new_int(row.max));
    json_object* digits = object_of({{"type", text("string")}, {"pattern", text(kIntegerText)}});
    json_object* list = object_of({{"type", text("array")}});
    return object_of({{"anyOf", array_of({number, digits, list})},
                      {"description", text("an integer; a string holding one is read as its "
                                           "number (the same range applies); an array reads 0 "
                                           "(a list the request reads on its own)")}});
}

json_object* u64_schema() {
    json_object* number =
        object_of({{"type", text("integer")}, {"minimum", json_object_new_int(0)}});
    json_object* digits = object_of({{"type", text("string")}, {"pattern", text(kIntegerText)}});
    json_object* list = object_of({{"type", text("array")}});
    return object_of({{"anyOf", array_of({number, digits, list})},
                      {"description", text("an unsigned 64-bit integer (a channel mask: bit n is "
                                           "channel n); an array reads 0")}});
}

json_object* text_schema(const JsonField& row) {
    json_object* schema = object_of({{"type", array_of({text("string"), text("number")})}});
    if (row.non_empty)
        add(schema, "minLength", json_object_new_int(1));
    std::string note = "stored cut to " + std::to_string(row.width - 1) +
                       " characters; a number is stored as its text";
    add(schema, "description", text(note));
    add(schema, "x-stored-length", json_object_new_int(static_cast<int>(row.width - 1)));
    return schema;
}

json_object* body_schema(std::span<const JsonField> fields);

json_object* field_schema(const JsonField& row) {
    if (!row.members.empty())
        return body_schema(row.members);
    switch (row.type) {
        case JsonFieldType::Int:
            return integer_schema(row);
        case JsonFieldType::U64:
            return u64_schema();
        case JsonFieldType::Text:
            return text_schema(row);
        case JsonFieldType::Custom:
            return object_of(
                {{"type", array_of({text("array"), text("object"), text("string"), text("integer"),
                                    text("number"), text("boolean")})},
                 {"description", text("a value in its own form (a schedule, a "
                                      "list...), checked by its converter")}});
    }
    return json_object_new_object();
}

// An object of the table's members, each described by `member`; the required ones are those
// `required` names. A table may read the same key twice (into two records): the first row
// describes it.
json_object* object_schema(std::span<const JsonField> fields,
                           json_object* (*member)(const JsonField&),
                           bool (*required)(const JsonField&)) {
    json_object* properties = json_object_new_object();
    json_object* required_keys = json_object_new_array();
    for (const JsonField& row : fields) {
        if (json_object_object_get(properties, row.key) != nullptr)
            continue;
        add(properties, row.key, member(row));
        if (required(row))
            json_object_array_add(required_keys, text(row.key));
    }
    json_object* schema = object_of({{"type", text("object")}, {"properties", properties}});
    if (json_object_array_length(required_keys) > 0)
        add(schema, "required", required_keys);
    else
        json_object_put(required_keys);
    return schema;
}

json_object* body_schema(std::span<const JsonField> fields) {
    return object_schema(fields, field_schema, [](const JsonField& row) { return row.required; });
}

// One member of an answer built from a field table, as the encoder writes it.
json_object* answer_member_schema(const JsonField& row) {
    if (row.secret)
        return object_of({{"type", text("string")},
                          {"enum", array_of({text(kSecretPlaceholder), text("")})},
                          {"description", text("a secret: the placeholder when one is stored")}});
    switch (row.type) {
        case JsonFieldType::Int:
            return object_of({{"type", text("integer")}});
        case JsonFieldType::U64:
            return object_of({{"type", text("integer")}, {"minimum", json_object_new_int(0)}});
        case JsonFieldType::Text:
            return object_of({{"type", text("string")},
                              {"maxLength", json_object_new_int(static_cast<int>(row.width - 1))}});
        case JsonFieldType::Custom:
            return object_of({{"description", text("a value in its own form")}});
    }
    return json_object_new_object();
}

// An answer object built from a field table: every row, in the table's order.
json_object* answer_schema(std::span<const JsonField> fields) {
    return object_schema(fields, answer_member_schema, [](const JsonField&) { return true; });
}

const char* answer_media_type(const char* answer) {
    if (std::strncmp(answer, "JSON", 4) == 0)
        return "application/json";
    if (std::strncmp(answer, "a download", 10) == 0)
        return "application/octet-stream";
    return "text/plain";
}

json_object* error_reference() {
    return object_of(
        {{"application/json", object_of({{"schema", object_of({{"$ref", text("#/components/schemas/"
                                                                             "Error")}})}})}});
}

json_object* response_reference(const char* name) {
    return object_of({{"$ref", text(std::string("#/components/responses/") + name)}});
}

json_object* responses_of(const RequestInfo& info) {
    json_object* responses = json_object_new_object();
    const std::string answer = request_answer_text(info);
    json_object* schema =
        info.answer_fields.empty() ? object_of({}) : answer_schema(info.answer_fields);
    json_object* content =
        object_of({{answer_media_type(answer.c_str()), object_of({{"schema", schema}})}});
    // A relay answering the text error: that text, under the text header.
    if (!info.answer_fields.empty() && info.error_answer != nullptr &&
        std::strncmp(info.error_answer, "CGI ERROR", 9) == 0)
        add(content, "text/plain",
            object_of(
                {{"schema", object_of({{"type", text("string")}, {"const", text("CGI ERROR")}})}}));
    add(responses, "200", object_of({{"description", text(answer)}, {"content", content}}));
    add(responses, "400", response_reference("BadRequest"));
    if (info.access != Access::Open) {
        add(responses, "401", response_reference("NoSession"));
        add(responses, "403", response_reference("NoRight"));
    }
    add(responses, "404", response_reference("UnknownId"));
    add(responses, "405", response_reference("WrongMethod"));
    return responses;
}

// The error answers the front end gives every id.
json_object* error_responses() {
    json_object* allow = object_of({{"description", text("the methods the id takes")},
                                    {"schema", object_of({{"type", text("string")}})}});
    return object_of(
        {{"BadRequest",
          object_of({{"description", text("a bad request: the reason names the field and the "
                                          "rule it broke (where the answer gives no error text "
                                          "of its own)")},
                     {"content", error_reference()}})},
         {"NoSession", object_of({{"description", text("no valid session (empty body)")}})},
         {"NoRight",
          object_of({{"description", text("the session's user lacks the right, or names a "
                                          "channel outside the user's set for it "
                                          "(x-right-channels) (empty body)")}})},
         {"UnknownId",
          object_of({{"description", text("unknown request id")}, {"content", error_reference()}})},
         {"WrongMethod", object_of({{"description", text("a method the id does not take")},
                                    {"headers", object_of({{"Allow", allow}})},
                                    {"content", error_reference()}})}});
}

json_object* request_body_of(const RequestInfo& info) {
    if (info.method == RequestMethod::Upload) {
        json_object* file = object_of({{"type", text("string")}, {"format", text("binary")}});
        json_object* schema = object_of({{"type", text("object")},
                                         {"properties", object_of({{"file", file}})},
                                         {"required", array_of({text("file")})}});
        return object_of(
            {{"required", json_object_new_boolean(1)},
             {"content", object_of({{"multipart/form-data", object_of({{"schema", schema}})}})}});
    }
    json_object* schema = info.fields.empty() ? object_of({}) : body_schema(info.fields);
    return object_of(
        {{"content", object_of({{"application/json", object_of({{"schema", schema}})}})}});
}

json_object* message_list(const RequestInfo& info) {
    json_object* list = json_object_new_array();
    for (int type : info.messages) json_object_array_add(list, json_object_new_int(type));
    return list;
}

// The operation ids given so far in the document being written.
std::set<std::string> taken_operation_ids;

json_object* operation(const ModuleDecl& module, const RequestInfo& info, const char* verb,
                       bool suffixed) {
    std::string operation_id = info.handler;
    if (suffixed)
        operation_id += std::string("_") + verb;
    // A handler that serves two ids ("/1009" and "/1020") names the second operation by its id.
    if (!taken_operation_ids.insert(operation_id).second) {
        for (const char* c = info.id; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c)))
                operation_id += c == info.id + 1 ? std::string("_") + *c : std::string(1, *c);
        }
        taken_operation_ids.insert(operation_id);
    }
    std::string summary = std::string(info.id) + ": " + info.handler;
    json_object* op = object_of({{"operationId", text(operation_id)},
                                 {"summary", text(summary)},
                                 {"description", text("Answer: " + request_answer_text(info))},
                                 {"tags", array_of({text(module.name)})},
                                 {"x-right", text(access_name(info.access))},
                                 {"x-daemon-messages", message_list(info)}});
    if (info.channels.form != ChannelForm::None)
        add(op, "x-right-channels",
            object_of({{"place", text(channel_place_text(info))},
                       {"set", text(channel_set_name(info.access))}}));
    if (info.access == Access::Open)
        add(op, "security", json_object_new_array());
    if (std::strcmp(verb, "get") == 0) {
        add(op, "x-request-text",
            text("the query string as sent (after \"?\"), each %22 read as a double quote"));
    } else {
        add(op, "requestBody", request_body_of(info));
    }
    add(op, "responses", responses_of(info));
    return op;
}

json_object* path_item(const ModuleDecl& module, const RequestInfo& info) {
    json_object* item = json_object_new_object();
    bool both = info.method == RequestMethod::Any;
    if (info.method == RequestMethod::Get || both)
        add(item, "get", operation(module, info, "get", both));
    if (info.method != RequestMethod::Get)
        add(item, "post", operation(module, info, "post", both));
    return item;
}

json_object* components() {
    json_object* error = object_of(
        {{"type", text("object")},
         {"properties",
          object_of(
              {{"error", object_of({{"type", text("string")},
                                    {"description", text("the field and the rule, \"chnid: 0..63 "
                                                         "required\"")}})}})},
         {"required", array_of({text("error")})}});
    json_object* session =
        object_of({{"type", text("apiKey")},
                   {"in", text("cookie")},
                   {"name", text("sessionId")},
                   {"description", text("the \"sessionId\" of a sign-in (\"/1000\"), sent with the "
                                        "\"userName\" cookie; \"/logout\" ends it")}});
    return object_of({{"schemas", object_of({{"Error", error}})},
                      {"responses", error_responses()},
                      {"securitySchemes", object_of({{"session", session}})}});
}

}  // namespace

std::string openapi_document() {
    taken_operation_ids.clear();
    JsonPtr document(json_object_new_object());
    add(document.get(), "openapi", text("3.1.0"));
    add(document.get(), "info",
        object_of({{"title", text("NVR web back end")},
                   {"version", text("1")},
                   {"summary", text("Every request id of nvr.cgi, written by tools/api_doc from "
                                    "the module lists; do not edit by hand.")},
                   {"description",
                    text("Every id is a path after the executable's URL. A request that its "
                         "handler cannot serve is answered 400 with {\"error\": \"<field>: "
                         "<rule>\"}, an unknown id 404, a method the id does not take 405 with "
                         "Allow; where an answer names its own error text (CGI ERROR, PARAM "
                         "ERROR...), that text is the answer. A refused sign-in while a delay "
                         "runs carries Retry-After.")},
                   {"license", object_of({{"name", text("Proprietary")},
                                          {"identifier", text("LicenseRef-Proprietary")}})}}));
    add(document.get(), "servers",
        array_of({object_of({{"url", text("/cgi-bin/nvr.cgi")},
                             {"description", text("the run command's web server")}})}));
    add(document.get(), "security", array_of({object_of({{"session", json_object_new_array()}})}));
    json_object* tags = json_object_new_array();
    json_object* paths = json_object_new_object();
    for (const ModuleDecl* module : module_order()) {
        if (module->infos.empty())
            continue;
        json_object_array_add(
            tags, object_of({{"name", text(module->name)},
                             {"description", text(std::string("The ") + module->name +
                                                  " module's requests, in registry order")}}));
        for (const RequestInfo& info : module->infos) {
            add(paths, info.id, path_item(*module, info));
        }
    }
    add(document.get(), "tags", tags);
    add(document.get(), "paths", paths);
    add(document.get(), "components", components());
    const char* out = json_object_to_json_string_ext(
        document.get(),
        JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_SPACED | JSON_C_TO_STRING_NOSLASHESCAPE);
    return std::string(out) + "\n";
}

const char* method_name(RequestMethod method) {
    switch (method) {
        case RequestMethod::Get:
            return "GET";
        case RequestMethod::Post:
            return "POST";
        case RequestMethod::Upload:
            return "POST multipart";
        case RequestMethod::Any:
            return "any";
    }
    return "";
}

const char* channel_set_name(Access access) {
    return access == Access::LiveView ? "remoteliveview" : "remoteplayback";
}

std::string channel_place_text(const RequestInfo& info) {
    const ChannelPlace& place = info.channels;
    const std::string key = place.key ? place.key : "";
    switch (place.form) {
        case ChannelForm::None:
            return "";
        case ChannelForm::Field:
            return "the channel in \"" + key + "\"";
        case ChannelForm::Array:
            return "the channels of the array \"" + key + "\"";
        case ChannelForm::Selection:
            return "the channels of the selection text \"" + key + "\"";
        case ChannelForm::Mask:
            return "the channels of the mask \"" + key + "\"";
        case ChannelForm::MaskWords:
            return "the channels of the masks \"" + key + "0\"..\"" + key +
                   std::to_string(place.words - 1) + "\" (32 channels a word, from channel 0)";
        case ChannelForm::Query:
            return "the channel the text is";
    }
    return "";
}

std::string right_text(const RequestInfo& info) {
    std::string text = access_name(info.access);
    if (info.channels.form != ChannelForm::None)
        text +=
            ", for " + channel_place_text(info) + " (in \"" + channel_set_name(info.access) + "\")";
    return text;
}

const char* access_name(Access access) {
    constexpr const char* kNames[] = {
        "open",   "signed in", "live view", "playback", "retrieve", "smart analysis", "event",
        "camera", "storage",   "settings",  "status",   "shutdown", "administrator",
    };
    return kNames[static_cast<int>(access)];
}
