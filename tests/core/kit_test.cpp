// The smaller pieces of the module kit: channel masks, 64-bit and custom field rows, reply
// dispatch by record size, bounded reply reading, the log record's channel number, the message
// declarations.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/channel_mask.h"
#include "core/json_array.h"
#include "core/json_fields.h"
#include "core/messages/catalog.h"
#include "core/module_link.h"
#include "core/relay.h"
#include "core/reply_dispatch.h"
#include "core/request.h"
#include "tests/core/core_test_support.h"

namespace {

// ---- channel masks ----

TEST(ChannelMask, TextAndMaskAgreeOnBits31_32And63) {
    // Character i of the text is bit i of the mask. Width 65 allows 64 characters plus the NUL,
    // and writing the mask back into a 65-byte buffer must reproduce the same text.
    std::string text(64, '0');
    text[0] = text[31] = text[32] = text[63] = '1';
    uint64_t mask = channel_mask_of_text(text.c_str(), 65);
    EXPECT_EQ(mask, 1 | uint64_t{1} << 31 | uint64_t{1} << 32 | uint64_t{1} << 63);
    char back[65];
    channel_text_of_mask(mask, back, sizeof back);
    EXPECT_EQ(std::string(back), text);
}

// Width 2 reads only "11", giving 3. A '1' at index 64 is past the 64 characters and is ignored,
// giving 0. "1x1" gives 5: the 'x' sets no bit, and reading continues to bit 2. A 4-byte buffer
// gets the first three characters. channel_bit gives 0 for any channel outside 0..63.
TEST(ChannelMask, TextsEndAtTheirWidthAndAfterSixtyFourCharacters) {
    EXPECT_EQ(channel_mask_of_text("1111", 2), 3u);
    EXPECT_EQ(channel_mask_of_text(nullptr, 65), 0u);
    EXPECT_EQ(channel_mask_of_text((std::string(64, '0') + "1").c_str(), 100), 0u);
    EXPECT_EQ(channel_mask_of_text("1x1", 65), 5u);
    char short_text[4];
    channel_text_of_mask(~uint64_t{0}, short_text, sizeof short_text);
    EXPECT_STREQ(short_text, "111");
    EXPECT_EQ(channel_bit(64), 0u);
    EXPECT_EQ(channel_bit(-1), 0u);
    EXPECT_EQ(channel_bit(63), uint64_t{1} << 63);
}

// ---- 64-bit, non-empty and custom rows ----

struct page {
    int32_t id;
    char name[16];
    // Read and written by a 64-bit row, so values above the 32-bit range survive the round trip.
    uint64_t mask;
    // Has no built-in row type; encode_pair and decode_pair carry it as a two-element JSON array.
    int32_t pair[2];
};

// memcpy reads the two integers out of the untyped field pointer without casting it to int32_t*.
json_object* encode_pair(const void* field) {
    int32_t pair[2];
    std::memcpy(pair, field, sizeof pair);
    json_object* array = json_object_new_array();
    json_object_array_add(array, json_object_new_int(pair[0]));
    json_object_array_add(array, json_object_new_int(pair[1]));
    return array;
}

// Refuses anything but an array of two.
int decode_pair(json_object* member, void* field) {
    // json_array_size is 0 for any non-array, so a text such as "1,2" is refused here along with
    // arrays of the wrong length.
    if (json_array_size(member) != 2)
        return -1;
    int32_t pair[2] = {json_object_get_int(json_array_element(member, 0)),
                       json_object_get_int(json_array_element(member, 1))};
    // The field is written only after the length check, so a refused member leaves it as it was.
    std::memcpy(field, pair, sizeof pair);
    return 0;
}

// id is required within 0..63, name is required and non-empty, mask is optional, and pair is
// required and goes through the custom functions.
constexpr std::array kPageFields{
    JSON_INT_FIELD(page, id, "id").required_in(0, 63),
    JSON_TEXT_FIELD(page, name, "name").required_non_empty(),
    JSON_U64_FIELD(page, mask, "mask"),
    JSON_CUSTOM_FIELD(page, pair, "pair", encode_pair, decode_pair).required_present(),
};

struct PageCase {
    const char* name;
    const char* request;
    bool accepted;
};

class PageRequest : public ::testing::TestWithParam<PageCase> {};

// decode_checked yields a record only when the text parses and every row passes its check. "id=1"
// is not JSON and gives nothing.
TEST_P(PageRequest, IsDecodedOnlyWhenEveryRowAccepts) {
    std::optional<page> decoded = decode_checked<page>(GetParam().request, kPageFields);
    EXPECT_EQ(decoded.has_value(), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PageRequest,
    ::testing::Values(PageCase{"Complete", R"({"id": 1, "name": "a", "pair": [1, 2]})", true},
                      PageCase{"EmptyName", R"({"id": 1, "name": "", "pair": [1, 2]})", false},
                      PageCase{"NoName", R"({"id": 1, "pair": [1, 2]})", false},
                      PageCase{"PairTooShort", R"({"id": 1, "name": "a", "pair": [1]})", false},
                      PageCase{"PairIsText", R"({"id": 1, "name": "a", "pair": "1,2"})", false},
                      PageCase{"NoPair", R"({"id": 1, "name": "a"})", false},
                      PageCase{"IdSixtyFour", R"({"id": 64, "name": "a", "pair": [1, 2]})", false},
                      PageCase{"NotJson", "id=1", false}),
    [](const auto& info) { return info.param.name; });

// The members arrive out of table order. 18446744073709551615 is 2^64 − 1, and it must read back
// as all 64 bits. Encoding lists the rows in table order, with pair as the array encode_pair
// builds.
TEST(PageFields, SixtyFourBitMaskAndCustomRowRoundTripInTableOrder) {
    std::optional<page> decoded = decode_checked<page>(
        R"({"pair": [7, -8], "mask": 18446744073709551615, "name": "north", "id": 5})",
        kPageFields);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->mask, ~uint64_t{0});
    EXPECT_EQ(decoded->pair[1], -8);
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), kPageFields, *decoded);
    EXPECT_STREQ(
        json_object_to_json_string(answer.get()),
        R"({ "id": 5, "name": "north", "mask": 18446744073709551615, "pair": [ 7, -8 ] })");
}

