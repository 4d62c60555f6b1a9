// Camera streams and addresses: the streams page merges the camera's reply with the channel's
// stored camera, the settings messages carry each member at its offset with the unset ones at -1,
// a set followed by a get shows the change, and short, failed and missing replies are answered
// as the pages expect.
#include <cstring>
#include <string>
#include <vector>

#include "core/messages/camera_messages.h"
#include "tests/modules/support/module_test.h"


namespace modtest {
namespace {

using modtest::PrintTo;

// Adds nothing to ModuleTest; it exists so the tests below are grouped under their own suite name.
class StreamsTest : public ModuleTest {};

// Builds the 64-character channel selection text the pages send and answer with: all '0', with '1'
// at each listed index. For example, {1, 2} gives "0110" followed by sixty '0's. Indexes must be
// in 0..63, because operator[] does not check them.
std::string selection_with(std::initializer_list<int> channels) {
    std::string text(64, '0');
    for (int channel : channels) text[channel] = '1';
    return text;
}

// A full /2010 request for channel 5. Each member has a distinct value, so the offset table below
// shows which member lands where; for example, subVideoType 8 is expected at offset 152 and
// fisheyeType 2 at 88.
const std::string kOneStream =
    R"({"id": 5, "mainFramerate": 20, "mainBitrate": 2048, "mainResWidth": 1280,)"
    R"( "mainResHeight": 720, "subEnable": 1, "audioEnable": 1, "videoTypeEnable": 1,)"
    R"( "fisheyeType": 2, "mainVideoType": 3, "IframeInterval": 40, "bitrateControl": 1,)"
    R"( "SmartStream": 1, "SmartStreamLevel": 2, "recordtype": 4, "etframerate": 5,)"
    R"( "etIframeinterval": 6, "etbitrate": 7, "subVideoType": 8, "subResWidth": 640,)"
    R"( "subResHeight": 360, "subFramerate": 15, "subBitrate": 256, "subIframeInterval": 30,)"
    R"( "SubBitrateControl": 9, "SubSmartStream": 10, "SubSmartStreamLevel": 11})";

// A complete /2011 address request. address_with derives the variants from it by adding one more
// member.
const std::string kAddress =
    R"({"macAddr": "00:11:22:33:44:55", "oldIpcAddr": "10.0.0.5", "newIpcAddr": "10.0.0.6",)"
    R"( "netmask": "255.255.255.0", "gateway": "10.0.0.1", "primaryDNS": "10.0.0.2",)"
    R"( "port": 80, "username": "admin", "password": "secret", "protocol": 0, "netif": "eth0"})";

// Drops the closing brace and appends the member, so a key already in kAddress then appears twice.
// The port and protocol rows rely on the appended, later key being the one the page reads: "port":
// 65537 must be refused even though 80 appears first.
std::string address_with(const std::string& member) {
    return kAddress.substr(0, kAddress.size() - 1) + ", " + member + "}";
}

// /2010 must answer with the selection holding only the requested id and send exactly one 3203
// message. That message carries the selection text first and then int32 members from offset 68.
// Members absent from the request (68-76 and 188-200) must be -1. Offsets 92 and 148 are not
// checked.
TEST_F(StreamsTest, OneChannelsSettingsAreSentAtTheirOffsets) {
    EXPECT_EQ(post("/2010", kOneStream).out,
              json_answer(R"({ "res": ")" + selection_with({5}) + R"(" })"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3203}));
    const DaemonMessage& message = sent[0];
    EXPECT_EQ(message.text_at(0, 65), selection_with({5}));
    // Offsets 68 and 72 are the transmit protocol and sync time that /2030 fills in; /2010 leaves
    // them at -1. Offset 120 is the main bitrate control and 176 the sub one, shared with the test
    // below.
    const std::vector<std::pair<int, int32_t>> expected = {
        {68, -1},    {72, -1},   {76, -1},   {80, 1},     {84, 1},   {88, 2},   {96, 3},
        {100, 1280}, {104, 720}, {108, 20},  {112, 2048}, {116, 40}, {120, 1},  {124, 1},
        {128, 2},    {132, 4},   {136, 5},   {140, 6},    {144, 7},  {152, 8},  {156, 640},
        {160, 360},  {164, 15},  {168, 256}, {172, 30},   {176, 9},  {180, 10}, {184, 11},
        {188, -1},   {192, -1},  {196, -1},  {200, -1}};
    // Streaming the offset into the failure message makes a wrong member easy to spot among the
    // thirty-odd checks.
    for (const auto& [offset, value] : expected)
        EXPECT_EQ(message.int32_at(offset), value) << "offset " << offset;
}

// /2030 takes a chans array in which each nonzero entry selects its index, so [0, 1, 1] selects
// channels 1 and 2. Only transmitProtocol, syncTime and the two bitrate controls are carried; 80
// and 88 are fixed at 1 and 0. The request's recordtype 9 is not taken, so offset 132 stays -1.
TEST_F(StreamsTest, ManyChannelsTakeTheSelectionAndTheirOwnMembers) {
    EXPECT_EQ(post("/2030", R"({"chans": [0, 1, 1], "transmitProtocol": 2, "syncTime": 1,)"
                            R"( "mainBitrateControl": 3, "subBitrateControl": 4, "recordtype": 9})")
                  .out,
              json_answer(R"({ "res": ")" + selection_with({1, 2}) + R"(" })"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3203}));
    const DaemonMessage& message = sent[0];
    EXPECT_EQ(message.text_at(0, 65), selection_with({1, 2}));
    const std::vector<std::pair<int, int32_t>> expected = {
        {68, 2},   {72, 1},   {76, -1},  {80, 1},  {88, 0},   {120, 3}, {132, -1},
        {136, -1}, {140, -1}, {144, -1}, {176, 4}, {188, -1}, {200, -1}};
    for (const auto& [offset, value] : expected)
        EXPECT_EQ(message.int32_at(offset), value) << "offset " << offset;
}

