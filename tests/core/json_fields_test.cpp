// The field-table codec: the system's reading of request members and the order of answers.
#include "core/json_fields.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/json_util.h"
#include "frontend/request_outcome.h"

namespace {

// The record the field tables describe: two 32-bit integers and two text buffers, of 8 and 16
// bytes, so that cutting text to a field's width can be seen.
struct sample_record {
    int32_t count;
    char label[8];
    int32_t level;
    char note[16];
};

// Both rows are required. count must lie in 0..3, and label only has to be present;
// AFailureNotesTheRowsRule shows the rule texts these produce.
constexpr std::array kCountLabel{
    JSON_INT_FIELD(sample_record, count, "count").required_in(0, 3),
    JSON_TEXT_FIELD(sample_record, label, "label").required_present(),
};
// Optional rows with no range. A check accepts them absent, or as any integer (level) or any text
// (note).
constexpr std::array kLevelNote{
    JSON_INT_FIELD(sample_record, level, "level"),
    JSON_TEXT_FIELD(sample_record, note, "note"),
};
// join_fields keeps row order: count, label, level, note. Decoding, checking and encoding all
// follow that order.
constexpr auto kSample = join_fields(kCountLabel, kLevelNote);

// Uses json_tokener_parse directly, unlike the request tokener used in the array tests.
JsonPtr parse(const char* text) {
    return JsonPtr(json_tokener_parse(text));
}

// Fills the record with 0x5a bytes so that fields a decode leaves alone stay recognisable. count
// then reads 0x5a5a5a5a, and each text byte is 'Z'. The last byte of each buffer is set to NUL so
// label and note are valid strings of 7 and 15 'Z's.
sample_record decoded(const char* text, JsonAbsent absent = JsonAbsent::Default) {
    sample_record record;
    std::memset(&record, 0x5a, sizeof record);
    record.label[7] = record.note[15] = '\0';
    JsonPtr object = parse(text);
    json_decode_fields(object.get(), kSample, record, absent);
    return record;
}

// Each row's offset comes from offsetof and its width from the member's size, so label's row is 8
// bytes wide and note's is 16. cut_to(4) narrows a row's width without changing its offset.
TEST(JsonFieldTable, RowsTakeOffsetWidthAndOrderFromTheRecord) {
    static_assert(kSample.size() == 4);
    static_assert(kSample[1].offset == offsetof(sample_record, label));
    static_assert(kSample[1].width == 8);
    static_assert(kSample[3].width == 16);
    static_assert(JSON_TEXT_FIELD(sample_record, note, "note").cut_to(4).width == 4);
    EXPECT_STREQ(kSample[2].key, "level");
}

// The request and the four field values expected after a default-mode decode.
struct DecodeCase {
    const char* request;
    int count;
    const char* label;
    int level;
    const char* note;
};

class JsonDecodeDefault : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(JsonDecodeDefault, ReadsMembersByTheSystemRules) {
    const DecodeCase& c = GetParam();
    sample_record record = decoded(c.request);
    EXPECT_EQ(record.count, c.count);
    EXPECT_STREQ(record.label, c.label);
    EXPECT_EQ(record.level, c.level);
    EXPECT_STREQ(record.note, c.note);
}

INSTANTIATE_TEST_SUITE_P(
    Members, JsonDecodeDefault,
    ::testing::Values(
        // absent members: integer 0, text "(null)"
        DecodeCase{"{}", 0, "(null)", 0, "(null)"},
        // a JSON null value counts as absent
        DecodeCase{R"({"label": null, "count": null})", 0, "(null)", 0, "(null)"},
        // digits in a string read as the number; other strings as 0
        DecodeCase{R"({"count": "12", "level": "x"})", 12, "(null)", 0, "(null)"},
        // texts are cut to the field width minus one
        DecodeCase{R"({"label": "abcdefghij", "note": "0123456789abcdefXYZ"})", 0, "abcdefg", 0,
                   "0123456789abcde"},
        // a number in a text row is copied as json-c renders it
        DecodeCase{R"({"label": 42, "note": true, "level": 7.9})", 0, "42", 7, "true"},
        DecodeCase{R"({"count": -5, "label": ""})", -5, "", 0, "(null)"}));

// In Keep mode, only members present in the request are written. level becomes 3, while count and
// label keep the 0x5a fill: 0x5a5a5a5a and seven 'Z's.
TEST(JsonDecodeKeep, AbsentMembersKeepTheStoredFields) {
    sample_record record = decoded(R"({"level": 3})", JsonAbsent::Keep);
    EXPECT_EQ(record.count, 0x5a5a5a5a);
    EXPECT_EQ(record.level, 3);
    EXPECT_EQ(std::string(record.label), std::string(7, 'Z'));
}

// A row narrowed to 4 bytes over the 16-byte note copies at most 3 characters plus a NUL. "abcdef"
// becomes "abc" with note[3] set to NUL, and every byte from note[4] onward keeps its 'Q'.
TEST(JsonDecodeNarrowRow, CopiesNoMoreThanTheBuffer) {
    constexpr std::array kNarrow{JSON_TEXT_FIELD(sample_record, note, "note").cut_to(4)};
    sample_record record{};
    std::memset(record.note, 'Q', sizeof record.note);
    JsonPtr object = parse(R"({"note": "abcdef"})");
    json_decode_fields(object.get(), kNarrow, record);
    EXPECT_STREQ(record.note, "abc");
    EXPECT_EQ(record.note[4], 'Q');  // bytes beyond the narrower buffer stay as they were
}

// The note holds 16 characters and no terminator, yet it is encoded in full and nothing beyond it
// is read, so the encoder bounds text by the row width. Keys come out in table order, not in the
// order of the record's members.
TEST(JsonEncode, ListsRowsInTableOrder) {
    sample_record record{};
    record.count = 2;
    std::strcpy(record.label, "cam");
    record.level = -1;
    std::memcpy(record.note, "0123456789abcdef", 16);  // fills the field, no NUL
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), kSample, record);
    EXPECT_STREQ(json_object_to_json_string(answer.get()),
                 R"({ "count": 2, "label": "cam", "level": -1, "note": "0123456789abcdef" })");
}

