// The weekly schedule codecs: positional arrays in, objects out, with malformed days, plans and
// texts; the IPC form; the copy-target mask.
#include "core/schedule_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Owns the parsed request. The pointer is null when the text does not parse, which the malformed
// cases assert against.
JsonPtr parse(const std::string& text) {
    return JsonPtr(get_request_tokener_json_object(text.c_str()));
}

// Plain serialization without spaces, so expected texts are written compactly; a null value prints
// as "null".
std::string text_of(json_object* value) {
    return value ? json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN) : "null";
}

// `days` days of `plans` positional plans each, every plan the same.
std::string positional(int days, int plans, const std::string& plan) {
    // For example positional(2, 1, "P") builds "[", then "[P]", then ",[P]", and closes with "]",
    // giving "[[P],[P]]".
    std::string text = "[";
    for (int d = 0; d < days; ++d) {
        text += d ? ",[" : "[";
        for (int p = 0; p < plans; ++p) text += (p ? "," : "") + plan;
        text += "]";
    }
    return text + "]";
}

std::unique_ptr<schedule_record> filled_with(char byte) {
    auto schedule = std::make_unique<schedule_record>();
    // Every byte of the record is 'x', so a field the codec neither reads into nor clears stays
    // visibly non-zero.
    std::memset(schedule.get(), byte, sizeof *schedule);
    return schedule;
}

bool all_zero(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) {
        if (p[i] != 0)
            return false;
    }
    return true;
}

TEST(Schedule, FullPositionalScheduleRoundTripsToObjects) {
    JsonPtr request =
        parse(R"({"effective": )" + positional(8, 12, R"(["08:00", "18:00", 1])") + "}");
    auto schedule = filled_with('x');
    // The positional form is 8 days of 12 [start, end, action] plans. After reading, valid is 0 in
    // every day, so the codec clears it too, and every plan from kScheduleJsonPlans on is zeroed.
    ASSERT_EQ(get_schedule_by_json(request.get(), "effective", schedule.get()), 0);
    for (const schedule_day& day : schedule->days) {
        EXPECT_EQ(day.valid, 0);
        for (int p = 0; p < kSchedulePlans; ++p) {
            const schedule_segment& plan = day.plans[p];
            if (p < kScheduleJsonPlans) {
                EXPECT_STREQ(plan.start, "08:00");
                EXPECT_STREQ(plan.end, "18:00");
                EXPECT_EQ(plan.action, 1);
            } else {
                EXPECT_TRUE(all_zero(&plan, sizeof plan)) << "plan " << p << " not cleared";
            }
        }
    }
    JsonPtr answer = get_schedule_json_object(schedule.get());
    std::string plan = R"({"startTime":"08:00","endTime":"18:00","actionType":1})";
    std::string day = "[" + plan;
    for (int p = 1; p < 12; ++p) day += "," + plan;
    day += "]";
    std::string expected = "[" + day;
    for (int d = 1; d < 8; ++d) expected += "," + day;
    EXPECT_EQ(text_of(answer.get()), expected + "]");
    // The plain and _ex object forms must give the same text for this record: 8 days of 12
    // identical objects with startTime, endTime and actionType.
    EXPECT_EQ(text_of(get_schedule_json_object_ex(schedule.get()).get()), expected + "]");
}

struct MalformedCase {
    const char* name;
    std::string member;
    // day 0 plan 0, day 0 plan 1, day 1 plan 0 as "start|end|action"
    std::string plan00, plan01, plan10;
};

class ScheduleMalformed : public ::testing::TestWithParam<MalformedCase> {};

// A cleared plan reads "||0".
std::string plan_text(const schedule_segment& plan) {
    return std::string(plan.start) + "|" + plan.end + "|" + std::to_string(plan.action);
}

TEST_P(ScheduleMalformed, MissingPiecesStayEmptyAndTextsAreCut) {
    JsonPtr request = parse(R"({"schedule": )" + GetParam().member + "}");
    ASSERT_TRUE(request);
    auto schedule = filled_with('x');
    ASSERT_EQ(get_schedule_by_json(request.get(), "schedule", schedule.get()), 0);
    EXPECT_EQ(plan_text(schedule->days[0].plans[0]), GetParam().plan00);
    EXPECT_EQ(plan_text(schedule->days[0].plans[1]), GetParam().plan01);
    EXPECT_EQ(plan_text(schedule->days[1].plans[0]), GetParam().plan10);
    for (const schedule_day& day : schedule->days) {
        // Whatever the input, each day must be zero from plan kScheduleJsonPlans to the end of its
        // struct.
        EXPECT_TRUE(all_zero(&day.plans[kScheduleJsonPlans],
                             sizeof day - sizeof(schedule_segment) * kScheduleJsonPlans));
    }
    // Whatever came in, the answer is always 8 days of 12 plans.
    JsonPtr answer = get_schedule_json_object(schedule.get());
    ASSERT_EQ(json_object_array_length(answer.get()), 8u);
    for (std::size_t d = 0; d < 8; ++d) {
        EXPECT_EQ(json_object_array_length(json_object_array_get_idx(answer.get(), d)), 12u);
    }
}

