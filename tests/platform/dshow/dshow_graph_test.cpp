// The filter graph: building the chain from a file, events, running,
// stopping and repositioning.
#include "avi_fixture.h"
#include "audio_mixer.h"
#include "dshow_base.h"
#include "dshow_decoder_open.h"
#include "dshow_filters.h"
#include "dshow_graph.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const CLSID kRecorderClsid = {0x11d2a001, 0x2b3c, 0x4d5e, {0x8f, 0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6}};

// A renderer that remembers the frame number each picture carries in the
// blue of its top-left pixel (the sample's last row: frames are bottom-up).
class FrameRecorder : public CBaseRenderer {
public:
    FrameRecorder() : CBaseRenderer(kRecorderClsid, "Frame recorder", nullptr, nullptr) { AddRef(); }

    HRESULT CheckMediaType(const CMediaType* type) override {
        if (*type->FormatType() != FORMAT_VideoInfo || type->FormatLength() < sizeof(VIDEOINFOHEADER))
            return E_INVALIDARG;
        return *type->Type() == MEDIATYPE_Video && *type->Subtype() == MEDIASUBTYPE_RGB24 ? S_OK : E_FAIL;
    }
    HRESULT SetMediaType(const CMediaType* type) override {
        auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->Format());
        m_height = info->bmiHeader.biHeight;
        m_pitch = (info->bmiHeader.biWidth * 3 + 3) & ~3;
        return S_OK;
    }
    HRESULT DoRenderSample(IMediaSample* sample) override {
        BYTE* bits = nullptr;
        sample->GetPointer(&bits);
        if (sample->GetActualDataLength() < m_pitch * m_height) return E_FAIL;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(bits[(m_height - 1) * m_pitch]);
        return S_OK;
    }
    std::vector<int> frames() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }

private:
    LONG m_height = 0, m_pitch = 0;
    std::mutex m_mutex;
    std::vector<int> m_frames;
};

struct Graph {
    CComPtr<IGraphBuilder> builder;
    CComPtr<IMediaControl> control;
    CComPtr<IMediaEvent> events;
    CComPtr<IMediaPosition> position;
    FrameRecorder* recorder = new FrameRecorder;

    Graph() {
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&builder));
        EXPECT_TRUE(builder);
        builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        builder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        builder->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
        EXPECT_EQ(builder->AddFilter(recorder, u"RECORDER"), S_OK);
    }
    ~Graph() {
        control.Release();
        events.Release();
        position.Release();
        builder.Release();
        recorder->Release();
    }

    // Source, splitter, decoder and recorder, and the sound when asked.
    HRESULT build(const std::string& path, bool withSound) {
        const HRESULT hr = connectVideo(path);
        return FAILED(hr) || !withSound ? hr : renderSound();
    }
    HRESULT connectVideo(const std::string& path) { return connectSource(path, recorder); }
    // The file's source to `renderer`, already in the graph.
    HRESULT connectSource(const std::string& path, CBaseRenderer* renderer) {
        CComPtr<IBaseFilter> source;
        std::u16string wide(path.begin(), path.end());
        HRESULT hr = builder->AddSourceFilter(wide.c_str(), u"SOURCE", &source);
        if (FAILED(hr)) return hr;
        CComPtr<IPin> out, in;
        if (FAILED(hr = source->FindPin(u"Output", &out))) return hr;
        if (FAILED(hr = renderer->FindPin(u"In", &in))) return hr;
        return builder->Connect(out, in);
    }
    // The splitter's second stream, when there is one, to the sound renderer.
    HRESULT renderSound() {
        CComPtr<IBaseFilter> splitter;
        CComPtr<IPin> sound;
        if (FAILED(builder->FindFilterByName(u"AVI Splitter", &splitter)) ||
            FAILED(splitter->FindPin(u"Stream 01", &sound)))
            return S_OK;
        return builder->Render(sound);
    }

    bool has(const char16_t* name) {
        CComPtr<IBaseFilter> filter;
        return SUCCEEDED(builder->FindFilterByName(name, &filter));
    }

    // The next event within `seconds`, or 0.
    LONG nextEvent(double seconds) {
        LONG code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        if (FAILED(events->GetEvent(&code, &p1, &p2, LONG(seconds * 1000)))) return 0;
        events->FreeEventParams(code, p1, p2);
        return code;
    }
};

