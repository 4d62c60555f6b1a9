// Playback: search, start (two exchanges in a row), play time, and steering sessions.
#include <string>

#include "core/messages/stream_messages.h"
#include "tests/modules/support/module_test.h"

namespace modtest {
namespace {

using modtest::PrintTo;

// Start request for session 7 on channel 5. The tests below expect these times to be copied into
// the 1162 message. They also expect the answer's realPlayTime to repeat this playTime.
const std::string kStart =
    R"({"channelId": 5, "playTime": "2026-12-07 10:00:00", "startTime": "2026-12-07 09:00:00",)"
    R"( "endTime": "2026-12-07 11:00:00", "sid": 7})";
// A search with sid -1, so no earlier session is closed and only the 1159 search is sent. Its
// streamType 1 shows up as sub_stream 1.
const std::string kSearch =
    R"({"channelId": 2, "sid": -1, "streamType": 1, "time": "2026-12-07 00:00:00",)"
    R"( "endTime": "2026-12-07 23:59:59"})";
// The whole response expected when a request fails, header included. Case tables and tests compare
// the entire output against it.
const std::string kJsonErrorAnswer = json_answer(kJsonError);

// Reads a fixed-width char field up to its first NUL, or all width bytes if none. A 32-byte
// start_time holding "2026-12-07 00:00:00" followed by zeros therefore yields those 19 characters.
std::string text_of(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

class PlaybackTest : public ModuleTest {};

// Each row gives a test name, path, body and expected output. The malformed requests (channel 64,
// missing end time, sid, mask7, num or chind, a negative chind, a non-JSON body or an
// unconvertible play time) expect an empty output. Jumps with num 0 or empty session lists expect
// the JSON error answer.
const RequestCase kPlaybackCases[] = {
    {"SearchChannel64", "/4000",
     R"({"channelId": 64, "sid": -1, "streamType": 0, "time": "a", "endTime": "b"})", ""},
    {"SearchWithoutEndTime", "/4000",
     R"({"channelId": 1, "sid": -1, "streamType": 0, "time": "a"})", ""},
    {"SearchNotJson", "/4000", "channelId=1", ""},
    {"StartChannel64", "/4001",
     R"({"channelId": 64, "playTime": "a", "startTime": "b", "endTime": "c", "sid": 1})", ""},
    {"StartWithoutSid", "/4001",
     R"({"channelId": 1, "playTime": "a", "startTime": "b", "endTime": "c"})", ""},
    {"MaskStartWithoutMask7", "/4020",
     R"({"mask0": 1, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0, "mask5": 0, "mask6": 0,)"
     R"( "playTime": "2026-12-07 10:00:00"})",
     ""},
    {"MaskStartTimeDoesNotConvert", "/4020",
     R"({"mask0": 1, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0, "mask5": 0, "mask6": 0,)"
     R"( "mask7": 0, "playTime": "yesterday"})",
     ""},
    {"StopNotJson", "/4003", "close=1", ""},
    {"FastWithoutChind", "/4007", R"({"num": 1, "sessionId": [3], "speed": [4]})", ""},
    {"FastNegativeChind", "/4007", R"({"chind": -1, "num": 1, "sessionId": [3], "speed": [4]})",
     ""},
    {"SlowNegativeChind", "/4008", R"({"chind": -2, "num": 1, "speed": 4})", ""},
    {"JumpNumZero", "/4009", R"({"jumpTime": "t", "sid": [1], "chnid": [1], "num": 0})",
     kJsonErrorAnswer},
    {"JumpNoSessions", "/4009", R"({"jumpTime": "t", "sid": [], "chnid": [], "num": 3})",
     kJsonErrorAnswer},
    {"JumpWithoutNum", "/4009", R"({"jumpTime": "t", "sid": [1], "chnid": [1]})", ""},
};
// case_name names each generated test after the row's first field, for example
// Playback/RequestCases.SearchChannel64.
INSTANTIATE_TEST_SUITE_P(Playback, RequestCases, ::testing::ValuesIn(kPlaybackCases), case_name);

// ---- search ----

TEST_F(PlaybackTest, SearchWithoutSessionSendsOnlyTheSearchOfTheChannel) {
    // With max_cameras 8 on the device, the channel map below is 8 characters long instead of the
    // default 32.
    db("put device {\"max_cameras\": 8}\n");
    CgiResult result = post("/4000", kSearch);
    std::vector<DaemonMessage> sent = sent_messages();
    // Exactly one message, because sid -1 leaves no previous session to close or stop.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1159}));
    auto search = sent[0].as<search_playback_msg>();
    // One character per camera, '1' at the index of channelId. Channel 2 of 8 gives "00100000",
    // and the rest of the 68-byte field stays zero.
    EXPECT_EQ(std::string(search.channels, sizeof search.channels),
              "00100000" + std::string(60, '\0'));
    EXPECT_EQ(search.one, 1);
    EXPECT_EQ(search.sub_stream, 1);
    // Both slots of minus_one are expected to be -1 whatever the request holds.
    EXPECT_EQ(search.minus_one[0], -1);
    EXPECT_EQ(search.minus_one[1], -1);
    // Times are copied as given into 32-byte fields, checked up to their first NUL.
    EXPECT_EQ(text_of(search.start_time, 32), "2026-12-07 00:00:00");
    EXPECT_EQ(text_of(search.end_time, 32), "2026-12-07 23:59:59");
    // The stand-in finds two sections in a new session (1).
    EXPECT_EQ(result.out,
              json_answer(json_c_text(
                  R"({"status": "OK", "camId": 2, "sectionNum": 2, "sid": 1, "section": [)"
                  R"({"startTime": "2026-12-07 00:00:00", "endTime": "2026-12-07 23:59:59",)"
                  R"( "recordType": 1, "lock": 0}, {"startTime": "2026-12-07 00:00:00",)"
                  R"( "endTime": "2026-12-07 23:59:59", "recordType": 2, "lock": 0}]})")));
}

// A non-negative sid names a session that must be released before the new search.
TEST_F(PlaybackTest, SearchClosesThePreviousSessionFirst) {
    CgiResult result = post("/4000", R"({"channelId": 2, "sid": 9, "streamType": 0, "time": "a",)"
                                     R"( "endTime": "b"})");
    std::vector<DaemonMessage> sent = sent_messages();
    // The order matters: close list (1160), then 1903 carrying the session, then the search
    // (1159).
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1160, 1903, 1159}));
    // The close list holds only session 9. Unused slots stay 0 and count is 1.
    auto closed = sent[0].as<close_playback_msg>().sessions;
    EXPECT_EQ(closed.ids[0], 9);
    EXPECT_EQ(closed.ids[1], 0);
    EXPECT_EQ(closed.count, 1);
    // The 1903 message carries the session id as its first int32.
    EXPECT_EQ(sent[1].int32_at(0), 9);
    EXPECT_EQ(sent[2].as<search_playback_msg>().sub_stream, 0);
    // 32 channels by default
    EXPECT_EQ(text_of(sent[2].as<search_playback_msg>().channels, 68),
              "00100000000000000000000000000000");
}

