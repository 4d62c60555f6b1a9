// Recycle mode ("/6204", "/6205"), the S.M.A.R.T. verdict ("/6206"), the eSATA automatic backup
// settings and state ("/6220"-"/6222"), the export disk ("/6223"), eSATA formatting and the
// format progress ("/6224", "/6227"), the automatic backup ("/6225", "/6226").
#include <string>
#include <vector>

#include "tests/modules/storage/storage_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Adds nothing to ModuleTest. It exists so the parameterised suites below can derive from it.
class BackupsTest : public ModuleTest {};

// ---- "/6204", "/6205" ----

TEST_F(BackupsTest, RecycleModeIsSetAndReadBack) {
    EXPECT_EQ(get("/6205").out, json_answer(json_c_text(R"({"mode": 1, "esata": 0})")));
    EXPECT_EQ(post("/6204", R"({"mode": 2, "esata": 1})").out,
              json_answer(json_c_text(R"({"status": "OK"})")));
    EXPECT_EQ(get("/6205").out, json_answer(json_c_text(R"({"mode": 2, "esata": 1})")));
    std::vector<DaemonMessage> sent = sent_messages();
    // Proves the order of messages: one read, one set, one read, with no extra message sent by the
    // set.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3431, 3475, 3431}));
    EXPECT_EQ(sent[0].as<recycle_get_msg>().zero, 0);
    EXPECT_EQ(sent[1].as<recycle_set_msg>().modes.mode, 2);
    EXPECT_EQ(sent[1].as<recycle_set_msg>().modes.esata, 1);
}

// ---- "/6206" ----

struct SmartCase {
    // port is what the request must send in message 3403; evaluation is what the page must answer
    // for that port.
    const char* name;
    std::string request;
    int32_t port;    // sent
    int evaluation;  // answered
};

class Smart : public BackupsTest, public ::testing::WithParamInterface<SmartCase> {};

TEST_P(Smart, AsksForTheLastOfTheFirstPorts) {
    JsonPtr answer = json_body(post("/6206", GetParam().request));
    ASSERT_TRUE(answer);
    EXPECT_EQ(int_member(answer.get(), "selfEvaluation"), GetParam().evaluation);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3403}));
    EXPECT_EQ(sent[0].as<smart_attr_msg>().port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Smart,
    ::testing::Values(SmartCase{"TwoPorts", R"({"num": 2, "port": [17, 3]})", 3, 1},
                      SmartCase{"FirstOfTwo", R"({"num": 1, "port": [2, 17]})", 2, 1},
                      SmartCase{"NumBeyondTheList", R"({"num": 9, "port": [1, 17]})", 17, 0},
                      SmartCase{"NoDisk", R"({"num": 1, "port": [30]})", 30, 0}),
    [](const auto& info) { return info.param.name; });

// payload holds the raw bytes of the 3403 reply, which the case turns into hex.
struct VerdictCase {
    const char* name;
    std::string payload;  // of the reply
    int evaluation;
};

class SmartVerdict : public BackupsTest, public ::testing::WithParamInterface<VerdictCase> {};

