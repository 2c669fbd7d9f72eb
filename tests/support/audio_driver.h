// Tests that open the sound output on a driver they choose through the
// environment (SDL_AUDIODRIVER, ALSA_CONFIG_PATH, HOME). SDL reads the variables
// once, when its audio starts, and the process's mixer remembers what it has
// told: so such a test sets them for itself alone, scripts whether the machine
// has a sound card (and whether the device runs out of memory), and starts the
// process's audio over before and after.
// These tests then run one after another in one process (a --gtest_filter
// over several of them) as they do each in a process of its own (CTest).
#pragma once

#include "sound_cards.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace testenv {

class AudioDriverTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // SDL's audio driver for this test ("dummy", "alsa", "no-such-driver").
    // SDL reads it when its audio starts, and its audio threads read the
    // environment while they run: so choosing a driver (or ALSA's set-up)
    // starts the process's audio over first, as at the start of the test.
    void useDriver(const std::string& name);
    // SDL on ALSA with `config` as ALSA's whole configuration, in a file of
    // its own (ALSA reads its configuration again only when the files' names,
    // or the second they changed in, differ); "" is none at all.
    void useAlsaSetUpBy(const std::string& config);
    // SDL on ALSA with the system's configuration, and a home folder of the
    // test's own whose ~/.asoundrc holds `asoundrc`, as the player's does.
    void useAsoundrc(const std::string& asoundrc);
    // What the mixer hears when it asks whether the machine has a sound card
    // (a usable one, or none), or the whole answer.
    void pretendSoundCard(bool present);
    void pretendSoundCards(const platform::SoundCardCheck& cards);

private:
    std::optional<std::string> m_driverBefore, m_alsaConfigBefore, m_homeBefore;
};

}  // namespace testenv
