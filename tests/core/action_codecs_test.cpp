// The action parameter codecs: both element forms, tables indexed by unchecked event channels,
// texts taken as they are, PTZ lists through the database, and the text and file helpers.
#include "core/action_codecs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "core/web_utils.h"
#include "tests/core/core_test_support.h"

namespace {

// Wraps the parsed request in JsonPtr, which owns it; test texts go through the same parser as
// request bodies.
JsonPtr parse(const std::string& text) {
    return JsonPtr(get_request_tokener_json_object(text.c_str()));
}

// Plain JSON text of a value, or "null" for a null pointer, so a comparison also catches a missing
// object.
std::string text_of(json_object* value) {
    return value ? json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN) : "null";
}

// Byte comparison against a value-initialized row; the static copy has every byte zero, padding
// included.
template <typename Row>
bool row_is_zero(const Row& row) {
    static const Row kZero{};
    return std::memcmp(&row, &kZero, sizeof row) == 0;
}

// A heap table of 64 rows with every byte 0x5a, so any byte a codec leaves unwritten shows as
// non-zero.
template <typename Row>
std::unique_ptr<std::array<Row, 64>> dirty_table() {
    auto table = std::make_unique<std::array<Row, 64>>();
    std::memset(table->data(), 0x5a, sizeof(Row) * 64);
    return table;
}

// The object form names its members in any order and may leave one out; the positional form gives
// chnid, mode and time in that order.
TEST(WhiteParams, ObjectsAndPositionalTriplesFillTheSameRow) {
    JsonPtr named = parse(R"({"whiteInfo": [{"chnid": 3, "mode": 1, "time": 10},
                                            {"time": 20, "chnid": 4}]})");
    JsonPtr positional = parse(R"({"whiteInfo": [[3, 1, 10], [4, 0, 20]]})");
    auto by_name = dirty_table<whiteled_params_record>();
    auto by_position = dirty_table<whiteled_params_record>();
    ASSERT_EQ(get_white_params_by_json(7, *by_name, named.get(), "whiteInfo"), 0);
    ASSERT_EQ(get_white_params_by_json(7, *by_position, positional.get(), "whiteInfo"), 0);
    // Both forms must leave the first 65536 bytes of the two tables identical, cleared rows
    // included.
    EXPECT_EQ(std::memcmp(by_name->data(), by_position->data(), 65536), 0);
    const whiteled_params_record& row = (*by_name)[7];
    // The row is chosen and stamped by the event channel argument 7, not by anything in the
    // request.
    EXPECT_EQ(row.entries[0].event_channel, 7);
    EXPECT_EQ(row.entries[0].chnid, 3);
    EXPECT_EQ(row.entries[0].mode, 1);
    EXPECT_EQ(row.entries[0].time, 10);
    // The second object has no "mode", which reads as 0.
    EXPECT_EQ(row.entries[1].mode, 0);
    // Entries past the end of the list are zero.
    EXPECT_TRUE(row_is_zero(row.entries[2]));
    // The answer form leaves out the event channel and uses the named members.
    EXPECT_EQ(text_of(whiteled_entries_json(row).get()),
              R"([{"chnid":3,"mode":1,"time":10},{"chnid":4,"mode":0,"time":20}])");
}

// One case: the test's name, the event channel, the request text and the expected return.
struct EventChannelCase {
    const char* name;
    int event_channel;
    const char* request;
    int result;
};

class WarningLightTable : public ::testing::TestWithParam<EventChannelCase> {};

// Every row except the filled one must be zero afterward, also when the call fails, so even a
// failing call has to clear the whole table.
TEST_P(WarningLightTable, FillsOnlyTheEventChannelsRowAfterClearingTheTable) {
    JsonPtr request = parse(GetParam().request);
    auto table = dirty_table<warning_light_params_record>();
    int channel = GetParam().event_channel;
    EXPECT_EQ(get_warning_light_params_by_json(channel, *table, request.get(), "warningLightInfo"),
              GetParam().result);
    for (int row = 0; row < 64; ++row) {
        if (row == channel && GetParam().result == 0)
            continue;
        EXPECT_TRUE(row_is_zero((*table)[row])) << "row " << row;
    }
    // The entry check runs only for in-range channels whose call succeeded.
    if (GetParam().result == 0 && channel >= 0 && channel < 64) {
        const warning_light_entry& entry = (*table)[channel].entries[0];
        EXPECT_EQ(entry.event_channel, channel);
        EXPECT_EQ(entry.chnid, 9);
        // In Channel63 the third positional element (99) does not reach value2, which stays 0.
        EXPECT_EQ(entry.value2, 0);
        EXPECT_EQ(entry.time, 30);
    }
}

