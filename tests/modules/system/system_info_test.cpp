// System information and general settings: "/1009" "/1020" device facts, "/1012" host name and
// device id, "/6080" "/6081" general settings, "/1016" "/1017" retention, "/1032" "/1033"
// automatic reboot, "/1030" "/1031" UPnP, "/1001" languages, "/1014" the user-event record.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/messages/network_messages.h"
#include "core/messages/system_messages.h"
#include "modules/system/system_info_fields.h"
#include "tests/modules/support/module_test.h"

using namespace nvr::system;

namespace modtest {
namespace {

using modtest::PrintTo;

// Builds a "/6081" body holding every general setting. `members` is pasted just before the closing
// brace, so it must start with a comma. The refusal cases rely on a repeated key replacing the
// earlier one: `general_request(R"(, "audioVolume": 55)")` is refused even though the base body's
// 50 is accepted.
std::string general_request(const std::string& members) {
    return R"({"mainResolution": 3, "subResolution": 2, "hostname": "recorder",)"
           R"( "audioOutputOn": 1, "audioVolume": 50, "hdmiAudioOn": 1, "deviceId": 7,)"
           R"( "displayMode": 1, "subEnable": 0, "wizardEnable": 1, "audioStereo": 1,)"
           R"( "hdmihotplug": 1, "streamInfo": 1)" +
           members + "}";
}

// Builds a "/1001" body with `entries` languages. Only the first has "isDefault": true. `extra`
// goes after the array and must start with a comma. For example, `language_list(2)` gives
// `{"defaultLan": "en-US", "list": [{"value": "l0", "name": "Language 0", "isDefault": true},
// {"value": "l1", "name": "Language 1", "isDefault": false}]}`.
std::string language_list(int entries, const std::string& extra = "") {
    std::string list = R"({"defaultLan": "en-US", "list": [)";
    for (int i = 0; i < entries; ++i) {
        // The separator is added only before the second and later entries, so zero entries gives
        // `"list": []`.
        list += std::string(i ? ", " : "") + R"({"value": "l)" + std::to_string(i) +
                R"(", "name": "Language )" + std::to_string(i) + R"(", "isDefault": )" +
                (i == 0 ? "true" : "false") + "}";
    }
    return list + "]" + extra + "}";
}

