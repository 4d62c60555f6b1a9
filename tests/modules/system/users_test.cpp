// User accounts: list, add, change, delete, the factory list and the PoE camera password relay.
#include <string>
#include <thread>

#include "core/ipc.h"
#include "core/json_fields.h"
#include "frontend/cgic.h"
#include "modules/system/system_module.h"
#include "tests/modules/support/module_test.h"

using namespace nvr::system;

namespace modtest {
namespace {

using modtest::PrintTo;

// The ten local rights in the request and answer spelling. They are stored in snake case, as
// "local_event" shows.
const std::vector<std::string> kRightsKeysLocal = {
    "localLiveView", "localPlayback", "localRetrieve", "localSmartAnalysis", "localEvent",
    "localCamera",   "localStorage",  "localSettings", "localStatus",        "localShutdown"};
const std::vector<std::string> kRightsKeysRemote = {
    "remoteLiveView", "remotePlayback", "remoteRetrieve", "remoteSmartAnalysis", "remoteEvent",
    "remoteCamera",   "remoteStorage",  "remoteSettings", "remoteStatus",        "remoteShutdown"};

// The exact key order of a "/6070" entry, 31 keys in all: six user members, the ten local rights,
// the two local mask texts, "remotePermission", the ten remote rights and the two remote mask
// texts.
std::vector<std::string> user_list_keys() {
    std::vector<std::string> keys = {"id", "enable", "name", "password", "type", "permission"};
    keys.insert(keys.end(), kRightsKeysLocal.begin(), kRightsKeysLocal.end());
    keys.insert(keys.end(), {"localliveview", "localplayback", "remotePermission"});
    keys.insert(keys.end(), kRightsKeysRemote.begin(), kRightsKeysRemote.end());
    keys.insert(keys.end(), {"remoteliveview", "remoteplayback"});
    return keys;
}

// Stores a user with the slot id in the body and the password "d" followed by the id. `more` goes
// before the closing brace and must start with a comma.
std::string user_line(int id, const std::string& name, int enable = 1,
                      const std::string& more = "") {
    return R"(put user {"id": )" + std::to_string(id) + R"(, "enable": )" + std::to_string(enable) +
           R"(, "name": ")" + name + R"(", "password": "d)" + std::to_string(id) + "\"" + more +
           "}\n";
}

const std::string kNewUser =
    R"({"type": 1, "permission": 0, "remotePermission": -1, "name": "bob", "password": "abcd",)"
    R"( "localliveview": "1011", "localplayback": "0", "remoteliveview": ")" +
    std::string(40, '1') + R"(", "remoteplayback": "01", "localEvent": 1, "remoteShutdown": 5})";

// n enabled users "user0".. in slots 0..n-1.
std::string enabled_users(int n) {
    std::string lines;
    for (int id = 0; id < n; ++id) {
        lines += "put user " + std::to_string(id) + R"( {"enable": 1, "name": "user)" +
                 std::to_string(id) + "\"}\n";
    }
    return lines;
}

int64_t mask(json_object* user, int index) {
    return json_object_get_int64(
        json_object_array_get_idx(json_object_object_get(user, "masks"), index));
}

class UsersTest : public ModuleTest {};

// ---- "/6070" ----

// The stored digests stay on the recorder: each shows as the secret placeholder.
TEST_F(UsersTest, ListShowsUsersInUseWithoutTheirDigests) {
    // Slot 1 is disabled, so only two users should be listed. The stored snake-case members must
    // come back in camel case.
    db(user_line(0, "admin", 1,
                 R"(, "type": 0, "permission": -1, "remote_permission": 3,)"
                 R"( "local_camera": 1, "remote_status": 1, "localliveview": "11")") +
       user_line(1, "old", 0) + user_line(2, "eve"));
    CgiResult result = get("/6070");
    // The header is checked separately so that a wrong content type fails here, before parsing.
    ASSERT_EQ(result.out.substr(0, kJsonHeader.size()), kJsonHeader);
    JsonPtr list = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(list && json_object_is_type(list.get(), json_type_array));
    ASSERT_EQ(json_object_array_length(list.get()), 2u);
    json_object* admin = json_object_array_get_idx(list.get(), 0);
    json_object* eve = json_object_array_get_idx(list.get(), 1);
    EXPECT_EQ(keys_of(admin), user_list_keys());
    EXPECT_EQ(text_member(admin, "name"), "admin");
    // Whatever is stored, the password shows as `kSecretPlaceholder`.
    EXPECT_EQ(text_member(admin, "password"), kSecretPlaceholder);
    EXPECT_EQ(int_member(admin, "permission"), -1);
    EXPECT_EQ(int_member(admin, "remotePermission"), 3);
    EXPECT_EQ(int_member(admin, "localCamera"), 1);
    EXPECT_EQ(int_member(admin, "remoteStatus"), 1);
    EXPECT_EQ(text_member(admin, "localliveview"), "11");
    EXPECT_EQ(int_member(eve, "id"), 2);
    EXPECT_EQ(text_member(eve, "password"), kSecretPlaceholder);
}