// ---- Secret rows ----

constexpr std::array kSecretNote{
    JSON_INT_FIELD(sample_record, level, "level"),
    JSON_SECRET_FIELD(sample_record, note, "note"),
};

// One secret-row case; the name becomes the gtest case name.
struct SecretCase {
    const char* name;
    const char* stored;    // the secret the record holds
    const char* request;   // what a setter receives
    const char* answered;  // what a getter shows of `stored`
    const char* kept;      // the field after decoding the request over `stored`
};

class SecretRow : public ::testing::TestWithParam<SecretCase> {};

// Checks both ways a setter can meet a secret: decoding the request over a copy of the stored
// record, and decoding into a fresh record and then calling json_keep_stored_secrets. Both must
// leave the same field.
TEST_P(SecretRow, AnswersThePlaceholderAndKeepsTheStoredSecretWhenSentBack) {
    sample_record stored{};
    // snprintf bounds the copy to the 16-byte note and always terminates it.
    std::snprintf(stored.note, sizeof stored.note, "%s", GetParam().stored);
    JsonPtr answer(json_object_new_object());
    json_encode_fields(answer.get(), kSecretNote, stored);
    EXPECT_STREQ(json_object_get_string(json_object_object_get(answer.get(), "note")),
                 GetParam().answered);

    JsonPtr request = parse(GetParam().request);
    // Starting from a copy of the stored record lets a placeholder in the request leave the stored
    // secret in place.
    sample_record updated = stored;
    json_decode_fields(request.get(), kSecretNote, updated);
    EXPECT_STREQ(updated.note, GetParam().kept);
    // A setter that decodes into a fresh record copies the stored secret back.
    sample_record fresh{};
    json_decode_fields(request.get(), kSecretNote, fresh);
    // Copies the stored note back into the fresh record where the request held the placeholder, so
    // that this path ends with the same kept value as the decode-over-copy path.
    json_keep_stored_secrets(request.get(), kSecretNote, fresh, stored);
    EXPECT_STREQ(fresh.note, GetParam().kept);
}

