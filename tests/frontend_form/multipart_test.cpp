// Multipart bodies into form entries and upload files, and the scanners underneath.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/cgi_multipart.h"
#include "frontend/cgi_request_files.h"
#include "frontend/cgic.h"
#include "tests/frontend_form/form_test_support.h"

namespace {

using form_test::field;
using form_test::FormTest;
using form_test::kBoundary;
using form_test::multipart_body;
using form_test::Part;
using form_test::read_file;
using form_test::temporary_uploads;
using form_test::upload;

// What expect_entries checks for one entry; file_name and content_type are empty for a plain
// field.
struct ExpectedEntry {
    std::string name;
    std::string value;  // for an upload: the content of its file
    std::string file_name;
    std::string content_type;
    bool upload;
};

// Walks the global list from cgiFormEntryFirst through next, in list order.
std::vector<const cgiFormEntry*> entry_list() {
    std::vector<const cgiFormEntry*> entries;
    for (const cgiFormEntry* e = cgiFormEntryFirst; e; e = e->next) entries.push_back(e);
    return entries;
}

// Compares the whole list with expected, entry by entry and in order; a size mismatch stops the
// check before any indexing.
void expect_entries(const std::vector<ExpectedEntry>& expected) {
    std::vector<const cgiFormEntry*> entries = entry_list();
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const cgiFormEntry* e = entries[i];
        const ExpectedEntry& x = expected[i];
        EXPECT_EQ(e->attr, x.name);
        EXPECT_EQ(e->fileName, x.file_name);
        EXPECT_EQ(e->contentType, x.content_type);
        EXPECT_EQ(e->valueLength, static_cast<int>(x.value.size()));
        // An upload keeps its bytes in the file at tfileName and leaves value empty, yet
        // valueLength still counts the file's content.
        if (x.upload) {
            EXPECT_STREQ(e->value, "");
            ASSERT_STRNE(e->tfileName, "");
            EXPECT_EQ(read_file(e->tfileName), x.value);
        } else {
            EXPECT_STREQ(e->tfileName, "");
            // The explicit length keeps NUL bytes inside the value; the next check requires a
            // terminator right after it.
            EXPECT_EQ(std::string(e->value, static_cast<size_t>(e->valueLength)), x.value);
            EXPECT_EQ(e->value[e->valueLength], '\0');
        }
    }
}

class MultipartTest : public FormTest {};

struct ParseCase {
    const char* name;
    std::string body;
    std::vector<ExpectedEntry> expected;
};

// Replaces each '@' with kBoundary, so "--@--\r\n" becomes "--XyZ123--\r\n".
std::string with_boundary(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '@')
            out += kBoundary;
        else
            out += c;
    }
    return out;
}

