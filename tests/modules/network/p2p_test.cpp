// The P2P service: status, enable and disable through the daemon, unbinding, and the connection
// test against a P2P service stand-in on 127.0.0.1 (it answers, refuses or stays silent, and
// gives up by itself after a few seconds); the P2P client's framing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "core/unique_fd.h"
#include "modules/network/network_module.h"
#include "platform/p2p/p2p_client.h"
#include "tests/modules/network/network_test_support.h"

using namespace nvr::network;

namespace modtest {
namespace {

using modtest::PrintTo;

// What the service stand-in does with the one connection it takes.
enum class ServiceReply { Registers, Refuses, OddStatus, Silent, ClosesAtOnce };

// What it received of a registration.
struct Received {
    // Set only when p2p_accept_keyfile returned 0 on the accepted connection. It stays false when
    // no connection arrived, when the reset case ran, or when the key exchange failed.
    bool keyed = false;
    // The first frame after the key exchange. It stays zeroed unless p2p_recv returned exactly
    // sizeof(p2p_header) bytes, and then the body is not read.
    p2p_header header{};
    // The second frame, cut to the length p2p_recv returned; a failed receive (-1) leaves it
    // empty.
    std::vector<uint8_t> body;
};

// A P2P service on 127.0.0.1: takes one connection within 10 s and handles it in a thread.
class P2pServiceStandin {
  public:
    // registration is sent back after an OK header only in the Registers case; the other replies
    // ignore it.
    P2pServiceStandin(ServiceReply reply, std::string registration)
        : reply_(reply), registration_(std::move(registration)) {
        // The zeroed address below asks for port 0, so the kernel chooses a free port, which
        // getsockname then reads back.
        listener_.reset(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // A failure in bind, listen or getsockname leaves port_ at 0. serve() then returns at
        // once, so the test fails on its answer instead of hanging.
        if (bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_.get(), 1) == 0 &&
            getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
        // Started last so that listener_ and port_ are set before serve() reads them.
        thread_ = std::thread([this] { serve(); });
    }
    // A still-joinable std::thread would call std::terminate when destroyed, and serve() uses
    // members that are destroyed after this body runs.
    ~P2pServiceStandin() {
        if (thread_.joinable())
            thread_.join();
    }

    int port() const { return port_; }
    // What came in (after the connection ended).
    const Received& received() {
        // The join makes the caller wait until serve() has finished writing received_. It can
        // block for up to the 10 s waits in serve().
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

  private:
    void serve() {
        // Waits at most 10 s for the client to connect, so a test whose client never connects
        // still ends.
        pollfd waiting{listener_.get(), POLLIN, 0};
        if (port_ == 0 || poll(&waiting, 1, 10000) != 1)
            return;
        UniqueFd connection(accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid())
            return;
        if (reply_ == ServiceReply::ClosesAtOnce) {
            // A reset, not an orderly close: the client's next send fails.
            linger reset{1, 0};
            // With linger on and a zero timeout, the close done by connection's destructor on
            // return sends a reset instead of an orderly end of stream.
            setsockopt(connection.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            return;
        }
        // The key exchange must succeed before any frame is read; the header frame and then the
        // body frame follow it in that order.
        received_.keyed = p2p_accept_keyfile(connection.get()) == 0;
        std::vector<uint8_t> body(1024);
        if (!received_.keyed || p2p_recv(connection.get(), &received_.header,
                                         sizeof received_.header) != sizeof received_.header)
            return;
        // The 1024-byte buffer is larger than the 568-byte registration the tests expect; p2p_recv
        // fails on a frame longer than the buffer.
        int size = p2p_recv(connection.get(), body.data(), static_cast<int>(body.size()));
        // std::max turns a -1 failure into an empty body instead of a huge size_t.
        body.resize(static_cast<std::size_t>(std::max(size, 0)));
        received_.body = body;
        if (reply_ == ServiceReply::Silent) {
            // Waits (bounded) for the client to give up and close.
            pollfd closed{connection.get(), POLLIN, 0};
            // POLLIN also becomes ready at end of stream, so this returns as soon as the client
            // closes, or after 10 s.
            poll(&closed, 1, 10000);
            return;
        }
        p2p_header answer{};
        // OddStatus sends status 9, which is neither kP2pStatusOk nor kP2pStatusRefused; the CGI
        // answers it with network failure "3".
        answer.status = reply_ == ServiceReply::Registers ? kP2pStatusOk
                        : reply_ == ServiceReply::Refuses ? kP2pStatusRefused
                                                          : 9;
        p2p_send(connection.get(), &answer, sizeof answer);
        if (reply_ == ServiceReply::Registers)
            p2p_send(connection.get(), registration_.data(),
                     static_cast<int>(registration_.size()));
        // release() hands the descriptor over, so the UniqueFd does not close it a second time.
        socket_destroy(connection.release());
    }

    ServiceReply reply_;
    std::string registration_;
    UniqueFd listener_;
    int port_ = 0;
    Received received_;
    std::thread thread_;
};

class P2pTest : public ModuleTest {
  protected:
    void point_at(int port) {
        db("set-param p2p_service_host 127.0.0.1\nset-param p2p_service_port " +
           std::to_string(port));
    }
    // The serial and device name reappear in the registration body, at offsets 56 and 24.
    std::string test_p2p() {
        return post("/7062", R"({"sn": "SN-0042", "deviceName": "Front door"})").out;
    }
};

// The four texts land in the registration body and in the disable message. Region 3 is replaced
// when a request sends its own region.
const char kStoredP2p[] =
    R"(put p2p {"enable": 1, "text1": "first", "text2": "second", "text3": "third",)"
    R"( "text4": "fourth", "region": 3})";

TEST_F(P2pTest, RegisteredDeviceIsRelayedToTheDaemon) {
    db(kStoredP2p);
    // The 19-character prefix plus 150 'r' makes 169 characters, longer than the 128 bytes the
    // daemon message carries.
    std::string registration = "REGISTERED SN-0042 " + std::string(150, 'r');
    P2pServiceStandin service(ServiceReply::Registers, registration);
    point_at(service.port());
    EXPECT_EQ(test_p2p(), text_answer("0"));

    const Received& received = service.received();
    EXPECT_TRUE(received.keyed);
    EXPECT_EQ(received.header.command, 2);
    // A 568-byte body seals to 768 bytes, three 256-byte blocks, as SealedSizeIsWholeBlocks shows.
    EXPECT_EQ(received.header.size, rsa_cal_ensize(568));
    ASSERT_EQ(received.body.size(), 568u);
    // strnlen stops at the field width, so a field filled to its end without a terminator is still
    // read within bounds.
    auto text_at = [&](std::size_t offset, std::size_t width) {
        const char* field = reinterpret_cast<const char*>(received.body.data()) + offset;
        return std::string(field, strnlen(field, width));
    };
    // The fields sit back to back: 0+24=24, 24+32=56, 56+64=120, 120+128=248, 248+128=376,
    // 376+128=504, and 504+64=568 is the full body.
    EXPECT_EQ(text_at(0, 24).size(), 17u);  // a MAC text
    EXPECT_EQ(text_at(24, 32), "Front door");
    EXPECT_EQ(text_at(56, 64), "SN-0042");
    EXPECT_EQ(text_at(120, 128), "first");
    EXPECT_EQ(text_at(248, 128), "second");
    EXPECT_EQ(text_at(376, 128), "third");
    EXPECT_EQ(text_at(504, 64), "fourth");

    // The first 128 bytes of the service's answer, without a terminator.
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3700}));
    EXPECT_EQ(payload_text(sent[0]), registration.substr(0, 128));
}

struct ServiceCase {
    const char* name;
    ServiceReply reply;
    std::string answer;
};

class P2pServiceAnswers : public P2pTest, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(P2pServiceAnswers, GiveTheTestResult) {
    // "short" fits in 128 bytes, so a successful test relays it whole.
    P2pServiceStandin service(GetParam().reply, "short");
    point_at(service.port());
    EXPECT_EQ(test_p2p(), text_answer(GetParam().answer));
    // The body reaches the service even when it then refuses or stays silent, because the client
    // sends it before reading any status.
    EXPECT_EQ(service.received().body.size(), 568u);
    std::vector<DaemonMessage> sent = sent_messages();
    // Only an OK answer relays the registration to the daemon as message 3700; every failure
    // leaves the daemon without messages.
    if (GetParam().answer == "0") {
        ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3700}));
        EXPECT_EQ(payload_text(sent[0]), "short");
    } else {
        EXPECT_TRUE(sent.empty());
    }
}