// Channels 64 and -1 lie just outside the 64 rows; MissingMember asks for a member the request
// lacks.
INSTANTIATE_TEST_SUITE_P(
    Cases, WarningLightTable,
    ::testing::Values(
        EventChannelCase{"Channel50", 50, R"({"warningLightInfo": [{"chnid": 9, "time": 30}]})", 0},
        EventChannelCase{"Positional", 0, R"({"warningLightInfo": [[9, 30]]})", 0},
        EventChannelCase{"Channel63", 63, R"({"warningLightInfo": [[9, 30, 99]]})", 0},
        EventChannelCase{"Channel64", 64, R"({"warningLightInfo": [[9, 30]]})", -1},
        EventChannelCase{"ChannelMinusOne", -1, R"({"warningLightInfo": [[9, 30]]})", -1},
        EventChannelCase{"MissingMember", 5, R"({"whiteInfo": [[9, 30]]})", -1}),
    [](const auto& info) { return info.param.name; });

// A 70-element list fills only the 64 entries of a row; the last one, entries[63], still gets time
// 3.
TEST(ActionLists, StopAtTheFirstMissingElementAndReadAtMost64) {
    std::string elements = "[";
    for (int i = 0; i < 70; ++i) elements += (i ? "," : "") + std::string("[1, 2, 3]");
    elements += "]";
    JsonPtr long_list = parse(R"({"w": )" + elements + "}");
    auto table = dirty_table<whiteled_params_record>();
    ASSERT_EQ(get_white_params_by_json(1, *table, long_list.get(), "w"), 0);
    EXPECT_EQ((*table)[1].entries[63].time, 3);

    // A null element ends the list: entries 1 and 2 are zero although [4, 5, 6] follows the null.
    JsonPtr holed = parse(R"({"w": [[1, 2, 3], null, [4, 5, 6]]})");
    ASSERT_EQ(get_white_params_by_json(1, *table, holed.get(), "w"), 0);
    EXPECT_EQ((*table)[1].entries[0].chnid, 1);
    EXPECT_TRUE(row_is_zero((*table)[1].entries[1]));
    EXPECT_TRUE(row_is_zero((*table)[1].entries[2]));

    // A member that is not an array gives 0 with the row cleared, rather than a failure.
    JsonPtr not_array = parse(R"({"w": {"chnid": 1}})");
    ASSERT_EQ(get_white_params_by_json(1, *table, not_array.get(), "w"), 0);
    EXPECT_TRUE(row_is_zero((*table)[1]));
}

// The people counting variant fills one list instead of a table row. It clears all of it, even
// bytes preset to 0x11, and stamps each entry with the group argument.
TEST(PeopleCountingWhite, ClearsTheListAndStampsTheGroup) {
    JsonPtr request = parse(R"({"whiteInfo": [{"chnid": 2, "mode": 1, "time": 5}]})");
    whiteled_params_record list;
    std::memset(&list, 0x11, sizeof list);
    ASSERT_EQ(get_pcnt_white_params_by_json(4, &list, request.get(), "whiteInfo"), 0);
    EXPECT_EQ(list.entries[0].event_channel, 4);
    EXPECT_EQ(list.entries[0].time, 5);
    EXPECT_TRUE(row_is_zero(list.entries[1]));
    // A missing member or a null list gives -1.
    EXPECT_EQ(get_pcnt_white_params_by_json(4, &list, request.get(), "missing"), -1);
    EXPECT_EQ(get_pcnt_white_params_by_json(4, nullptr, request.get(), "whiteInfo"), -1);

    ASSERT_EQ(get_pcnt_white_params_by_json(4, &list, request.get(), "whiteInfo"), 0);
    // Written to the configuration database and read back by group 4, the list answers without the
    // event channel.
    ASSERT_EQ(write_peoplecnt_wled_params(kConfigDbPath, &list, 4), 0);
    EXPECT_EQ(text_of(get_pcnt_white_params_json_object(4).get()),
              R"([{"chnid":2,"mode":1,"time":5}])");
}