TEST_F(UsersTest, ListOfAnEmptyTableIsAnEmptyArray) {
    // The expected text is built with `json_c_text`, so it matches how json-c prints an empty
    // array.
    EXPECT_EQ(get("/6070").out, json_answer(json_c_text("[]")));
}

// ---- "/6071" ----

TEST_F(UsersTest, AddStoresTheUserAnswersItsSlotAndReports) {
    db(user_line(0, "admin"));
    // Slot 0 is taken, so the new user gets the first free slot, 1.
    CgiResult result = post("/6071", kNewUser, "userName=admin");
    EXPECT_EQ(result.out, text_answer("id=1"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3505, 3485}));
    // After an add, 3505 carries no payload, unlike a change, which sends the slot id.
    EXPECT_TRUE(sent[0].payload.empty());
    expect_log_record(sent[1], 204, 921, "admin");

    JsonPtr bob = stored_user(1);
    EXPECT_EQ(int_member(bob.get(), "enable"), 1);
    EXPECT_EQ(text_member(bob.get(), "name"), "bob");
    EXPECT_EQ(text_member(bob.get(), "password"), "abcd");
    EXPECT_EQ(int_member(bob.get(), "type"), 1);
    EXPECT_EQ(int_member(bob.get(), "permission"), 0);
    EXPECT_EQ(int_member(bob.get(), "remote_permission"), -1);
    EXPECT_EQ(int_member(bob.get(), "local_event"), 1);
    EXPECT_EQ(int_member(bob.get(), "remote_shutdown"), 5);
    // The integer right `local_live_view` is separate from the "localliveview" mask text and stays
    // 0.
    EXPECT_EQ(int_member(bob.get(), "local_live_view"), 0);
    EXPECT_EQ(text_member(bob.get(), "remoteliveview"), std::string(40, '1'));
    EXPECT_EQ(mask(bob.get(), 0), 0b1101);      // "1011": bits 0, 2, 3
    EXPECT_EQ(mask(bob.get(), 1), 0);           // "0"
    EXPECT_EQ(mask(bob.get(), 2), 0xFFFFFFFF);  // 40 times "1": bits 0..31 only
    EXPECT_EQ(mask(bob.get(), 3), 0b10);        // "01"
}

TEST_F(UsersTest, AddStoresAbsentTextsAsNullRendering) {
    // With no texts given, each one is stored as the literal text "(null)" and its mask is 0.
    EXPECT_EQ(post("/6071", R"({"type": 0, "permission": 0, "remotePermission": 0})").out,
              text_answer("id=0"));
    JsonPtr user = stored_user(0);
    for (const char* key : {"name", "password", "localliveview", "localplayback", "remoteliveview",
                            "remoteplayback"}) {
        EXPECT_EQ(text_member(user.get(), key), "(null)") << key;
    }
    EXPECT_EQ(mask(user.get(), 0), 0);
}

TEST_F(UsersTest, AddCutsTextsToTheirFields) {
    // Overlong texts are cut to their fields: the name to 63, the password to 32 and a mask text
    // to 64 characters.
    std::string request = R"({"type": 0, "permission": 0, "remotePermission": 0, "name": ")" +
                          std::string(70, 'n') + R"(", "password": ")" + std::string(40, 'p') +
                          R"(", "localplayback": ")" + std::string(70, '1') + "\"}";
    ASSERT_EQ(post("/6071", request).out, text_answer("id=0"));
    JsonPtr user = stored_user(0);
    EXPECT_EQ(text_member(user.get(), "name"), std::string(63, 'n'));
    EXPECT_EQ(text_member(user.get(), "password"), std::string(32, 'p'));
    EXPECT_EQ(text_member(user.get(), "localplayback"), std::string(64, '1'));
}

