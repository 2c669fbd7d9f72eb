// The video decoder over libavcodec and libswscale. It offers 32-bit and
// then 24-bit RGB, uncompressed, rows bottom-up and padded to 4 bytes, at
// the stream's own frame size; frames of another size (a damaged stream)
// are scaled to it, so a sample always holds exactly one whole frame.
#include "dshow_decoder_open.h"
#include "dshow_filters.h"
#include "dshow_media_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

namespace {

const CLSID CLSID_VideoDecoder = {0x6d3a0400, 0x41b2, 0x4c07, {0x8e, 0x5a, 0x2f, 0x91, 0x0c, 0x7d, 0x04, 0x00}};
// Largest width or height pictureSizeRefusal lets through.
constexpr int kMaxSide = 8192;
// In 100-nanosecond units; used whenever the format's frameDuration is 0 or less.
constexpr REFERENCE_TIME kDefaultFrameTime = 400000;  // 25 frames a second

// Test seams set by setVideoDecoderOutputs and setVideoDecoderSampleShortfall, read on the graph's
// thread and the streaming thread alike, hence atomic.
std::atomic<bool> g_offerRgb32{true};
std::atomic<bool> g_offerRgb24{true};
std::atomic<LONG> g_sampleShortfall{0};

// Bytes per row rounded up to a multiple of 4: a width of 101 at 24 bits is 303 bytes, padded to
// 304; at 32 bits it is 404, already aligned.
LONG rowPitch(int width, int bitCount) { return LONG((width * (bitCount / 8) + 3) & ~3); }

// Why a picture of this size is not decoded, as the file's not-loaded line
// names it; empty when it can be.
std::string pictureSizeRefusal(int width, int height) {
    // For 0x480 the text reads "its picture has no size (0x480)"; for 9000x100, "its picture is
    // too large (9000x100; at most 8192 a side)".
    const std::string size = "(" + std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0) return "its picture has no size " + size + ")";
    if (width > kMaxSide || height > kMaxSide)
        return "its picture is too large " + size + "; at most " + std::to_string(kMaxSide) + " a side)";
    return "";
}

// Wraps FFmpeg's refusal for the not-loaded line, leaving out the parentheses when FFmpeg said
// nothing.
std::string decoderRefusal(const std::string& reason) {
    return "its video cannot be decoded" + (reason.empty() ? "" : " (" + reason + ")");
}

class VideoDecoder;

// Takes packet-stream samples from the splitter and passes each call on to the decoder filter.
class DecoderInputPin final : public CBaseInputPin {
public:
    DecoderInputPin(VideoDecoder* decoder, CCritSec* lock);
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT BreakConnect() override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    VideoDecoder* m_decoder;
};

// Offers and accepts only uncompressed RGB at the decoder's current size.
class DecoderOutputPin final : public CBaseOutputPin {
public:
    DecoderOutputPin(VideoDecoder* decoder, CCritSec* lock);
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;

private:
    VideoDecoder* m_decoder;
};

// Both pins share the filter's CCritSec, while the codec, frame and scaler sit under
// m_streamMutex, which Stop, CloseCodec, Flush, Decode and Drain each take.
class VideoDecoder final : public CBaseFilter {
public:
    // The pins are built in the constructor body, after m_lock exists, and live as long as the
    // filter.
    VideoDecoder() : CBaseFilter("Video decoder", nullptr, &m_lock, CLSID_VideoDecoder) {
        m_input = std::make_unique<DecoderInputPin>(this, &m_lock);
        m_output = std::make_unique<DecoderOutputPin>(this, &m_lock);
    }
    ~VideoDecoder() override { CloseCodec(); }

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int index) override {
        // Pin 0 is the input and pin 1 the output; EndOfStream and NewSegment rely on index 1 to
        // find the output.
        return index == 0 ? static_cast<CBasePin*>(m_input.get())
                          : index == 1 ? static_cast<CBasePin*>(m_output.get()) : nullptr;
    }
    // Decode refuses samples until this flag is set.
    HRESULT Run(REFERENCE_TIME start) override {
        CBaseFilter::Run(start);
        m_streaming = true;
        return S_OK;
    }
    HRESULT Pause() override { return Stop(); }
    // Clearing the flag first makes any later Decode return VFW_E_WRONG_STATE; taking and
    // releasing the stream mutex then waits for a Decode already holding it before the base filter
    // stops.
    HRESULT Stop() override {
        m_streaming = false;
        { std::lock_guard<std::mutex> streaming(m_streamMutex); }  // waits out a frame in flight
        return CBaseFilter::Stop();
    }

    HRESULT OpenCodec(const PacketStreamFormat& format);
    void CloseCodec();
    bool Open() const { return m_codec != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    REFERENCE_TIME FrameTime() const { return m_frameTime; }

    // Streaming thread.
    HRESULT Decode(IMediaSample* sample);
    HRESULT Drain();
    void Flush();

private:
    void DeliverFrames();
    void DeliverFrame(const AVFrame* frame);

    CCritSec m_lock;
    std::unique_ptr<DecoderInputPin> m_input;
    std::unique_ptr<DecoderOutputPin> m_output;
    // Checked by Decode both before and after decoding, so a stop during delivery is reported to
    // the sender.
    std::atomic<bool> m_streaming{false};
    std::mutex m_streamMutex;  // the codec and scaler, used by one stream at a time
    AVCodecContext* m_codec = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    int m_width = 0, m_height = 0;
    REFERENCE_TIME m_frameTime = kDefaultFrameTime;
    // Start time given to a frame without a timestamp: the previous frame's stop, reset to 0 by
    // Flush.
    REFERENCE_TIME m_nextStart = 0;
};

