// URL encoding and decoding: what the pages send and show (user names and passwords of network
// disks, file paths), always within the buffer given.
#include <gtest/gtest.h>

#include <string>

#include "platform/qvstd/qvstd.h"

namespace {

// size is the buffer size passed to the codec; expected's length is the count the codec must
// return.
struct CodecCase {
    const char* name;
    std::string text;
    int size;
    std::string expected;
};

void PrintTo(const CodecCase& c, std::ostream* os) {
    *os << c.name;
}

class UrlEncode : public ::testing::TestWithParam<CodecCase> {};

TEST_P(UrlEncode, KeepsUnreservedBytesEscapesTheRestAndNeverSplitsAnEscape) {
    const CodecCase& c = GetParam();
    // The codec gets size bytes; the four '#' after them are guards that must stay untouched.
    std::string out(static_cast<size_t>(c.size) + 4, '#');
    EXPECT_EQ(get_url_encode(c.text.c_str(), out.data(), c.size),
              static_cast<int>(c.expected.size()));
    // c_str() stops at the codec's terminator, so this also proves the output was ended within
    // size.
    EXPECT_EQ(std::string(out.c_str()), c.expected);
    EXPECT_EQ(out.substr(static_cast<size_t>(c.size)), "####") << "wrote past the buffer";
}

// Unreserved bytes (letters, digits, "-_.~") stay; others become "%" and two uppercase hex digits.
// With "ab@" and size 5, "%40" plus the terminator would need 6, so the escape is dropped whole
// and 2 returned; size 6 fits it and returns 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncode,
    ::testing::Values(CodecCase{"Plain", "Admin-01_x.y~z", 128, "Admin-01_x.y~z"},
                      CodecCase{"Reserved", "p@ss w/rd&=%+", 128, "p%40ss%20w%2Frd%26%3D%25%2B"},
                      CodecCase{"HighBytes", "\xc3\xa9", 128, "%C3%A9"},
                      CodecCase{"Empty", "", 1, ""}, CodecCase{"CutBeforeAnEscape", "ab@", 5, "ab"},
                      CodecCase{"EscapeJustFits", "ab@", 6, "ab%40"},
                      CodecCase{"CutPlain", "abcdef", 4, "abc"}),
    [](const auto& info) { return info.param.name; });

class UrlDecode : public ::testing::TestWithParam<CodecCase> {};

TEST_P(UrlDecode, DecodesEscapesKeepsWhatIsNotOneAndStaysInTheBuffer) {
    const CodecCase& c = GetParam();
    std::string out(static_cast<size_t>(c.size) + 4, '#');
    EXPECT_EQ(get_url_decode(c.text.c_str(), out.data(), c.size),
              static_cast<int>(c.expected.size()));
    EXPECT_EQ(std::string(out.c_str()), c.expected);
    EXPECT_EQ(out.substr(static_cast<size_t>(c.size)), "####") << "wrote past the buffer";
}

// Lowercase hex is read, '+' stays '+', and a malformed escape or "%00" is copied as text, so no
// NUL enters the output. Four escapes in 3 bytes leave room for two characters and the terminator.
INSTANTIATE_TEST_SUITE_P(Cases, UrlDecode,
                         ::testing::Values(CodecCase{"Escapes", "p%40ss%20w%2frd", 33, "p@ss w/rd"},
                                           CodecCase{"PlusStays", "a+b", 33, "a+b"},
                                           CodecCase{"NotHex", "%G1%4", 33, "%G1%4"},
                                           CodecCase{"TrailingPercent", "ab%", 33, "ab%"},
                                           CodecCase{"NulEscapeKept", "a%00b", 33, "a%00b"},
                                           CodecCase{"CutToTheField", "%41%42%43%44", 3, "AB"},
                                           CodecCase{"Empty", "", 1, ""}),
                         [](const auto& info) { return info.param.name; });

TEST(UrlCodec, RoundTripsEveryByteButNul) {
    std::string text;
    for (int c = 1; c < 256; ++c) text.push_back(static_cast<char>(c));
    std::string encoded(text.size() * 3 + 1, '\0');
    ASSERT_EQ(get_url_encode(text.c_str(), encoded.data(), static_cast<int>(encoded.size())),
              static_cast<int>(encoded.size()) - 1 - 2 * 66);
    std::string decoded(text.size() + 1, '\0');
    get_url_decode(encoded.c_str(), decoded.data(), static_cast<int>(decoded.size()));
    EXPECT_EQ(std::string(decoded.c_str()), text);
}

TEST(UrlCodec, RefusesNullArgumentsAndEmptyBuffers) {
    // Each refusal must return -1 without writing, so the text stays "kept".
    char out[8] = "kept";
    EXPECT_EQ(get_url_encode(nullptr, out, 8), -1);
    EXPECT_EQ(get_url_encode("a", nullptr, 8), -1);
    EXPECT_EQ(get_url_encode("a", out, 0), -1);
    EXPECT_EQ(get_url_decode(nullptr, out, 8), -1);
    EXPECT_EQ(get_url_decode("a", out, 0), -1);
    EXPECT_STREQ(out, "kept");
}

}  // namespace
