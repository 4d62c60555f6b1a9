// Where the daemon stand-in keeps what a test reads and writes (device paths, resolved under the
// device root), and its control message.
#pragma once

#include <cstdint>

// One line per frame, appended and flushed as it happens:
//   recv <pid> <seq> <type> <size> <hex payload or ->
//   sent <pid> <seq> <type> <size> <hex payload or ->
constexpr const char* kStandinMessagesPath = "/var/run/standin/messages.txt";
// Test rules, read before every message (see rules.h).
constexpr const char* kStandinRulesPath = "/var/run/standin/rules.txt";
// Every operation log record received (3485, and the first 672 bytes of 3509), as the daemon
// keeps them: the time field stamped with the time of arrival.
constexpr const char* kStandinOplogPath = "/var/run/standin/oplog.bin";

// Control message (never recorded): answered with the same type and no payload once every
// connection accepted before this one has closed and its messages are recorded.
constexpr int32_t kStandinSyncType = -1;

// The recording a download streams (answer to 1173): frames of a Motion-JPEG file, one JPEG
// after another as ffmpeg writes them with "-f mjpeg". Without it a download has no frames.
constexpr const char* kStandinRecordingPath = "/var/run/standin/recording.mjpeg";