TEST_F(PlaybackTest, SearchFindingNothingOrNoReply) {
    // An empty 1159 reply is not an error: it answers NO MATCHES.
    set_standin_rules("1159 payload=\n");
    EXPECT_EQ(post("/4000", kSearch).out, json_answer(json_c_text(R"({"status": "NO MATCHES"})")));
    // When the daemon stays silent, both the search and the page request answer the error.
    set_standin_rules("1159 silent\n1161 silent\n");
    EXPECT_EQ(post("/4000", kSearch).out, kJsonErrorAnswer);
    EXPECT_EQ(post("/4023", R"({"sid": 3, "page": 2})").out, kJsonErrorAnswer);
}

TEST_F(PlaybackTest, SearchPageAsksForThePage) {
    // A page request sends 1161 with the sid and page number as given.
    CgiResult result = post("/4023", R"({"sid": 3, "page": 2})");
    std::vector<DaemonMessage> sent = daemon_messages_of_type(1161);
    ASSERT_EQ(sent.size(), 1u);
    auto page = sent[0].as<search_playback_page_msg>();
    EXPECT_EQ(page.sid, 3);
    EXPECT_EQ(page.page, 2);
    // The output begins with kJsonHeader, which must be cut off before the body parses as JSON.
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    EXPECT_EQ(text_member(answer.get(), "status"), "OK");
    EXPECT_EQ(int_member(answer.get(), "sid"), 3);
}

