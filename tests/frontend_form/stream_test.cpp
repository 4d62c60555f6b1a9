// The put-back stream under the multipart parser.
#include <string>

#include "frontend/cgi_stream.h"
#include "frontend/cgic.h"
#include "tests/frontend_form/form_test_support.h"

namespace {

using form_test::FormTest;
using nvr::cgi::PutBackStream;
using nvr::cgi::stream_put_back;
using nvr::cgi::stream_read;

class PutBackStreamTest : public FormTest {
  protected:
    // The buffer holds count bytes (none for a negative count); result gets the raw return, which
    // can be -1, and the string is trimmed to the bytes actually read.
    std::string read(int count, int* result = nullptr) {
        std::string buffer(static_cast<size_t>(count > 0 ? count : 0), '\0');
        int got = stream_read(stream_, buffer.data(), count);
        if (result)
            *result = got;
        buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return buffer;
    }
    void put_back(const std::string& bytes) {
        ASSERT_TRUE(stream_put_back(stream_, bytes.data(), static_cast<int>(bytes.size())));
    }

    PutBackStream stream_;
};

TEST_F(PutBackStreamTest, PushedBackBytesComeAgainInOrderBeforeFreshOnes) {
    set_body("abcdefgh");
    EXPECT_EQ(read(4), "abcd");
    put_back("bc");
    put_back("d");
    // offset counts declared bytes consumed: 4 read minus 3 put back is 1. The put-backs come out
    // in the order they were made, "bc" then "d".
    EXPECT_EQ(stream_.offset, 1);
    EXPECT_EQ(read(2), "bc");
    EXPECT_EQ(read(4), "defg");
    EXPECT_EQ(stream_.offset, 7);
}

// Bytes read back from the ring count as consumed again, so however often bytes go back and
// forth the stream stops at the declared length and leaves the rest of the input unread.
TEST_F(PutBackStreamTest, NeverReadsPastTheDeclaredLength) {
    // Ten bytes are declared out of fourteen, so "TAIL" must stay unread.
    set_body("0123456789TAIL", 10);
    for (int round = 0; round < 50; ++round) {
        std::string bytes = read(3);
        put_back(bytes);
        for (char c : bytes) EXPECT_EQ(read(1), std::string(1, c));
        put_back(bytes);
    }
    EXPECT_EQ(stream_.offset, 0);
    EXPECT_EQ(read(100), "0123456789");
    int result = 0;
    EXPECT_EQ(read(1, &result), "");
    // At the end of the declared length a read returns -1.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(unread_input(), "TAIL");
}

TEST_F(PutBackStreamTest, EndOfDeclaredBodyAndEndOfInput) {
    struct Case {
        const char* name;
        std::string body;
        int declared;
        int count;
        int expected;
    };
    // Input that ends before the declared length reads 0, while nothing declared reads -1.
    const Case cases[] = {
        {"nothing wanted", "abc", 3, 0, 0},
        {"nothing declared", "abc", 0, 1, -1},
        {"input shorter than declared", "", 5, 1, 0},
        {"cut to the declared length", "abcdef", 4, 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stream_ = PutBackStream{};
        set_body(c.body, c.declared);
        int result = 99;
        read(c.count, &result);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(PutBackStreamTest, RingRefusesWhatItCannotHold) {
    set_body(std::string(2000, 'x'));
    // 1023 bytes fill the ring; the next byte is refused, and the refusal leaves offset at 0 while
    // all 2000 bytes still read.
    std::string bytes = read(1023);
    put_back(bytes);
    EXPECT_FALSE(stream_put_back(stream_, "y", 1));
    EXPECT_EQ(stream_.offset, 0);
    EXPECT_EQ(read(2000).size(), 2000u);
}

}  // namespace