// A stored secret is always answered as "********", and an empty one as "". Sending the
// placeholder back keeps the secret, other text replaces it, and "" clears it. The placeholder
// counts only as text: the number 8 is rendered "8" and stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecretRow,
    ::testing::Values(
        SecretCase{"PlaceholderKeeps", "s3cret", R"({"note": "********"})", "********", "s3cret"},
        SecretCase{"NewSecretReplaces", "s3cret", R"({"note": "other"})", "********", "other"},
        SecretCase{"EmptyClears", "s3cret", R"({"note": ""})", "********", ""},
        SecretCase{"NoneStoredShowsEmpty", "", R"({"note": "********"})", "", ""},
        SecretCase{"PlaceholderAsANumberIsNoPlaceholder", "s3cret", R"({"note": 8})", "********",
                   "8"}),
    [](const auto& info) { return info.param.name; });

// A request and json_check_fields' expected result, 0 to accept and -1 to refuse.
struct CheckCase {
    const char* request;
    int result;
};

class JsonCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(JsonCheck, RequiredMembersAndRanges) {
    JsonPtr object = parse(GetParam().request);
    EXPECT_EQ(json_check_fields(object.get(), kSample), GetParam().result) << GetParam().request;
}

// count accepts the digit string "3", but the string "4" fails the 0..3 range just as the number 4
// does. label is satisfied by any scalar, such as 5 or 2.5, but not by null, an object or an
// array. level accepts " -7 " with its spaces, but refuses "", "abc", 1.5 and true.
INSTANTIATE_TEST_SUITE_P(
    Members, JsonCheck,
    ::testing::Values(CheckCase{R"({"count": 0, "label": "x"})", 0},
                      CheckCase{R"({"count": 3, "label": 5})", 0},
                      CheckCase{R"({"count": "3", "label": ""})", 0},
                      CheckCase{R"({"count": 4, "label": "x"})", -1},
                      CheckCase{R"({"count": "4", "label": "x"})", -1},
                      CheckCase{R"({"count": -1, "label": "x"})", -1},
                      CheckCase{R"({"label": "x"})", -1}, CheckCase{R"({"count": 1})", -1},
                      CheckCase{R"({"count": 1, "label": null})", -1},
                      // optional rows without a range take any integer, but only an integer
                      CheckCase{R"({"count": 1, "label": "x", "level": " -7 "})", 0},
                      CheckCase{R"({"count": 1, "label": "x", "level": "abc"})", -1},
                      CheckCase{R"({"count": 1, "label": "x", "level": ""})", -1},
                      CheckCase{R"({"count": 1, "label": "x", "level": 1.5})", -1},
                      CheckCase{R"({"count": 1, "label": "x", "level": true})", -1},
                      CheckCase{R"({"count": [1], "label": "x"})", 0},  // a list: reads 0
                      CheckCase{R"({"count": {}, "label": "x"})", -1},
                      CheckCase{R"({"count": 1, "label": {}})", -1},
                      CheckCase{R"({"count": 1, "label": ["x"]})", -1},
                      CheckCase{R"({"count": 1, "label": 2.5})", 0}));