class SystemInfoTest : public ModuleTest {
  protected:
    // Reads the whole file under the device root in binary mode, so a file written by a handler
    // can be compared byte for byte with the body that was sent.
    std::string read_file(const std::string& fixed) {
        std::ifstream file(device_path(fixed), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // `mkdir` makes one level at a time, so the path grows part by part ("/opt", "/opt/app", …
    // "/opt/app/www/webfile/json"). Errors such as an existing folder are ignored.
    // LanguageListThatCannotBeWrittenFails leaves this out on purpose.
    void make_language_folder() {
        std::string path;
        for (const char* part : {"/opt", "/app", "/www", "/webfile", "/json"}) {
            path += part;
            mkdir(device_path(path).c_str(), 0755);
        }
    }
};

// ---- Uptime ------------------------------------------------------------------------------------

struct UptimeCase {
    // Becomes the test name through the instantiation's name generator, so it must be a unique
    // identifier.
    const char* name;
    // Text as the `uptime` command prints it.
    std::string output;
    // The part that `uptime_summary` is expected to keep.
    std::string summary;
};

class Uptime : public ::testing::TestWithParam<UptimeCase> {};

// From the cases, a plural "users" cuts the text back before its comma and count, so ",  2 users"
// goes. Otherwise the text is cut before the spaces ahead of "load". A match at the very start, as
// in "users" or "l", leaves the text whole, and empty text stays empty.
TEST_P(Uptime, IsCutBeforeTheUsersOrTheLoad) {
    EXPECT_EQ(uptime_summary(GetParam().output), GetParam().summary);
}

// Each case is named by its `name` field, so a failure report shows which uptime text broke.
INSTANTIATE_TEST_SUITE_P(
    Cases, Uptime,
    ::testing::Values(UptimeCase{"TwoUsers",
                                 " 10:00:00 up 22 min,  2 users,  load average: 0.00, 0.01",
                                 " 10:00:00 up 22 min"},
                      UptimeCase{"OneUser", " 10:00:00 up 22 min,  1 user,  load average: 0.00",
                                 " 10:00:00 up 22 min,  1 user,"},
                      UptimeCase{"NoUser", " 10:00:00 up 22 min,  0 user,  load average: 0.00",
                                 " 10:00:00 up 22 min,  0 user,"},
                      UptimeCase{"NoL", " 10:00:00 up 22 min", " 10:00:00 up 22 min"},
                      UptimeCase{"UsersFirst", "users", "users"}, UptimeCase{"LFirst", "l", "l"},
                      UptimeCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<UptimeCase>& info) { return std::string(info.param.name); });

// ---- System information ----------------------------------------------------------------------

TEST_F(SystemInfoTest, InformationAnswersEveryKeyInOrder) {
    // Sets up a fake `uptime` under the device's "/bin". The request's PATH below holds only that
    // folder, so the handler finds this script in place of the system command.
    mkdir(device_path("/bin").c_str(), 0755);
    std::string fake = device_path("/bin/uptime");
    // The temporary stream closes at the end of the statement, so the script is flushed before
    // `chmod` makes it executable. The shebang uses an absolute path and `echo` is a shell
    // builtin, so both still work with the narrowed PATH.
    std::ofstream(fake) << "#!/bin/sh\necho ' 10:00:00 up 22 min,  2 users,  load average: 0.00'\n";
    chmod(fake.c_str(), 0755);
    // These two parameters come back as "company": "Acme" and "streamInfo": 1 in the answer.
    db("set-param company Acme\nset-param stream_information 1\n");
    CgiRequest request = nvr::test::get_request("/1009");
    // Replaces PATH for the child process only, so the handler's lookup of `uptime` lands on the
    // fake script.
    request.extra_env = {{"PATH", device_path("/bin")}};
    CgiResult result = run(request);
    // The answer is compared as exact text, so key order, spacing and every value are checked.
    // "uptime" shows the fake output already cut before ",  2 users".
    EXPECT_EQ(
        result.out,
        json_answer(R"({ "hostName": "", "deviceName": "NVR-6432", "deviceId": 255,)"
                    R"( "product": "NVR-6432", "hwver": "V1.0", "software": "7x.7.0.9",)"
                    R"( "oemversion": 0, "sn": "N2412000001", "prefix": "N24",)"
                    R"( "pluginVersion": "1.0", "mpluginVersion": "1.0",)"
                    R"( "macAddress": "02:00:5E:10:00:01", "qvddns": 0,)"
                    R"( "uptime": " 10:00:00 up 22 min", "sncode": "N2412000001",)"
                    R"( "resource": { "displayNum": 1, "maxAudioOut": 1, "maxNetworkLan": 1,)"
                    R"( "maxSensor": 16, "maxAlarm": 4, "maxCameras": 32, "masRs485": 1 },)"
                    R"( "qvfsDbup": 0, "transProtocol": 0, "streamInfo": 1, "oemonlineupdate": 0,)"
                    R"( "company": "Acme", "isSupportTalk": 0 })"));
    // Only one daemon message, of type 3400, is allowed.
    EXPECT_EQ(types_of(daemon_messages()), std::vector<int32_t>{3400});
}

// No text in the filled record ends in a NUL, so each member must be read no further than its own
// field.
TEST_F(SystemInfoTest, InformationTextsStayWithinTheirFields) {
    device_record device{};
    std::memset(&device, 'x', sizeof device);  // no NUL anywhere
    // Only `device_id` is given a number other than the 'x' bytes.
    device.device_id = 9;
    // Makes the daemon reply to type 3400 with these exact bytes.
    set_standin_rules("3400 payload=" + hex_payload(device) + "\n");
    CgiResult result = get("/1020");
    // The JSON header is stripped before parsing. The ASSERT stops the test before a null answer
    // could reach `text_member`.
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer) << result.out;
    // The expected lengths are the field widths the answer is bounded by: 65 for "sn", 16 for
    // "prefix", 32 for the name and hardware version, and 44 for the MAC text.
    EXPECT_EQ(text_member(answer.get(), "sn"), std::string(65, 'x'));
    EXPECT_EQ(text_member(answer.get(), "prefix"), std::string(16, 'x'));
    EXPECT_EQ(text_member(answer.get(), "deviceName"), std::string(32, 'x'));
    EXPECT_EQ(text_member(answer.get(), "hwver"), std::string(32, 'x'));
    EXPECT_EQ(text_member(answer.get(), "macAddress"), std::string(44, 'x'));
}

TEST_F(SystemInfoTest, InformationWithoutAWholeRecordIsTheJsonError) {
    // Both a zero-filled reply of this length and no reply at all must give the JSON error rather
    // than a partial answer.
    set_standin_rules("3400 zeros=591\n");
    EXPECT_EQ(get("/1009").out, json_answer(kJsonError));
    set_standin_rules("3400 silent\n");
    EXPECT_EQ(get("/1009").out, json_answer(kJsonError));
}

// ---- Host name and device id --------------------------------------------------------------------

TEST_F(SystemInfoTest, HostNameAndIdAreStoredAndAnnounced) {
    std::string name(200, 'h');
    EXPECT_EQ(post("/1012", R"({"hostName": ")" + name + R"(", "deviceId": 12})").out,
              text_answer("OK"));
    std::vector<DaemonMessage> sent = daemon_messages();
    // The device id message (1705) goes before 1702, and nothing else is sent.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1705, 1702}));
    EXPECT_EQ(sent[0].as<device_id_msg>().device_id, 12);
    // The 1702 payload is 32 bytes: the literal word "hostname" padded with NULs, not the name
    // that was posted.
    EXPECT_EQ(std::string(sent[1].payload.begin(), sent[1].payload.end()),
              "hostname" + std::string(24, '\0'));
    // The id is also stored as the text "12" under "deviceid".
    EXPECT_EQ(stored_param("deviceid"), "12");
    // Reads the values back through "/6080" to show that "/1012" and the general settings share
    // the same host name and id.
    JsonPtr general = parse_json(get("/6080").out.substr(kJsonHeader.size()));
    EXPECT_EQ(text_member(general.get(), "hostname"), std::string(127, 'h'));
    EXPECT_EQ(int_member(general.get(), "deviceId"), 12);
}

// ---- General settings ---------------------------------------------------------------------------

TEST_F(SystemInfoTest, GeneralSettingsAreStoredToldLoggedThenAnswered) {
    // The `userName` query names the user recorded in the log message at the end.
    CgiResult result = post("/6081", general_request(""), "userName=operator");
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    // Seven messages are expected in this order: device id, 1702, one 1001 for each output (main
    // first), 1015, 1002 for audio, and the 3485 log record.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1705, 1702, 1001, 1001, 1015, 1002, 3485}));
    EXPECT_EQ(sent[0].as<device_id_msg>().device_id, 7);
    // The main output is output 0 and the second is output 1. Each carries the resolution posted
    // for it: 3 and 2.
    output_resolution_msg main = sent[2].as<output_resolution_msg>();
    output_resolution_msg second = sent[3].as<output_resolution_msg>();
    EXPECT_EQ(main.output, 0);
    EXPECT_EQ(main.resolution, 3);
    EXPECT_EQ(second.output, 1);
    EXPECT_EQ(second.resolution, 2);
    // Index 5 is the 1002 message. It carries all three audio values from the request.
    audio_output_msg audio = sent[5].as<audio_output_msg>();
    EXPECT_EQ(audio.hdmi_audio_on, 1);
    EXPECT_EQ(audio.audio_output_on, 1);
    EXPECT_EQ(audio.audio_volume, 50);
    expect_log_record(sent[6], 204, 913, "operator");

    // The answer also holds members the request never set, such as "homologous": 1, "curControl":
    // 0 and both "hide" flags. Exact text comparison fixes their values and the key order.
    EXPECT_EQ(get("/6080").out,
              json_answer(R"({ "displayMode": 1, "hdmihotplug": 1, "mainResolution": 3,)"
                          R"( "hdmiAudioOn": 1, "homologous": 1, "curControl": 0, "subEnable": 0,)"
                          R"( "subResolution": 2, "audioOutputOn": 1, "audioVolume": 50,)"
                          R"( "deviceId": 7, "hostname": "recorder", "wizardEnable": 1,)"
                          R"( "hideTaskBar": 0, "hideToolBar": 0 })"));
    // The posted "streamInfo" is stored as the parameter "stream_information".
    EXPECT_EQ(stored_param("stream_information"), "1");

    // The same resolutions again: no resolution messages.
    standin().clear_messages();
    // The resolutions now match what is stored, so both 1001 messages and the 1015 message drop
    // out. Only the id, 1702, audio and log messages remain.
    post("/6081", general_request(""));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1705, 1702, 1002, 3485}));
}

