// The harness's FastCGI client: the records it writes and the answers it reads, byte for byte.
#include "tests/harness/fastcgi_client.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fastcgi = nvr::test::fastcgi;

// Each value becomes one char, so 0 to 255 give exactly those bytes, including zero bytes inside
// the string.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

// The 8-byte header holds the version (1), the type, the request id as two big-endian bytes, the
// content length as two bytes, the padding length and a reserved zero. With 3 bytes of "abc" the
// padding is 5, giving 8+3+5=16. Empty content and content of 8 bytes need no padding.
TEST(FastcgiClient, ARecordIsItsHeaderItsContentAndPaddingToEightBytes) {
    EXPECT_EQ(fastcgi::record(fastcgi::kStdin, 1, "abc"),
              bytes({1, 5, 0, 1, 0, 3, 5, 0}) + "abc" + std::string(5, '\0'));
    EXPECT_EQ(fastcgi::record(fastcgi::kParams, 0x1234, ""), bytes({1, 4, 0x12, 0x34, 0, 0, 0, 0}));
    EXPECT_EQ(fastcgi::record(fastcgi::kStdin, 1, std::string(8, 'x')).size(), 16u);
}

// Values of 127 bytes still take one length byte. 128 bytes take four, the first with the high bit
// set: 0x80 0 0 128. A 70000-byte name is 0x011170, written as 0x80 0x01 0x11 0x70, followed by
// the empty value's length 0.
TEST(FastcgiClient, LengthsUnder128TakeOneByteOthersFourWithTheHighBit) {
    EXPECT_EQ(fastcgi::name_value_pair("AB", "c"), bytes({2, 1}) + "ABc");
    std::string value(127, 'v');
    EXPECT_EQ(fastcgi::name_value_pair("N", value), bytes({1, 127}) + "N" + value);
    value += 'v';
    EXPECT_EQ(fastcgi::name_value_pair("N", value), bytes({1, 0x80, 0, 0, 128}) + "N" + value);
    std::string long_name(70000, 'n');
    EXPECT_EQ(fastcgi::name_value_pair(long_name, "").substr(0, 5),
              bytes({0x80, 0x01, 0x11, 0x70, 0}));
}

// The first record carries 65535 (0xffff) bytes plus 1 of padding to reach 65536. The second
// record therefore starts at 8+65535+1=65544 and carries 1 byte plus 7 of padding. An empty body
// yields only the closing empty record.
TEST(FastcgiClient, AStreamIsCutAt65535BytesAndEndsWithAnEmptyRecord) {
    std::string body(65536, 'b');
    std::string records = fastcgi::stream_records(fastcgi::kStdin, 1, body);
    // 65535 bytes (and one of padding), then 1 byte (and 7), then the empty record.
    ASSERT_EQ(records.size(), 8u + 65535 + 1 + 8 + 1 + 7 + 8);
    EXPECT_EQ(records.substr(0, 8), bytes({1, 5, 0, 1, 0xff, 0xff, 1, 0}));
    EXPECT_EQ(records.substr(65544, 8), bytes({1, 5, 0, 1, 0, 1, 7, 0}));
    EXPECT_EQ(records.substr(records.size() - 8), bytes({1, 5, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(fastcgi::stream_records(fastcgi::kStdin, 1, ""), bytes({1, 5, 0, 1, 0, 0, 0, 0}));
}

// The begin record's 8-byte body is the role 0,1 (responder), flags 0 and five reserved zeros. It
// is followed by the params stream for "A"="b" and an empty stdin stream.
TEST(FastcgiClient, ARequestBeginsAsAResponderThatClosesTheConnection) {
    std::string request = fastcgi::request_records(1, {{"A", "b"}}, "");
    EXPECT_EQ(request.substr(0, 16), bytes({1, 1, 0, 1, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(request.substr(16),
              fastcgi::stream_records(fastcgi::kParams, 1, bytes({1, 1}) + "Ab") +
                  fastcgi::stream_records(fastcgi::kStdin, 1, ""));
}

// Every one-byte feed must succeed, so the reader has to hold partial headers and contents between
// calls. The end record's first four bytes 0,0,0,255 are the big-endian application status 255.
TEST(FastcgiClient, AnAnswerReadInPiecesOfOneByte) {
    std::string answer =
        fastcgi::record(fastcgi::kStdout, 1, "Status: 401\r\n\r\n") +
        fastcgi::record(fastcgi::kStderr, 1, "note") + fastcgi::record(fastcgi::kStdout, 1, "") +
        fastcgi::record(fastcgi::kEndRequest, 1, bytes({0, 0, 0, 255, 0, 0, 0, 0}));
    fastcgi::AnswerReader reader(1);
    fastcgi::Answer read;
    for (char byte : answer) ASSERT_TRUE(reader.feed(std::string(1, byte), &read)) << read.fault;
    EXPECT_EQ(read.out, "Status: 401\r\n\r\n");
    EXPECT_EQ(read.err, "note");
    EXPECT_TRUE(read.ended);
    EXPECT_EQ(read.app_status, 255u);
    EXPECT_EQ(reader.pending(), 0u);
}

// Each case uses a fresh reader for request 1 and must fail with a fault text. The cases are
// version 2, request id 2, a params record, an end record of 4 bytes rather than 8, and output
// after the end.
TEST(FastcgiClient, RecordsThatAreNoAnswerAreRefused) {
    struct Case {
        const char* name;
        std::string records;
    };
    const Case cases[] = {
        {"OtherVersion", bytes({2, 6, 0, 1, 0, 0, 0, 0})},
        {"OtherRequest", fastcgi::record(fastcgi::kStdout, 2, "x")},
        {"UnexpectedType", fastcgi::record(fastcgi::kParams, 1, "")},
        {"ShortEnd", fastcgi::record(fastcgi::kEndRequest, 1, "1234")},
        {"AfterTheEnd", fastcgi::record(fastcgi::kEndRequest, 1, std::string(8, '\0')) +
                            fastcgi::record(fastcgi::kStdout, 1, "x")},
    };
    for (const Case& c : cases) {
        fastcgi::AnswerReader reader(1);
        fastcgi::Answer read;
        EXPECT_FALSE(reader.feed(c.records, &read)) << c.name;
        EXPECT_FALSE(read.fault.empty()) << c.name;
    }
}

}  // namespace
