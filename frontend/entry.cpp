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

#include "frontend/cgi_multipart.h"
#include "frontend/cgi_request_files.h"
#include "frontend/cgic.h"
#include "frontend/request_gate.h"
#include "frontend/request_outcome.h"
#include "frontend/request_state.h"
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

// Answers a refused request with the verdict's status and an empty body; true when admitted.
bool answer_verdict(GateVerdict verdict) {
    switch (verdict) {
        case GateVerdict::Admit:
            return true;
        case GateVerdict::NoSession:
            cgiHeaderStatus(401, "Unauthorized");
            return false;
        case GateVerdict::NoRight:
            cgiHeaderStatus(403, "Forbidden");
            return false;
    }
    return false;
}

// Dispatches the built request text once the second check admits it (the channels it names).
int dispatch_admitted(const char* id, char* text) {
    if (!answer_verdict(cgi_check_request_text(id, text)))
        return -1;
    return DispatchWebReq(id, text);
}

// The body of a POST request: it lives until the request ends (a CGI: until exit).
std::unique_ptr<char[]> g_body;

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
    return dispatch_admitted(id, text);
}

int cgiDealPost() {
    char id[kRequestIdSize];
    if (!copy_request_id(id))
        return -1;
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
    return dispatch_admitted(id, body);
}

namespace {

// Gives the upload the first of its names that replaces no file: the safe name, the fallback
// name, a new unique name (each in the folder of its temporary file). `path` gets where the
// file is: its temporary path when no name could be taken. False when that path holds no "/".
bool store_upload(cgiFormEntry* entry, const char* base_name, const char* safe_name, long now,
                  char* path, size_t size) {
    char fallback_name[kUploadNameSize];
    upload_fallback_name(base_name, now, fallback_name, sizeof fallback_name);
    const char* const names[] = {safe_name, fallback_name};
    for (const char* name : names) {
        if (!upload_target_path(entry->tfileName, name, path, size))
            return false;
        if (nvr::cgi::rename_upload(entry, path))
            return true;
    }
    char unique_name[kUploadNameSize];
    int suffix_length = upload_unique_pattern(base_name, now, unique_name, sizeof unique_name);
    if (upload_target_path(entry->tfileName, unique_name, path, size) &&
        nvr::cgi::rename_upload_to_unique_name(entry, path, suffix_length))
        return true;
    std::snprintf(path, size, "%s", entry->tfileName);
    return true;
}

// The text an upload handler receives; false when nothing is to be dispatched. `upload_path`
// gets the path of the file the text hands over ("" when none).
bool build_upload_text(const char* id, bool special, char* text, size_t size, char* upload_path,
                       size_t upload_path_size) {
    upload_path[0] = '\0';
    if (special) {
        std::snprintf(text, size, "%s & %s", "temp", cgiQueryString);
        return true;
    }
    char client_name[kUploadNameSize] = "";
    if (cgiFormFileName("file", client_name, sizeof client_name) != cgiFormSuccess)
        return false;
    char base_name[kUploadNameSize];
    upload_base_name(client_name, base_name, sizeof base_name);
    long now = static_cast<long>(std::time(nullptr));
    char safe_name[kUploadNameSize];
    upload_safe_name(base_name, now, safe_name, sizeof safe_name);

    cgiFormEntry* entry = cgiFormEntryFindFirst("file");
    if (!entry)
        return false;
    if (std::strcmp(id, "/1019") == 0 || std::strcmp(id, "/oem") == 0) {
        // The handler consumes the file under its temporary name.
        std::snprintf(upload_path, upload_path_size, "%s", entry->tfileName);
        std::snprintf(text, size, "%s & %s", entry->tfileName, cgiQueryString);
        return true;
    }
    if (!store_upload(entry, base_name, safe_name, now, upload_path, upload_path_size))
        return false;
    char param[kUploadParamSize];
    if (upload_query_param(cgiQueryString, param, sizeof param)) {
        std::snprintf(text, size, "%s & %s", upload_path, param);
    } else {
        std::snprintf(text, size, "%s", upload_path);
    }
    return true;
}

}  // namespace

