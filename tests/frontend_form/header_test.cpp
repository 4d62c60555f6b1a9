// Header and escaping writers: the exact bytes written to cgiOut.
#include <cstdio>
#include <ctime>
#include <regex>
#include <string>

#include "frontend/cgic.h"
#include "tests/frontend_form/form_test_support.h"

namespace {

using namespace std::string_literals;

// Needs only the captured cgiOut of the fixture; no request body is set.
class HeaderTest : public form_test::FormTest {};

// Formats a time in UTC as "Day, DD-Mon-YYYY HH:MM:SS GMT", with dashes inside the date; tm_wday 0
// is Sunday and tm_mon 0 is January, matching the two arrays.
std::string cookie_expiry(std::time_t when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[64];
    snprintf(text, sizeof text, "%s, %02d-%s-%04d %02d:%02d:%02d GMT", days[utc.tm_wday],
             utc.tm_mday, months[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
             utc.tm_sec);
    return text;
}

// The line for a cookie set at a time between `before` and `after`.
void expect_cookie_line(const std::string& written, const std::string& head, int seconds,
                        const std::string& tail, std::time_t before, std::time_t after) {
    bool matched = false;
    // The writer reads the clock somewhere between before and after, so each second in that range
    // is tried; with before 100 and after 101, the expiries for both 100 and 101 are accepted.
    for (std::time_t now = before; now <= after && !matched; ++now)
        matched = written == head + cookie_expiry(now + seconds) + tail;
    EXPECT_TRUE(matched) << written;
}

TEST_F(HeaderTest, CookieHeadersCarryTheExpiryInUtc) {
    std::time_t before = std::time(nullptr);
    cgiHeaderCookieSetString("sid", "abc", 3600, "/", "example.org");
    std::time_t after = std::time(nullptr);
    expect_cookie_line(output(), "Set-Cookie: sid=abc; domain=example.org; expires=", 3600,
                       "; path=/\r\n", before, after);

    // Remembers the first line so that only the second writer's output is compared.
    std::string first = output();
    before = std::time(nullptr);
    // Negative seconds put the expiry about 400 days in the past; an empty domain is still
    // written, as "domain=".
    cgiHeaderCookieSetInteger("n", -12, -86400 * 400, "/app", "");
    after = std::time(nullptr);
    expect_cookie_line(output().substr(first.size()),
                       "Set-Cookie: n=-12; domain=; expires=", -86400 * 400, "; path=/app\r\n",
                       before, after);
    // Checks the shape of the date anywhere in the output, whatever the exact time.
    EXPECT_TRUE(std::regex_search(
        output(), std::regex("expires=[A-Z][a-z]{2}, \\d{2}-[A-Z][a-z]{2}-\\d{4} ")));
}

TEST_F(HeaderTest, FixedHeaders) {
    cgiHeaderLocation("/index.html");
    cgiHeaderStatus(404, "Not Found");
    cgiHeaderContentType("text/html");
    // Each writer ends its header with a blank line.
    EXPECT_EQ(output(),
              "Location: /index.html\r\n\r\n"
              "Status: 404 Not Found\r\n\r\n"
              "Content-type: text/html\r\n\r\n");
}

TEST_F(HeaderTest, EscapingWriters) {
    // The s suffix keeps the embedded NUL and the trailing quote in the string, and the explicit
    // length passes both on to the writers.
    const std::string text = "<a href=\"x\">&amp;</a>\0'"s;
    struct Case {
        const char* name;
        int (*write)(const char*, int);
        std::string expected;
    };
    // HTML escaping turns <, > and & into entities and leaves quotes alone; value escaping turns
    // only double quotes into &#34;.
    const Case cases[] = {
        {"html", cgiHtmlEscapeData, "&lt;a href=\"x\"&gt;&amp;amp;&lt;/a&gt;\0'"s},
        {"value", cgiValueEscapeData, "<a href=&#34;x&#34;>&amp;</a>\0'"s},
    };
    size_t written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(text.data(), static_cast<int>(text.size())), cgiFormSuccess);
        EXPECT_EQ(output().substr(written), c.expected);
        // written marks where the next case's output begins.
        written = output().size();
    }
    EXPECT_EQ(cgiHtmlEscape("a<b"), cgiFormSuccess);
    EXPECT_EQ(cgiValueEscape("\"q\""), cgiFormSuccess);
    EXPECT_EQ(output().substr(written), "a&lt;b&#34;q&#34;");
}

TEST_F(HeaderTest, EscapingReportsAFailedWrite) {
    // A stream opened read-only makes every write fail, so both escapers must report cgiFormIO.
    FILE* closed_for_writing = fopen("/dev/null", "r");
    ASSERT_NE(closed_for_writing, nullptr);
    FILE* saved = cgiOut;
    cgiOut = closed_for_writing;
    EXPECT_EQ(cgiHtmlEscape("<x>"), cgiFormIO);
    EXPECT_EQ(cgiValueEscape("x"), cgiFormIO);
    // cgiOut is restored before the close so that TearDown closes the fixture's own stream.
    cgiOut = saved;
    fclose(closed_for_writing);
}

}  // namespace
