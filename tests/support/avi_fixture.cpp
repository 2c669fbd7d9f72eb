/*
 * Builds small AVI files in memory for the video tests and writes them to scratch files. buildAvi
 * lays out a RIFF 'AVI ' file through Writer: first the hdrl list with the main header and one
 * strl list per stream, then the movi list with video and sound chunks interleaved frame by frame,
 * then the idx1 index holding each chunk's offset from the movi form type. Pictures are either raw
 * 24-bit BGR rows from framePixels or, for mpeg4 clips, FFmpeg MPEG-4 Visual packets made after
 * swscale converts those rows to YUV 4:2:0. Sound is a 440 Hz sine from soundSamples. A clip whose
 * pictures cannot be compressed throws instead of yielding a file that is short of frames.
 */
#include "avi_fixture.h"

#include "test_env.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace avitest {

namespace {

// Appends little-endian values to one byte buffer. Chunk sizes are patched in afterwards by
// begin/end pairs, which must nest the way the chunks themselves do.
class Writer {
public:
    std::vector<uint8_t> bytes;

    void u8(uint8_t v) { bytes.push_back(v); }
    // Low byte first, as RIFF fields are stored: u32(0x11223344) appends 44 33 22 11.
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    // Copies exactly four bytes, so code must point at four readable characters; "DIB " keeps its
    // trailing space.
    void fourcc(const char* code) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(code[i]));
    }
    void raw(const std::vector<uint8_t>& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }

    // Starts a chunk (or a LIST/RIFF with its form type); returns where its
    // size goes, for end().
    size_t begin(const char* id, const char* form = nullptr) {
        fourcc(id);
        const size_t at = bytes.size();
        // Placeholder size, overwritten by end() once the chunk's contents are known.
        u32(0);
        if (form) fourcc(form);
        return at;
    }
    void end(size_t sizeAt) {
        // The size counts every byte after the size field, form type included, padding excluded.
        // For example, a size field at 4 with the buffer now 14 long gives 14 - 4 - 4 = 6.
        const uint32_t size = uint32_t(bytes.size() - sizeAt - 4);
        for (int i = 0; i < 4; ++i) bytes[sizeAt + size_t(i)] = uint8_t(size >> (8 * i));
        if (size & 1) u8(0);  // chunks are padded to even length
    }
};

// One idx1 record, collected while the movi chunks are written; the index itself can only follow
// movi, because the offsets are known only then.
struct IndexEntry {
    char id[4];
    uint32_t offset;
    uint32_t size;
    bool key;
};

// Three bytes a pixel, rounded up to a multiple of four as DIB rows are: width 16 gives 48, width
// 5 gives 15 rounded to 16.
int pitchOf(int width) { return (width * 3 + 3) & ~3; }

// The colour function always sees y = 0 as the picture's top row. topDown only picks the stored
// row: bottom-up clips put y = 0 in the last row. Row padding stays zero.
std::vector<uint8_t> framePixels(const AviClip& clip, int frame) {
    const int pitch = pitchOf(clip.width);
    std::vector<uint8_t> data(size_t(pitch) * size_t(clip.height), 0);
    auto colour = clip.pixel ? clip.pixel : defaultPixel;
    for (int y = 0; y < clip.height; ++y) {
        const int row = clip.topDown ? y : clip.height - 1 - y;
        for (int x = 0; x < clip.width; ++x) {
            const Bgr c = colour(frame, x, y);
            uint8_t* p = &data[size_t(row) * size_t(pitch) + size_t(x) * 3];
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    return data;
}

// Mono 16-bit little-endian samples at amplitude 8000, computed from the absolute sample index, so
// chunks made separately join without a phase jump.
std::vector<uint8_t> soundSamples(const AviClip& clip, int64_t from, int64_t count) {
    std::vector<uint8_t> data;
    for (int64_t i = from; i < from + count; ++i) {
        const double t = double(i) / clip.soundRate;
        const auto v = int16_t(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * t));
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return data;
}

// One frame as it goes into the file.
struct Picture {
    std::vector<uint8_t> data;
    bool key = true;
};

// Deleters that let unique_ptr release the FFmpeg objects on every path, including the throws from
// cannotCompress.
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

// A compressed clip that cannot be made is refused here: one without its
// pictures would show only later, as frames that do not match.
[[noreturn]] void cannotCompress(const std::string& why) {
    throw std::runtime_error("avitest: the MPEG-4 Visual clip cannot be made: " + why);
}

std::unique_ptr<AVCodecContext, CodecContextFree> openMpeg4Encoder(const AviClip& clip) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!codec) cannotCompress("this FFmpeg has no MPEG-4 Visual encoder (\"mpeg4\")");
    std::unique_ptr<AVCodecContext, CodecContextFree> encoder(avcodec_alloc_context3(codec));
    if (!encoder) cannotCompress("no memory for the encoder");
    encoder->width = clip.width;
    encoder->height = clip.height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = AVRational{1, clip.fps};
    // A key frame every keyInterval frames; pictures() marks each packet key or not from the
    // encoder's own flag.
    encoder->gop_size = clip.keyInterval;
    encoder->max_b_frames = 0;  // one packet per frame, in order
    encoder->thread_count = 1;
    // The finest quantiser: flat colours come back as they went in.
    encoder->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    encoder->global_quality = FF_QP2LAMBDA;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0)
        cannotCompress("FFmpeg's MPEG-4 Visual encoder does not open");
    return encoder;
}

