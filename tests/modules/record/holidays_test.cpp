// Holidays: the stored list and one holiday stored at a time, told to the daemon (1401) and
// logged on holiday id + 1.
#include <string>

#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Exercises the holiday list at /6030 and the single-holiday setter at /6031. A set stores one
// holiday by id and sends a 1401 message with an empty payload, followed by a 3485 log. The list
// then answers every stored holiday in id order. Refused bodies answer nothing.
class HolidayTest : public ModuleTest {};

const std::string kNewYear =
    R"({"id": 4, "enable": 1, "name": "New Year", "type": 2, "startYear": 2027, "startMon": 1,
        "startMDay": 1, "startMWeek": 0, "startWDay": 5, "endYear": 2027, "endMon": 1,
        "endMDay": 2, "endMWeek": 1, "endWDay": 6})";

TEST_F(HolidayTest, NewDeviceHasNone) {
    EXPECT_EQ(get("/6030").out, json_answer(json_c_text(R"({"holidays": []})")));
}

// For id 4 the log records channel 5, one more than the id, with sub type 204 and param type 920.
TEST_F(HolidayTest, SetStoresTellsLogsAndTheListAnswersIt) {
    CgiResult result = post("/6031", kNewYear);
    EXPECT_EQ(result.out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1401, 3485}));
    EXPECT_TRUE(sent[0].payload.empty());
    cgi_log_info record = sent[1].log_record();
    EXPECT_EQ(record.sub_type, 204);
    EXPECT_EQ(record.param_type, 920);
    EXPECT_EQ(record.channel, 5);

    // A holiday with only id, enable and type is accepted. Its missing members list as 0, its
    // missing name lists as "(null)", and it comes before id 4 in the answer.
    ASSERT_EQ(post("/6031", R"({"id": 0, "enable": 0, "type": 0})").out, text_answer("OK"));
    EXPECT_EQ(get("/6030").out, json_answer(json_c_text(
                                    R"json({"holidays": [
                  {"id": 0, "enable": 0, "name": "(null)", "type": 0, "startYear": 0,
                   "startMon": 0, "startMDay": 0, "startMWeek": 0, "startWDay": 0, "endYear": 0,
                   "endMon": 0, "endMDay": 0, "endMWeek": 0, "endWDay": 0},
                  {"id": 4, "enable": 1, "name": "New Year", "type": 2, "startYear": 2027,
                   "startMon": 1, "startMDay": 1, "startMWeek": 0, "startWDay": 5,
                   "endYear": 2027, "endMon": 1, "endMDay": 2, "endMWeek": 1,
                   "endWDay": 6}]})json")));
}

// A 300-character name is stored as its first 255 characters.
TEST_F(HolidayTest, NameIsCutTo255) {
    std::string request =
        R"({"id": 31, "enable": 1, "type": 0, "name": ")" + std::string(300, 'h') + R"("})";
    ASSERT_EQ(post("/6031", request).out, text_answer("OK"));
    EXPECT_EQ(text_member(parse_json(db("dump holiday 31\n")).get(), "name"),
              std::string(255, 'h'));
}

// Ids run from 0 to 31, enable is 0 or 1, and type must not be negative. id, enable and type are
// all required, and a body that is empty or not JSON is refused as well.
const RequestCase kRefusedHolidays[] = {
    {"Id32", "/6031", R"({"id": 32, "enable": 1, "type": 0})", ""},
    {"IdMinus1", "/6031", R"({"id": -1, "enable": 1, "type": 0})", ""},
    {"NoId", "/6031", R"({"enable": 1, "type": 0})", ""},
    {"EnableTwo", "/6031", R"({"id": 1, "enable": 2, "type": 0})", ""},
    {"NoEnable", "/6031", R"({"id": 1, "type": 0})", ""},
    {"NegativeType", "/6031", R"({"id": 1, "enable": 1, "type": -1})", ""},
    {"NoType", "/6031", R"({"id": 1, "enable": 1})", ""},
    {"NotJson", "/6031", "id=1", ""},
    {"Empty", "/6031", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Holidays, RequestCases, ::testing::ValuesIn(kRefusedHolidays), case_name);

}  // namespace
}  // namespace modtest
