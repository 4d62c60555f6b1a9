// The P2P client library: one TCP connection to the P2P service, a session key file, and the
// service's framing. Each call that waits on the network gives up after a few seconds.
//
// On the wire every frame is a 4-byte big-endian length and that many bytes. Once a key file is
// switched in, a body is sealed into whole blocks of kP2pBlockSize bytes, each carrying up to
// kP2pBlockData bytes of the body (the sizes of RSA-2048 blocks with PKCS#1 padding), so
// rsa_cal_ensize tells the size the service announces and receives.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kP2pServicePort = 9999;
constexpr int kP2pBlockSize = 256;
constexpr int kP2pBlockData = 245;
constexpr int kP2pMaxFrame = 65536;  // longer frames are refused, never read

// The header of every exchange with the service, 40 bytes.
struct p2p_header {
    int32_t command;  // kP2pRegisterDevice...
    int32_t status;   // in answers: kP2pStatusOk, kP2pStatusRefused, ...
    int32_t size;     // bytes of the sealed body that follows
    char reserved[28];
};
static_assert(sizeof(p2p_header) == 40);

constexpr int32_t kP2pRegisterDevice = 2;
constexpr int32_t kP2pStatusOk = 0;
constexpr int32_t kP2pStatusRefused = 2;

// A TCP socket for the service, or -1.
int socket_create();
// Resolves the host (a name or an address) and connects to the port, each within the time
// limit. 0 or -1.
int socket_connect(int sock, const char* host, int port);
void socket_destroy(int sock);
// Writes a new session key file (owner-only) at the path. 0 or -1.
int p2p_create_keyfile(const char* path);
// Announces the key file's session to the service: later bodies are sealed. 0; -1 when the key
// file cannot be read; kP2pConnectionLost when the service cannot be told (it closed the
// connection).
constexpr int kP2pConnectionLost = -2;
int p2p_cli_switch_keyfile(int sock, const char* path);
// Sends one frame holding the data (sealed once a key is switched in): the bytes of the data
// sent, or -1.
int p2p_send(int sock, const void* data, int size);
// Receives one frame into the buffer (a frame longer than the buffer fails): its size, or -1.
int p2p_recv(int sock, void* buffer, int size);
// The service's side of the key switch (for a service stand-in): receives the announcement;
// later frames of the socket are sealed. 0 or -1.
int p2p_accept_keyfile(int sock);
// The size of a sealed body of `size` bytes (whole blocks); -1 above kP2pMaxFrame.
int rsa_cal_ensize(int size);