// ---- start ----

TEST_F(PlaybackTest, StartAnswersTheStreamWithTheKeptPlayTimeThenLogs) {
    // The third argument carries the user name that ends up in the log record checked below.
    CgiResult result = post("/4001", kStart, "userName=eve");
    // sessionId is the requested sid 7, and realPlayTime repeats the requested playTime.
    EXPECT_EQ(result.out,
              json_answer(R"({ "sessionId": 7, "sourcePath": "\/playback\/session7", )"
                          R"("port": 554, "status": "OK", "realPlayTime": "2026-12-07 10:00:00", )"
                          R"("external_port": 0, "external_http_port": 0, "ddns_port": 0, )"
                          R"("ddns_http_port": 0 })"));
    std::vector<DaemonMessage> sent = sent_messages();
    // Start (1162), then 3502 for the session's stream, then the log record (3485), in that order.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1162, 3502, 3485}));
    auto start = sent[0].as<start_playback_msg>();
    EXPECT_EQ(start.channel, 5);
    EXPECT_EQ(start.session_id, 7);
    EXPECT_EQ(text_of(start.start_time, 32), "2026-12-07 09:00:00");
    EXPECT_EQ(text_of(start.end_time, 32), "2026-12-07 11:00:00");
    EXPECT_EQ(text_of(start.play_time, 32), "2026-12-07 10:00:00");
    EXPECT_EQ(sent[1].int32_at(0), 7);
    cgi_log_info record = sent[2].log_record();
    EXPECT_EQ(record.sub_type, 209);
    EXPECT_EQ(record.param_type, 900);
    // The log record's channel is one above the request's channel: 5 becomes 6.
    EXPECT_EQ(record.channel, 6);
    EXPECT_STREQ(record.user, "eve");
}

TEST_F(PlaybackTest, StartRefusedByTheDaemonAnswersTheErrorWithoutStreamOrLog) {
    // A reply of -1 to 1162 ends the exchange there, so neither the stream request nor the log is
    // sent.
    set_standin_rules("1162 int=-1\n");
    EXPECT_EQ(post("/4001", kStart).out, kJsonErrorAnswer);
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1162}));
}

TEST_F(PlaybackTest, StartWithoutStreamReplyAnswersTheErrorAndStillLogs) {
    // A silent reply to 3502 still answers the error, but the log record is sent anyway.
    set_standin_rules("3502 silent\n");
    EXPECT_EQ(post("/4001", kStart).out, kJsonErrorAnswer);
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{1162, 3502, 3485}));
}

TEST_F(PlaybackTest, StartWithEmptyStreamReplyAnswersTheError) {
    // An empty 3502 reply is treated like no reply.
    set_standin_rules("3502 payload=\n");
    EXPECT_EQ(post("/4001", kStart).out, kJsonErrorAnswer);
}

TEST_F(PlaybackTest, StartByMasksTakesTheSessionOfTheReply) {
    // mask7 -1 is accepted and passed on unchanged, as checked below.
    CgiResult result = post("/4020", R"({"mask0": 5, "mask1": 0, "mask2": 0, "mask3": 0,)"
                                     R"( "mask4": 0, "mask5": 0, "mask6": 0, "mask7": -1,)"
                                     R"( "playTime": "2026-12-07 10:00:00"})");
    JsonPtr answer = parse_json(result.out.substr(kJsonHeader.size()));
    ASSERT_TRUE(answer);
    // The session id 1 comes from the 3109 reply, since this request names none.
    EXPECT_EQ(int_member(answer.get(), "sessionId"), 1);
    EXPECT_EQ(text_member(answer.get(), "realPlayTime"), "2026-12-07 10:00:00");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3109, 3502, 3485}));
    auto start = sent[0].as<start_playback_by_mask_msg>();
    // The expected seconds are derived as the recorder does: strptime into a local tm, tm_isdst -1
    // so mktime decides daylight saving, then wire_seconds for the wire form.
    std::tm local{};
    strptime("2026-12-07 10:00:00", "%Y-%m-%d %H:%M:%S", &local);
    local.tm_isdst = -1;
    EXPECT_EQ(start.play_seconds, wire_seconds(std::mktime(&local)));
    EXPECT_EQ(start.masks[0], 5);
    EXPECT_EQ(start.masks[7], -1);
    EXPECT_EQ(sent[1].int32_at(0), 1);
    // A start by masks logs channel 0.
    EXPECT_EQ(sent[2].log_record().channel, 0);
}