// Rows stored under a store name are read back by channel and that name.
TEST(WhiteParams, StoredRowsReadBackByStoreName) {
    JsonPtr request = parse(R"({"whiteInfo": [[6, 2, 15]]})");
    auto table = dirty_table<whiteled_params_record>();
    ASSERT_EQ(get_white_params_by_json(12, *table, request.get(), "whiteInfo"), 0);
    ASSERT_EQ(
        write_whiteled_params_all(kConfigDbPath, &(*table)[12], "motion_white_led_params", 12), 0);
    EXPECT_EQ(text_of(get_white_params_json_object(12, "motion_white_led_params").get()),
              R"([{"chnid":6,"mode":2,"time":15}])");
    // A channel with nothing stored, channel 64, an overlong store name and an unknown store all
    // answer an empty array rather than null.
    EXPECT_EQ(text_of(get_white_params_json_object(13, "motion_white_led_params").get()), "[]");
    EXPECT_EQ(text_of(get_white_params_json_object(64, "motion_white_led_params").get()), "[]");
    std::string long_name = "motion_white_led_params" + std::string(60, 'x');
    EXPECT_EQ(text_of(get_white_params_json_object(12, long_name.c_str()).get()), "[]");
    EXPECT_EQ(text_of(get_warning_light_params_json_object(12, "no_such_store").get()), "[]");
}

// Request texts are copied as they stand, format directives such as %n included, and cut to their
// fields.
TEST(HttpParams, TextsAreStoredAsTheyAreAndCut) {
    JsonPtr request = parse(R"({"httpParams": {"url": "http://h/%d%s?x=%n", "username": ")" +
                            std::string(120, 'u') + R"("}})");
    http_notification_record record;
    std::memset(&record, 0x7f, sizeof record);
    ASSERT_EQ(get_http_params_by_json(5, &record, request.get(), "httpParams"), 0);
    EXPECT_EQ(record.channel, 5);
    EXPECT_STREQ(record.url, "http://h/%d%s?x=%n");
    // A 120-character username is cut to 96 characters.
    EXPECT_EQ(std::string(record.username), std::string(96, 'u'));
    // An absent password becomes the empty text.
    EXPECT_STREQ(record.password, "");
    // json-c escapes "/" as "\/" in the answer, and the channel comes back under "chnId".
    EXPECT_EQ(text_of(http_params_json(record).get()),
              R"({"chnId":5,"url":"http:\/\/h\/%d%s?x=%n","username":")" + std::string(96, 'u') +
                  R"(","password":""})");

    JsonPtr long_url = parse(R"({"p": {"url": ")" + std::string(600, 'l') + R"("}})");
    ASSERT_EQ(get_http_params_by_json(1, &record, long_url.get(), "p"), 0);
    // A 600-character url is cut to 512.
    EXPECT_EQ(std::string(record.url).size(), 512u);
    // A missing member fails yet still resets the record: the channel is stamped and the url
    // emptied.
    EXPECT_EQ(get_http_params_by_json(1, &record, long_url.get(), "q"), -1);
    EXPECT_EQ(record.channel, 1);
    EXPECT_STREQ(record.url, "");

    ASSERT_EQ(get_http_params_by_json(8, &record, request.get(), "httpParams"), 0);
    ASSERT_EQ(
        write_http_notification_params(kConfigDbPath, &record, "motion_http_notification_params"),
        0);
    JsonPtr stored = get_http_params_json_object(8, "motion_http_notification_params");
    // A stored record reads back to the same answer as the record in memory.
    EXPECT_EQ(text_of(stored.get()), text_of(http_params_json(record).get()));
}