void waitForFrames(FrameRecorder* recorder, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (recorder->frames().size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

avitest::AviClip plainClip(int frames, bool withSound = true) {
    avitest::AviClip clip;
    clip.frames = frames;
    clip.withSound = withSound;
    return clip;
}

}  // namespace

TEST(DshowGraph, CreatedThroughComWithTheInterfacesItOffers) {
    CComPtr<IGraphBuilder> builder;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&builder)),
              S_OK);
    for (const IID* iid : {&IID_IUnknown, &IID_IFilterGraph, &IID_IMediaControl, &IID_IMediaEvent,
                           &IID_IMediaEventEx, &IID_IMediaPosition, &IID_IMediaEventSink}) {
        IUnknown* object = nullptr;
        EXPECT_EQ(builder->QueryInterface(*iid, reinterpret_cast<void**>(&object)), S_OK);
        if (object) object->Release();
    }
    void* object = nullptr;
    EXPECT_EQ(builder->QueryInterface(IID_IBaseFilter, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    const CLSID unknown = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, &object),
              REGDB_E_CLASSNOTREG);
}

TEST(DshowGraph, ConnectInsertsTheSplitterAndDecoderAndRenderAddsTheSound) {
    Graph graph;
    const std::string path = avitest::writeAvi("graph_clip.avi", plainClip(4));
    ASSERT_EQ(graph.build(path, true), S_OK);
    EXPECT_TRUE(graph.has(u"SOURCE"));
    EXPECT_TRUE(graph.has(u"AVI Splitter"));
    EXPECT_TRUE(graph.has(u"Video Decoder"));
    EXPECT_TRUE(graph.has(u"Audio Renderer"));

    CComPtr<IBaseFilter> splitter;
    ASSERT_EQ(graph.builder->FindFilterByName(u"AVI Splitter", &splitter), S_OK);
    CComPtr<IPin> video, sound, none;
    ASSERT_EQ(splitter->FindPin(u"Stream 00", &video), S_OK);
    ASSERT_EQ(splitter->FindPin(u"Stream 01", &sound), S_OK);
    EXPECT_EQ(splitter->FindPin(u"Stream 02", &none), VFW_E_NOT_FOUND);
    EXPECT_EQ(graph.builder->Render(video), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(graph.builder->Render(sound), VFW_E_ALREADY_CONNECTED);

    CComPtr<IBaseFilter> missing;
    EXPECT_EQ(graph.builder->FindFilterByName(u"Nothing", &missing), VFW_E_NOT_FOUND);
    EXPECT_EQ(missing.p, nullptr);
    CComPtr<IBaseFilter> noFile;
    EXPECT_TRUE(FAILED(graph.builder->AddSourceFilter(u"/no/such/file.avi", u"X", &noFile)));
    EXPECT_EQ(noFile.p, nullptr);
}

TEST(DshowGraph, AVideoPinWithNothingToPlayItCannotBeRendered) {
    Graph graph;
    const std::string path = avitest::writeAvi("graph_render_video.avi", plainClip(2, false));
    CComPtr<IBaseFilter> source;
    const std::u16string wide(path.begin(), path.end());
    ASSERT_EQ(graph.builder->AddSourceFilter(wide.c_str(), u"SOURCE", &source), S_OK);
    CComPtr<IPin> out;
    ASSERT_EQ(source->FindPin(u"Output", &out), S_OK);
    EXPECT_EQ(graph.builder->Render(out), VFW_E_CANNOT_RENDER);
    EXPECT_FALSE(graph.has(u"Audio Renderer"));
}

TEST(DshowGraph, TheEndIsReportedOnceEveryRendererHasFinished) {
    Graph graph;
    ASSERT_EQ(graph.build(avitest::writeAvi("graph_long.avi", plainClip(250)), true), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);
    CComPtr<IMediaEventSink> sink;
    ASSERT_EQ(graph.builder->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)), S_OK);

    EXPECT_EQ(graph.nextEvent(0), 0);
    sink->Notify(EC_COMPLETE, S_OK, 0);  // one of the two renderers
    EXPECT_EQ(graph.nextEvent(0), 0);
    sink->Notify(EC_USERABORT, 0, 0);  // other events pass straight on
    EXPECT_EQ(graph.nextEvent(0), EC_USERABORT);
    sink->Notify(EC_COMPLETE, S_OK, 0);
    EXPECT_EQ(graph.nextEvent(0), EC_COMPLETE);
    EXPECT_EQ(graph.nextEvent(0), 0);
    EXPECT_EQ(platform::unfreedEventParams(graph.events), 0);
    graph.control->Stop();
    EXPECT_EQ(platform::dshowThreadsAlive(), 0);
}

