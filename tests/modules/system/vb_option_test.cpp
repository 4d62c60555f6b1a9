// Maintenance options ("/vb.htm"): options named in the query, run in order, each answering
// for itself.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

namespace fs = std::filesystem;

// One table row: name becomes the test's suffix, query is sent to "/vb.htm", out is the exact
// expected answer (empty selects the bad-request check below), and messages lists the daemon
// message types expected, in sending order.
struct OptionCase {
    const char* name;
    std::string query;
    std::string out;
    std::vector<int32_t> messages;
};

class VbOption : public ModuleTest, public ::testing::WithParamInterface<OptionCase> {};

// Each case makes a single GET and checks three things: exit status 0, the whole answer text, and
// the types of every message sent during the request.
TEST_P(VbOption, AnswersEachOptionInTurn) {
    CgiResult result = get("/vb.htm", GetParam().query);
    EXPECT_EQ(result.exit_status, 0);
    // An empty expected answer switches from an exact match to is_bad_request_answer, as for
    // setdefault.
    if (GetParam().out.empty())
        EXPECT_TRUE(is_bad_request_answer(result.out)) << result.out;  // the option wrote nothing
    else
        EXPECT_EQ(result.out, GetParam().out);
    // Comparing types in order also proves that options which answer without messaging, such as
    // softversion, sent nothing.
    EXPECT_EQ(types_of(sent_messages()), GetParam().messages);
}

// Each option that succeeds appends its own "OK" answer, so a query of two good options expects
// kOk twice.
const std::string kOk = text_answer("OK");

// The bounds are on the query text: "decode=" plus 57 sevens is 64 characters and passes, while
// plus 58 is 65 and answers PARAM ERROR. The hotplug pair is 17 + 50 = 67 characters, and its
// answer holds no OK for hotplug either. In the stop case hotplug answers OK, bogus answers ERROR,
// and setlang never sends its 4000. A name with no value answers PARAM ERROR, unlike softversion
// alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, VbOption,
    ::testing::Values(
        OptionCase{"LanguageAndDecode", "setlang=2&decode=1", kOk + kOk, {4000}},
        OptionCase{"SoftVersionAlone", "softversion", text_answer("7x.7.0.9"), {}},
        OptionCase{"SoftVersionWithValue", "softversion=1", text_answer("7x.7.0.9"), {}},
        OptionCase{"DebugHasNoEntry", "debug", text_answer("ERROR"), {}},
        OptionCase{"ZeltaHasNoEntry", "zelta", text_answer("ERROR"), {}},
        OptionCase{"UnknownName", "unknown=1", text_answer("ERROR"), {}},
        OptionCase{"NameNeedsAValue", "setlang", text_answer("PARAM ERROR"), {}},
        OptionCase{"Empty", "", text_answer("PARAM ERROR"), {}},
        OptionCase{
            "UnknownStopsTheRest", "hotplug=1&bogus=2&setlang=1", kOk + text_answer("ERROR"), {}},
        OptionCase{"SetDefaultWritesNothing", "setdefault=1", "", {}},
        OptionCase{"SixtyFourCharacters", "decode=" + std::string(57, '7'), kOk, {}},
        OptionCase{
            "BeyondSixtyFour", "decode=" + std::string(58, '7'), text_answer("PARAM ERROR"), {}},
        OptionCase{"SecondOptionBeyondSixtyFour",
                   "hotplug=1&decode=" + std::string(50, '7'),
                   text_answer("PARAM ERROR"),
                   {}},
        OptionCase{
            "TailAfterTheOptionsIsNotRead", "setlang=3&" + std::string(80, 'x'), kOk, {4000}},
        OptionCase{"MoreEqualsThanOptions", "decode==1", text_answer("PARAM ERROR"), {}}),
    [](const auto& info) { return info.param.name; });

