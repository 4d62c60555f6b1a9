// Rights held per channel: a user allowed live view, PTZ, playback or download of some channels
// only is refused ("Status: 403", empty body, nothing stored or sent) a request that names
// another channel, wherever the request names it (a member, an array, masks, the query);
// administrators pass. Every id under those rights that has a channel in its field table
// declares where its channels are.
#include "modules/system/channel_rights.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "modules/module_tables.h"
#include "modules/system/access_gate.h"
#include "tests/modules/support/module_test.h"

using namespace nvr::system;

namespace modtest {
namespace {

using modtest::PrintTo;

// The whole expected output of a refused request. Cases compare it with EXPECT_EQ against the
// entire output, so any byte written after the blank line that ends the header makes a Refused
// case fail.
const std::string kForbidden = "Status: 403 Forbidden\r\n\r\n";
// The digest every user in kUsers is stored with, and the one signed_in sends as "md5", so each of
// the three users can sign in.
constexpr char kDigest[] = "5f4dcc3b5aa765d61d8327deb882cf99";

// Slot 0: an administrator. Slot 1: "watcher", with every right held per channel, for channel 0
// only. Slot 2: "mixed", live view of channel 1, playback and download of channel 0.
const std::string kUsers =
    std::string(R"(put user {"id": 0, "enable": 1, "name": "admin", "type": 0, "password": ")") +
    kDigest + "\"}\n" +
    R"(put user {"id": 1, "enable": 1, "name": "watcher", "type": 1, "remote_live_view": 1,)"
    R"( "remote_playback": 1, "remote_retrieve": 1, "remoteliveview": "1000",)"
    R"( "remoteplayback": "1", "password": ")" +
    kDigest + "\"}\n" +
    R"(put user {"id": 2, "enable": 1, "name": "mixed", "type": 2, "remote_live_view": 1,)"
    R"( "remote_playback": 1, "remote_retrieve": 1, "remoteliveview": "01",)"
    R"( "remoteplayback": "1", "password": ")" +
    kDigest + "\"}\n" + "set-param session_check 1\n";

// The base SetUp runs before db(kUsers). That way each test starts from the base state with the
// three users and session_check 1 stored, and signed_in can open a session for any of them.
class ChannelRightsTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        db(kUsers);
    }
    // The cookies of a browser signed in as the user.
    std::string signed_in(const std::string& name) {
        // Signs in through "/1000" with the shared digest. The session id this opens is what the
        // cookie carries.
        CgiResult result =
            post("/1000", R"({"userName": ")" + name + R"(", "md5": ")" + kDigest + R"("})");
        // The answer is the text header followed by JSON. Clamping the offset with std::min
        // matters because std::string::substr throws std::out_of_range when the position exceeds
        // the size; a too-short output instead yields an empty text to parse.
        JsonPtr answer =
            parse_json(result.out.substr(std::min(result.out.size(), kTextHeader.size())));
        std::string id = text_member(answer.get(), "sessionId");
        // A failed sign-in is reported here but a cookie is still returned. The case then goes on
        // and reports its own outcome as well.
        EXPECT_EQ(id.size(), 32u) << name << " did not sign in";
        // The cookie carries the user name and the session id, the two values the session check
        // reads from a browser.
        return "userName=" + name + "; sessionId=" + id;
    }
};

// ---- The table: one request of a user and whether it reaches its handler ----

enum class Verdict { Refused, Passed, BadRequest };

// One row of kCases. The instantiation lambda turns name into the test name, so each name must be
// a distinct identifier made only of letters, digits and underscores, as googletest requires.
struct ChannelCase {
    const char* name;
    const char* user;
    std::string path;
    std::string text;  // the JSON body, or the query of a GET
    // Chooses which of the three checks in AnswerAsTheUsersChannelsAllow the row must pass.
    Verdict verdict;
};