// ---- reply dispatch ----

struct big_record {
    char bytes[80];
};
// Its reply records are 80 bytes, and the catalog does not list this message (see is_listed at the
// end).
struct query_msg {
    static constexpr MessageFacts kFacts{.type = 9100, .reply = 14100, .name = "test query"};
    using reply_record = big_record;
    int32_t channel;
};

// -1 marks that record_count was never reached.
int g_count = -1;
// Returns false, which tells the dispatcher no answer was sent.
bool record_count(int count, void*) {
    g_count = count;
    return false;
}

// Pairs a header size with the record count the callback should receive.
class Dispatch : public ::testing::TestWithParam<std::pair<uint32_t, int>> {};

// reply_row takes the record size from reply_record and the type from kFacts.reply. The count is
// the size divided by 80, rounded down: 79 gives 0, 159 gives 1 and 160 gives 2. The 200-byte
// payload covers the largest size tried.
TEST_P(Dispatch, CountsWholeRecordsOnly) {
    constexpr ReplyRow rows[] = {reply_row<query_msg>(record_count)};
    static_assert(rows[0].record_size == 80 && rows[0].type == 14100);
    std::vector<char> payload(200);
    qv_msg_header header{};
    header.type = 14100;
    header.size = GetParam().first;
    g_count = -1;
    dispatch_reply(rows, &header, payload.data());
    EXPECT_EQ(g_count, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Dispatch,
                         ::testing::Values(std::pair<uint32_t, int>{0, 0}, std::pair{79u, 0},
                                           std::pair{80u, 1}, std::pair{159u, 1},
                                           std::pair{160u, 2}));

// A null payload reaches no callback even with a whole record's size. Type 14101 matches no row.
TEST(Dispatch, NullPayloadAndUnlistedTypesReachNoCallback) {
    constexpr ReplyRow rows[] = {reply_row<query_msg>(record_count)};
    qv_msg_header header{};
    header.type = 14100;
    header.size = 80;
    g_count = -1;
    dispatch_reply(rows, &header, nullptr);
    EXPECT_EQ(g_count, -1);
    char payload[80]{};
    header.type = 14101;
    dispatch_reply(rows, &header, payload);
    EXPECT_EQ(g_count, -1);
}

// The dispatcher owns the done flag: set after a callback that answered (even one that sent a
// message of its own, which clears the flag), left alone after one that did not.
bool answered_after_clearing(int, void*) {
    g_callback_done = 0;  // as a message sent from the callback does
    return true;
}
// Reports that nothing was answered, so the dispatcher must leave the done flag at 0.
bool answered_nothing(int, void*) {
    return false;
}

TEST(Dispatch, SetsTheDoneFlagOnceTheCallbackAnswered) {
    const std::pair<ReplyCallback, int> cases[] = {{answered_after_clearing, 1},
                                                   {answered_nothing, 0}};
    // The flag is reset before each dispatch, so a 1 can only come from this case's callback.
    for (const auto& [callback, flag] : cases) {
        const ReplyRow rows[] = {reply_row<query_msg>(callback)};
        qv_msg_header header{};
        header.type = 14100;
        header.size = 80;
        char payload[80]{};
        g_callback_done = 0;
        dispatch_reply(rows, &header, payload);
        EXPECT_EQ(g_callback_done.load(), flag);
    }
}

// ---- relays ----

struct pair_record {
    int32_t first;
    int32_t second;
};
struct pair_msg {
    static constexpr MessageFacts kFacts{.type = 9101, .reply = 14101, .name = "test pair"};
    using reply_record = pair_record;
};
// Answers a pair as members "a" and "b".
inline constexpr std::array kPairAnswer{JSON_INT_FIELD(pair_record, first, "a"),
                                        JSON_INT_FIELD(pair_record, second, "b")};
void write_sum(const pair_record& pair) {
    answer_text(std::to_string(pair.first + pair.second).c_str());
}
// Answers through a writer function instead of a table, with a description in place of a field
// list.
inline constexpr AnswerWriter<pair_record> kSumAnswer{"the sum as text", write_sum};

const std::string kJsonHeader = "Content-type: application/json\r\n\r\n";
const std::string kTextHeader = "Content-type: text/plain\r\n\r\n";

// With a table, the answer is the first record alone: {5, -2} out of two records. The text writer
// gives 5 + (−2) = 3. With count 0, JsonAlways writes the JSON error and Text writes "CGI ERROR".
// The callback returns true in every case, errors included. Each case gets a fresh CapturedOutput,
// so its text starts empty.
TEST(RelayReply, AnswersTheFirstRecordByItsTableOrWriterOrTheErrorOfItsKind) {
    const pair_record pairs[] = {{5, -2}, {7, 7}};
    struct Case {
        ReplyCallback callback;
        int count;
        std::string expected;
    } cases[] = {
        {relay_reply<pair_msg, &kPairAnswer, RelayError::Json>, 2,
         kJsonHeader + "{ \"a\": 5, \"b\": -2 }"},
        {relay_reply<pair_msg, &kSumAnswer, RelayError::Text>, 1, kTextHeader + "3"},
        {relay_reply<pair_msg, &kPairAnswer, RelayError::JsonAlways>, 0,
         kJsonHeader + "{status:\"CGI ERROR\"}"},
        {relay_reply<pair_msg, &kSumAnswer, RelayError::Text>, 0, kTextHeader + "CGI ERROR"},
    };
    for (const Case& c : cases) {
        CapturedOutput out;
        // The callback takes an untyped payload pointer, hence the const_cast.
        EXPECT_TRUE(c.callback(c.count, const_cast<pair_record*>(pairs)));
        EXPECT_EQ(out.text(), c.expected) << "count " << c.count;
    }
}

// Every record of the reply, at most the writer's limit of them (none for an empty reply).
void write_firsts(std::span<const pair_record> pairs) {
    // Writes the record count, a colon, and each first value in turn, so the text shows how many
    // records the writer got.
    std::string text = std::to_string(pairs.size()) + ":";
    for (const pair_record& pair : pairs) text += std::to_string(pair.first);
    answer_text(text.c_str());
}
// The third argument, 2, limits how many records the writer receives.
inline constexpr ListAnswerWriter<pair_record> kFirstsAnswer{"the firsts", write_firsts, 2};

// Count 3 reaches the writer as only 2 records, "2:57". Count 0 still calls the writer, with an
// empty span, "0:", rather than writing an error. A list writer answers with the text header even
// under RelayError::Json.
TEST(RelayReply, ListWritersGetEveryRecordWithinTheirLimit) {
    const pair_record pairs[] = {{5, -2}, {7, 7}, {9, 9}};
    const std::pair<int, std::string> cases[] = {
        {3, kTextHeader + "2:57"}, {1, kTextHeader + "1:5"}, {0, kTextHeader + "0:"}};
    for (const auto& [count, expected] : cases) {
        CapturedOutput out;
        EXPECT_TRUE((relay_reply<pair_msg, &kFirstsAnswer, RelayError::Json>(
            count, const_cast<pair_record*>(pairs))));
        EXPECT_EQ(out.text(), expected) << "count " << count;
    }
}

// A built request: the table decodes and checks, the builder completes or refuses.
struct built_msg {
    static constexpr MessageFacts kFacts{.type = 9102, .name = "test built"};
    int32_t value;
    int32_t doubled;
};
inline constexpr std::array kBuiltFields{
    JSON_INT_FIELD(built_msg, value, "value").required_in(0, 100)};
// Runs after the table has decoded and checked value. It fills doubled from value and refuses 13.
bool build_doubled(json_object*, built_msg& message) {
    message.doubled = 2 * message.value;
    return message.value != 13;
}
inline constexpr PayloadBuilder<built_msg> kBuilt{kBuiltFields, build_doubled};

TEST(RelayRequest, BuilderCompletesWhatTheTableDecoded) {
    std::optional<built_msg> built = relay_decode<built_msg>(R"({"value": 21})", kBuilt);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->doubled, 42);
    EXPECT_FALSE(relay_decode<built_msg>(R"({"value": 13})", kBuilt));   // the builder refuses
    EXPECT_FALSE(relay_decode<built_msg>(R"({"value": 101})", kBuilt));  // the table refuses
    EXPECT_FALSE(relay_decode<built_msg>("[1]", kBuilt));
    EXPECT_TRUE(relay_takes_object(kBuilt));
    EXPECT_EQ(relay_fields(kBuilt).size(), 1u);
    EXPECT_STREQ(relay_error_text_of<built_msg>(RelayError::Json, true),
                 "no answer for a bad request");
}

