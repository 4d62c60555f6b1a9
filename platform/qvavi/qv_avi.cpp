#include "platform/qvavi/qv_avi.h"

#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;  // sizes a pipe cannot go back to fill in
constexpr uint32_t kSuggestedBuffer = 1u << 20;
constexpr uint32_t kAvifIsInterleaved = 0x100;
constexpr uint32_t kAvifTrustChunkType = 0x800;
constexpr int32_t kDefaultFrameRate = 25;
constexpr uint32_t kMainHeaderSize = 56;
constexpr uint32_t kStreamHeaderSize = 56;
constexpr uint32_t kBitmapInfoSize = 40;
// "strl" + strh chunk + strf chunk; "hdrl" + avih chunk + the strl list.
constexpr uint32_t kStreamListSize = 4 + (8 + kStreamHeaderSize) + (8 + kBitmapInfoSize);
constexpr uint32_t kHeaderListSize = 4 + (8 + kMainHeaderSize) + (8 + kStreamListSize);

// Little-endian bytes of the headers, built before they are written in one go.
class Bytes {
  public:
    void fourcc(const char (&code)[5]) {
        for (int i = 0; i < 4; ++i) data_.push_back(uint8_t(code[i]));
    }
    void u32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) data_.push_back(uint8_t(value >> shift));
    }
    void u16(uint16_t value) {
        data_.push_back(uint8_t(value));
        data_.push_back(uint8_t(value >> 8));
    }
    const std::vector<uint8_t>& data() const { return data_; }

  private:
    std::vector<uint8_t> data_;
};

struct VideoFormat {
    char fourcc[5];
    int32_t codec;
    uint32_t width;
    uint32_t height;
    uint32_t frame_rate;
};

bool is_video(const qv_frame_header& header) {
    return header.frame_type == kQvFrameKey || header.frame_type == kQvFrameDelta;
}

// The format of the stream as the first video frame gives it; false for a codec AVI cannot
// name here.
bool format_of(const qv_frame_header& header, VideoFormat* format) {
    static constexpr struct {
        int32_t codec;
        char fourcc[5];
    } kCodecs[] = {{kQvCodecH264, "H264"}, {kQvCodecH265, "HEVC"}, {kQvCodecMjpeg, "MJPG"}};
    for (const auto& known : kCodecs) {
        if (known.codec != header.codec)
            continue;
        std::memcpy(format->fourcc, known.fourcc, sizeof format->fourcc);
        format->codec = header.codec;
        format->width = header.width > 0 ? uint32_t(header.width) : 0;
        format->height = header.height > 0 ? uint32_t(header.height) : 0;
        format->frame_rate =
            uint32_t(header.frame_rate > 0 ? header.frame_rate : kDefaultFrameRate);
        return true;
    }
    return false;
}

// RIFF header, "hdrl" list with one video stream, and the start of the "movi" list.
std::vector<uint8_t> file_headers(const VideoFormat& format) {
    Bytes out;
    out.fourcc("RIFF");
    out.u32(kUnknownSize);
    out.fourcc("AVI ");
    out.fourcc("LIST");
    out.u32(kHeaderListSize);
    out.fourcc("hdrl");

    out.fourcc("avih");
    out.u32(kMainHeaderSize);
    out.u32(1000000u / format.frame_rate);  // microseconds per frame
    out.u32(0);                             // max bytes per second
    out.u32(0);                             // padding granularity
    out.u32(kAvifIsInterleaved | kAvifTrustChunkType);
    out.u32(0);  // total frames: unknown
    out.u32(0);  // initial frames
    out.u32(1);  // streams
    out.u32(kSuggestedBuffer);
    out.u32(format.width);
    out.u32(format.height);
    for (int i = 0; i < 4; ++i) out.u32(0);

    out.fourcc("LIST");
    out.u32(kStreamListSize);
    out.fourcc("strl");
    out.fourcc("strh");
    out.u32(kStreamHeaderSize);
    out.fourcc("vids");
    out.fourcc(format.fourcc);
    out.u32(0);  // flags
    out.u32(0);  // priority, language
    out.u32(0);  // initial frames
    out.u32(1);  // scale
    out.u32(format.frame_rate);
    out.u32(0);  // start
    out.u32(0);  // length: unknown
    out.u32(kSuggestedBuffer);
    out.u32(kUnknownSize);  // quality: default
    out.u32(0);             // sample size: varies
    out.u16(0);
    out.u16(0);
    out.u16(uint16_t(format.width));
    out.u16(uint16_t(format.height));

    out.fourcc("strf");
    out.u32(kBitmapInfoSize);
    out.u32(kBitmapInfoSize);
    out.u32(format.width);
    out.u32(format.height);
    out.u16(1);   // planes
    out.u16(24);  // bits per pixel
    out.fourcc(format.fourcc);
    out.u32(format.width * format.height * 3);
    for (int i = 0; i < 4; ++i) out.u32(0);

    out.fourcc("LIST");
    out.u32(kUnknownSize);
    out.fourcc("movi");
    return out.data();
}

}  // namespace