// The last lambda makes each row's name the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Cases, P2pServiceAnswers,
                         ::testing::Values(ServiceCase{"Registers", ServiceReply::Registers, "0"},
                                           ServiceCase{"Refuses", ServiceReply::Refuses, "2"},
                                           ServiceCase{"OddStatus", ServiceReply::OddStatus, "3"},
                                           // the client gives up after its receive limit
                                           ServiceCase{"Silent", ServiceReply::Silent, "3"}),
                         [](const auto& info) { return info.param.name; });

// A service that resets the connection as soon as it takes it: a network failure (3), whichever
// send of the client meets the reset, never a key file failure (4).
TEST_F(P2pTest, ServiceThatClosesAtOnceIsANetworkFailure) {
    P2pServiceStandin service(ServiceReply::ClosesAtOnce, "");
    point_at(service.port());
    EXPECT_EQ(test_p2p(), text_answer("3"));
    EXPECT_FALSE(service.received().keyed);
    EXPECT_TRUE(sent_messages().empty());
}

TEST_F(P2pTest, NoServiceListening) {
    int port = 0;
    {
        // The probe is bound but never listens, so a connect to its port is refused. The test
        // relies on nothing else taking the port after the block closes the probe.
        UniqueFd probe(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ASSERT_EQ(bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
        port = ntohs(address.sin_port);
    }
    point_at(port);
    EXPECT_EQ(test_p2p(), text_answer("3"));
    // Port 0 is answered with network failure "3" as well.
    point_at(0);
    EXPECT_EQ(test_p2p(), text_answer("3"));
    EXPECT_TRUE(sent_messages().empty());
}

// A name is resolved (within the limit) and each of its addresses tried.
TEST_F(P2pTest, ServiceByName) {
    P2pServiceStandin service(ServiceReply::Refuses, "");
    db("set-param p2p_service_host localhost\nset-param p2p_service_port " +
       std::to_string(service.port()));
    EXPECT_EQ(test_p2p(), text_answer("2"));
}

TEST_F(P2pTest, KeyFileThatCannotBeWritten) {
    P2pServiceStandin service(ServiceReply::Registers, "unused");
    point_at(service.port());
    // A directory placed at the key file's path in the device root makes writing the key file
    // fail, which is answered "4".
    std::filesystem::create_directories(device_path("/tmp/p2p_session.key"));
    EXPECT_EQ(test_p2p(), text_answer("4"));
    EXPECT_FALSE(service.received().keyed);
}

TEST_F(P2pTest, StatusObjectFromTheFirstRecord) {
    p2p_status_record status{};
    status.enable = 1;
    status.p2p_status = 2;
    std::strcpy(status.model, "NVR-16");
    std::memset(status.ipc, 'i', sizeof status.ipc);  // fills its field: ends there
    std::strcpy(status.cloud_account, "owner@example.org");
    std::strcpy(status.cloud_server, "cloud.example.org");
    std::strcpy(status.register_code, "RC-1");
    std::strcpy(status.company, "Example");
    std::strcpy(status.email, "support@example.org");
    std::strcpy(status.dealer, "Dealer");
    status.region = 5;
    std::string hex;
    // The struct's raw bytes, including padding zeroed by {}, become the hex payload, two digits
    // per byte.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&status);
    for (std::size_t i = 0; i < sizeof status; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        hex += pair;
    }
    // The payload carries one whole record plus the first 20 bytes (40 hex digits) of another. The
    // answer comes from the first record only.
    set_standin_rules("3702 payload=" + hex + hex.substr(0, 40) + "\n");
    // The ipc value is exactly 64 'i' characters: the unterminated field is read only up to its
    // width.
    EXPECT_EQ(get("/7060").out, json_answer(json_c_text(R"({"enable": 1, "company": "Example",
                  "email": "support@example.org", "p2pstatus": 2,
                  "cloudAccount": "owner@example.org", "registerCode": "RC-1",
                  "dealer": "Dealer", "model": "NVR-16", "ipc": ")" +
                                                        std::string(64, 'i') + R"(",
                  "cloudServer": "cloud.example.org", "region": 5})")));
}

TEST_F(P2pTest, EnablingSendsOnlyTheSwitchAndTheRegion) {
    db(kStoredP2p);
    // The snapshot comparison shows that enabling stores nothing; only the daemon is told.
    std::string before = database_snapshot();
    EXPECT_EQ(post("/7061", R"({"enableP2P": 1, "region": 2})").out, text_answer("ERR_OK"));
    EXPECT_EQ(database_snapshot(), before);
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3700}));
    // Every field except enable and region stays zero, so the stored texts are not sent.
    p2p_record expected{};
    expected.enable = 1;
    expected.region = 2;
    EXPECT_EQ(std::memcmp(sent[0].payload.data(), &expected, sizeof expected), 0);
    EXPECT_EQ(sent[0].payload.size(), sizeof expected);
}