// Live-view bodies name the channel under "id". The only difference between kLiveZero and kLiveOne
// is channel 0 versus 1.
const std::string kLiveZero = R"({"id": 0, "streamType": 0, "streamFrom": 0})";
const std::string kLiveOne = R"({"id": 1, "streamType": 0, "streamFrom": 0})";
// Builds a playback search body naming the channel in "channelId". For example, search(1) gives
// {"channelId": 1, "sid": -1, ...} over one day.
std::string search(int channel) {
    return R"({"channelId": )" + std::to_string(channel) +
           R"(, "sid": -1, "streamType": 0, "time": "2026-12-07 00:00:00",)"
           R"( "endTime": "2026-12-07 23:59:59"})";
}
// A playback start body. As in search, the channel sits in "channelId" and the other members are
// fixed.
std::string start(int channel) {
    return R"({"channelId": )" + std::to_string(channel) +
           R"(, "sid": 3, "playTime": "2026-12-07 10:00:00", "startTime": "2026-12-07 10:00:00",)"
           R"( "endTime": "2026-12-07 11:00:00"})";
}
// The channels argument is pasted in raw as the "chnid" value, so the caller passes JSON array
// text such as "[0, 1]". One channel outside the user's set is enough for a refusal.
std::string jump(const std::string& channels) {
    return R"({"jumpTime": "2026-12-07 10:30:00", "sid": [5, 6], "chnid": )" + channels +
           R"(, "num": 2})";
}
// Builds mask0 to mask7, all 0 except mask<word>, which gets value. Each word covers 32 channels,
// as the MaskWords read case shows. So masks(0, 3) names channels 0 and 1, masks(1, 1) names
// channel 32, and masks(2, 1) names channel 64, which lies beyond the 64 channels.
std::string masks(int word, int value) {
    std::string text = "{";
    // Every member ends with ", ", and the trailing "playTime" member closes the object, so no
    // comma is left dangling.
    for (int i = 0; i < 8; ++i) {
        text +=
            "\"mask" + std::to_string(i) + "\": " + std::to_string(i == word ? value : 0) + ", ";
    }
    return text + R"("playTime": "2026-12-07 10:00:00"})";
}
// Download bodies name the channel under "id" and use ISO times with a "Z" suffix.
std::string download(int channel) {
    return R"({"id": )" + std::to_string(channel) +
           R"(, "startTime": "2026-12-07T10:00:00Z", "endTime": "2026-12-07T10:05:00Z"})";
}
// PTZ requests name the channel under different members, so the key is a parameter. The more text
// is appended right after the number and must begin with ", ". For example, ptz("chn", 1, R"(,
// "tourid": 0)") gives {"chn": 1, "tourid": 0}.
std::string ptz(const char* key, int channel, const std::string& more) {
    return "{\"" + std::string(key) + "\": " + std::to_string(channel) + more + "}";
}

