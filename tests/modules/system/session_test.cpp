// Sessions and rights: every request id but the open ones needs a valid session ("Status: 401"
// without one) and the right its module list declares ("Status: 403" without it); a refused
// request runs no handler, stores and sends nothing. Sign-ins open sessions, failed ones delay
// the next; the switch for old pages turns the check off.
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "modules/module_tables.h"
#include "modules/system/access_gate.h"
#include "tests/modules/support/module_test.h"

using namespace nvr::system;

namespace modtest {
namespace {

using modtest::PrintTo;

// The ids a browser reaches before it has a session: the sign-ins and the sign-in page's texts.
// Declaring another id Open fails the registry test until it is listed here.
const std::set<std::string> kOpenIds = {"/1000", "/1018", "/json"};

// Whole outputs of a refused request: a status line and an empty header block, with no body.
const std::string kUnauthorized = "Status: 401 Unauthorized\r\n\r\n";
const std::string kForbidden = "Status: 403 Forbidden\r\n\r\n";

// The digest stored as the password of every test user and sent by login() by default.
// kWrongDigest is simply a different 32-digit value.
constexpr char kDigest[] = "5f4dcc3b5aa765d61d8327deb882cf99";
constexpr char kWrongDigest[] = "00000000000000000000000000000000";

// The /1000 body. The name is pasted in unescaped, so names passed here must hold no quote.
std::string login(const std::string& name, const std::string& md5 = kDigest) {
    return R"({"userName": ")" + name + R"(", "md5": ")" + md5 + R"("})";
}

// Slot 0: an administrator. Slot 1: an operator with every remote right. Slot 2: a viewer (type
// 2) who may watch live video and nothing else.
const std::string kUsers =
    std::string(R"(put user {"id": 0, "enable": 1, "name": "admin", "type": 0, "password": ")") +
    kDigest + "\"}\n" +
    R"(put user {"id": 1, "enable": 1, "name": "operator", "type": 1, "remote_live_view": 1,)"
    R"( "remote_playback": 1, "remote_retrieve": 1, "remote_smart_analysis": 1,)"
    R"( "remote_event": 1, "remote_camera": 1, "remote_storage": 1, "remote_settings": 1,)"
    R"( "remote_status": 1, "remote_shutdown": 1, "password": ")" +
    kDigest + "\"}\n" +
    R"(put user {"id": 2, "enable": 1, "name": "viewer", "type": 2, "remote_live_view": 1,)"
    R"( "local_settings": 1, "password": ")" +
    kDigest + "\"}\n";

// A complete /7001 body. It serves as the state change that an authorised user gets "OK" for and
// that writes a log record.
const std::string kTimeSettings =
    R"({"ntpEnable": 0, "dstEnable": 0, "timeZone": "CET-1CEST", "timeZoneName": "Berlin",)"
    R"( "syncEnable": 0, "syncInterval": 1440, "syncPc": 0, "manualTime": "2026-12-12 10:00:00"})";

// Seconds since boot on CLOCK_BOOTTIME. The tests write stored last_seen, created and
// blocked_until values relative to it, the same scale the sessions are read on.
int64_t boot_seconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec;
}

class SessionTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // Every test starts with the three users and the session check on.
        db(kUsers + "set-param session_check 1\n");
    }

    // The session id of a successful sign-in ("" when refused).
    std::string session_of(const std::string& name, const std::string& address = "") {
        // An empty address keeps the request's default remote address, which the session is then
        // bound to.
        CgiRequest request = nvr::test::post_json("/1000", login(name));
        if (!address.empty())
            request.remote_addr = address;
        CgiResult result = run(request);
        // std::min keeps substr from throwing on an output shorter than kTextHeader. A missing or
        // unparsable body, or one without sessionId, gives "".
        JsonPtr answer =
            parse_json(result.out.substr(std::min(result.out.size(), kTextHeader.size())));
        json_object* id = nullptr;
        if (!answer || !json_object_object_get_ex(answer.get(), "sessionId", &id))
            return "";
        return json_object_get_string(id);
    }
    // The cookies of a signed-in browser of that user.
    std::string signed_in(const std::string& name) {
        std::string id = session_of(name);
        // Every successful sign-in returns 32 digits, so a shorter id means the sign-in was
        // refused.
        EXPECT_EQ(id.size(), 32u) << name << " did not sign in";
        // Sends the name and the session id together, as a browser would.
        return "userName=" + name + "; sessionId=" + id;
    }
    // The stored run of failures of a user slot (-1: any name) from an address, or null.
    JsonPtr stored_failure(int user, const std::string& address) {
        // Matches user and address exactly. The record is moved out of the temporary vector that
        // stored() returns.
        for (JsonPtr& record : stored("signin_failure_address")) {
            if (int_member(record.get(), "user") == user &&
                text_member(record.get(), "address") == address)
                return std::move(record);
        }
        return nullptr;
    }
    // Rewrites the stored records of a kind (as the database tool dumps them) with one member
    // changed.
    void change_stored(const std::string& kind, const char* member, int64_t value) {
        // Sets the member on every record of the kind and writes them all back in one db call. The
        // tests use it to age sessions or end delays without waiting.
        std::string commands;
        for (JsonPtr& record : stored(kind)) {
            json_object_object_add(record.get(), member, json_object_new_int64(value));
            commands +=
                "put " + kind + " " + json_object_to_json_string_ext(record.get(), 0) + "\n";
        }
        db(commands);
    }
};

// ---- The whole registry ----

