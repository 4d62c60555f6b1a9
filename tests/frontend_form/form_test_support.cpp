/*
 * Gives the form-layer tests one private device root and a per-test harness around the cgic
 * globals. A global gtest environment makes a temporary directory, points NVR_ROOT at it before
 * the device root is first read, and creates its "/tmp" folder. FormTest then puts each request
 * body in a tmpfile on cgiIn, together with the declared length and boundary, and captures cgiOut
 * in another tmpfile. On teardown it frees the parsed entries and checks that no "cgic" upload
 * file is left. The free helpers build multipart bodies and read the upload folder.
 */
#include "tests/frontend_form/form_test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontend/cgic.h"
#include "platform/devroot/device_root.h"

namespace form_test {

namespace {

// One device root for the whole test program: the device root is read once, on first use.
class DeviceRootEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so after the call pattern holds the name of the
        // created directory.
        char pattern[] = "/tmp/nvr_form_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ASSERT_EQ(setenv("NVR_ROOT", root_.c_str(), 1), 0);
        // Stops the run early if the device root was fixed somewhere else before NVR_ROOT was set.
        ASSERT_EQ(nvr::device_root(), root_);
        ASSERT_EQ(mkdir((root_ + "/tmp").c_str(), 0700), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        // Errors are ignored so that a partly removed tree does not fail the run.
        std::filesystem::remove_all(root_, ignored);
    }

  private:
    std::string root_;
};

// Registering during static initialization makes gtest run SetUp before any test.
const ::testing::Environment* const g_device_root =
    ::testing::AddGlobalTestEnvironment(new DeviceRootEnvironment);

// cgiMultipartBoundary is a plain char pointer, so the boundary must live in storage that outlasts
// set_body; it holds up to 2047 characters plus the NUL.
char g_boundary_text[2048];

}  // namespace

std::string upload_folder() {
    return nvr::device_path("/tmp");
}

std::vector<std::string> temporary_uploads() {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(upload_folder())) {
        std::string name = item.path().filename().string();
        // rfind at position 0 is a prefix test: only names starting with "cgic" count.
        if (name.rfind("cgic", 0) == 0)
            names.push_back(name);
    }
    return names;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Part field(const std::string& name, const std::string& value) {
    return {{"Content-Disposition: form-data; name=\"" + name + "\""}, value};
}

Part upload(const std::string& name, const std::string& file_name, const std::string& content,
            const std::string& content_type) {
    return {
        {"Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + file_name + "\"",
         "Content-Type: " + content_type},
        content};
}

// Example: one field("a", "1") with boundary "XyZ123" gives "--XyZ123\r\n", the disposition line,
// "\r\n\r\n1\r\n" and then "--XyZ123--\r\n"; an empty parts list gives only the closing line.
std::string multipart_body(const std::vector<Part>& parts, const std::string& boundary) {
    std::string body;
    for (const Part& part : parts) {
        body += "--" + boundary + "\r\n";
        for (const std::string& header : part.headers) body += header + "\r\n";
        body += "\r\n" + part.body + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

void FormTest::SetUp() {
    // Drops entries that earlier code left in the global list, so each test starts from an empty
    // one.
    cgiFreeResources();
    out_ = tmpfile();
    ASSERT_NE(out_, nullptr);
    cgiOut = out_;
}

void FormTest::TearDown() {
    cgiFreeResources();
    cgiIn = nullptr;
    cgiOut = nullptr;
    cgiContentLength = 0;
    static char empty[] = "";
    cgiMultipartBoundary = empty;
    if (in_)
        fclose(in_);
    if (out_)
        fclose(out_);
    // After a release no upload file may remain; any leftovers are deleted anyway so they cannot
    // fail the next test.
    EXPECT_TRUE(temporary_uploads().empty()) << "uploads left behind after release";
    for (const std::string& name : temporary_uploads())
        unlink((upload_folder() + "/" + name).c_str());
}

void FormTest::set_body(const std::string& body, int declared_length, const std::string& boundary) {
    if (in_)
        fclose(in_);
    in_ = tmpfile();
    ASSERT_NE(in_, nullptr);
    fwrite(body.data(), 1, body.size(), in_);
    rewind(in_);
    cgiIn = in_;
    // Example: a 120-byte body with declared_length -1 sets 120; declared_length 0 sets 0 even
    // when the body is not empty.
    cgiContentLength = declared_length >= 0 ? declared_length : static_cast<int>(body.size());
    ASSERT_LT(boundary.size(), sizeof g_boundary_text);
    // std::string::copy writes no terminator, hence the explicit NUL after it.
    boundary.copy(g_boundary_text, boundary.size());
    g_boundary_text[boundary.size()] = '\0';
    cgiMultipartBoundary = g_boundary_text;
}

int FormTest::parse(const std::string& body, int declared_length, const std::string& boundary) {
    set_body(body, declared_length, boundary);
    return cgiParsePostMultipartInput();
}

std::string FormTest::output() {
    fflush(out_);
    // After fflush the position is at the end, so ftell gives the number of bytes written so far.
    long end = ftell(out_);
    std::string text(static_cast<size_t>(end), '\0');
    rewind(out_);
    size_t got = fread(text.data(), 1, text.size(), out_);
    text.resize(got);
    // Moves back to the end so that later writes append instead of overwriting what was just read.
    fseek(out_, 0, SEEK_END);
    return text;
}

std::string FormTest::unread_input() {
    std::string rest;
    int c;
    while ((c = fgetc(in_)) != EOF) rest.push_back(static_cast<char>(c));
    return rest;
}

}  // namespace form_test