// Builds 100 entries with 1 at index 63 and at 65..99, and 0 at index 64. Because only the first
// 64 entries count, the selection must hold channel 63 alone.
TEST_F(StreamsTest, ManyChannelsReadOnlyTheFirst64Entries) {
    std::string chans;
    for (int n = 0; n < 100; ++n)
        chans += std::string(n ? ", " : "") + (n == 63 || n > 64 ? "1" : "0");
    EXPECT_EQ(post("/2030", R"({"chans": [)" + chans + "]}").out,
              json_answer(R"({ "res": ")" + selection_with({63}) + R"(" })"));
}

// The /2009 page combines the 3204 reply for the requested channel with the stored camera record
// and the channel's osd name. The test checks the exact key order, so adding, removing or moving a
// page member breaks it.
TEST_F(StreamsTest, StreamPageMergesTheReplyWithTheStoredCamera) {
    // The stored snake_case fields surface under the page's names: manage_port as managePort,
    // physical_port as physicalport, poe_channel as poechannel and https_port as httpsPort.
    db(R"(put camera 5 {"sync_time": 1, "protocol": 2, "manage_port": 8000, "physical_port": 3,)"
       R"( "poe_channel": 4, "mac_addr": "aa:bb", "transmit_protocol": 1, "ddns": "cam.example",)"
       R"( "https_port": 443})"
       "\n"
       R"(put osd 5 {"name": "Gate"})"
       "\n");
    std::string out = post("/2009", R"({"chnid": 5})").out;
    // The answer must begin with kJsonHeader. Only the text after it is parsed as JSON.
    ASSERT_EQ(out.substr(0, kJsonHeader.size()), kJsonHeader);
    JsonPtr page = parse_json(out.substr(kJsonHeader.size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(keys_of(page.get()), (std::vector<std::string>{"stateCode",
                                                             "id",
                                                             "name",
                                                             "subEnable",
                                                             "audioEnable",
                                                             "videoTypeEnable",
                                                             "mainVideoType",
                                                             "subVideoType",
                                                             "ipc_type",
                                                             "syncTime",
                                                             "protocol",
                                                             "managePort",
                                                             "physicalport",
                                                             "poechannel",
                                                             "mac_addr",
                                                             "transmitProtocol",
                                                             "ddns",
                                                             "httpsPort",
                                                             "mainStream",
                                                             "subStream",
                                                             "SupportSmartStream",
                                                             "SmartStream",
                                                             "SmartStreamLevel",
                                                             "SubSupportSmartStream",
                                                             "SubSmartStream",
                                                             "SubSmartStreamLevel",
                                                             "main",
                                                             "sub",
                                                             "mainGop",
                                                             "subGop",
                                                             "thirdGop"}));
    EXPECT_EQ(int_member(page.get(), "id"), 5);
    EXPECT_EQ(text_member(page.get(), "name"), "Gate");
    EXPECT_EQ(int_member(page.get(), "managePort"), 8000);
    EXPECT_EQ(text_member(page.get(), "ddns"), "cam.example");
    json_object* main = json_object_object_get(page.get(), "main");
    EXPECT_EQ(keys_of(main), (std::vector<std::string>{
                                 "curRes", "res", "framerateMax", "framerateMin", "bitrateMax",
                                 "bitrateMin", "framerate", "bitrate", "iframeinterval",
                                 "iframeIntervalMin", "iframeIntervalMax", "bitrateCtrl"}));
    // The resolution list comes from the camera reply, since nothing in the request or the store
    // names these sizes. Its order fixes the curRes indexes used below.
    EXPECT_EQ(json_object_to_json_string(json_object_object_get(main, "res")),
              json_c_text(R"([{"width": 1920, "height": 1080, "name": "1920*1080"},
                              {"width": 1280, "height": 720, "name": "1280*720"},
                              {"width": 704, "height": 576, "name": "704*576"}])"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3204}));
    EXPECT_EQ(sent[0].as<camera_stream_query_msg>().channel, 5);
}

// After 1280x720 is set through /2010, /2009 must report curRes 1, because 1280*720 is the second
// entry, at index 1, of the list shown above. The framerate and both bitrates must also read back
// as they were sent.
TEST_F(StreamsTest, SettingsSetAreReadBack) {
    ASSERT_EQ(post("/2010", kOneStream).out.substr(0, kJsonHeader.size()), kJsonHeader);
    JsonPtr page = parse_json(post("/2009", R"({"chnid": 5})").out.substr(kJsonHeader.size()));
    ASSERT_TRUE(page);
    json_object* main = json_object_object_get(page.get(), "main");
    EXPECT_EQ(int_member(main, "curRes"), 1);
    EXPECT_EQ(int_member(main, "bitrate"), 2048);
    EXPECT_EQ(int_member(main, "framerate"), 20);
    EXPECT_EQ(int_member(json_object_object_get(page.get(), "sub"), "bitrate"), 256);
}

// A stream reply for channel 5 that names channel 63 and holds a resolution list of 24 pairs,
// the current size equal to pairs 1 and 3.
camera_stream_info untrusted_streams() {
    camera_stream_info info{};
    // The reply names channel 63 while the request asks for 5. The page must keep id 5 and the
    // name "Five", not "Last".
    info.channel = 63;
    // Every slot is filled with a distinct nonzero pair (100+i, 50+i). A list that stopped only at
    // a zero pair would therefore run to the end of the array, and the page must report exactly 24
    // entries.
    for (int i = 0; i < kStreamResolutions; ++i) info.main.resolutions[i] = {100 + i, 50 + i};
    info.main.resolutions[3] = info.main.resolutions[1];
    // The current size 101x51 equals pairs 1 and 3. The expected curRes of 3 shows that the last
    // matching index is reported.
    info.main.width = 101;
    info.main.height = 51;
    info.sub.resolutions[0] = {640, 360};
    // A pair with zero height follows the first sub entry, and the page must list only one sub
    // resolution.
    info.sub.resolutions[1] = {320, 0};
    // The size 1x1 matches no sub entry, so curRes falls back to 0.
    info.sub.width = 1;
    info.sub.height = 1;
    return info;
}

TEST_F(StreamsTest, StreamPageTrustsTheRequestedChannelAndBoundsTheResolutions) {
    db(R"(put osd 5 {"name": "Five"})"
       "\n"
       R"(put osd 63 {"name": "Last"})"
       "\n");
    // A rule line names a message type and the reply that message receives. The forms are
    // payload=hex bytes, zeros=count, int=values, silent and nopayload.
    set_standin_rules("3204 payload=" + hex_payload(untrusted_streams()) + "\n");
    JsonPtr page = parse_json(post("/2009", R"({"chnid": 5})").out.substr(kJsonHeader.size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(int_member(page.get(), "id"), 5);
    EXPECT_EQ(text_member(page.get(), "name"), "Five");
    json_object* main = json_object_object_get(page.get(), "main");
    EXPECT_EQ(json_object_array_length(json_object_object_get(main, "res")), 24u);
    EXPECT_EQ(int_member(main, "curRes"), 3);
    json_object* sub = json_object_object_get(page.get(), "sub");
    EXPECT_EQ(json_object_array_length(json_object_object_get(sub, "res")), 1u);
    EXPECT_EQ(int_member(sub, "curRes"), 0);
}

// A reply whose only nonzero member is state 3. The page answers with stateCode 3 alone, with no
// stream members.
camera_stream_info state_three() {
    camera_stream_info info{};
    info.state = 3;
    return info;
}

camera_address_results address_results(int32_t count) {
    camera_address_results results{};
    results.count = count;
    for (int i = 0; i < kAddressResults; ++i) {
        // Every mac is filled to the end of its field with no terminator. The expected answer
        // holds exactly 48 'm's per mac, so the page must stop reading at the field's size.
        std::memset(results.entries[i].mac_addr, 'm', sizeof results.entries[i].mac_addr);
        results.entries[i].result = i;
    }
    // Entry 0 gets a normal terminated mac, which kFirstResult matches.
    std::strcpy(results.entries[0].mac_addr, "00:11");
    return results;
}

const std::string kFirstResult = R"({ "mac": "00:11", "result": 0 })";

// Builds the expected /2033 answer with count entries: entry 0 from kFirstResult and the rest with
// 48 'm's and result i. A count of 0 gives { "IPC": [ ] }, which is why the closing text differs
// by count.
std::string results_answer(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += i == 0 ? kFirstResult
                       : ", { \"mac\": \"" + std::string(48, 'm') +
                             "\", \"result\": " + std::to_string(i) + " }";
    }
    return json_answer("{ \"IPC\": [ " + list + (count ? " ] }" : "] }"));
}

// Each row holds a name, a path, a request body, the expected answer and optional rule lines. An
// expected answer of "" means the page writes nothing. This covers id 64, a missing subEnable,
// audioEnable 2, a negative bitrate, a port of 65537, protocol 8, a missing macAddr and non-JSON
// bodies. A short, silent or payload-less reply gives kJsonError on the JSON pages and "CGI ERROR"
// on /2010.
const RequestCase kStreamCases[] = {
    {"StateThree", "/2009", R"({"chnid": 1})", json_answer(R"({ "stateCode": 3 })"),
     "3204 payload=" + hex_payload(state_three()) + "\n"},
    {"StreamsShortReply", "/2009", R"({"chnid": 1})", json_answer(kJsonError), "3204 zeros=623\n"},
    {"StreamsSilent", "/2009", R"({"chnid": 1})", json_answer(kJsonError), "3204 silent\n"},
    {"StreamsNoPayload", "/2009", R"({"chnid": 1})", json_answer(kJsonError), "3204 nopayload\n"},
    {"StreamsChannel64", "/2009", R"({"chnid": 64})", json_answer(kJsonError)},
    {"StreamsNoChannel", "/2009", "{}", json_answer(kJsonError)},
    {"OneStreamSilent", "/2010", kOneStream, text_answer("CGI ERROR"), "3203 silent\n"},
    {"OneStreamShortReply", "/2010", kOneStream, text_answer("CGI ERROR"), "3203 int=1\n"},
    {"OneStreamMaskOfHighWord", "/2010", kOneStream,
     json_answer(R"({ "res": ")" + selection_with({0, 32, 63}) + R"(" })"),
     "3203 int=1,-2147483647\n"},
    {"OneStreamChannel64", "/2010", R"({"id": 64, "mainFramerate": 1, "mainBitrate": 1,
       "mainResWidth": 1, "mainResHeight": 1, "subEnable": 1, "audioEnable": 0})",
     ""},
    {"OneStreamNoSubEnable", "/2010", R"({"id": 1, "mainFramerate": 1, "mainBitrate": 1,
       "mainResWidth": 1, "mainResHeight": 1, "audioEnable": 0})",
     ""},
    {"OneStreamAudioTwo", "/2010", R"({"id": 1, "mainFramerate": 1, "mainBitrate": 1,
       "mainResWidth": 1, "mainResHeight": 1, "subEnable": 0, "audioEnable": 2})",
     ""},
    {"OneStreamNegativeBitrate", "/2010", R"({"id": 1, "mainFramerate": 1, "mainBitrate": -1,
       "mainResWidth": 1, "mainResHeight": 1, "subEnable": 0, "audioEnable": 0})",
     ""},
    {"OneStreamNotJson", "/2010", "id=1", ""},
    {"ManyStreamsSilent", "/2030", R"({"chans": [1]})", json_answer(kJsonError), "3203 silent\n"},
    {"ManyStreamsNotJson", "/2030", "chans=1", ""},
    {"AddressOk", "/2011", kAddress, json_answer(R"({ "resultString": "OK" })")},
    {"AddressNetwork", "/2011", kAddress, json_answer(R"({ "resultString": "NETWORK_ERR" })"),
     "3205 int=1\n"},
    {"AddressUser", "/2011", kAddress, json_answer(R"({ "resultString": "INVALID_USER" })"),
     "3205 int=2\n"},
    {"AddressUnknown", "/2011", kAddress, json_answer(R"({ "resultString": "UNKNOWN_ERR" })"),
     "3205 int=3\n"},
    {"AddressProtocol", "/2011", kAddress,
     json_answer(R"({ "resultString": "PROTO_NOT_SUPPORT" })"), "3205 int=4\n"},
    {"AddressOther", "/2011", kAddress, json_answer(R"({ "resultString": "ERROR" })"),
     "3205 int=9\n"},
    {"AddressEmptyReply", "/2011", kAddress, json_answer(kJsonError), "3205 payload=\n"},
    {"AddressSilent", "/2011", kAddress, json_answer(kJsonError), "3205 silent\n"},
    {"AddressPortHighest", "/2011", address_with(R"("port": 65536)"),
     json_answer(R"({ "resultString": "OK" })")},
    {"AddressPortPast", "/2011", address_with(R"("port": 65537)"), ""},
    {"AddressProtocolEight", "/2011", address_with(R"("protocol": 8)"), ""},
    {"AddressNoMac", "/2011", R"({"oldIpcAddr": "a", "newIpcAddr": "b", "netmask": "c",
       "gateway": "d", "primaryDNS": "e", "username": "f", "password": "g", "port": 1,
       "protocol": 0})",
     ""},
    {"AddressNotJson", "/2011", "macAddr=1", ""},
    {"ResultsCount70", "/2033", "", results_answer(64),
     "3230 payload=" + hex_payload(address_results(70)) + "\n"},
    {"ResultsCountNegative", "/2033", "", results_answer(0),
     "3230 payload=" + hex_payload(address_results(-1)) + "\n"},
    {"ResultsTwo", "/2033", "", results_answer(2),
     "3230 payload=" + hex_payload(address_results(2)) + "\n"},
    {"ResultsShort", "/2033", "", json_answer(kJsonError), "3230 zeros=3343\n"},
    {"ResultsSilent", "/2033", "", json_answer(kJsonError), "3230 silent\n"},
    {"BatchNotJson", "/2032", "cnt=1", ""},
};
// In OneStreamMaskOfHighWord, the 3203 reply's two ints are read as a low word for channels 0-31
// and a high word for 32-63. The value 1 selects channel 0, and -2147483647 has bits 0 and 31 set,
// selecting 32 and 63. The 3205 reply codes 1-4 map to their named results, and any other code
// gives ERROR. A 3230 count of 70 lists 64 entries, and -1 lists none.
INSTANTIATE_TEST_SUITE_P(Streams, RequestCases, ::testing::ValuesIn(kStreamCases), case_name);

