// The operation log record's bytes and the user name taken from the cookie.
#include "core/oplog.h"

#include <cstring>
#include <string>

#include "frontend/cgic.h"
#include "platform/qvfs/qvfs.h"
#include "tests/core/core_test_support.h"

namespace {

// One cookie header, with the value get_current_username must return and the name it must leave in
// the buffer: 0 when a userName item was found, -1 when none was.
struct CookieCase {
    const char* cookie;
    int result;
    std::string user;
};

TEST(CurrentUsername, IsTakenFromTheUserNameCookie) {
    const std::string long_name(100, 'n');
    const CookieCase cases[] = {
        {"lang=en; userName=admin; sid=1", 0, "admin"},
        {"userName=admin", 0, "admin"},
        {"lang=en; userName=admin", 0, "admin"},
        {"userName2=bob", 0, "bob"},    // the item's own "=" is skipped
        {"userName=a=b; x=1", 0, "b"},  // a value with "=": what follows the first
        {"userName=", 0, ""},
        {"userName", 0, ""},  // the name at the very end: nothing to read past
        {"lang=en; sid=1", -1, ""},
        {"", -1, ""},
    };
    for (const CookieCase& c : cases) {
        ScopedCgiText cookie(&cgiCookie, c.cookie);
        // Starts empty, so the -1 cases, which expect "", pass whether the function leaves the
        // buffer alone or writes an empty name.
        char user[64] = "";
        EXPECT_EQ(get_current_username(user), c.result) << c.cookie;
        EXPECT_EQ(std::string(user), c.user) << c.cookie;
    }
}

TEST(CurrentUsername, IsCutTo63Characters) {
    ScopedCgiText cookie(&cgiCookie, "userName=" + std::string(100, 'n') + "; sid=1");
    char user[64];
    // Every byte is 'z' beforehand, so the string compares equal only if the 63 'n's are followed
    // by a terminator in the last of the 64 bytes.
    std::memset(user, 'z', sizeof(user));
    EXPECT_EQ(get_current_username(user), 0);
    EXPECT_EQ(std::string(user), std::string(63, 'n'));
}

// Copies the four bytes out rather than casting, so reading an int32 at an offset that is not a
// multiple of 4 stays well-defined.
int32_t int32_at(const uint8_t* bytes, size_t offset) {
    int32_t value;
    std::memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

TEST(LogRecord, InitFillsTheOperationFieldsAndZeroesTheRest) {
    ScopedCgiText cookie(&cgiCookie, "lang=en; userName=admin; sid=1");
    ScopedCgiText address(&cgiRemoteAddr, "192.168.1.100");
    cgi_log_info record;
    // Every byte starts as 0xAB, so any byte the init does not set differs from the zeroed
    // expected image.
    std::memset(&record, 0xAB, sizeof(record));
    ASSERT_EQ(cgi_init_log_info(&record), 0);

    uint8_t bytes[sizeof(record)];
    std::memcpy(bytes, &record, sizeof(bytes));
    // The expected image holds 4 at offset 0, the remote flag 1 at offset 28, the 13-character
    // address at 36 and "admin" at 82. Every other byte, padding included, must be zero.
    uint8_t expected[sizeof(record)] = {};
    const int32_t main_type = 4, remote = 1;
    std::memcpy(expected + 0, &main_type, 4);
    std::memcpy(expected + 28, &remote, 4);
    std::memcpy(expected + 36, "192.168.1.100", 13);
    std::memcpy(expected + 82, "admin", 5);
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof(bytes)), 0);
    EXPECT_EQ(int32_at(bytes, 0), 4);
}

TEST(LogRecord, InitCutsTheAddressTo45CharactersAndSendsWithoutUser) {
    const std::string long_address(60, '7');
    ScopedCgiText cookie(&cgiCookie, "lang=en");
    ScopedCgiText address(&cgiRemoteAddr, long_address);
    cgi_log_info record;
    ASSERT_EQ(cgi_init_log_info(&record), 0);
    EXPECT_EQ(std::string(record.ip), long_address.substr(0, 45));
    EXPECT_EQ(std::string(record.user), "");
    EXPECT_EQ(record.remote, 1);
}

TEST(LogRecord, InitOfNullFails) {
    EXPECT_EQ(cgi_init_log_info(nullptr), -1);
}

TEST(LogRecord, DetailBlockIsPackedBehindAHeaderAndCutToTheArea) {
    cgi_log_info record{};
    uint8_t detail[72];
    for (size_t i = 0; i < sizeof(detail); ++i) detail[i] = static_cast<uint8_t>(i + 1);
    // The detail area starts with two int32 words, the type and the block length, then the block:
    // 8 + 72 = 80 bytes, with a zero byte after them.
    ASSERT_EQ(qvfs_log_pack_detail(&record, 102, detail, sizeof(detail)), 0);
    EXPECT_EQ(record.detail_size, 8 + 72);
    EXPECT_EQ(int32_at(record.detail, 0), 102);
    EXPECT_EQ(int32_at(record.detail, 4), 72);
    EXPECT_EQ(std::memcmp(record.detail + 8, detail, sizeof(detail)), 0);
    EXPECT_EQ(record.detail[8 + 72], 0);

    uint8_t large[600];
    std::memset(large, 0x5A, sizeof(large));
    // 600 bytes do not fit, so the area is filled to 512 bytes. That leaves 512 - 8 = 504 bytes
    // for the block, the last of them at index 511.
    ASSERT_EQ(qvfs_log_pack_detail(&record, 111, large, sizeof(large)), 0);
    EXPECT_EQ(record.detail_size, 512);
    EXPECT_EQ(int32_at(record.detail, 4), 504);
    EXPECT_EQ(record.detail[511], 0x5A);
    EXPECT_EQ(record.pad3[0], 0);  // nothing written past the area

    EXPECT_EQ(qvfs_log_pack_detail(nullptr, 1, detail, 4), -1);
    EXPECT_EQ(qvfs_log_pack_detail(&record, 1, nullptr, 4), -1);
    EXPECT_EQ(qvfs_log_pack_detail(&record, 1, detail, -1), -1);
}

}  // namespace