CgiRequest request_by_method(const RequestInfo& info, const std::string& cookie) {
    // The smallest request of each method: an empty object for Post, a one-part multipart body
    // with boundary b for Upload, and a GET with a=1 otherwise. The tests expect a refusal before
    // any handler runs, so the bodies only need the right shape.
    CgiRequest request;
    switch (info.method) {
        case RequestMethod::Post:
            request = nvr::test::post_json(info.id, "{}");
            break;
        case RequestMethod::Upload:
            request = nvr::test::post_json(info.id,
                                           "--b\r\nContent-Disposition: form-data; name=\"file\"; "
                                           "filename=\"a.bin\"\r\n\r\nbytes\r\n--b--\r\n");
            // Upload reuses post_json's request and only replaces its content type.
            request.content_type = "multipart/form-data; boundary=b";
            break;
        default:
            request = nvr::test::get_request(info.id, "a=1");
    }
    request.cookie = cookie;
    return request;
}

bool folder_is_empty(const std::string& folder) {
    // std::filesystem::is_empty throws if the folder does not exist.
    return std::filesystem::is_empty(folder);
}

// Every id of every module list, driven by the lists: an id added by any module is covered.
TEST_F(SessionTest, EveryIdButTheOpenOnesAnswers401WithoutASession) {
    // The messages and the database are captured after setup, so anything the loop stores or sends
    // shows in the checks at the end.
    standin().clear_messages();
    std::string stored_before = database_snapshot();
    int checked = 0;
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) {
            if (info.access == Access::Open) {
                // An Open id is skipped, but it must also be listed in kOpenIds, which keeps the
                // open set deliberate.
                EXPECT_TRUE(kOpenIds.count(info.id)) << info.id << " is open to anybody";
                continue;
            }
            // A name without a session id, and a well-formed id that no session has. Both must
            // give 401.
            for (const std::string& cookie :
                 {std::string("userName=admin"),
                  std::string("userName=admin; sessionId=00000000000000000000000000000000")}) {
                CgiResult result = run(request_by_method(info, cookie));
                // A refusal is a normal answer with exit status 0, not a failed process.
                EXPECT_EQ(result.exit_status, 0) << info.id;
                EXPECT_EQ(result.out, kUnauthorized) << info.id << " with cookie " << cookie;
            }
            ++checked;
        }
    }
    // Keeps an empty registry from passing this test vacuously.
    EXPECT_GT(checked, 0);
    EXPECT_EQ(database_snapshot(), stored_before) << "a refused request stored something";
    EXPECT_TRUE(daemon_messages().empty()) << "a refused request told the daemon";
    EXPECT_TRUE(folder_is_empty(device_path("/tmp"))) << "a refused request kept a file";
}

// A signed-in user without any remote right: every id that needs more than a session is
// refused with 403, before its handler runs.
TEST_F(SessionTest, EveryIdThatNeedsARightAnswers403WithoutIt) {
    // A type 2 user with no remote right, so only Open and SignedIn ids are left to it.
    db(R"(put user {"id": 3, "enable": 1, "name": "nobody", "type": 2, "password": ")" +
       std::string(kDigest) + "\"}\n");
    std::string cookie = signed_in("nobody");
    standin().clear_messages();
    std::string stored_before = database_snapshot();
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) {
            if (info.access == Access::Open || info.access == Access::SignedIn)
                continue;
            EXPECT_EQ(run(request_by_method(info, cookie)).out, kForbidden) << info.id;
        }
    }
    EXPECT_EQ(database_snapshot(), stored_before);
    EXPECT_TRUE(daemon_messages().empty());
    EXPECT_TRUE(folder_is_empty(device_path("/tmp")));
}

// ---- Rights ----

RequestSession session_of_user(int type, int32_t user_record::*right = nullptr) {
    // Builds the RequestSession that session_has_right sees, without the database. The owner is 5
    // and the user is enabled, of the given type, with at most one right flag set through a
    // pointer to member of user_record.
    RequestSession session{};
    session.session.owner = 5;
    session.user.enable = 1;
    session.user.type = type;
    if (right)
        session.user.*right = 1;
    return session;
}

RequestSession link_session() {
    RequestSession session{};
    // No user fields are set. The EmailLink case expects such a session to get live view and
    // playback from its owner alone.
    session.session.owner = kLinkSessionOwner;
    return session;
}

struct RightCase {
    const char* name;
    RequestSession session;
    std::vector<Access> granted;
};

class Rights : public ::testing::TestWithParam<RightCase> {};

TEST_P(Rights, GrantExactlyTheDeclaredOnes) {
    // Walks every Access value from Open to Admin as integers, so the values between them must be
    // contiguous. Each must be granted exactly when it is in the case's list.
    for (int value = static_cast<int>(Access::Open); value <= static_cast<int>(Access::Admin);
         ++value) {
        Access access = static_cast<Access>(value);
        const std::vector<Access>& granted = GetParam().granted;
        bool expected = std::find(granted.begin(), granted.end(), access) != granted.end();
        EXPECT_EQ(session_has_right(GetParam().session, access), expected) << "access " << value;
    }
}

// All thirteen values, from Open to Admin, which is what an administrator of type 0 gets.
const std::vector<Access> kEveryRight = {
    Access::Open,          Access::SignedIn, Access::LiveView, Access::Playback, Access::Retrieve,
    Access::SmartAnalysis, Access::Event,    Access::Camera,   Access::Storage,  Access::Settings,
    Access::Status,        Access::Shutdown, Access::Admin};

