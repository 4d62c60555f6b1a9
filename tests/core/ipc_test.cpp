// The daemon link in this process against the real stand-in: waits that end with the reply,
// with none, with a null payload, late replies that must not write a second response, and a
// message sent from inside a reply callback.
#include "core/ipc.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/oplog.h"
#include "core/response.h"
#include "frontend/cgic.h"
#include "tests/core/core_test_support.h"

namespace {

using nvr::test::DaemonMessage;

const std::string kText = "Content-type: text/plain\r\n\r\n";
const std::string kJson = "Content-type: application/json\r\n\r\n";
const std::string kJsonError = kJson + "{status:\"CGI ERROR\"}";

// Tests that sit through a whole reply wait or every send retry run only in the test build,
// whose units are short.
constexpr bool kShortWaits = NVR_POLL_UNIT_US <= 1000 && NVR_RETRY_UNIT_US <= 1000;
#define SKIP_UNLESS_SHORT_WAITS()                              \
    if (!kShortWaits)                                          \
    GTEST_SKIP() << "needs the test build's short wait units " \
                    "(-DNVR_POLL_UNIT_US=200 -DNVR_RETRY_UNIT_US=200)"

// A reply type whose wait is long (30000 polls): used to follow a late reply on the same
// connection, so that the late one has surely been received when this one is answered.
constexpr int kLongWaitType = 3379;
constexpr char kLongWaitRule[] = "3379 reply=8379 int=0\n";

// ---- A module's reply dispatcher, as the modules write them ----

struct Delivery {
    int type;
    bool has_payload;
};
std::mutex g_deliveries_mutex;
std::vector<Delivery> g_deliveries;
int g_pieces = 0;

// A callback that tells the daemon something of its own (which clears the flag): the
// dispatcher sets the flag after it.
bool on_time_set_reply() {
    cgi_start_ipc([](void*, qv_msg_header*, void*) {}, 1711, 0, nullptr, 1);
    cgi_stop_ipc();
    return true;
}

void on_test_ipc_callback(void*, qv_msg_header* header, void* payload) {
    {
        std::lock_guard lock(g_deliveries_mutex);
        g_deliveries.push_back({header->type, payload != nullptr});
    }
    if (payload == nullptr)
        return;
    const int size = static_cast<int>(header->size);
    bool answered = false;
    switch (header->type) {
        case 8265:
            answered = on_cgi_common_json_cb(size / 4, payload);
            break;
        case 8379:
            answered = on_cgi_common_result_cb(size / 4, payload);
            break;
        case 6701:
            answered = on_time_set_reply();
            break;
        case 14000:
            answered = on_cgi_common_reply_text_cb(size, payload);
            break;
        case 14001: {
            std::lock_guard lock(g_deliveries_mutex);
            ++g_pieces;
            answered = true;
            break;
        }
        default:
            break;
    }
    // As dispatch_reply does: the flag is set after the callback, once.
    if (answered)
        g_callback_done = 1;
}

std::vector<Delivery> deliveries() {
    std::lock_guard lock(g_deliveries_mutex);
    return g_deliveries;
}

int pieces() {
    std::lock_guard lock(g_deliveries_mutex);
    return g_pieces;
}

std::vector<int> types_of(const std::vector<DaemonMessage>& messages) {
    std::vector<int> types;
    for (const DaemonMessage& message : messages) types.push_back(message.type);
    return types;
}

class IpcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_standin().set_rules("");
        test_standin().clear_messages();
        std::lock_guard lock(g_deliveries_mutex);
        g_deliveries.clear();
        g_pieces = 0;
        g_callback_done = 0;
    }
    void TearDown() override { test_standin().set_rules(""); }

    // The handler's pattern after a waited send.
    void exchange_or_error(int type, int length = 0, void* payload = nullptr, int nowait = 0) {
        ASSERT_EQ(cgi_start_ipc(on_test_ipc_callback, type, length, payload, nowait), 0);
        if (g_callback_done == 0)
            cgi_error_to_webserver(kJsonResponse);
        cgi_stop_ipc();
    }

    CapturedOutput out;
};