TEST_F(PlaybackTest, StartByMasksFailedAnswersTheError) {
    // session 4, play time "x", failure flag 1
    set_standin_rules("3109 payload=04000000" + std::string(2, '7') + std::string(62, '0') +
                      "01000000\n");
    EXPECT_EQ(
        post("/4020", R"({"mask0": 5, "mask1": 0, "mask2": 0, "mask3": 0, "mask4": 0,)"
                      R"( "mask5": 0, "mask6": 0, "mask7": 0, "playTime": "2026-12-07 10:00:00"})")
            .out,
        kJsonErrorAnswer);
    // A failure flag in the 3109 reply stops the exchange, so no stream request or log follows.
    EXPECT_EQ(types_of(sent_messages()), (std::vector<int32_t>{3109}));
}

// ---- play time and steering ----

TEST_F(PlaybackTest, PlayTimeFollowsStepsAndJumps) {
    // Session 7 is started first so that /4002 has a kept play time for it. Only the header of the
    // answer is checked.
    ASSERT_EQ(post("/4001", kStart).out.substr(0, kJsonHeader.size()), kJsonHeader);
    // Reads session 7's play time through a GET with "7" as its query, expecting status OK each
    // time.
    auto play_time = [&] {
        JsonPtr answer = parse_json(get("/4002", "7").out.substr(kJsonHeader.size()));
        EXPECT_EQ(text_member(answer.get(), "status"), "OK");
        return text_member(answer.get(), "curPlayTime");
    };
    EXPECT_EQ(play_time(), "2026-12-07 10:00:00");
    // One step (/4006) advances the kept time by one second: 10:00:00 becomes 10:00:01.
    EXPECT_EQ(post("/4006", R"({"num": 1, "sid": [7]})").out, text_answer("OK"));
    EXPECT_EQ(play_time(), "2026-12-07 10:00:01");
    // A successful jump replaces the kept time with jumpTime.
    EXPECT_EQ(post("/4009", R"({"jumpTime": "2026-12-07 10:30:00", "sid": [7], "chnid": [5],)"
                            R"( "num": 1})")
                  .out,
              json_answer(json_c_text(R"({"status": "OK"})")));
    EXPECT_EQ(play_time(), "2026-12-07 10:30:00");
    // A session that was never started has no play time and answers the error.
    EXPECT_EQ(get("/4002", "99").out, kJsonErrorAnswer);  // unknown session: time 0
}

TEST_F(PlaybackTest, StopTakesOnlyTheIdsPresentAndClosesWhenAsked) {
    // num 5 claims more ids than the two given, and -1 is kept as an id.
    EXPECT_EQ(post("/4003", R"({"close": 1, "num": 5, "sid": [7, -1]})").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    // One 1903 is sent, for id 7 only. Then the stop list (1164) is sent, and the close list
    // (1160) follows only because close is 1.
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1903, 1164, 1160}));
    EXPECT_EQ(sent[0].int32_at(0), 7);
    for (const DaemonMessage& message : {sent[1], sent[2]}) {
        // Stop and close carry the same list layout, so one check covers both: count 2 from the
        // ids present, and ids[2] left 0.
        playback_session_list list = message.type == 1164
                                         ? message.as<stop_playback_msg>().sessions
                                         : message.as<close_playback_msg>().sessions;
        EXPECT_EQ(list.count, 2);
        EXPECT_EQ(list.ids[0], 7);
        EXPECT_EQ(list.ids[1], -1);
        EXPECT_EQ(list.ids[2], 0);
    }
}

