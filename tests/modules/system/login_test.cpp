// Login: "/1000" compares the digest and answers the user's rights with a session id; "/1018"
// relays an e-mail link to the daemon and redirects, with temporary cookies when accepted.
#include <sys/stat.h>

#include <regex>
#include <string>

#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// The digest stored for every user in kUsers.
constexpr char kDigest[] = "5f4dcc3b5aa765d61d8327deb882cf99";
// The same digest in upper case. UpperCaseDigest expects it to sign in, so the comparison ignores
// case.
constexpr char kDigestUpper[] = "5F4DCC3B5AA765D61D8327DEB882CF99";

// "admin" (type 1) carries distinct values in each right so the answer can be traced member by
// member. "viewer3" has type 3, and "gone" is disabled.
const std::string kUsers =
    std::string(R"(put user {"id": 0, "enable": 1, "name": "admin", "password": ")") + kDigest +
    R"(", "type": 1, "permission": -1, "remote_permission": 7, "local_live_view": 1,)"
    R"( "local_shutdown": 2, "remote_live_view": 3, "remote_shutdown": 4, "localliveview": "1011",)"
    R"( "localplayback": "01", "remoteliveview": "1", "remoteplayback": "0"})"
    "\n"
    R"(put user {"id": 1, "enable": 1, "name": "viewer3", "password": ")" +
    kDigest + R"(", "type": 3})" +
    "\n"
    R"(put user {"id": 2, "enable": 0, "name": "gone", "password": ")" +
    kDigest + R"(", "type": 0})" + "\n";

// Builds a "/1000" body. An empty md5 is sent as "" rather than left out.
std::string login(const std::string& name, const std::string& md5) {
    return R"({"userName": ")" + name + R"(", "md5": ")" + md5 + R"("})";
}

// True only when stat succeeds and the path is a directory.
bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class LoginTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        db(kUsers);
    }

    // Checks the exit status and the text header, then parses the rest. The std::min clamp keeps
    // substr from throwing on a short output.
    JsonPtr login_answer(const std::string& body, const std::string& cookie = "") {
        CgiResult result = post("/1000", body, cookie);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.out.substr(0, kTextHeader.size()), kTextHeader);
        return parse_json(result.out.substr(std::min(result.out.size(), kTextHeader.size())));
    }
};

// type is the value the answer must carry. A negative value means a refusal answered as {"type":
// N} alone.
struct TypeCase {
    const char* name;
    std::string request;
    int type;
};

class LoginType : public LoginTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(LoginType, AnswersTheTypeAndLogsOnlyASuccess) {
    CgiResult result = post("/1000", GetParam().request);
    int type = GetParam().type;
    // A refusal is answered with no session, and nothing is sent to the daemon, so failed logins
    // are not logged.
    if (type < 0) {
        EXPECT_EQ(result.out,
                  text_answer(json_c_text(R"({"type": )" + std::to_string(type) + "}")));
        EXPECT_TRUE(sent_messages().empty());
    } else {
        // Success answers the full JSON and sends only the log record 3485.
        JsonPtr answer = parse_json(result.out.substr(kTextHeader.size()));
        ASSERT_TRUE(answer);
        EXPECT_EQ(int_member(answer.get(), "type"), type);
        EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3485}));
    }
}

