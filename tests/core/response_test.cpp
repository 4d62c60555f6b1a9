// The response writer and the shared reply callbacks: exact bytes written and whether the
// callback answered (its dispatcher then sets the done flag).
#include "core/response.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/ipc.h"
#include "tests/core/core_test_support.h"

namespace {

// The header line the writer puts before a body, followed by the blank line that ends the headers.
const std::string kText = "Content-type: text/plain\r\n\r\n";
const std::string kJson = "Content-type: application/json\r\n\r\n";

class ResponseTest : public ::testing::Test {
  protected:
    // Reset before every test, so the check at the end of the no-status test sees only what that
    // test's callbacks did.
    void SetUp() override { g_callback_done = 0; }
    CapturedOutput out;
};

// A reply payload: the int32 status word at the start, followed by one zero byte.
std::vector<char> int32_payload(int32_t word) {
    std::vector<char> bytes(sizeof(word) + 1, 0);  // with the spare byte of a reply buffer
    std::memcpy(bytes.data(), &word, sizeof(word));
    return bytes;
}

struct WritebackCase {
    int kind;
    const char* body;
    std::string expected;
};

TEST_F(ResponseTest, WritebackWritesTheHeaderOfItsKindThenTheBody) {
    // Kind 0 gives the text header and 1 the JSON header. Any other kind, 2 or -1 here, gives the
    // body alone, and an empty body still gets its header.
    const WritebackCase cases[] = {
        {0, "OK", kText + "OK"}, {1, "{ \"a\": 1 }", kJson + "{ \"a\": 1 }"},
        {2, "bare", "bare"},     {-1, "bare", "bare"},
        {0, "", kText},
    };
    for (const WritebackCase& c : cases) {
        CapturedOutput one;
        EXPECT_EQ(cgi_writeback_webserver(c.kind, c.body), 0);
        EXPECT_EQ(one.text(), c.expected) << "kind " << c.kind;
    }
}

TEST_F(ResponseTest, WritebackOfANullBodyWritesNothing) {
    EXPECT_EQ(cgi_writeback_webserver(0, nullptr), -1);
    EXPECT_EQ(out.text(), "");
}

TEST_F(ResponseTest, ErrorResponsesByKind) {
    // Kind 2 writes nothing, yet the call still returns 0.
    const std::pair<int, std::string> cases[] = {
        {0, kText + "CGI ERROR"},
        {1, kJson + "{status:\"CGI ERROR\"}"},
        {2, ""},
    };
    for (const auto& [kind, expected] : cases) {
        CapturedOutput one;
        EXPECT_EQ(cgi_error_to_webserver(kind), 0);
        EXPECT_EQ(one.text(), expected) << "kind " << kind;
    }
}

TEST_F(ResponseTest, CommonJsonCallbackAnswersTheStatusWord) {
    std::vector<char> payload = int32_payload(-7);
    EXPECT_TRUE(on_cgi_common_json_cb(1, payload.data()));
    EXPECT_EQ(out.text(), kJson + "{ \"status\": -7 }");
}

TEST_F(ResponseTest, CommonJsonCallbackWithoutAStatusLeavesTheAnswerToTheHandler) {
    std::vector<char> payload = int32_payload(0);
    // A count of 0 or a null payload has no status to read: the callback returns false, writes
    // nothing and leaves the done flag at 0.
    EXPECT_FALSE(on_cgi_common_json_cb(0, payload.data()));
    EXPECT_FALSE(on_cgi_common_json_cb(1, nullptr));
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(g_callback_done, 0);
}

// A negative status is answered as an error without the data, which may then be null. The other
// statuses echo the data, empty data included.
TEST_F(ResponseTest, CommonTextCallback) {
    const struct {
        int status;
        const char* data;
        std::string expected;
    } cases[] = {
        {-3, nullptr, "CGI ERROR status:[-3]"},
        {0, "x", "CGI OK status:[0], data:[x]"},
        {5, "", "CGI OK status:[5], data:[]"},
    };
    for (const auto& c : cases) {
        CapturedOutput one;
        EXPECT_TRUE(on_cgi_common_text_cb(nullptr, c.status, c.data));
        EXPECT_EQ(one.text(), kText + c.expected);
    }
}

TEST_F(ResponseTest, CommonTextCallbackIsCutTo255Characters) {
    std::string data(400, 'd');
    on_cgi_common_text_cb(nullptr, 1, data.c_str());
    // The prefix "CGI OK status:[1], data:[" has 25 characters, so 230 'd's fill the 255 and the
    // closing "]" is cut off.
    std::string expected = ("CGI OK status:[1], data:[" + data).substr(0, 255);
    EXPECT_EQ(out.text(), kText + expected);
}

// Status word 0 answers OK. Word 4, a null payload or a count of 0 answers FAILED, and every case
// reports that it answered.
TEST_F(ResponseTest, CommonResultCallback) {
    std::vector<char> zero = int32_payload(0);
    std::vector<char> refused = int32_payload(4);
    const struct {
        int count;
        void* payload;
        const char* expected;
    } cases[] = {
        {1, zero.data(), "OK"},
        {1, refused.data(), "FAILED"},
        {1, nullptr, "FAILED"},
        {0, zero.data(), "FAILED"},  // shorter than one word: no status to read
    };
    for (const auto& c : cases) {
        CapturedOutput one;
        EXPECT_TRUE(on_cgi_common_result_cb(c.count, c.payload));
        EXPECT_EQ(one.text(), kText + c.expected);
    }
}

TEST_F(ResponseTest, ReplyTextCallbackEndsTheTextAtThePayloadSize) {
    char buffer[] = "helloXYZ";  // the reply's bytes run on past its size
    // With size 5 only "hello" is written; the bytes past the payload size never reach the output.
    EXPECT_TRUE(on_cgi_common_reply_text_cb(5, buffer));
    EXPECT_EQ(out.text(), kText + "hello");
}

TEST_F(ResponseTest, ReplyTextCallbackWithoutTextAnswersTheError) {
    char buffer[] = "x";
    // Size 0 and a null payload both answer the plain error text.
    const std::pair<int, void*> cases[] = {{0, buffer}, {3, nullptr}};
    for (const auto& [size, payload] : cases) {
        CapturedOutput one;
        EXPECT_TRUE(on_cgi_common_reply_text_cb(size, payload));
        EXPECT_EQ(one.text(), kText + "CGI ERROR");
    }
}

}  // namespace