TEST_F(IpcTest, AnsweredExchangeIsWrittenByTheCallback) {
    test_standin().set_rules("3265 int=12\n");
    exchange_or_error(3265);
    EXPECT_EQ(g_callback_done, 1);
    EXPECT_EQ(out.text(), kJson + "{ \"status\": 12 }");
    std::vector<DaemonMessage> sent = test_standin().messages();
    ASSERT_EQ(types_of(sent), std::vector<int>{3265});
    EXPECT_TRUE(sent[0].payload.empty());
}

TEST_F(IpcTest, EveryNowaitButOneWaitsForTheReply) {
    for (int nowait : {0, 2, -1}) {
        CapturedOutput one;
        g_callback_done = 0;
        ASSERT_EQ(cgi_start_ipc(on_test_ipc_callback, 3265, 0, nullptr, nowait), 0);
        EXPECT_EQ(g_callback_done, 1) << "nowait " << nowait;
        cgi_stop_ipc();
        EXPECT_EQ(one.text(), kJson + "{ \"status\": 0 }") << "nowait " << nowait;
    }
}

TEST_F(IpcTest, NowaitOneDoesNotWaitAndItsReplyIsNotDelivered) {
    test_standin().set_rules(kLongWaitRule);
    ASSERT_EQ(cgi_start_ipc(on_test_ipc_callback, 3265, 0, nullptr, 1), 0);
    EXPECT_EQ(g_callback_done, 0);
    exchange_or_error(kLongWaitType);  // answered after the 3265 reply, on the same connection
    cgi_stop_ipc();
    EXPECT_EQ(out.text(), kText + "OK");
    ASSERT_EQ(deliveries().size(), 1u);
    EXPECT_EQ(deliveries()[0].type, 8379);
}

TEST_F(IpcTest, SilentDaemonLeavesTheErrorResponseToTheHandlerOnce) {
    SKIP_UNLESS_SHORT_WAITS();
    test_standin().set_rules("3265 silent\n");
    exchange_or_error(3265);
    EXPECT_EQ(g_callback_done, 0);
    EXPECT_EQ(out.text(), kJsonError);
    EXPECT_EQ(types_of(test_standin().messages()), std::vector<int>{3265});
}

// 3265 is answered by 8265 only: an 8504 (the answer of another message) never answers it.
TEST_F(IpcTest, ReplyOfAnotherTypeDoesNotAnswerTheMessage) {
    SKIP_UNLESS_SHORT_WAITS();
    test_standin().set_rules("3265 reply=8504 int=0\n");
    exchange_or_error(3265);
    EXPECT_EQ(g_callback_done, 0);
    EXPECT_EQ(out.text(), kJsonError);
    EXPECT_TRUE(deliveries().empty());
}

// A type nobody declares is answered by its type plus 5000.
TEST_F(IpcTest, UndeclaredTypeIsAnsweredByItsTypePlusFiveThousand) {
    SKIP_UNLESS_SHORT_WAITS();
    test_standin().set_rules("9002 reply=14002 int=0\n");
    exchange_or_error(9002);
    ASSERT_EQ(deliveries().size(), 1u);
    EXPECT_EQ(deliveries()[0].type, 14002);
    test_standin().set_rules("9002 reply=14003 int=0\n");
    exchange_or_error(9002);
    EXPECT_EQ(deliveries().size(), 1u);
}

TEST_F(IpcTest, ReplyWithoutPayloadReachesTheDispatcherAsNullAndIsIgnored) {
    SKIP_UNLESS_SHORT_WAITS();
    test_standin().set_rules("3265 nopayload\n");
    exchange_or_error(3265);
    EXPECT_EQ(out.text(), kJsonError);
    ASSERT_EQ(deliveries().size(), 1u);
    EXPECT_EQ(deliveries()[0].type, 8265);
    EXPECT_FALSE(deliveries()[0].has_payload);
}