// A table answer lists its fields and has no description; a writer answer has the reverse. The
// error texts depend on the error kind and on whether the request was bad.
TEST(RelayDoc, AnswerColumnAndErrorWords) {
    EXPECT_EQ(relay_answer_fields(kPairAnswer).size(), 2u);
    EXPECT_EQ(relay_answer_description(kPairAnswer), nullptr);
    EXPECT_TRUE(relay_answer_fields(kSumAnswer).empty());
    EXPECT_STREQ(relay_answer_description(kSumAnswer), "the sum as text");
    EXPECT_STREQ(relay_error_text(RelayError::JsonAlways, true),
                 "{status:\"CGI ERROR\"} for a bad request or no answer");
    EXPECT_STREQ(relay_error_text(RelayError::Text, false),
                 "CGI ERROR when the daemon does not answer");
}

// reply_record accepts only indexes in 0..count−1, so index 2 of 3 is read while 3 and −1 give
// nothing. With count 0, reply_first_int gives the default −9. reply_text stops at the end of a
// field that has no NUL. clamp_count bounds a count to 0..limit: 10^12 becomes 64 and −5 becomes
// 0.
TEST(ReplyReading, RecordsWithinTheCountTextsWithinTheirFields) {
    const int32_t words[] = {4, 5, 6};
    EXPECT_EQ(reply_record<int32_t>(3, words, 2), 6);
    EXPECT_EQ(reply_record<int32_t>(3, words, 3), std::nullopt);
    EXPECT_EQ(reply_record<int32_t>(2, words, -1), std::nullopt);
    EXPECT_EQ(reply_first_int(0, words, -9), -9);
    char field[4] = {'a', 'b', 'c', 'd'};  // no terminator
    EXPECT_EQ(reply_text(field), "abcd");
    EXPECT_EQ(clamp_count(1'000'000'000'000, 64), 64);
    EXPECT_EQ(clamp_count(-5, 64), 0);
}

