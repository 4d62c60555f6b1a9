// The request's CGI environment, captured when the request starts.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "frontend/cgic.h"
#include "frontend/entry.h"

namespace {
// A writable empty array, so the char* globals can point at it; no text global is ever null.
char kEmptyText[] = "";
}

char* cgiServerSoftware = kEmptyText;
char* cgiServerName = kEmptyText;
char* cgiGatewayInterface = kEmptyText;
char* cgiServerProtocol = kEmptyText;
char* cgiServerPort = kEmptyText;
char* cgiRequestMethod = kEmptyText;
char* cgiPathInfo = kEmptyText;
char* cgiPathTranslated = kEmptyText;
char* cgiScriptName = kEmptyText;
char* cgiQueryString = kEmptyText;
char* cgiRemoteHost = kEmptyText;
char* cgiRemoteAddr = kEmptyText;
char* cgiAuthType = kEmptyText;
char* cgiRemoteUser = kEmptyText;
char* cgiRemoteIdent = kEmptyText;
char* cgiServerAddr = kEmptyText;
// A copy of CONTENT_TYPE, so split_content_type_parameters can cut it with NULs without touching
// the environment.
char cgiContentTypeData[kCgiContentTypeSize];
char* cgiContentType = cgiContentTypeData;
char* cgiMultipartBoundary = kEmptyText;
int cgiContentLength = 0;
char* cgiAccept = kEmptyText;
char* cgiUserAgent = kEmptyText;
char* cgiReferrer = kEmptyText;
char* cgiCookie = kEmptyText;
char* cgiOrigin = kEmptyText;
// Null until a capture. cgi_writeback_webserver falls back to stdout while cgiOut is null.
FILE* cgiIn = nullptr;
FILE* cgiOut = nullptr;

namespace {

// The environment being captured: "NAME=value" texts, null-terminated.
char** g_environment = nullptr;

// The value of the first entry of the name, like getenv, or null.
char* environment_value(const char* name) {
    // Outside cgi_capture_environment the pointer is null and every lookup finds nothing.
    if (g_environment == nullptr)
        return nullptr;
    std::size_t length = std::strlen(name);
    for (char** entry = g_environment; *entry != nullptr; ++entry) {
        // The '=' check keeps "HTTP_HOST" from matching a longer name such as "HTTP_HOSTNAME=x".
        // The first matching entry wins.
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    }
    return nullptr;
}

char* environment_text(const char* name) {
    char* value = environment_value(name);
    return value ? value : kEmptyText;
}

// The first sixteen variables, in the order the globals are read.
struct EnvironmentText {
    const char* variable;
    char** global;
};
const EnvironmentText kLeadingTexts[] = {
    {"SERVER_SOFTWARE", &cgiServerSoftware},
    {"SERVER_NAME", &cgiServerName},
    {"GATEWAY_INTERFACE", &cgiGatewayInterface},
    {"SERVER_PROTOCOL", &cgiServerProtocol},
    {"SERVER_PORT", &cgiServerPort},
    {"REQUEST_METHOD", &cgiRequestMethod},
    {"PATH_INFO", &cgiPathInfo},
    {"PATH_TRANSLATED", &cgiPathTranslated},
    {"SCRIPT_NAME", &cgiScriptName},
    {"QUERY_STRING", &cgiQueryString},
    {"REMOTE_HOST", &cgiRemoteHost},
    {"REMOTE_ADDR", &cgiRemoteAddr},
    {"AUTH_TYPE", &cgiAuthType},
    {"REMOTE_USER", &cgiRemoteUser},
    {"REMOTE_IDENT", &cgiRemoteIdent},
    {"HTTP_HOST", &cgiServerAddr},
};
const EnvironmentText kTrailingTexts[] = {
    {"HTTP_ACCEPT", &cgiAccept}, {"HTTP_USER_AGENT", &cgiUserAgent}, {"HTTP_REFERER", &cgiReferrer},
    {"HTTP_COOKIE", &cgiCookie}, {"HTTP_ORIGIN", &cgiOrigin},
};

void capture_content_type() {
    const char* value = environment_value("CONTENT_TYPE");
    cgiContentTypeData[0] = '\0';
    if (value) {
        // strncpy adds no NUL when the value fills the buffer, so the last byte is set by hand.
        // Longer values are cut.
        std::strncpy(cgiContentTypeData, value, kCgiContentTypeSize - 1);
        cgiContentTypeData[kCgiContentTypeSize - 1] = '\0';
    }
    cgiContentType = cgiContentTypeData;
}

// Cuts the content type at its first ";" and takes the "boundary=" parameter, if any, up to
// the first white space.
void split_content_type_parameters() {
    cgiMultipartBoundary = kEmptyText;
    // Example: "multipart/form-data; charset=x; boundary=AbC d" leaves the type
    // "multipart/form-data" and the boundary "AbC". The parameter name matches in any case.
    char* cut = std::strchr(cgiContentTypeData, ';');
    while (cut) {
        *cut++ = '\0';
        while (*cut && std::isspace(static_cast<unsigned char>(*cut))) cut++;
        if (strncasecmp(cut, "boundary=", 9) == 0) {
            cgiMultipartBoundary = cut + 9;
            char* end = cgiMultipartBoundary;
            while (*end && !std::isspace(static_cast<unsigned char>(*end))) end++;
            *end = '\0';
            return;
        }
        // The search resumes after the parameter just skipped.
        cut = std::strchr(cut, ';');
    }
}

}  // namespace

void cgi_capture_environment(char** environment, FILE* in, FILE* out) {
    // Every text global except the content type points into the environment's own strings.
    g_environment = environment;
    for (const EnvironmentText& text : kLeadingTexts)
        *text.global = environment_text(text.variable);
    capture_content_type();
    // This must follow capture_content_type: it cuts that buffer, and the boundary points into it.
    split_content_type_parameters();
    // atoi gives 0 for a missing or non-numeric CONTENT_LENGTH.
    cgiContentLength = std::atoi(environment_text("CONTENT_LENGTH"));
    for (const EnvironmentText& text : kTrailingTexts)
        *text.global = environment_text(text.variable);
    // Cleared so no lookup reads this environment after the capture.
    g_environment = nullptr;
    // The form-entry list starts empty for the new capture.
    cgiFormEntryFirst = nullptr;
    cgiIn = in;
    cgiOut = out;
    cgiRestored = 0;
}
