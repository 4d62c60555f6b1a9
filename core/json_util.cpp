#include "core/json_util.h"

#include <cstdint>
#include <cstdio>

#include "frontend/request_outcome.h"

// Older json-c returned error codes disguised as pointers: the last 4000 addresses of the
// address space (0xFFFFF061 and up on the recorder). The json-c in use returns null instead;
// on a 64-bit build the same test only matches the top of the address space, so it stays
// harmless for real objects.
bool json_parse_failed(const json_object* object) {
    constexpr uintptr_t kFirstErrorPointer = static_cast<uintptr_t>(-3999);
    return object == nullptr || reinterpret_cast<uintptr_t>(object) >= kFirstErrorPointer;
}

json_object* get_request_tokener_json_object(const char* text) {
    if (text == nullptr)
        return nullptr;
    json_object* object = json_tokener_parse(text);
    if (json_parse_failed(object)) {
        cgi_refuse_request("request text: JSON required");
        return nullptr;
    }
    return object;
}

int on_cgi_get_value_by_json(const char* text, const char* key, int* out) {
    if (text == nullptr || key == nullptr || out == nullptr)
        return -1;
    JsonPtr object(get_request_tokener_json_object(text));
    if (!object)
        return -1;
    return on_cgi_get_int_from_json(object.get(), key, out);
}

int on_cgi_get_int_from_json(json_object* object, const char* key, int* out) {
    if (object == nullptr || key == nullptr || out == nullptr)
        return -1;
    json_object* member = json_object_object_get(object, key);
    if (member == nullptr)
        return -1;
    *out = json_object_get_int(member);
    return 0;
}

int on_cgi_get_string_from_json(json_object* object, const char* key, char* buffer, int size) {
    if (object == nullptr || key == nullptr || buffer == nullptr || size <= 0)
        return -1;
    json_object* member = json_object_object_get(object, key);
    if (member == nullptr)
        return -1;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", json_object_get_string(member));
    return 0;
}

int on_cgi_is_qv_lpr(int ai_type) {
    return ai_type >= 11 && ai_type <= 14 ? 1 : 0;
}