// The clip's pictures compressed, one a frame.
std::vector<Picture> mpeg4Pictures(const AviClip& clip) {
    // Converts each frame, sends it, and collects the packets it yields, then flushes the encoder
    // and requires exactly one picture per frame.
    auto encoder = openMpeg4Encoder(clip);
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    // Source and destination are the same size, so the scaler only converts colour; SWS_POINT
    // samples without blending neighbours.
    std::unique_ptr<SwsContext, ScalerFree> scaler(sws_getContext(clip.width, clip.height, AV_PIX_FMT_BGR24,
                                                                  clip.width, clip.height, AV_PIX_FMT_YUV420P,
                                                                  SWS_POINT, nullptr, nullptr, nullptr));
    if (!frame || !packet) cannotCompress("no memory for a frame");
    if (!scaler) cannotCompress("no scaler from 24-bit RGB to YUV 4:2:0");
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = clip.width;
    frame->height = clip.height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) cannotCompress("no memory for a frame");

    std::vector<Picture> pictures;
    // Drains every packet the encoder has ready; with no B-frames, each one belongs to the next
    // frame in order.
    auto collect = [&] {
        while (avcodec_receive_packet(encoder.get(), packet.get()) >= 0) {
            pictures.push_back({std::vector<uint8_t>(packet->data, packet->data + packet->size),
                                (packet->flags & AV_PKT_FLAG_KEY) != 0});
            av_packet_unref(packet.get());
        }
    };
    AviClip rows = clip;
    rows.topDown = true;  // the scaler reads the picture's top row first
    // The stride includes the row padding that framePixels writes.
    const int stride[1] = {pitchOf(clip.width)};
    for (int f = 0; f < clip.frames; ++f) {
        const std::vector<uint8_t> pixels = framePixels(rows, f);
        const uint8_t* source[1] = {pixels.data()};
        // The encoder may still hold a reference to the last frame's buffers; this gives buffers
        // that are safe to overwrite.
        if (av_frame_make_writable(frame.get()) < 0) cannotCompress("no memory for a frame");
        sws_scale(scaler.get(), source, stride, 0, clip.height, frame->data, frame->linesize);
        // pts counts frames in time_base 1/fps.
        frame->pts = f;
        if (avcodec_send_frame(encoder.get(), frame.get()) < 0)
            cannotCompress("the encoder refused frame " + std::to_string(f));
        collect();
    }
    // A null frame starts the flush; collect then takes the packets that are still held back.
    avcodec_send_frame(encoder.get(), nullptr);
    collect();
    // The movi loop pairs picture f with frame f, so any other count would misplace pictures.
    if (pictures.size() != size_t(clip.frames))
        cannotCompress("the encoder gave " + std::to_string(pictures.size()) + " pictures for " +
                       std::to_string(clip.frames) + " frames");
    return pictures;
}

std::vector<Picture> pictures(const AviClip& clip) {
    // No video gives no pictures; buildAvi then writes sound chunks only.
    if (!clip.withVideo) return {};
    if (clip.mpeg4) return mpeg4Pictures(clip);
    std::vector<Picture> raw;
    // Every uncompressed frame is a key frame.
    for (int f = 0; f < clip.frames; ++f) raw.push_back({framePixels(clip, f), true});
    return raw;
}