struct qv_avi_writer {
    std::FILE* out = nullptr;
    bool failed = false;
    bool headers_written = false;
    VideoFormat format{};
    // The frame whose data is due: its header was taken; `missing` bytes are still to come and
    // are written to the file when `keep` (a video frame of the stream's codec).
    bool in_frame = false;
    bool keep = false;
    uint32_t missing = 0;
    bool odd = false;  // the chunk needs a pad byte after its data

    bool put(const void* bytes, std::size_t size) {
        if (failed || (size > 0 && std::fwrite(bytes, 1, size, out) != size))
            failed = true;
        return !failed;
    }
    bool put_headers() {
        if (headers_written)
            return true;
        headers_written = true;
        std::vector<uint8_t> bytes = file_headers(format);
        return put(bytes.data(), bytes.size());
    }
    bool end_chunk() {
        static const uint8_t kPad = 0;
        in_frame = false;
        return !(keep && odd) || put(&kPad, 1);
    }
    // A frame cut short is completed with zeros, so the chunk sizes stay true.
    bool fill_missing() {
        static const std::array<uint8_t, 4096> kZeros{};
        while (keep && missing > 0) {
            uint32_t part = std::min<uint32_t>(missing, kZeros.size());
            if (!put(kZeros.data(), part))
                return false;
            missing -= part;
        }
        return end_chunk();
    }
    bool start_frame(const qv_frame_header& header) {
        if (in_frame && !fill_missing())
            return false;
        if (header.data_size <= 0)
            return true;  // nothing follows it
        if (is_video(header) && !headers_written && format_of(header, &format) && !put_headers())
            return false;
        in_frame = true;
        keep = headers_written && is_video(header) && header.codec == format.codec;
        missing = uint32_t(header.data_size);
        odd = (missing & 1u) != 0;
        if (!keep)
            return true;
        Bytes chunk;
        chunk.fourcc("00dc");
        chunk.u32(missing);
        return put(chunk.data().data(), chunk.data().size());
    }
    bool frame_data(const void* bytes, uint32_t size) {
        if (!in_frame || size > missing)
            return false;
        if (keep && !put(bytes, size))
            return false;
        missing -= size;
        return missing > 0 || end_chunk();
    }
};

int qv_avi_open_fp(std::FILE* out, qv_avi_writer** handle) {
    if (handle == nullptr)
        return -1;
    *handle = nullptr;
    if (out == nullptr)
        return -1;
    *handle = new (std::nothrow) qv_avi_writer;
    if (*handle == nullptr)
        return -1;
    (*handle)->out = out;
    return 0;
}

int qv_avi_write_fp_ex(qv_avi_writer* handle, const void* bytes, int length) {
    if (handle == nullptr || handle->failed || length < 0 || (length > 0 && bytes == nullptr))
        return -1;
    if (!handle->in_frame) {
        if (length != int(sizeof(qv_frame_header)))
            return -1;
        qv_frame_header header;
        std::memcpy(&header, bytes, sizeof header);
        return handle->start_frame(header) ? 0 : -1;
    }
    return handle->frame_data(bytes, uint32_t(length)) ? 0 : -1;
}

int qv_avi_close_fp(qv_avi_writer* handle) {
    if (handle == nullptr)
        return -1;
    if (!handle->headers_written) {
        // No video came: a file with an empty stream of the default format is still a file.
        qv_frame_header h264{};
        h264.codec = kQvCodecH264;
        format_of(h264, &handle->format);
        handle->put_headers();
    }
    if (handle->in_frame)
        handle->fill_missing();
    bool ok = !handle->failed && std::fflush(handle->out) == 0;
    delete handle;
    return ok ? 0 : -1;
}
