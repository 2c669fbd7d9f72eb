#include "audio_mixer.h"

#include "alsa_messages.h"
#include "diagnostics.h"
#include "sdl_runtime.h"
#include "sound_cards.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// Which mixer is the process's. Never destroyed, so that a client released
// during static destruction can still ask for it.
struct ProcessMixer {
    std::mutex mutex;
    std::weak_ptr<AudioMixer> current;
};

ProcessMixer& processMixer() {
    static ProcessMixer* state = new ProcessMixer;
    return *state;
}

constexpr int kDeviceBlockFrames = 1024;

std::string couldNotOpen(const std::string& reason) {
    return "the sound output could not be opened: " + reason;
}

// What the mixer says, kept apart from the rest of the process's lines so that
// starting the mixer over lets it say them again.
const char kMixerTopic[] = "sound output\n";

// Every client that asks for the mixer after a failed open tries again: a
// failure is said the first time it happens, not once per client: the audio
// library's lines about it (when given), then ours.
void sayFirstTime(const std::string& error, HeldAlsaMessages* alsaLines) {
    sayOnce(error, kMixerTopic + error, [alsaLines] {
        if (alsaLines) alsaLines->writeOut();
    });
}

// Why the device did not open, and whether the audio library's own lines
// about it come before ours.
struct DeviceFailure {
    std::string why;
    bool withAlsaLines;
};

// SDL's reason is `sdlError`. On a machine without a sound card there is
// nothing to open. Nor does ALSA see a card this user may not use: its lines
// and SDL's reason then say there is no card, the opposite of what we say.
// (The audio library's device list cannot decide this: on ALSA it leaves out
// a broken default device.)
DeviceFailure whyTheDeviceDidNotOpen(const std::string& sdlError) {
    const SoundCardCheck cards = checkSoundCards();
    switch (cards.found) {
    case SoundCardCheck::Found::None:
        return {AudioMixer::kNoSoundDevice, false};
    case SoundCardCheck::Found::NotPermitted:
        return {couldNotOpen("the sound card is there but this user may not use it (" + cards.why + ")"), false};
    case SoundCardCheck::Found::Usable:
        break;
    }
    return {couldNotOpen(sdlError), true};
}

// SDL's audio asks ALSA for the devices as it starts: what ALSA says then is
// about its configuration (a ~/.asoundrc it cannot read), card or no card,
// and comes before anything of ours, once however often the audio starts.
bool startSdlAudio(std::string& why) {
    HeldAlsaMessages alsaLines;  // written out as it ends
    return startSdlQuietly(SDL_INIT_AUDIO, why);
}

// SDL's audio watches for new ALSA devices on a thread of its own, and looks
// once more as it stops: what ALSA says then repeats what it said as the audio
// started.
void stopSdlAudio() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) return;
    DroppedAlsaLines watcherLines;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

void mixFloatInto(float* mix, const float* source, size_t frames, int channels, float gain) {
    for (size_t i = 0; i < frames; ++i) {
        const float left = source[i * channels] * gain;
        const float right = channels > 1 ? source[i * channels + 1] * gain : left;
        mix[2 * i] += left;
        mix[2 * i + 1] += right;
    }
}

void mixS16Into(float* mix, const int16_t* source, size_t frames, int channels, float gain) {
    const float scale = gain / 32768.0f;
    for (size_t i = 0; i < frames; ++i) {
        const float left = source[i * channels] * scale;
        const float right = channels > 1 ? source[i * channels + 1] * scale : left;
        mix[2 * i] += left;
        mix[2 * i + 1] += right;
    }
}

AudioMixer::AudioMixer(int sampleRate, uint32_t device) : m_sampleRate(sampleRate), m_device(device) {}

AudioMixer::~AudioMixer() {
    // Closing waits for a callback in progress, so no voice runs after this.
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
}

