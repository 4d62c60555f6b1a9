// The OpenAPI 3.1 description of every request id (docs/openapi.json), from the same module
// lists as the reference: methods, the session cookie, rights, request fields and their checks,
// answers and the error statuses the front end gives.
#pragma once

#include <string>

#include "modules/module_decl.h"

std::string openapi_document();

// The names the reference and the description share.
const char* method_name(RequestMethod method);
const char* access_name(Access access);
// For a right held per channel: the user record's text of the channels allowed
// ("remoteliveview", "remoteplayback"), and where the request names its channels.
const char* channel_set_name(Access access);
std::string channel_place_text(const RequestInfo& info);
// The right and, where the request names channels, where they are and which set holds them.
std::string right_text(const RequestInfo& info);
