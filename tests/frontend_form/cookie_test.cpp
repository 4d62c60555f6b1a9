// Cookies read from the raw cookie text of the request.
#include <string>
#include <vector>

#include "frontend/cgic.h"
#include "tests/frontend_form/form_test_support.h"

namespace {

// cgiCookie is a global pointer: set_cookie keeps the text in text_ so the pointer stays valid
// during the test, and TearDown points it at a static empty string before text_ goes.
class CookieTest : public form_test::FormTest {
  protected:
    void set_cookie(const std::string& text) {
        text_ = text;
        cgiCookie = text_.data();
    }
    void TearDown() override {
        static char empty[] = "";
        cgiCookie = empty;
        FormTest::TearDown();
    }

  private:
    std::string text_;
};

TEST_F(CookieTest, ValuesByExactName) {
    struct Case {
        const char* cookie;
        const char* name;
        int size;
        std::string value;
        int code;
    };
    // Names match whole and case-sensitively: "sidx", "xsid" and "SID" are other cookies, a bare
    // "sid" with no '=' is skipped, and "sid" inside a value is no name. Leading spaces and tabs
    // go, a trailing space stays; size 4 holds three characters and the terminator, so "abcdef" is
    // truncated and "abc" fits.
    const Case cases[] = {
        {"xsid=1; sid=2", "sid", 64, "2", cgiFormSuccess},
        {"sid=2; xsid=1", "xsid", 64, "1", cgiFormSuccess},
        {"sidx=1;sid=abc", "sid", 64, "abc", cgiFormSuccess},
        {"SID=1; sid=2", "sid", 64, "2", cgiFormSuccess},
        {"a=1;   \tsid=two words ; b=3", "sid", 64, "two words ", cgiFormSuccess},
        {"sid; sid=2", "sid", 64, "2", cgiFormSuccess},
        {"sid=", "sid", 64, "", cgiFormSuccess},
        {"sid=abcdef", "sid", 4, "abc", cgiFormTruncated},
        {"sid=abc", "sid", 4, "abc", cgiFormSuccess},
        {"x=sid=1", "sid", 64, "", cgiFormNotFound},
        {"xsid=1", "sid", 64, "", cgiFormNotFound},
        {"", "sid", 64, "", cgiFormNotFound},
        {";;;", "sid", 64, "", cgiFormNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cookie) + " / " + c.name);
        set_cookie(c.cookie);
        // Filling with '#' makes a missing terminator show up in the comparison.
        std::vector<char> out(static_cast<size_t>(c.size), '#');
        EXPECT_EQ(cgiCookieString(c.name, out.data(), c.size), c.code);
        EXPECT_EQ(std::string(out.data()), c.value);
    }
}

TEST_F(CookieTest, IntegersFallBackToTheDefault) {
    struct Case {
        std::string cookie;
        int value;
        int code;
    };
    // "-3x" reads its leading number and "word" reads 0, both as success; a missing cookie or a
    // value too long to read leaves the default 7.
    const Case cases[] = {
        {"n=42", 42, cgiFormSuccess},
        {"n=-3x", -3, cgiFormSuccess},
        {"n=word", 0, cgiFormSuccess},
        {"m=1", 7, cgiFormNotFound},
        {"n=" + std::string(300, '1'), 7, cgiFormTruncated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cookie.substr(0, 20));
        set_cookie(c.cookie);
        int value = 0;
        EXPECT_EQ(cgiCookieInteger("n", &value, 7), c.code);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(CookieTest, AllCookieNames) {
    // Names come in order with duplicates kept; "c" without '=' and the empty name of "=4" are
    // skipped, while "dd=" with an empty value counts.
    set_cookie("a=1; bb=2;c; =4;  dd=; a=5");
    char** names = nullptr;
    ASSERT_EQ(cgiCookies(&names), cgiFormSuccess);
    std::vector<std::string> listed;
    for (char** p = names; *p; ++p) listed.push_back(*p);
    cgiStringArrayFree(names);
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "bb", "dd", "a"}));

    set_cookie("");
    // Even an empty cookie text gives an array, holding only its null end, which still needs
    // freeing.
    ASSERT_EQ(cgiCookies(&names), cgiFormSuccess);
    EXPECT_EQ(names[0], nullptr);
    cgiStringArrayFree(names);
}

}  // namespace