TEST_F(UsersTest, AddToAFullTableAnswersFailedFullBeforeParsing) {
    db(enabled_users(100));
    // Both a valid body and broken JSON get "FAILED_FULL", so the 100-user check comes before
    // parsing. Nothing is sent and no user is added.
    for (const std::string& body : {kNewUser, std::string("{not json")}) {
        EXPECT_EQ(post("/6071", body).out, text_answer("FAILED_FULL")) << body;
    }
    EXPECT_TRUE(sent_messages().empty());
    EXPECT_EQ(stored_users().size(), 100u);
}

TEST_F(UsersTest, AddWithAUsedNameAnswersSameUser) {
    // Names are compared on their first 31 characters. So a stored name of 31 'a's blocks a new
    // name with "zzz" added after them, just as "bob" blocks "bob".
    db(user_line(0, "bob") + user_line(1, std::string(31, 'a')));
    std::string long_name = R"({"type": 0, "permission": 0, "remotePermission": 0, "name": ")" +
                            std::string(31, 'a') + "zzz\"}";
    for (const std::string& body : {kNewUser, long_name}) {
        EXPECT_EQ(post("/6071", body).out, text_answer("SAMEUSER")) << body;
    }
    EXPECT_TRUE(sent_messages().empty());
    EXPECT_EQ(stored_users().size(), 2u);
}

TEST_F(UsersTest, AddReusesTheSlotOfADeletedUser) {
    db(user_line(0, "admin") + user_line(1, "bob", 0) + user_line(2, "eve"));
    // Slot 1 is disabled, so it is reused before slot 3.
    EXPECT_EQ(post("/6071", kNewUser).out, text_answer("id=1"));
}

struct AddCheckCase {
    const char* name;
    std::string body;
    bool accepted;
};

class UsersAddCheck : public UsersTest, public ::testing::WithParamInterface<AddCheckCase> {};

// Type must be 0 to 3, both permissions -1 or above, and all three must be present. A refusal
// still exits 0, but gives the bad-request answer, sends nothing and stores no user.
TEST_P(UsersAddCheck, RequiresTypeAndBothPermissionsInRange) {
    CgiResult result = post("/6071", GetParam().body);
    EXPECT_EQ(result.exit_status, 0);
    if (GetParam().accepted) {
        EXPECT_EQ(result.out, text_answer("id=0"));
    } else {
        EXPECT_TRUE(is_bad_request_answer(result.out)) << result.out;
        EXPECT_TRUE(sent_messages().empty());
        EXPECT_TRUE(stored_users().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsersAddCheck,
    ::testing::Values(
        AddCheckCase{"PermissionMinusOne",
                     R"({"type": 0, "permission": -1, "remotePermission": 0})", true},
        AddCheckCase{"PermissionZero", R"({"type": 3, "permission": 0, "remotePermission": 9})",
                     true},
        AddCheckCase{"PermissionMinusTwo",
                     R"({"type": 0, "permission": -2, "remotePermission": 0})", false},
        AddCheckCase{"RemoteMinusTwo", R"({"type": 0, "permission": 0, "remotePermission": -2})",
                     false},
        AddCheckCase{"TypeFour", R"({"type": 4, "permission": 0, "remotePermission": 0})", false},
        AddCheckCase{"TypeMinusOne", R"({"type": -1, "permission": 0, "remotePermission": 0})",
                     false},
        AddCheckCase{"NoType", R"({"permission": 0, "remotePermission": 0})", false},
        AddCheckCase{"NoPermission", R"({"type": 0, "remotePermission": 0})", false},
        AddCheckCase{"NoRemotePermission", R"({"type": 0, "permission": 0})", false},
        AddCheckCase{"NotJson", "type=0", false}),
    [](const auto& info) { return info.param.name; });

// ---- "/6072" ----

class UsersChangeTest : public UsersTest {
  protected:
    // The base SetUp runs first so that the fixture's database exists before the users are stored.
    // Carol's permissions and masks are used to show what a change keeps.
    void SetUp() override {
        UsersTest::SetUp();
        db(user_line(2, "carol", 1,
                     R"(, "type": 1, "permission": 4, "remote_permission": 5, "local_event": 1,)"
                     R"( "localliveview": "1100", "remoteplayback": "1")") +
           user_line(3, "dave"));
    }
};

TEST_F(UsersChangeTest, RenamingToItsOwnNameIsAllowed) {
    EXPECT_EQ(post("/6072", R"({"id": 2, "name": "carol"})").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3505}));
    // A change sends 3505 with the 4-byte slot id, 2 here.
    EXPECT_EQ(sent[0].payload.size(), 4u);
    EXPECT_EQ(sent[0].int32_at(0), 2);
}

