// The first-run wizard's settings: each stored where the pages that own it read it, the daemon
// told as it must be, and a bad or missing value refused with nothing stored or sent. The
// recording modes of the 64 channels change together even when the writer is killed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/messages/catalog.h"
#include "tests/modules/support/module_test.h"


namespace modtest {
namespace {

using modtest::PrintTo;

// Checks the first-run endpoints /3300 to /3304: each accepted value lands in the database record
// or parameter that another page reads, the daemon gets the message the setting needs, and a
// refused request answers nothing. Tests seed the database with db(), post the request, then read
// records back with stored() or a db dump and read messages with sent_messages(). stored_modes
// folds the mode of every stored record into a set, so a single element means all channels agree;
// the kill test relies on that to detect a mix.
class QuickTest : public ModuleTest {
  protected:
    std::set<int> stored_modes() {
        std::set<int> modes;
        for (const JsonPtr& record : stored("record"))
            modes.insert(int_member(record.get(), "mode"));
        return modes;
    }
};

// A camera body for channel 5 with credentials. Only these members are posted, so the test can
// show which stored members are kept.
const std::string kCamera =
    R"({"id": 5, "enable": 1, "ipAddr": "192.168.1.50", "managePort": 8080, "userName": "root",)"
    R"( "password": "pw"})";

// An empty expectation means the request was refused with no output. These are refused: the switch
// values 2, -1 and 3, a negative or unknown record mode, camera ids 64 and -1, an empty or missing
// address, and a negative port. The last four cases are accepted edges, such as channel 63 with
// port 0.
const RequestCase kRefusals[] = {
    {"SshMissing", "/3300", "{}", ""},
    {"SshTwo", "/3300", R"({"sshEnable": 2})", ""},
    {"SshNotJson", "/3300", "sshEnable=1", ""},
    {"AutoLoginMissing", "/3301", "{}", ""},
    {"AutoLoginNegative", "/3301", R"({"autoLoginEnable": -1})", ""},
    {"RecordModeMissing", "/3302", "{}", ""},
    {"RecordModeNegative", "/3302", R"({"recordMode": -7})", ""},
    {"RecordModeUnknown", "/3302", R"({"recordMode": 99})", ""},
    {"RecordModeNotJson", "/3302", "recordMode=2", ""},
    {"WizardThree", "/3303", R"({"wizardEnable": 3})", ""},
    {"CameraChannel64", "/3304",
     R"({"id": 64, "enable": 1, "ipAddr": "10.0.0.1", "managePort": 80})", ""},
    {"CameraChannelNegative", "/3304",
     R"({"id": -1, "enable": 1, "ipAddr": "10.0.0.1", "managePort": 80})", ""},
    {"CameraEnableTwo", "/3304",
     R"({"id": 1, "enable": 2, "ipAddr": "10.0.0.1", "managePort": 80})", ""},
    {"CameraEmptyAddress", "/3304", R"({"id": 1, "enable": 1, "ipAddr": "", "managePort": 80})",
     ""},
    {"CameraNoAddress", "/3304", R"({"id": 1, "enable": 1, "managePort": 80})", ""},
    {"CameraPortNegative", "/3304",
     R"({"id": 1, "enable": 1, "ipAddr": "10.0.0.1", "managePort": -1})", ""},
    {"CameraNotJson", "/3304", "id=1", ""},
    {"SshOn", "/3300", R"({"sshEnable": 1})", text_answer("OK")},
    {"AutoLoginOn", "/3301", R"({"autoLoginEnable": 1})", text_answer("OK")},
    {"WizardOff", "/3303", R"({"wizardEnable": 0})", text_answer("OK")},
    {"CameraOnAnyChannel", "/3304",
     R"({"id": 63, "enable": 0, "ipAddr": "10.0.0.1", "managePort": 0})", text_answer("OK")},
};
INSTANTIATE_TEST_SUITE_P(Quick, RequestCases, ::testing::ValuesIn(kRefusals), case_name);

// Changing enable_ssh keeps the port record's other members. One 1702 message goes out whose
// 32-byte area holds "more" followed by 28 NUL bytes.
TEST_F(QuickTest, SshChangesOnlyThePortRecordsSwitchAndTellsMore) {
    db(R"(put port 0 {"ssh_port": 2222, "http_port": 8080, "host_name": "mail.example"})"
       "\n");
    EXPECT_EQ(post("/3300", R"({"sshEnable": 1})").out, text_answer("OK"));
    JsonPtr ports = parse_json(db("dump port\n"));
    ASSERT_TRUE(ports);
    EXPECT_EQ(int_member(ports.get(), "enable_ssh"), 1);
    EXPECT_EQ(int_member(ports.get(), "ssh_port"), 2222);
    EXPECT_EQ(int_member(ports.get(), "http_port"), 8080);
    EXPECT_EQ(text_member(ports.get(), "host_name"), "mail.example");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1702}));
    config_changed_msg changed = sent[0].as<config_changed_msg>();
    EXPECT_EQ(std::string(changed.area, sizeof changed.area), "more" + std::string(28, '\0'));

    EXPECT_EQ(post("/3300", R"({"sshEnable": 0})").out, text_answer("OK"));
    EXPECT_EQ(int_member(parse_json(db("dump port\n")).get(), "enable_ssh"), 0);
}

