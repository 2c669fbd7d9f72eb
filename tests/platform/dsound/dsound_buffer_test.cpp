// Sound buffers on the manual mixer: what CreateSoundBuffer refuses, the
// lock regions, formats other than 8-bit mono, resampling, and how a buffer
// ends or loops.
#include "audio_mixer.h"
#include "dsound_api.h"
#include "dsound_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Block size is channels times bytes per sample, and the byte rate is rate times block: 2 channels
// of 16 bits at 44100 Hz give a block of 4 and 176400 bytes a second.
WAVEFORMATEX pcmFormat(WORD channels, DWORD rate, WORD bits) {
    const WORD block = WORD(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

class DirectSoundTest : public ::testing::Test {
protected:
    // The mix rate defaults to 11025 Hz; a fixture subclass passes another rate.
    explicit DirectSoundTest(int mixRate = 11025) : m_mixRate(mixRate) {}

    // The tests draw mixed frames themselves through render. Buffers can only be made after
    // SetCooperativeLevel: a fresh device without it refuses them, and a null window is refused,
    // so a non-null handle value is passed.
    void SetUp() override {
        m_mixer = platform::AudioMixer::installManual(m_mixRate);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &m_sound, nullptr), DS_OK);
        ASSERT_EQ(m_sound->SetCooperativeLevel(reinterpret_cast<HWND>(uintptr_t(0x10)), DSSCL_NORMAL), DS_OK);
    }
    // Every buffer is released before the device, after which the mixer must hold no voices, so
    // each released buffer must have dropped its voice.
    void TearDown() override {
        for (IDirectSoundBuffer* buffer : m_buffers) buffer->Release();
        if (m_sound) m_sound->Release();
        EXPECT_EQ(m_mixer->voiceCount(), 0u);
    }

    // The format is copied into a fixture member so lpwfxFormat points at memory that outlives the
    // call; only buffers that were created are kept, for TearDown to release.
    HRESULT create(const WAVEFORMATEX& format, DWORD bytes, DWORD flags, IDirectSoundBuffer** out) {
        m_format = format;
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = flags;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &m_format;
        const HRESULT result = m_sound->CreateSoundBuffer(&desc, out, nullptr);
        if (SUCCEEDED(result)) m_buffers.push_back(*out);
        return result;
    }

    // Creates a buffer exactly the size of bytes, by default with volume, pan and frequency
    // control, then locks the whole buffer with DSBLOCK_ENTIREBUFFER (the offset and size
    // arguments are ignored) and copies the returned length, which equals bytes.size().
    IDirectSoundBuffer* filled(const WAVEFORMATEX& format, const std::vector<uint8_t>& bytes,
                               DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY) {
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(create(format, DWORD(bytes.size()), flags, &buffer), DS_OK);
        // A failed create has already been reported by the EXPECT above; the caller gets nullptr.
        if (!buffer) return nullptr;
        LPVOID region = nullptr;
        DWORD length = 0;
        EXPECT_EQ(buffer->Lock(0, 0, &region, &length, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(region, bytes.data(), length);
        EXPECT_EQ(buffer->Unlock(region, length, nullptr, 0), DS_OK);
        return buffer;
    }

    const int m_mixRate;
    std::shared_ptr<platform::AudioMixer> m_mixer;
    IDirectSound8* m_sound = nullptr;
    WAVEFORMATEX m_format{};
    std::vector<IDirectSoundBuffer*> m_buffers;
};

TEST_F(DirectSoundTest, CreateSoundBufferRefusesWhatItCannotPlay) {
    struct Case {
        const char* name;
        WAVEFORMATEX format;
        DWORD bytes;
        DWORD flags;
        HRESULT expected;
    };
    // Two 16-bit channels need a block of 4 bytes; 3 makes the block alignment disagree with the
    // channels and bits.
    WAVEFORMATEX misaligned = pcmFormat(2, 11025, 16);
    misaligned.nBlockAlign = 3;
    WAVEFORMATEX compressed = pcmFormat(1, 11025, 8);
    // Any tag other than WAVE_FORMAT_PCM is refused as a bad format.
    compressed.wFormatTag = 2;
    const Case cases[] = {
        {"too small", pcmFormat(1, 11025, 8), DSBSIZE_MIN - 1, 0, DSERR_INVALIDPARAM},
        {"too big", pcmFormat(1, 11025, 8), DSBSIZE_MAX + 1u, 0, DSERR_INVALIDPARAM},
        {"primary", pcmFormat(1, 11025, 8), 64, DSBCAPS_PRIMARYBUFFER, DSERR_UNSUPPORTED},
        {"compressed", compressed, 64, 0, DSERR_BADFORMAT},
        {"24-bit", pcmFormat(1, 11025, 24), 64, 0, DSERR_BADFORMAT},
        {"six channels", pcmFormat(6, 11025, 8), 64, 0, DSERR_BADFORMAT},
        {"block align", misaligned, 64, 0, DSERR_BADFORMAT},
        {"rate 0", pcmFormat(1, 0, 8), 64, 0, DSERR_BADFORMAT},
        {"smallest", pcmFormat(1, 11025, 8), DSBSIZE_MIN, 0, DS_OK},
        {"16-bit stereo", pcmFormat(2, 44100, 16), 64, 0, DS_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null pointer so the check below can see that a failed create writes
        // nullptr back.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(uintptr_t(1));
        EXPECT_EQ(create(c.format, c.bytes, c.flags, &buffer), c.expected);
        if (FAILED(c.expected)) {
            EXPECT_EQ(buffer, nullptr);
        }
    }
    // The description must be the full form, and the device must be set up.
    DSBUFFERDESC desc{};
    // A size one GUID short of DSBUFFERDESC is the older, shorter form of the description, which
    // is refused.
    desc.dwSize = sizeof(desc) - sizeof(GUID);
    desc.dwBufferBytes = 64;
    desc.lpwfxFormat = &m_format;
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(m_sound->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_sound->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
    // A device on which SetCooperativeLevel was never called refuses buffers with
    // DSERR_PRIOLEVELNEEDED.
    IDirectSound* fresh = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &fresh, nullptr), DS_OK);
    desc.dwSize = sizeof(desc);
    EXPECT_EQ(fresh->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(fresh->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    fresh->Release();
}

TEST_F(DirectSoundTest, LockFromTheWriteCursorWrapsRoundTheEnd) {
    IDirectSoundBuffer* buffer = nullptr;
    // 8-bit mono, so each of the 100 bytes is one frame.
    ASSERT_EQ(create(pcmFormat(1, 11025, 8), 100, 0, &buffer), DS_OK);
    LPVOID first = nullptr, second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // A new buffer's cursor is 0: one region, the whole buffer.
    ASSERT_EQ(buffer->Lock(0, 100, &first, &firstBytes, &second, &secondBytes, DSBLOCK_FROMWRITECURSOR), DS_OK);
    EXPECT_EQ(firstBytes, 100u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, 0u);
    // 8-bit PCM is unsigned, so silence is 0x80, not 0.
    EXPECT_EQ(static_cast<uint8_t*>(first)[0], 0x80) << "new memory is 8-bit silence";
    ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);

    // With the cursor at 70, a 50-byte lock from the write cursor covers bytes 70 to 99 (30 bytes)
    // and wraps to bytes 0 to 19 (20 bytes); the second region is the buffer start, so the first
    // lies 70 bytes past it.
    ASSERT_EQ(buffer->SetCurrentPosition(70), DS_OK);
    ASSERT_EQ(buffer->Lock(0, 50, &first, &firstBytes, &second, &secondBytes, DSBLOCK_FROMWRITECURSOR), DS_OK);
    EXPECT_EQ(firstBytes, 30u);
    EXPECT_EQ(secondBytes, 20u);
    EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 70);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);

    // Refused: a 101-byte lock is larger than the buffer, offset 100 lies past its last byte, and
    // 90 plus 20 would wrap but no second region was asked for.
    EXPECT_EQ(buffer->Lock(0, 101, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(100, 1, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(90, 20, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetCurrentPosition(100), DSERR_INVALIDPARAM);
    int outside = 0;
    // Unlock refuses a pointer that does not lie inside the buffer.
    EXPECT_EQ(buffer->Unlock(&outside, 1, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, SixteenBitStereoAtTwiceTheRatePlaysEveryOtherFrame) {
    // Frames of (left, right) = (i * 500, -i * 500) at 22050 Hz on an 11025 Hz mix.
    std::vector<uint8_t> bytes;
    // 40 frames of little-endian 16-bit samples, left i*500 and right -i*500.
    for (int i = 0; i < 40; ++i) {
        for (int16_t value : {int16_t(i * 500), int16_t(-i * 500)}) {
            bytes.push_back(uint8_t(value & 0xFF));
            bytes.push_back(uint8_t((value >> 8) & 0xFF));
        }
    }
    IDirectSoundBuffer* buffer = filled(pcmFormat(2, 22050, 16), bytes);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // 25 mixed frames come back as 50 interleaved floats. At twice the mix rate, mixed frame k
    // plays source frame 2k, e.g. k = 3 gives 3000/32768 on the left. Twenty mixed frames use all
    // 40 source frames, so frame 20 (mix[40]) is silent and the status no longer says playing.
    const std::vector<float> mix = m_mixer->render(25);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FLOAT_EQ(mix[2 * i], 2 * i * 500 / 32768.0f);
        EXPECT_FLOAT_EQ(mix[2 * i + 1], -2 * i * 500 / 32768.0f);
    }
    EXPECT_EQ(mix[40], 0.0f) << "it ends after its 40 frames";
    DWORD status = 1;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST_F(DirectSoundTest, HalfRateInterpolatesBetweenSamples) {
    // 8-bit samples map as (v - 128) / 128: 128, 192 and 64 become 0, 0.5 and -0.5.
    IDirectSoundBuffer* buffer = filled(pcmFormat(1, 11025, 8), {128, 192, 128, 64});
    // 5512 Hz is about half the 11025 Hz mix, so each sample spans two mixed frames and the frames
    // in between fall midway, e.g. 0.25 between 0 and 0.5; the 1e-3 tolerance allows for 5512 not
    // being exactly 11025 / 2.
    ASSERT_EQ(buffer->SetFrequency(5512), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // The even indexes are the left channel of mixed frames 0 to 3.
    const std::vector<float> mix = m_mixer->render(4);
    EXPECT_NEAR(mix[0], 0.0f, 1e-3);
    EXPECT_NEAR(mix[2], 0.25f, 1e-3);
    EXPECT_NEAR(mix[4], 0.5f, 1e-3);
    EXPECT_NEAR(mix[6], 0.25f, 1e-3);
}

// An 11025 Hz buffer on a mix at four times its rate: four mixed frames to
// each of its own, the ones between its samples drawn on the line from one
// sample to the next.
class DirectSoundAtFourTimesTheRate : public DirectSoundTest {
protected:
    DirectSoundAtFourTimesTheRate() : DirectSoundTest(44100) {}
};

// Played once, a buffer ends with its data: its last sample is held for the
// whole of its frame (the line leads nowhere), then its status says it has
// stopped, the mix is silent and the buffer stands at its start again, where
// the next Play begins. Played with the looping flag, its last frame leads
// back to the first sample and it goes on from the start.
TEST_F(DirectSoundAtFourTimesTheRate, APlayedBufferEndsWithItsDataUnlessItLoops) {
    // The samples 192, 160, 128 and 96 are 0.5, 0.25, 0 and -0.25; each source frame is split into
    // quarters along the line to the next sample, so the first three frames step down by 0.0625,
    // e.g. 0.5, 0.4375, 0.375, 0.3125.
    const std::vector<float> head = {0.5f, 0.4375f, 0.375f, 0.3125f, 0.25f, 0.1875f, 0.125f, 0.0625f,
                                     0.0f, -0.0625f, -0.125f, -0.1875f};
    const struct {
        const char* what;
        DWORD flags;
        std::vector<float> lastFrame;
        DWORD status;  // once its 16 frames are mixed
        std::vector<float> after;
    } cases[] = {
        {"once", 0, {-0.25f, -0.25f, -0.25f, -0.25f}, 0, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"looping", DSBPLAY_LOOPING, {-0.25f, -0.0625f, 0.125f, 0.3125f}, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING,
         {0.5f, 0.4375f, 0.375f, 0.3125f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IDirectSoundBuffer* buffer = filled(pcmFormat(1, 11025, 8), {192, 160, 128, 96});
        ASSERT_EQ(buffer->Play(0, 0, c.flags), DS_OK);
        std::vector<float> expected = head;
        expected.insert(expected.end(), c.lastFrame.begin(), c.lastFrame.end());
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        // 16 mixed frames are exactly the buffer's 4 source frames, so the status is read just as
        // the data runs out; the next 4 frames show either silence or the restart.
        const std::vector<float> mix = m_mixer->render(16);
        DWORD status = 0xFF;
        ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
        EXPECT_EQ(status, c.status);
        const std::vector<float> next = m_mixer->render(4);
        std::vector<float> heard;
        // Only the left channel is collected; the right must match it, since a mono buffer is
        // played on both sides.
        for (const std::vector<float>* part : {&mix, &next}) {
            for (size_t i = 0; i < part->size(); i += 2) {
                heard.push_back((*part)[i]);
                EXPECT_EQ((*part)[i + 1], (*part)[i]) << "mono, on both sides";
            }
        }
        EXPECT_EQ(heard, expected);
        // Stopped so it adds nothing to any later render.
        buffer->Stop();
    }
    // Once ended it stands at its start, and plays from there again.
    IDirectSoundBuffer* once = m_buffers.front();
    DWORD cursor = 1;
    ASSERT_EQ(once->GetCurrentPosition(&cursor, nullptr), DS_OK);
    EXPECT_EQ(cursor, 0u);
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    // With the looping buffer stopped, the first mixed frame is this buffer's first sample, 0.5,
    // so it starts again from byte 0.
    EXPECT_EQ(m_mixer->render(1)[0], 0.5f);
}

TEST_F(DirectSoundTest, DuplicatesPlayTheSameBytesOnTheirOwn) {
    // Each byte 160 plays as 0.25.
    IDirectSoundBuffer* original = filled(pcmFormat(1, 11025, 8), {160, 160, 160, 160, 160, 160, 160, 160});
    // Volume is in hundredths of a decibel: -600 is -6 dB, a gain of about 0.501187.
    ASSERT_EQ(original->SetVolume(-600), DS_OK);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(m_sound->DuplicateSoundBuffer(original, &copy), DS_OK);
    // Kept in m_buffers so TearDown releases it too.
    m_buffers.push_back(copy);
    LONG volume = 0;
    copy->GetVolume(&volume);
    EXPECT_EQ(volume, -600) << "starts with the original's settings";
    ASSERT_EQ(copy->SetVolume(0), DS_OK);
    ASSERT_EQ(original->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    const std::vector<float> mix = m_mixer->render(2);
    // The original adds 0.25 at gain 0.501187 and the copy adds 0.25 at full volume, so they mix
    // to about 0.3753.
    EXPECT_NEAR(mix[0], 0.25f + 0.25f * 0.501187f, 1e-4) << "both mixed, each at its own volume";
    EXPECT_EQ(m_sound->DuplicateSoundBuffer(nullptr, &copy), DSERR_INVALIDPARAM);
}

}  // namespace
