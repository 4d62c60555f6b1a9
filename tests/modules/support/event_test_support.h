// Shared pieces of the event page tests (motion, event schedules, alarms): schedules as the
// pages send and read them, stored records by key, members of JSON answers.
#pragma once

#include <string>
#include <vector>

#include "tests/modules/support/module_test.h"

namespace modtest {

// A schedule member as the pages send it: 8 days of 12 positional plans [start, end, action].
inline std::string schedule_json(const std::string& start, const std::string& end, int action) {
    std::string plan = "[\"" + start + "\", \"" + end + "\", " + std::to_string(action) + "]";
    std::string day = "[";
    for (int p = 0; p < 12; ++p) day += (p ? ", " : "") + plan;
    day += "]";
    std::string days = "[";
    for (int d = 0; d < 8; ++d) days += (d ? ", " : "") + day;
    return days + "]";
}

// The same schedule as the getters answer it (json-c's text): 8 arrays of 12 plan objects.
inline std::string schedule_answer(const std::string& start, const std::string& end, int action) {
    std::string plan = "{\"startTime\": \"" + start + "\", \"endTime\": \"" + end +
                       "\", \"actionType\": " + std::to_string(action) + "}";
    std::string day = "[";
    for (int p = 0; p < 12; ++p) day += (p ? ", " : "") + plan;
    day += "]";
    std::string days = "[";
    for (int d = 0; d < 8; ++d) days += (d ? ", " : "") + day;
    return json_c_text(days + "]");
}

inline std::string empty_schedule_answer() {
    return schedule_answer("", "", 0);
}

// A 64-character channel text with "1" at the given positions.
inline std::string channel_text(std::initializer_list<int> channels) {
    std::string text(64, '0');
    for (int channel : channels) text[channel] = '1';
    return text;
}

inline uint64_t bits(std::initializer_list<int> positions) {
    uint64_t mask = 0;
    for (int position : positions) mask |= uint64_t{1} << position;
    return mask;
}

// The JSON value of a member, as json-c writes it.
inline std::string member_text(json_object* object, const char* key) {
    json_object* member = nullptr;
    if (!json_object_object_get_ex(object, key, &member))
        return "<absent>";
    return json_object_to_json_string(member);
}

class EventTest : public ModuleTest {
  protected:
    // The record stored under a key, as the database tool prints it (factory values filled in).
    JsonPtr stored_at(const std::string& kind, int id, int sub = 0) {
        std::string line =
            db("dump " + kind + " " + std::to_string(id) + " " + std::to_string(sub) + "\n");
        JsonPtr record = parse_json(line);
        EXPECT_TRUE(record) << "no record " << kind << " " << id << ": " << line;
        return record ? std::move(record) : JsonPtr(json_object_new_object());
    }
    // True when a row of the kind is stored under the key (not only factory values).
    bool is_stored(const std::string& kind, int id, int sub = 0) {
        return database_snapshot().find("\n" + kind + "|" + std::to_string(id) + "|" +
                                        std::to_string(sub) + "|") != std::string::npos;
    }
    // The JSON body of an answer, parsed (a failure is added when the header is not JSON's).
    JsonPtr json_body(const CgiResult& result) {
        EXPECT_EQ(result.out.substr(0, kJsonHeader.size()), kJsonHeader) << result.out;
        if (result.out.size() < kJsonHeader.size())
            return JsonPtr(json_object_new_object());
        JsonPtr body = parse_json(result.out.substr(kJsonHeader.size()));
        EXPECT_TRUE(body) << result.out;
        return body ? std::move(body) : JsonPtr(json_object_new_object());
    }
    // The messages one request sent, in its order.
    std::vector<DaemonMessage> sent_by(const CgiResult& result) {
        std::vector<DaemonMessage> own;
        for (DaemonMessage& message : sent_messages()) {
            if (message.pid == result.pid)
                own.push_back(std::move(message));
        }
        return own;
    }
};

}  // namespace modtest
