// Base64: the standard alphabet of uploaded packages, the URL-safe one of sound file names,
// always within the buffer given.
#include <gtest/gtest.h>

#include <string>

#include "platform/qvstd/qvstd.h"

namespace {

// One round-trip case: the name only labels the case in gtest's output through PrintTo below;
// encoded is the expected text with no padding.
struct UrlCase {
    const char* name;
    std::string plain;
    std::string encoded;
};

void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.name;
}

class UrlSafeBase64 : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlSafeBase64, EncodesWithoutPaddingAndDecodesBack) {
    const UrlCase& c = GetParam();
    char encoded[128];
    EXPECT_EQ(base64EncodeUrl(reinterpret_cast<const unsigned char*>(c.plain.data()),
                              static_cast<int>(c.plain.size()), encoded, sizeof encoded),
              static_cast<int>(c.encoded.size()));
    // Building a std::string from the buffer also checks that the encoder ended its output with a
    // terminator inside the buffer.
    EXPECT_EQ(std::string(encoded), c.encoded);
    unsigned char decoded[128];
    int length = base64DecodeUrl(c.encoded.c_str(), decoded, sizeof decoded);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), static_cast<size_t>(length)), c.plain);
}

// Worked case: "x" is 0x78, whose first six bits give 'e' and last two, padded with zeros, give
// 'A', so "eA" with no "=". 0xfb 0xff 0xbf split into 62, 63, 62, 63, which only the URL-safe
// digits '-' and '_' write.
INSTANTIATE_TEST_SUITE_P(Cases, UrlSafeBase64,
                         ::testing::Values(UrlCase{"Empty", "", ""}, UrlCase{"OneByte", "x", "eA"},
                                           UrlCase{"TwoBytes", "x.", "eC4"},
                                           UrlCase{"ThreeBytes", "x.w", "eC53"},
                                           UrlCase{"UrlSafeDigits", "\xfb\xff\xbf", "-_-_"},
                                           UrlCase{"Name", "Door bell", "RG9vciBiZWxs"}));

TEST(UrlSafeBase64, RefusesWhatDoesNotFit) {
    std::string name(96, 'n');  // 128 characters: one more than 127
    char encoded[128];
    EXPECT_EQ(base64EncodeUrl(reinterpret_cast<const unsigned char*>(name.data()), 96, encoded,
                              sizeof encoded),
              -1);
    // 95 bytes make 31 full groups (124 characters) and two bytes more (3 characters), 127 in all,
    // leaving room for the terminator.
    EXPECT_EQ(base64EncodeUrl(reinterpret_cast<const unsigned char*>(name.data()), 95, encoded,
                              sizeof encoded),
              127);
    unsigned char small[2];
    // "eC53" decodes to three bytes, one more than small holds.
    EXPECT_EQ(base64DecodeUrl("eC53", small, sizeof small), -1);
    EXPECT_EQ(base64DecodeUrl("e+53", small, sizeof small), -1) << "not the URL-safe alphabet";
    EXPECT_EQ(base64DecodeUrl("eC53e", small, sizeof small), -1) << "a lone last digit";
}

TEST(StandardBase64, SkipsLineBreaksAndStopsAtPadding) {
    // Line breaks, "\n" and "\r\n" alike, are skipped, and decoding stops at '='. The four groups
    // give 3 + 3 + 3 + 2 = 11 bytes.
    const std::string text = "aGVs\nbG8g\r\nd29y\nbGQ=\n";
    unsigned char out[32];
    int length = qv_base64_decode(text.c_str(), static_cast<int>(text.size()), out, sizeof out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)),
              "hello world");
    // '-' and '_' are only digits of the URL-safe alphabet.
    EXPECT_EQ(qv_base64_decode("a-b_", 4, out, sizeof out), -1);
    EXPECT_EQ(qv_base64_decode("aGVsbG8=", 8, out, 4), -1) << "output too small";
}

}  // namespace