// Bodies that are plain numbers, such as "1" or "64" for "/3002", are the query of a GET, read as
// the channel. "64" and "-1" lie outside 0..63 and are refused rather than ignored. Text that
// cannot be read at all, such as "chnid=1" or a required member left out, is a bad request, not a
// refusal. For "mixed", live view covers channel 1 only while playback and download cover channel
// 0 only, so the same channel passes one page and is refused on another.
const ChannelCase kCases[] = {
    // Live view.
    {"LiveOfAllowedChannel", "watcher", "/4010", kLiveZero, Verdict::Passed},
    {"LiveOfOtherChannel", "watcher", "/4010", kLiveOne, Verdict::Refused},
    {"StopLiveOfOtherChannel", "watcher", "/4011", kLiveOne, Verdict::Refused},
    {"ImageOfOtherChannel", "watcher", "/3000", R"({"chnid": 1})", Verdict::Refused},
    {"SetImageOfOtherChannel", "watcher", "/3001",
     R"({"id": 1, "brightness": 1, "contrast": 1, "saturation": 1})", Verdict::Refused},
    {"ResetImageOfAllowedChannel", "watcher", "/3002", "0", Verdict::Passed},
    {"ResetImageOfOtherChannel", "watcher", "/3002", "1", Verdict::Refused},
    {"QueryBeyondTheChannels", "watcher", "/3002", "64", Verdict::Refused},
    {"QueryNotANumber", "watcher", "/3002", "chnid=1", Verdict::BadRequest},
    {"LogOfOtherChannel", "watcher", "/4024", "1", Verdict::Refused},
    {"ChannelCheckOfOtherChannel", "watcher", "/4015", "2", Verdict::Refused},
    // PTZ: the live-view set.
    {"PtzMoveOfAllowedChannel", "watcher", "/5000", ptz("channelId", 0, R"(, "action": 1)"),
     Verdict::Passed},
    {"PtzMoveOfOtherChannel", "watcher", "/5000", ptz("channelId", 1, R"(, "action": 1)"),
     Verdict::Refused},
    {"PtzPresetOfOtherChannel", "watcher", "/5001",
     ptz("channelId", 1,
         R"(, "presetId": 1, "action": 1, "panSpeed": 1, "tiltSpeed": 1, "zoomSpeed": 1,)"
         R"( "focusSpeed": 1)"),
     Verdict::Refused},
    {"PtzTourOfOtherChannel", "watcher", "/5002", ptz("chn", 1, R"(, "tourid": 0)"),
     Verdict::Refused},
    {"PtzZoomOfOtherChannel", "watcher", "/5007", ptz("camId", 1, R"(, "Zoom": 1)"),
     Verdict::Refused},
    {"PtzControlOfNegativeChannel", "watcher", "/5009", ptz("chnid", -1, R"(, "ptzCmd": 1)"),
     Verdict::Refused},
    // A member left out reads as channel 0, as the handler reads it.
    {"PtzTourWithoutChannelIsChannelZero", "watcher", "/5002", R"({"tourid": 0})", Verdict::Passed},
    {"PtzTourWithoutChannelForAUserWithoutZero", "mixed", "/5003", R"({"tourid": 0})",
     Verdict::Refused},
    {"RequiredChannelLeftOut", "watcher", "/5000", R"({"action": 1})", Verdict::BadRequest},
    {"NotJson", "watcher", "/5000", "channelId=1", Verdict::BadRequest},
    // Playback.
    {"SearchOfAllowedChannel", "watcher", "/4000", search(0), Verdict::Passed},
    {"SearchOfOtherChannel", "watcher", "/4000", search(1), Verdict::Refused},
    {"StartOfOtherChannel", "watcher", "/4001", start(1), Verdict::Refused},
    {"TranscodingOfOtherChannel", "watcher", "/4025", R"({"ch": 1, "sid": 3})", Verdict::Refused},
    {"JumpOfAllowedChannels", "watcher", "/4009", jump("[0, 0]"), Verdict::Passed},
    {"JumpWithOneChannelOutside", "watcher", "/4009", jump("[0, 1]"), Verdict::Refused},
    {"MasksOfAllowedChannel", "watcher", "/4020", masks(0, 1), Verdict::Passed},
    {"MasksWithOneChannelOutside", "watcher", "/4020", masks(0, 3), Verdict::Refused},
    {"MasksOfChannel32", "watcher", "/4020", masks(1, 1), Verdict::Refused},
    {"MasksBeyondTheChannels", "watcher", "/4020", masks(2, 1), Verdict::Refused},
    // Download.
    {"DownloadOfAllowedChannel", "watcher", "/4013", download(0), Verdict::Passed},
    {"DownloadOfOtherChannel", "watcher", "/4013", download(1), Verdict::Refused},
    // Live view and playback are separate sets.
    {"MixedLiveOfPlaybackChannel", "mixed", "/4010", kLiveZero, Verdict::Refused},
    {"MixedLiveOfLiveChannel", "mixed", "/4010", kLiveOne, Verdict::Passed},
    {"MixedPlaybackOfPlaybackChannel", "mixed", "/4000", search(0), Verdict::Passed},
    {"MixedPlaybackOfLiveChannel", "mixed", "/4000", search(1), Verdict::Refused},
    {"MixedDownloadOfPlaybackChannel", "mixed", "/4013", download(0), Verdict::Passed},
    {"MixedDownloadOfLiveChannel", "mixed", "/4013", download(1), Verdict::Refused},
    {"MixedPtzOfLiveChannel", "mixed", "/5000", ptz("channelId", 1, R"(, "action": 1)"),
     Verdict::Passed},
    // An administrator has every channel.
    {"AdministratorLiveOfAnyChannel", "admin", "/4010", kLiveOne, Verdict::Passed},
    {"AdministratorMasksOfAnyChannel", "admin", "/4020", masks(1, 7), Verdict::Passed},
    {"AdministratorDownloadOfAnyChannel", "admin", "/4013", download(9), Verdict::Passed},
};