// 40 characters, more than the 32-byte text fields hold, so the case expects them cut to 31 plus
// the terminator.
const std::string k40 = std::string(40, 'a');

// Each bad piece is skipped in place. A day that is not an array leaves day 0 empty, yet day 1 is
// still read. An object or null plan leaves its slot empty, and the next plan still lands in slot
// 1. Missing values stay empty. Numbers and booleans become texts, while "7" becomes action 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleMalformed,
    ::testing::Values(
        MalformedCase{"EmptyArray", "[]", "||0", "||0", "||0"},
        MalformedCase{"NotAnArray", R"({"0": [["1", "2", 3]]})", "||0", "||0", "||0"},
        MalformedCase{"OneShortDay", R"([[["01:00", "02:00", 3]]])", "01:00|02:00|3", "||0", "||0"},
        MalformedCase{"DayNotAnArray", R"([7, [["01:00", "02:00", 3]]])", "||0", "||0",
                      "01:00|02:00|3"},
        MalformedCase{"PlanAnObject", R"([[{"startTime": "01:00"}, ["a", "b", 2]]])", "||0",
                      "a|b|2", "||0"},
        MalformedCase{"PlanMissingValues", R"([[["01:00"], []]])", "01:00||0", "||0", "||0"},
        MalformedCase{"NullPlan", R"([[null, ["a", "b", 2]]])", "||0", "a|b|2", "||0"},
        MalformedCase{"TypesConverted", R"([[[800, true, "7"]]])", "800|true|7", "||0", "||0"},
        MalformedCase{"LongTextsCutTo31", "[[[\"" + k40 + "\", \"" + k40 + "\", 1]]]",
                      std::string(31, 'a') + "|" + std::string(31, 'a') + "|1", "||0", "||0"},
        MalformedCase{"ExtraDaysAndPlansIgnored", positional(9, 13, R"(["1", "2", 3])"), "1|2|3",
                      "1|2|3", "1|2|3"}),
    [](const auto& info) { return info.param.name; });

// Every failing call returns -1 and must leave the record as it was, checked through one 'x' byte.
// An absent member, a null member and a top level that is an array all count as missing, and the
// IPC form also fails on the absent member.
TEST(Schedule, MissingMemberOrArgumentLeavesTheRecordUntouched) {
    JsonPtr request = parse(R"({"other": [], "nulled": null})");
    auto schedule = filled_with('x');
    EXPECT_EQ(get_schedule_by_json(request.get(), "schedule", schedule.get()), -1);
    EXPECT_EQ(get_schedule_by_json(request.get(), "nulled", schedule.get()), -1);
    EXPECT_EQ(get_schedule_by_json(nullptr, "schedule", schedule.get()), -1);
    EXPECT_EQ(get_schedule_by_json(request.get(), nullptr, schedule.get()), -1);
    EXPECT_EQ(get_schedule_by_json(request.get(), "other", nullptr), -1);
    EXPECT_EQ(get_schedule_by_json_ipc(request.get(), "schedule", schedule.get()), -1);
    JsonPtr top = parse("[1, 2]");
    EXPECT_EQ(get_schedule_by_json(top.get(), "schedule", schedule.get()), -1);
    EXPECT_EQ(schedule->days[3].plans[5].start[0], 'x');
    EXPECT_EQ(get_schedule_json_object(nullptr), nullptr);
}

TEST(Schedule, UnterminatedStoredTextsEndAtTheirField) {
    schedule_record schedule{};
    // Fills the whole 32-byte start field with no terminator; the answer reads exactly 32 'z's and
    // stops at the field's end.
    std::memset(schedule.days[0].plans[0].start, 'z', sizeof schedule.days[0].plans[0].start);
    JsonPtr answer = get_schedule_json_object(&schedule);
    json_object* plan = json_object_array_get_idx(json_object_array_get_idx(answer.get(), 0), 0);
    EXPECT_EQ(text_of(plan),
              R"({"startTime":")" + std::string(32, 'z') + R"(","endTime":"","actionType":0})");
}