// DigestWithTail signs in with 34 characters. Type 3 answers -2 whether or not the digest matches.
// Names compare case-sensitively ("Admin" fails), and a disabled user answers -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginType,
    ::testing::Values(TypeCase{"RightDigest", login("admin", kDigest), 1},
                      TypeCase{"UpperCaseDigest", login("admin", kDigestUpper), 1},
                      TypeCase{"WrongDigest", login("admin", "00000000000000000000000000000000"),
                               -1},
                      TypeCase{"EmptyDigest", login("admin", ""), -1},
                      TypeCase{"DigestWithTail", login("admin", std::string(kDigest) + "ff"), 1},
                      TypeCase{"NoDigest", R"({"userName": "admin"})", -1},
                      TypeCase{"UnknownName", login("nobody", kDigest), -1},
                      TypeCase{"UnknownNameEmptyDigest", login("nobody", ""), -1},
                      TypeCase{"NameDiffersInCase", login("Admin", kDigest), -1},
                      TypeCase{"DeletedUser", login("gone", kDigest), -1},
                      TypeCase{"TypeThreeRightDigest", login("viewer3", kDigest), -2},
                      TypeCase{"TypeThreeWrongDigest", login("viewer3", "x"), -2},
                      TypeCase{"NoName", R"({"md5": "x"})", -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoginTest, SuccessAnswersThirtyFourKeysInOrder) {
    // Stores the device facts that the answer's last five keys report.
    db("set-param failover_mode 3\nset-param hardware_version V2.0\nset-param software_version "
       "9.9.9\n"
       "set-param model NVR-16\n");
    JsonPtr answer = login_answer(login("admin", kDigest));
    ASSERT_TRUE(answer);
    // keys_of keeps the order, so moving or renaming any key in the answer fails this test.
    EXPECT_EQ(keys_of(answer.get()), (std::vector<std::string>{"type",
                                                               "userName",
                                                               "permission",
                                                               "localLiveView",
                                                               "localPlayback",
                                                               "localRetrieve",
                                                               "localSmartAnalysis",
                                                               "localEvent",
                                                               "localCamera",
                                                               "localStorage",
                                                               "localSettings",
                                                               "localStatus",
                                                               "localShutdown",
                                                               "localliveview",
                                                               "localplayback",
                                                               "remotePermisson",
                                                               "remoteLiveView",
                                                               "remotePlayback",
                                                               "remoteRetrieve",
                                                               "remoteSmartAnalysis",
                                                               "remoteEvent",
                                                               "remoteCamera",
                                                               "remoteStorage",
                                                               "remoteSettings",
                                                               "remoteStatus",
                                                               "remoteShutdown",
                                                               "remoteliveview",
                                                               "remoteplayback",
                                                               "sessionId",
                                                               "failoverMode",
                                                               "sameChannel",
                                                               "hardwareVersion",
                                                               "softwareVersion",
                                                               "model"}));
    EXPECT_EQ(text_member(answer.get(), "userName"), "admin");
    // The stored permission -1 is answered unchanged.
    EXPECT_EQ(int_member(answer.get(), "permission"), -1);
    EXPECT_EQ(int_member(answer.get(), "remotePermisson"), 7);
    EXPECT_EQ(int_member(answer.get(), "localLiveView"), 1);
    EXPECT_EQ(int_member(answer.get(), "localShutdown"), 2);
    EXPECT_EQ(int_member(answer.get(), "remoteLiveView"), 3);
    EXPECT_EQ(int_member(answer.get(), "remoteShutdown"), 4);
    EXPECT_EQ(text_member(answer.get(), "localliveview"), "1011");
    EXPECT_EQ(text_member(answer.get(), "remoteplayback"), "0");
    // The session id is 32 decimal digits.
    EXPECT_TRUE(std::regex_match(text_member(answer.get(), "sessionId"), std::regex("[0-9]{32}")));
    EXPECT_EQ(int_member(answer.get(), "failoverMode"), 3);
    EXPECT_EQ(int_member(answer.get(), "sameChannel"), 0);
    EXPECT_EQ(text_member(answer.get(), "hardwareVersion"), "V2.0");
    EXPECT_EQ(text_member(answer.get(), "softwareVersion"), "9.9.9");
    EXPECT_EQ(text_member(answer.get(), "model"), "NVR-16");
}

// With nothing stored, the answer falls back to mode 0, fixed version texts and an empty model.
TEST_F(LoginTest, DeviceFactsDefaultWhenNotStored) {
    JsonPtr answer = login_answer(login("admin", kDigest));
    ASSERT_TRUE(answer);
    EXPECT_EQ(int_member(answer.get(), "failoverMode"), 0);
    EXPECT_EQ(text_member(answer.get(), "hardwareVersion"), "V1.1");
    EXPECT_EQ(text_member(answer.get(), "softwareVersion"), "7x.7.0.9");
    EXPECT_EQ(text_member(answer.get(), "model"), "");
}

TEST_F(LoginTest, SameChannelIsOneOnlyForTheValueTwo) {
    // Pairs of stored same_channel_exist and answered sameChannel. Only "2" gives 1.
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"1", 0}, {"2", 1}, {"3", 0}};
    for (const auto& [stored, answered] : cases) {
        db(std::string("set-param same_channel_exist ") + stored + "\n");
        JsonPtr answer = login_answer(login("admin", kDigest));
        ASSERT_TRUE(answer);
        EXPECT_EQ(int_member(answer.get(), "sameChannel"), answered) << "stored " << stored;
    }
}