// The 3205 message layout: mac in 48 bytes at 0, then five 32-byte addresses from 48, the port at
// 208, a 64-byte username at 212, a 36-byte password at 276 and the protocol at 312. The
// 40-character password must arrive as 32 'p's, and netif as "eth0:".
TEST_F(StreamsTest, AddressChangeIsSentAtItsOffsetsWithBoundedTexts) {
    std::string request =
        address_with(R"("password": ")" + std::string(40, 'p') + R"(", "netif": "eth0:12345")");
    EXPECT_EQ(post("/2011", request).out, json_answer(R"({ "resultString": "OK" })"));
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3205}));
    const DaemonMessage& message = sent[0];
    EXPECT_EQ(message.text_at(0, 48), "00:11:22:33:44:55");
    EXPECT_EQ(message.text_at(48, 32), "10.0.0.5");
    EXPECT_EQ(message.text_at(80, 32), "10.0.0.6");
    EXPECT_EQ(message.text_at(112, 32), "255.255.255.0");
    EXPECT_EQ(message.text_at(144, 32), "10.0.0.1");
    EXPECT_EQ(message.text_at(176, 32), "10.0.0.2");
    EXPECT_EQ(message.int32_at(208), 80);
    EXPECT_EQ(message.text_at(212, 64), "admin");
    EXPECT_EQ(message.text_at(276, 36), std::string(32, 'p'));
    EXPECT_EQ(message.int32_at(312), 0);
    EXPECT_EQ(message.text_at(380, 8), "eth0:");
}