// Each 80-byte payload yields 1 wherever PASSED sits, even at offset 37 where it straddles byte
// 40. The 46-byte payload yields 0 because its tail after the whole records is dropped. "FAILED",
// an all-'x' payload and an empty payload all yield 0.
TEST_P(SmartVerdict, IsSearchedWithinTheWholeRecordsOnly) {
    set_standin_rules(
        reply_rule(3403, hex_of(GetParam().payload.data(), GetParam().payload.size())));
    JsonPtr answer = json_body(post("/6206", R"({"num": 1, "port": [1]})"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(int_member(answer.get(), "selfEvaluation"), GetParam().evaluation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmartVerdict,
    ::testing::Values(
        VerdictCase{"InTheSecondRecord", std::string(40, 'x') + "PASSED" + std::string(34, 'y'), 1},
        VerdictCase{"AcrossRecords", std::string(37, 'x') + "PASSED" + std::string(37, 'y'), 1},
        VerdictCase{"NoNulAnywhere", std::string(80, 'x'), 0},
        VerdictCase{"InAPartialRecord", std::string(40, 'x') + "PASSED", 0},
        VerdictCase{"Failed", "FAILED" + std::string(34, '\0'), 0}, VerdictCase{"Empty", "", 0}),
    [](const auto& info) { return info.param.name; });

// ---- "/6220", "/6221", "/6222" ----

const std::string kBackupSettings =
    R"("enable": 1, "streamType": 1, "fileType": 2, "recycle": 1, "channel": "1010",)"
    R"( "backupTime": "02:00", "device": 1, "port": 35)";

// The default read shows zeros and empty texts. After a start with stopBackup 0, the read returns
// exactly the posted settings without stopBackup, and one 1316 message with stop 0 is sent.
TEST_F(BackupsTest, BackupSettingsAreStoredWhenNotStopping) {
    EXPECT_EQ(get("/6220").out,
              json_answer(json_c_text(R"({"enable": 0, "streamType": 0, "fileType": 0,
                  "recycle": 0, "channel": "", "backupTime": "", "device": 0, "port": 0})")));
    EXPECT_EQ(post("/6221", R"({"stopBackup": 0, )" + kBackupSettings + "}").out,
              json_answer(json_c_text(R"({"result": 0})")));
    EXPECT_EQ(get("/6220").out, json_answer(json_c_text("{" + kBackupSettings + "}")));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1316}));
    EXPECT_EQ(sent[0].as<esata_backup_msg>().stop, 0);
}

// With stopBackup 1 the database is byte-for-byte unchanged, yet the daemon is still told, with
// stop set to 1.
TEST_F(BackupsTest, StoppingTheBackupStoresNothing) {
    std::string before = database_snapshot();
    EXPECT_EQ(post("/6221", R"({"stopBackup": 1, )" + kBackupSettings + "}").out,
              json_answer(json_c_text(R"({"result": 0})")));
    EXPECT_EQ(database_snapshot(), before);
    EXPECT_EQ(daemon_messages_of_type(1316).at(0).as<esata_backup_msg>().stop, 1);
}

// 70 channel characters are stored as 64, and 40 time characters as 31. Over-long texts are cut
// rather than refused, and the stored key is backup_time.
TEST_F(BackupsTest, BackupTextsAreCutToTheirFields) {
    post("/6221", R"({"stopBackup": 0, "channel": ")" + std::string(70, '1') +
                      R"(", "backupTime": ")" + std::string(40, 't') + R"("})");
    JsonPtr stored = parse_json(db("dump esata_auto_backup\n"));
    EXPECT_EQ(text_member(stored.get(), "channel"), std::string(64, '1'));
    EXPECT_EQ(text_member(stored.get(), "backup_time"), std::string(31, 't'));
}