// ---- ids named by a request text ----

TEST(RequestId, ReadsTheLeadingNumberAsAtoiDoesWithinTheTable) {
    // Leading spaces and trailing text are accepted, as with atoi, but a text must start with a
    // number. The table size is an exclusive bound, so 64 is refused at 64 while 15 is accepted at
    // 16. Negative values and values beyond the 32-bit range are refused.
    EXPECT_EQ(request_id("5", 64), 5);
    EXPECT_EQ(request_id(" 63abc", 64), 63);
    EXPECT_EQ(request_id("", 64), std::nullopt);  // no number: a bad request, not id 0
    EXPECT_EQ(request_id("x", 64), std::nullopt);
    EXPECT_EQ(request_id("chnid=3", 64), std::nullopt);
    EXPECT_EQ(request_id("64", 64), std::nullopt);
    EXPECT_EQ(request_id("-1", 64), std::nullopt);
    EXPECT_EQ(request_id("4294967296", 64), std::nullopt);  // atoi would wrap it to 0
    EXPECT_EQ(request_id("99999999999999999999", 64), std::nullopt);
    EXPECT_EQ(request_id(nullptr, 64), std::nullopt);
    EXPECT_EQ(request_id("15", 16), 15);
}

// ---- log records, declarations ----

TEST(LogChannel, IsOneBasedAndNeverOverflows) {
    // Adds one to the channel index: −1 maps to 0 and 63 to 64. INT32_MAX wraps to INT32_MIN.
    EXPECT_EQ(log_channel_number(-1), 0);
    EXPECT_EQ(log_channel_number(0), 1);
    EXPECT_EQ(log_channel_number(63), 64);
    EXPECT_EQ(log_channel_number(INT32_MAX), INT32_MIN);
}