// Combines the fixture's signed-in users with googletest's parameter interface, so each kCases row
// runs as its own test.
class ChannelCases : public ChannelRightsTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelCases, AnswerAsTheUsersChannelsAllow) {
    const ChannelCase& c = GetParam();
    // Signing in stores a session and sends messages to the daemon. The next two lines therefore
    // clear the messages and take the database snapshot after it, so only the request under test
    // is measured.
    std::string cookie = signed_in(c.user);
    standin().clear_messages();
    std::string stored_before = database_snapshot();
    CgiResult result = request(c.path, c.text, cookie);
    // Refused and bad requests still end with exit status 0; the outcome shows only in the output.
    EXPECT_EQ(result.exit_status, 0);
    switch (c.verdict) {
        case Verdict::Refused:
            EXPECT_EQ(result.out, kForbidden);
            EXPECT_TRUE(daemon_messages().empty()) << "a refused request told the daemon";
            EXPECT_EQ(database_snapshot(), stored_before) << "a refused request stored something";
            break;
        case Verdict::Passed:
            // rfind with position 0 is a prefix test. npos means the output does not begin with a
            // 4xx status line.
            EXPECT_EQ(result.out.rfind("Status: 4", 0), std::string::npos) << result.out;
            EXPECT_FALSE(result.out.empty());
            // A handler that ran must have sent something to the daemon. An answer with a non-4xx
            // status alone would not prove the request got past the check.
            EXPECT_FALSE(daemon_messages().empty()) << "the handler told the daemon nothing";
            break;
        // Bad requests only need the bad-request answer and a silent daemon; the database is not
        // compared here.
        case Verdict::BadRequest:
            EXPECT_TRUE(is_bad_request_answer(result.out)) << result.out;
            EXPECT_TRUE(daemon_messages().empty());
            break;
    }
}

// The name generator returns each row's name, which becomes the test name after "Cases/".
INSTANTIATE_TEST_SUITE_P(Cases, ChannelCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// The same requests with the check off (the old pages' switch): nothing is refused.
TEST_F(ChannelRightsTest, WithTheCheckOffNoChannelIsRefused) {
    // With session_check 0, a cookie holding only a user name and no session id still reaches the
    // live-view handler. The test only checks that the answer is not kForbidden.
    db("set-param session_check 0\n");
    EXPECT_NE(post("/4010", kLiveOne, "userName=watcher").out, kForbidden);
}

// ---- Reading the channels of each form ----

struct ReadCase {
    const char* name;
    // Where request_channels looks for the channels, and in which form.
    ChannelPlace place;
    std::string text;
    // When readable is false, the other members are not checked.
    NamedChannels expected;
};

// The struct that kFormFields maps. selection holds 64 digits plus the terminating zero, which is
// why a 65-digit text loses its last digit in SelectionCutToItsField.
struct form_request {
    int32_t channel;
    char selection[65];
    uint64_t mask;
};
// The field table handed to request_channels. "chnid" is required and limited to 0..63,
// "channelMask" is the digit text, and "chnMask" is an unsigned 64-bit mask.
constexpr std::array kFormFields{
    JSON_INT_FIELD(form_request, channel, "chnid").required_in(0, 63),
    JSON_TEXT_FIELD(form_request, selection, "channelMask"),
    JSON_U64_FIELD(form_request, mask, "chnMask"),
};

// Expected result for readable text: the mask of named channels, plus beyond when some named
// channel lies outside 0..63.
NamedChannels channels(uint64_t mask, bool beyond = false) {
    return {.readable = true, .channels = mask, .beyond = beyond};
}
// Expected result for text that cannot be read.
constexpr NamedChannels kUnreadable{.readable = false};

// Worked readings. Selection "0110" sets digit i for channel i, giving 0b110. "chnid": 64 sets no
// bit but marks beyond. 9223372036854775809 is 2^63 + 1, so bits 63 and 0. The array [3, 4] gives
// 0b11000, and [3, -1] keeps bit 3 and marks beyond. "m1": -2147483648 is bit 31 of word 1, which
// is channel 63. With 3 words, "m2" covers channels 64 to 95, which are beyond. A query reads its
// leading number and stops at "&".
const ReadCase kReadCases[] = {
    {"Field", {ChannelForm::Field, "chnid"}, R"({"chnid": 5})", channels(1u << 5)},
    {"FieldAsDigits", {ChannelForm::Field, "chnid"}, R"({"chnid": "7"})", channels(1u << 7)},
    {"RequiredFieldAbsent", {ChannelForm::Field, "chnid"}, R"({"x": 1})", kUnreadable},
    {"FieldBeyond", {ChannelForm::Field, "chnid"}, R"({"chnid": 64})", channels(0, true)},
    {"NotAnObject", {ChannelForm::Field, "chnid"}, "[1, 2]", kUnreadable},
    {"NotJson", {ChannelForm::Field, "chnid"}, "chnid=5", kUnreadable},
    {"Selection",
     {ChannelForm::Selection, "channelMask"},
     R"({"channelMask": "0110"})",
     channels(0b110)},
    {"SelectionAbsent", {ChannelForm::Selection, "channelMask"}, "{}", channels(0)},
    {"SelectionOf64",
     {ChannelForm::Selection, "channelMask"},
     R"({"channelMask": ")" + std::string(63, '0') + "1\"}",
     channels(uint64_t{1} << 63)},
    {"SelectionCutToItsField",
     {ChannelForm::Selection, "channelMask"},
     R"({"channelMask": ")" + std::string(64, '0') + "1\"}",
     channels(0)},
    {"Mask",
     {ChannelForm::Mask, "chnMask"},
     R"({"chnMask": 9223372036854775809})",
     channels((uint64_t{1} << 63) | 1)},
    {"Array", {ChannelForm::Array, "list"}, R"({"list": [3, 4]})", channels(0b11000)},
    {"ArrayNotAnArray", {ChannelForm::Array, "list"}, R"({"list": 3})", channels(0)},
    {"ArrayWithNegative",
     {ChannelForm::Array, "list"},
     R"({"list": [3, -1]})",
     channels(0b1000, true)},
    {"MaskWords",
     {ChannelForm::MaskWords, "m", 3},
     R"({"m0": 1, "m1": -2147483648})",
     channels((uint64_t{1} << 63) | 1)},
    {"MaskWordsBeyond", {ChannelForm::MaskWords, "m", 3}, R"({"m2": 1})", channels(0, true)},
    {"Query", {ChannelForm::Query}, "12", channels(1u << 12)},
    {"QueryWithMore", {ChannelForm::Query}, "12&x=1", channels(1u << 12)},
    {"QueryNegative", {ChannelForm::Query}, "-3", channels(0, true)},
    {"QueryNotANumber", {ChannelForm::Query}, "x", kUnreadable},
};

