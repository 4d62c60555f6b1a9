// The request paths end to end: the entry function, run as the web server runs it, over echo
// handlers that answer the request text they received.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/frontend_entry/folder_listing.h"
#include "tests/harness/cgi_harness.h"

namespace {

using entry_test::files_in;
using nvr::test::CgiRequest;
using nvr::test::CgiResult;

// The header every echo handler writes before its bracketed text.
const std::string kTextHeader = "Content-type: text/plain\r\n\r\n";

// The answer of a request the entry refuses: status, extra header lines, the reason as JSON.
std::string refused(const std::string& status, const std::string& reason,
                    const std::string& headers = "") {
    // For example refused("404 Not Found", "x") gives a Status line, the JSON content type, a
    // blank line and { "error": "x" }. Extra header lines go between the status and the content
    // type.
    return "Status: " + status + "\r\n" + headers + "Content-type: application/json\r\n\r\n" +
           "{ \"error\": \"" + reason + "\" }";
}
const std::string kUnknownId = refused("404 Not Found", "unknown request id");

// What echo_text answers for a text: the plain header, then the text in square brackets.
std::string echoed(const std::string& text) {
    return kTextHeader + "[" + text + "]";
}

struct Part {
    std::string name;
    std::string file_name;  // empty: an ordinary field
    std::string content;
};

// Each part opens with "--", the boundary and a Content-Disposition line. A part with a file name
// also gets that name and an octet-stream Content-Type. A blank line, the content and CRLF follow,
// and the body ends with the boundary between two "--" pairs.
std::string multipart_body(const std::string& boundary, const std::vector<Part>& parts) {
    std::string body;
    for (const Part& part : parts) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
        if (!part.file_name.empty())
            body += "; filename=\"" + part.file_name + "\"";
        body += "\r\n";
        if (!part.file_name.empty())
            body += "Content-Type: application/octet-stream\r\n";
        body += "\r\n" + part.content + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

std::string regex_escape(const std::string& text) {
    // Prefixes each regex metacharacter with a backslash ($& is the whole match), so a folder path
    // matches only itself.
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

// The echoed text must match the pattern (the folder part is taken literally).
bool echoed_matches(const std::string& out, const std::string& folder, const std::string& rest) {
    return std::regex_match(out, std::regex(regex_escape(kTextHeader + "[" + folder) + rest));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text an echo handler answered.
std::string echoed_text(const std::string& out) {
    // Drops the header and the square brackets around the text: header + "[ab]" gives "ab".
    // Anything shorter than header + "[]" gives an empty string.
    if (out.size() < kTextHeader.size() + 2)
        return "";
    return out.substr(kTextHeader.size() + 1, out.size() - kTextHeader.size() - 2);
}

class EntryTest : public nvr::test::CgiTest {
  protected:
    // Every request runs the echo build, and every case expects nothing on standard error.
    CgiResult run(CgiRequest request) {
        request.executable = ECHO_CGI_PATH;
        CgiResult result = run_cgi(request);
        EXPECT_EQ(result.err, "");
        return result;
    }
    CgiResult get(const std::string& id, const std::string& query) {
        return run(nvr::test::get_request(id, query));
    }
    CgiResult post(const std::string& id, const std::string& content_type,
                   const std::string& body) {
        // Starts from a JSON post and replaces its content type, so the same body goes in under
        // any type.
        CgiRequest request = nvr::test::post_json(id, body);
        request.content_type = content_type;
        return run(request);
    }
    CgiResult upload(const std::string& id, const std::string& query,
                     const std::vector<Part>& parts, const std::string& boundary = "XyZzy123") {
        CgiRequest request;
        request.method = "POST";
        request.path_info = id;
        request.query_string = query;
        // The body is built with the same boundary that the content type announces.
        request.content_type = "multipart/form-data; boundary=" + boundary;
        request.body = multipart_body(boundary, parts);
        return run(request);
    }
    std::string tmp() const { return device_path("/tmp"); }
};

// Only %22 comes back as a quote; %2F and %20 stay encoded, and a 1500-character query is cut to
// 1023.
TEST_F(EntryTest, GetRestoresQuotesAndNothingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"{%22a%22:%22x%2Fy%22}", "{\"a\":\"x%2Fy\"}"},
        {"", ""},
        {"a=1&b=%20", "a=1&b=%20"},
        {std::string(1500, 'q'), std::string(1023, 'q')},
    };
    for (const auto& [query, text] : cases) {
        CgiResult result = get("/echo", query);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out, echoed(text)) << query;
    }
}

TEST_F(EntryTest, NothingIsDispatchedForUnknownIdsOrMethods) {
    // Ids must match exactly: a change of case, a trailing slash or a longer name each gives the
    // 404.
    for (const char* id : {"", "/nope", "/ECHO", "/echo/", "/echoecho"}) {
        CgiResult result = get(id, "x");
        EXPECT_EQ(result.exit_status, 0) << id;
        EXPECT_EQ(result.out, kUnknownId) << id;
    }
    // Other methods get a 405 with an Allow line. The method name itself is matched without regard
    // to case, as "get" shows.
    for (const char* method : {"PUT", "HEAD", "DELETE"}) {
        CgiRequest other = nvr::test::post_json("/echo", "{}");
        other.method = method;
        EXPECT_EQ(run(other).out, refused("405 Method Not Allowed", "method: GET, POST required",
                                          "Allow: GET, POST\r\n"))
            << method;
    }
    EXPECT_EQ(get("/echo", "m").out, echoed("m"));
    CgiRequest lower = nvr::test::get_request("/echo", "m");
    lower.method = "get";
    EXPECT_EQ(run(lower).out, echoed("m"));
}

TEST_F(EntryTest, PostBodyByContentType) {
    // The media type is matched without regard to case, and any parameters after ";" are ignored,
    // but the type must match whole: "application/jsonx" is refused.
    const std::pair<std::string, bool> cases[] = {
        {"application/json", true},
        {"Application/JSON; Charset=UTF-8", true},
        {"application/x-www-form-urlencoded", true},
        {"application/json;boundary=zz", true},
        {"text/plain", false},
        {"", false},
        {"application/jsonx", false},
    };
    for (const auto& [type, dispatched] : cases) {
        CgiResult result = post("/echo", type, "{\"k\":1}");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out,
                  dispatched ? echoed("{\"k\":1}")
                             : refused("400 Bad Request",
                                       "Content-Type: application/json, "
                                       "application/x-www-form-urlencoded or multipart/form-data "
                                       "required"))
            << type;
    }
}