// The video's four-character code in its stream header and format; empty
// for uncompressed pictures ("DIB " and BI_RGB).
std::string videoCode(const AviClip& clip) {
    // Rejecting other lengths keeps Writer::fourcc from reading past the string.
    if (!clip.fourcc.empty() && clip.fourcc.size() != 4)
        throw std::invalid_argument("avitest: a four-character code has four characters, not \"" +
                                    clip.fourcc + "\"");
    if (!clip.fourcc.empty()) return clip.fourcc;
    return clip.mpeg4 ? "FMP4" : "";
}

void streamHeader(Writer& w, const char* type, const char* handler, uint32_t scale, uint32_t rate,
                  uint32_t length, uint32_t bufferSize, uint32_t sampleSize, int width, int height) {
    const size_t strh = w.begin("strh");
    w.fourcc(type);
    // A null handler writes zero in place of a code.
    if (handler)
        w.fourcc(handler);
    else
        w.u32(0);
    w.u32(0);  // flags
    w.u16(0);  // priority
    w.u16(0);  // language
    w.u32(0);  // initial frames
    w.u32(scale);
    w.u32(rate);
    w.u32(0);  // start
    w.u32(length);
    w.u32(bufferSize);
    w.u32(0xFFFFFFFFu);  // quality
    w.u32(sampleSize);
    // The frame rectangle: left and top 0, right and bottom the width and height, truncated to 16
    // bits.
    w.u16(0);
    w.u16(0);
    w.u16(uint16_t(width));
    w.u16(uint16_t(height));
    w.end(strh);
}

}  // namespace

Bgr defaultPixel(int frame, int x, int y) {
    // uint8_t(frame) wraps after 255: frame 300 gives blue 44.
    if (x == 0 && y == 0) return Bgr{uint8_t(frame), 0, 0};
    if (x == 2 && y == 1) return Bgr{10, 20, 30};
    return Bgr{uint8_t(100 + x), uint8_t(100 + y), 200};
}

