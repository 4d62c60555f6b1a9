// The AVI writer: turns recorded frames, each handed over as its 88-byte frame header followed
// by its data, into an AVI file on an output stream that cannot seek (the web server's pipe).
//
// The file takes the streaming form that ffmpeg writes to a pipe: the RIFF and "movi" sizes are
// 0xFFFFFFFF, the frame counts 0 and there is no index; readers walk the chunks. Nothing is kept
// per frame, so a download of any length runs in constant memory. The stream's codec, picture
// size and frame rate come from the first video frame; audio frames and video frames of another
// codec are left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Header of one recorded frame as the daemon hands it out (88 bytes, little-endian).
#pragma pack(push, 4)
struct qv_frame_header {
    int32_t channel;
    int32_t stream_type;
    int32_t frame_type;  // kQvFrame*
    int32_t codec;       // kQvCodec*
    int32_t width;
    int32_t height;
    int32_t frame_rate;  // frames per second
    int32_t reserved0;
    int64_t timestamp_us;  // capture time, microseconds since the epoch
    int32_t data_size;     // bytes of the frame's data
    int32_t sequence;
    uint8_t reserved1[24];
    uint8_t data_pointer[8];  // the data's address while the sender holds the frame in memory
    uint8_t reserved2[8];
};
#pragma pack(pop)
static_assert(sizeof(qv_frame_header) == 88);
static_assert(alignof(qv_frame_header) == 4);
static_assert(offsetof(qv_frame_header, timestamp_us) == 32);
static_assert(offsetof(qv_frame_header, data_size) == 40);
static_assert(offsetof(qv_frame_header, data_pointer) == 72);

enum : int32_t {
    kQvFrameKey = 1,    // video key frame
    kQvFrameDelta = 2,  // video frame predicted from earlier ones
    kQvFrameAudio = 3,
};
enum : int32_t {
    kQvCodecH264 = 0,
    kQvCodecH265 = 1,
    kQvCodecMjpeg = 2,
};

struct qv_avi_writer;

// Opens a writer on the stream; nothing is written before the first video frame. 0, or -1 for
// a null argument or when memory runs out (*handle is then null).
int qv_avi_open_fp(std::FILE* out, qv_avi_writer** handle);
// Takes the next piece of the frame sequence: an 88-byte frame header, then that frame's data
// in one or more writes. -1 for a null handle, a header of another size where one is due, data
// beyond the frame, or a failed write to the stream (the writer then refuses everything).
int qv_avi_write_fp_ex(qv_avi_writer* handle, const void* bytes, int length);
// Completes the file (the headers alone when no video frame came, a frame cut short padded
// with zeros), flushes the stream (which stays open) and frees the writer. 0, or -1 for a null
// handle or a failed write.
int qv_avi_close_fp(qv_avi_writer* handle);