TEST_F(UsersChangeTest, RenamingToAnotherUsersNameAnswersSameUser) {
    // The clash is caught before anything is stored, so carol's type stays 1 even though 0 was
    // posted.
    EXPECT_EQ(post("/6072", R"({"id": 2, "name": "dave", "type": 0})").out,
              text_answer("SAMEUSER"));
    EXPECT_TRUE(sent_messages().empty());
    JsonPtr carol = stored_user(2);
    EXPECT_EQ(text_member(carol.get(), "name"), "carol");
    EXPECT_EQ(int_member(carol.get(), "type"), 1);
}

TEST_F(UsersChangeTest, AbsentMembersPermissionsAndMasksKeepTheirValues) {
    // The change stores the password, the type, the right and the mask text, but keeps the stored
    // permission values 4 and 5. It does not rebuild the masks array from the new text.
    std::string request =
        R"({"id": 2, "password": "new", "type": 2, "permission": 9, "remotePermission": 9,)"
        R"( "localliveview": "0011", "remoteCamera": 1})";
    ASSERT_EQ(post("/6072", request).out, text_answer("OK"));
    JsonPtr carol = stored_user(2);
    EXPECT_EQ(text_member(carol.get(), "name"), "carol");
    EXPECT_EQ(text_member(carol.get(), "password"), "new");
    EXPECT_EQ(int_member(carol.get(), "type"), 2);
    EXPECT_EQ(int_member(carol.get(), "permission"), 4);
    EXPECT_EQ(int_member(carol.get(), "remote_permission"), 5);
    EXPECT_EQ(int_member(carol.get(), "local_event"), 1);
    EXPECT_EQ(int_member(carol.get(), "remote_camera"), 1);
    EXPECT_EQ(text_member(carol.get(), "localliveview"), "0011");
    EXPECT_EQ(text_member(carol.get(), "remoteplayback"), "1");
    EXPECT_EQ(mask(carol.get(), 0), 0);  // the masks stay as stored
}

TEST_F(UsersChangeTest, ANewNameIsCutTo31Characters) {
    // A change cuts the name to 31 characters, while an add keeps 63.
    ASSERT_EQ(post("/6072", R"({"id": 3, "name": ")" + std::string(40, 'x') + "\"}").out,
              text_answer("OK"));
    EXPECT_EQ(text_member(stored_user(3).get(), "name"), std::string(31, 'x'));
}

TEST_F(UsersChangeTest, AFreeSlotIsEnabledAgain) {
    // A change of a disabled slot enables it again, and its stored name stays.
    db(user_line(4, "ghost", 0));
    ASSERT_EQ(post("/6072", R"({"id": 4, "type": 1})").out, text_answer("OK"));
    JsonPtr ghost = stored_user(4);
    EXPECT_EQ(int_member(ghost.get(), "enable"), 1);
    EXPECT_EQ(text_member(ghost.get(), "name"), "ghost");
}

TEST_F(UsersChangeTest, BadJsonAnswersNothing) {
    // Broken JSON gets the bad-request answer, and nothing is sent.
    EXPECT_TRUE(is_bad_request_answer(post("/6072", R"({"id": 2, "name": )").out));
    EXPECT_TRUE(sent_messages().empty());
}

// ---- Concurrent requests ----

// Runs the requests at once, each in a process of its own; their answers in request order.
std::vector<std::string> run_at_once(const std::vector<CgiRequest>& requests,
                                     const std::string& root) {
    // The answers are sized in advance so each thread writes only its own element. `i` is captured
    // by value, and joining before the return keeps the captured references valid.
    std::vector<std::string> answers(requests.size());
    std::vector<std::thread> runs;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        runs.emplace_back(
            [&, i] { answers[i] = nvr::test::run_executable(requests[i], root).out; });
    }
    for (std::thread& run : runs) run.join();
    return answers;
}