// PTZ action lists: parsing stamps the event channel, and answers from the database leave out
// acto_ptz_pattern.
TEST(PtzParams, ParsedListsAreWrittenAndAnsweredWithoutThePattern) {
    JsonPtr moves = parse(R"([{"acto_ptz_channel": 2, "acto_ptz_type": 1, "acto_ptz_preset": 7,
                               "acto_ptz_patrol": 0, "acto_ptz_pattern": 3},
                              {"acto_ptz_channel": 0, "acto_ptz_type": 1},
                              {"acto_ptz_channel": 5, "acto_ptz_type": 2, "acto_ptz_patrol": 4}])");
    std::array<ptz_action_entry, 64> list;
    std::memset(list.data(), 0x33, sizeof list);
    ASSERT_EQ(get_ptz_params_by_json(9, 1, moves.get(), list.data()), 0);
    // Each parsed element gets chn_id 9 from the argument, including the one whose
    // acto_ptz_channel is 0; list[3], past the three elements, has chn_id 0.
    EXPECT_EQ(list[0].chn_id, 9);
    EXPECT_EQ(list[0].acto_ptz_pattern, 3);
    EXPECT_EQ(list[1].chn_id, 9);
    EXPECT_EQ(list[3].chn_id, 0);

    // Storing reports 1 here; the answer lacks the element with acto_ptz_channel 0 and fills a
    // missing preset with 0.
    EXPECT_EQ(set_ptz_params_by_json(9, 1, moves.get()), 1);
    EXPECT_EQ(
        text_of(get_ptz_params_json_object(1, 9).get()),
        R"([{"acto_ptz_channel":2,"acto_ptz_type":1,"acto_ptz_preset":7,"acto_ptz_patrol":0},)"
        R"({"acto_ptz_channel":5,"acto_ptz_type":2,"acto_ptz_preset":0,"acto_ptz_patrol":4}])");
    // Event type 2 has nothing stored for channel 9.
    EXPECT_EQ(text_of(get_ptz_params_json_object(2, 9).get()), "[]");

    // The people counting type keeps its own list for channel 3, which answers the same way.
    EXPECT_EQ(set_ptz_params_by_json(3, kPeopleCountingEventType, moves.get()), 1);
    EXPECT_EQ(text_of(get_ptz_params_json_object(kPeopleCountingEventType, 3).get()),
              text_of(get_ptz_params_json_object(1, 9).get()));

    // Channels outside 0..63 and null arguments fail: parsing gives -1, storing gives 0.
    EXPECT_EQ(get_ptz_params_by_json(64, 1, moves.get(), list.data()), -1);
    EXPECT_EQ(get_ptz_params_by_json(-1, 1, moves.get(), list.data()), -1);
    EXPECT_EQ(get_ptz_params_by_json(1, 1, nullptr, list.data()), -1);
    EXPECT_EQ(get_ptz_params_by_json(1, 1, moves.get(), nullptr), -1);
    EXPECT_EQ(set_ptz_params_by_json(64, 1, moves.get()), 0);
    EXPECT_EQ(set_ptz_params_by_json(1, 1, nullptr), 0);
}

TEST(PtzParams, SmartEventTypes) {
    // Smart event indexes 0 to 8 map to PTZ types 5 to 13; indexes outside that range give -1.
    for (int index = 0; index < 9; ++index) EXPECT_EQ(get_smart_event_ptz_type(index), index + 5);
    EXPECT_EQ(get_smart_event_ptz_type(9), -1);
    EXPECT_EQ(get_smart_event_ptz_type(-1), -1);
}

// The alarm-out pair: a two-text array in answers, two indexed entries in requests.
TEST(AlarmOutputPair, TwoTextsBothWays) {
    EXPECT_EQ(text_of(get_event_chn_alarmout_object("0110", "").get()), R"(["0110",""])");
    JsonPtr request = parse(R"({"triChnAlarms": ["1010", ")" + std::string(80, '1') + R"("]})");
    event_alarmout_entry pair[2];
    std::memset(pair, 0x44, sizeof pair);
    // The entries get the event channel and indexes 0 and 1; the 80-character text is cut to 64.
    ASSERT_EQ(get_event_chn_alarmout_by_object(6, request.get(), "triChnAlarms", pair), 0);
    EXPECT_EQ(pair[0].event_channel, 6);
    EXPECT_EQ(pair[0].index, 0);
    EXPECT_STREQ(pair[0].alarm_out, "1010");
    EXPECT_EQ(pair[1].index, 1);
    EXPECT_EQ(std::string(pair[1].alarm_out), std::string(64, '1'));

    JsonPtr one = parse(R"({"triChnAlarms": ["1"]})");
    // A one-element array leaves the second text empty; a missing member gives -1.
    ASSERT_EQ(get_event_chn_alarmout_by_object(6, one.get(), "triChnAlarms", pair), 0);
    EXPECT_STREQ(pair[1].alarm_out, "");
    EXPECT_EQ(get_event_chn_alarmout_by_object(6, one.get(), "other", pair), -1);
}

// The mask has bit n set for each stored audio file slot n; a fresh database gives 0.
TEST(AudioFiles, MaskHasTheSlotsInUse) {
    EXPECT_EQ(get_audio_file_id_mask(), 0);
    alarm_audio_file_record file{};
    file.id = 3;
    file.enable = 1;
    // The record's id and the database key both name slot 3 here, and slot 9 below.
    ASSERT_EQ(qvdb::write(kConfigDbPath, qvdb::kAlarmAudioFile, {3, 0}, file), 0);
    file.id = 9;
    ASSERT_EQ(qvdb::write(kConfigDbPath, qvdb::kAlarmAudioFile, {9, 0}, file), 0);
    EXPECT_EQ(get_audio_file_id_mask(), (1 << 3) | (1 << 9));
}