// The IPC form reads 7 days of 10 plans from the same 8 by 12 input. It sets valid to 1 on those
// days and 0 on the eighth, clears every other plan and never takes the action.
TEST(ScheduleIpc, SevenDaysOfTenPlansMarkedValid) {
    JsonPtr request = parse(R"({"sche": )" + positional(8, 12, R"(["00:00", "23:59", 5])") + "}");
    auto schedule = filled_with('x');
    ASSERT_EQ(get_schedule_by_json_ipc(request.get(), "sche", schedule.get()), 0);
    for (int d = 0; d < kScheduleDays; ++d) {
        EXPECT_EQ(schedule->days[d].valid, d < 7 ? 1 : 0) << d;
        for (int p = 0; p < kSchedulePlans; ++p) {
            bool read = d < 7 && p < 10;
            EXPECT_STREQ(schedule->days[d].plans[p].start, read ? "00:00" : "");
            EXPECT_STREQ(schedule->days[d].plans[p].end, read ? "23:59" : "");
            EXPECT_EQ(schedule->days[d].plans[p].action, 0) << "the IPC form has no action";
        }
    }
}

// Every day stores plan 0, but only the valid day 2 answers its times; the others answer empty
// texts. No object carries actionType, and the answer still has 8 days of 12 plans.
TEST(ScheduleIpc, InvalidDaysAnswerEmptyTexts) {
    schedule_record schedule{};
    for (schedule_day& day : schedule.days) {
        std::strcpy(day.plans[0].start, "01:00");
        std::strcpy(day.plans[0].end, "02:00");
        day.plans[0].action = 9;
    }
    schedule.days[2].valid = 1;
    JsonPtr answer = get_schedule_json_object_ipc(&schedule);
    ASSERT_EQ(json_object_array_length(answer.get()), 8u);
    for (std::size_t d = 0; d < 8; ++d) {
        json_object* day = json_object_array_get_idx(answer.get(), d);
        ASSERT_EQ(json_object_array_length(day), 12u);
        EXPECT_EQ(text_of(json_object_array_get_idx(day, 0)),
                  d == 2 ? R"({"startTime":"01:00","endTime":"02:00"})"
                         : R"({"startTime":"","endTime":""})");
    }
}

// A request, and the 64-bit mask get_copy_flag_by_json must build from its copyChn list, read up
// to copyCnt entries.
struct CopyCase {
    const char* name;
    const char* request;
    uint64_t mask;
};

class CopyFlag : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyFlag, SetsTheBitsOfTheListedChannels) {
    JsonPtr request = parse(GetParam().request);
    EXPECT_EQ(get_copy_flag_by_json(request.get(), "copyChn", "copyCnt"), GetParam().mask);
}

// Ids 0 to 63 set the bit of that number, while 64 and -1 set nothing. Bits 31 and 32 show the
// shift is done in 64 bits. The count caps the list, and a count past its end stops at the last
// entry. "7" counts as 7 and null as 0. No count, a count of 0 or below, a list that is not an
// array or a request that is not an object each give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFlag,
    ::testing::Values(
        CopyCase{"Bits0And63", R"({"copyCnt": 3, "copyChn": [0, 63, 64]})",
                 (uint64_t{1} << 63) | 1},
        CopyCase{"Bits31And32", R"({"copyCnt": 2, "copyChn": [31, 32]})", uint64_t{3} << 31},
        CopyCase{"CountLimitsTheList", R"({"copyCnt": 1, "copyChn": [5, 6]})", uint64_t{1} << 5},
        CopyCase{"CountBeyondTheList", R"({"copyCnt": 2147483647, "copyChn": [5]})",
                 uint64_t{1} << 5},
        // A null entry reads as 0, as in every batch list.
        CopyCase{"NegativeTextAndNullIds", R"({"copyCnt": 3, "copyChn": [-1, "7", null]})",
                 (uint64_t{1} << 7) | 1},
        CopyCase{"NoCount", R"({"copyChn": [1]})", 0},
        CopyCase{"ZeroCount", R"({"copyCnt": 0, "copyChn": [1]})", 0},
        CopyCase{"NegativeCount", R"({"copyCnt": -4, "copyChn": [1]})", 0},
        CopyCase{"ListNotAnArray", R"({"copyCnt": 1, "copyChn": 1})", 0},
        CopyCase{"NotAnObject", R"([1, 2])", 0}),
    [](const auto& info) { return info.param.name; });

// A null request, or a null name for either member, gives an empty mask.
TEST(CopyFlag, NullArgumentsGiveNoChannels) {
    JsonPtr request = parse(R"({"copyCnt": 1, "copyChn": [1]})");
    EXPECT_EQ(get_copy_flag_by_json(nullptr, "copyChn", "copyCnt"), 0u);
    EXPECT_EQ(get_copy_flag_by_json(request.get(), nullptr, "copyCnt"), 0u);
    EXPECT_EQ(get_copy_flag_by_json(request.get(), "copyChn", nullptr), 0u);
}

}  // namespace