TEST_F(IpcTest, LateReplyIsDroppedAfterTheHandlerGaveUp) {
    SKIP_UNLESS_SHORT_WAITS();
    // This reply comes five times the whole wait after the message.
    const int late_ms = 5 * cgi_reply_wait_polls(3265) * NVR_POLL_UNIT_US / 1000;
    test_standin().set_rules("3265 delay=" + std::to_string(late_ms) + "\n" + kLongWaitRule);
    ASSERT_EQ(cgi_start_ipc(on_test_ipc_callback, 3265, 0, nullptr, 0), 0);
    ASSERT_EQ(g_callback_done, 0);
    cgi_error_to_webserver(kJsonResponse);
    // Still in the same session: the stand-in answers this after the late 8265.
    exchange_or_error(kLongWaitType);
    cgi_stop_ipc();
    EXPECT_EQ(out.text(), kJsonError + kText + "OK");
    ASSERT_EQ(deliveries().size(), 1u);
    EXPECT_EQ(deliveries()[0].type, 8379);
}

TEST_F(IpcTest, CallbackSendsANowaitMessageOfItsOwn) {
    char set_time[32] = "\"2026-12-07 04:36:32\"";
    exchange_or_error(1701, sizeof(set_time), set_time);
    EXPECT_EQ(g_callback_done, 1);
    EXPECT_EQ(out.text(), "");

    cgi_log_info record;
    cgi_init_log_info(&record);
    record.sub_type = 225;
    record.param_type = 900;
    ASSERT_EQ(cgi_start_ipc(on_test_ipc_callback, kOpLogMessage, sizeof(record), &record, 1), 0);
    cgi_stop_ipc();

    std::vector<DaemonMessage> sent = test_standin().messages();
    ASSERT_EQ(types_of(sent), (std::vector<int>{1701, 1711, 3485}));
    EXPECT_EQ(sent[0].payload, std::vector<uint8_t>(set_time, set_time + sizeof(set_time)));
    EXPECT_TRUE(sent[1].payload.empty());
    cgi_log_info received = sent[2].log_record();
    EXPECT_EQ(received.main_type, 4);
    EXPECT_EQ(received.sub_type, 225);
    EXPECT_EQ(received.param_type, 900);
    ASSERT_FALSE(test_standin().kept_log_records().empty());
    EXPECT_EQ(test_standin().kept_log_records().back().sub_type, 225);
}

TEST_F(IpcTest, ReplyTextEndsInTheSpareByteAfterThePayload) {
    test_standin().set_rules("9000 reply=14000 payload=68656c6c6f\n");
    exchange_or_error(9000);
    EXPECT_EQ(out.text(), kText + "hello");
}

TEST_F(IpcTest, OnlyTheFirstOfRepeatedRepliesIsDelivered) {
    test_standin().set_rules(std::string("9001 reply=14001 int=5 repeat=3\n") + kLongWaitRule);
    ASSERT_EQ(cgi_start_ipc(on_test_ipc_callback, 9001, 0, nullptr, 0), 0);
    exchange_or_error(kLongWaitType);
    cgi_stop_ipc();
    EXPECT_EQ(pieces(), 1);
}