TEST_F(LoginTest, SuccessIsLoggedUnderTheSignedInName) {
    // The cookie names "someone", but the log record carries the name that signed in.
    login_answer(login("admin", kDigest), "userName=someone");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3485}));
    // The login log record carries 201 and 900 with the signed-in name.
    expect_log_record(sent[0], 201, 900, "admin");
}

// A user added without a name or password is stored with the text "(null)" in both: a login
// that sends neither must not sign in as that user.
TEST_F(LoginTest, AbsentNameAndDigestDoNotMatchTheNullRendering) {
    db(R"j(put user {"id": 5, "enable": 1, "name": "(null)", "password": "(null)", "type": 0})j"
       "\n");
    // An empty object and one holding only "userName": "(null)" both answer -1.
    EXPECT_EQ(post("/1000", "{}").out, text_answer(json_c_text(R"({"type": -1})")));
    EXPECT_EQ(post("/1000", R"j({"userName": "(null)"})j").out,
              text_answer(json_c_text(R"({"type": -1})")));
    EXPECT_TRUE(sent_messages().empty());
}

// A user added without a password keeps the digest "(null)": sending that text as the digest
// must not sign in with the user's rights.
TEST_F(LoginTest, TheNullRenderingIsNoDigest) {
    db(R"j(put user {"id": 5, "enable": 1, "name": "nopass", "password": "(null)", "type": 0})j"
       "\n");
    // The text is refused in both cases, so case-insensitive digest matching cannot let it
    // through.
    for (const char* digest : {"(null)", "(NULL)"}) {
        EXPECT_EQ(post("/1000", login("nopass", digest)).out,
                  text_answer(json_c_text(R"({"type": -1})")))
            << digest;
    }
    EXPECT_TRUE(sent_messages().empty());
}

// A deleted user's slot, enabled again by a change that carried only its id, holds an empty
// name and digest: it must not open a session for an empty login.
TEST_F(LoginTest, ReenabledFreeSlotDoesNotSignInWithAnEmptyNameOrDigest) {
    db(R"(put user {"id": 5, "enable": 1, "name": "", "password": "", "type": 0})"
       "\n"
       R"(put user {"id": 6, "enable": 1, "name": "nodigest", "password": "", "type": 0})"
       "\n");
    // An empty name with an empty digest, an empty name with the right digest, and a real name
    // with an empty digest.
    for (const std::string& request : {login("", ""), login("", kDigest), login("nodigest", "")}) {
        EXPECT_EQ(post("/1000", request).out, text_answer(json_c_text(R"({"type": -1})")))
            << request;
    }
    EXPECT_TRUE(sent_messages().empty());
}

TEST_F(LoginTest, MakesTheCertificateFoldersForAnyLoginButNotForBadJson) {
    // Text that is not JSON leaves the certificate folders uncreated.
    post("/1000", "not json");
    EXPECT_FALSE(is_folder(device_path("/mnt/nand/ssl")));
    // A parseable login makes /mnt/nand/ssl and its tmp folder, even for an unknown user with an
    // empty digest.
    post("/1000", login("nobody", ""));
    EXPECT_TRUE(is_folder(device_path("/mnt/nand/ssl")));
    EXPECT_TRUE(is_folder(device_path("/mnt/nand/ssl/tmp")));
}

TEST_F(LoginTest, BadJsonAnswersNothing) {
    // Empty, unclosed object, form-encoded and unclosed array bodies all answer a bad request with
    // exit status 0.
    for (const char* body : {"", "{", "userName=admin", "[1"}) {
        CgiResult result = post("/1000", body);
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_TRUE(is_bad_request_answer(result.out)) << body;
    }
    EXPECT_TRUE(sent_messages().empty());
}

