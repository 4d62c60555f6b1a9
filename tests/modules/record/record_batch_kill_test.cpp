// The batch setters of the recording pages change many records in one transaction: a writer
// killed (SIGKILL) at any moment leaves every record of the batch as it was or every one as the
// request asked, never a mix. Each round stores the old state whole, starts a writer of the new
// state, kills it after a random pause and reads what is left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

constexpr int kRounds = 12;
// The pause before the kill: from before the writer reads its request to after it has
// answered, whatever the machine's speed (no outcome depends on where it lands).
constexpr int kLongestPauseUs = 80000;

std::string all_channels() {
    std::string list;
    for (int channel = 0; channel < 64; ++channel)
        list += (channel ? ", " : "") + std::to_string(channel);
    return "[" + list + "]";
}

std::string schedule_request(int mode, const std::string& start, const std::string& end) {
    return R"({"cnt": 64, "chnid": )" + all_channels() + R"(, "recordplanmode": )" +
           std::to_string(mode) + R"(, "schedule": [{"wholedayEnable": 0, "plans": [[")" + start +
           R"(", ")" + end + R"(", 1]]}]})";
}

std::string modes_request(int mode) {
    std::string records;
    for (int channel = 0; channel < 64; ++channel) {
        records += (channel ? ", " : "") + std::string(R"({"id": )") + std::to_string(channel) +
                   R"(, "mode": )" + std::to_string(mode) + "}";
    }
    return R"({"records": [)" + records + "]}";
}

std::string params_request(int duration, int stream) {
    return R"({"cnt": 64, "chnid": )" + all_channels() +
           R"(, "camAnr": 0, "prevRecordOn": 1, "prevRecordDuration": )" +
           std::to_string(duration) +
           R"(, "postRecordOn": 1, "postRecordDuration": 30, "audioEnable": 0,)"
           R"( "recordStreamType": )" +
           std::to_string(stream) + "}";
}

class BatchKillTest : public ModuleTest {
  protected:
    // Starts the request's writer and kills it after a random pause; false when it could not
    // be started.
    bool kill_writer_of(const std::string& path, const std::string& body) {
        pid_t writer = nvr::test::start_executable(nvr::test::post_json(path, body), root());
        if (writer < 0)
            return false;
        ::usleep(pause_(random_));
        ::kill(writer, SIGKILL);
        int status = 0;
        ::waitpid(writer, &status, 0);
        return true;
    }

    // The value each record of the kind holds for the member, as a set.
    std::set<int> values_of(const std::string& kind, const char* member) {
        std::set<int> values;
        for (const JsonPtr& record : stored(kind)) values.insert(int_member(record.get(), member));
        return values;
    }

    // What the stored schedules of the 64 channels hold: "old", "new" or "mixed".
    std::string schedules() {
        int old_ones = 0, new_ones = 0, records = 0;
        for (const JsonPtr& record : stored("record_schedule")) {
            std::string text = json_object_to_json_string(record.get());
            ++records;
            old_ones += text.find("\"01:00\"") != std::string::npos ? 1 : 0;
            new_ones += text.find("\"03:00\"") != std::string::npos ? 1 : 0;
        }
        if (records == 64 && old_ones == 64 && new_ones == 0)
            return "old";
        if (records == 64 && new_ones == 64 && old_ones == 0)
            return "new";
        return "mixed";
    }

    std::mt19937 random_{20260};
    std::uniform_int_distribution<int> pause_{0, kLongestPauseUs};
};

TEST_F(BatchKillTest, ScheduleAndModesOfAllChannelsChangeTogether) {
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(post("/6041", schedule_request(0, "01:00", "02:00")).out, text_answer("OK"));
        ASSERT_TRUE(kill_writer_of("/6041", schedule_request(2, "03:00", "04:00")));
        const std::string state = schedules();
        const std::set<int> modes = values_of("record", "mode");
        const bool old_state = state == "old" && modes == std::set<int>{0};
        const bool new_state = state == "new" && modes == std::set<int>{2};
        EXPECT_TRUE(old_state || new_state)
            << "round " << round << ": schedules " << state << ", " << modes.size() << " modes";
    }
}

TEST_F(BatchKillTest, ModesOfAllChannelsChangeTogether) {
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_EQ(post("/6043", modes_request(1)).out, text_answer("OK"));
        ASSERT_TRUE(kill_writer_of("/6043", modes_request(2)));
        const std::set<int> modes = values_of("record", "mode");
        EXPECT_TRUE(modes == std::set<int>{1} || modes == std::set<int>{2})
            << "round " << round << ": " << modes.size() << " modes";
    }
}

TEST_F(BatchKillTest, ParametersAndRecordedStreamsChangeTogether) {
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_FALSE(post("/6045", params_request(5, 0)).out.empty());
        ASSERT_TRUE(kill_writer_of("/6045", params_request(10, 1)));
        const std::set<int> durations = values_of("record", "prerecord_duration");
        const std::set<int> streams = values_of("camera", "record_stream");
        const bool old_state = durations == std::set<int>{5} && streams == std::set<int>{0};
        const bool new_state = durations == std::set<int>{10} && streams == std::set<int>{1};
        EXPECT_TRUE(old_state || new_state) << "round " << round << ": " << durations.size()
                                            << " durations, " << streams.size() << " streams";
    }
}

}  // namespace
}  // namespace modtest