// setlang is forwarded to the daemon as message 4000 with a 4-byte payload holding the language as
// an int32, while decode is written to the stored parameters; nothing else appears in the 4000
// list.
TEST_F(ModuleTest, VbOptionsStoreWhatTheyAreGiven) {
    EXPECT_EQ(get("/vb.htm", "setlang=2&decode=1").out, text_answer("OK") + text_answer("OK"));
    std::vector<DaemonMessage> sent = daemon_messages_of_type(4000);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].payload.size(), 4u);
    EXPECT_EQ(sent[0].int32_at(0), 2);
    EXPECT_EQ(stored_param("decode"), "1");

    // The second query gives the options in the other order, overwrites decode and stores hotplug
    // under the parameter name "hdmihotplug".
    EXPECT_EQ(get("/vb.htm", "decode=0&hotplug=1").out, text_answer("OK") + text_answer("OK"));
    EXPECT_EQ(stored_param("decode"), "0");
    EXPECT_EQ(stored_param("hdmihotplug"), "1");
}

// A rejected query stores nothing at all, so decode still reads as "<missing>", not as an empty or
// partial value.
TEST_F(ModuleTest, VbOptionsBeyondTheLimitChangeNothing) {
    EXPECT_EQ(get("/vb.htm", "decode=" + std::string(58, '7')).out, text_answer("PARAM ERROR"));
    EXPECT_EQ(stored_param("decode"), "<missing>");
}

// softversion reads the stored software_version parameter on each request; the table's "7x.7.0.9"
// is simply what the fixture holds by default.
TEST_F(ModuleTest, VbSoftVersionAnswersTheStoredVersion) {
    db("set-param software_version 8.1.2.3\n");
    EXPECT_EQ(get("/vb.htm", "softversion").out, text_answer("8.1.2.3"));
}

// Only the leading digits count: "12abc" sends 12, and the trailing letters cause no error.
TEST_F(ModuleTest, VbLanguageIsTheNumberAtTheStartOfTheValue) {
    get("/vb.htm", "setlang=12abc");
    std::vector<DaemonMessage> sent = daemon_messages_of_type(4000);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].int32_at(0), 12);
}

// ---- oemclean ----

void write_file(const std::string& path, const std::string& content) {
    // Parent folders are made first because the device root starts empty; the temporary stream
    // writes the content byte for byte and closes at the end of the statement.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Reads the whole file through its stream buffer, so binary content and newlines come back
// unchanged.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Lays out the state oemclean works on: "_bk" copies and oem.db in /mnt/nand2 next to a dot file
// and a subfolder, the current files in /opt/app/bin, a web archive beside a different index.html,
// the eraseip marker and oem_type 3.
class OemCleanTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        write_file(device_path("/mnt/nand2/logo.jpg_bk"), "saved logo");
        write_file(device_path("/mnt/nand2/gui.rcc_bk"), "saved resources");
        write_file(device_path("/mnt/nand2/oem.db"), "factory users");
        write_file(device_path("/mnt/nand2/.hidden"), "kept");
        write_file(device_path("/mnt/nand2/folder/inside"), "kept");
        write_file(device_path("/opt/app/bin/logo.jpg"), "oem logo");
        write_file(device_path("/opt/app/bin/gui.rcc"), "oem resources");
        // eraseip already exists here, so the tests can check that it is kept while the other two
        // markers are created.
        write_file(device_path("/mnt/nand/app/eraseip"), "");
        // The web pages archive, made from a folder outside the device root.
        std::string pages = root() + "/pages";
        write_file(pages + "/index.html", "factory page");
        std::string archive = device_path("/opt/app/www/web.tar.gz");
        fs::create_directories(fs::path(archive).parent_path());
        // -C stores index.html at the top of the archive, so unpacking into /opt/app/www replaces
        // that folder's index.html; paths are single-quoted for the shell and tar must be present
        // on the host.
        std::string command = "tar -czf '" + archive + "' -C '" + pages + "' index.html";
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The current page text differs from the archived one, so the tests can tell whether the
        // archive was unpacked.
        write_file(device_path("/opt/app/www/index.html"), "oem page");
        // A nonzero type, so its reset to 0 after the clean can be observed.
        db("set-param oem_type 3\n");
    }
};