int cgiDealUpload() {
    char id[kRequestIdSize];
    if (!copy_request_id(id))
        return -1;
    char text[kUploadTextSize];
    char upload_path[kUploadTextSize];
    if (!build_upload_text(id, is_special_upload_id(cgiPathInfo), text, sizeof text, upload_path,
                           sizeof upload_path)) {
        cgi_refuse_request("file: an uploaded file with a name required");
        return -1;
    }
    int result = dispatch_admitted(id, text);
    // The contract of every handler that receives an upload: the file at the path it received
    // is deleted as soon as it returns (while it is still that file). A handler that keeps the
    // upload moves it elsewhere (rename, or a hard link under another name) or copies it; one
    // that only reads it leaves it where it is. So an id that takes no upload, or no handler at
    // all, keeps nothing. See frontend/README.md.
    nvr::cgi::remove_request_file(upload_path);
    return result;
}

namespace {

// POST bodies of these types are handed over raw; multipart bodies are uploads.
int deal_post_request() {
    if (equals_ignoring_case(cgiContentType, "application/x-www-form-urlencoded") ||
        equals_ignoring_case(cgiContentType, "application/json")) {
        cgiDealPost();
        return 0;
    }
    if (!equals_ignoring_case(cgiContentType, "multipart/form-data")) {
        cgi_refuse_request(
            "Content-Type: application/json, application/x-www-form-urlencoded or "
            "multipart/form-data required");
        return 0;
    }
    // "/1010" reads its body from standard input itself.
    if (std::strcmp(cgiPathInfo, "/1010") != 0 && cgiParsePostMultipartInput() != cgiParseSuccess) {
        // The parts stored before the failure are temporary files: delete them too.
        cgiFreeResources();
        cgi_answer_error(400, "Bad Request", "multipart body: not readable");
        return -1;
    }
    cgiDealUpload();
    return 0;
}

// The gate's verdict on a registered id; a refused request is answered here with its status,
// before anything of it is read: 404 for an id nobody registered, 405 for a method the id does
// not take, 401 and 403 (empty bodies) for the session check.
bool request_admitted() {
    if (!WebResIsRegistered(cgiPathInfo)) {
        cgi_answer_error(404, "Not Found", "unknown request id");
        return false;
    }
    const char* allow = nullptr;
    if (!cgi_method_allowed(cgiPathInfo, cgiRequestMethod, &allow)) {
        char allow_header[64];
        std::snprintf(allow_header, sizeof allow_header, "Allow: %s", allow);
        char reason[96];
        std::snprintf(reason, sizeof reason, "method: %s required", allow);
        cgi_answer_error(405, "Method Not Allowed", reason, allow_header);
        return false;
    }
    return answer_verdict(cgi_check_request(cgiPathInfo));
}

}  // namespace

int cgi_run_request(char** environment, FILE* in, FILE* out) {
    cgi_capture_environment(environment, in, out);
    cgi_count_answer_bytes();
    if (!request_admitted()) {
        std::fflush(cgiOut);
        return 0;
    }
    if (equals_ignoring_case(cgiRequestMethod, "post")) {
        if (deal_post_request() != 0)
            return -1;
    } else if (equals_ignoring_case(cgiRequestMethod, "get")) {
        cgiContentLength = static_cast<int>(std::strlen(cgiQueryString));
        cgiDealGet();
    }
    // Whatever the path, a request nobody answered is a bad request: say which rule it broke.
    cgi_answer_refusal_if_unanswered();
    std::fflush(cgiOut);
    cgiFreeResources();
    return 0;
}

void cgi_end_request() {
    std::fflush(cgiOut);
    cgi_end_answer_count();
    cgiFreeResources();
    g_body.reset();
    nvr::cgi::remove_request_files();
    cgi_reset_request_outcome();
    cgi_set_session_user("");
    cgi_reset_request_state();
    cgiIn = nullptr;
    cgiOut = nullptr;
}