std::vector<uint8_t> buildAvi(const AviClip& clip) {
    const int pitch = pitchOf(clip.width);
    // The raw frame size, used in the headers as a buffer hint even for MPEG-4 clips.
    const uint32_t frameBytes = uint32_t(pitch * clip.height);
    const double seconds = clip.soundSeconds >= 0 ? clip.soundSeconds : double(clip.frames) / clip.fps;
    // For example, 5 frames at 25 fps is 0.2 s, which at 22050 Hz gives 4410 samples.
    const int64_t soundTotal = clip.withSound ? int64_t(seconds * clip.soundRate) : 0;
    // Video is stream 1 only when sound exists and comes first; without video, sound is stream 0.
    const int videoStream = clip.withSound && clip.soundFirst ? 1 : 0;
    const int soundStream = clip.withVideo ? 1 - videoStream : 0;
    const std::string code = videoCode(clip);
    char videoId[5], soundId[5];
    // Gives "00db" for raw pictures, "00dc" for compressed ones, and "01wb" for sound after video.
    std::snprintf(videoId, sizeof videoId, clip.mpeg4 ? "%02ddc" : "%02ddb", videoStream);
    std::snprintf(soundId, sizeof soundId, "%02dwb", soundStream);

    Writer w;
    const size_t riff = w.begin("RIFF", "AVI ");
    const size_t hdrl = w.begin("LIST", "hdrl");
    const size_t avih = w.begin("avih");
    // Microseconds per frame: 25 fps gives 40000.
    w.u32(uint32_t(1000000 / clip.fps));
    // Maximum bytes per second, estimated from raw frames.
    w.u32(frameBytes * uint32_t(clip.fps));
    w.u32(0);
    w.u32(0x10);  // has an index
    w.u32(uint32_t(clip.frames));
    w.u32(0);
    // Stream count: 0, 1 or 2.
    w.u32(uint32_t(clip.withVideo) + uint32_t(clip.withSound));
    w.u32(frameBytes);
    w.u32(uint32_t(clip.width));
    w.u32(uint32_t(clip.height));
    for (int i = 0; i < 4; ++i) w.u32(0);
    w.end(avih);

    auto videoList = [&] {
        const size_t strl = w.begin("LIST", "strl");
        streamHeader(w, "vids", code.empty() ? "DIB " : code.c_str(), 1, uint32_t(clip.fps),
                     uint32_t(clip.frames), frameBytes, 0, clip.width, clip.height);
        const size_t strf = w.begin("strf");
        // BITMAPINFOHEADER: size 40, width, height (negative when the rows are top-down), one
        // plane and 24 bits per pixel.
        w.u32(40);
        w.u32(uint32_t(clip.width));
        w.u32(uint32_t(clip.topDown ? -clip.height : clip.height));
        w.u16(1);
        w.u16(24);
        if (!code.empty())
            w.fourcc(code.c_str());
        else
            w.u32(0);  // BI_RGB
        w.u32(frameBytes);
        w.u32(0);
        w.u32(0);
        w.u32(0);
        w.u32(0);
        w.end(strf);
        w.end(strl);
    };
    auto soundList = [&] {
        const size_t strl = w.begin("LIST", "strl");
        // Scale 2 with rate soundRate * 2 gives soundRate samples a second; the length is in
        // samples, each 2 bytes.
        streamHeader(w, "auds", nullptr, 2, uint32_t(clip.soundRate * 2), uint32_t(soundTotal),
                     uint32_t(clip.soundRate), 2, 0, 0);
        const size_t strf = w.begin("strf");
        // WAVEFORMATEX: one channel, soundRate samples a second, soundRate * 2 bytes a second,
        // block align 2, 16 bits per sample, and no extra bytes.
        w.u16(1);  // PCM
        w.u16(1);
        w.u32(uint32_t(clip.soundRate));
        w.u32(uint32_t(clip.soundRate * 2));
        w.u16(2);
        w.u16(16);
        w.u16(0);
        w.end(strf);
        w.end(strl);
    };
    // The strl lists go in stream-number order, matching the chunk ids chosen above.
    if (clip.withSound && clip.soundFirst) soundList();
    if (clip.withVideo) videoList();
    if (clip.withSound && !clip.soundFirst) soundList();
    w.end(hdrl);

    std::vector<IndexEntry> index;
    const size_t movi = w.begin("LIST", "movi");
    const size_t moviStart = movi + 4;  // offsets count from the 'movi' form type
    auto chunk = [&](const char* id, const std::vector<uint8_t>& data, bool key) {
        IndexEntry entry{};
        std::memcpy(entry.id, id, 4);
        entry.key = key;
        // The offset of the chunk's id from the movi form type, so the first chunk gets 4.
        entry.offset = uint32_t(w.bytes.size() - moviStart);
        entry.size = uint32_t(data.size());
        index.push_back(entry);
        const size_t at = w.begin(id);
        w.raw(data);
        w.end(at);
    };
    const std::vector<Picture> video = pictures(clip);
    int64_t soundDone = 0;
    // Each frame's video chunk is followed by the sound up to that frame's end: at 22050 Hz and 25
    // fps, frame 0 ends at sample 882. The last frame takes everything left up to soundTotal, so
    // longer sound ends up in one final chunk. min stops shorter sound, and no chunk is written
    // once it is done. With zero frames, no chunks are written at all.
    for (int f = 0; f < clip.frames; ++f) {
        if (size_t(f) < video.size()) chunk(videoId, video[size_t(f)].data, video[size_t(f)].key);
        const int64_t soundUntil =
            f + 1 == clip.frames ? soundTotal : std::min(soundTotal, int64_t(f + 1) * clip.soundRate / clip.fps);
        if (soundUntil > soundDone) {
            // Sound chunks are all flagged as key in the index.
            chunk(soundId, soundSamples(clip, soundDone, soundUntil - soundDone), true);
            soundDone = soundUntil;
        }
    }
    w.end(movi);

    const size_t idx1 = w.begin("idx1");
    for (const IndexEntry& entry : index) {
        w.bytes.insert(w.bytes.end(), entry.id, entry.id + 4);
        w.u32(entry.key ? 0x10 : 0);  // key frame
        w.u32(entry.offset);
        w.u32(entry.size);
    }
    w.end(idx1);
    w.end(riff);
    return w.bytes;
}

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testenv::outputPath(name);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        // An empty vector gives an empty file.
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

std::string writeAvi(const std::string& name, const AviClip& clip) {
    return writeFile(name, buildAvi(clip));
}

}  // namespace avitest