std::string batch_entry(int channel, const char* mac) {
    return std::string(R"({"macAddr": ")") + mac +
           R"(", "oldIpcAddr": "10.0.0.5", "newIpcAddr": "10.0.0.7", "port": 80,)"
           R"( "channelId": )" +
           std::to_string(channel) + R"(, "modifynum": 2})";
}

struct BatchCase {
    const char* name;
    std::string request;
    // The test compares the whole list, so both the count and the order of the sent messages
    // matter.
    std::vector<int32_t> channels;  // of the 3229 sent, in order
};

class BatchAddress : public StreamsTest, public ::testing::WithParamInterface<BatchCase> {};

// Each sent message is read as a batch change and its channel is collected. /2032 must answer "OK"
// in every case, including when nothing is sent.
TEST_P(BatchAddress, SendsOneChangePerElementWithinCountAndList) {
    EXPECT_EQ(post("/2032", GetParam().request).out, text_answer("OK"));
    std::vector<int32_t> channels;
    for (const DaemonMessage& message : sent_messages()) {
        camera_batch_address_msg change = message.as<camera_batch_address_msg>();
        channels.push_back(change.channel);
        EXPECT_EQ(change.modify_num, 2);
        EXPECT_EQ(message.text_at(80, 32), "10.0.0.7");
        EXPECT_EQ(message.int32_at(208), 80);
    }
    EXPECT_EQ(channels, GetParam().channels);
}