// The reason a refused request names: the first failing row and every check it declares.
TEST(JsonCheck, AFailureNotesTheRowsRule) {
    // Each request is paired with the reason text its refusal must record.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"count": 9, "label": "x"})", "count: 0..3 required"},
        {R"({"label": "x"})", "count: 0..3 required"},
        {R"({"count": 1})", "label: a text required"},
        {R"({"count": 1, "label": "x", "level": "abc"})", "level: an integer"},
    };
    for (const auto& [request, reason] : cases) {
        // Clears the recorded outcome, so the reason read after the check comes from this case
        // alone.
        cgi_reset_request_outcome();
        JsonPtr object = parse(request);
        EXPECT_EQ(json_check_fields(object.get(), kSample), -1);
        EXPECT_STREQ(cgi_refusal_reason(), reason) << request;
    }
    const JsonField non_empty = JSON_TEXT_FIELD(sample_record, label, "name").required_non_empty();
    // A non-empty text row describes itself with both checks, before the word "required".
    EXPECT_EQ(json_field_rule(non_empty), "name: a text, not empty, required");
}

// An object row checks its member object by its own table; a refusal names the row and the
// member's rule.
TEST(JsonCheck, AnObjectRowChecksItsMembersByItsTable) {
    // The wrapped row checks member "sample" against kCountLabel. A missing or non-object member
    // fails with the row's own rule. A failure inside the member is reported as "sample: "
    // followed by the inner row's rule.
    constexpr std::array kWrapped{json_object_row("sample", kCountLabel).required_present()};
    const std::pair<const char*, const char*> refused[] = {
        {R"({})", "sample: an object required"},
        {R"({"sample": 5})", "sample: an object required"},
        {R"({"sample": {"count": 1}})", "sample: label: a text required"},
        {R"({"sample": {"count": 7, "label": "x"}})", "sample: count: 0..3 required"},
    };
    for (const auto& [request, reason] : refused) {
        cgi_reset_request_outcome();
        JsonPtr object = parse(request);
        EXPECT_EQ(json_check_fields(object.get(), kWrapped), -1) << request;
        EXPECT_STREQ(cgi_refusal_reason(), reason) << request;
    }
    JsonPtr valid = parse(R"({"sample": {"count": 3, "label": "x"}})");
    EXPECT_EQ(json_check_fields(valid.get(), kWrapped), 0);
    // The row itself decodes nothing.
    sample_record record{};
    // Decoding through the table succeeds and returns 0, even though the record is left untouched.
    EXPECT_EQ(json_decode_fields(valid.get(), kWrapped, record), 0);
    EXPECT_EQ(record.count, 0);
}

// A text, the form to test it against, and whether the text should count as that form.
struct FormCase {
    const char* text;
    JsonTextForm form;
    bool valid;
};

class JsonTextForms : public ::testing::TestWithParam<FormCase> {};

// On failure, the message names the form through json_text_form_name.
TEST_P(JsonTextForms, TellTheValuesTheHostCanApply) {
    const FormCase& c = GetParam();
    EXPECT_EQ(json_text_has_form(c.text, c.form), c.valid)
        << '"' << c.text << "\" as " << json_text_form_name(c.form);
}

