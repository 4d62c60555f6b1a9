// Named parameters: factory values, defaults of missing keys, cutting to the buffer, integers
// and texts read either way.
#include <string>

#include "tests/qvdb/qvdb_test_support.h"

namespace {

using qvdb_test::FreshDevice;

class ParamTest : public FreshDevice {};

// The table mixes keys the fresh device stores (max_cameras 32, alarm_in 16, alarm_out 4) with
// keys it lacks. A read of a missing key returns the passed default unchanged, even 7 or a
// negative -2.
TEST_F(ParamTest, FreshDeviceHasItsFactoryParametersAndMissingKeysGiveTheDefault) {
    struct {
        const char* key;
        int def;
        int expected;
    } cases[] = {
        {"max_cameras", -1, 32}, {"alarm_in", -1, 16},         {"alarm_out", -1, 4},
        {"failover_mode", 0, 0}, {"same_channel_exist", 7, 7}, {"esata_type", -2, -2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_param_int(kConfigDbPath, c.key, c.def), c.expected) << c.key;
    }
    // The buffer starts as "junk", so a read that left it untouched would fail the check. The
    // default "V1.1" of the missing key must replace that text.
    char buf[32] = "junk";
    EXPECT_EQ(get_param_value(kConfigDbPath, "hardware_version", buf, sizeof buf, "V1.1"), 0);
    EXPECT_STREQ(buf, "V1.1");
    EXPECT_EQ(get_param_value(kConfigDbPath, "model", buf, sizeof buf, ""), 0);
    EXPECT_STREQ(buf, "");
    // An integer stored under a key reads as its text "32". The default "x" is ignored because the
    // key exists.
    EXPECT_EQ(get_param_value(kConfigDbPath, "max_cameras", buf, sizeof buf, "x"), 0);
    EXPECT_STREQ(buf, "32");
    // check_param_key gives 0 for a stored key and nonzero for one the fresh device lacks, here
    // "decode".
    EXPECT_EQ(check_param_key(kConfigDbPath, "max_cameras"), 0);
    EXPECT_NE(check_param_key(kConfigDbPath, "decode"), 0);
}

TEST_F(ParamTest, ValuesAreStoredReplacedAndCutToTheBuffer) {
    ASSERT_EQ(set_param_int(kConfigDbPath, "raidmode", 1), 0);
    ASSERT_EQ(set_param_int(kConfigDbPath, "raidmode", -7), 0);
    EXPECT_EQ(get_param_int(kConfigDbPath, "raidmode", 0), -7);

    ASSERT_EQ(add_param_value(kConfigDbPath, "decode", "first"), 0);
    EXPECT_EQ(check_param_key(kConfigDbPath, "decode"), 0);
    // The value holds quotes, a semicolon and SQL words. Reading it back unchanged shows it was
    // kept as data.
    ASSERT_EQ(set_param_value(kConfigDbPath, "decode", "it's \"quoted\"; DROP TABLE param"), 0);
    char buf[256];
    ASSERT_EQ(get_param_value(kConfigDbPath, "decode", buf, sizeof buf, ""), 0);
    EXPECT_STREQ(buf, "it's \"quoted\"; DROP TABLE param");
    // Adding a key that already exists succeeds and replaces its value, as the reads below show
    // "again".
    ASSERT_EQ(add_param_value(kConfigDbPath, "decode", "again"), 0);

    // Six bytes fit "again" and its terminator exactly, so nothing is cut.
    char small[6];
    ASSERT_EQ(get_param_value(kConfigDbPath, "decode", small, sizeof small, ""), 0);
    EXPECT_STREQ(small, "again");
    // A 3-byte buffer keeps two characters and the terminator, so "again" becomes "ag". A missing
    // key's default is cut the same way, "7x.7.0.9" to "7x".
    char tiny[3];
    ASSERT_EQ(get_param_value(kConfigDbPath, "decode", tiny, sizeof tiny, ""), 0);
    EXPECT_STREQ(tiny, "ag");
    ASSERT_EQ(get_param_value(kConfigDbPath, "nosuch", tiny, sizeof tiny, "7x.7.0.9"), 0);
    EXPECT_STREQ(tiny, "7x");
    // With room for one byte, only the terminator fits, so the 'z' placed there must become '\0'.
    char one[1] = {'z'};
    ASSERT_EQ(get_param_value(kConfigDbPath, "decode", one, sizeof one, ""), 0);
    EXPECT_EQ(one[0], '\0');
}

// An integer read of a text takes its leading number and skips leading spaces (" 42abc" gives 42).
// A text without a number, an empty text, or a number beyond int range ("99999999999") gives the
// default 99.
TEST_F(ParamTest, TextValuesReadAsTheirLeadingNumber) {
    struct {
        const char* text;
        int expected;
    } cases[] = {
        {"1", 1}, {" 42abc", 42}, {"-5", -5}, {"abc", 99}, {"", 99}, {"99999999999", 99},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(set_param_value(kConfigDbPath, "enable_push_msg", c.text), 0);
        EXPECT_EQ(get_param_int(kConfigDbPath, "enable_push_msg", 99), c.expected) << c.text;
    }
}

}  // namespace
