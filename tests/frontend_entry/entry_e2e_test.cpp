// The request paths end to end: the entry function, run as the web server runs it, over echo
// handlers that answer the request text they received.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/cgi_harness.h"

namespace {

using nvr::test::CgiRequest;
using nvr::test::CgiResult;

const std::string kTextHeader = "Content-type: text/plain\r\n\r\n";

std::string echoed(const std::string& text) {
    return kTextHeader + "[" + text + "]";
}

struct Part {
    std::string name;
    std::string file_name;  // empty: an ordinary field
    std::string content;
};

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

// A folder that cannot be read to its end is a failure, not an empty folder.
std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        for (errno = 0; dirent* entry = readdir(dir); errno = 0) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        if (errno != 0)
            ADD_FAILURE() << "cannot read " << folder << ": " << std::strerror(errno);
        closedir(dir);
    }
    return names;
}

class EntryTest : public nvr::test::CgiTest {
  protected:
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
        request.content_type = "multipart/form-data; boundary=" + boundary;
        request.body = multipart_body(boundary, parts);
        return run(request);
    }
    std::string tmp() const { return device_path("/tmp"); }
};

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
    for (const char* id : {"", "/nope", "/ECHO", "/echo/", "/echoecho"}) {
        CgiResult result = get(id, "x");
        EXPECT_EQ(result.exit_status, 0) << id;
        EXPECT_EQ(result.out, "") << id;
    }
    CgiRequest put = nvr::test::post_json("/echo", "{}");
    put.method = "PUT";
    EXPECT_EQ(run(put).out, "");
    EXPECT_EQ(get("/echo", "m").out, echoed("m"));
    CgiRequest lower = nvr::test::get_request("/echo", "m");
    lower.method = "get";
    EXPECT_EQ(run(lower).out, echoed("m"));
}

TEST_F(EntryTest, PostBodyByContentType) {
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
        EXPECT_EQ(result.out, dispatched ? echoed("{\"k\":1}") : "") << type;
    }
}

TEST_F(EntryTest, PostBodyKeepsItsFirst128Lines) {
    std::string body;
    std::string first_lines;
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
    EXPECT_EQ(post("/echo", "application/json", body).out, echoed(std::string(30719, 'b')));
}

TEST_F(EntryTest, UploadIsRenamedToItsSafeNameInItsOwnFolder) {
    CgiResult result = upload("/up", "", {{"file", "C:\\Users\\me\\pic.jpg", "JPEGDATA"}});
    EXPECT_EQ(result.out, echoed(tmp() + "/pic.jpg"));
    EXPECT_EQ(read_file(tmp() + "/pic.jpg"), "JPEGDATA");
    EXPECT_EQ(files_in(tmp()), std::vector<std::string>{"pic.jpg"});
}

TEST_F(EntryTest, UploadHandsOverTheParamValue) {
    CgiResult result = upload("/up", "x=1&param:abc&more=2", {{"file", "pic.jpg", "data"}});
    EXPECT_EQ(result.out, echoed(tmp() + "/pic.jpg & abc"));
}

TEST_F(EntryTest, UploadNamesThatAreNotSafeGetATimeName) {
    CgiResult dotted = upload("/up", "", {{"file", "../a.jpg", "A"}});
    EXPECT_EQ(dotted.out, echoed(tmp() + "/a.jpg"));

    CgiResult refused = upload("/up", "", {{"file", "..x.bin", "B"}});
    EXPECT_TRUE(echoed_matches(refused.out, tmp(), "/upload_[0-9]+\\.bin\\]")) << refused.out;
}

TEST_F(EntryTest, SpecialIdsGetTempAndTheQuery) {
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
    EXPECT_EQ(result.out, echoed("temp & q") + " unread=" + std::to_string(body.size()));
}

// These handlers consume the file under its temporary name; it is deleted at exit.
TEST_F(EntryTest, TemporaryNameUploadsAreDeletedAfterTheRequest) {
    for (const char* id : {"/1019", "/oem"}) {
        CgiResult result = upload(id, "v=2", {{"file", "pack.tgz", "P"}});
        EXPECT_TRUE(echoed_matches(result.out, tmp(), "/cgic[A-Za-z0-9]{6} & v=2\\]"))
            << result.out;
        EXPECT_TRUE(files_in(tmp()).empty()) << id;
    }
}

TEST_F(EntryTest, UploadsWithoutAFileAreNotDispatched) {
    const std::vector<Part> cases[] = {
        {{"other", "x.bin", "data"}},
        {{"file", "", "just a field"}},
        {{"file", std::string(130, 'n') + ".bin", "long name"}},
    };
    for (const auto& parts : cases) {
        CgiResult result = upload("/up", "", parts);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(files_in(tmp()).empty());
}

// A body that breaks off in the middle of a part: exit status 255, nothing written, and the
// temporary files of the parts already stored are gone.
TEST_F(EntryTest, BrokenMultipartBodyExitsWith255AndLeavesNoFiles) {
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
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(files_in(tmp()).empty());
}

TEST_F(EntryTest, BoundaryParameterIsFoundInAnyCase) {
    CgiRequest request;
    request.method = "POST";
    request.path_info = "/up";
    request.content_type = "Multipart/Form-Data; charset=x;  BOUNDARY=Kq9 ";
    request.body = multipart_body("Kq9", {{"file", "k.txt", "K"}});
    EXPECT_EQ(run(request).out, echoed(tmp() + "/k.txt"));
}

}  // namespace
