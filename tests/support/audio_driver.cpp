/*
 * Saves the environment variables that pick the audio driver, the ALSA configuration and the home
 * folder when a test starts, and puts them back when it ends, clearing the scripted sound cards
 * and device faults at both ends. Tests then choose a driver by name, by an ALSA configuration
 * file, or by a home folder's .asoundrc written under the test output, and can script what the
 * sound-card check finds. Each driver choice, SetUp and TearDown first call AudioMixer::startOver
 * and expect it to succeed, so no client may still hold the process's mixer at those points.
 */
#include "audio_driver.h"

#include "audio_mixer.h"
#include "host.h"
#include "test_env.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testenv {

namespace {

constexpr const char* kDriver = "SDL_AUDIODRIVER";
constexpr const char* kAlsaConfig = "ALSA_CONFIG_PATH";
constexpr const char* kHome = "HOME";

// Keeps unset apart from set-but-empty, so that restore can unset a variable that was never there.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace

// The values are saved before the mixer check, so TearDown can restore them even if that ASSERT
// stops SetUp.
void AudioDriverTest::SetUp() {
    m_driverBefore = variable(kDriver);
    m_alsaConfigBefore = variable(kAlsaConfig);
    m_homeBefore = variable(kHome);
    ASSERT_TRUE(platform::AudioMixer::startOver()) << "an earlier test still holds the process's mixer";
    host::soundCards().clear();
    host::soundDeviceFaults().clear();
}

void AudioDriverTest::TearDown() {
    EXPECT_TRUE(platform::AudioMixer::startOver()) << "the test still holds the process's mixer";
    host::soundCards().clear();
    host::soundDeviceFaults().clear();
    restore(kDriver, m_driverBefore);
    restore(kAlsaConfig, m_alsaConfigBefore);
    restore(kHome, m_homeBefore);
}

void AudioDriverTest::useDriver(const std::string& name) {
    EXPECT_TRUE(platform::AudioMixer::startOver()) << "a driver chosen while a client holds the mixer";
    setenv(kDriver, name.c_str(), 1);
}

// The counter gives each configuration its own file, so a later call does not overwrite an earlier
// one within the process.
void AudioDriverTest::useAlsaSetUpBy(const std::string& config) {
    static int files = 0;
    const std::string path = outputPath("asound_" + std::to_string(++files) + ".conf");
    std::ofstream(path) << config;
    useDriver("alsa");
    setenv(kAlsaConfig, path.c_str(), 1);
}

void AudioDriverTest::useAsoundrc(const std::string& asoundrc) {
    static int homes = 0;
    const std::string home = outputPath("home_" + std::to_string(++homes));
    std::filesystem::create_directories(home);
    std::ofstream(home + "/.asoundrc") << asoundrc;
    useDriver("alsa");
    // Unsetting ALSA_CONFIG_PATH stops a configuration file chosen earlier from standing in for
    // the home's .asoundrc.
    unsetenv(kAlsaConfig);
    setenv(kHome, home.c_str(), 1);
}

// Present maps to Usable and absent to None, both with an empty second field.
void AudioDriverTest::pretendSoundCard(bool present) {
    using Found = platform::SoundCardCheck::Found;
    pretendSoundCards({present ? Found::Usable : Found::None, ""});
}

void AudioDriverTest::pretendSoundCards(const platform::SoundCardCheck& cards) {
    host::soundCards().scripted = cards;
}

}  // namespace testenv