using F = JsonTextForm;
// Ipv4Address accepts the empty text, but refuses leading spaces, a 256 octet and three-part
// addresses. Ipv4Netmask needs ones running contiguously from the top bit and refuses 0.0.0.0.
// Ipv6Prefix accepts 0..128 and refuses leading zeros and inner spaces. ClockTime takes one or two
// hour digits and exactly two minute digits, and allows hour 24 only as 24:00. It refuses
// "(null)", the text an absent member decodes to. ChannelSelection accepts only '0' and '1', at
// most 64 of them. Any accepts everything.
INSTANTIATE_TEST_SUITE_P(
    Values, JsonTextForms,
    ::testing::Values(
        FormCase{"", F::Ipv4Address, true}, FormCase{"192.0.2.1", F::Ipv4Address, true},
        FormCase{"abc", F::Ipv4Address, false}, FormCase{"192.0.2.256", F::Ipv4Address, false},
        FormCase{"192.0.2", F::Ipv4Address, false}, FormCase{" 192.0.2.1", F::Ipv4Address, false},
        FormCase{"::1", F::Ipv4Address, false}, FormCase{"255.255.255.0", F::Ipv4Netmask, true},
        FormCase{"255.255.255.255", F::Ipv4Netmask, true},
        FormCase{"128.0.0.0", F::Ipv4Netmask, true}, FormCase{"0.0.0.0", F::Ipv4Netmask, false},
        FormCase{"255.0.255.0", F::Ipv4Netmask, false},
        FormCase{"999.1.1.1", F::Ipv4Netmask, false},
        FormCase{"0.255.255.255", F::Ipv4Netmask, false},
        FormCase{"2001:db8::1", F::Ipv6Address, true},
        FormCase{"2001:db8::g", F::Ipv6Address, false}, FormCase{"0", F::Ipv6Prefix, true},
        FormCase{"128", F::Ipv6Prefix, true}, FormCase{"129", F::Ipv6Prefix, false},
        FormCase{"6 4", F::Ipv6Prefix, false}, FormCase{"0064", F::Ipv6Prefix, false},
        FormCase{"00:00", F::ClockTime, true}, FormCase{"8:30", F::ClockTime, true},
        FormCase{"23:59", F::ClockTime, true}, FormCase{"24:00", F::ClockTime, true},
        FormCase{"24:01", F::ClockTime, false}, FormCase{"25:99", F::ClockTime, false},
        FormCase{"12:60", F::ClockTime, false}, FormCase{"12:5", F::ClockTime, false},
        FormCase{"123:00", F::ClockTime, false}, FormCase{":00", F::ClockTime, false},
        FormCase{"12:00:00", F::ClockTime, false}, FormCase{"(null)", F::ClockTime, false},
        FormCase{"+1:00", F::ClockTime, false}, FormCase{"0101", F::ChannelSelection, true},
        FormCase{"1111111111111111111111111111111111111111111111111111111111111111",
                 F::ChannelSelection, true},
        FormCase{"11111111111111111111111111111111111111111111111111111111111111111",
                 F::ChannelSelection, false},
        FormCase{"xyz", F::ChannelSelection, false}, FormCase{"0120", F::ChannelSelection, false},
        FormCase{"anything", F::Any, true}));

// A second record, used to show that forms and limits hold only for present members.
struct network_sample {
    char address[16];
    int32_t mtu;
};
// Neither row is required. A present "ip" must have IPv4 form, and a present "mtu" must lie within
// 68..1500, both ends included.
constexpr std::array kAddressMtu{
    JSON_TEXT_FIELD(network_sample, address, "ip").in_form(JsonTextForm::Ipv4Address),
    JSON_INT_FIELD(network_sample, mtu, "mtu").limited_to(68, 1500),
};

// An empty object passes every row. The lower limit 68 is accepted, while 0 and 1501 are refused.
// An "ip" holding the number 5 is refused.
TEST(JsonCheck, FormsAndLimitsApplyToPresentMembersOnly) {
    EXPECT_EQ(json_check_fields(parse("{}").get(), kAddressMtu), 0);
    EXPECT_EQ(json_check_fields(parse(R"({"ip": "", "mtu": 68})").get(), kAddressMtu), 0);
    EXPECT_EQ(json_check_fields(parse(R"({"ip": "abc"})").get(), kAddressMtu), -1);
    EXPECT_EQ(json_check_fields(parse(R"({"ip": 5})").get(), kAddressMtu), -1);
    EXPECT_EQ(json_check_fields(parse(R"({"mtu": 0})").get(), kAddressMtu), -1);
    EXPECT_EQ(json_check_fields(parse(R"({"mtu": 1501})").get(), kAddressMtu), -1);
}

// A null object reads as the text "(null)", cut here to 3 characters and a NUL in the 4-byte
// buffer, and as the integer 0.
TEST(JsonMember, TextOfAnAbsentMemberOrObjectIsNullRendering) {
    char text[4];
    json_member_text(nullptr, "x", text, sizeof text);
    EXPECT_STREQ(text, "(nu");  // cut to the buffer
    EXPECT_EQ(json_member_int(nullptr, "x"), 0);
}

}  // namespace
