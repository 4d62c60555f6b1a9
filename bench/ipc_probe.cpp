// The daemon's own reply time: one message through the message-socket library and the wait
// for its reply on the library's receive thread, with no CGI process, retry pause or poll
// around it. What a request's waited exchange costs beyond this is the link's overhead.
//
//   bench_ipc_probe TYPE PAYLOAD_BYTES COUNT
// prints "median_us p10_us replies" for COUNT exchanges (the device root comes from NVR_ROOT).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/qvsock/qv_sock.h"

namespace {

std::mutex g_mutex;
std::condition_variable g_replied;
int g_replies = 0;

void on_reply(void*, qv_msg_header*, void*) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_replies;
    g_replied.notify_one();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_ipc_probe TYPE PAYLOAD_BYTES COUNT\n");
        return 2;
    }
    int type = std::atoi(argv[1]);
    std::vector<char> payload(std::atoi(argv[2]), 0);
    int count = std::atoi(argv[3]);

    qv_sock_init(on_reply, 0, 3, "/var/run/qvsocket");
    std::vector<double> round_trips;
    for (int i = 0; i < count; ++i) {
        int before = 0;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            before = g_replies;
        }
        auto start = std::chrono::steady_clock::now();
        int attempts = 0;
        while (qv_sock_send_msg(1, type, payload.data(), static_cast<int>(payload.size()), 0) !=
               0) {
            if (++attempts > 1000) {
                std::fprintf(stderr, "bench_ipc_probe: the daemon refuses messages\n");
                return 1;
            }
        }
        std::unique_lock<std::mutex> lock(g_mutex);
        if (!g_replied.wait_for(lock, std::chrono::seconds(2), [&] { return g_replies > before; }))
            continue;
        std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        round_trips.push_back(took.count());
    }
    qv_sock_uninit();
    if (round_trips.empty()) {
        std::fprintf(stderr, "bench_ipc_probe: no reply to type %d\n", type);
        return 1;
    }
    std::sort(round_trips.begin(), round_trips.end());
    std::printf("%.1f %.1f %zu\n", round_trips[round_trips.size() / 2],
                round_trips[round_trips.size() / 10], round_trips.size());
    return 0;
}