// After a clean, each "_bk" copy has replaced its current file and been deleted, oem.db is gone,
// the archive's page is in place, all three markers exist and oem_type is 0.
TEST_F(OemCleanTest, RestoresTheFactoryLookAndLeavesTheMarkers) {
    CgiResult result = get("/vb.htm", "oemclean");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, text_answer("OK"));

    EXPECT_EQ(read_file(device_path("/opt/app/bin/logo.jpg")), "saved logo");
    EXPECT_EQ(read_file(device_path("/opt/app/bin/gui.rcc")), "saved resources");
    EXPECT_EQ(read_file(device_path("/opt/app/www/index.html")), "factory page");
    for (const char* gone : {"logo.jpg_bk", "gui.rcc_bk", "oem.db"}) {
        EXPECT_FALSE(fs::exists(device_path("/mnt/nand2/") + gone)) << gone;
    }
    // Dot files and subfolders of /mnt/nand2 are kept, so the clean deletes only certain entries
    // of that folder.
    EXPECT_TRUE(fs::exists(device_path("/mnt/nand2/.hidden")));
    EXPECT_TRUE(fs::exists(device_path("/mnt/nand2/folder/inside")));
    for (const char* marker : {"eraseip", "eraseuser", "eraseall"}) {
        EXPECT_TRUE(fs::is_regular_file(device_path("/mnt/nand/app/") + marker)) << marker;
    }
    EXPECT_EQ(stored_param("oem_type"), "0");
}

// oemclean with a value does the same work as oemclean alone.
TEST_F(OemCleanTest, OnlyAsTheWholeQueryOrWithAValue) {
    EXPECT_EQ(get("/vb.htm", "oemclean=1").out, text_answer("OK"));
    EXPECT_EQ(read_file(device_path("/opt/app/bin/logo.jpg")), "saved logo");
}

// A folder that cannot be read is not an empty one: nothing is deleted, no marker is left,
// and the clean can be run again.
TEST_F(OemCleanTest, ReadErrorOfTheSavedFolderAnswersErrorBeforeTheMarkers) {
    // The request is built by hand so it can run a separate CGI build whose directory reads fail,
    // instead of the one get() uses.
    CgiRequest request = nvr::test::get_request("/vb.htm", "oemclean");
    request.executable = FAILING_READDIR_CGI;
    EXPECT_EQ(run_cgi(request).out, text_answer("ERROR"));
    for (const char* kept : {"logo.jpg_bk", "gui.rcc_bk", "oem.db"}) {
        EXPECT_TRUE(fs::exists(device_path("/mnt/nand2/") + kept)) << kept;
    }
    // Only the two markers the clean would create are checked, since eraseip was made by SetUp.
    for (const char* marker : {"eraseuser", "eraseall"}) {
        EXPECT_FALSE(fs::exists(device_path("/mnt/nand/app/") + marker)) << marker;
    }
    // Neither the page archive nor the oem_type reset happens, so the failure stops the clean
    // before these steps.
    EXPECT_EQ(read_file(device_path("/opt/app/www/index.html")), "oem page");
    EXPECT_EQ(stored_param("oem_type"), "3");
}

// Each saved file is handled alone: without logo.jpg_bk the current logo is kept, yet gui.rcc is
// still restored.
TEST_F(OemCleanTest, MissingSavedFilesLeaveTheCurrentOnes) {
    fs::remove(device_path("/mnt/nand2/logo.jpg_bk"));
    EXPECT_EQ(get("/vb.htm", "oemclean").out, text_answer("OK"));
    EXPECT_EQ(read_file(device_path("/opt/app/bin/logo.jpg")), "oem logo");
    EXPECT_EQ(read_file(device_path("/opt/app/bin/gui.rcc")), "saved resources");
}

}  // namespace
}  // namespace modtest
