// The process mixer: voices summed and clamped, the helpers for float and
// 16-bit sources, one shared mixer, the SDL device on the dummy driver, and
// what is said when the machine has no sound card or its ALSA output cannot
// open.
#include "audio_mixer.h"

#include "audio_driver.h"
#include "host.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Every test starts the process's audio over: the suite's tests run together
// in one process as well as each in its own.
class AudioMixer : public testenv::AudioDriverTest {
protected:
    // Opens the mixer on ALSA set up by `config` (nothing but that file) and
    // returns what the process wrote to stderr meanwhile, the reason the
    // open gave in `why`; asks twice, as the game's sound bank and its video
    // do, and hears the same reason both times. The failed open leaves SDL's
    // audio stopped: left running, its ALSA device watcher would ask ALSA
    // again every few seconds, and ALSA would say again what it has said.
    std::string openOnAlsaSetUpBy(const std::string& config, std::string* why = nullptr) {
        useAlsaSetUpBy(config);
        return openTwice(why);
    }
    std::string openTwice(std::string* why = nullptr) {
        std::string first, second;
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::AudioMixer::shared(&first), nullptr);
        EXPECT_EQ(platform::AudioMixer::shared(&second), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(second, first);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL's audio left running after a failed open";
        if (why) *why = first;
        return said;
    }
};

// Adds a constant to both channels and counts the frames it was asked for.
struct ConstantVoice : platform::AudioVoice {
    explicit ConstantVoice(float level) : level(level) {}
    void mixInto(float* mix, size_t frames, int) override {
        for (size_t i = 0; i < 2 * frames; ++i) mix[i] += level;
        framesPulled += frames;
    }
    float level;
    std::atomic<uint64_t> framesPulled{0};
};

TEST_F(AudioMixer, SumsItsVoicesAndClampsTheMix) {
    auto mixer = platform::AudioMixer::installManual(22050);
    EXPECT_TRUE(mixer->isManual());
    EXPECT_EQ(mixer->sampleRate(), 22050);
    auto a = std::make_shared<ConstantVoice>(0.25f);
    auto b = std::make_shared<ConstantVoice>(0.5f);
    mixer->addVoice(a);
    mixer->addVoice(b);
    for (float value : mixer->render(8)) EXPECT_FLOAT_EQ(value, 0.75f);

    b->level = 0.9f;
    for (float value : mixer->render(8)) EXPECT_FLOAT_EQ(value, 1.0f);

    mixer->removeVoice(b.get());
    EXPECT_EQ(mixer->voiceCount(), 1u);
    for (float value : mixer->render(4)) EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_EQ(a->framesPulled, 20u);
    EXPECT_EQ(b->framesPulled, 16u) << "a removed voice is not pulled again";
    EXPECT_EQ(mixer->framesRendered(), 20u);
}

TEST_F(AudioMixer, HelpersAddMonoToBothSidesAndStereoAsIs) {
    std::vector<float> mix(6, 0.5f);
    const int16_t mono[] = {16384, -32768, 0};
    platform::mixS16Into(mix.data(), mono, 3, 1);
    EXPECT_EQ(mix, (std::vector<float>{1.0f, 1.0f, -0.5f, -0.5f, 0.5f, 0.5f}));

    std::vector<float> stereoMix(4, 0.0f);
    const float stereo[] = {0.5f, -0.5f, 0.25f, 1.0f};
    platform::mixFloatInto(stereoMix.data(), stereo, 2, 2, 0.5f);
    EXPECT_EQ(stereoMix, (std::vector<float>{0.25f, -0.25f, 0.125f, 0.5f}));
}

TEST_F(AudioMixer, EveryClientSharesTheOneMixer) {
    auto installed = platform::AudioMixer::installManual();
    EXPECT_EQ(platform::AudioMixer::shared(), installed);
    EXPECT_EQ(platform::AudioMixer::shared(), platform::AudioMixer::shared());
}

// An output that opens is played into, whatever ALSA says of the machine's
// cards: a sound server (or SDL's dummy output) needs none.
TEST_F(AudioMixer, SdlDevicePullsTheMixOnItsOwnThread) {
    pretendSoundCard(false);
    useDriver("dummy");
    std::string why;
    testing::internal::CaptureStderr();
    auto mixer = platform::AudioMixer::shared(&why);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(mixer, nullptr) << why;
    EXPECT_FALSE(mixer->isManual());
    EXPECT_EQ(mixer->sampleRate(), platform::AudioMixer::kDefaultRate);
    EXPECT_EQ(platform::AudioMixer::shared(), mixer) << "one device for the process";

    auto voice = std::make_shared<ConstantVoice>(0.1f);
    mixer->addVoice(voice);
    // The dummy driver consumes at about real time; give it ample time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (voice->framesPulled == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(voice->framesPulled, 0u);

    // Closing the device stops the pulling for good.
    mixer.reset();
    const uint64_t pulled = voice->framesPulled;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(voice->framesPulled, pulled);
}

// A broken default device, as a hand-written ~/.asoundrc makes it: it points
// at a PCM nobody defined, and without a description the audio library does
// not list it.
constexpr const char* kBrokenDefault = R"(
    pcm.!default {
        type plug
        slave.pcm "nosuchpcm"
    })";

