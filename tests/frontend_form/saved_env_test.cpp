// The saved-environment file: a request written out and loaded back.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/cgic.h"
#include "tests/frontend_form/form_test_support.h"

namespace {

using form_test::field;
using form_test::multipart_body;
using form_test::read_file;
using form_test::temporary_uploads;
using form_test::upload;
using form_test::write_file;

// The globals in the order the file holds them (the content type among them).
char** const kTextGlobals[] = {
    &cgiServerSoftware, &cgiServerName, &cgiGatewayInterface, &cgiServerProtocol, &cgiServerPort,
    &cgiRequestMethod,  &cgiPathInfo,   &cgiPathTranslated,   &cgiScriptName,     &cgiQueryString,
    &cgiRemoteHost,     &cgiRemoteAddr, &cgiAuthType,         &cgiRemoteUser,     &cgiRemoteIdent,
    &cgiContentType,    &cgiAccept,     &cgiUserAgent,        &cgiReferrer,       &cgiCookie,
};

// One form entry as the tests compare it. For an upload, file_content holds the bytes of its
// temporary file, so a restored entry matches only if its file holds the same bytes, not just an
// equal name.
struct SavedEntry {
    std::string name, value, file_name, content_type, file_content;
    int value_length;
    bool upload;
    bool operator==(const SavedEntry&) const = default;
};

// Walks the entry list from cgiFormEntryFirst in order; an entry counts as an upload when its
// tfileName is not empty. Plain values are copied by valueLength so an embedded NUL (the "x\0y"
// field) survives, while upload values are taken up to their first NUL.
std::vector<SavedEntry> current_entries() {
    std::vector<SavedEntry> entries;
    for (const cgiFormEntry* e = cgiFormEntryFirst; e; e = e->next) {
        bool file = e->tfileName[0] != '\0';
        entries.push_back({e->attr,
                           file ? std::string(e->value)
                                : std::string(e->value, static_cast<size_t>(e->valueLength)),
                           e->fileName, e->contentType, file ? read_file(e->tfileName) : "",
                           e->valueLength, file});
    }
    return entries;
}

// The texts of kTextGlobals in their order, then cgiServerAddr last, which is the same layout
// SetUp gives texts_.
std::vector<std::string> current_texts() {
    std::vector<std::string> texts;
    for (char** global : kTextGlobals) texts.push_back(*global);
    texts.push_back(cgiServerAddr);
    return texts;
}

class SavedEnvironmentTest : public form_test::FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        path_ = form_test::upload_folder() + "/saved.env";
        // Each text carries its index, and even indices get " with more" ("text 0 with more",
        // "text 1", ...), so neighbouring texts differ in length and a shifted or swapped text in
        // the loaded file shows up.
        for (size_t i = 0; i < std::size(kTextGlobals); ++i)
            texts_.push_back("text " + std::to_string(i) + (i % 2 ? "" : " with more"));
        texts_.push_back("host.example:8080");
        install_texts();
    }

    // Points the globals at texts_.
    void install_texts() {
        for (size_t i = 0; i < std::size(kTextGlobals); ++i) {
            // The content type is copied into its own buffer cgiContentTypeData rather than
            // pointed at texts_; the round-trip test checks whether cgiContentType points at that
            // buffer.
            if (kTextGlobals[i] == &cgiContentType) {
                std::strcpy(cgiContentTypeData, texts_[i].c_str());
                cgiContentType = cgiContentTypeData;
            } else {
                *kTextGlobals[i] = texts_[i].data();
            }
        }
        // The globals point into the strings of texts_, so texts_ must not change while they are
        // installed.
        cgiServerAddr = texts_.back().data();
    }

    void TearDown() override {
        cgiFreeResources();
        // Static and writable so the globals still point at valid char storage after the fixture
        // is gone.
        static char empty[] = "";
        for (char** global : kTextGlobals) *global = empty;
        cgiServerAddr = empty;
        cgiContentTypeData[0] = '\0';
        cgiContentType = cgiContentTypeData;
        std::remove(path_.c_str());
        FormTest::TearDown();
    }

    // Parses a body with fields and uploads and writes the request to path_.
    void save_request() {
        // Seven bytes given by explicit length because of the NUL; with 0xff, CRLF and "--" the
        // upload's content looks like the start of a boundary line, so it must be written and read
        // back exactly.
        std::string binary("\0\x01\xff\r\n--", 7);
        ASSERT_EQ(parse(multipart_body({field("user", "admin"), upload("file", "a.bin", binary),
                                        field("nul", std::string("x\0y", 3)), field("empty", ""),
                                        upload("empty_file", "e.txt", "", "text/plain")})),
                  cgiParseSuccess);
        // Set after parsing so the saved file records a length that the round-trip test then
        // expects back as 1234.
        cgiContentLength = 1234;
        // Taken before writing and freeing, because cgiFreeResources below deletes the temporary
        // files whose bytes the snapshot holds.
        saved_entries_ = current_entries();
        ASSERT_EQ(cgiWriteEnvironment(path_.c_str()), cgiEnvironmentSuccess);
        cgiFreeResources();
        // Zeroed so that a restored 1234 can only come from the file.
        cgiContentLength = 0;
    }

    std::string path_;
    std::vector<std::string> texts_;
    std::vector<SavedEntry> saved_entries_;
};

