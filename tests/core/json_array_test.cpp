// The safe JSON array reader and the batch lists: every member shape json-c would abort on, and
// counts that would loop for ever.
#include "core/json_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json_util.h"

namespace {

// Wraps the parsed tree in the owning pointer so each test releases it at its end. Text that fails
// to parse gives a null pointer, as the tokener test in the helper tests shows, and every reader
// below must take that null.
JsonPtr parse(const std::string& text) {
    return JsonPtr(get_request_tokener_json_object(text.c_str()));
}

// One request shape for the member reader: the gtest case name, the JSON request text, and how
// many elements the reader should report for member "list".
struct MemberCase {
    const char* name;
    const char* request;
    std::size_t size;  // elements of member "list" as the reader sees it
};

class ArrayMember : public ::testing::TestWithParam<MemberCase> {};

TEST_P(ArrayMember, ReadsOnlyArraysAndNothingElse) {
    JsonPtr request = parse(GetParam().request);
    json_object* list = json_array_member(request.get(), "list");
    EXPECT_EQ(json_array_size(list), GetParam().size);
    EXPECT_EQ(list != nullptr, GetParam().size > 0 || std::string(GetParam().name) == "Empty");
    EXPECT_EQ(json_array_element(list, GetParam().size), nullptr);  // one past the end
    EXPECT_EQ(json_array_element(list, static_cast<std::size_t>(-1)), nullptr);
}

// Only the Array and Empty cases hold a real array under "list". An object with key "0", a comma
// string and a bare number all read as no list. TopLevelArray has no member "list" at all, because
// its top level is an array and not an object. The lambda turns each case's name field into its
// gtest name.
INSTANTIATE_TEST_SUITE_P(Shapes, ArrayMember,
                         ::testing::Values(MemberCase{"Array", R"({"list": [1, 2, 3]})", 3},
                                           MemberCase{"Empty", R"({"list": []})", 0},
                                           MemberCase{"Missing", R"({"other": [1]})", 0},
                                           MemberCase{"Null", R"({"list": null})", 0},
                                           MemberCase{"Object", R"({"list": {"0": 1}})", 0},
                                           MemberCase{"String", R"({"list": "1,2,3"})", 0},
                                           MemberCase{"Number", R"({"list": 3})", 0},
                                           MemberCase{"TopLevelArray", R"([[1, 2]])", 0}),
                         [](const auto& info) { return info.param.name; });

// A null pointer and an object both report size 0 and no elements. A top-level array is read
// through json_as_array and indexed directly, giving 6 at index 2. A JSON null element reads as
// nullptr, the same as an index out of range.
TEST(ArrayElement, NullAndNonArraysHaveNoElements) {
    EXPECT_EQ(json_array_size(nullptr), 0u);
    EXPECT_EQ(json_array_element(nullptr, 0), nullptr);
    JsonPtr object = parse(R"({"a": 1})");
    EXPECT_EQ(json_array_element(object.get(), 0), nullptr);
    EXPECT_EQ(json_array_member(nullptr, "a"), nullptr);
    JsonPtr top = parse("[4, null, 6]");
    ASSERT_NE(json_as_array(top.get()), nullptr);
    EXPECT_EQ(json_object_get_int(json_array_element(top.get(), 2)), 6);
    EXPECT_EQ(json_array_element(top.get(), 1), nullptr);  // a JSON null element
}

// One batch request. `limit` is the exclusive upper bound on ids: in NarrowLimit, 16 is dropped at
// limit 16 while 15 is kept. `missing` chooses what a count larger than the list does. `ids` is
// the accepted ids in list order, and `mask` has bit n set for each accepted id n.
struct BatchCase {
    const char* name;
    const char* request;
    int limit;
    MissingEntries missing;
    std::vector<int32_t> ids;
    uint64_t mask;
};

class Batch : public ::testing::TestWithParam<BatchCase> {};

// Reads count key "cnt" and list key "chnid" from the request. It then compares both the ordered
// id list and the bit mask the batch built from them.
TEST_P(Batch, ReadsAtMostCountPresentAndSixtyFourEntriesOnce) {
    const BatchCase& c = GetParam();
    JsonPtr request = parse(c.request);
    BatchList batch = batch_list(request.get(), "cnt", "chnid", c.limit, c.missing);
    EXPECT_EQ(std::vector<int32_t>(batch.list().begin(), batch.list().end()), c.ids);
    EXPECT_EQ(batch.mask, c.mask);
}

// Entries are i % 64 for i from 64 down to 0, which gives 0, 63, 62, …, 1, 0. That is 65 entries
// covering every id 0..63 once, plus a trailing 0, under a count of 65.
std::string sixty_five_channels() {
    std::string list;
    for (int i = 64; i >= 0; --i) list += std::to_string(i % 64) + (i ? "," : "");
    return R"({"cnt": 65, "chnid": [)" + list + "]}";
}

const std::string kSixtyFive = sixty_five_channels();
// All 64 bits set: the mask of a batch that accepted every id from 0 to 63.
constexpr uint64_t kAll = ~uint64_t{0};

// InRange drops 64 at limit 64, so the mask is bit 0 plus bit 63. Bits31And32 gives 3 << 31, which
// checks that the mask is built 64 bits wide. With Stop, a count of 1e9 ends at the list's two
// entries, giving mask 0x60 for bits 5 and 6. With AsZero, the first missing entry reads as 0,
// giving mask 0x61. Further zeros are duplicates and are dropped, just as the string "7" is
// dropped after 7 in Duplicates (mask 0x84). ListIsNull with AsZero reads one 0 from a count of 2.
// NarrowLimit keeps 15 and 3, giving mask 0x8008.
INSTANTIATE_TEST_SUITE_P(
    Lists, Batch,
    ::testing::Values(
        BatchCase{"InRange",
                  R"({"cnt": 3, "chnid": [0, 63, 64]})",
                  64,
                  MissingEntries::Stop,
                  {0, 63},
                  1 | uint64_t{1} << 63},
        BatchCase{"Bits31And32",
                  R"({"cnt": 2, "chnid": [31, 32]})",
                  64,
                  MissingEntries::Stop,
                  {31, 32},
                  uint64_t{3} << 31},
        BatchCase{"CountBeyondList",
                  R"({"cnt": 1000000000, "chnid": [5, 6]})",
                  64,
                  MissingEntries::Stop,
                  {5, 6},
                  0x60},
        BatchCase{"CountBeyondListReadsZero",
                  R"({"cnt": 1000000000, "chnid": [5, 6]})",
                  64,
                  MissingEntries::AsZero,
                  {5, 6, 0},
                  0x61},
        BatchCase{"CountBelowList",
                  R"({"cnt": 1, "chnid": [5, 6]})",
                  64,
                  MissingEntries::AsZero,
                  {5},
                  0x20},
        BatchCase{"Duplicates",
                  R"({"cnt": 4, "chnid": [7, 7, "7", 2]})",
                  64,
                  MissingEntries::Stop,
                  {7, 2},
                  0x84},
        BatchCase{
            "NegativeCount", R"({"cnt": -1, "chnid": [1]})", 64, MissingEntries::AsZero, {}, 0},
        BatchCase{"NoCount", R"({"chnid": [1]})", 64, MissingEntries::AsZero, {}, 0},
        BatchCase{"ListIsString", R"({"cnt": 2, "chnid": "1,2"})", 64, MissingEntries::Stop, {}, 0},
        BatchCase{
            "ListIsObject", R"({"cnt": 2, "chnid": {"0": 1}})", 64, MissingEntries::Stop, {}, 0},
        BatchCase{"ListIsNull", R"({"cnt": 2, "chnid": null})", 64, MissingEntries::AsZero, {0}, 1},
        BatchCase{"NarrowLimit",
                  R"({"cnt": 4, "chnid": [15, 16, -1, 3]})",
                  16,
                  MissingEntries::Stop,
                  {15, 3},
                  0x8008},
        BatchCase{
            "RequestIsArray", R"([{"cnt": 1, "chnid": [1]}])", 64, MissingEntries::AsZero, {}, 0}),
    [](const auto& info) { return info.param.name; });

// Called without the missing-entries argument, so it uses batch_list's default. Reading stops at
// 64 entries with every bit set. The last id is 1, the 64th entry, not the trailing 65th entry 0.
TEST(Batch, SixtyFiveEntriesStopAtSixtyFour) {
    JsonPtr request = parse(kSixtyFive);
    BatchList batch = batch_list(request.get(), "cnt", "chnid", 64);
    EXPECT_EQ(batch.count, 64u);
    EXPECT_EQ(batch.mask, kAll);
    EXPECT_EQ(batch.ids.front(), 0);  // 64 % 64: the first entry
    EXPECT_EQ(batch.ids.back(), 1);
}

}  // namespace