// Gives element i channel i and mac "m", so first_channels(n) is the expected list when the first
// n are sent.
std::string many_entries(int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += (i ? ", " : "") + batch_entry(i, "m");
    return list;
}

std::vector<int32_t> first_channels(int count) {
    std::vector<int32_t> channels;
    for (int i = 0; i < count; ++i) channels.push_back(i);
    return channels;
}

// The rows show that the number sent is the smallest of cnt, the list's length and 64. A cnt of
// zero or below sends nothing, the first non-object element ends the list, and a missing list
// sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchAddress,
    ::testing::Values(
        BatchCase{
            "CountAboveList",
            R"({"cnt": 3, "oIPCAddr": [)" + batch_entry(4, "a") + ", " + batch_entry(9, "b") + "]}",
            {4, 9}},
        BatchCase{
            "CountBelowList",
            R"({"cnt": 1, "oIPCAddr": [)" + batch_entry(4, "a") + ", " + batch_entry(9, "b") + "]}",
            {4}},
        BatchCase{"CountZero", R"({"cnt": 0, "oIPCAddr": [)" + batch_entry(4, "a") + "]}", {}},
        BatchCase{"CountNegative", R"({"cnt": -5, "oIPCAddr": [)" + batch_entry(4, "a") + "]}", {}},
        BatchCase{"HugeCountOf70", R"({"cnt": 2147483647, "oIPCAddr": [)" + many_entries(70) + "]}",
                  first_channels(64)},
        BatchCase{"NonObjectEndsTheList",
                  R"({"cnt": 3, "oIPCAddr": [)" + batch_entry(4, "a") + ", 7, " +
                      batch_entry(9, "b") + "]}",
                  {4}},
        BatchCase{"NoList", R"({"cnt": 3})", {}}),
    [](const auto& info) { return info.param.name; });

// After two changes are sent, and with no rule for 3230, /2033 must list the two macs in the order
// sent, each with result 0.
TEST_F(StreamsTest, BatchResultsReportTheChangesSent) {
    ASSERT_EQ(post("/2032", R"({"cnt": 2, "oIPCAddr": [)" + batch_entry(1, "00:aa") + ", " +
                                batch_entry(2, "00:bb") + "]}")
                  .out,
              text_answer("OK"));
    EXPECT_EQ(get("/2033").out, json_answer(R"({ "IPC": [ { "mac": "00:aa", "result": 0 }, )"
                                            R"({ "mac": "00:bb", "result": 0 } ] })"));
}

}  // namespace
}  // namespace modtest