// An operator (type 1) with no flags gets only Open and SignedIn, and local_settings grants no
// remote right. A flag adds exactly its own Access value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rights,
    ::testing::Values(
        RightCase{"Administrator", session_of_user(0), kEveryRight},
        RightCase{"OperatorWithoutRights", session_of_user(1), {Access::Open, Access::SignedIn}},
        RightCase{"ViewerWithLiveView",
                  session_of_user(2, &user_record::remote_live_view),
                  {Access::Open, Access::SignedIn, Access::LiveView}},
        RightCase{"LocalRightsDoNotCount",
                  session_of_user(2, &user_record::local_settings),
                  {Access::Open, Access::SignedIn}},
        RightCase{"Settings",
                  session_of_user(1, &user_record::remote_settings),
                  {Access::Open, Access::SignedIn, Access::Settings}},
        RightCase{"Shutdown",
                  session_of_user(1, &user_record::remote_shutdown),
                  {Access::Open, Access::SignedIn, Access::Shutdown}},
        RightCase{"EmailLink",
                  link_session(),
                  {Access::Open, Access::SignedIn, Access::LiveView, Access::Playback}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SessionTest, AViewerIsRefusedASettingsChange) {
    std::string cookie = signed_in("viewer");
    standin().clear_messages();
    std::string stored_before = database_snapshot();
    // The viewer holds a session but lacks Settings, so both changes get 403 and nothing is stored
    // or sent.
    EXPECT_EQ(post("/7001", kTimeSettings, cookie).out, kForbidden);
    EXPECT_EQ(post("/6071", R"({"type": 0, "permission": 0, "remotePermission": 0})", cookie).out,
              kForbidden);
    EXPECT_EQ(database_snapshot(), stored_before);
    EXPECT_TRUE(daemon_messages().empty());
}

// The first live-view request of the module lists: a viewer with that right is let through.
TEST_F(SessionTest, AViewerIsAllowedALiveViewRequest) {
    // Takes the first LiveView request in module order, and skips the test if there is none.
    const RequestInfo* live_view = nullptr;
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) {
            if (!live_view && info.access == Access::LiveView)
                live_view = &info;
        }
    }
    if (!live_view)
        GTEST_SKIP() << "no module declares a live-view request yet";
    CgiResult result = run(request_by_method(*live_view, signed_in("viewer")));
    // Only the refusal is ruled out. What the handler itself answers does not matter here.
    EXPECT_NE(result.out.rfind("Status: 401", 0), 0u) << live_view->id << ": " << result.out;
    EXPECT_NE(result.out.rfind("Status: 403", 0), 0u) << live_view->id << ": " << result.out;
}

TEST_F(SessionTest, AnOperatorWithEveryRightIsNoAdministrator) {
    std::string cookie = signed_in("operator");
    // An operator with every remote flag reaches /7000 and /7001. /6070, /6074 and /vb.htm still
    // answer 403, since those need Admin, which no flag grants.
    EXPECT_EQ(request("/7000", "", cookie).out.rfind(std::string(kJsonHeader), 0), 0u);
    EXPECT_EQ(post("/7001", kTimeSettings, cookie).out.rfind(std::string(kTextHeader) + "OK", 0),
              0u);
    for (const char* id : {"/6070", "/6074", "/vb.htm"}) {
        EXPECT_EQ(request(id, "", cookie).out, kForbidden) << id;
    }
}

TEST_F(SessionTest, AnAdministratorMayDoEverything) {
    std::string cookie = signed_in("admin");
    EXPECT_EQ(request("/6070", "", cookie).out.rfind(std::string(kJsonHeader) + "[", 0), 0u);
    EXPECT_EQ(post("/7001", kTimeSettings, cookie).out.rfind(std::string(kTextHeader) + "OK", 0),
              0u);
}

// The record names the session's user, whatever the "userName" cookie claims.
TEST_F(SessionTest, TheOperationLogNamesTheSessionsUser) {
    // The cookie claims admin, but the session id is the operator's. The record must name
    // operator.
    std::string id = session_of("operator");
    standin().clear_messages();
    post("/7001", kTimeSettings, "userName=admin; sessionId=" + id);
    std::vector<DaemonMessage> logs = daemon_messages_of_type(3485);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_STREQ(logs[0].log_record().user, "operator");
}

// ---- Refused sessions ----

struct RefusedCase {
    const char* name;
    // Turns a real session id into the forged one the case sends.
    std::string (*forge)(const std::string& id);
};

class SessionRefused : public SessionTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SessionRefused, Answers401) {
    std::string id = session_of("admin");
    ASSERT_EQ(id.size(), 32u);
    // The forged id gets 401, and the real id still works afterwards, so the refusal ended
    // nothing.
    EXPECT_EQ(request("/6070", "", "sessionId=" + GetParam().forge(id)).out, kUnauthorized);
    EXPECT_EQ(request("/6070", "", "sessionId=" + id).out.rfind(std::string(kJsonHeader), 0), 0u);
}

std::string last_digit_changed(const std::string& id) {
    std::string forged = id;
    // Raises the last digit, with 9 wrapping to 0, so the id always differs in exactly one digit
    // and keeps its length. For example, "...48" becomes "...49" and "...49" becomes "...40".
    forged.back() = forged.back() == '9' ? '0' : static_cast<char>(forged.back() + 1);
    return forged;
}

