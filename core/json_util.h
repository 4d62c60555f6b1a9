// json-c helpers: ownership of parsed and built objects, and reads of single members.
#pragma once

#include <json-c/json.h>

#include <memory>

struct JsonPut {
    void operator()(json_object* object) const { json_object_put(object); }
};
// Owns one reference to a json-c object.
using JsonPtr = std::unique_ptr<json_object, JsonPut>;

// A parse result counts as failed when it is null or one of json-c's error pointers.
bool json_parse_failed(const json_object* object);

// Parses the request text; null for a null text or a failed parse.
json_object* get_request_tokener_json_object(const char* text);
int on_cgi_get_value_by_json(const char* text, const char* key, int* out);
int on_cgi_get_int_from_json(json_object* object, const char* key, int* out);
int on_cgi_get_string_from_json(json_object* object, const char* key, char* buffer, int size);
int on_cgi_is_qv_lpr(int ai_type);