// What was said after ALSA's own lines, which it must begin with, naming
// `what` in the first of them.
std::string afterAlsaLines(const std::string& said, const std::string& what) {
    const size_t end = said.find("\nplatform: ");
    EXPECT_NE(end, std::string::npos) << said;
    if (end == std::string::npos) return said;
    const std::string alsaLines = said.substr(0, end + 1);
    EXPECT_EQ(alsaLines.rfind("ALSA lib ", 0), 0u) << said;
    EXPECT_NE(alsaLines.substr(0, alsaLines.find('\n')).find(what), std::string::npos) << said;
    for (size_t at = 0; at < alsaLines.size(); at = alsaLines.find('\n', at) + 1) {
        EXPECT_EQ(alsaLines.compare(at, 9, "ALSA lib "), 0) << "not ALSA's line at " << at << " of:\n" << said;
    }
    return said.substr(end + 1);
}

// A device ALSA lists but cannot open, as a hand-written configuration makes it.
constexpr const char* kListedButMissing = R"(
    pcm.!default {
        type plug
        slave.pcm "nothere"
        hint { show on description "plays through a device nobody defined" }
    })";

using Found = platform::SoundCardCheck::Found;

// What is said when the output cannot open, for what the machine has and how
// ALSA is set up. Without a sound card, whatever ALSA is set up with, the
// output could only fail: what ALSA says about it stays unsaid, and the
// clients tell the user. With a card the fault is named, ALSA's own lines
// first, once however often a client asks; a broken default device, which
// the audio library does not even list, is not called "no sound device".
// ALSA does not see a card this user may not use: its lines, and SDL's
// reason, would say there is no card, so the one line is ours alone.
TEST_F(AudioMixer, WhatIsSaidWhenTheOutputCannotOpen) {
    constexpr const char* kNoSoundDevice = platform::AudioMixer::kNoSoundDevice;
    const struct {
        const char* what;
        platform::SoundCardCheck cards;
        const char* alsaConfig;
        const char* firstAlsaLineNames;  // null: ALSA's lines held back
        const char* why;                 // null: SDL's reason after ours
    } cases[] = {
        {"no card, no configuration", {Found::None, ""}, "", nullptr, kNoSoundDevice},
        {"no card, a broken default device", {Found::None, ""}, kBrokenDefault, nullptr, kNoSoundDevice},
        {"a card, a listed device that cannot open", {Found::Usable, ""}, kListedButMissing,
         "Unknown PCM nothere", nullptr},
        {"a card, a broken default device", {Found::Usable, ""}, kBrokenDefault, "Unknown PCM nosuchpcm",
         nullptr},
        {"a card this user may not use", {Found::NotPermitted, "/dev/snd/controlC0: Permission denied"},
         kBrokenDefault, nullptr,
         "the sound output could not be opened: the sound card is there but this user may not use it "
         "(/dev/snd/controlC0: Permission denied)"},
        {"a card a container's device rules refuse",
         {Found::NotPermitted, "/dev/snd/controlC1: Operation not permitted"}, "", nullptr,
         "the sound output could not be opened: the sound card is there but this user may not use it "
         "(/dev/snd/controlC1: Operation not permitted)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pretendSoundCards(c.cards);
        std::string why;
        const std::string said = openOnAlsaSetUpBy(c.alsaConfig, &why);
        if (c.why && std::string(c.why) == kNoSoundDevice) {
            EXPECT_EQ(why, kNoSoundDevice);
            EXPECT_EQ(said, "");
            continue;
        }
        if (c.why) {
            EXPECT_EQ(why, c.why);
        } else {
            EXPECT_EQ(why.rfind("the sound output could not be opened: ", 0), 0u) << why;
        }
        const std::string ours = "platform: " + why + "\n";
        EXPECT_EQ(c.firstAlsaLineNames ? afterAlsaLines(said, c.firstAlsaLineNames) : said, ours);
    }
}

// An audio driver that cannot start (one SDL does not know, or a sound server
// that is not running): one line of ours with SDL's reason, however often a
// client asks, and the clients are told it is no missing device.
TEST_F(AudioMixer, ADriverThatCannotStartIsSaidOnceInOurWords) {
    pretendSoundCard(false);
    useDriver("no-such-driver");
    std::string why;
    const std::string said = openTwice(&why);
    EXPECT_EQ(why.rfind("the sound output could not be opened: ", 0), 0u) << why;
    EXPECT_NE(why.find("no-such-driver"), std::string::npos) << "SDL's reason names the driver: " << why;
    EXPECT_EQ(said, "platform: " + why + "\n");
}

// Starting the process's audio over tells a failure again, and reads the
// driver anew: a test after these finds the dummy output.
TEST_F(AudioMixer, StartingOverTellsAFailureAgainAndReadsTheDriverAnew) {
    pretendSoundCard(true);
    const std::string first = openOnAlsaSetUpBy(kBrokenDefault);
    EXPECT_NE(first.find("platform: "), std::string::npos) << first;
    EXPECT_EQ(openTwice(), "") << "told once";
    ASSERT_TRUE(platform::AudioMixer::startOver());
    EXPECT_EQ(openTwice(), first);

    useDriver("dummy");
    std::string why;
    auto mixer = platform::AudioMixer::shared(&why);
    ASSERT_NE(mixer, nullptr) << why;
    EXPECT_FALSE(mixer->isManual());
    EXPECT_FALSE(platform::AudioMixer::startOver()) << "refused while a client holds the mixer";
    mixer.reset();
}

}  // namespace