// ---------------------------------------------------------------- codec
HRESULT VideoDecoder::OpenCodec(const PacketStreamFormat& format) {
    // Any earlier codec is closed first, so opening on a new type starts clean, and the log
    // routing is in place before FFmpeg can say anything.
    CloseCodec();
    routeLibraryLog();
    const AVCodecParameters* parameters = format.codec;
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO) return VFW_E_TYPE_NOT_ACCEPTED;
    // A damaged header's size (none, or one whose frames would take
    // gigabytes) is refused before FFmpeg is asked; the file is named with
    // the reason all the same.
    const std::string badSize = pictureSizeRefusal(parameters->width, parameters->height);
    if (!badSize.empty()) {
        if (format.log) format.log->videoRefused(badSize);
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    // A codec id with no decoder is refused without noting a reason in the log.
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return VFW_E_TYPE_NOT_ACCEPTED;
    m_codec = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    // A failed allocation or parameter copy frees whatever was made.
    if (!m_codec || !m_frame || avcodec_parameters_to_context(m_codec, parameters) < 0) {
        CloseCodec();
        return E_OUTOFMEMORY;
    }
    // Packet times are sent in reference-time units of 100 ns, so sample times pass to the codec
    // unconverted.
    m_codec->pkt_timebase = AVRational{1, 10000000};
    m_codec->thread_count = 1;  // the streaming thread is the only thread
    std::string refusal;
    // openDecoder fills refusal with FFmpeg's first held-back line; the file's log keeps only the
    // first video refusal it is given.
    if (!openDecoder(m_codec, codec, format.log, refusal)) {
        if (format.log) format.log->videoRefused(decoderRefusal(refusal));
        CloseCodec();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Recorded only once the codec has opened; this size is the fixed output size every frame is
    // scaled to.
    m_width = parameters->width;
    m_height = parameters->height;
    m_frameTime = format.frameDuration > 0 ? format.frameDuration : kDefaultFrameTime;
    return S_OK;
}

// Waits out any decode in progress before freeing; the FFmpeg free functions accept null and clear
// the pointers, so closing twice does nothing more.
void VideoDecoder::CloseCodec() {
    std::lock_guard<std::mutex> streaming(m_streamMutex);
    avcodec_free_context(&m_codec);
    av_frame_free(&m_frame);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    m_width = m_height = 0;
}

// Drops the frames the codec holds, at a new segment, and restarts fallback timing at 0.
void VideoDecoder::Flush() {
    std::lock_guard<std::mutex> streaming(m_streamMutex);
    if (m_codec) avcodec_flush_buffers(m_codec);
    m_nextStart = 0;
}

// Copies the sample's bytes into a packet made by av_new_packet and sends it; a sample with no
// pointer or no data is accepted and dropped.
HRESULT VideoDecoder::Decode(IMediaSample* sample) {
    std::lock_guard<std::mutex> streaming(m_streamMutex);
    if (!m_streaming) return VFW_E_WRONG_STATE;
    if (!m_codec) return VFW_E_NOT_CONNECTED;
    BYTE* data = nullptr;
    const LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || length <= 0) return S_OK;
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, length) < 0) {
        av_packet_free(&packet);
        return E_OUTOFMEMORY;
    }
    std::copy(data, data + length, packet->data);
    REFERENCE_TIME start = 0, stop = 0;
    // Only S_OK from GetTime counts as a start time; any other result sends AV_NOPTS_VALUE.
    packet->pts = sample->GetTime(&start, &stop) == S_OK ? start : AV_NOPTS_VALUE;
    // A packet the codec refuses (damaged data) is skipped; the stream goes on.
    if (avcodec_send_packet(m_codec, packet) >= 0) DeliverFrames();
    av_packet_free(&packet);
    // A Stop that came during delivery is seen here and reported to the sender.
    return m_streaming ? S_OK : VFW_E_WRONG_STATE;
}