// ---- "/1018" ----

class MailLoginTest : public ModuleTest {
  protected:
    // The cookie domain is taken from http_host, so each request sets the host explicitly.
    CgiResult mail_login(const std::string& query, const std::string& host = "10.0.0.7:8080") {
        CgiRequest request = nvr::test::get_request("/1018", query);
        request.http_host = host;
        return run_cgi(request);
    }
};

// Five cookie lines for the bare host, then the redirect and the empty line ending the header.
std::regex accepted_answer(const std::string& domain) {
    // Each cookie ends with the domain, an expiry in weekday, day-month-year and time GMT form,
    // and path "/".
    std::string cookie_tail = "; domain=" + domain +
                              "; expires=[A-Z][a-z]{2}, [0-9]{2}-[A-Z][a-z]{2}-[0-9]{4} "
                              "[0-9]{2}:[0-9]{2}:[0-9]{2} GMT; path=/\r\n";
    std::string pattern;
    // The session id is "100", one digit 0 to 7, then 28 digits: 32 characters in all.
    for (const char* cookie : {"userName=temp", "userType=2", "permission=0",
                               "sessionId=100[0-7][0-9]{28}", "language=en-US"}) {
        pattern += std::string("Set-Cookie: ") + cookie + cookie_tail;
    }
    // The pattern escapes dots so the Location must match literally.
    pattern += "Location: \\.\\./\\.\\./html/index\\.html\r\n\r\n";
    return std::regex(pattern);
}

TEST_F(MailLoginTest, AcceptedLinkSetsTemporaryCookiesAndOpensTheIndex) {
    CgiResult result = mail_login("token=abc&user=1");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_TRUE(std::regex_match(result.out, accepted_answer("10\\.0\\.0\\.7"))) << result.out;
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3504}));
    // The query goes into a 256-byte field starting at offset 0.
    ASSERT_EQ(sent[0].payload.size(), 256u);
    EXPECT_EQ(sent[0].text_at(0, 256), "token=abc&user=1");
    // "token=abc&user=1" is 16 characters, so byte 16 is the terminating zero.
    EXPECT_EQ(sent[0].payload[16], 0);
}

TEST_F(MailLoginTest, CookieDomainIsTheHostUpToItsColonAtMostFortyNine) {
    EXPECT_TRUE(std::regex_match(mail_login("t", "nvr.local").out, accepted_answer("nvr\\.local")));
    // A 60-character name before the colon is cut to 49 characters in the cookie domain.
    std::string long_host = std::string(60, 'h') + ":80";
    EXPECT_TRUE(
        std::regex_match(mail_login("t", long_host).out, accepted_answer(std::string(49, 'h'))));
}

// A verdict other than 0, or a reply too short to hold one: no session, no cookie.
TEST_F(MailLoginTest, RefusedLinkGoesBackHome) {
    for (const char* rule : {"3504 int=1\n", "3504 payload=0000\n"}) {
        set_standin_rules(rule);
        EXPECT_EQ(mail_login("token=old").out, "Location: ../../html/home.html\r\n\r\n") << rule;
        // A refused link stores no session row, in addition to redirecting home.
        EXPECT_TRUE(stored("session").empty()) << rule;
    }
}

TEST_F(MailLoginTest, LinkTextIsCutTo255Characters) {
    // 300 characters are cut to 255, leaving the last byte of the 256-byte field for the
    // terminator.
    std::string query(300, 'q');
    mail_login(query);
    std::vector<DaemonMessage> sent = daemon_messages_of_type(3504);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text_at(0, 256), std::string(255, 'q'));
}

TEST_F(MailLoginTest, SilentDaemonAnswersCgiError) {
    // With no reply or no payload, the answer is "CGI ERROR" rather than the redirect home that a
    // refused verdict gets.
    for (const char* rule : {"3504 silent\n", "3504 nopayload\n"}) {
        set_standin_rules(rule);
        EXPECT_EQ(mail_login("token=abc").out, text_answer("CGI ERROR")) << rule;
    }
}

}  // namespace
}  // namespace modtest
