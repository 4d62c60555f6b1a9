// Dates after January 2038 on the recorder's 32-bit CPU as on 64 bits: the clock set to a day
// of 2040, a holiday of 2040, a search and a playback of 2040 and the play time the daemon
// reports, as seconds past 2^31 on the wire.
#include <climits>
#include <ctime>
#include <string>

#include "core/messages/network_messages.h"
#include "core/messages/stream_messages.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

// Every time below falls on this day, whose seconds since the epoch exceed INT32_MAX.
constexpr const char* kDay = "2040-06-01";

// Joins the day with a clock time, for example at("12:00:00") gives "2040-06-01 12:00:00".
std::string at(const char* clock) {
    return std::string(kDay) + " " + clock;
}

// Seconds since the epoch of a local time, as the recorder reads it.
int64_t local_seconds(const std::string& text) {
    // Same conversion as the recorder: tm_isdst -1 lets mktime decide daylight saving, and the
    // time_t result is returned as int64_t.
    std::tm local{};
    strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local);
    local.tm_isdst = -1;
    return std::mktime(&local);
}

class Year2040Test : public ModuleTest {};

TEST_F(Year2040Test, TheHostsTimeHoldsDatesAfter2038) {
    // The expected values in these tests need a 64-bit time_t on the host. Noon of kDay must then
    // exceed INT32_MAX.
    static_assert(sizeof(std::time_t) == 8);
    EXPECT_GT(local_seconds(at("12:00:00")), int64_t{INT32_MAX});
}

TEST_F(Year2040Test, TheClockIsSetToADayOf2040) {
    ASSERT_EQ(post("/7001", R"({"ntpEnable": 0, "dstEnable": 0, "timeZone": "UTC0",)"
                            R"( "timeZoneName": "UTC", "syncEnable": 0, "syncInterval": 60,)"
                            R"( "syncPc": 0, "manualTime": ")" +
                                at("12:00:00") + "\"}")
                  .out,
              text_answer("OK"));
    std::vector<DaemonMessage> sent = daemon_messages_of_type(1701);
    ASSERT_EQ(sent.size(), 1u);
    auto clock = sent[0].as<set_time_msg>();
    // manual_time holds the time as JSON text, with its surrounding quotes.
    EXPECT_EQ(std::string(clock.manual_time), "\"" + at("12:00:00") + "\"");
}

TEST_F(Year2040Test, AHolidayOf2040IsKept) {
    ASSERT_EQ(post("/6031", R"({"id": 3, "enable": 1, "name": "2040", "type": 0,)"
                            R"( "startYear": 2040, "startMon": 6, "startMDay": 1, "endYear": 2040,)"
                            R"( "endMon": 6, "endMDay": 2})")
                  .out,
              text_answer("OK"));
    // The holiday stored through /6031 is read back as the first entry of /6030's holidays array.
    JsonPtr answer = parse_json(get("/6030").out.substr(kJsonHeader.size()));
    json_object* holiday =
        json_object_array_get_idx(json_object_object_get(answer.get(), "holidays"), 0);
    EXPECT_EQ(int_member(holiday, "startYear"), 2040);
    EXPECT_EQ(int_member(holiday, "endYear"), 2040);
}

TEST_F(Year2040Test, SearchPlaybackAndPlayTimeOf2040) {
    CgiResult found =
        post("/4000", R"({"channelId": 2, "sid": -1, "streamType": 0, "time": ")" + at("00:00:00") +
                          R"(", "endTime": ")" + at("23:59:59") + "\"}");
    JsonPtr sections = parse_json(found.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(sections);
    json_object* first =
        json_object_array_get_idx(json_object_object_get(sections.get(), "section"), 0);
    // The first section's bounds repeat the searched times of 2040 unchanged.
    EXPECT_EQ(text_member(first, "startTime"), at("00:00:00"));
    EXPECT_EQ(text_member(first, "endTime"), at("23:59:59"));

    ASSERT_EQ(post("/4001", R"({"channelId": 5, "playTime": ")" + at("10:00:00") +
                                R"(", "startTime": ")" + at("09:00:00") + R"(", "endTime": ")" +
                                at("11:00:00") + R"(", "sid": 7})")
                  .out.substr(0, kJsonHeader.size()),
              kJsonHeader);
    JsonPtr play = parse_json(get("/4002", "7").out.substr(kJsonHeader.size()));
    EXPECT_EQ(text_member(play.get(), "status"), "OK");
    // The play time kept from the 2040 start comes back as the same text.
    EXPECT_EQ(text_member(play.get(), "curPlayTime"), at("10:00:00"));
}

TEST_F(Year2040Test, MaskedPlaybackSendsSecondsPast2038) {
    // Earlier messages are cleared so that only this request's 3109 is counted.
    standin().clear_messages();
    post("/4020", R"({"mask0": 1, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0, "mask5": 0,)"
                  R"( "mask6": 0, "mask7": 0, "playTime": ")" +
                      at("10:00:00") + "\"}");
    std::vector<DaemonMessage> sent = daemon_messages_of_type(3109);
    ASSERT_EQ(sent.size(), 1u);
    auto start = sent[0].as<start_playback_by_mask_msg>();
    // Widened to int64_t so that the comparison with local_seconds holds for values above
    // INT32_MAX.
    EXPECT_EQ(int64_t{start.play_seconds}, local_seconds(at("10:00:00")));
}

}  // namespace
}  // namespace modtest