// Ids start with "000" followed by a digit from 0 to 7 (see
// SessionIdsAreRandomAndOnlyTheirHashIsStored). Replacing the fourth digit with 7 or the first
// three with "001" or "101" makes other ids, and a wrong length, a letter, "0" or an empty id are
// refused alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionRefused,
    ::testing::Values(
        RefusedCase{"LastDigitChanged", last_digit_changed},
        RefusedCase{"OtherSessionNumber",
                    [](const std::string& id) { return id.substr(0, 3) + "7" + id.substr(4); }},
        RefusedCase{"OtherOwner", [](const std::string& id) { return "001" + id.substr(3); }},
        RefusedCase{"OwnerOutOfRange", [](const std::string& id) { return "101" + id.substr(3); }},
        RefusedCase{"OneDigitShort", [](const std::string& id) { return id.substr(1); }},
        RefusedCase{"OneDigitLong", [](const std::string& id) { return id + "0"; }},
        RefusedCase{"NotDigits", [](const std::string& id) { return id.substr(0, 31) + "x"; }},
        RefusedCase{"Zero", [](const std::string&) { return std::string("0"); }},
        RefusedCase{"Empty", [](const std::string&) { return std::string(); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(SessionTest, ASessionIsBoundToItsClientAddress) {
    std::string cookie = signed_in("admin");
    CgiRequest elsewhere = nvr::test::get_request("/6070");
    elsewhere.cookie = cookie;
    // The session was opened from the request's default address, and this request comes from
    // another one.
    elsewhere.remote_addr = "192.168.1.200";
    EXPECT_EQ(run(elsewhere).out, kUnauthorized);
}

TEST_F(SessionTest, AnIdleSessionEnds) {
    std::string cookie = signed_in("admin");
    // Idle for 29 minutes is still within the default limit, and the request must move last_seen
    // to within a minute of now.
    change_stored("session", "last_seen", boot_seconds() - 29 * 60);
    EXPECT_EQ(request("/6070", "", cookie).out.rfind(std::string(kJsonHeader), 0), 0u);
    // The request brought the last-seen time up to date.
    EXPECT_GE(int_member(stored("session").at(0).get(), "last_seen"), boot_seconds() - 60);
    // Idle for 31 minutes ends the session, so the default limit lies between 29 and 31 minutes.
    change_stored("session", "last_seen", boot_seconds() - 31 * 60);
    EXPECT_EQ(request("/6070", "", cookie).out, kUnauthorized);
}

TEST_F(SessionTest, TheIdleTimeIsANamedParameter) {
    std::string cookie = signed_in("admin");
    // With a limit of 5 minutes, a session idle for 6 minutes ends.
    db("set-param session_idle_minutes 5\n");
    change_stored("session", "last_seen", boot_seconds() - 6 * 60);
    EXPECT_EQ(request("/6070", "", cookie).out, kUnauthorized);
}

TEST_F(SessionTest, ADeletedUsersSessionsEnd) {
    std::string admin = signed_in("admin");
    std::string viewer = signed_in("viewer");
    // While the viewer exists, /7000 gives 403. After /6073 deletes slot 2 it gives 401, and no
    // stored session is left with owner 2.
    EXPECT_EQ(request("/7000", "", viewer).out, kForbidden);
    ASSERT_EQ(post("/6073", R"({"id": 2, "type": 2})", admin).out, text_answer("OK"));
    EXPECT_EQ(request("/7000", "", viewer).out, kUnauthorized);
    for (JsonPtr& session : stored("session")) EXPECT_NE(int_member(session.get(), "owner"), 2);
}

TEST_F(SessionTest, ARenamedOrDisabledUsersSessionEnds) {
    std::string cookie = signed_in("operator");
    // Renaming slot 1 ends the operator's session. Then changing admin's type to 3 ends admin's,
    // and disabling the viewer ends the viewer's.
    db(R"(put user {"id": 1, "enable": 1, "name": "someone else", "type": 1})"
       "\n");
    EXPECT_EQ(request("/7000", "", cookie).out, kUnauthorized);
    cookie = signed_in("admin");
    db(R"(put user {"id": 0, "enable": 1, "name": "admin", "type": 3})"
       "\n");
    EXPECT_EQ(request("/7000", "", cookie).out, kUnauthorized);
    cookie = signed_in("viewer");
    db(R"(put user {"id": 2, "enable": 0, "name": "viewer", "type": 2, "remote_live_view": 1})"
       "\n");
    EXPECT_EQ(request("/7000", "", cookie).out, kUnauthorized);  // 403 while enabled
}

// ---- Opening sessions ----

TEST_F(SessionTest, SessionIdsAreRandomAndOnlyTheirHashIsStored) {
    std::vector<std::string> ids;
    // Four sign-ins, each of which must be 000, a digit from 0 to 7, and 28 further digits, all
    // four different.
    for (int i = 0; i < 4; ++i) ids.push_back(session_of("admin"));
    for (const std::string& id : ids) {
        EXPECT_TRUE(std::regex_match(id, std::regex("000[0-7][0-9]{28}"))) << id;
    }
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), ids.size());
    std::string stored_text = database_snapshot();
    for (const std::string& id : ids) {
        // The 28 digits after the prefix must not appear anywhere in the database. A session is
        // found by its 64-digit hex id_hash instead.
        EXPECT_EQ(stored_text.find(id.substr(4)), std::string::npos) << "the id itself is stored";
    }
    std::vector<JsonPtr> sessions = stored("session");
    ASSERT_EQ(sessions.size(), 4u);
    EXPECT_TRUE(
        std::regex_match(text_member(sessions[0].get(), "id_hash"), std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(text_member(sessions[0].get(), "user"), "admin");
    // The session stores the default remote address of a CgiRequest, the one its later requests
    // must come from.
    EXPECT_EQ(text_member(sessions[0].get(), "address"), CgiRequest().remote_addr);
}

TEST_F(SessionTest, AUserKeepsEightSessionsTheOldestDropped) {
    std::vector<std::string> ids;
    // Nine sign-ins of one user: eight sessions remain, the first opened is refused and the other
    // eight still work.
    for (int i = 0; i < 9; ++i) ids.push_back(session_of("admin"));
    EXPECT_EQ(stored("session").size(), 8u);
    EXPECT_EQ(request("/6070", "", "sessionId=" + ids[0]).out, kUnauthorized);
    for (std::size_t i = 1; i < ids.size(); ++i) {
        EXPECT_EQ(
            request("/6070", "", "sessionId=" + ids[i]).out.rfind(std::string(kJsonHeader), 0), 0u)
            << i;
    }
}

// Sessions opened in the same second still go in the order they were opened.
TEST_F(SessionTest, OverTheLimitTheFirstOpenedGoesEvenWithinOneSecond) {
    std::vector<std::string> ids;
    for (int i = 0; i < 9; ++i) ids.push_back(session_of("admin"));
    // After nine sign-ins eight sessions remain, and they are all given the same created second.
    // The tenth sign-in must still drop ids[1], the earliest opened, rather than choose by time.
    change_stored("session", "created", boot_seconds());
    ids.push_back(session_of("admin"));
    // ids[0] went for the ninth; the tenth replaces the next opened, ids[1].
    EXPECT_EQ(request("/6070", "", "sessionId=" + ids[1]).out, kUnauthorized);
    for (std::size_t i = 2; i < ids.size(); ++i) {
        EXPECT_EQ(
            request("/6070", "", "sessionId=" + ids[i]).out.rfind(std::string(kJsonHeader), 0), 0u)
            << i;
    }
}

struct GrantChangeCase {
    const char* name;
    // An empty change is not among the cases.
    std::string change;  // "/6072" members after "id" of the viewer (slot 2)
    bool ends_sessions;
};

class GrantChange : public SessionTest, public ::testing::WithParamInterface<GrantChangeCase> {};

TEST_P(GrantChange, EndsTheUsersSessionsWhenPasswordOrRightsChange) {
    std::string admin = signed_in("admin");
    std::string viewer = signed_in("viewer");
    // Two sessions of the viewer: a grant change must end both or neither.
    std::string viewer_elsewhere = signed_in("viewer");
    ASSERT_EQ(post("/6072", R"({"id": 2)" + GetParam().change + "}", admin).out, text_answer("OK"));
    for (const std::string& cookie : {viewer, viewer_elsewhere}) {
        std::string answer = request("/7000", "", cookie).out;
        EXPECT_EQ(answer == kUnauthorized, GetParam().ends_sessions) << answer;
    }
    // The administrator's own session, used for the change, always survives.
    EXPECT_EQ(request("/6070", "", admin).out.rfind(std::string(kJsonHeader), 0), 0u);
}

// A new password, a right turned off, a channel string or a type change ends sessions. Sending a
// right that is already 1, or the stored digest again, does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrantChange,
    ::testing::Values(
        GrantChangeCase{"Password", R"(, "password": "0123456789abcdef0123456789abcdef")", true},
        GrantChangeCase{"Right", R"(, "remoteLiveView": 0)", true},
        GrantChangeCase{"Channels", R"(, "remoteliveview": "1000")", true},
        GrantChangeCase{"Type", R"(, "type": 1)", true},
        GrantChangeCase{"NothingThatGrants", R"(, "remoteLiveView": 1)", false},
        GrantChangeCase{"SamePassword", std::string(R"(, "password": ")") + kDigest + "\"", false}),
    [](const auto& info) { return info.param.name; });

// Changing one's own password ends one's other sessions, not the one that changed it.
TEST_F(SessionTest, AUserChangingItsPasswordKeepsThisSessionOnly) {
    std::string here = signed_in("admin");
    std::string elsewhere = signed_in("admin");
    // The change is sent over the session "here", and only the other session of the same user
    // ends.
    ASSERT_EQ(
        post("/6072", R"({"id": 0, "password": "0123456789abcdef0123456789abcdef"})", here).out,
        text_answer("OK"));
    EXPECT_EQ(request("/6070", "", elsewhere).out, kUnauthorized);
    EXPECT_EQ(request("/6070", "", here).out.rfind(std::string(kJsonHeader), 0), 0u);
}

// ---- The switch for old pages ----

TEST_F(SessionTest, TheSwitchTurnsTheCheckOff) {
    // With the check off, /6070 needs no session, and the log user comes from the userName cookie,
    // even "bob", who is no stored user.
    db("set-param session_check 0\n");
    EXPECT_EQ(request("/6070", "").out.rfind(std::string(kJsonHeader) + "[", 0), 0u);
    standin().clear_messages();
    EXPECT_EQ(
        post("/7001", kTimeSettings, "userName=bob").out.rfind(std::string(kTextHeader) + "OK", 0),
        0u);
    std::vector<DaemonMessage> logs = daemon_messages_of_type(3485);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_STREQ(logs[0].log_record().user, "bob");
}

// A factory reset takes the parameter away: the check is on again.
TEST_F(SessionTest, TheCheckIsOnByFactoryValue) {
    db("set-param session_check 0\n");
    // Runs the database admin tool itself with "reset 0 1". Afterwards session_check is gone from
    // the parameters, and a missing value means the check is on.
    CgiRequest remove;
    remove.executable = QVDB_ADMIN_PATH;
    remove.arguments = {"reset", "0", "1"};
    EXPECT_EQ(run_cgi(remove).exit_status, 0);
    EXPECT_EQ(stored_param("session_check"), "<missing>");
    EXPECT_EQ(request("/6070", "").out, kUnauthorized);
}

// A database that cannot be read leaves the check on (broken_database_test.cpp has every
// broken state).
TEST_F(SessionTest, ADatabaseThatCannotBeReadAdmitsNothing) {
    // Overwrites the database file with plain text, and /7000 must then answer 401.
    std::ofstream(db_path(), std::ios::trunc) << "this is not a database file, not at all....";
    EXPECT_EQ(request("/7000", "").out, kUnauthorized);
}

// ---- Failed sign-ins ----

// The answer's type; a refused attempt while a delay runs has a Retry-After line first.
int login_type(const CgiResult& result) {
    // Parses what follows the first blank line, so a leading Retry-After line is skipped. It
    // returns -99 when no JSON body parses.
    std::size_t body = result.out.find("\r\n\r\n");
    JsonPtr answer = parse_json(body == std::string::npos ? "" : result.out.substr(body + 4));
    return answer ? int_member(answer.get(), "type") : -99;
}

// The seconds of the answer's Retry-After line (-1 without one).
int64_t retry_after(const CgiResult& result) {
    const std::string line = "Retry-After: ";
    // Only a Retry-After line at the very start counts. stoll reads the leading digits and stops
    // at the line end.
    if (result.out.rfind(line, 0) != 0)
        return -1;
    return std::stoll(result.out.substr(line.size()));
}

TEST_F(SessionTest, ABurstOfWrongSignInsIsSlowedARightOneAfterTheDelaySucceeds) {
    // Five wrong digests in a row each answer -1, and the fifth starts the first delay.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login_type(post("/1000", login("admin", kWrongDigest))), -1);
    // The delay runs: the right digest is refused unchecked, nothing more is counted; the
    // answer says when the next attempt is checked (the first delay is 5 s).
    CgiResult refused = post("/1000", login("admin"));
    EXPECT_EQ(login_type(refused), -1);
    EXPECT_GE(retry_after(refused), 1);
    EXPECT_LE(retry_after(refused), 5);
    // Below the Retry-After line sits the usual type -1 answer, identical to that of a wrong
    // digest.
    EXPECT_EQ(refused.out.substr(refused.out.find("\r\n") + 2),
              std::string(kTextHeader) + "{ \"type\": -1 }");
    // Still five: the attempt refused during the delay was not counted.
    std::vector<JsonPtr> failures = stored("signin_failure_user");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(int_member(failures[0].get(), "failures"), 5);
    // The name from this address is delayed (the name alone is not, yet).
    JsonPtr of_name_here = stored_failure(0, CgiRequest().remote_addr);
    ASSERT_TRUE(of_name_here);
    EXPECT_EQ(int_member(of_name_here.get(), "failures"), 5);
    EXPECT_GT(int_member(of_name_here.get(), "blocked_until"), boot_seconds());
    EXPECT_TRUE(sent_messages().empty());

    // Once the delay has passed, the right digest signs in and the failures are forgotten.
    change_stored("signin_failure_user", "blocked_until", boot_seconds() - 1);
    change_stored("signin_failure_address", "blocked_until", boot_seconds() - 1);
    CgiResult signed_in = post("/1000", login("admin"));
    EXPECT_EQ(login_type(signed_in), 0);
    EXPECT_EQ(retry_after(signed_in), -1);
    EXPECT_TRUE(stored("signin_failure_user").empty());
    EXPECT_TRUE(stored("signin_failure_address").empty());
}

// The failures of one name from one address: the fifth delays the next attempt 5 s, each
// further one twice as long, at most 5 minutes.
TEST_F(SessionTest, TheDelayGrowsWithEachFailure) {
    // Pairs of failure count and delay in seconds: 5 gives 5, and each further failure doubles it
    // to 10, 20 and 40. By 30 failures the 300-second cap holds. Each case stores one failure
    // fewer under record id 7 and then makes one more wrong attempt.
    const std::pair<int, int64_t> cases[] = {{5, 5}, {6, 10}, {7, 20}, {8, 40}, {30, 300}};
    for (const auto& [failures, delay] : cases) {
        db(R"(put signin_failure_address {"id": 7, "user": 0, "address": "192.168.1.100",)"
           R"( "failures": )" +
           std::to_string(failures - 1) + R"(, "last_failure": )" + std::to_string(boot_seconds()) +
           "}\n");
        int64_t before = boot_seconds();
        EXPECT_EQ(login_type(post("/1000", login("admin", kWrongDigest))), -1);
        int64_t after = boot_seconds();
        JsonPtr record = stored_failure(0, "192.168.1.100");
        ASSERT_TRUE(record);
        // The existing record is updated in place and keeps id 7.
        EXPECT_EQ(int_member(record.get(), "id"), 7);
        EXPECT_EQ(int_member(record.get(), "failures"), failures);
        // blocked_until minus the expected delay must fall between the times before and after the
        // attempt, which allows for a second ticking over during it.
        int64_t delayed_from = int_member(record.get(), "blocked_until") - delay;
        EXPECT_GE(delayed_from, before) << "after failure " << failures;
        EXPECT_LE(delayed_from, after) << "after failure " << failures;
    }
}

// Wrong sign-ins from one address, whatever the names, delay every sign-in from it.
TEST_F(SessionTest, WrongSignInsOfUnknownNamesDelayTheirAddress) {
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(login_type(post("/1000", login("guess" + std::to_string(i)))), -1);
    }
    EXPECT_EQ(login_type(post("/1000", login("admin"))), -1);
    EXPECT_TRUE(stored("signin_failure_user").empty());
    CgiRequest other = nvr::test::post_json("/1000", login("admin"));
    other.remote_addr = "192.168.1.101";
    EXPECT_EQ(login_type(run(other)), 0);
}

// A user who may not use the web pages signs in with nothing, even with the right digest: the
// attempt counts as a failure of its address and forgets none.
TEST_F(SessionTest, ARightDigestOfAUserBarredFromTheWebIsAFailure) {
    // A type 3 user with the right digest gets -2 and no session. Nine guesses plus this attempt
    // are ten failures of the address, so even admin is refused next.
    db(R"(put user {"id": 3, "enable": 1, "name": "local", "type": 3, "password": ")" +
       std::string(kDigest) + "\"}\n");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(login_type(post("/1000", login("guess" + std::to_string(i)))), -1);
    EXPECT_EQ(login_type(post("/1000", login("local"))), -2);
    EXPECT_TRUE(stored("session").empty());
    // The tenth failure of the address: the delay runs.
    EXPECT_EQ(login_type(post("/1000", login("admin"))), -1);
    EXPECT_TRUE(stored("session").empty());
}

