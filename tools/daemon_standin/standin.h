// The daemon stand-in: serves every connection on the daemon's socket in a thread of its own,
// records each frame, keeps the operation log records and answers from the answer table and the
// test rules.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/qvsock/qv_sock.h"

class Standin {
  public:
    Standin();
    ~Standin();
    Standin(const Standin&) = delete;
    Standin& operator=(const Standin&) = delete;

    // Creates the folders, binds and listens. 0, or -1 with the reason on stderr.
    int listen();
    // Accepts and serves until stop_fd becomes readable; then closes every connection and
    // removes the socket file.
    void run(int stop_fd);

  private:
    struct Client {
        uint64_t id = 0;
        int fd = -1;
        bool done = false;
        std::thread thread;
    };

    void add_client(int fd);
    void serve(Client* client);
    void handle_message(int fd, const qv_msg_header& header, const std::vector<uint8_t>& payload);
    void send_stream(int fd, qv_msg_header reply,
                     const std::vector<std::vector<uint8_t>>& payloads);
    void answer_sync(const Client& client, const qv_msg_header& header);
    void keep_oplog_record(const std::vector<uint8_t>& payload, uint32_t size);
    void record(const char* direction, const qv_msg_header& header, const uint8_t* payload);
    // Sleeps, waking early when the stand-in stops.
    void pause_ms(int milliseconds);
    void reap_finished_clients();
    void stop_clients();

    std::string socket_path_;
    std::string messages_path_;
    std::string rules_path_;
    std::string oplog_path_;
    int listen_fd_ = -1;
    std::FILE* messages_ = nullptr;
    std::FILE* oplog_ = nullptr;
    std::mutex files_mutex_;

    std::mutex clients_mutex_;
    std::condition_variable clients_changed_;
    std::list<Client> clients_;
    uint64_t next_client_id_ = 1;
    bool stopping_ = false;
};
