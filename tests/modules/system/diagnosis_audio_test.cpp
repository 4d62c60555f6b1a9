// The diagnosis package and its download; the custom alarm sound files.
#include <filesystem>
#include <string>
#include <vector>

#include "core/messages/catalog.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

namespace fs = std::filesystem;

// The JSON error answer that the shared RequestCases test expects for each kCases row.
const std::string kJsonErr = json_answer(kJsonError);
const std::string kFailed = text_answer("Failed");
// The success answer of the sound-file requests that post_as_admin sends.
const std::string kStatusOk = json_answer(R"({ "status": 0 })");
// A RIFF wave file of a few silent samples.
const std::string kWave = std::string(
                              "RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0"
                              "\x40\x1f\0\0\x01\0\x08\0data\x08\0\0\0",
                              44) +
                          std::string(8, '\x80');

// Each row is run by the shared RequestCases test and must answer kJsonErr. Covered here: a delete
// mask with no valid slot bit, an upload name leaving /tmp, an empty or 100-character name, and
// broken JSON.
const RequestCase kCases[] = {
    {"DeleteWithoutSlotBits", "/6323", R"({"idMask": 1024})", kJsonErr},
    {"AddFromAPathLeavingTheFolder", "/6322", R"({"uploadName": "../x", "name": "n"})", kJsonErr},
    {"EditWithEmptyName", "/6324", R"({"id": 0, "name": ""})", kJsonErr},
    {"EditWithLongName", "/6324", R"({"id": 0, "name": ")" + std::string(100, 'n') + R"("})",
     kJsonErr},
    {"PlayWithBadJson", "/6325", "{id", kJsonErr},
};
// Instantiates the shared RequestCases test over these rows, with case_name naming each test.
INSTANTIATE_TEST_SUITE_P(DiagnosisAudio, RequestCases, ::testing::ValuesIn(kCases), case_name);

class DiagnosisAudio : public ModuleTest {
  protected:
    // Maps a file name under /tmp into the test's device tree, where the handlers read and write.
    std::string tmp(const std::string& name) const { return device_path("/tmp/" + name); }
    CgiResult post_as_admin(const std::string& path, const std::string& body) {
        // The cookie names "admin", so the log records sent by these requests carry that name.
        return post(path, body, "userName=admin");
    }
};

TEST_F(DiagnosisAudio, PackageIsMadeDownloadedOnceAndRemoved) {
    CgiResult made = get("/6310");
    // The answer is "OK/" followed by the URL-encoded package path, which is also the query
    // "/6311" expects.
    EXPECT_EQ(made.out, text_answer("OK/%2Ftmp%2Fdiagnosis_1.tar.gz\r\n"));
    std::vector<DaemonMessage> sent = sent_messages();
    // Exactly one message, of type 3528. Its payload is a 64-byte folder field holding "/tmp"
    // followed by zeros.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3528}));
    EXPECT_EQ(sent[0].payload, [] {
        std::vector<uint8_t> folder(64, 0);
        std::copy_n("/tmp", 4, folder.begin());
        return folder;
    }());
    std::string package = file_contents(tmp("diagnosis_1.tar.gz"));
    ASSERT_GT(package.size(), 2u);
    // 1f 8b are the two magic bytes of a gzip stream.
    EXPECT_EQ(package.substr(0, 2), "\x1f\x8b") << "a gzip file";

    CgiResult download = get("/6311", "%2Ftmp%2Fdiagnosis_1.tar.gz");
    // The download answer is the header followed by the package bytes unchanged.
    EXPECT_EQ(download.out,
              "Content-Type:application/octet-stream\r\n"
              "Content-Disposition: attachment; filename= diagnosis_1.tar.gz\r\n\r\n" +
                  package);
    // Serving the package deletes it, so asking a second time is a bad request.
    EXPECT_FALSE(fs::exists(tmp("diagnosis_1.tar.gz")));
    EXPECT_TRUE(is_bad_request_answer(get("/6311", "%2Ftmp%2Fdiagnosis_1.tar.gz").out));
}

TEST_F(DiagnosisAudio, DiagnosisFailures) {
    // While "tmp_diagnostic" exists, "/6310" fails without sending anything to the daemon.
    write_file(tmp("tmp_diagnostic"), "");
    EXPECT_EQ(get("/6310").out, kFailed);
    EXPECT_TRUE(sent_messages().empty()) << "an export is running";
    fs::remove(tmp("tmp_diagnostic"));
    // Each rule changes the daemon's reply to message 3528, by silence or by a different payload
    // or integer. Each one must end in "Failed".
    for (const char* rule : {"3528 silent", "3528 payload=ffffffff00000000782f7900", "3528 int=0",
                             "3528 payload=0000000000000000414243"}) {
        set_standin_rules(rule);
        EXPECT_EQ(get("/6310").out, kFailed) << rule;
    }
}

TEST_F(DiagnosisAudio, DownloadServesNothingButAPackage) {
    // The fixtures are a package-named file outside /tmp, a /tmp file not named like a package,
    // and a package-named symlink in /tmp pointing outside.
    write_file(device_path("/mnt/nand/app/diagnosis_x.tar.gz"), "secret");
    write_file(tmp("other.tar.gz"), "other");
    fs::create_symlink(device_path("/mnt/nand/app/diagnosis_x.tar.gz"), tmp("diagnosis_l.tar.gz"));
    for (const char* query :
         {"%2Fetc%2Fpasswd", "%2Ftmp%2F..%2Fmnt%2Fnand%2Fapp%2Fdiagnosis_x.tar.gz",
          "%2Ftmp%2Fdiagnosis_l.tar.gz", "%2Ftmp%2Fother.tar.gz", "%2Fmnt%2Fnand%2Fapp%2Fqvdb.db",
          ""}) {
        // Each query, including the empty one, gets a bad-request answer.
        EXPECT_TRUE(is_bad_request_answer(get("/6311", query).out)) << query;
    }
    // The refused downloads remove nothing, whereas a served package is deleted.
    EXPECT_TRUE(fs::exists(device_path("/mnt/nand/app/diagnosis_x.tar.gz")));
    EXPECT_TRUE(fs::exists(tmp("other.tar.gz")));
    EXPECT_TRUE(fs::is_symlink(tmp("diagnosis_l.tar.gz")));
}