std::shared_ptr<AudioMixer> AudioMixer::shared(std::string* why) {
    ProcessMixer& process = processMixer();
    std::lock_guard<std::mutex> guard(process.mutex);
    if (auto existing = process.current.lock()) return existing;
    std::string error;
    auto mixer = openDevice(error);
    process.current = mixer;
    if (why) *why = error;
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::installManual(int sampleRate) {
    std::shared_ptr<AudioMixer> mixer(new AudioMixer(sampleRate, 0));
    ProcessMixer& process = processMixer();
    std::lock_guard<std::mutex> guard(process.mutex);
    process.current = mixer;
    return mixer;
}

bool AudioMixer::startOver() {
    ProcessMixer& process = processMixer();
    std::lock_guard<std::mutex> guard(process.mutex);
    if (!process.current.expired()) return false;
    sayAgain(kMixerTopic);
    HeldAlsaMessages::forgetWrittenLines();
    stopSdlAudio();
    return true;
}

std::shared_ptr<AudioMixer> AudioMixer::openDevice(std::string& error) {
    std::string sdlError;
    if (!startSdlAudio(sdlError)) {
        // No driver to play on (one the environment names that SDL does not
        // know, or a sound server that is not running).
        error = couldNotOpen(sdlError);
        sayFirstTime(error, nullptr);
        return nullptr;
    }
    std::shared_ptr<AudioMixer> mixer(new AudioMixer(kDefaultRate, 0));
    SDL_AudioSpec wanted{};
    wanted.freq = kDefaultRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kChannels;
    wanted.samples = kDeviceBlockFrames;
    wanted.callback = &AudioMixer::deviceCallback;
    wanted.userdata = mixer.get();
    SDL_AudioSpec obtained{};
    HeldAlsaMessages alsaMessages;
    // No changes allowed: SDL converts our float stereo to whatever the
    // device wants, so the mix format stays fixed.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        const DeviceFailure failure = whyTheDeviceDidNotOpen(SDL_GetError());
        error = failure.why;
        // Without a sound card the open could only fail, and what the audio
        // library says about it only repeats that: the clients are told, and
        // play silent. Any other failure is a fault to see: what failed, the
        // audio library's lines first when they say something true.
        if (error != kNoSoundDevice) sayFirstTime(error, failure.withAlsaLines ? &alsaMessages : nullptr);
        alsaMessages.discard();
        // Left running, SDL's audio would ask ALSA for the devices again every
        // few seconds, for as long as the game runs, and ALSA would say again
        // what it has said. Nothing plays through it; the next client that
        // asks starts it again.
        stopSdlAudio();
        return nullptr;
    }
    mixer->m_device = device;
    SDL_PauseAudioDevice(device, 0);
    return mixer;
}

void AudioMixer::deviceCallback(void* mixer, uint8_t* stream, int bytes) {
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(float) * kChannels);
    static_cast<AudioMixer*>(mixer)->renderInto(reinterpret_cast<float*>(stream), frames);
}

void AudioMixer::addVoice(std::shared_ptr<AudioVoice> voice) {
    if (!voice) return;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_voices.push_back(std::move(voice));
}

void AudioMixer::removeVoice(const AudioVoice* voice) {
    std::shared_ptr<AudioVoice> keep;  // destroyed after the lock is released
    std::lock_guard<std::mutex> guard(m_mutex);
    auto found = std::find_if(m_voices.begin(), m_voices.end(),
                              [voice](const std::shared_ptr<AudioVoice>& v) { return v.get() == voice; });
    if (found == m_voices.end()) return;
    keep = std::move(*found);
    m_voices.erase(found);
}

size_t AudioMixer::voiceCount() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_voices.size();
}

std::vector<float> AudioMixer::render(size_t frames) {
    std::vector<float> out(frames * kChannels);
    renderInto(out.data(), frames);
    return out;
}

void AudioMixer::renderInto(float* out, size_t frames) {
    std::fill(out, out + frames * kChannels, 0.0f);
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (const auto& voice : m_voices) voice->mixInto(out, frames, m_sampleRate);
        m_framesRendered += frames;
    }
    for (size_t i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

uint64_t AudioMixer::framesRendered() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_framesRendered;
}

}  // namespace platform