TEST_F(SystemInfoTest, GeneralSettingsAnswerSubWhileTheSecondOutputControls) {
    // With `cur_control` 1 stored for the display, turning on the second output gets the answer
    // "SUB". No 1023 or resolution message is sent, but the audio volume is still stored.
    db("put display 0 {\"cur_control\": 1, \"main_resolution\": 3, \"sub_resolution\": 2}\n");
    EXPECT_EQ(post("/6081", general_request(R"(, "subEnable": 1)")).out, text_answer("SUB"));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1705, 1702, 1002, 3485}));
    JsonPtr stored = parse_json(db("dump display\n"));
    EXPECT_EQ(int_member(stored.get(), "audio_volume"), 50);
}

TEST_F(SystemInfoTest, GeneralSettingsSwitchTheSecondOutput) {
    db("put display 0 {\"main_resolution\": 3, \"sub_resolution\": 2}\n");
    post("/6081", general_request(R"(, "subEnable": 1)"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1023, 1705, 1702, 1002, 3485}));
    EXPECT_EQ(sent[0].as<sub_output_msg>().enable, 1);
    // The stand-in keeps the switch, as the daemon does.
    JsonPtr general = parse_json(get("/6080").out.substr(kJsonHeader.size()));
    EXPECT_EQ(int_member(general.get(), "subEnable"), 1);
}