// Upload a sound, take it into a slot, list, rename, play and delete it.
TEST_F(DiagnosisAudio, SoundFileRoundTrip) {
    // The data field of the upload answer is the name the file is stored under in /tmp, not the
    // name the browser sent.
    CgiResult uploaded = run(upload_request("/6321", "x.wav", kWave));
    EXPECT_EQ(uploaded.out, text_answer("CGI OK status:[0], data:[eC53YXY]"));
    EXPECT_EQ(file_contents(tmp("eC53YXY")), kWave);

    // "/6322" takes the uploaded file into a slot under the given display name.
    EXPECT_EQ(post_as_admin("/6322", R"({"uploadName": "eC53YXY", "name": "Door bell"})").out,
              kStatusOk);
    std::vector<DaemonMessage> sent = sent_messages();
    // The add message (4013) comes first, then the log record (3485).
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{4013, 3485}));
    // The display name goes to the daemon in its encoded form, not as typed.
    EXPECT_STREQ(sent[0].as<audio_file_add_msg>().name, "RG9vciBiZWxs");
    expect_log_record(sent[1], 204, 925, "admin");
    // The uploaded file is removed once it has been taken into a slot.
    EXPECT_FALSE(fs::exists(tmp("eC53YXY")));

    EXPECT_EQ(
        get("/6320").out,
        json_answer(
            R"({ "audioFileList": [ { "id": 0, "enable": 1, "name": "Door bell" } ], "status": 0 })"));
    EXPECT_EQ(post_as_admin("/6324", R"({"id": 0, "name": "Gate"})").out, kStatusOk);
    EXPECT_EQ(post_as_admin("/6325", R"({"id": 0})").out, kStatusOk);
    // An id with no sound answers status -1, not the JSON error.
    EXPECT_EQ(post_as_admin("/6325", R"({"id": 4})").out, json_answer(R"({ "status": -1 })"));
    EXPECT_EQ(
        get("/6320").out,
        json_answer(
            R"({ "audioFileList": [ { "id": 0, "enable": 1, "name": "Gate" } ], "status": 0 })"));
    // Clearing first means only the delete's own messages are checked below.
    standin().clear_messages();
    EXPECT_EQ(post_as_admin("/6323", R"({"idMask": 1})").out, kStatusOk);
    sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{4014, 3485}));
    // idMask 1 selects slot 0, the slot the sound was added to.
    EXPECT_EQ(sent[0].as<audio_file_delete_msg>().id_mask, 1);
    EXPECT_EQ(get("/6320").out, json_answer(R"({ "audioFileList": [ ], "status": 0 })"));
}

TEST_F(DiagnosisAudio, OnlyWaveUploadsAreKept) {
    // A non-wave upload is refused, but its encoded name still comes back in data.
    EXPECT_EQ(run(upload_request("/6321", "a.mp3", "mp3")).out,
              text_answer("CGI ERROR status:[-1], data:[YS5tcDM]"));
    // The shell-like tail stays part of the encoded file name. No "marker" file appears in /tmp or
    // in the working directory.
    EXPECT_EQ(run(upload_request("/6321", "b.wav;touch marker", kWave)).out,
              text_answer("CGI OK status:[0], data:[Yi53YXY7dG91Y2ggbWFya2Vy]"));
    EXPECT_TRUE(fs::exists(tmp("Yi53YXY7dG91Y2ggbWFya2Vy")));
    EXPECT_FALSE(fs::exists(tmp("marker")));
    EXPECT_FALSE(fs::exists("marker"));
    // A name whose encoding would not fit 127 characters.
    std::string long_name = std::string(100, 'n') + ".wav";
    EXPECT_EQ(run(upload_request("/6321", long_name, kWave)).out,
              text_answer("CGI ERROR status:[-1], data:[]"));
    // After the three uploads, /tmp holds only the accepted one; the refused uploads left no file
    // behind.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(device_path("/tmp")))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, (std::vector<std::string>{"Yi53YXY7dG91Y2ggbWFya2Vy"}));
}

TEST_F(DiagnosisAudio, SilentOrEmptyDaemonAnswersTheJsonError) {
    // An empty payload to message 4012 answers the JSON error, as a silent daemon does.
    set_standin_rules("4012 payload=");
    EXPECT_EQ(get("/6320").out, kJsonErr);
    // Rules for several message types are separated by newlines.
    set_standin_rules("4012 silent\n4016 silent");
    EXPECT_EQ(get("/6320").out, kJsonErr);
    EXPECT_EQ(post_as_admin("/6325", R"({"id": 0})").out, kJsonErr);
    write_file(tmp("up"), "x");
    set_standin_rules("4013 silent");
    standin().clear_messages();
    // With 4013 unanswered, the add answers the JSON error and no 3485 log record follows.
    EXPECT_EQ(post_as_admin("/6322", R"({"uploadName": "up", "name": "n"})").out, kJsonErr);
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{4013})) << "not logged";
}

}  // namespace
}  // namespace modtest
