// The sound device object: creates and duplicates secondary buffers, all of
// them voices of the process mixer.
#include "dsound_buffer.h"
#include "sound_device_faults.h"

#include <new>
#include <string>

const IID IID_IDirectSound = {0x6d3a91c0, 0x52b4, 0x4e7f, {0xa1, 0x0c, 0x3b, 0x5e, 0x82, 0x11, 0x02, 0x01}};
const IID IID_IDirectSound8 = {0x6d3a91c0, 0x52b4, 0x4e7f, {0xa1, 0x0c, 0x3b, 0x5e, 0x82, 0x11, 0x02, 0x02}};
const IID IID_IDirectSoundBuffer = {0x6d3a91c0, 0x52b4, 0x4e7f, {0xa1, 0x0c, 0x3b, 0x5e, 0x82, 0x11, 0x02, 0x03}};
const IID IID_IDirectSoundBuffer8 = {0x6d3a91c0, 0x52b4, 0x4e7f, {0xa1, 0x0c, 0x3b, 0x5e, 0x82, 0x11, 0x02, 0x04}};

namespace platform {

namespace {

// Accepts only what the mixer's voices can play: PCM, mono or stereo, 8 or 16 bits, a block align
// equal to one frame, and a rate within DSBFREQUENCY_MIN..DSBFREQUENCY_MAX. For example, stereo
// 16-bit needs nBlockAlign 2*16/8 = 4, so a header saying 2 fails. A null format also fails.
bool isPlayableFormat(const WAVEFORMATEX* format) {
    if (!format || format->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format->nChannels != 1 && format->nChannels != 2) return false;
    if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) return false;
    if (format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8) return false;
    return format->nSamplesPerSec >= DSBFREQUENCY_MIN && format->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// The device object that DirectSoundCreate8 hands out. It holds a reference to the shared mixer,
// which it passes to every buffer it creates. Its cooperative level stays 0 until
// SetCooperativeLevel succeeds.
class DirectSound final : public RefCounted<IDirectSound8> {
public:
    explicit DirectSound(std::shared_ptr<AudioMixer> mixer) : m_mixer(std::move(mixer)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDirectSound || iid == IID_IDirectSound8) {
            AddRef();
            *object = static_cast<IDirectSound8*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer) override {
        // A null out-pointer is the only failure that leaves the caller's variable untouched; from
        // the next line on, every failure returns with *buffer null.
        if (!buffer) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer) return DSERR_NOAGGREGATION;
        if (!desc || desc->dwSize != sizeof(DSBUFFERDESC) || desc->dwReserved != 0) return DSERR_INVALIDPARAM;
        // SetCooperativeLevel must have succeeded first; until then every creation that passes the
        // description checks fails here.
        if (m_level == 0) return DSERR_PRIOLEVELNEEDED;
        // Only secondary buffers: the layer mixes in software, so there is no
        // primary buffer to write to.
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return DSERR_UNSUPPORTED;
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
        if (!isPlayableFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
        const WAVEFORMATEX& format = *desc->lpwfxFormat;
        // Whole frames only: a trailing part frame would never play.
        const DWORD bytes = desc->dwBufferBytes - desc->dwBufferBytes % format.nBlockAlign;
        try {
            // New memory is silence in the buffer's sample format.
            const uint8_t silence = format.wBitsPerSample == 8 ? 0x80 : 0x00;
            auto data = std::make_shared<std::vector<uint8_t>>(bytes, silence);
            *buffer = new SoundBuffer(m_mixer, format, desc->dwFlags, std::move(data));
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
        if (!duplicate) return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // A null original, or any object soundBufferFrom does not recognise, gives
        // DSERR_INVALIDPARAM with *duplicate already null.
        SoundBuffer* source = soundBufferFrom(original);
        if (!source) return DSERR_INVALIDPARAM;
        try {
            *duplicate = source->duplicate();
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
        // Any of the four DSSCL levels is accepted and stored as given; each call that passes the
        // checks overwrites both level and window, so the last call wins.
        if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        m_level = level;
        m_window = window;
        return DS_OK;
    }

    // Does no work; it only checks that a cooperative level has been set.
    HRESULT Compact() override { return m_level == 0 ? DSERR_PRIOLEVELNEEDED : DS_OK; }
    // The object is complete once DirectSoundCreate8 returns, so Initialize always reports it as
    // already done.
    HRESULT Initialize(const GUID*) override { return DSERR_ALREADYINITIALIZED; }

    DWORD level() const { return m_level; }
    HWND window() const { return m_window; }

private:
    std::shared_ptr<AudioMixer> m_mixer;
    DWORD m_level = 0;
    HWND m_window = nullptr;
};

}  // namespace

// Reads back what SetCooperativeLevel stored, for host::soundCooperativeLevel. A null pointer, or
// an object that is not this layer's DirectSound, gives level 0 and, when a window is asked for, a
// null window.
DWORD cooperativeLevelOf(IDirectSound* directSound, HWND* window) {
    auto* device = dynamic_cast<DirectSound*>(directSound);
    if (window) *window = device ? device->window() : nullptr;
    return device ? device->level() : 0;
}

}  // namespace platform

HRESULT DirectSoundCreate8(const GUID* device, LPDIRECTSOUND8* directSound, IUnknown* outer) {
    if (!directSound) return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (device) return DSERR_NODRIVER;  // only the default output exists
    try {
        platform::SoundDeviceFaults& faults = platform::SoundDeviceFaults::instance();
        // Each scripted fault uses up one creation: with creationsOutOfMemory at 2, the next two
        // calls fail with DSERR_OUTOFMEMORY and the third proceeds. Throwing bad_alloc sends the
        // fault down the same path as a real allocation failure.
        if (faults.creationsOutOfMemory > 0) {
            --faults.creationsOutOfMemory;
            throw std::bad_alloc();
        }
        std::string why;
        auto mixer = platform::AudioMixer::shared(&why);
        // A null mixer comes with its reason in why; only kNoSoundDevice maps to DSERR_NODRIVER,
        // and any other reason maps to DSERR_GENERIC.
        if (!mixer) {
            // No sound card at all, or one whose output failed (the mixer has
            // said what failed).
            return why == platform::AudioMixer::kNoSoundDevice ? DSERR_NODRIVER : DSERR_GENERIC;
        }
        *directSound = new platform::DirectSound(std::move(mixer));
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* directSound, IUnknown* outer) {
    if (!directSound) return DSERR_INVALIDPARAM;
    // Creates through the 8 interface and hands the object back as the base interface; past the
    // null check, *directSound is written on every path, null when creation failed.
    LPDIRECTSOUND8 created = nullptr;
    const HRESULT result = DirectSoundCreate8(device, &created, outer);
    *directSound = created;
    return result;
}
