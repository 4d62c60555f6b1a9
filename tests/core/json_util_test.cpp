// The json-c helpers.
#include "core/json_util.h"

#include <cstdint>
#include <string>

#include "tests/core/core_test_support.h"

namespace {

// Besides null, pointer values at the top of the address range, such as the ones -1 and -3999
// convert to, count as failed parses. A real object does not.
TEST(JsonParseFailed, NullAndErrorPointersFailRealObjectsDoNot) {
    EXPECT_TRUE(json_parse_failed(nullptr));
    EXPECT_TRUE(json_parse_failed(reinterpret_cast<json_object*>(static_cast<uintptr_t>(-1))));
    EXPECT_TRUE(json_parse_failed(reinterpret_cast<json_object*>(static_cast<uintptr_t>(-3999))));
    JsonPtr object(json_object_new_object());
    EXPECT_FALSE(json_parse_failed(object.get()));
}

// Null text, truncated JSON and non-JSON text all give a plain null pointer, so callers test only
// for null.
TEST(RequestTokener, ParsesTextOrGivesNull) {
    EXPECT_EQ(get_request_tokener_json_object(nullptr), nullptr);
    EXPECT_EQ(get_request_tokener_json_object("{\"a\":"), nullptr);
    EXPECT_EQ(get_request_tokener_json_object("not json"), nullptr);
    JsonPtr object(get_request_tokener_json_object("{\"a\": 1}"));
    ASSERT_TRUE(object);
    EXPECT_EQ(json_object_get_int(json_object_object_get(object.get(), "a")), 1);
}

// On success the result is 0 and the value is written. Each failure returns -1 and leaves the -5
// sentinel untouched: a missing key, broken text, null text or a null key. A null output pointer
// is refused as well.
TEST(ValueByJson, ReadsOneIntegerMember) {
    const struct {
        const char* text;
        const char* key;
        int result;
        int value;
    } cases[] = {
        {"{\"id\": 42}", "id", 0, 42},
        {"{\"id\": \"17\"}", "id", 0, 17},  // json-c's integer conversion of a digit string
        {"{\"id\": 42}", "other", -1, -5},
        {"{\"id\": ", "id", -1, -5},
        {nullptr, "id", -1, -5},
        {"{\"id\": 42}", nullptr, -1, -5},
    };
    for (const auto& c : cases) {
        int value = -5;
        EXPECT_EQ(on_cgi_get_value_by_json(c.text, c.key, &value), c.result);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(on_cgi_get_value_by_json("{\"id\": 1}", "id", nullptr), -1);
}

// A missing key and a null object both return -1.
TEST(IntFromJson, MissingMemberFails) {
    JsonPtr object(json_tokener_parse("{\"a\": 3, \"b\": \"x\"}"));
    int value = -1;
    EXPECT_EQ(on_cgi_get_int_from_json(object.get(), "a", &value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(on_cgi_get_int_from_json(object.get(), "missing", &value), -1);
    EXPECT_EQ(on_cgi_get_int_from_json(nullptr, "a", &value), -1);
}

// A 4-byte buffer keeps "abc" and its NUL. A number member is copied as its text "5". A missing
// member fails, and so does a zero-size buffer, with nothing written.
TEST(StringFromJson, CopiesCutToTheBuffer) {
    JsonPtr object(json_tokener_parse("{\"name\": \"abcdef\", \"n\": 5}"));
    char buffer[4];
    EXPECT_EQ(on_cgi_get_string_from_json(object.get(), "name", buffer, sizeof(buffer)), 0);
    EXPECT_EQ(std::string(buffer), "abc");
    char wide[16];
    EXPECT_EQ(on_cgi_get_string_from_json(object.get(), "n", wide, sizeof(wide)), 0);
    EXPECT_EQ(std::string(wide), "5");
    EXPECT_EQ(on_cgi_get_string_from_json(object.get(), "missing", wide, sizeof(wide)), -1);
    EXPECT_EQ(on_cgi_get_string_from_json(object.get(), "name", wide, 0), -1);
}

// Types 9 to 16 cover the range plus two neighbours on each side, so both ends of 11..14 are
// checked.
TEST(QvLpr, AiTypesElevenToFourteen) {
    for (int type = 9; type <= 16; ++type) {
        EXPECT_EQ(on_cgi_is_qv_lpr(type), type >= 11 && type <= 14 ? 1 : 0) << type;
    }
}

}  // namespace