TEST_F(SystemInfoTest, GeneralSettingsRestartWhenTheOutputsSharingChanges) {
    db("put display 0 {\"main_resolution\": 3, \"sub_resolution\": 2}\n");
    EXPECT_EQ(post("/6081", general_request(R"(, "homologous": 0, "isHomologousChanged": 1,)"
                                            R"( "subEnable": 0)"))
                  .out,
              text_answer("OK"));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1705, 1702, 1002, 3485, 1703}));
    // Both parameters are stored, and the display record ends with `sub_enable` 1 even though the
    // request posted "subEnable": 0.
    EXPECT_EQ(stored_param("homologous"), "0");
    EXPECT_EQ(stored_param("quick_screen"), "1");
    JsonPtr stored = parse_json(db("dump display\n"));
    EXPECT_EQ(int_member(stored.get(), "sub_enable"), 1);
}

// ---- Refusals -----------------------------------------------------------------------------------

const RequestCase kRefusals[] = {
    {"SystemBadJson", "/1012", "{", ""},
    {"SystemEmptyName", "/1012", R"({"hostName": "", "deviceId": 3})", ""},
    {"SystemIdZero", "/1012", R"({"hostName": "a", "deviceId": 0})", ""},
    {"SystemId256", "/1012", R"({"hostName": "a", "deviceId": 256})", ""},
    {"GeneralBadJson", "/6081", "[", ""},
    {"GeneralVolume55", "/6081", general_request(R"(, "audioVolume": 55)"), ""},
    {"GeneralVolume110", "/6081", general_request(R"(, "audioVolume": 110)"), ""},
    {"GeneralVolumeNegative", "/6081", general_request(R"(, "audioVolume": -10)"), ""},
    {"GeneralDevice257", "/6081", general_request(R"(, "deviceId": 257)"), ""},
    {"GeneralNoHostname", "/6081",
     R"({"mainResolution": 3, "subResolution": 2, "audioVolume": 50})", ""},
    {"GeneralSubEnable2", "/6081", general_request(R"(, "subEnable": 2)"), ""},
    {"MaintenanceThree", "/1017", R"({"logRetention": 3, "photoRetention": 0})", ""},
    {"MaintenanceFourteen", "/1017", R"({"logRetention": 0, "photoRetention": 14})", ""},
    {"MaintenanceNoPhoto", "/1017", R"({"logRetention": 4})", ""},
    {"RebootBadJson", "/1033", "{", ""},
    {"UpnpBadJson", "/1031", "{", ""},
    {"Languages18", "/1001", language_list(18), ""},
    {"LanguagesThirdKey", "/1001", language_list(19, R"(, "x": 1)"), ""},
    {"LanguagesEmptyDefault", "/1001",
     language_list(19).replace(language_list(19).find("en-US"), 5, ""), ""},
    {"LanguagesDefaultAsText", "/1001",
     language_list(19).replace(language_list(19).find("true"), 4, "\"true\""), ""},
    {"LanguagesListNotArray", "/1001", R"({"defaultLan": "en", "list": 19})", ""},
    {"GeneralDeviceZero", "/6081", general_request(R"(, "deviceId": 0)"), text_answer("OK")},
    {"GeneralDevice256", "/6081", general_request(R"(, "deviceId": 256)"), text_answer("OK")},
    {"GeneralVolume100", "/6081", general_request(R"(, "audioVolume": 100)"), text_answer("OK")},
    {"GeneralNoVolume", "/6081", R"({"mainResolution": 3, "subResolution": 2, "hostname": "a"})",
     text_answer("OK")},
    {"MaintenanceMinusOne", "/1017", R"({"logRetention": -1, "photoRetention": 12})",
     text_answer("OK")},
    {"UserEvent", "/1014", "", text_answer("OK")},
};
// Each case posts its body to its path and expects `out` exactly; an empty `out` marks a refusal.
// The accepted cases pin the edges. "/6081" takes a deviceId of 0 or 256, which "/1012" refuses,
// and a volume of 100, while 55 is refused. A body missing its hostname is refused, but one
// missing its volume passes. A logRetention of -1 passes where 3 does not. A list of 19 languages
// passes only without an extra key, with a non-empty default and with a real boolean.
INSTANTIATE_TEST_SUITE_P(SystemInfo, RequestCases, ::testing::ValuesIn(kRefusals), case_name);