TEST_F(EntryTest, PostBodyKeepsItsFirst128Lines) {
    std::string body;
    std::string first_lines;
    // 200 lines go in, and the handler sees only the first 128.
    for (int line = 0; line < 200; line++) {
        std::string text = "line" + std::to_string(line) + "\n";
        body += text;
        if (line < 128)
            first_lines += text;
    }
    EXPECT_EQ(post("/echo", "application/json", body).out, echoed(first_lines));
}

TEST_F(EntryTest, PostBodyIsCutAt30719Characters) {
    std::string body(40000, 'b');
    // A 40000-character body reaches the handler as its first 30719 characters.
    EXPECT_EQ(post("/echo", "application/json", body).out, echoed(std::string(30719, 'b')));
}

TEST_F(EntryTest, UploadIsRenamedToItsSafeNameInItsOwnFolder) {
    // Only the last component of the client's Windows path is kept, "pic.jpg" in the temporary
    // folder, which afterwards holds just the moved copy.
    CgiResult result = upload("/keep", "", {{"file", "C:\\Users\\me\\pic.jpg", "JPEGDATA"}});
    EXPECT_EQ(result.out, echoed(tmp() + "/pic.jpg"));
    EXPECT_EQ(read_file(tmp() + "/pic.jpg.kept"), "JPEGDATA");
    EXPECT_EQ(files_in(tmp()), std::vector<std::string>{"pic.jpg.kept"});
}

// Whatever the id, the upload is gone after the request unless its handler moved it on.
TEST_F(EntryTest, UploadIsDeletedAfterTheRequestUnlessItsHandlerMovedIt) {
    // Every case sends two files. Whether the handler reads them, takes none, exits by itself or
    // is never found, the folder must be empty afterwards.
    const std::pair<const char*, std::string> cases[] = {
        {"/up", echoed(tmp() + "/pic.jpg")},    // reads the upload, keeps nothing
        {"/echo", echoed(tmp() + "/pic.jpg")},  // takes no upload
        {"/quit", echoed(tmp() + "/pic.jpg")},  // ends the process itself
        {"/nope", kUnknownId},                  // no handler
    };
    for (const auto& [id, out] : cases) {
        CgiResult result =
            upload(id, "", {{"file", "pic.jpg", "JPEGDATA"}, {"more", "m.bin", "M"}});
        EXPECT_EQ(result.out, out) << id;
        EXPECT_TRUE(files_in(tmp()).empty()) << id;
    }
}