// A null packet puts the codec into draining, so the frames it still holds come out before end of
// stream is passed on; it takes no new packets until Flush resets it.
HRESULT VideoDecoder::Drain() {
    std::lock_guard<std::mutex> streaming(m_streamMutex);
    if (m_codec && avcodec_send_packet(m_codec, nullptr) >= 0) DeliverFrames();
    return S_OK;
}

void VideoDecoder::DeliverFrames() {
    // Takes every frame the codec has ready; any negative result, including the one asking for
    // more input, ends the loop.
    while (avcodec_receive_frame(m_codec, m_frame) >= 0) {
        DeliverFrame(m_frame);
        av_frame_unref(m_frame);
    }
}

void VideoDecoder::DeliverFrame(const AVFrame* frame) {
    // Frames without a size, or with nothing connected downstream, are dropped.
    if (frame->width <= 0 || frame->height <= 0 || !m_output->IsConnected()) return;
    // The connected subtype decides the layout: RGB32 is written as BGR0, four bytes with an
    // unused fourth, anything else as BGR24.
    const bool rgb32 = *m_output->CurrentMediaType().Subtype() == MEDIASUBTYPE_RGB32;
    const LONG pitch = rowPitch(m_width, rgb32 ? 32 : 24);
    // The cached scaler is rebuilt only when the source size or pixel format changes, and always
    // targets the stream's own size with nearest-point sampling.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format),
                                    m_width, m_height, rgb32 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_BGR24,
                                    SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_scaler) return;
    // For 320x240 RGB24, pitch is 960 and the sample holds 230400 bytes.
    const LONG size = pitch * m_height;
    CMediaSample* sample = CMediaSample::Create(size);
    BYTE* bits = nullptr;
    sample->GetPointer(&bits);
    // Bottom-up: the image's top row is the buffer's last.
    uint8_t* planes[4] = {bits + size_t(pitch) * size_t(m_height - 1), nullptr, nullptr, nullptr};
    // With a negative stride each following row is written one pitch earlier, working up from the
    // buffer's last row.
    int strides[4] = {-int(pitch), 0, 0, 0};
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // A frame without a usable timestamp starts where the previous one stopped; each frame lasts
    // m_frameTime, 400000 units at the default rate.
    REFERENCE_TIME start = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp
                                                                          : m_nextStart;
    REFERENCE_TIME stop = start + m_frameTime;
    m_nextStart = stop;
    sample->SetTime(&start, &stop);
    // The test seam shortens the sample's reported length: 100 bytes short of 230400 gives 229300,
    // and a shortfall of the whole size or more gives 0.
    const LONG shortfall = g_sampleShortfall;
    if (shortfall > 0) sample->SetActualDataLength(shortfall < size ? size - shortfall : 0);
    // Frames before the start position (after a seek) are decoded but not shown.
    if (stop > 0) m_output->Deliver(sample);
    sample->Release();
}

// ---------------------------------------------------------------- pins
DecoderInputPin::DecoderInputPin(VideoDecoder* decoder, CCritSec* lock)
    : CBaseInputPin("Video decoder input", decoder, lock, nullptr, u"Input"), m_decoder(decoder) {}

DecoderOutputPin::DecoderOutputPin(VideoDecoder* decoder, CCritSec* lock)
    : CBaseOutputPin("Video decoder output", decoder, lock, nullptr, u"Output"), m_decoder(decoder) {}

// Accepts only a video type whose format block packetStreamFormat can read.
HRESULT DecoderInputPin::CheckMediaType(const CMediaType* type) {
    const PacketStreamFormat* format = packetStreamFormat(*type);
    return *type->Type() == MEDIATYPE_Video && format ? S_OK : S_FALSE;
}