// Sixteen processes each change one right of the same user: every change is kept.
TEST_F(UsersChangeTest, ConcurrentChangesOfOneUserLoseNothing) {
    // The ten local rights plus the first six remote ones make sixteen, so each request sets a
    // different right.
    std::vector<std::string> rights = kRightsKeysLocal;
    rights.insert(rights.end(), kRightsKeysRemote.begin(), kRightsKeysRemote.begin() + 6);
    ASSERT_EQ(rights.size(), 16u);
    std::vector<CgiRequest> requests;
    for (const std::string& right : rights) {
        requests.push_back(nvr::test::post_json("/6072", R"({"id": 3, ")" + right + R"(": 1})"));
    }
    for (const std::string& answer : run_at_once(requests, root())) {
        EXPECT_EQ(answer, text_answer("OK"));
    }
    // All sixteen rights must be 1. Any lost change would show as a 0 left by a request that
    // overwrote another's.
    JsonPtr dave = stored_user(3);
    for (const char* field :
         {"local_live_view", "local_playback", "local_retrieve", "local_smart_analysis",
          "local_event", "local_camera", "local_storage", "local_settings", "local_status",
          "local_shutdown", "remote_live_view", "remote_playback", "remote_retrieve",
          "remote_smart_analysis", "remote_event", "remote_camera"}) {
        EXPECT_EQ(int_member(dave.get(), field), 1) << field;
    }
    EXPECT_EQ(text_member(dave.get(), "name"), "dave");
    EXPECT_EQ(daemon_messages_of_type(3505).size(), 16u);
}

// Sixteen processes add a user of the same name at once: one is added, the others are told
// the name is used.
TEST_F(UsersTest, ConcurrentAddsOfOneNameMakeOneUser) {
    // Sixteen copies of one add request.
    std::vector<CgiRequest> requests(
        16, nvr::test::post_json(
                "/6071", R"({"type": 1, "permission": 0, "remotePermission": 0, "name": "twin"})"));
    int added = 0;
    for (const std::string& answer : run_at_once(requests, root())) {
        // Counts the successful adds. Only slot 0 can be won, and every other request must answer
        // "SAMEUSER".
        added += answer == text_answer("id=0");
        EXPECT_TRUE(answer == text_answer("id=0") || answer == text_answer("SAMEUSER")) << answer;
    }
    EXPECT_EQ(added, 1);
    EXPECT_EQ(stored_users().size(), 1u);
    EXPECT_EQ(daemon_messages_of_type(3505).size(), 1u);
}

// A name longer than the compared prefix cannot be added twice either.
TEST_F(UsersTest, ALongNameIsNotAddedTwice) {
    // A 40-character name is stored cut to 63 characters, which leaves it whole. The second add
    // must still be caught as the same name.
    std::string request = R"({"type": 0, "permission": 0, "remotePermission": 0, "name": ")" +
                          std::string(40, 'l') + "\"}";
    EXPECT_EQ(post("/6071", request).out, text_answer("id=0"));
    EXPECT_EQ(post("/6071", request).out, text_answer("SAMEUSER"));
    EXPECT_EQ(stored_users().size(), 1u);
}

// ---- "/6073" ----

TEST_F(UsersTest, DeleteFreesTheSlotAndReports) {
    db(user_line(0, "admin") + user_line(7, "frank"));
    // After a delete, 3505 carries the freed id, 7, and the log record names "admin" though no
    // user was given.
    EXPECT_EQ(post("/6073", R"({"id": 7, "type": 1})").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3505, 3485}));
    EXPECT_EQ(sent[0].int32_at(0), 7);
    expect_log_record(sent[1], 204, 922, "admin");
    JsonPtr frank = stored_user(7);
    // The slot stays but is disabled with an empty name, so the list no longer shows it.
    EXPECT_EQ(int_member(frank.get(), "enable"), 0);
    EXPECT_EQ(text_member(frank.get(), "name"), "");
    EXPECT_EQ(get("/6070").out.find("frank"), std::string::npos);
}

TEST_F(UsersTest, DeleteRejectsIdsAndTypesOutOfRange) {
    db(user_line(0, "admin"));
    // Refused: id 100 or -1, type 4, a missing type or id, and non-JSON. The stored admin must
    // stay enabled.
    for (const char* body : {R"({"id": 100, "type": 0})", R"({"id": -1, "type": 0})",
                             R"({"id": 0})", R"({"id": 0, "type": 4})", R"({"type": 0})", "id=0"}) {
        EXPECT_TRUE(is_bad_request_answer(post("/6073", body).out)) << body;
    }
    EXPECT_TRUE(sent_messages().empty());
    EXPECT_EQ(int_member(stored_user(0).get(), "enable"), 1);
}

// ---- "/6074" ----

TEST_F(UsersTest, FactoryListAnswersNothingWithoutTheFactoryDatabase) {
    // With no `oem_user` records, "/6074" gets the bad-request answer.
    EXPECT_TRUE(is_bad_request_answer(get("/6074").out));
}