TEST_F(PlaybackTest, StopWithoutCloseAndMoreIdsThanTheListHolds) {
    std::string ids;
    // Builds "100, 101, ..., 169", which is 70 ids, more than a session list holds.
    for (int i = 0; i < 70; ++i) ids += (i ? ", " : "") + std::to_string(100 + i);
    EXPECT_EQ(post("/4003", R"({"close": 0, "num": 70, "sid": [)" + ids + "]}").out,
              text_answer("OK"));
    std::vector<DaemonMessage> stops = daemon_messages_of_type(1164);
    ASSERT_EQ(stops.size(), 1u);
    auto list = stops[0].as<stop_playback_msg>().sessions;
    // The list keeps the first 64 ids, so ids[63] is 100 + 63 = 163.
    EXPECT_EQ(list.count, 64);
    EXPECT_EQ(list.ids[63], 163);
    // One 1903 is sent per kept id, and with close 0 no close list is sent.
    EXPECT_EQ(daemon_messages_of_type(1903).size(), 64u);
    EXPECT_TRUE(daemon_messages_of_type(1160).empty());
}

TEST_F(PlaybackTest, PauseStepAndBatchStepSendTheSessionLists) {
    // Pause counts the two ids present even though num says 3.
    EXPECT_EQ(post("/4004", R"({"num": 3, "sid": [4, 5]})").out, text_answer("OK"));
    // A step with num 1 takes only the first id, which is why ids[1] is 0 below.
    EXPECT_EQ(post("/4006", R"({"num": 1, "sid": [4, 5]})").out, text_answer("OK"));
    // /3003 has no num: its ids are filled into the list (ids[2] is 10) while count stays 0.
    EXPECT_EQ(post("/3003", R"({"sessionId": [8, 9, 10]})").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1165, 1170, 1113}));
    auto paused = sent[0].as<pause_playback_msg>().sessions;
    EXPECT_EQ(paused.count, 2);
    EXPECT_EQ(paused.ids[1], 5);
    auto stepped = sent[1].as<step_playback_msg>().sessions;
    EXPECT_EQ(stepped.count, 1);
    EXPECT_EQ(stepped.ids[1], 0);
    auto batch = sent[2].as<step_playback_batch_msg>().sessions;
    EXPECT_EQ(batch.count, 0);
    EXPECT_EQ(batch.ids[2], 10);
}

TEST_F(PlaybackTest, ResumeAndSpeeds) {
    // Resume sends one session and its direction (1166).
    EXPECT_EQ(post("/4005", R"({"sid": 4, "direction": 1})").out, text_answer("OK"));
    // Fast (1112) pairs each session with a speed by index. Sessions without a speed get 0.
    EXPECT_EQ(post("/4007", R"({"chind": 0, "num": 2, "sessionId": [4, 5], "speed": [8]})").out,
              text_answer("OK"));
    // Slow (1149) takes its sessions from the chind array and one speed for all of them.
    EXPECT_EQ(post("/4008", R"({"chind": [4, 5], "num": 2, "speed": -2})").out, text_answer("OK"));
    // /4022 sends 1167 with flag 1 when num is 1 and flag 0 for num 2, as checked at the end.
    EXPECT_EQ(post("/4022", R"({"num": 1, "sid": [6], "speed": 2})").out, text_answer("OK"));
    EXPECT_EQ(post("/4022", R"({"num": 2, "sid": [6, 7], "speed": 2})").out, text_answer("OK"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{1166, 1112, 1149, 1167, 1167}));
    auto resume = sent[0].as<resume_playback_msg>();
    EXPECT_EQ(resume.session_id, 4);
    EXPECT_EQ(resume.direction, 1);
    auto fast = sent[1].as<fast_playback_msg>().sessions;
    EXPECT_EQ(fast.count, 2);
    EXPECT_EQ(fast.ids[1], 5);
    EXPECT_EQ(fast.values[0], 8);
    EXPECT_EQ(fast.values[1], 0);  // no speed given for it
    auto slow = sent[2].as<slow_playback_msg>().speeds;
    EXPECT_EQ(slow.speed, -2);
    EXPECT_EQ(slow.count, 2);
    EXPECT_EQ(slow.ids[0], 4);
    EXPECT_EQ(slow.ids[1], 5);
    EXPECT_EQ(sent[3].as<playback_speed_msg>().speeds.flag, 1);
    EXPECT_EQ(sent[4].as<playback_speed_msg>().speeds.flag, 0);
    EXPECT_EQ(sent[4].as<playback_speed_msg>().speeds.count, 2);
}

// ---- jump ----