// Auto login and the wizard switch are stored in local_auth_enable and wizard_enable and send no
// message. After the db sets wizard_enable back to 1 and the post sets it to 0 again, /6080 reads
// 0.
TEST_F(QuickTest, SwitchesAreStoredInTheirParameters) {
    EXPECT_EQ(post("/3301", R"({"autoLoginEnable": 1})").out, text_answer("OK"));
    EXPECT_EQ(post("/3303", R"({"wizardEnable": 0})").out, text_answer("OK"));
    EXPECT_EQ(stored_param("local_auth_enable"), "1");
    EXPECT_EQ(stored_param("wizard_enable"), "0");
    EXPECT_TRUE(sent_messages().empty());
    // The general settings page shows the wizard switch that was set here.
    db("set-param wizard_enable 1\n");
    EXPECT_EQ(post("/3303", R"({"wizardEnable": 0})").out, text_answer("OK"));
    EXPECT_EQ(
        int_member(parse_json(get("/6080").out.substr(kJsonHeader.size())).get(), "wizardEnable"),
        0);
}

// One mode post writes all 64 record rows but keeps each row's other members, such as row 7's
// prerecord_duration and audio_enable. It sends one message per channel, in order from 0 to 63.
TEST_F(QuickTest, RecordModeSetsEveryChannelAndTellsEachInOrder) {
    db(R"(put record 7 {"mode": 1, "prerecord_duration": 9, "audio_enable": 1})"
       "\n");
    EXPECT_EQ(post("/3302", R"({"recordMode": 2})").out, text_answer("OK"));
    std::vector<JsonPtr> records = stored("record");
    ASSERT_EQ(records.size(), 64u);
    for (const JsonPtr& record : records) EXPECT_EQ(int_member(record.get(), "mode"), 2);
    EXPECT_EQ(int_member(records[7].get(), "prerecord_duration"), 9);
    EXPECT_EQ(int_member(records[7].get(), "audio_enable"), 1);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(sent.size(), 64u);
    for (int32_t channel = 0; channel < 64; ++channel)
        EXPECT_EQ(sent[channel].as<record_mode_changed_msg>().channel, channel);
    // The recording page shows the mode the wizard set.
    JsonPtr page = parse_json(get("/6042").out.substr(kJsonHeader.size()));
    ASSERT_TRUE(page);
    json_object* shown = json_object_object_get(page.get(), "records");
    ASSERT_GT(json_object_array_length(shown), 0u);
    EXPECT_EQ(int_member(json_object_array_get_idx(shown, 0), "mode"), 2);
}

// Posting the camera overwrites the stored protocol 3 with 0 but keeps ddns and sync_time. It
// sends a single 1201 message for channel 5.
TEST_F(QuickTest, CameraIsStoredAsAnOnvifCameraAndAnnounced) {
    db(R"(put camera 5 {"protocol": 3, "ddns": "cam5.example", "sync_time": 1})"
       "\n");
    EXPECT_EQ(post("/3304", kCamera).out, text_answer("OK"));
    JsonPtr camera = parse_json(db("dump camera 5\n"));
    ASSERT_TRUE(camera);
    EXPECT_EQ(int_member(camera.get(), "enable"), 1);
    EXPECT_EQ(text_member(camera.get(), "ip_addr"), "192.168.1.50");
    EXPECT_EQ(int_member(camera.get(), "manage_port"), 8080);
    EXPECT_EQ(int_member(camera.get(), "protocol"), 0);
    EXPECT_EQ(text_member(camera.get(), "user_name"), "root");
    EXPECT_EQ(text_member(camera.get(), "password"), "pw");
    EXPECT_EQ(text_member(camera.get(), "ddns"), "cam5.example");
    EXPECT_EQ(int_member(camera.get(), "sync_time"), 1);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1201}));
    EXPECT_EQ(sent[0].as<camera_added_msg>().channel, 5);
}

// A disabled camera is still stored. Its 100-character address is cut to 63 characters and the
// missing user name is stored as the text "(null)". The daemon gets 1202 for it instead of 1201.
TEST_F(QuickTest, CameraDisabledIsStoredSoAndDeletedForTheDaemon) {
    EXPECT_EQ(post("/3304", R"({"id": 9, "enable": 0, "ipAddr": ")" + std::string(100, '1') +
                                R"(", "managePort": 80})")
                  .out,
              text_answer("OK"));
    JsonPtr camera = parse_json(db("dump camera 9\n"));
    EXPECT_EQ(int_member(camera.get(), "enable"), 0);
    EXPECT_EQ(text_member(camera.get(), "ip_addr"), std::string(63, '1'));
    EXPECT_EQ(text_member(camera.get(), "user_name"), "(null)");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1202}));
    EXPECT_EQ(sent[0].as<camera_deleted_msg>().channel, 9);
}

// A writer killed at any moment leaves the 64 modes all old or all new.
TEST_F(QuickTest, RecordModesOfAllChannelsChangeTogetherWhenTheWriterIsKilled) {
    // The fixed seed repeats the same pauses on every run. Each of the 10 rounds sets every mode
    // to 1, then kills a writer of mode 2 after 0 to 80 ms.
    std::mt19937 random(3302);
    std::uniform_int_distribution<int> pause(0, 80000);
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(post("/3302", R"({"recordMode": 1})").out, text_answer("OK"));
        pid_t writer = nvr::test::start_executable(
            nvr::test::post_json("/3302", R"({"recordMode": 2})"), root());
        ASSERT_GE(writer, 0);
        ::usleep(pause(random));
        ::kill(writer, SIGKILL);
        int status = 0;
        ::waitpid(writer, &status, 0);
        const std::set<int> modes = stored_modes();
        EXPECT_TRUE(modes == std::set<int>{1} || modes == std::set<int>{2})
            << "round " << round << ": " << modes.size() << " modes";
    }
}

}  // namespace
}  // namespace modtest
