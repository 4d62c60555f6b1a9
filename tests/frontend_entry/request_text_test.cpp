// The builders of request texts: replacement, upload names and the upload parameter.
#include "frontend/request_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

namespace {

// One strrpl call: size is the output size handed to strrpl, never above the test's 64-byte
// buffer, and expected is the text it must leave there.
struct ReplaceCase {
    const char* src;
    const char* from;
    const char* to;
    size_t size;
    const char* expected;
};

TEST(Strrpl, ReplacesLeftToRightWithoutRescanning) {
    // Inserted text is never searched again, so "aaa" with a to aa gives six a's; "%22%22%22" with
    // size 3 keeps two quotes and the terminator; "aaaa" with a to bcd and size 6 stops inside a
    // replacement at "bcdbc"; an empty pattern copies the source unchanged.
    const ReplaceCase cases[] = {
        {"{%22a%22:1}", "%22", "\"", 64, "{\"a\":1}"},
        {"a%2Fb%22", "%22", "\"", 64, "a%2Fb\""},
        {"", "%22", "\"", 64, ""},
        {"%2%22", "%22", "\"", 64, "%2\""},
        {"aaa", "a", "aa", 64, "aaaaaa"},
        {"abab", "ab", "b", 64, "bb"},
        {"no match", "%22", "\"", 64, "no match"},
        {"%22%22%22", "%22", "\"", 3, "\"\""},
        {"abcdef", "x", "y", 4, "abc"},
        {"aaaa", "a", "bcd", 6, "bcdbc"},
        {"abc", "", "x", 64, "abc"},
    };
    for (const ReplaceCase& c : cases) {
        char out[64];
        size_t len = strrpl(out, c.size, c.src, c.from, c.to);
        EXPECT_STREQ(out, c.expected) << c.src;
        // The returned length is that of the text written, truncation included.
        EXPECT_EQ(len, std::string(c.expected).size()) << c.src;
    }
}

// Forward and back slashes both count as separators, even mixed in one name; a name ending in one
// leaves an empty base.
TEST(UploadNames, BaseNameDropsEveryDirectory) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Users\\me\\pic.jpg", "pic.jpg"},
        {"../a.jpg", "a.jpg"},
        {"dir/sub\\mixed/x.bin", "x.bin"},
        {"plain.txt", "plain.txt"},
        {"ends/", ""},
        {"", ""},
    };
    for (auto [client, base] : cases) {
        char out[kUploadNameSize];
        upload_base_name(client, out, sizeof out);
        EXPECT_STREQ(out, base) << client;
    }
}

TEST(UploadNames, SafeNameKeepsHarmlessBytesAndFallsBackToTheTime) {
    // Control bytes are dropped while bytes from 0x7f up are kept. A name empty after that, ".",
    // or one holding ".." becomes "upload_" plus the time passed in plus the last dot and what
    // follows it. Dropping comes first, so a control byte between two dots still falls back.
    // Thirty characters after the dot keep the extension; thirty-one drop it.
    const std::pair<const char*, const char*> cases[] = {
        {"pic.jpg", "pic.jpg"},
        {"a\x01\x1f"
         "b.txt",
         "ab.txt"},
        {"caf\xc3\xa9\x7f.png", "caf\xc3\xa9\x7f.png"},
        {"..x.bin", "upload_1700000000.bin"},
        {"a..b", "upload_1700000000.b"},
        {"", "upload_1700000000"},
        {"\x01\x02", "upload_1700000000"},
        {".", "upload_1700000000."},
        {"x..", "upload_1700000000."},
        {".\x01.", "upload_1700000000."},
        {"a.\x1f.b", "upload_1700000000.b"},
        {"..noext", "upload_1700000000.noext"},
        {"..x.0123456789012345678901234567890", "upload_1700000000"},
        {"..x.012345678901234567890123456789", "upload_1700000000.012345678901234567890123456789"},
    };
    for (auto [base, safe] : cases) {
        char out[kUploadNameSize];
        upload_safe_name(base, 1700000000L, out, sizeof out);
        EXPECT_STREQ(out, safe) << base;
    }
}