// The codec opens as the type is set, so a stream FFmpeg cannot decode fails the connection itself
// and connectOnward can try another pin.
HRESULT DecoderInputPin::SetMediaType(const CMediaType* type) {
    const HRESULT hr = m_decoder->OpenCodec(*packetStreamFormat(*type));
    return FAILED(hr) ? hr : CBasePin::SetMediaType(type);
}

// Closes the codec when the input disconnects, which also leaves the output offering no types.
HRESULT DecoderInputPin::BreakConnect() {
    m_decoder->CloseCodec();
    return S_OK;
}

HRESULT DecoderInputPin::Receive(IMediaSample* sample) {
    return sample ? m_decoder->Decode(sample) : E_POINTER;
}

// The remaining frames go out before end of stream goes downstream.
HRESULT DecoderInputPin::EndOfStream() {
    m_decoder->Drain();
    auto* output = static_cast<CBaseOutputPin*>(m_decoder->GetPin(1));
    return output->DeliverEndOfStream();
}

// Flushes after recording the segment and before passing it on, so frames left from before a seek
// never follow the new segment downstream.
HRESULT DecoderInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    CBasePin::NewSegment(start, stop, rate);
    m_decoder->Flush();
    auto* output = static_cast<CBaseOutputPin*>(m_decoder->GetPin(1));
    return output->DeliverNewSegment(start, stop, rate);
}

// Offers RGB32 then RGB24 by position, skipping any a test turned off: with only RGB24 enabled,
// position 0 is RGB24 and position 1 is past the end. Nothing is offered before the codec opens,
// because the size is not known yet.
HRESULT DecoderOutputPin::GetMediaType(int position, CMediaType* type) {
    if (!m_decoder->Open()) return S_FALSE;
    int bitCounts[2];
    int offered = 0;
    if (g_offerRgb32) bitCounts[offered++] = 32;
    if (g_offerRgb24) bitCounts[offered++] = 24;
    if (position < 0 || position >= offered) return S_FALSE;
    const int bitCount = bitCounts[position];
    const LONG pitch = rowPitch(m_decoder->Width(), bitCount);
    type->SetType(&MEDIATYPE_Video);
    type->SetSubtype(bitCount == 32 ? &MEDIASUBTYPE_RGB32 : &MEDIASUBTYPE_RGB24);
    type->SetFormatType(&FORMAT_VideoInfo);
    // One whole padded frame, the same size DeliverFrame allocates for each sample.
    type->SetSampleSize(ULONG(pitch * m_decoder->Height()));
    type->bTemporalCompression = FALSE;
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!info) return E_OUTOFMEMORY;
    info->AvgTimePerFrame = m_decoder->FrameTime();
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = m_decoder->Width();
    info->bmiHeader.biHeight = m_decoder->Height();  // bottom-up
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(bitCount);
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = DWORD(pitch * m_decoder->Height());
    return S_OK;
}

// Takes either RGB subtype only at exactly the decoder's width and height; since that height is
// positive, a top-down type is refused.
HRESULT DecoderOutputPin::CheckMediaType(const CMediaType* type) {
    if (!m_decoder->Open() || *type->Type() != MEDIATYPE_Video ||
        *type->FormatType() != FORMAT_VideoInfo || !type->Format() ||
        type->FormatLength() < sizeof(VIDEOINFOHEADER))
        return S_FALSE;
    if (*type->Subtype() != MEDIASUBTYPE_RGB24 && *type->Subtype() != MEDIASUBTYPE_RGB32) return S_FALSE;
    auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->Format());
    return info->bmiHeader.biWidth == m_decoder->Width() && info->bmiHeader.biHeight == m_decoder->Height()
               ? S_OK
               : S_FALSE;
}

}  // namespace

// A new instance on each call, so each insertion try gets its own filter.
CBaseFilter* CreateVideoDecoder() { return new VideoDecoder; }

// Changes what GetMediaType offers from its next call; an output already connected keeps its type.
void setVideoDecoderOutputs(bool offerRgb32, bool offerRgb24) {
    g_offerRgb32 = offerRgb32;
    g_offerRgb24 = offerRgb24;
}

// Zero or less turns the seam off.
void setVideoDecoderSampleShortfall(LONG bytes) { g_sampleShortfall = bytes; }

}  // namespace platform