TEST_F(P2pTest, DisablingKeepsTheStoredSettings) {
    db(kStoredP2p);
    // Disabling answers "OK", unlike enabling's "ERR_OK".
    EXPECT_EQ(post("/7061", R"({"enableP2P": 0, "region": 7})").out, text_answer("OK"));
    // The stored record takes enable 0 and the new region but keeps the four texts. Message 3701
    // carries those kept texts.
    JsonPtr stored_p2p = std::move(stored("p2p").at(0));
    EXPECT_EQ(int_member(stored_p2p.get(), "enable"), 0);
    EXPECT_EQ(int_member(stored_p2p.get(), "region"), 7);
    EXPECT_EQ(text_member(stored_p2p.get(), "text3"), "third");
    std::vector<DaemonMessage> sent = sent_messages();
    ASSERT_EQ(types_of(sent), (std::vector<int32_t>{3701}));
    p2p_disable_msg message = sent[0].as<p2p_disable_msg>();
    EXPECT_EQ(message.settings.enable, 0);
    EXPECT_EQ(message.settings.region, 7);
    EXPECT_EQ(reply_text(message.settings.text1), "first");
    EXPECT_EQ(reply_text(message.settings.text4), "fourth");
}

const RequestCase kP2pRequests[] = {
    {"StatusSilent", "/7060", "", json_answer(kJsonError), "3702 silent\n"},
    {"StatusShorterThanARecord", "/7060", "", json_answer(kJsonError), "3702 zeros=747\n"},
    {"EnableOk", "/7061", R"({"enableP2P": 1})", text_answer("ERR_OK"), "3700 int=0\n"},
    {"EnableNotFound", "/7061", R"({"enableP2P": 1})", text_answer("ERR_NOTFOUND"), "3700 int=2\n"},
    {"EnableNetwork", "/7061", R"({"enableP2P": 1})", text_answer("ERR_NETWORK"), "3700 int=3\n"},
    {"EnableFour", "/7061", R"({"enableP2P": 1})", text_answer("ERR_UNKNOWN"), "3700 int=4\n"},
    {"EnableMacFormat", "/7061", R"({"enableP2P": 1})", text_answer("ERR_MAC_FORMAT"),
     "3700 int=5\n"},
    {"EnableAuthFailed", "/7061", R"({"enableP2P": 1})", text_answer("ERR_AUTH_FAILED"),
     "3700 int=6\n"},
    {"EnableNoUuid", "/7061", R"({"enableP2P": 1})", text_answer("ERR_NO_UUID"), "3700 int=7\n"},
    {"EnableEmptyReply", "/7061", R"({"enableP2P": 1})", text_answer("ERR_UNKNOWN"),
     "3700 payload=\n"},
    {"EnableSilent", "/7061", R"({"enableP2P": 1})", text_answer("CGI ERROR"), "3700 silent\n"},
    {"DisableRefused", "/7061", R"({"enableP2P": 0})", text_answer("ERR"), "3701 int=1\n"},
    {"DisableSilent", "/7061", R"({"enableP2P": 0})", text_answer("CGI ERROR"), "3701 silent\n"},
    {"SwitchNotJson", "/7061", "enableP2P=1", ""},
    {"TestNotJson", "/7062", "sn=1", ""},
    {"Unbind", "/7095", "", json_answer(R"({ "res": 0 })"), "2302 int=9\n"},
    {"UnbindSilent", "/7095", "", json_answer(kJsonError), "2302 silent\n"},
};
INSTANTIATE_TEST_SUITE_P(P2p, RequestCases, ::testing::ValuesIn(kP2pRequests), case_name);

