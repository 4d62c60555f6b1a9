// Firmware upgrade: the local upgrade and its result codes, the camera upgrade, the online
// upgrade with the progress of its download, and the images in "/dev/shm".
#include <filesystem>
#include <string>
#include <vector>

#include "core/messages/catalog.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

namespace fs = std::filesystem;

// The JSON error answer, used for refused requests and for replies too short to read.
const std::string kJsonErr = json_answer(kJsonError);
// The text error answer. The tests below expect it when the daemon sends no reply at all.
const std::string kTextErr = text_answer("CGI ERROR");

// Requests refused before anything is sent, plus the answers of the two image checks when no image
// is present: "/1011" answers "OK" and "/6082" answers "Error".
const RequestCase kCases[] = {
    {"DownloadOfAnotherType", "/6085", R"({"type": 2, "url": "http://x/y.bin"})", kJsonErr},
    {"DownloadWithoutType", "/6085", R"({"url": "http://x/y.bin"})", kJsonErr},
    {"DownloadWithBadJson", "/6085", "{type", kJsonErr},
    {"DiscardOfAnotherType", "/6086", R"({"type": 3})", kJsonErr},
    {"DiscardWithBadJson", "/6086", "", kJsonErr},
    {"CameraUpgradeWithBadJson", "/6083", "{chnid", kJsonErr},
    {"CameraCheckWithBadJson", "/6089", "[", kJsonErr},
    {"NoRecorderImage", "/1011", "", text_answer("OK")},
    {"NoCameraImage", "/6082", "", text_answer("Error")},
};
INSTANTIATE_TEST_SUITE_P(Upgrade, RequestCases, ::testing::ValuesIn(kCases), case_name);

class Upgrade : public ModuleTest {
  protected:
    // Both images live under the device root's "/dev/shm". The handlers remove them when an
    // upgrade or discard ends.
    std::string recorder_image() const { return device_path("/dev/shm/updateFM.bin"); }
    std::string camera_image() const { return device_path("/dev/shm/updateIPCFM.bin"); }

    // Uploads a file named "fw.bin" with the content "image" to "/1010". `query` carries the reset
    // flag.
    CgiResult upgrade(const std::string& query) {
        return run(upload_request("/1010", "fw.bin", "image", query));
    }
};

// Refused requests answer the JSON error and send nothing.
TEST_F(Upgrade, RefusedRequestsSendNothing) {
    // A download of type 2, a download without a type, a discard of type -1, and broken JSON for
    // camera upgrade and camera check.
    const std::pair<const char*, const char*> refused[] = {
        {"/6085", R"({"type": 2})"}, {"/6085", "{}"}, {"/6086", R"({"type": -1})"},
        {"/6083", "{chnid"},         {"/6089", "["},
    };
    for (const auto& [path, body] : refused) EXPECT_EQ(post(path, body).out, kJsonErr) << path;
    // Checked once after all five requests, so none of them may send any message.
    EXPECT_TRUE(sent_messages().empty());
}

TEST_F(Upgrade, ResetFlagComesFromTheQuery) {
    // "reset" counts only as a whole key: "reset=1" and a bare "reset" give 1, while "reset=0",
    // "noreset", "x" and an empty query give 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"reset=1", 1}, {"reset", 1}, {"reset=0", 0}, {"x", 0}, {"", 0}, {"noreset", 0},
    };
    for (const auto& [query, flag] : cases) {
        standin().clear_messages();
        upgrade(query);
        // Only the 1713 message is taken, so other messages sent by the upgrade do not matter
        // here. No image is written, and the flag is still sent.
        std::vector<DaemonMessage> sent = standin().messages_of_type(1713);
        ASSERT_EQ(sent.size(), 1u) << query;
        EXPECT_EQ(sent[0].as<upgrade_msg>().reset, flag) << query;
    }
}

TEST_F(Upgrade, FlashedImageAnswersOkTwiceAndRestarts) {
    write_file(recorder_image(), "image");
    CgiResult result = upgrade("reset=1");
    // A successful flash writes two "OK" answers back to back.
    EXPECT_EQ(result.out, text_answer("OK") + text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    // The order is log record 203, the 1713 upgrade, log record 200, then 1703.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3485, 1713, 3485, 1703}));
    expect_log_record(sent[0], 203, 900, "admin");
    expect_log_record(sent[2], 200, 900, "admin");
    EXPECT_FALSE(fs::exists(recorder_image())) << "the image goes when the upgrade ends";
}

TEST_F(Upgrade, DaemonCodesAndSilenceAreNoSuccess) {
    // A number in the reply is answered as it is; no reply, or one too short for a number, is
    // answered as "0". None of these counts as success, so neither the second log record nor 1703
    // is sent.
    const std::pair<const char*, std::string> cases[] = {
        {"1713 int=5", "5"},
        {"1713 int=-1", "-1"},
        {"1713 silent", "0"},
        {"1713 zeros=2", "0"},
    };
    for (const auto& [rule, answer] : cases) {
        // Written again on every pass because each attempt removes the image, even when it fails.
        write_file(recorder_image(), "image");
        set_standin_rules(rule);
        standin().clear_messages();
        EXPECT_EQ(upgrade("").out, text_answer(answer)) << rule;
        EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3485, 1713})) << rule;
        EXPECT_FALSE(fs::exists(recorder_image())) << rule;
    }
}