// ---- Retention, reboot, UPnP --------------------------------------------------------------------

TEST_F(SystemInfoTest, RetentionIsStoredAndAnnounced) {
    // A photoRetention of -1 is accepted and reads back unchanged through "/1016". One 2102
    // message is sent.
    EXPECT_EQ(post("/1017", R"({"logRetention": 4, "photoRetention": -1})").out, text_answer("OK"));
    EXPECT_EQ(types_of(daemon_messages()), std::vector<int32_t>{2102});
    EXPECT_EQ(get("/1016").out, json_answer(R"({ "logRetention": 4, "photoRetention": -1 })"));
}

TEST_F(SystemInfoTest, RebootIsStoredWithAbsentValuesZero) {
    // Every reboot member is stored non-zero first, to show that the post replaces the whole
    // record.
    db("put autoreboot 0 {\"enable\": 1, \"wday\": 3, \"hour\": 4, \"minutes\": 5, \"seconds\": "
       "6}\n");
    EXPECT_EQ(post("/1033", R"({"enable": 1, "hour": 2})").out, text_answer("OK"));
    EXPECT_EQ(types_of(daemon_messages()), std::vector<int32_t>{1718});
    // The members left out of the post come back as 0 rather than the stored 3, 5 and 6.
    EXPECT_EQ(get("/1032").out,
              json_answer(R"({ "enable": 1, "wday": 0, "hour": 2, "minutes": 0, "seconds": 0 })"));
}