TEST_F(MultipartTest, BodiesBecomeEntriesInOrder) {
    const std::string nul_value("a\0b\0\0c", 6);
    const std::string large_value(200000, 'v');
    // Each case lists the entries expected in body order. The look-alike case checks that a
    // boundary not preceded by a line break, or "\r\n--" followed only by a prefix of the
    // boundary, stays inside the value or file.
    const ParseCase cases[] = {
        {"fields and an upload",
         multipart_body({field("user", "admin"),
                         upload("file", "pic.jpg", "JPEG\r\ndata", "image/jpeg"),
                         field("note", "")}),
         {{"user", "admin", "", "", false},
          {"file", "JPEG\r\ndata", "pic.jpg", "image/jpeg", true},
          {"note", "", "", "", false}}},
        {"ends right after the first boundary", with_boundary("--@--\r\n"), {}},
        {"no boundary at all: an empty submission", "just some text", {}},
        {"preamble before the first boundary is dropped",
         "preamble\r\n" + multipart_body({field("a", "1")}),
         {{"a", "1", "", "", false}}},
        {"line breaks inside a value are kept as sent",
         multipart_body({field("text", "one\r\n\r\ntwo\n")}),
         {{"text", "one\r\n\r\ntwo\n", "", "", false}}},
        {"boundary look-alikes inside values",
         multipart_body({field("a", with_boundary("a--@\r\n--XyZ12x\r\r\n--XyZ1\r\n-")),
                         upload("f", "x.bin", "\r\n-\r\n--XyZ12\r")}),
         {{"a", with_boundary("a--@\r\n--XyZ12x\r\r\n--XyZ1\r\n-"), "", "", false},
          {"f", "\r\n-\r\n--XyZ12\r", "x.bin", "application/octet-stream", true}}},
        {"NUL bytes in a value",
         multipart_body({field("bin", nul_value)}),
         {{"bin", nul_value, "", "", false}}},
        {"a large value",
         multipart_body({field("big", large_value), upload("file", "big.bin", large_value)}),
         {{"big", large_value, "", "", false},
          {"file", large_value, "big.bin", "application/octet-stream", true}}},
        {"an empty file name makes an ordinary field",
         multipart_body({upload("file", "", "content", "text/plain")}),
         {{"file", "content", "", "text/plain", false}}},
        {"parameters name, size and filename",
         multipart_body(
             {{{"Content-Disposition: form-data; name=\"up\"; size=12; filename=\"a.txt\""},
               "hello"}}),
         {{"up", "hello", "a.txt", "", true}}},
        {"a colon inside the quoted name is dropped",
         multipart_body({{{"Content-Disposition: form-data; name=\"a:b\""}, "v"}}),
         {{"ab", "v", "", "", false}}},
        {"header names and the disposition type in any case, content type parameters dropped",
         multipart_body({{{"content-disposition:FORM-DATA;NAME=plain",
                           "CONTENT-TYPE:  text/plain; charset=utf-8"},
                          "x"}}),
         {{"plain", "x", "", "text/plain", false}}},
        {"a part that is not form data is not stored",
         multipart_body({field("a", "1"), {{"Content-Disposition: attachment; name=\"b\""}, "2"}}),
         {{"a", "1", "", "", false}}},
        {"a dashed name parameter stops the parameters",
         multipart_body(
             {{{"Content-Disposition: form-data; name=\"n\"; file-name=\"x\"; filename=\"y\""},
               "z"}}),
         {{"n", "z", "", "", false}}},
    };
    // The list is freed after each case so entries of one case never mix with the next, and each
    // case's upload files must be gone after that release.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(parse(c.body), cgiParseSuccess);
        expect_entries(c.expected);
        cgiFreeResources();
        EXPECT_TRUE(temporary_uploads().empty());
    }
}

TEST_F(MultipartTest, NothingDeclaredParsesNothing) {
    // A declared length of 0 reads nothing from cgiIn, even though the stream holds a full body.
    EXPECT_EQ(parse(multipart_body({field("a", "1")}), 0), cgiParseSuccess);
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
}

TEST_F(MultipartTest, ReadsNoFurtherThanTheDeclaredLength) {
    std::string body = multipart_body({field("a", "1\r\n\r\n--Xy\r\n--XyZ1")});
    // The declared length covers the body exactly; the text after it must stay unread.
    ASSERT_EQ(parse(body + "not part of the request", static_cast<int>(body.size())),
              cgiParseSuccess);
    expect_entries({{"a", "1\r\n\r\n--Xy\r\n--XyZ1", "", "", false}});
    // The parser stops right after the closing "--" of the final boundary, so that line's own line
    // break also stays on the stream.
    EXPECT_EQ(unread_input(), "\r\nnot part of the request");
    cgiFreeResources();

    // Line breaks make the scanner push bytes back; the final boundary lies past the declared
    // length and must not be found there.
    std::string open_part =
        "--" + std::string(kBoundary) + "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\n";
    // Each "\r\n--X" matches the start of a boundary and then breaks off, so the scanner must give
    // back the bytes it looked ahead at.
    for (int i = 0; i < 40; ++i) open_part += "\r\n--X";
    std::string beyond = "\r\n--" + std::string(kBoundary) + "--\r\n";
    // The declared length ends before beyond, so the part never closes: the parse fails and beyond
    // stays unread.
    EXPECT_EQ(parse(open_part + beyond, static_cast<int>(open_part.size())), cgiParseIO);
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
    EXPECT_EQ(unread_input(), beyond);
}