TEST_F(IpcTest, StreamingExchangeDeliversEveryPieceUntilStopped) {
    test_standin().set_rules("9001 reply=14001 int=5 repeat=3\n");
    ASSERT_EQ(cgi_start_ipc_streaming(on_test_ipc_callback, 9001, 0, nullptr), 0);
    for (int tries = 0; tries < 5000 && pieces() < 3; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cgi_stop_ipc();
    EXPECT_EQ(pieces(), 3);
}

// Each child process is a handler of its own: one waited exchange, then the log record.
TEST_F(IpcTest, StandinServesManyProcessesAtOnce) {
    constexpr int kProcesses = 16;
    test_standin().set_rules("3265 delay=20\n");  // replies overlap
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        pid_t child = fork();
        if (child == 0) {
            cgiOut = std::fopen("/dev/null", "w");
            g_callback_done = 0;
            cgi_start_ipc(on_test_ipc_callback, 3265, 0, nullptr, 0);
            bool answered = g_callback_done == 1;
            cgi_stop_ipc();
            cgi_log_info record;
            cgi_init_log_info(&record);
            cgi_start_ipc(on_test_ipc_callback, kOpLogMessage, sizeof(record), &record, 1);
            cgi_stop_ipc();
            _exit(answered ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<DaemonMessage> sent = test_standin().messages();
    std::set<uint32_t> asked, logged;
    for (const DaemonMessage& message : sent) {
        if (message.type == 3265)
            asked.insert(message.pid);
        if (message.type == kOpLogMessage)
            logged.insert(message.pid);
    }
    EXPECT_EQ(sent.size(), 2u * kProcesses);
    EXPECT_EQ(asked.size(), static_cast<size_t>(kProcesses));
    EXPECT_EQ(logged, asked);
}

TEST_F(IpcTest, OpenSessionReconnectsWhenTheDaemonRestarts) {
    ASSERT_EQ(cgi_start_ipc(on_test_ipc_callback, 3505, 0, nullptr, 1), 0);
    ASSERT_EQ(test_standin().stop(), 0);
    ASSERT_TRUE(test_standin().start(test_root().path()));
    exchange_or_error(3265);  // the refused send on the old connection is retried on a new one
    cgi_stop_ipc();
    EXPECT_EQ(out.text(), kJson + "{ \"status\": 0 }");
    EXPECT_EQ(types_of(test_standin().messages()), (std::vector<int>{3505, 3265}));
}

// A message sent just before the daemon stops is recorded, even when its connection still
// waited in the listen queue: the stand-in is held (SIGSTOP) while the message is sent, so that
// it finds its stop and the connection at the same time.
TEST_F(IpcTest, MessageSentJustBeforeTheStopIsRecorded) {
    const pid_t standin = test_standin().pid();
    ASSERT_GT(standin, 0);  // never signal a process group or every process
    ASSERT_EQ(::kill(standin, SIGSTOP), 0);
    ASSERT_EQ(cgi_start_ipc(on_test_ipc_callback, 3505, 0, nullptr, 1), 0);
    ::kill(standin, SIGTERM);
    ::kill(standin, SIGCONT);
    ASSERT_EQ(test_standin().stop(), 0);
    cgi_stop_ipc();
    ASSERT_TRUE(test_standin().start(test_root().path()));
    EXPECT_EQ(types_of(test_standin().messages()), std::vector<int>{3505});
}

TEST_F(IpcTest, NullCallbackSendsNothing) {
    EXPECT_EQ(cgi_start_ipc(nullptr, 3265, 0, nullptr, 0), -1);
    EXPECT_TRUE(test_standin().messages().empty());
}

TEST_F(IpcTest, WithoutADaemonTheHandlerFindsTheFlagAtZero) {
    SKIP_UNLESS_SHORT_WAITS();
    ASSERT_EQ(test_standin().stop(), 0);
    g_callback_done = 7;
    exchange_or_error(3265);
    EXPECT_EQ(g_callback_done, 0);
    EXPECT_EQ(out.text(), kJsonError);
    ASSERT_TRUE(test_standin().start(test_root().path()));
}

TEST(ReplyWaitTable, EveryListedTypeAndTheDefault) {
    const struct {
        int polls;
        std::vector<int> types;
    } rows[] = {
        {1000, {0, 1000, 1173, 3265, 3485, 3504, 3701, 9999}},
        {1500, {3700, 3702}},
        {3000, {1153, 1171, 3102, 3104, 3223, 3259, 3263, 3360, 3365, 3401, 3535}},
        {6000,
         {1701, 1713, 1716, 3200, 3201, 3202, 3203, 3204, 3205, 3227, 3402, 3409, 3420, 3440,
          3528}},
        {15000, {3230, 3350, 3434, 3494, 3495}},
        {30000, {3379}},
    };
    for (const auto& row : rows) {
        for (int type : row.types) EXPECT_EQ(cgi_reply_wait_polls(type), row.polls) << type;
    }
}

}  // namespace