// Many failures of the administrator's name from other addresses never refuse it from an
// address that has not failed; from one that has, the name's own delay runs.
TEST_F(SessionTest, TheNameAloneNeverLocksOutAnAddressThatHasNotFailed) {
    const std::string now = std::to_string(boot_seconds());
    db(R"(put signin_failure_user {"id": 0, "failures": 500, "last_failure": )" + now +
       R"(, "blocked_until": )" + std::to_string(boot_seconds() + 300) + "}\n" +
       R"(put signin_failure_address {"id": 3, "user": -1, "address": "10.0.0.9", "failures": 1,)"
       R"( "last_failure": )" +
       now + "}\n");
    CgiRequest failed_before = nvr::test::post_json("/1000", login("admin"));
    failed_before.remote_addr = "10.0.0.9";
    EXPECT_EQ(login_type(run(failed_before)), -1);
    EXPECT_EQ(login_type(post("/1000", login("admin"))), 0);
}

// The name alone is slowed only after 100 failures.
TEST_F(SessionTest, TheNameAloneIsSlowedOnlyFarLater) {
    // 98 failures are stored. The 99th, each attempt from a new address, sets no block, and the
    // 100th does.
    db(R"(put signin_failure_user {"id": 0, "failures": 98, "last_failure": )" +
       std::to_string(boot_seconds()) + "}\n");
    for (int failures : {99, 100}) {
        CgiRequest wrong = nvr::test::post_json("/1000", login("admin", kWrongDigest));
        wrong.remote_addr = "10.0.1." + std::to_string(failures);
        EXPECT_EQ(login_type(run(wrong)), -1);
        JsonPtr record = std::move(stored("signin_failure_user").at(0));
        EXPECT_EQ(int_member(record.get(), "failures"), failures);
        EXPECT_EQ(int_member(record.get(), "blocked_until") > 0, failures == 100) << failures;
    }
}