// Each of these stops in the middle of the body: the parse fails with an input error, no
// entry of it stays in the list and no upload file stays on disk.
TEST_F(MultipartTest, CutBodiesFailAndLeaveNothingBehind) {
    std::string complete = multipart_body(
        {upload("first", "a.bin", "AAAA"), field("x", "1"), upload("second", "b.bin", "BBBB")});
    // Offset of the second upload's content, used to end a declared length inside it.
    size_t second_upload = complete.find("BBBB");
    struct Case {
        const char* name;
        std::string body;
        int declared;
    };
    // In the last case, find from offset 10 skips the opening boundary at 0 and hits the second
    // one; adding 2 for "--" and the 6 boundary characters ends the length right after "--XyZ123".
    const Case cases[] = {
        {"body shorter than declared, final boundary missing",
         complete.substr(0, complete.size() - 10), static_cast<int>(complete.size())},
        {"declared length ends inside an upload", complete, static_cast<int>(second_upload + 2)},
        {"declared length ends inside the headers", complete,
         static_cast<int>(complete.find("name=\"x\""))},
        {"declared length ends right after a boundary", complete,
         static_cast<int>(complete.find("--" + std::string(kBoundary), 10) + 2 +
                          std::strlen(kBoundary))},
    };
    // There is no cgiFreeResources between cases, so each failure must leave the list empty by
    // itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.body, c.declared), cgiParseIO);
        EXPECT_EQ(cgiFormEntryFirst, nullptr);
        EXPECT_TRUE(temporary_uploads().empty());
    }
}

TEST_F(MultipartTest, AbortedParseKeepsEntriesItDidNotMake) {
    ASSERT_EQ(parse(multipart_body({upload("kept", "k.bin", "KEEP")})), cgiParseSuccess);
    // The path is kept to check later that release removes this file.
    std::string kept_path = cgiFormEntryFirst->tfileName;
    std::string cut = multipart_body({upload("lost", "l.bin", "LOST"), field("y", "2")});
    // Dropping the last 4 bytes removes "--\r\n", so the final boundary is never closed.
    EXPECT_EQ(parse(cut.substr(0, cut.size() - 4)), cgiParseIO);
    // A failed parse removes only what it added: the entry and the file from the first parse
    // remain.
    expect_entries({{"kept", "KEEP", "k.bin", "application/octet-stream", true}});
    EXPECT_EQ(temporary_uploads().size(), 1u);
    cgiFreeResources();
    struct stat status {};
    // stat failing shows that the release deleted the kept upload.
    EXPECT_NE(stat(kept_path.c_str(), &status), 0);
}

TEST_F(MultipartTest, UploadWithoutATemporaryFolderFails) {
    std::string folder = form_test::upload_folder();
    // With the folder moved away, storing the upload fails.
    ASSERT_EQ(rename(folder.c_str(), (folder + ".away").c_str()), 0);
    int code = parse(multipart_body({field("a", "1"), upload("file", "a.bin", "x")}));
    // The folder is put back before any expectation, and with an ASSERT, so that TearDown and
    // later tests find it.
    ASSERT_EQ(rename((folder + ".away").c_str(), folder.c_str()), 0);
    EXPECT_EQ(code, cgiParseIO);
    // The field "a", parsed before the upload, is not kept either.
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
}

TEST_F(MultipartTest, UploadFilesArePrivateAndGoAtRelease) {
    ASSERT_EQ(parse(multipart_body({upload("file", "a.bin", "data")})), cgiParseSuccess);
    std::string path = cgiFormEntryFirst->tfileName;
    // rfind at 0 is a prefix test: the file lies in the upload folder and its name starts with
    // "cgic".
    EXPECT_EQ(path.rfind(form_test::upload_folder() + "/cgic", 0), 0u) << path;
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // Only the owner may read and write the file.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    cgiFreeResources();
    EXPECT_NE(stat(path.c_str(), &status), 0);
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
}

TEST_F(MultipartTest, RenamedUploadSurvivesRelease) {
    ASSERT_EQ(parse(multipart_body({upload("file", "a.bin", "data")})), cgiParseSuccess);
    std::string renamed = form_test::upload_folder() + "/pic.jpg";
    // A handler keeps an upload by renaming it; release then leaves the file under its new name.
    ASSERT_EQ(rename(cgiFormEntryFirst->tfileName, renamed.c_str()), 0);
    cgiFreeResources();
    EXPECT_EQ(read_file(renamed), "data");
    // The test deletes the kept file itself.
    std::remove(renamed.c_str());
}

// A handler moved the upload away and another process made a file of the same name: release
// deletes only the file it stored.
TEST_F(MultipartTest, ReleaseLeavesAFileMadeUnderTheUploadNameAlone) {
    ASSERT_EQ(parse(multipart_body({upload("file", "a.bin", "data")})), cgiParseSuccess);
    std::string path = cgiFormEntryFirst->tfileName;
    std::string moved = form_test::upload_folder() + "/moved.bin";
    ASSERT_EQ(rename(path.c_str(), moved.c_str()), 0);
    // A new file now sits under the upload's original path.
    form_test::write_file(path, "another process's file");
    cgiFreeResources();
    EXPECT_EQ(read_file(path), "another process's file");
    EXPECT_EQ(read_file(moved), "data");
    std::remove(path.c_str());
    std::remove(moved.c_str());
}