TEST_F(Upgrade, WithoutImageTheDaemonRefuses) {
    // With no image uploaded, the daemon's default reply "2" is what comes back.
    EXPECT_EQ(upgrade("").out, text_answer("2"));
}

TEST_F(Upgrade, OnlineInstall) {
    write_file(recorder_image(), "image");
    // "/6088" sends 1721 first, then runs the same flash sequence as "/1010", without reset and
    // with an empty log user.
    EXPECT_EQ(get("/6088").out, json_answer(R"({ "res": 0 })"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1721, 3485, 1713, 3485, 1703}));
    EXPECT_EQ(sent[2].as<upgrade_msg>().reset, 0);
    expect_log_record(sent[3], 200, 900, "");

    // The first install already removed the image, so these failures run without one. A code of 7
    // comes back as "res", and no reply gives the JSON error. Either way no second log record or
    // 1703 follows.
    const std::pair<const char*, std::string> failures[] = {
        {"1713 int=7", json_answer(R"({ "res": 7 })")},
        {"1713 silent", kJsonErr},
    };
    for (const auto& [rule, answer] : failures) {
        set_standin_rules(rule);
        standin().clear_messages();
        EXPECT_EQ(get("/6088").out, answer) << rule;
        EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1721, 3485, 1713})) << rule;
    }
}

TEST_F(Upgrade, CameraCheckSelectsTheChannelsOfTheText) {
    // Character i set to '1' sets bit i, and reading stops at the first character that is neither
    // '0' nor '1'. So "1101" gives bits 0, 1 and 3, which is 0xB, and "10x1" keeps only bit 0.
    // Seventy '1's set all 64 bits, and a '1' in position 63 sets the top bit.
    const std::pair<std::string, uint64_t> cases[] = {
        {"1101", 0xB},
        {"10x1", 0x1},
        {std::string(70, '1'), ~uint64_t{0}},
        {std::string(63, '0') + "1", uint64_t{1} << 63},
    };
    for (const auto& [channels, mask] : cases) {
        standin().clear_messages();
        CgiResult result = post("/6089", R"({"ch": ")" + channels + R"("})");
        std::vector<DaemonMessage> sent = sent_messages();
        ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3365})) << channels;
        EXPECT_EQ(sent[0].as<camera_online_check_msg>().mask, mask) << channels;
        JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
        json_object* check = json_object_object_get(answer.get(), "check");
        // The answer always lists 64 channels. Only the first entry's keys and state are checked;
        // its state follows bit 0 of the mask.
        ASSERT_EQ(json_object_array_length(check), 64u);
        json_object* first = json_object_array_get_idx(check, 0);
        EXPECT_EQ(keys_of(first), (std::vector<std::string>{"state", "fileSize", "softversion",
                                                            "url", "description"}));
        EXPECT_EQ(int_member(first, "state"), (mask & 1) ? 1 : 0);
    }
}

TEST_F(Upgrade, ShortCameraCheckReplyAnswersOneError) {
    // A zero-filled reply of this length gets the JSON error once, and no reply at all gets the
    // text error.
    set_standin_rules("3365 zeros=328");
    EXPECT_EQ(post("/6089", R"({"ch": "1"})").out, kJsonErr);
    set_standin_rules("3365 silent");
    EXPECT_EQ(post("/6089", R"({"ch": "1"})").out, kTextErr);
}

// A download started online moves on with every check until the image is there; discarding it
// removes it.
TEST_F(Upgrade, OnlineDownloadProgressMovesUntilTheImageIsThere) {
    // A type 0 download sends 1721, then 1716 with the address and the recorder image path as the
    // daemon sees it, without the device root.
    EXPECT_EQ(post("/6085", R"({"type": 0, "url": "http://upgrade.invalid/nvr.bin"})").out,
              json_answer(R"({ "res": 0 })"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1721, 1716}));
    online_download_msg download = sent[1].as<online_download_msg>();
    EXPECT_STREQ(download.url, "http://upgrade.invalid/nvr.bin");
    EXPECT_STREQ(download.target, "/dev/shm/updateFM.bin");

    // Each "/6087" check moves the download on by 16384 bytes with state 2. The fourth check
    // reaches 65536 bytes with state 3, and only then does the image exist.
    const std::pair<int, int> progress[] = {{2, 16384}, {2, 32768}, {2, 49152}, {3, 65536}};
    for (const auto& [state, bytes] : progress) {
        EXPECT_FALSE(fs::exists(recorder_image()));
        JsonPtr version = parse_json(get("/6087").out.substr(kJsonHeader.size()));
        EXPECT_EQ(int_member(version.get(), "state"), state);
        EXPECT_EQ(int_member(version.get(), "fileSize"), bytes);
    }
    EXPECT_EQ(fs::file_size(recorder_image()), 65536u);
    // While a recorder image is present, "/1011" answers "Error".
    EXPECT_EQ(get("/1011").out, text_answer("Error"));
    standin().clear_messages();
    // Discarding a type 0 download only removes the file, with no message. A second discard with
    // nothing to remove still answers res 0.
    EXPECT_EQ(post("/6086", R"({"type": 0})").out, json_answer(R"({ "res": 0 })"));
    EXPECT_TRUE(sent_messages().empty());
    EXPECT_FALSE(fs::exists(recorder_image()));
    EXPECT_EQ(get("/1011").out, text_answer("OK"));
    EXPECT_EQ(post("/6086", R"({"type": 0})").out, json_answer(R"({ "res": 0 })"));
}