// A file already in the temporary folder is never replaced: the upload takes the fallback name,
// and a unique name when that is taken too.
TEST_F(EntryTest, UploadNeverReplacesAFile) {
    struct Case {
        const char* name;
        bool victim_is_link;  // "victim.txt" is a symbolic link to a file outside the folder
        bool fallback_taken;  // every "upload_<time>.txt" the request may pick exists too
        const char* stored_as;
    };
    const Case cases[] = {
        {"NameTaken", false, false, "upload_[0-9]+\\.txt"},
        {"NameIsALink", true, false, "upload_[0-9]+\\.txt"},
        {"FallbackTakenToo", false, true, "upload_[0-9]+_[A-Za-z0-9]{6}\\.txt"},
    };
    const std::string outside = root() + "/outside.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> present = {"victim.txt"};
        if (c.victim_is_link) {
            write_file(outside, "VICTIM");
            ASSERT_EQ(symlink(outside.c_str(), (tmp() + "/victim.txt").c_str()), 0);
        } else {
            write_file(tmp() + "/victim.txt", "VICTIM");
        }
        if (c.fallback_taken) {
            // The fallback name comes from the clock during the request, so every second from 5
            // before to 60 after this moment is taken to cover it.
            const long now = static_cast<long>(std::time(nullptr));
            for (long t = now - 5; t <= now + 60; ++t)
                present.push_back("upload_" + std::to_string(t) + ".txt");
            for (size_t i = 1; i < present.size(); ++i)
                write_file(tmp() + "/" + present[i], "VICTIM");
        }
        // Sorted before being compared with the listing files_in gives for each id.
        std::sort(present.begin(), present.end());

        for (const char* id : {"/keep", "/up"}) {
            // /keep moves the stored file to its echoed name plus ".kept", which must hold the
            // upload; /up leaves it to be deleted. Either way the folder then holds exactly the
            // files that were present before.
            CgiResult result = upload(id, "", {{"file", "victim.txt", "UPLOAD"}});
            ASSERT_TRUE(echoed_matches(result.out, tmp(), "/" + std::string(c.stored_as) + "\\]"))
                << result.out;
            std::string kept = echoed_text(result.out) + ".kept";
            if (std::string(id) == "/keep") {
                EXPECT_EQ(read_file(kept), "UPLOAD");
                std::remove(kept.c_str());
            }
            EXPECT_EQ(files_in(tmp()), present) << id;
        }
        // The files present before must still hold VICTIM. They are removed so the next case
        // starts from an empty folder.
        for (const std::string& name : present) {
            EXPECT_EQ(read_file(tmp() + "/" + name), "VICTIM") << name;
            std::remove((tmp() + "/" + name).c_str());
        }
    }
}

TEST_F(EntryTest, UploadHandsOverTheParamValue) {
    // The value after "param:" in the query, "abc", is handed over after the path and " & ".
    CgiResult result = upload("/up", "x=1&param:abc&more=2", {{"file", "pic.jpg", "data"}});
    EXPECT_EQ(result.out, echoed(tmp() + "/pic.jpg & abc"));
}

TEST_F(EntryTest, UploadNamesThatAreNotSafeGetATimeName) {
    // A leading "../" is dropped and "a.jpg" kept. "..x.bin" is refused as a name and gets a time
    // name that keeps its ".bin" extension.
    CgiResult dotted = upload("/up", "", {{"file", "../a.jpg", "A"}});
    EXPECT_EQ(dotted.out, echoed(tmp() + "/a.jpg"));

    CgiResult refused = upload("/up", "", {{"file", "..x.bin", "B"}});
    EXPECT_TRUE(echoed_matches(refused.out, tmp(), "/upload_[0-9]+\\.bin\\]")) << refused.out;
}

TEST_F(EntryTest, SpecialIdsGetTempAndTheQuery) {
    // These ids get the word temp and the query, and the plain field leaves no file.
    for (const char* id : {"/6082", "/2079"}) {
        EXPECT_EQ(upload(id, "q=1", {{"other", "", "v"}}).out, echoed("temp & q=1")) << id;
    }
    EXPECT_TRUE(files_in(tmp()).empty());
}

// "/1010" reads the body itself: it is not parsed, and standard input is left unread.
TEST_F(EntryTest, FirmwareUploadBodyIsLeftUnread) {
    std::vector<Part> parts = {{"file", "fw.bin", std::string(5000, 'f')}};
    std::string body = multipart_body("B0", parts);
    CgiResult result = upload("/1010", "q", parts, "B0");
    // The unread count equals the whole multipart body, so the entry read none of standard input
    // before the handler ran.
    EXPECT_EQ(result.out, echoed("temp & q") + " unread=" + std::to_string(body.size()));
}