// Every address is counted under its own text: an address blocked for its failures blocks no
// other, whatever hash they might share.
TEST_F(SessionTest, FailuresAreCountedPerAddressExactly) {
    // One wrong attempt from each of three addresses, one of which extends another's text. Each
    // address gets a record for any name (user -1) and one for admin (user 0).
    for (const std::string address : {"192.168.1.7", "192.168.1.77", "fe80::1"}) {
        CgiRequest wrong = nvr::test::post_json("/1000", login("admin", kWrongDigest));
        wrong.remote_addr = address;
        EXPECT_EQ(login_type(run(wrong)), -1);
    }
    std::vector<JsonPtr> runs = stored("signin_failure_address");
    EXPECT_EQ(runs.size(), 6u) << "a run of any name and one of the name, per address";
    for (const std::string address : {"192.168.1.7", "192.168.1.77", "fe80::1"}) {
        JsonPtr of_address = stored_failure(-1, address);
        JsonPtr of_name = stored_failure(0, address);
        ASSERT_TRUE(of_address && of_name) << address;
        EXPECT_EQ(int_member(of_address.get(), "failures"), 1);
        EXPECT_EQ(int_member(of_name.get(), "failures"), 1);
    }
    change_stored("signin_failure_address", "blocked_until", boot_seconds() + 300);
    CgiRequest other = nvr::test::post_json("/1000", login("admin"));
    other.remote_addr = "192.168.1.70";
    EXPECT_EQ(login_type(run(other)), 0);
}

