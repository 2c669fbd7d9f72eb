// Whether the machine has a sound card at all, as ALSA counts its cards: what
// tells a machine without sound from a sound set-up that fails. The audio
// library's device list cannot tell them apart: on ALSA it shows only devices
// that carry a description, so a machine with a card whose default device is
// broken or hand-written (an ~/.asoundrc naming a PCM that does not exist)
// lists none either.
//
// Tests script the answer through host.h (the machine they run on may have a
// card or not); the layer's own code only reads it.
#pragma once

#include <optional>

namespace platform {

struct SoundCards {
    std::optional<bool> scripted;  // the answer instead of ALSA's; unset: ALSA is asked
    int checks = 0;                // observed: how often the layer asked

    static SoundCards& instance();
    void clear() { *this = SoundCards{}; }
};

// True when ALSA finds at least one sound card, or what a test scripted.
bool machineHasSoundCard();

}  // namespace platform