// These handlers consume the file under its temporary name; it is deleted at exit.
TEST_F(EntryTest, TemporaryNameUploadsAreDeletedAfterTheRequest) {
    for (const char* id : {"/1019", "/oem"}) {
        // The handler gets the temporary name, cgic plus 6 letters or digits, together with the
        // query. The file is gone after the request.
        CgiResult result = upload(id, "v=2", {{"file", "pack.tgz", "P"}});
        EXPECT_TRUE(echoed_matches(result.out, tmp(), "/cgic[A-Za-z0-9]{6} & v=2\\]"))
            << result.out;
        EXPECT_TRUE(files_in(tmp()).empty()) << id;
    }
}

TEST_F(EntryTest, UploadsWithoutAFileAreNotDispatched) {
    // No part named file, a file part without a file name, and a 134-character file name are each
    // refused with a 400.
    const std::vector<Part> cases[] = {
        {{"other", "x.bin", "data"}},
        {{"file", "", "just a field"}},
        {{"file", std::string(130, 'n') + ".bin", "long name"}},
    };
    for (const auto& parts : cases) {
        CgiResult result = upload("/up", "", parts);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out,
                  refused("400 Bad Request", "file: an uploaded file with a name required"));
    }
    EXPECT_TRUE(files_in(tmp()).empty());
}

// A body that breaks off in the middle of a part: exit status 255, a 400, and the temporary
// files of the parts already stored are gone.
TEST_F(EntryTest, BrokenMultipartBodyExitsWith255AndLeavesNoFiles) {
    // The second part has no closing boundary, so the body cannot be read.
    std::string body =
        "--B1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n\r\n"
        "first file\r\n--B1\r\nContent-Disposition: form-data; name=\"second\"; "
        "filename=\"b.bin\"\r\n\r\nbroken off";
    CgiRequest request;
    request.method = "POST";
    request.path_info = "/up";
    request.content_type = "multipart/form-data; boundary=B1";
    request.body = body;
    CgiResult result = run(request);
    EXPECT_EQ(result.exit_status, 255);
    EXPECT_EQ(result.out, refused("400 Bad Request", "multipart body: not readable"));
    EXPECT_TRUE(files_in(tmp()).empty());
}

TEST_F(EntryTest, BoundaryParameterIsFoundInAnyCase) {
    CgiRequest request;
    request.method = "POST";
    request.path_info = "/up";
    // An upper-case media type and parameter name, another parameter first, two spaces before it
    // and one after: the boundary is still found as Kq9.
    request.content_type = "Multipart/Form-Data; charset=x;  BOUNDARY=Kq9 ";
    request.body = multipart_body("Kq9", {{"file", "k.txt", "K"}});
    EXPECT_EQ(run(request).out, echoed(tmp() + "/k.txt"));
}

}  // namespace

// ---- The request check ----

// A refused id gets its status and an empty body; its handler does not run and nothing of the
// request is read or kept, whatever the path. Ids nobody registered are not checked: 404.
TEST_F(EntryTest, ARefusedRequestGetsItsStatusAndNothingElse) {
    // Each refused id answers only its status line and the blank line, for a GET, for a JSON or
    // wrongly typed POST and for a 100000-byte upload. Each leaves exit status 0 and no file.
    const std::pair<std::string, std::string> cases[] = {
        {"/no401", "Status: 401 Unauthorized\r\n\r\n"},
        {"/no403", "Status: 403 Forbidden\r\n\r\n"},
    };
    for (const auto& [id, status] : cases) {
        EXPECT_EQ(get(id, "a=1").out, status);
        EXPECT_EQ(post(id, "application/json", "{}").out, status);
        EXPECT_EQ(post(id, "text/plain", "{}").out, status);
        CgiResult result = upload(id, "", {{"file", "pic.jpg", std::string(100000, 'x')}});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out, status);
        EXPECT_TRUE(files_in(tmp()).empty()) << id;
    }
    // An id no module registered gets the 404 instead, and an admitted id still echoes.
    CgiResult unknown = get("/nothere", "a=1");
    EXPECT_EQ(unknown.exit_status, 0);
    EXPECT_EQ(unknown.out, kUnknownId);
    EXPECT_EQ(get("/echo", "a=1").out, echoed("a=1"));
}