// A count at its highest stays there; a stored count past it (or negative) is taken as the
// highest, never wrapped.
TEST_F(SessionTest, TheFailureCountSaturates) {
    const std::string now = std::to_string(boot_seconds());
    // A stored count of 1000, the largest int and -5, each followed by two wrong attempts, must
    // leave exactly 1000 in both records.
    for (const char* stored_count : {"1000", "2147483647", "-5"}) {
        db(R"(put signin_failure_user {"id": 0, "failures": )" + std::string(stored_count) +
           R"(, "last_failure": )" + now + "}\n" +
           R"(put signin_failure_address {"id": 0, "user": 0, "address": "10.0.2.1", "failures": )" +
           stored_count + R"(, "last_failure": )" + now + "}\n");
        CgiRequest wrong = nvr::test::post_json("/1000", login("admin", kWrongDigest));
        wrong.remote_addr = "10.0.2.1";
        run(wrong);
        // Clears both blocks so that the second attempt is checked and counted instead of refused
        // unchecked.
        change_stored("signin_failure_address", "blocked_until", 0);
        change_stored("signin_failure_user", "blocked_until", 0);
        run(wrong);
        EXPECT_EQ(int_member(stored("signin_failure_user").at(0).get(), "failures"), 1000)
            << stored_count;
        EXPECT_EQ(int_member(stored_failure(0, "10.0.2.1").get(), "failures"), 1000)
            << stored_count;
    }
}

TEST_F(SessionTest, ConcurrentWrongSignInsAreCountedOneAfterAnother) {
    // Twelve threads each start their own CGI process with a wrong digest at the same time,
    // against the same root.
    std::vector<std::thread> runs;
    for (int i = 0; i < 12; ++i) {
        runs.emplace_back([this] {
            nvr::test::run_executable(nvr::test::post_json("/1000", login("admin", kWrongDigest)),
                                      root());
        });
    }
    for (std::thread& run : runs) run.join();
    // One after another: the five admitted, the others refused while the delay runs (a slow
    // machine may see the first delay end before the last attempt).
    std::vector<JsonPtr> failures = stored("signin_failure_user");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_GE(int_member(failures[0].get(), "failures"), 5);
    EXPECT_LE(int_member(failures[0].get(), "failures"), 6);
}

// ---- Requests sent by pages of another site ----

struct SiteCase {
    const char* name;
    // An empty origin or referer means that header is not sent. host goes into HTTP_HOST.
    std::string origin;
    std::string referer;
    std::string host;
    bool admitted;
};