// One request holds at most kMaxRequestFiles uploads at once; a body with more stores none.
TEST_F(MultipartTest, TooManyUploadsFailAndLeaveNothingBehind) {
    // Exactly at the limit and one past it.
    for (int count : {nvr::cgi::kMaxRequestFiles, nvr::cgi::kMaxRequestFiles + 1}) {
        std::vector<Part> parts;
        for (int i = 0; i < count; ++i)
            parts.push_back(upload("f" + std::to_string(i), "f.bin", std::to_string(i)));
        // At the limit each upload is stored; one more makes the parse fail with no file left at
        // all.
        bool fits = count <= nvr::cgi::kMaxRequestFiles;
        EXPECT_EQ(parse(multipart_body(parts)), fits ? cgiParseSuccess : cgiParseIO) << count;
        EXPECT_EQ(temporary_uploads().size(), fits ? static_cast<size_t>(count) : 0u) << count;
        cgiFreeResources();
        EXPECT_TRUE(temporary_uploads().empty());
    }
}

// Sizes beyond every fixed buffer: the texts are cut, nothing is written out of bounds.
TEST_F(MultipartTest, OversizedHeadersAreCut) {
    // Both lengths exceed the 1024 characters checked below.
    std::string long_name(3000, 'n');
    std::string long_header = "X-Padding: " + std::string(5000, 'p');
    ASSERT_EQ(
        parse(multipart_body(
            {{{long_header, "Content-Disposition: form-data; name=\"" + long_name + "\""}, "v"}})),
        cgiParseSuccess);
    ASSERT_NE(cgiFormEntryFirst, nullptr);
    size_t kept = std::strlen(cgiFormEntryFirst->attr);
    // The kept name is a prefix cut somewhere between 900 and 1024 characters; the check does not
    // tie it to an exact buffer size.
    EXPECT_GT(kept, 900u);
    EXPECT_LT(kept, 1024u);
    EXPECT_EQ(std::string(cgiFormEntryFirst->attr), std::string(kept, 'n'));
}

TEST_F(MultipartTest, BoundaryTooLongForTheScanner) {
    std::string boundary(1500, 'b');
    // A 1500-character boundary cannot be scanned for at all, so the body parses like one without
    // any boundary: success and no entries.
    EXPECT_EQ(parse(multipart_body({field("a", "1")}, boundary), -1, boundary), cgiParseSuccess);
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
    // One more than "\r\n--" and 1023 bytes hold: the first boundary is found, the next cannot
    // be scanned for, not even where the body holds what a text cut to 1023 bytes would match.
    std::string first_refused(1020, 'c');
    std::string body = multipart_body({field("a", "1")}, first_refused);
    // rfind hits the boundary in the closing line and replaces it with 1019 'c' and a NUL, which
    // is what "\r\n--" plus 1020 'c' would look like cut to 1023 bytes and terminated.
    body.replace(body.rfind(first_refused), first_refused.size(), std::string(1019, 'c') + '\0');
    // The first boundary is found, but the next one cannot be scanned for, so the part never ends
    // and the parse fails.
    EXPECT_EQ(parse(body, -1, first_refused), cgiParseIO);
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
    std::string longest(1019, 'c');  // "\r\n--" and the boundary fill the scanner's 1023 bytes
    // With 1019 characters, "\r\n--" and the boundary fit, and the body parses normally.
    EXPECT_EQ(parse(multipart_body({field("a", "1")}, longest), -1, longest), cgiParseSuccess);
    expect_entries({{"a", "1", "", "", false}});
}

TEST_F(MultipartTest, FindFirstAndNextWalkOneName) {
    ASSERT_EQ(parse(multipart_body({field("a", "1"), field("b", "2"), field("a", "3")})),
              cgiParseSuccess);
    // FindFirst starts a search for one name; FindNext continues with that name after the last
    // hit.
    cgiFormEntry* first = cgiFormEntryFindFirst("a");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->value, "1");
    cgiFormEntry* second = cgiFormEntryFindNext();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->value, "3");
    EXPECT_EQ(cgiFormEntryFindNext(), nullptr);
    // After a miss the search is over, so FindNext gives null as well.
    EXPECT_EQ(cgiFormEntryFindFirst("missing"), nullptr);
    EXPECT_EQ(cgiFormEntryFindNext(), nullptr);
    cgiFormEntryFindFirst("a");
    cgiFreeResources();
    // Release also ends a search that is still running, so FindNext gives null instead of walking
    // freed entries.
    EXPECT_EQ(cgiFormEntryFindNext(), nullptr);
}