// No fixture and no CGI run: these cases call request_channels directly on a RequestInfo built in
// the test.
class ReadChannels : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadChannels, AsTheHandlerReadsThem) {
    // The info is value-initialised, then given an id, a right held per channel, kFormFields and
    // the case's place.
    RequestInfo info{};
    info.id = "/test";
    info.access = Access::LiveView;
    info.fields = kFormFields;
    info.channels = GetParam().place;
    NamedChannels named = request_channels(info, GetParam().text.c_str());
    const NamedChannels& expected = GetParam().expected;
    EXPECT_EQ(named.readable, expected.readable);
    // channels and beyond are compared only when the text is expected to be readable.
    if (expected.readable) {
        EXPECT_EQ(named.channels, expected.channels);
        EXPECT_EQ(named.beyond, expected.beyond);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ReadChannels, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return info.param.name; });

// ---- The sets of a session ----

TEST(SessionChannels, TheUsersTextsForTheRightsHeldPerChannel) {
    // An ordinary session: owner 4, and a user of type 1, which is not kAdministratorType.
    RequestSession session{};
    session.session.owner = 4;
    session.user.type = 1;
    // Each text sets digit i for channel i. "101" gives channels 0 and 2 (0b101), and "011" gives
    // channels 1 and 2 (0b110).
    std::strcpy(session.user.remoteliveview, "101");
    std::strcpy(session.user.remoteplayback, "011");
    // LiveView still yields 0b101, which shows that the remote text is read and this local text is
    // not.
    std::strcpy(session.user.localliveview, "1111");
    EXPECT_EQ(session_channels(session, Access::LiveView), uint64_t{0b101});
    EXPECT_EQ(session_channels(session, Access::Playback), uint64_t{0b110});
    // Retrieve yields the same set as Playback, so both read remoteplayback.
    EXPECT_EQ(session_channels(session, Access::Retrieve), uint64_t{0b110});
    // Settings is not held per channel, so no channel set applies: nullopt.
    EXPECT_EQ(session_channels(session, Access::Settings), std::nullopt);
    // An administrator has no channel set either, whatever the texts hold.
    session.user.type = kAdministratorType;
    EXPECT_EQ(session_channels(session, Access::LiveView), std::nullopt);
    RequestSession link{};
    // A session with kLinkSessionOwner yields nullopt even though its user is left zeroed.
    link.session.owner = kLinkSessionOwner;
    EXPECT_EQ(session_channels(link, Access::Playback), std::nullopt);
}

