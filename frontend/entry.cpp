// One request: capture the environment, choose the GET, POST or upload path by method and
// content type, build the request text, dispatch it to its handler, release the form entries.
#include "frontend/entry.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "frontend/cgic.h"
#include "frontend/request_text.h"
#include "frontend/webreq.h"

namespace {

// The request id, cut to 127 characters; false when there is none.
bool copy_request_id(char (&id)[kRequestIdSize]) {
    std::snprintf(id, sizeof id, "%s", cgiPathInfo);
    return id[0] != '\0';
}

bool equals_ignoring_case(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

}  // namespace

int cgiDealGet() {
    char id[kRequestIdSize];
    if (!copy_request_id(id))
        return -1;
    char query[kQuerySize];
    std::snprintf(query, sizeof query, "%s", cgiQueryString);
    // A query that carries JSON reaches the handler with its quotes restored; nothing else is
    // decoded.
    char text[kQuerySize];
    strrpl(text, sizeof text, query, "%22", "\"");
    return DispatchWebReq(id, text);
}

int cgiDealPost() {
    char id[kRequestIdSize];
    if (!copy_request_id(id))
        return -1;
    // The body lives until the next request path replaces it (in practice, until exit).
    static std::unique_ptr<char[]> g_body;
    g_body.reset(new (std::nothrow) char[kPostBodySize]);
    char* body = g_body.get();
    if (!body)
        return -1;
    // Every read below terminates the text, so only its start needs clearing: the pages a
    // short body does not reach are never touched.
    body[0] = '\0';
    for (int line = 0; line < kPostBodyMaxLines; line++) {
        size_t len = std::strlen(body);
        size_t room = kPostBodySize - len;
        if (room <= 1 || !std::fgets(body + len, static_cast<int>(room), cgiIn))
            break;
    }
    return DispatchWebReq(id, body);
}

namespace {

// The text an upload handler receives; false when nothing is to be dispatched.
bool build_upload_text(const char* id, bool special, char* text, size_t size) {
    if (special) {
        std::snprintf(text, size, "%s & %s", "temp", cgiQueryString);
        return true;
    }
    char client_name[kUploadNameSize] = "";
    if (cgiFormFileName("file", client_name, sizeof client_name) != cgiFormSuccess)
        return false;
    char base_name[kUploadNameSize];
    upload_base_name(client_name, base_name, sizeof base_name);
    char safe_name[kUploadNameSize];
    upload_safe_name(base_name, static_cast<long>(std::time(nullptr)), safe_name, sizeof safe_name);

    cgiFormEntry* entry = cgiFormEntryFindFirst("file");
    if (!entry)
        return false;
    if (std::strcmp(id, "/1019") == 0 || std::strcmp(id, "/oem") == 0) {
        // The handler consumes the file under its temporary name; clean-up deletes it.
        std::snprintf(text, size, "%s & %s", entry->tfileName, cgiQueryString);
        return true;
    }
    char target[kUploadTextSize];
    if (!upload_target_path(entry->tfileName, safe_name, target, sizeof target))
        return false;
    // The renamed file survives clean-up, which deletes files under their temporary names only.
    std::rename(entry->tfileName, target);
    char param[kUploadParamSize];
    if (upload_query_param(cgiQueryString, param, sizeof param)) {
        std::snprintf(text, size, "%s & %s", target, param);
    } else {
        std::snprintf(text, size, "%s", target);
    }
    return true;
}

}  // namespace

int cgiDealUpload() {
    char id[kRequestIdSize];
    if (!copy_request_id(id))
        return -1;
    char text[kUploadTextSize];
    if (!build_upload_text(id, is_special_upload_id(cgiPathInfo), text, sizeof text))
        return -1;
    return DispatchWebReq(id, text);
}

namespace {

// POST bodies of these types are handed over raw; multipart bodies are uploads.
int deal_post_request() {
    if (equals_ignoring_case(cgiContentType, "application/x-www-form-urlencoded") ||
        equals_ignoring_case(cgiContentType, "application/json")) {
        cgiDealPost();
        return 0;
    }
    if (!equals_ignoring_case(cgiContentType, "multipart/form-data"))
        return 0;
    // "/1010" reads its body from standard input itself.
    if (std::strcmp(cgiPathInfo, "/1010") != 0 && cgiParsePostMultipartInput() != cgiParseSuccess) {
        // The parts stored before the failure are temporary files: delete them too.
        cgiFreeResources();
        return -1;
    }
    cgiDealUpload();
    return 0;
}

}  // namespace

int cgi_main(int, char**) {
    cgi_capture_environment();
    if (equals_ignoring_case(cgiRequestMethod, "post")) {
        if (deal_post_request() != 0)
            return -1;
    } else if (equals_ignoring_case(cgiRequestMethod, "get")) {
        cgiContentLength = static_cast<int>(std::strlen(cgiQueryString));
        cgiDealGet();
    }
    std::fflush(cgiOut);
    cgiFreeResources();
    return 0;
}