// ---- The scanners on their own ----

class HeaderLineTest : public FormTest {};

TEST_F(HeaderLineTest, LinesSplitIntoNameAndValue) {
    struct Case {
        std::string input;
        bool header;
        std::string name;
        std::string value;
        std::string rest;  // what the next read gets
    };
    // Spaces are dropped from the name; the value loses its leading spaces and every further
    // colon. A lone \r, a lone \n or \r\n ends the line, and a colon at the very start stays in
    // the name. A line without a colon or with an empty value gives false, yet the name is still
    // filled; a line cut off by the end of input still counts.
    const Case cases[] = {
        {"Content-Type: text/plain\r\nnext", true, "Content-Type", "text/plain", "next"},
        {"Name :  a: b:c d\nnext", true, "Name", "abc d", "next"},
        {" Spaced Name:value\rnext", true, "SpacedName", "value", "next"},
        {":leading colon: x\r\n", true, ":leadingcolon", "x", ""},
        {"NoColon\r\nnext", false, "NoColon", "", "next"},
        {"Empty:\r\n", false, "Empty", "", ""},
        {"\r\nrest", false, "", "", "rest"},
        {"Unended: value", true, "Unended", "value", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        set_body(c.input);
        nvr::cgi::PutBackStream stream;
        char name[nvr::cgi::kHeaderTextSize];
        char value[nvr::cgi::kHeaderTextSize];
        EXPECT_EQ(nvr::cgi::read_header_line(stream, name, value), c.header);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(value, c.value);
        char rest[64] = "";
        // Reading through the same stream also returns any byte the line reader looked ahead at,
        // as after the lone "\r", so rest shows exactly where the line ended.
        int got = nvr::cgi::stream_read(stream, rest, sizeof rest - 1);
        // got may be 0 or negative at the end of input; either way rest is empty.
        EXPECT_EQ(std::string(rest, got > 0 ? got : 0), c.rest);
    }
}

TEST(HeaderValueTest, ValuesSplitIntoMainValueAndNamedParameters) {
    struct Case {
        const char* text;
        std::string main;
        std::string name;
        std::string file_name;
    };
    // Leading spaces of the main value go but trailing ones stay, and text after a quoted main
    // value is dropped. Parameter names match in any case and allow spaces around "=". A quoted
    // value may hold ';' and an unquoted one keeps a trailing space. Unknown parameters are
    // skipped, a name without "=" stays empty, an unterminated quote runs to the end, and a dashed
    // parameter name stops the scan.
    const Case cases[] = {
        {"form-data; name=\"a\"; filename=\"b.txt\"", "form-data", "a", "b.txt"},
        {"  form-data ;NAME = x ; FileName= \"y;z\" ", "form-data ", "x ", "y;z"},
        {"\"quoted; main\" junk; name=n", "quoted; main", "n", ""},
        {"form-data; other=\"q\"; name=n", "form-data", "n", ""},
        {"form-data; name", "form-data", "", ""},
        {"form-data; name=\"unterminated", "form-data", "unterminated", ""},
        {"form-data; file-name=f; name=n", "form-data", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char main[16] = "";
        char name[16] = "";
        char file_name[16] = "";
        const char* const names[] = {"name", "filename"};
        char* const values[] = {name, file_name};
        // The main buffer and each parameter value get the same size limit, here 16 bytes.
        nvr::cgi::decompose_header_value(c.text, main, names, values, 2, sizeof main);
        EXPECT_EQ(main, c.main);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(file_name, c.file_name);
    }
}

TEST(HeaderValueTest, TextsAreCutToTheirBuffers) {
    char main[4] = "";
    char name[4] = "";
    const char* const names[] = {"name"};
    char* const values[] = {name};
    nvr::cgi::decompose_header_value("form-data; name=\"longer\"", main, names, values, 1,
                                     sizeof main);
    // A 4-byte buffer keeps 3 characters and the terminator.
    EXPECT_STREQ(main, "for");
    EXPECT_STREQ(name, "lon");
}

}  // namespace