TEST_F(PlaybackTest, JumpFillsOnlyTheEntriesBothListsHold) {
    // num 70 exceeds both lists. The entries filled are capped by the shorter list: two sids are
    // paired with two chnids.
    post("/4009", R"({"jumpTime": "2026-12-07 10:30:00", "sid": [7, 8, 9], "chnid": [5, 6],)"
                  R"( "num": 70})");
    std::vector<DaemonMessage> sent = daemon_messages_of_type(1171);
    ASSERT_EQ(sent.size(), 1u);
    auto jump = sent[0].as<jump_playback_msg>();
    // count 2 comes from the two chnids, and sessions[2] stays 0 although a third sid was given.
    EXPECT_EQ(jump.count, 2);
    EXPECT_EQ(jump.sessions[1], 8);
    EXPECT_EQ(jump.sessions[2], 0);
    EXPECT_EQ(jump.channels[1], 6);
    // The jump time is copied into a 64-byte field.
    EXPECT_EQ(text_of(jump.jump_time, 64), "2026-12-07 10:30:00");
}

// One form of the daemon's reply to a jump: the reply rule to apply and the JSON body expected.
struct JumpReplyCase {
    const char* name;
    std::string rules;
    std::string answer;  // the JSON body
};
class JumpReplies : public ModuleTest, public ::testing::WithParamInterface<JumpReplyCase> {};

// The same one-session jump is sent for every reply form. Only the reply rule decides the answer.
TEST_P(JumpReplies, EachReplyFormAnswers) {
    set_standin_rules(GetParam().rules);
    CgiResult result = post("/4009", R"({"jumpTime": "t", "sid": [7], "chnid": [5], "num": 1})");
    EXPECT_EQ(result.out, json_answer(GetParam().answer));
}

// Int 0 answers OK and 3 answers ERROR. Reply 8104 adds one realJumpTime, and 8115 gives sid and
// time pairs. An empty 8115, a silent daemon or an unrelated reply type answer the error.
INSTANTIATE_TEST_SUITE_P(
    Forms, JumpReplies,
    ::testing::Values(
        JumpReplyCase{"Status", "1171 int=0\n", json_c_text(R"({"status": "OK"})")},
        JumpReplyCase{"StatusFailed", "1171 int=3\n", json_c_text(R"({"status": "ERROR"})")},
        JumpReplyCase{"Time", "1171 reply=8104 int=1234\n",
                      json_c_text(R"({"status": "OK", "realJumpTime": 1234})")},
        JumpReplyCase{"Times", "1171 reply=8115 int=7,100,8,200\n",
                      json_c_text(R"({"status": "OK", "JumpTime": [{"realJumpTime": 100,)"
                                  R"( "sid": 7}, {"realJumpTime": 200, "sid": 8}]})")},
        JumpReplyCase{"EmptyTimes", "1171 reply=8115 payload=\n", std::string(kJsonError)},
        JumpReplyCase{"Silent", "1171 silent\n", std::string(kJsonError)},
        JumpReplyCase{"OtherReplyType", "1171 reply=6172 int=0\n", std::string(kJsonError)}),
    [](const auto& info) { return info.param.name; });

// "/4002": the daemon answers the play time in one of three forms; the second form carries the
// session's time as the first does.
TEST_F(PlaybackTest, PlayTimeInTheSecondForm) {
    ASSERT_EQ(post("/4001", kStart).out.substr(0, kJsonHeader.size()), kJsonHeader);
    // An 8102 reply with no int lets /4002 answer the session's kept play time, 10:00:00 from
    // kStart.
    set_standin_rules("1153 reply=8102\n");
    EXPECT_EQ(
        get("/4002", "7").out,
        json_answer(json_c_text(R"({"status": "OK", "curPlayTime": "2026-12-07 10:00:00"})")));
}

// An 8102 reply carrying 0 answers the error. An 8116 reply lists sid and time pairs. Its second
// time, -1294967296, is read as unsigned 32-bit, which is 4294967296 - 1294967296 = 3000000000. A
// reply with one int (no full pair) answers the error.
const RequestCase kPlayTimeReplies[] = {
    {"SecondFormNoTime", "/4002", "7", json_answer(kJsonError), "1153 reply=8102 int=0\n"},
    {"SecondFormEmpty", "/4002", "7", json_answer(kJsonError), "1153 reply=8102 payload=\n"},
    {"TimesOfSessions", "/4002", "7",
     json_answer(json_c_text(R"({"status": "OK", "curPlayTime": [{"PlayTime": 100, "sid": 7},)"
                             R"( {"PlayTime": 3000000000, "sid": 8}]})")),
     "1153 reply=8116 int=7,100,8,-1294967296\n"},
    {"TimesEmpty", "/4002", "7", json_answer(kJsonError), "1153 reply=8116 payload=\n"},
    {"TimesShort", "/4002", "7", json_answer(kJsonError), "1153 reply=8116 int=7\n"},
};
// These rows carry a fifth field, the reply rule applied before the request.
INSTANTIATE_TEST_SUITE_P(PlayTime, RequestCases, ::testing::ValuesIn(kPlayTimeReplies), case_name);