// ---- Every id under those rights declares where its channels are ----

// Members that hold a channel by their name or their check.
bool names_a_channel(const JsonField& row) {
    // Keys under which request tables name a channel.
    static const std::set<std::string> kChannelKeys = {
        "channelId", "chnid", "chnId", "chn", "camId", "ch", "channel", "channelMask", "chnMask"};
    // A row counts if its key is listed, or it is an Int limited to 0..63, or it is bounded by
    // "max_cameras", or it is a channel-selection text. Any U64 row also counts, so a U64 member
    // under such a right needs a declared place.
    return kChannelKeys.count(row.key) ||
           (row.type == JsonFieldType::Int && row.min == 0 && row.max == 63) ||
           (row.below_parameter && std::strcmp(row.below_parameter, "max_cameras") == 0) ||
           row.form == JsonTextForm::ChannelSelection || row.type == JsonFieldType::U64;
}

// For MaskWords, the place covers its key followed by each word index. For example, key "m" with 3
// words covers "m0", "m1" and "m2". Any other form covers only its own key, and a null key covers
// nothing.
bool place_covers(const ChannelPlace& place, const char* key) {
    if (place.form == ChannelForm::MaskWords) {
        for (int word = 0; word < place.words; ++word) {
            if (std::string(place.key) + std::to_string(word) == key)
                return true;
        }
        return false;
    }
    return place.key && std::strcmp(place.key, key) == 0;
}

// The three rights that session_channels answers with a set; every other right yields nullopt.
bool held_per_channel(Access access) {
    return access == Access::LiveView || access == Access::Playback || access == Access::Retrieve;
}

// Walks every request of every module. Rows that name a channel must be covered by the declared
// place, and declared places are counted.
TEST(ChannelPlaces, EveryIdUnderARightHeldPerChannelDeclaresItsChannels) {
    int declared = 0;
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) {
            if (!held_per_channel(info.access))
                continue;
            for (const JsonField& row : info.fields) {
                if (names_a_channel(row))
                    EXPECT_TRUE(place_covers(info.channels, row.key))
                        << info.id << " names channels in \"" << row.key
                        << "\": declare it in the access column (RequestAccess)";
            }
            // A request whose text is a channel says so in its answer.
            if (std::string(info.answer ? info.answer : "").rfind("the text is a channel", 0) == 0)
                EXPECT_EQ(info.channels.form, ChannelForm::Query) << info.id;
            // Counts each id whose place is anything but None, so a request that loses its
            // declaration lowers the count checked below.
            if (info.channels.form != ChannelForm::None)
                ++declared;
        }
    }
    EXPECT_GE(declared, 28);  // the live view, PTZ, playback and download pages
}

// A declared place is one the request really has: a member of its field table, or the query of
// a request that takes one.
TEST(ChannelPlaces, EveryDeclaredPlaceIsInTheRequest) {
    // The reverse of the previous test: each declared place must exist in its request and belong
    // to a right held per channel.
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) {
            const ChannelPlace& place = info.channels;
            if (place.form == ChannelForm::None)
                continue;
            EXPECT_TRUE(held_per_channel(info.access)) << info.id;
            if (place.form == ChannelForm::Query) {
                // Query-form channels come from the query string, so such a request may not be a
                // POST.
                EXPECT_NE(info.method, RequestMethod::Post) << info.id;
                continue;
            }
            // Builds the same key list that place_covers accepts, then requires a field-table row
            // for each key.
            std::vector<std::string> keys;
            if (place.form == ChannelForm::MaskWords) {
                for (int word = 0; word < place.words; ++word)
                    keys.push_back(place.key + std::to_string(word));
            } else {
                keys.push_back(place.key);
            }
            for (const std::string& key : keys) {
                // any_of compares each key with every row's key of that request.
                bool found = std::any_of(info.fields.begin(), info.fields.end(),
                                         [&](const JsonField& row) { return key == row.key; });
                EXPECT_TRUE(found) << info.id << " has no member \"" << key << "\"";
            }
        }
    }
}

}  // namespace
}  // namespace modtest