class CrossSite : public SessionTest, public ::testing::WithParamInterface<SiteCase> {};

// A state change ("/7001") of a signed-in administrator, sent with these headers.
TEST_P(CrossSite, OnlyPagesOfThisHostOrNoPageAtAllMayChangeState) {
    std::string cookie = signed_in("admin");
    standin().clear_messages();
    std::string stored_before = database_snapshot();
    CgiRequest request = nvr::test::post_json("/7001", kTimeSettings);
    request.cookie = cookie;
    request.http_host = GetParam().host;
    // Origin and referer reach the handler as the CGI variables HTTP_ORIGIN and HTTP_REFERER.
    if (!GetParam().origin.empty())
        request.extra_env.emplace_back("HTTP_ORIGIN", GetParam().origin);
    if (!GetParam().referer.empty())
        request.extra_env.emplace_back("HTTP_REFERER", GetParam().referer);
    CgiResult result = run(request);
    if (GetParam().admitted) {
        EXPECT_EQ(result.out.rfind(std::string(kTextHeader) + "OK", 0), 0u) << result.out;
        return;
    }
    // A refused change gets 403 and leaves the database and the daemon untouched.
    EXPECT_EQ(result.out, kForbidden);
    EXPECT_EQ(database_snapshot(), stored_before);
    EXPECT_TRUE(daemon_messages().empty());
}

// The ports must match when given, and https may leave out 443. Host names compare without case,
// and a bracketed IPv6 host counts. A host that is only a prefix or appears as user info, or an
// Origin of "null", is another host. Origin decides over Referer, and an empty Host refuses any
// Origin.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrossSite,
    ::testing::Values(
        SiteCase{"NeitherHeader", "", "", "192.168.1.10", true},
        SiteCase{"OriginOfThisHost", "http://192.168.1.10", "", "192.168.1.10", true},
        SiteCase{"OriginWithThePort", "http://192.168.1.10:8080", "", "192.168.1.10:8080", true},
        SiteCase{"DefaultPortLeftOut", "https://nvr.example", "", "NVR.example:443", true},
        SiteCase{"RefererOfThisHost", "", "http://192.168.1.10/html/index.html?a=1", "192.168.1.10",
                 true},
        SiteCase{"IPv6Host", "http://[fe80::1]:81", "", "[fe80::1]:81", true},
        SiteCase{"OriginOfAnotherHost", "http://evil.example", "", "192.168.1.10", false},
        SiteCase{"OriginOfAnotherPort", "http://192.168.1.10:8081", "", "192.168.1.10:8080", false},
        SiteCase{"HostAsAPrefix", "http://192.168.1.100", "", "192.168.1.10", false},
        SiteCase{"HostAsUserInfo", "http://192.168.1.10@evil.example", "", "192.168.1.10", false},
        SiteCase{"NullOrigin", "null", "", "192.168.1.10", false},
        SiteCase{"RefererOfAnotherHost", "", "http://evil.example/192.168.1.10", "192.168.1.10",
                 false},
        SiteCase{"OriginWinsOverReferer", "http://evil.example", "http://192.168.1.10/",
                 "192.168.1.10", false},
        SiteCase{"NoHostToCompare", "http://192.168.1.10", "", "", false}),
    [](const auto& info) { return info.param.name; });

// Every id that needs a session, sent by another site's page with the administrator's cookie:
// 403 before its handler runs ("/6102" formats a disk, "/7043" restarts the network...).
TEST_F(SessionTest, EveryIdThatNeedsASessionRefusesAnotherSitesPage) {
    std::string cookie = signed_in("admin");
    standin().clear_messages();
    std::string stored_before = database_snapshot();
    int checked = 0;
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) {
            if (info.access == Access::Open)
                continue;
            CgiRequest request = request_by_method(info, cookie);
            // A valid administrator session paired with another site's Referer must be refused for
            // every id that needs a session.
            request.extra_env.emplace_back("HTTP_REFERER", "http://evil.example/page.html");
            EXPECT_EQ(run(request).out, kForbidden) << info.id;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(database_snapshot(), stored_before);
    EXPECT_TRUE(daemon_messages().empty());
    EXPECT_TRUE(folder_is_empty(device_path("/tmp")));
}

// ---- The e-mail link's session ----

TEST_F(SessionTest, AnEmailLinkOpensATemporaryViewersSession) {
    // An e-mail link with a token answers a cookie whose sessionId has 32 digits.
    CgiResult result = run(nvr::test::get_request("/1018", "token=abc"));
    std::smatch found;
    ASSERT_TRUE(std::regex_search(result.out, found, std::regex("sessionId=([0-9]{32});")))
        << result.out;
    std::string id = found[1];
    // A link session id starts with "100", where a sign-in's starts with "000".
    EXPECT_EQ(id.substr(0, 3), "100");
    std::string cookie = "userName=temp; sessionId=" + id;
    // The session is valid, so the answer is 403 and not 401: it lacks the rights /7000 and /6070
    // need.
    EXPECT_EQ(request("/7000", "", cookie).out, kForbidden);
    EXPECT_EQ(request("/6070", "", cookie).out, kForbidden);
    std::vector<JsonPtr> sessions = stored("session");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(text_member(sessions[0].get(), "user"), "temp");
}

TEST_F(SessionTest, ARefusedEmailLinkOpensNoSession) {
    // With this rule the link is refused: the answer redirects to home.html and no session is
    // stored.
    set_standin_rules("3504 int=1\n");
    EXPECT_EQ(run(nvr::test::get_request("/1018", "token=old")).out,
              "Location: ../../html/home.html\r\n\r\n");
    EXPECT_TRUE(stored("session").empty());
}

}  // namespace
}  // namespace modtest