TEST_F(SavedEnvironmentTest, RoundTripRestoresGlobalsEntriesAndFiles) {
    save_request();
    // Every text global except the content type is overwritten, so each restored text must come
    // from the file.
    static char other[] = "other";
    for (char** global : kTextGlobals) {
        if (global != &cgiContentType)
            *global = other;
    }
    cgiServerAddr = other;

    ASSERT_EQ(cgiReadEnvironment(path_.c_str()), cgiEnvironmentSuccess);
    EXPECT_EQ(cgiRestored, 1);
    EXPECT_EQ(current_texts(), texts_);
    // A restored content type lives outside cgiContentTypeData; after cgiFreeResources it points
    // back at that buffer.
    EXPECT_NE(cgiContentType, cgiContentTypeData);
    EXPECT_EQ(cgiContentLength, 1234);
    EXPECT_EQ(current_entries(), saved_entries_);
    // The two uploads of save_request give two temporary files, and a second load must not add
    // more.
    EXPECT_EQ(temporary_uploads().size(), 2u);

    // Loading again replaces what the first load made.
    ASSERT_EQ(cgiReadEnvironment(path_.c_str()), cgiEnvironmentSuccess);
    EXPECT_EQ(current_entries(), saved_entries_);
    EXPECT_EQ(temporary_uploads().size(), 2u);

    cgiFreeResources();
    EXPECT_EQ(cgiRestored, 0);
    EXPECT_EQ(cgiFormEntryFirst, nullptr);
    EXPECT_TRUE(temporary_uploads().empty());
    // After a restored request is freed, every text global reads as empty.
    for (const std::string& text : current_texts()) EXPECT_EQ(text, "");
    EXPECT_EQ(cgiContentType, cgiContentTypeData);
}