TEST_F(UsersTest, FactoryListShowsTheFactoryUsersInUse) {
    // Only the enabled factory user is listed, with its password masked as "********" and fewer
    // keys than "/6070".
    db(R"(put oem_user {"id": 0, "enable": 1, "name": "admin", "password": "p0", "type": 0,)"
       R"( "permission": -1, "remote_permission": 2})"
       "\n"
       R"(put oem_user {"id": 1, "enable": 0, "name": "off", "password": "p1"})"
       "\n");
    EXPECT_EQ(get("/6074").out, json_answer(json_c_text(R"([{"id": 0, "enable": 1, "name": "admin",
                  "password": "********", "type": 0, "permission": -1, "remotePermission": 2}])")));
}

// ---- "/6075" to "/6077" ----

struct PoeCase {
    const char* name;
    const char* rule;
    std::string out;
};

class UsersPoePassword : public UsersTest, public ::testing::WithParamInterface<PoeCase> {};

// A reply too short to hold the number answers the JSON error from its callback, which ends the
// handler's wait at once (left at 0, the flag kept the handler waiting the whole 40 s).
TEST(PoePasswordReply, WithoutANumberTheCallbackAnswersTheErrorAndEndsTheWait) {
    // The callback's output is redirected to a temporary file so it can be read back.
    std::FILE* captured = std::tmpfile();
    ASSERT_NE(captured, nullptr);
    std::FILE* previous = cgiOut;
    cgiOut = captured;
    g_callback_done = 0;
    // Two bytes, too few to hold the number the reply should carry.
    char short_payload[2] = {1, 0};
    qv_msg_header header{};
    header.type = poe_password_msg::kFacts.reply;
    header.size = sizeof short_payload;
    on_system_ipc_callback(nullptr, &header, short_payload);
    // Restored before any check, so later tests write to the real output again.
    cgiOut = previous;
    EXPECT_EQ(g_callback_done.load(), 1);
    std::rewind(captured);
    // Reads at most 127 bytes into a zeroed buffer, so the text always ends in a NUL.
    char text[128]{};
    std::fread(text, 1, sizeof text - 1, captured);
    std::fclose(captured);
    EXPECT_EQ(std::string(text), json_answer(kJsonError));
}

TEST_P(UsersPoePassword, AnswersTheDaemonsNumberOrTheJsonError) {
    // An empty rule gets the default answer "0". The number is cut to nine characters, so
    // -2147483648 becomes "-21474836". No reply, no payload or a one-byte payload gives the JSON
    // error. In every case exactly one 3265 is sent.
    set_standin_rules(GetParam().rule);
    EXPECT_EQ(get("/6075").out, GetParam().out);
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3265}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsersPoePassword,
    ::testing::Values(PoeCase{"Zero", "", text_answer("0")},
                      PoeCase{"Negative", "3265 int=-7\n", text_answer("-7")},
                      PoeCase{"CutToNineCharacters", "3265 int=-2147483648\n",
                              text_answer("-21474836")},
                      PoeCase{"Silent", "3265 silent\n", json_answer(kJsonError)},
                      PoeCase{"NoPayload", "3265 nopayload\n", json_answer(kJsonError)},
                      PoeCase{"ShortPayload", "3265 payload=01\n", json_answer(kJsonError)}),
    [](const auto& info) { return info.param.name; });

// A reply that comes after the handler gave up is not written: the JSON error stands alone.
TEST_F(UsersTest, PoeReplyAfterTheWaitWritesNoSecondResponse) {
    // The wait in milliseconds is the poll count times the poll unit in microseconds, divided by
    // 1000. For instance, 10 polls of 50000 µs give 500 ms, and the reply is delayed 1050 ms, well
    // past the handler's wait.
    const int wait_ms = cgi_reply_wait_polls(3265) * NVR_POLL_UNIT_US / 1000;
    set_standin_rules("3265 delay=" + std::to_string(2 * wait_ms + 50) + "\n");
    EXPECT_EQ(get("/6075").out, json_answer(kJsonError));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3265}));
}

TEST_F(UsersTest, PoeNoticeAndUsersChangedAnswerOk) {
    // "/6076" sends 3267, and "/6077" sends 3505 with no payload. Both answer "OK".
    EXPECT_EQ(get("/6076").out, text_answer("OK"));
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3267}));
    standin().clear_messages();
    EXPECT_EQ(get("/6077").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3505}));
    EXPECT_TRUE(sent[0].payload.empty());
}

}  // namespace
}  // namespace modtest