TEST_F(SystemInfoTest, UpnpGoesToTheDaemonWhichStoresIt) {
    // Stores a UPnP record and the ports. Only enable and the HTTP port are posted.
    db("put upnp 0 {\"enable\": 0, \"type\": 1, \"external_http_port\": 8080, \"http_status\": 2,"
       " \"external_rtsp_port\": 554, \"rtsp_status\": 3}\n"
       "put port 0 {\"http_port\": 80, \"rtsp_port\": 5554}\n");
    EXPECT_EQ(post("/1031", R"({"enable": 1, "external_http_port": 8081})").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = daemon_messages();
    ASSERT_EQ(types_of(sent), std::vector<int32_t>{3720});
    upnp_record upnp = sent[0].as<upnp_msg>().upnp;
    EXPECT_EQ(upnp.enable, 1);
    // Members left out of the post are 0 in the sent record (type, external RTSP port). The two
    // status values are kept from the stored record.
    EXPECT_EQ(upnp.type, 0);
    EXPECT_EQ(upnp.external_http_port, 8081);
    EXPECT_EQ(upnp.http_status, 2);
    EXPECT_EQ(upnp.external_rtsp_port, 0);
    EXPECT_EQ(upnp.rtsp_status, 3);
    // The answer shows the record that was sent to the 3720 handler, plus the HTTP and RTSP ports
    // from the port table.
    EXPECT_EQ(get("/1030").out,
              json_answer(R"({ "enable": 1, "type": 0, "external_http_port": 8081,)"
                          R"( "http_status": 2, "external_rtsp_port": 0, "rtsp_status": 3,)"
                          R"( "http_port": 80, "rtsp_port": 5554 })"));
}

// ---- Languages, user event ----------------------------------------------------------------------

TEST_F(SystemInfoTest, LanguageListReplacesTheFileAsSent) {
    // The folder must exist; without it the write fails, as the next test shows.
    make_language_folder();
    std::string list = language_list(19);
    EXPECT_EQ(post("/1001", list).out, text_answer("OK"));
    // The file holds the body exactly as posted.
    EXPECT_EQ(read_file("/opt/app/www/webfile/json/languages.json"), list);
    struct stat info {};
    // A non-zero `stat` result means no backup copy is left next to the file.
    EXPECT_NE(stat(device_path("/opt/app/www/webfile/json/languages_bak.json").c_str(), &info), 0);
}

TEST_F(SystemInfoTest, LanguageListThatCannotBeWrittenFails) {
    // Without the language folder the file cannot be created, and the answer is "FAILED".
    EXPECT_EQ(post("/1001", language_list(19)).out, text_answer("FAILED"));
}

TEST_F(SystemInfoTest, UserEventIsLogged) {
    EXPECT_EQ(request("/1014", "").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = daemon_messages();
    ASSERT_EQ(sent.size(), 1u);
    expect_log_record(sent[0], 202, 900, "admin");
}

}  // namespace
}  // namespace modtest