// A minute map of the searched day with the given runs [first, last] of a record type.
struct MinuteRun {
    // First and last minute of the day, both inclusive, in 0..1439.
    int first;
    int last;
    uint8_t type;
};
// Builds a 1159 reply rule whose payload is a Map of the given reply type. Each minute in every
// run is set to the run's type, and all other minutes are 0, meaning nothing recorded.
template <typename Map>
std::string minute_map_rule(int reply, int32_t channel, std::initializer_list<MinuteRun> runs) {
    Map map{};
    map.channel = channel;
    for (const MinuteRun& run : runs) {
        // Inclusive loop, so {0, 89, 1} marks 90 minutes.
        for (int minute = run.first; minute <= run.last; ++minute) map.minutes[minute] = run.type;
    }
    return "1159 reply=" + std::to_string(reply) + " payload=" + hex_payload(map) + "\n";
}

// The search starts at 08:00, yet the sections expected below cover the whole day, from the map's
// minute 0 on.
const std::string kSearchOfADay =
    R"({"channelId": 2, "sid": -1, "streamType": 0, "time": "2026-12-07 08:00:00",)"
    R"( "endTime": "2026-12-07 23:59:59"})";

// Each run becomes one section ending at the minute after its last, shown as a clock time. {0, 89,
// 1} becomes 00:00:00 to 01:30:00, and {720, 1439, 2} becomes 12:00:00 to 24:00:00. The short form
// (8501) maps minute 1439 to 23:59 to 24:00. An all-zero map answers NO MATCHES with no sections,
// and a payload of 1448 zeros or an empty short form answers the error.
const RequestCase kMinuteMaps[] = {
    {"Runs", "/4000", kSearchOfADay,
     json_answer(json_c_text(
         R"({"status": "OK", "camId": 2, "sectionNum": 3, "section": [)"
         R"({"startTime": "2026-12-07 00:00:00", "endTime": "2026-12-07 01:30:00", "recordType": 1},)"
         R"( {"startTime": "2026-12-07 01:30:00", "endTime": "2026-12-07 02:00:00", "recordType": 4},)"
         R"( {"startTime": "2026-12-07 12:00:00", "endTime": "2026-12-07 24:00:00",)"
         R"( "recordType": 2}]})")),
     minute_map_rule<minute_map_record>(8101, 2, {{0, 89, 1}, {90, 119, 4}, {720, 1439, 2}})},
    {"ShortForm", "/4000", kSearchOfADay,
     json_answer(
         json_c_text(R"({"status": "OK", "camId": 5, "sectionNum": 1, "section": [)"
                     R"({"startTime": "2026-12-07 23:59:00", "endTime": "2026-12-07 24:00:00",)"
                     R"( "recordType": 8}]})")),
     minute_map_rule<short_minute_map_record>(8501, 5, {{1439, 1439, 8}})},
    {"NothingRecorded", "/4000", kSearchOfADay,
     json_answer(
         json_c_text(R"({"status": "NO MATCHES", "camId": 2, "sectionNum": 0, "section": []})")),
     minute_map_rule<minute_map_record>(8101, 2, {})},
    {"ShorterThanAMap", "/4000", kSearchOfADay, json_answer(kJsonError),
     "1159 reply=8101 zeros=1448\n"},
    {"ShortFormEmpty", "/4000", kSearchOfADay, json_answer(kJsonError),
     "1159 reply=8501 payload=\n"},
};
// Each row's reply rule is applied before the search is posted.
INSTANTIATE_TEST_SUITE_P(MinuteMap, RequestCases, ::testing::ValuesIn(kMinuteMaps), case_name);

}  // namespace
}  // namespace modtest