// One case: name, query text, pattern, output size, expected return and expected output.
struct SectionCase {
    const char* name;
    const char* text;
    const char* pattern;
    int size;
    int result;
    const char* section;
};

class SectionInfo : public ::testing::TestWithParam<SectionCase> {};

// The section starts after the first occurrence of the pattern and ends at the next "?" or at the
// text's end, and "&" does not end it; a failure leaves out untouched.
TEST_P(SectionInfo, CopiesUpToTheNextQuestionMark) {
    char out[16];
    std::strcpy(out, "untouched");
    const SectionCase& c = GetParam();
    EXPECT_EQ(get_section_info(c.text, c.pattern, out, c.size), c.result);
    EXPECT_STREQ(out, c.section);
}

// CutToSize keeps size - 1 characters, and SizeOne succeeds with the empty text; a null or empty
// argument, or a zero size, fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionInfo,
    ::testing::Values(SectionCase{"ToQuestionMark", "a?chn=5?b=1", "chn=", 16, 0, "5"},
                      SectionCase{"ToEnd", "x=1&chn=12", "chn=", 16, 0, "12"},
                      SectionCase{"FirstOccurrence", "chn=1?chn=2", "chn=", 16, 0, "1"},
                      SectionCase{"CutToSize", "chn=123456", "chn=", 4, 0, "123"},
                      SectionCase{"EmptySection", "chn=?", "chn=", 16, 0, ""},
                      SectionCase{"SizeOne", "chn=5", "chn=", 1, 0, ""},
                      SectionCase{"NotFound", "id=5", "chn=", 16, -1, "untouched"},
                      SectionCase{"EmptyText", "", "chn=", 16, -1, "untouched"},
                      SectionCase{"EmptyPattern", "chn=5", "", 16, -1, "untouched"},
                      SectionCase{"NullText", nullptr, "chn=", 16, -1, "untouched"},
                      SectionCase{"ZeroSize", "chn=5", "chn=", 0, -1, "untouched"}),
    [](const auto& info) { return info.param.name; });

// The round trip keeps embedded NUL bytes, reports the length through the pointer and adds a NUL
// after the data.
TEST(FileData, WholeFileWithATerminatorAndBackAgain) {
    std::string path = test_root().device_path("/tmp/file_data.bin");
    std::string content("abc\0def", 7);
    ASSERT_EQ(qv_wirte_file_data(path.c_str(), content.data(), content.size()), 0);
    std::size_t length = 99;
    std::unique_ptr<char[]> data = qv_get_file_data(path.c_str(), &length);
    ASSERT_TRUE(data);
    EXPECT_EQ(length, 7u);
    EXPECT_EQ(std::string(data.get(), length), content);
    EXPECT_EQ(data[length], '\0');

    // Writing again replaces the old content instead of appending to it.
    ASSERT_EQ(qv_wirte_file_data(path.c_str(), "xy", 2), 0);  // truncates
    data = qv_get_file_data(path.c_str(), &length);
    ASSERT_TRUE(data);
    EXPECT_STREQ(data.get(), "xy");

    // A null buffer of length 0 writes an empty file, which reads back as length 0 plus the NUL.
    ASSERT_EQ(qv_wirte_file_data(path.c_str(), nullptr, 0), 0);
    data = qv_get_file_data(path.c_str(), &length);
    ASSERT_TRUE(data);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data[0], '\0');
}

// A folder, a missing file or a null path gives a null buffer, and the first two set the length to
// 0.
TEST(FileData, FoldersAndMissingFilesGiveNothing) {
    std::size_t length = 5;
    EXPECT_FALSE(qv_get_file_data(test_root().device_path("/tmp").c_str(), &length));
    EXPECT_EQ(length, 0u);
    length = 5;
    EXPECT_FALSE(qv_get_file_data(test_root().device_path("/tmp/none").c_str(), &length));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(qv_get_file_data(nullptr, &length));
    // Writing fails into a missing folder, onto a folder and for a null path.
    EXPECT_EQ(qv_wirte_file_data(test_root().device_path("/no/such/folder/f").c_str(), "x", 1), -1);
    EXPECT_EQ(qv_wirte_file_data(test_root().device_path("/tmp").c_str(), "x", 1), -1);
    EXPECT_EQ(qv_wirte_file_data(nullptr, "x", 1), -1);
}

}  // namespace