TEST(MessageCatalog, FindsDeclarationsAndTheirReplies) {
    // Type 1701 is answered by 6701 only, and its payload is 32 bytes. An unknown type gives null.
    // set_time_msg is in the catalog while query_msg is not, and time_changed_msg has no payload.
    const MessageInfo* set_time = find_message(1701);
    ASSERT_NE(set_time, nullptr);
    EXPECT_TRUE(set_time->answered_by(6701));
    EXPECT_FALSE(set_time->answered_by(8504));
    EXPECT_FALSE(set_time->answered_by(kNoReply));
    EXPECT_EQ(set_time->payload_size, 32);
    EXPECT_EQ(find_message(9999), nullptr);
    static_assert(is_listed<set_time_msg>() && !is_listed<query_msg>());
    static_assert(payload_size_of<time_changed_msg>() == 0);
}

TEST(MessageCatalog, EveryTypeIsDeclaredWithOneExchange) {
    // find_message returns the first declaration of a type. Comparing that entry's reply and polls
    // with every entry of the same type requires any repeated declaration to describe the same
    // exchange. Every name must also be non-empty.
    for (const MessageInfo& info : kAllMessages) {
        const MessageInfo* first = find_message(info.facts.type);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->facts.reply, info.facts.reply) << info.facts.type;
        EXPECT_EQ(first->facts.polls, info.facts.polls) << info.facts.type;
        EXPECT_GT(std::strlen(info.facts.name), 0u) << info.facts.type;
    }
}

}  // namespace