TEST_F(BackupsTest, BackupStatusFollowsTheBackup) {
    EXPECT_EQ(get("/6222").out, json_answer(json_c_text(R"({"status": 0, "percent": "100.0",
                  "last_time": "2026-12-01 02:00:00", "capacity": 931})")));
    post("/6221", R"({"stopBackup": 0})");
    JsonPtr answer = json_body(get("/6222"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(int_member(answer.get(), "status"), 1);
    EXPECT_EQ(text_member(answer.get(), "percent"), "42.5");
}

// The time field has no terminator and is answered as all 32 of its bytes. The percent is printed
// with one decimal, so 7.25 shows as 7.2. A capacity of -1 stays signed.
TEST_F(BackupsTest, BackupStatusTimeEndsAtItsField) {
    esata_backup_state state{};
    std::memset(state.last_time, '9', sizeof state.last_time);
    state.percent = 7.25f;
    state.capacity = -1;
    set_standin_rules(reply_rule(1317, hex_of(state)));
    EXPECT_EQ(get("/6222").out, json_answer(json_c_text(R"({"status": 0, "percent": "7.2",
                                    "last_time": ")" + std::string(32, '9') +
                                                        R"(", "capacity": -1})")));
}

// ---- "/6223" ----

TEST_F(BackupsTest, ExportDiskIsTheFirstOfTypeFive) {
    // With the default reply the port is 35. With records of types 4, 5, 5 the first type-5 port,
    // 30, wins. When the type-5 record is cut to 180 bytes it is not read, so no type-5 port is
    // found and the result is -1.
    EXPECT_EQ(get("/6223").out, json_answer(json_c_text(R"({"port": 35, "result": 0})")));
    export_disk_record other{};
    other.port = 9;
    other.type = 4;
    export_disk_record usb{};
    usb.port = 30;
    usb.type = 5;
    set_standin_rules(reply_rule(3457, hex_of(std::vector{other, usb, usb})));
    EXPECT_EQ(get("/6223").out, json_answer(json_c_text(R"({"port": 30, "result": 0})")));
    set_standin_rules(reply_rule(3457, hex_of(other) + hex_of(&usb, 180)));  // a partial one
    EXPECT_EQ(get("/6223").out, json_answer(json_c_text(R"({"result": -1})")));
}

// ---- "/6224", "/6227" ----

TEST_F(BackupsTest, EsataFormatIsFollowedByItsProgress) {
    EXPECT_EQ(get("/6227").out,
              json_answer(json_c_text(R"({"status": 0, "port": 0, "type": 0, "percent": 0})")));
    EXPECT_EQ(post("/6224", R"({"port": 35})").out, json_answer(json_c_text(R"({"result": 0})")));
    EXPECT_EQ(daemon_messages_of_type(3535).at(0).as<esata_format_msg>().port, 35);
    const char* expected[] = {
        R"({"status": 1, "port": 35, "type": 0, "percent": 0})",
        R"({"status": 1, "port": 35, "type": 0, "percent": 50})",
        R"({"status": 0, "port": 35, "type": 0, "percent": 100})",
    };
    for (const char* progress : expected) {
        EXPECT_EQ(get("/6227").out, json_answer(json_c_text(progress)));
    }
}

// Values above 127 come back as 200 and 255. Read as signed bytes they would have turned negative.
TEST_F(BackupsTest, FormatProgressBytesAreUnsigned) {
    format_state_record state{};
    state.status = 3;
    state.percent = 200;
    state.port = 255;
    state.type = 7;
    set_standin_rules(reply_rule(3540, hex_of(state)));
    EXPECT_EQ(get("/6227").out,
              json_answer(json_c_text(R"({"status": 3, "port": 255, "type": 7, "percent": 200})")));
}

// Port 37, a negative port and a missing port each get kJsonError before any message is sent, as
// the empty message list proves.
TEST_F(BackupsTest, BadEsataPortGetsTheJsonErrorAndSendsNothing) {
    for (const char* request : {R"({"port": 37})", R"({"port": -1})", R"({"disk": 3})"}) {
        EXPECT_EQ(post("/6224", request).out, json_answer(kJsonError)) << request;
    }
    EXPECT_TRUE(daemon_messages().empty());
}

// ---- "/6225", "/6226" ----

TEST_F(BackupsTest, AutomaticBackupStatusAndStop) {
    // The status follows /6221's start, and /6226 stops the backup, so the next read is 0 again.
    EXPECT_EQ(get("/6225").out, json_answer(json_c_text(R"({"status": 0})")));
    post("/6221", R"({"stopBackup": 0})");
    EXPECT_EQ(get("/6225").out, json_answer(json_c_text(R"({"status": 1})")));
    EXPECT_EQ(post("/6226", "").out, json_answer(json_c_text(R"({"result": 0})")));
    EXPECT_EQ(get("/6225").out, json_answer(json_c_text(R"({"status": 0})")));
}

// RecycleSetAnswerNotRead shows that an empty 3475 reply still answers OK. RecycleGetOneWord shows
// that one word is too short for the mode pair. The zeros= rules send replies too short for their
// record and expect kJsonError.
const RequestCase kBackupCases[] = {
    {"RecycleSetNotJson", "/6204", "mode=1", ""},
    {"RecycleSetAnswerNotRead", "/6204", R"({"mode": 1})", json_answer(R"({ "status": "OK" })"),
     "3475 payload=\n"},
    {"RecycleSetSilent", "/6204", R"({"mode": 1})", json_answer(kJsonError), "3475 silent\n"},
    {"RecycleGetOneWord", "/6205", "", json_answer(kJsonError), "3431 int=1\n"},
    {"SmartNoPorts", "/6206", R"({"num": 0, "port": [1]})", ""},
    {"SmartEmptyList", "/6206", R"({"num": 2, "port": []})", ""},
    {"SmartNotAList", "/6206", R"({"num": 1, "port": 3})", ""},
    {"SmartPortOutsideTheTable", "/6206", R"({"num": 2, "port": [1, 40]})", ""},
    {"SmartNotJson", "/6206", "num=1", ""},
    {"SmartSilent", "/6206", R"({"num": 1, "port": [1]})", json_answer(kJsonError),
     "3403 silent\n"},
    {"BackupNotJson", "/6221", "stopBackup=0", ""},
    {"BackupSilent", "/6221", R"({"stopBackup": 1})", json_answer(kJsonError), "1316 silent\n"},
    {"BackupStatusShort", "/6222", "", json_answer(kJsonError), "1317 zeros=47\n"},
    {"ExportSilent", "/6223", "", json_answer(kJsonError), "3457 silent\n"},
    {"EsataFormatNotJson", "/6224", "port=3", ""},
    {"EsataFormatNoResult", "/6224", R"({"port": 0})", json_answer(kJsonError), "3535 payload=\n"},
    {"AutoBackupSilent", "/6225", "", json_answer(kJsonError), "3536 silent\n"},
    {"AutoBackupStopSilent", "/6226", "", json_answer(kJsonError), "3537 silent\n"},
    {"FormatProgressShort", "/6227", "", json_answer(kJsonError), "3540 zeros=11\n"},
};
// Runs these cases through the shared RequestCases suite, named by case_name.
INSTANTIATE_TEST_SUITE_P(Backups, RequestCases, ::testing::ValuesIn(kBackupCases), case_name);

}  // namespace
}  // namespace modtest
