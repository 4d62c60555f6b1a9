// Secrets stay on the recorder: a known secret stored in every secret field of every kind that
// has one shows in no getter's answer (the placeholder stands in its place), and a setter that
// receives the placeholder back keeps the stored secret.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/json_fields.h"
#include "modules/module_tables.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

const std::string kSecret = "Kn0wnSecret42";

// The stored fields of each record that hold a secret.
const std::map<std::string, std::vector<std::string>> kSecretFields = {
    {"user_record", {"password"}},
    {"oem_user_record", {"password"}},
    {"camera_record", {"password"}},
    {"pppoe_record", {"password"}},
    {"ddns_record", {"password"}},
    {"email_record", {"password"}},
    {"snmp_record",
     {"read_auth_password", "read_pri_password", "write_auth_password", "write_pri_password"}},
    {"http_notification_record", {"password"}},
    {"disk_record", {"password"}},
    {"face_event_record", {"http_password"}},
};

// Members a stored row needs besides its secrets to be shown at all.
const std::map<std::string, std::string> kShownRow = {
    {"user_record", R"("enable": 1, "name": "holder", )"},
    {"oem_user_record", R"("enable": 1, "name": "holder", )"},
    {"disk_record", R"("enable": 1, "type": 10, )"},
};

class SecretsTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        db("set-param session_check 0\nset-param poepsd " + kSecret + "\n" + secret_rows());
    }

    // A "put" of the first key of every kind (store 1 of a family: every family has one) whose
    // record holds secrets, with the secret in each of them, from the tool's list of kinds.
    std::string secret_rows() {
        std::istringstream kinds(db("kinds\n"));
        std::string commands;
        std::string line;
        while (std::getline(kinds, line)) {
            std::istringstream columns(line);
            std::string store, record, ids;
            std::getline(columns, store, '\t');
            std::getline(columns, record, '\t');
            std::getline(columns, ids, '\t');
            auto fields = kSecretFields.find(record);
            if (fields == kSecretFields.end())
                continue;
            if (std::size_t family = store.find("%d"); family != std::string::npos)
                store.replace(family, 2, "1");
            std::string first_id = ids.substr(3, ids.find_first_of(".", 3) - 3);
            if (record == "user_record")
                first_id = "5";  // slot 0 stays free of the table
            std::string body = "{" + (kShownRow.count(record) ? kShownRow.at(record) : "");
            for (const std::string& field : fields->second)
                body += "\"" + field + "\": \"" + kSecret + "\", ";
            body.resize(body.size() - 2);
            commands += "put " + store + " " + first_id + " " + body + "}\n";
            ++secret_kinds_;
        }
        return commands;
    }

    int secret_kinds_ = 0;
};

bool is_getter(const RequestInfo& info) {
    return std::string(info.handler).find("_get_") != std::string::npos;
}

// Names the first key wherever a getter looks for one.
const std::string kFirstKey = R"({"chnid": 0, "id": 0, "channel": 0, "port": 1})";

CgiRequest first_key_request(const RequestInfo& info) {
    if (info.method == RequestMethod::Get)
        return nvr::test::get_request(info.id, kFirstKey);
    return nvr::test::post_json(info.id, kFirstKey);
}

TEST_F(SecretsTest, NoGetterAnswersAStoredSecret) {
    EXPECT_GE(secret_kinds_, 20) << "the kinds holding secrets were not found";
    int getters = 0;
    for (const ModuleDecl* module : module_order()) {
        for (const RequestInfo& info : module->infos) {
            if (!is_getter(info))
                continue;
            CgiResult result = run(first_key_request(info));
            EXPECT_EQ(result.out.find(kSecret), std::string::npos) << info.id << ": " << result.out;
            ++getters;
        }
    }
    EXPECT_GT(getters, 50);
}

// The getters of the stored secrets show the placeholder: the table above is not vacuous.
TEST_F(SecretsTest, TheGettersOfSecretsShowThePlaceholder) {
    for (const char* id : {"/6070", "/2000", "/2016", "/7010", "/7020", "/7030", "/7090"}) {
        std::string answer = request(id, kFirstKey).out;
        EXPECT_NE(answer.find(kSecretPlaceholder), std::string::npos) << id << ": " << answer;
    }
    EXPECT_NE(get("/6074").out.find(kSecretPlaceholder), std::string::npos);
}