TEST(UploadNames, SafeNameRefusesNamesOf128CharactersOrMore) {
    // 128 characters with no dot fall back to "upload_5"; 127 pass through unchanged.
    std::string long_name(128, 'a');
    char out[kUploadNameSize];
    upload_safe_name(long_name.c_str(), 5L, out, sizeof out);
    EXPECT_STREQ(out, "upload_5");
    long_name.resize(127);
    upload_safe_name(long_name.c_str(), 5L, out, sizeof out);
    EXPECT_EQ(std::string(out), long_name);
}

// The names an upload takes when its safe name is taken: "upload_<time><ext>", then a unique
// "upload_<time>_XXXXXX<ext>" (the returned length is that of the extension after the "X").
TEST(UploadNames, FallbackAndUniqueNamesKeepTheExtension) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"victim.txt", "upload_7.txt", "upload_7_XXXXXX.txt"},
        {"a.tar.gz", "upload_7.gz", "upload_7_XXXXXX.gz"},
        {"noext", "upload_7", "upload_7_XXXXXX"},
        {"x.0123456789012345678901234567890", "upload_7", "upload_7_XXXXXX"},
    };
    for (auto [base, fallback, unique] : cases) {
        char out[kUploadNameSize];
        upload_fallback_name(base, 7L, out, sizeof out);
        EXPECT_STREQ(out, fallback) << base;
        // The returned count is the extension's length, ".txt" giving 4 and "noext" 0, so the six
        // X's sit just before the last suffix_length characters.
        int suffix_length = upload_unique_pattern(base, 7L, out, sizeof out);
        EXPECT_STREQ(out, unique) << base;
        EXPECT_EQ(std::string(out).substr(std::strlen(out) - suffix_length),
                  std::string(unique).substr(std::strlen("upload_7_XXXXXX")))
            << base;
    }
}

TEST(UploadNames, SpecialIds) {
    // Only these exact ids qualify; a neighbouring number or the longer "/10100" does not.
    for (const char* id : {"/1010", "/6082", "/2079"}) EXPECT_TRUE(is_special_upload_id(id));
    for (const char* id : {"/1019", "/oem", "/6083", "", "/10100"})
        EXPECT_FALSE(is_special_upload_id(id));
}

TEST(UploadParam, ValueRunsToTheNextAmpersand) {
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"param:abc&more=1", true, "abc"},
        {"x=1&param:abc", true, "abc"},
        {"param:", true, ""},
        {"nothing", false, ""},
    };
    // The value starts after "param:" wherever it appears and stops at the next '&' or the end;
    // without "param:" the result is false.
    for (auto [query, found, value] : cases) {
        char out[kUploadParamSize] = "";
        EXPECT_EQ(upload_query_param(query, out, sizeof out), found) << query;
        EXPECT_STREQ(out, value) << query;
    }
    // A 400-character value comes back cut to 255 characters.
    std::string big = "param:" + std::string(400, 'v');
    char out[kUploadParamSize];
    ASSERT_TRUE(upload_query_param(big.c_str(), out, sizeof out));
    EXPECT_EQ(std::string(out), std::string(255, 'v'));
}

TEST(UploadTarget, ReplacesTheLastComponent) {
    char out[kUploadTextSize];
    // Everything after the last '/' of the temporary path is replaced by the name; a path with no
    // '/' is refused.
    ASSERT_TRUE(upload_target_path("/root/tmp/cgicAB12cd", "pic.jpg", out, sizeof out));
    EXPECT_STREQ(out, "/root/tmp/pic.jpg");
    EXPECT_FALSE(upload_target_path("cgicAB12cd", "pic.jpg", out, sizeof out));
}

}  // namespace
