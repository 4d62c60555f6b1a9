#include "core/request.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "frontend/request_outcome.h"

std::optional<int32_t> request_id(const char* text, int32_t limit) {
    if (text == nullptr)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long number = std::strtoll(text, &end, 10);
    if (end == text || errno != 0 || number < 0 || number >= limit) {
        // "chnid=3" is no number: it must not read as id 0.
        std::string reason = "request text: a number 0.." + std::to_string(limit - 1) + " required";
        cgi_refuse_request(reason.c_str());
        return std::nullopt;
    }
    return static_cast<int32_t>(number);
}

bool is_request_object(json_object* request) {
    if (request != nullptr && json_object_is_type(request, json_type_object))
        return true;
    // A text that did not parse has noted its reason already.
    cgi_refuse_request("request text: a JSON object required");
    return false;
}