struct KeepCase {
    const char* name;
    const char* id;
    std::string body;     // sends the placeholder back
    std::string kind;     // where the secret is stored
    std::string member;   // the stored field
    std::string written;  // a member of the same record that the request did change
    int written_value;
};

class SecretKept : public SecretsTest, public ::testing::WithParamInterface<KeepCase> {};

const std::string kPlaceholder = std::string("\"") + kSecretPlaceholder + "\"";

TEST_P(SecretKept, ASetterReceivingThePlaceholderKeepsTheStoredSecret) {
    run(nvr::test::post_json(GetParam().id, GetParam().body));
    std::vector<JsonPtr> records = stored(GetParam().kind);
    bool found = false;
    for (JsonPtr& record : records) {
        if (int_member(record.get(), GetParam().written.c_str()) != GetParam().written_value)
            continue;
        found = true;
        EXPECT_EQ(text_member(record.get(), GetParam().member.c_str()), kSecret)
            << GetParam().kind << " lost its " << GetParam().member;
    }
    EXPECT_TRUE(found) << "the request stored nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecretKept,
    ::testing::Values(
        KeepCase{"UserPassword", "/6072",
                 R"({"id": 5, "type": 2, "password": )" + kPlaceholder + "}", "user", "password",
                 "type", 2},
        KeepCase{"CameraLogin", "/2017",
                 R"({"id": 0, "userName": "admin", "password": )" + kPlaceholder + "}", "camera",
                 "password", "id", 0},
        KeepCase{"Pppoe", "/7011",
                 R"({"enable": 1, "userName": "u", "password": )" + kPlaceholder + "}", "pppoe",
                 "password", "enable", 1},
        KeepCase{"Ddns", "/7021",
                 R"({"enable": 1, "updateFreq": 5, "password": )" + kPlaceholder + "}", "ddns",
                 "password", "update_freq", 5},
        KeepCase{"Email", "/7031",
                 R"({"smtpPort": 25, "captureInterval": 7, "enableTls": 0, "enableAttach": 0,)"
                 R"( "password": )" +
                     kPlaceholder + "}",
                 "email", "password", "capture_interval", 7},
        KeepCase{"Snmp", "/7091",
                 R"({"port": 162, "read_auth_password": )" + kPlaceholder +
                     R"(, "write_pri_password": )" + kPlaceholder + "}",
                 "snmp", "write_pri_password", "port", 162},
        KeepCase{"ExceptionHttp", "/6998",
                 R"({"exception": [0, 0, 0, 0, 0, 0, 0, 0], "httpParams": {"hdd_full": )"
                 R"({"url": "http://10.0.0.9/", "username": "u", "password": )" +
                     kPlaceholder + "}}}",
                 "except_http_notification_params", "password", "channel", 0},
        KeepCase{"FaceHttp", "/2077",
                 R"({"chnId": 0, "recordSeconds": 12, "httpPassword": )" + kPlaceholder + "}",
                 "face_event", "http_password", "record_seconds", 12},
        KeepCase{"PeopleCountHttp", "/2070",
                 R"({"groupid": 0, "httpParams": {"url": "http://10.0.0.9/", "username": "u",)"
                 R"( "password": )" +
                     kPlaceholder + "}}",
                 "people_cnt_http_notification_params", "password", "channel", 0},
        KeepCase{"PosHttp", "/2074",
                 R"({"id": 0, "httpParams": {"url": "http://10.0.0.9/", "username": "u",)"
                 R"( "password": )" +
                     kPlaceholder + "}}",
                 "pos_http_notification_params", "password", "channel", 0},
        KeepCase{"QuickCamera", "/3304",
                 R"({"id": 0, "enable": 1, "ipAddr": "10.0.0.3", "managePort": 8123,)"
                 R"( "userName": "u", "password": )" +
                     kPlaceholder + "}",
                 "camera", "password", "manage_port", 8123},
        KeepCase{
            "NetworkDisk", "/6203",
            R"({"port": 1, "type": 10, "address": "10.0.0.5", "password": )" + kPlaceholder + "}",
            "disk", "password", "enable", 1}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace modtest