// ---- The client's framing ---------------------------------------------------------------------

TEST(P2pClient, SealedSizeIsWholeBlocks) {
    // A block holds up to 245 input bytes and seals to 256. So 0 and 1 still take one block, 246
    // takes two (512) and 568 takes three (768).
    EXPECT_EQ(rsa_cal_ensize(0), 256);
    EXPECT_EQ(rsa_cal_ensize(1), 256);
    EXPECT_EQ(rsa_cal_ensize(245), 256);
    EXPECT_EQ(rsa_cal_ensize(246), 512);
    EXPECT_EQ(rsa_cal_ensize(568), 768);
    // Sizes above kP2pMaxFrame give -1 instead of a block count.
    EXPECT_EQ(rsa_cal_ensize(kP2pMaxFrame + 1), -1);
}

TEST(P2pClient, FramesArriveWholeAndBounded) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    UniqueFd client(pair[0]), service(pair[1]);
    char buffer[600];
    // p2p_send returns the payload length, and p2p_recv returns the same length, so frames arrive
    // whole.
    EXPECT_EQ(p2p_send(client.get(), "plain", 5), 5);
    EXPECT_EQ(p2p_recv(service.get(), buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "plain");
    // A frame longer than the buffer fails.
    EXPECT_EQ(p2p_send(client.get(), "0123456789", 10), 10);
    // The 10-byte frame does not fit in 4 bytes, so the receive fails instead of cutting the frame
    // short.
    EXPECT_EQ(p2p_recv(service.get(), buffer, 4), -1);
    // Null data and an invalid descriptor both fail with -1.
    EXPECT_EQ(p2p_send(client.get(), nullptr, 3), -1);
    EXPECT_EQ(p2p_send(-1, "x", 1), -1);
}

TEST(P2pClient, SilenceEndsTheReceiveAfterItsLimit) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // service stays open but never writes, so the client sees neither data nor end of stream.
    UniqueFd client(pair[0]), service(pair[1]);
    char buffer[16];
    // p2p_recv returns -1 once its own time limit passes, instead of blocking.
    EXPECT_EQ(p2p_recv(client.get(), buffer, sizeof buffer), -1);
}

}  // namespace
}  // namespace modtest