TEST(DshowGraph, AClipEndsWithItsLongerSoundTrack) {
    Graph graph;
    avitest::AviClip clip = plainClip(3);
    clip.soundSeconds = 0.6;
    ASSERT_EQ(graph.build(avitest::writeAvi("graph_long_sound.avi", clip), true), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);
    EXPECT_EQ(graph.nextEvent(10.0), EC_COMPLETE);
    REFTIME position = 0;
    graph.position->get_CurrentPosition(&position);
    EXPECT_GE(position, 0.5) << "ended with the pictures, not the sound";
    EXPECT_EQ(graph.recorder->frames(), (std::vector<int>{0, 1, 2}));
}

TEST(DshowGraph, RepositioningWhileRunningPlaysOnFromThere) {
    Graph graph;
    ASSERT_EQ(graph.build(avitest::writeAvi("graph_seek.avi", plainClip(50)), true), S_OK);
    REFTIME duration = 0;
    ASSERT_EQ(graph.position->get_Duration(&duration), S_OK);
    EXPECT_NEAR(duration, 2.0, 0.05);
    EXPECT_EQ(graph.position->put_CurrentPosition(-1.0), E_INVALIDARG);

    ASSERT_EQ(graph.control->Run(), S_OK);
    waitForFrames(graph.recorder, 2);
    ASSERT_EQ(graph.position->put_CurrentPosition(1.6), S_OK);
    REFTIME position = 0;
    graph.position->get_CurrentPosition(&position);
    EXPECT_GE(position, 1.6);
    EXPECT_EQ(graph.nextEvent(5.0), EC_COMPLETE);
    const std::vector<int> frames = graph.recorder->frames();
    ASSERT_GE(frames.size(), 12u);
    EXPECT_EQ(std::vector<int>(frames.end() - 10, frames.end()),
              (std::vector<int>{40, 41, 42, 43, 44, 45, 46, 47, 48, 49}));

    // Back to the start: the whole clip again.
    ASSERT_EQ(graph.position->put_CurrentPosition(0.0), S_OK);
    LONG code = 0;
    EXPECT_EQ(graph.events->WaitForCompletion(5000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(graph.recorder->frames().size(), frames.size() + 50);

    // Set while stopped, the position is where the next run starts.
    graph.control->Stop();
    ASSERT_EQ(graph.position->put_CurrentPosition(1.0), S_OK);
    graph.position->get_CurrentPosition(&position);
    EXPECT_DOUBLE_EQ(position, 1.0);
    const size_t before = graph.recorder->frames().size();
    ASSERT_EQ(graph.control->Run(), S_OK);
    waitForFrames(graph.recorder, before + 1);
    ASSERT_GT(graph.recorder->frames().size(), before);
    EXPECT_EQ(graph.recorder->frames()[before], 25);
}

TEST(DshowGraph, StopAndRunAgainAndReleaseWhileRunning) {
    {
        Graph graph;
        ASSERT_EQ(graph.build(avitest::writeAvi("graph_stop.avi", plainClip(100)), true), S_OK);
        OAFilterState state = -1;
        graph.control->GetState(0, &state);
        EXPECT_EQ(state, State_Stopped);
        EXPECT_EQ(graph.control->Stop(), S_OK);
        ASSERT_EQ(graph.control->Run(), S_OK);
        EXPECT_EQ(graph.control->Run(), S_OK);
        graph.control->GetState(0, &state);
        EXPECT_EQ(state, State_Running);
        waitForFrames(graph.recorder, 3);
        EXPECT_EQ(graph.control->Stop(), S_OK);
        EXPECT_EQ(platform::dshowThreadsAlive(), 0);
        const size_t shown = graph.recorder->frames().size();
        // Run continues where Stop left off rather than from the start.
        ASSERT_EQ(graph.control->Run(), S_OK);
        waitForFrames(graph.recorder, shown + 2);
        const std::vector<int> frames = graph.recorder->frames();
        ASSERT_GT(frames.size(), shown);
        EXPECT_GE(frames[shown], frames[shown - 1]);
    }
    // Released while running: the graph stops and joins its threads itself.
    EXPECT_EQ(platform::dshowThreadsAlive(), 0);
}

TEST(DshowGraph, TheSoundTrackPlaysThroughTheSharedMixer) {
    auto mixer = platform::AudioMixer::installManual(22050);
    Graph graph;
    avitest::AviClip clip = plainClip(10);
    ASSERT_EQ(graph.build(avitest::writeAvi("graph_mixer.avi", clip), true), S_OK);
    EXPECT_EQ(mixer->voiceCount(), 0u);
    ASSERT_EQ(graph.control->Run(), S_OK);
    EXPECT_EQ(mixer->voiceCount(), 1u);
    // The streaming thread queues the sound ahead of the mixer.
    float peak = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peak < 0.15f && std::chrono::steady_clock::now() < deadline) {
        for (float sample : mixer->render(441)) peak = std::max(peak, std::abs(sample));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(peak, 0.15f) << "the 440 Hz tone never reached the mix";
    graph.control->Stop();
    EXPECT_EQ(mixer->voiceCount(), 0u) << "the voice outlived the run";
}

TEST(DshowGraph, StopWakesASoundStreamWaitingForRoomInTheMixer) {
    // Nothing pulls from this mixer, so the sound queue fills and its
    // streaming thread waits for room that never comes.
    auto mixer = platform::AudioMixer::installManual(22050);
    Graph graph;
    ASSERT_EQ(graph.build(avitest::writeAvi("graph_full_queue.avi", plainClip(250)), true), S_OK);
    ASSERT_EQ(graph.control->Run(), S_OK);
    waitForFrames(graph.recorder, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(graph.control->Stop(), S_OK);
    EXPECT_EQ(platform::dshowThreadsAlive(), 0);
    EXPECT_EQ(mixer->voiceCount(), 0u);
}

// ---------------------------------------------------------------- what FFmpeg says
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The default clip cut off halfway through the pixels of its picture `frame`
// (16 x 12 pixels of 3 bytes: chunks of 576 bytes), index and all.
std::vector<uint8_t> cutInPicture(int frame) {
    std::vector<uint8_t> bytes = avitest::buildAvi(plainClip(5));
    const uint8_t header[8] = {'0', '0', 'd', 'b', 0x40, 0x02, 0, 0};
    auto at = bytes.begin();
    for (int seen = 0; seen <= frame; ++seen)
        at = std::search(seen == 0 ? at : at + 1, bytes.end(), std::begin(header), std::end(header));
    EXPECT_NE(at, bytes.end());
    bytes.erase(at + 8 + 288, bytes.end());
    return bytes;
}

// The compressed clip paints its whole picture in the frame number times
// this, in blue: MPEG-4 and the colour conversions each way bring a flat
// colour back to within a few steps of what went in, not to the same byte.
constexpr int kShadePerFrame = 20;

// Ten frames compressed with MPEG-4 Visual, key frames 0 and 5.
avitest::AviClip mpeg4Clip() {
    avitest::AviClip clip = plainClip(10);
    clip.mpeg4 = true;
    clip.keyInterval = 5;
    clip.pixel = [](int frame, int, int) { return avitest::Bgr{uint8_t(frame * kShadePerFrame), 128, 128}; };
    return clip;
}

// The compressed clip with the bytes of its first `count` pictures
// overwritten, their chunks' sizes kept: the key frame's headers are lost.
std::vector<uint8_t> mpeg4WithPicturesOverwritten(int count) {
    std::vector<uint8_t> bytes = avitest::buildAvi(mpeg4Clip());
    const uint8_t id[4] = {'0', '0', 'd', 'c'};
    auto at = bytes.begin();
    for (int seen = 0; seen < count; ++seen) {
        at = std::search(at, bytes.end(), std::begin(id), std::end(id));
        EXPECT_NE(at, bytes.end());
        if (at == bytes.end()) break;
        const size_t size = size_t(at[4]) | size_t(at[5]) << 8 | size_t(at[6]) << 16 | size_t(at[7]) << 24;
        at = std::fill_n(at + 8, size, uint8_t(0x5A));
    }
    return bytes;
}

// The default clip, its pictures marked with a code no decoder knows.
avitest::AviClip unknownCodecClip() {
    avitest::AviClip clip = plainClip(5);
    clip.fourcc = "QZ7X";
    return clip;
}

avitest::AviClip soundAlone() {
    avitest::AviClip clip = plainClip(5);
    clip.withVideo = false;
    return clip;
}

// The default clip with one 16-bit field of a stream's `chunk` ("strh", its
// header, or "strf", its format; `stream` 0 the video, 1 the sound) set to
// `value`, `offset` bytes into the chunk's data.
std::vector<uint8_t> withField(const char* chunk, int stream, size_t offset, uint16_t value) {
    std::vector<uint8_t> bytes = avitest::buildAvi(plainClip(5));
    auto at = bytes.begin();
    for (int seen = 0; seen <= stream; ++seen)
        at = std::search(seen == 0 ? at : at + 1, bytes.end(), chunk, chunk + 4);
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end()) return bytes;
    at[8 + std::ptrdiff_t(offset)] = uint8_t(value);
    at[9 + std::ptrdiff_t(offset)] = uint8_t(value >> 8);
    return bytes;
}

// Builds as the game does (the sound, when it cannot be rendered, left
// out), plays to the end twice (rewinding between) and stops; what the
// process wrote to stderr meanwhile.
std::string stderrOfPlaying(const std::string& path, std::vector<int>* frames) {
    testing::internal::CaptureStderr();
    {
        Graph graph;
        if (SUCCEEDED(graph.connectVideo(path))) {
            graph.renderSound();
            LONG code = 0;
            EXPECT_EQ(graph.control->Run(), S_OK);
            EXPECT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);
            EXPECT_EQ(graph.position->put_CurrentPosition(0.0), S_OK);
            EXPECT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);
            graph.control->Stop();
        }
        *frames = graph.recorder->frames();
    }
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(DshowGraph, WhatFFmpegSaysAboutAClipIsOneLineOfOursNamingIt) {
    std::vector<uint8_t> garbage = avitest::buildAvi(plainClip(5));
    garbage.resize(4000);
    std::fill(garbage.begin() + 12, garbage.end(), 0x5A);  // past the RIFF signature
    std::vector<uint8_t> cutInHeaders = avitest::buildAvi(plainClip(5));
    cutInHeaders.resize(200);
    const std::string text = "not a clip\n";
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        std::string said;  // after the path; empty: nothing at all
        std::vector<int> frames;  // both times through
        int shade = 1;  // blue per frame number in the pictures
    };
    const Case cases[] = {
        {"graph_log_whole.avi", avitest::buildAvi(plainClip(5)), "", {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
        {"graph_log_cut_in_its_fourth_picture.avi", cutInPicture(3), " is damaged or cut short; it plays to where it can (",
         {0, 1, 2, 0, 1, 2}},
        // Not an AVI file at all: the caller's own line is all there is.
        {"graph_log_empty.avi", {}, "", {}},
        {"graph_log_text.avi", std::vector<uint8_t>(text.begin(), text.end()), "", {}},
        // FFmpeg's complaint while opening gives way to the one line that
        // the file is not played at all.
        {"graph_log_cut_in_its_headers.avi", cutInHeaders, ": not an AVI file that can be read", {}},
        {"graph_log_garbage_after_the_signature.avi", garbage, ": no stream in it can be played", {}},
        // Nothing in the file for the video renderer: named with the reason.
        {"graph_log_video_in_a_code_no_decoder_knows.avi", avitest::buildAvi(unknownCodecClip()),
         ": its video stream's codec is unknown", {}},
        {"graph_log_sound_alone.avi", avitest::buildAvi(soundAlone()), ": it holds no video stream", {}},
        // One frame every 100 s (a time scale of 2500 at 25 a second): the
        // clip would never end, though its sound could play.
        {"graph_log_video_a_frame_every_100_s.avi", withField("strh", 0, 20, 2500),
         ": its video stream's timing cannot be played (a frame every 100 s; at most 10 s)", {}},
        // Pictures the video decoder will not take, before FFmpeg is asked.
        {"graph_log_video_9000_wide.avi", withField("strf", 0, 4, 9000),
         ": its picture is too large (9000x12; at most 8192 a side)", {}},
        {"graph_log_video_no_wide.avi", withField("strf", 0, 4, 0), ": its picture has no size (", {}},
        // Decoders open on the graph's thread as it connects their streams,
        // where no file streams: what FFmpeg says then is put to the file,
        // with what its probe of the file said, in one line. Without its
        // video decoder nothing can be shown: the file is not loaded.
        {"graph_log_video_of_13_bits_a_pixel.avi", withField("strf", 0, 14, 13),
         ": its video cannot be decoded (", {}},
        // Without its sound decoder the clip plays on, silent: said once,
        // though the probe of the file repeats FFmpeg's words each time.
        {"graph_log_sound_of_no_channels.avi", withField("strf", 1, 2, 0),
         ": its sound cannot be decoded; it plays without sound (", {0, 1, 2, 3, 4, 0, 1, 2, 3, 4}},
        {"graph_log_mpeg4_whole.avi", avitest::buildAvi(mpeg4Clip()), "",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, kShadePerFrame},
        // The damage is seen again by the probe each streaming thread makes
        // of the file and by the decoders: still one line.
        {"graph_log_mpeg4_first_three_pictures_overwritten.avi", mpeg4WithPicturesOverwritten(3),
         " is damaged or cut short; it plays to where it can (header damaged)",
         {3, 4, 5, 6, 7, 8, 9, 3, 4, 5, 6, 7, 8, 9}, kShadePerFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = avitest::writeFile(c.file, c.bytes);
        std::vector<int> frames;
        const std::string said = stderrOfPlaying(path, &frames);
        const std::vector<std::string> lines = linesOf(said);
        for (int& frame : frames) frame = (frame + c.shade / 2) / c.shade;
        EXPECT_EQ(frames, c.frames);
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << said;
        const std::string ours = c.frames.empty() ? "platform: video not loaded: " : "platform: the video ";
        EXPECT_EQ(lines.front().rfind(ours + path + c.said, 0), 0u) << lines.front();
    }
}

// The streaming threads of two graphs decode side by side: each line names
// the file its graph plays, once.
TEST(DshowGraph, TwoCutClipsPlayingAtOnceAreEachNamedOnce) {
    const std::string first = avitest::writeFile("graph_log_cut_first.avi", cutInPicture(2));
    const std::string second = avitest::writeFile("graph_log_cut_second.avi", cutInPicture(4));
    testing::internal::CaptureStderr();
    {
        Graph one, two;
        EXPECT_EQ(one.build(first, true), S_OK);
        EXPECT_EQ(two.build(second, true), S_OK);
        EXPECT_EQ(one.control->Run(), S_OK);
        EXPECT_EQ(two.control->Run(), S_OK);
        EXPECT_EQ(one.nextEvent(10.0), EC_COMPLETE);
        EXPECT_EQ(two.nextEvent(10.0), EC_COMPLETE);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines = linesOf(said);
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 2u) << said;
    EXPECT_EQ(lines[0].rfind("platform: the video " + first + " is damaged", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("platform: the video " + second + " is damaged", 0), 0u) << lines[1];
}

namespace {

const CLSID kComplainingClsid = {0x11d2a003, 0x2b3c, 0x4d5e, {0x8f, 0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf8}};

// Takes the splitter's sound packets as they come, after opening a decoder
// on the stream the way the decoder filters do, its context given a
// picture width and no height: FFmpeg calls the size invalid as it opens,
// an error, drops it and opens all the same.
class ComplainingDecoderSink : public CBaseRenderer {
public:
    ComplainingDecoderSink() : CBaseRenderer(kComplainingClsid, "Complaining decoder", nullptr, nullptr) {}

    HRESULT CheckMediaType(const CMediaType* type) override {
        return *type->Type() == MEDIATYPE_Audio && platform::packetStreamFormat(*type) ? S_OK : E_FAIL;
    }
    HRESULT SetMediaType(const CMediaType* type) override {
        const platform::PacketStreamFormat* format = platform::packetStreamFormat(*type);
        const AVCodec* codec = avcodec_find_decoder(format->codec->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        if (!context || avcodec_parameters_to_context(context, format->codec) < 0) {
            avcodec_free_context(&context);
            return E_OUTOFMEMORY;
        }
        context->width = 16;  // and no height
        std::string refusal;
        const bool opened = platform::openDecoder(context, codec, format->log, refusal);
        avcodec_free_context(&context);
        return opened ? S_OK : E_FAIL;
    }
    HRESULT DoRenderSample(IMediaSample*) override { return S_OK; }
};

}  // namespace

// A decoder opens on the graph's thread, where no file streams: what FFmpeg
// says meanwhile waits for the file to play, and the streaming thread that
// starts it says it then, once.
TEST(DshowGraph, WhatADecoderSaidAsItOpenedIsSaidOnceTheFilePlays) {
    const std::string path = avitest::writeAvi("graph_log_decoder_complained.avi", plainClip(5));
    Graph graph;
    CComPtr<ComplainingDecoderSink> sink(new ComplainingDecoderSink);
    ASSERT_EQ(graph.builder->AddFilter(sink, u"COMPLAINING"), S_OK);
    testing::internal::CaptureStderr();
    const HRESULT built = graph.connectSource(path, sink);
    const std::string whileBuilding = testing::internal::GetCapturedStderr();
    ASSERT_EQ(built, S_OK);
    EXPECT_EQ(whileBuilding, "") << "nothing of the file plays yet";

    testing::internal::CaptureStderr();
    LONG code = 0;
    EXPECT_EQ(graph.control->Run(), S_OK);
    EXPECT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(graph.position->put_CurrentPosition(0.0), S_OK);  // the stream starts again
    EXPECT_EQ(graph.events->WaitForCompletion(10000, &code), S_OK);
    graph.control->Stop();
    const std::string whilePlaying = testing::internal::GetCapturedStderr();
    const std::vector<std::string> lines = linesOf(whilePlaying);
    ASSERT_EQ(lines.size(), 1u) << whilePlaying;
    EXPECT_EQ(lines.front().rfind("platform: the video " + path +
                                      " is damaged or cut short; it plays to where it can (Picture size ",
                                  0),
              0u)
        << lines.front();
}
