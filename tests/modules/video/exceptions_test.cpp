// System exceptions: their action words, mail interval and HTTP notifications ("/6998",
// "/6999").
#include <string>

#include "core/json_array.h"
#include "tests/modules/support/event_test_support.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// The exact answer text every accepted "/6998" post must print, built once so each test compares
// whole output strings.
const std::string kSuccess = json_answer(json_c_text(R"({"status": "CGI SUCCESS"})"));

// Each case gives a name, a path, a request body and the expected output. All four expect empty
// output: seven words, a non-array "exception", a body without "exception" and a form-encoded
// body.
const RequestCase kExceptionChecks[] = {
    {"SevenWords", "/6998", R"({"exception": [1, 2, 3, 4, 5, 6, 7]})", ""},
    {"WordsNotArray", "/6998", R"({"exception": 5})", ""},
    {"WithoutWords", "/6998", R"({"recordFailedMailInterval": 5})", ""},
    {"NotJson", "/6998", "exception=1", ""},
};
// case_name turns each entry's first field into the test name, so a failure reads, for example,
// Exceptions/RequestCases.SevenWords.
INSTANTIATE_TEST_SUITE_P(Exceptions, RequestCases, ::testing::ValuesIn(kExceptionChecks),
                         case_name);

class ExceptionTest : public EventTest {};

// Eight words are accepted, and the getter pads the list to twelve with zeros. The mail interval
// is stored beside the words, and the post sends one message, of type 2104.
TEST_F(ExceptionTest, EightWordsLeaveTheRestZero) {
    CgiResult result =
        post("/6998", R"({"exception": [1, 2, 3, 4, 5, 6, 7, 8], "recordFailedMailInterval": 30})");
    EXPECT_EQ(result.out, kSuccess);
    EXPECT_EQ(types_of(sent_by(result)), (std::vector<int32_t>{2104}));
    JsonPtr answer = json_body(get("/6999"));
    EXPECT_EQ(member_text(answer.get(), "exception"),
              json_c_text("[1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0]"));
    EXPECT_EQ(int_member(answer.get(), "recordFailedMailInterval"), 30);
}

// Thirteen words are cut to the first twelve. Over-long texts are cut to fixed lengths: a
// 600-character url to 512, a 120-character username to 96 and an 80-character password to 64. The
// unknown name "unknown" is ignored, and adding HTTP parameters adds a second message, 3394.
TEST_F(ExceptionTest, HttpNotificationsAreStoredByName) {
    CgiResult result = post("/6998", R"({"exception": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13],
        "httpParams": {"hdd_full": {"url": ")" +
                                         std::string(600, 'u') + R"(", "username": ")" +
                                         std::string(120, 'n') + R"(", "password": ")" +
                                         std::string(80, 'p') + R"("}, "unknown": {"url": "x"}}})");
    EXPECT_EQ(result.out, kSuccess);
    EXPECT_EQ(types_of(sent_by(result)), (std::vector<int32_t>{2104, 3394}));
    JsonPtr first = stored_at("except_http_notification_params", 0);
    // Only the named event gets channel 0. Records 1 and 13 are still stored but hold channel -1,
    // which is why both ends of the index range are checked.
    EXPECT_EQ(int_member(first.get(), "channel"), 0);
    EXPECT_EQ(text_member(first.get(), "url"), std::string(512, 'u'));
    EXPECT_EQ(text_member(first.get(), "username"), std::string(96, 'n'));
    EXPECT_EQ(text_member(first.get(), "password"), std::string(64, 'p'));
    EXPECT_EQ(int_member(stored_at("except_http_notification_params", 1).get(), "channel"), -1);
    EXPECT_EQ(int_member(stored_at("except_http_notification_params", 13).get(), "channel"), -1);
    JsonPtr answer = json_body(get("/6999"));
    json_object* params = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(answer.get(), "httpParams", &params));
    // The getter lists all twelve names in this fixed order, whatever the order or subset that was
    // posted.
    EXPECT_EQ(keys_of(params),
              (std::vector<std::string>{"hdd_full", "hdd_error", "no_hdd", "network_disconnect",
                                        "ip_conflict", "illegal_access", "record_failed",
                                        "video_signal_exception", "raid_degraded", "fan_error",
                                        "temperature_high", "poe_overload"}));
    json_object* full = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(params, "hdd_full", &full));
    EXPECT_EQ(text_member(full, "url"), std::string(512, 'u'));
    EXPECT_EQ(member_text(answer.get(), "exception"),
              json_c_text("[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]"));
}

}  // namespace
}  // namespace modtest