TEST_F(SavedEnvironmentTest, FilesThatAreNotSavedRequests) {
    save_request();
    const std::string saved = read_file(path_);
    std::string other_version = saved;
    other_version.replace(other_version.find("CGIC2.0"), 7, "CGIC1.0");
    std::string huge_length = saved;
    int32_t huge = INT32_MAX;
    // The four bytes at offset 11 (the seven version bytes plus four more) are overwritten in host
    // byte order; the cases below expect such values to be refused with cgiEnvironmentMemory.
    std::memcpy(huge_length.data() + 11, &huge, sizeof huge);
    std::string negative_length = saved;
    int32_t negative = -1;
    std::memcpy(negative_length.data() + 11, &negative, sizeof negative);
    struct Case {
        const char* name;
        std::string content;
        int code;
    };
    // An empty file counts as a wrong version, not as an I/O failure.
    const Case cases[] = {
        {"another version", other_version, cgiEnvironmentWrongVersion},
        {"empty file", "", cgiEnvironmentWrongVersion},
        {"a length beyond the file", huge_length, cgiEnvironmentMemory},
        {"a negative length", negative_length, cgiEnvironmentMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A request is parsed before each load so the checks show that a failed load also releases
        // what was there before.
        ASSERT_EQ(parse(multipart_body({upload("before", "b.bin", "B")})), cgiParseSuccess);
        write_file(path_, c.content);
        EXPECT_EQ(cgiReadEnvironment(path_.c_str()), c.code);
        EXPECT_EQ(cgiRestored, 0);
        EXPECT_EQ(cgiFormEntryFirst, nullptr);
        EXPECT_TRUE(temporary_uploads().empty());
        EXPECT_EQ(current_texts(), texts_);
    }
    std::remove(path_.c_str());
    // A missing file is the only case here that reports cgiEnvironmentIO.
    EXPECT_EQ(cgiReadEnvironment(path_.c_str()), cgiEnvironmentIO);
}

// A file cut anywhere either fails with everything read so far released, or, when the cut
// falls exactly between two entries, loads as the request with the entries before it.
TEST_F(SavedEnvironmentTest, CutFilesReleaseWhatTheyRead) {
    save_request();
    const std::string saved = read_file(path_);
    const std::string cut_path = path_ + ".cut";
    const std::string rewritten_path = path_ + ".again";
    int loaded = 0;
    // Cuts at every length from just past the version and the next four bytes up to one byte short
    // of the whole file.
    for (size_t length = std::strlen("CGIC2.0") + 4; length < saved.size(); ++length) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        write_file(cut_path, saved.substr(0, length));
        int code = cgiReadEnvironment(cut_path.c_str());
        if (code == cgiEnvironmentSuccess) {
            ++loaded;
            ASSERT_EQ(cgiWriteEnvironment(rewritten_path.c_str()), cgiEnvironmentSuccess);
            // Writing the loaded request back gives exactly the cut prefix, so a cut load holds
            // precisely the entries before the cut.
            EXPECT_EQ(read_file(rewritten_path), saved.substr(0, length));
            cgiFreeResources();
            // Freeing resets the text globals to empty, so texts_ is installed again for the next
            // cut's comparison.
            install_texts();
        } else {
            EXPECT_EQ(code, cgiEnvironmentMemory);
            EXPECT_EQ(cgiRestored, 0);
            EXPECT_EQ(cgiFormEntryFirst, nullptr);
            EXPECT_EQ(current_texts(), texts_);
        }
        EXPECT_TRUE(temporary_uploads().empty());
    }
    // One successful load per saved entry: each clean cut between entries loads, and the whole
    // file is outside the loop.
    EXPECT_EQ(loaded, static_cast<int>(saved_entries_.size()));
    std::remove(cut_path.c_str());
    std::remove(rewritten_path.c_str());
}

TEST_F(SavedEnvironmentTest, WriteFailuresLeaveNoFile) {
    ASSERT_EQ(parse(multipart_body({upload("file", "a.bin", "content")})), cgiParseSuccess);
    // The missing directory makes the write fail before anything is created.
    EXPECT_EQ(cgiWriteEnvironment((form_test::upload_folder() + "/missing/x.env").c_str()),
              cgiEnvironmentIO);
    // The upload behind an entry is gone: the file written so far is deleted.
    std::remove(cgiFormEntryFirst->tfileName);
    EXPECT_EQ(cgiWriteEnvironment(path_.c_str()), cgiEnvironmentIO);
    struct stat status {};
    // Once the upload file is gone, the partly written file is removed, so stat fails.
    EXPECT_NE(stat(path_.c_str(), &status), 0);
}

}  // namespace