TEST_F(Upgrade, CameraDownloadCutsTheAddressAndTargetsTheCameraImage) {
    // A 200-character address reaches the 1716 message cut to its first 127 characters.
    std::string url(200, 'u');
    EXPECT_EQ(post("/6085", R"({"type": 1, "url": ")" + url + R"("})").out,
              json_answer(R"({ "res": 0 })"));
    online_download_msg download = standin().messages_of_type(1716)[0].as<online_download_msg>();
    EXPECT_EQ(std::string(download.url), std::string(127, 'u'));
    EXPECT_STREQ(download.target, "/dev/shm/updateIPCFM.bin");
    // No reply to 1716 turns the answer into the text error.
    set_standin_rules("1716 silent");
    EXPECT_EQ(post("/6085", R"({"type": 1, "url": "x"})").out, kTextErr);
}

TEST_F(Upgrade, CameraDiscardAsksTheDaemon) {
    // A type 1 discard asks the daemon with 1717 and removes the camera image. With no reply, the
    // answer is the text error.
    write_file(camera_image(), "image");
    EXPECT_EQ(post("/6086", R"({"type": 1})").out, json_answer(R"({ "res": 0 })"));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1717}));
    EXPECT_FALSE(fs::exists(camera_image()));
    set_standin_rules("1717 silent");
    EXPECT_EQ(post("/6086", R"({"type": 1})").out, kTextErr);
}

TEST_F(Upgrade, CameraUpgrade) {
    write_file(camera_image(), "image");
    // The upload is answered "OK" only because a camera image is already present.
    EXPECT_EQ(run(upload_request("/6082", "ipc.bin", "x")).out, text_answer("OK"));
    EXPECT_EQ(post("/6083", R"({"chnid": 5, "reset": 1})").out,
              json_answer(R"({ "chnid": 5, "status": 0 })"));
    camera_upgrade_msg sent = standin().messages_of_type(3350)[0].as<camera_upgrade_msg>();
    EXPECT_EQ(sent.chnid, 5);
    EXPECT_EQ(sent.reset, 1);
    // The image field is 256 bytes: the 24-character path followed by 232 NULs.
    EXPECT_EQ(std::string(sent.image, sizeof sent.image),
              "/dev/shm/updateIPCFM.bin" + std::string(256 - 24, '\0'));
    EXPECT_FALSE(fs::exists(camera_image())) << "the image goes when the upgrade ends";

    standin().clear_messages();
    // With no members and no image left, the answer is channel 0 and status 2. The sent message
    // carries 0 for both channel and reset.
    EXPECT_EQ(post("/6083", "{}").out, json_answer(R"({ "chnid": 0, "status": 2 })"));
    camera_upgrade_msg absent = standin().messages_of_type(3350)[0].as<camera_upgrade_msg>();
    EXPECT_EQ(absent.chnid, 0);
    EXPECT_EQ(absent.reset, 0);

    // A reply holding just one number answers the JSON error, and no reply answers the text error.
    set_standin_rules("3350 int=5");
    EXPECT_EQ(post("/6083", "{}").out, kJsonErr) << "a reply of 4 bytes answers one error";
    set_standin_rules("3350 silent");
    EXPECT_EQ(post("/6083", "{}").out, kTextErr);
}

TEST_F(Upgrade, CameraStopRemovesTheImage) {
    write_file(camera_image(), "image");
    // "/6084" sends 3351 and removes the camera image.
    EXPECT_EQ(get("/6084").out, text_answer("OK"));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3351}));
    EXPECT_FALSE(fs::exists(camera_image()));
}

TEST_F(Upgrade, PreparationAnswersResZero) {
    // The preparation only sends 1721 and always answers res 0 here.
    EXPECT_EQ(get("/1034").out, json_answer(R"({ "res": 0 })"));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1721}));
}

}  // namespace
}  // namespace modtest
