// Whether the machine has a sound card, and whether this user may use it:
// what tells a machine without sound from a sound set-up that fails. The
// audio library's device list cannot tell them apart: on ALSA it shows only
// devices that carry a description, so a machine with a card whose default
// device is broken or hand-written (an ~/.asoundrc naming a PCM that does not
// exist) lists none either.
//
// ALSA counts a card only when it can open the card's control device, so a
// user without the right to (outside the group that owns /dev/snd, or in a
// container that maps that group to nobody) would be told there is no card.
// The device nodes tell the two apart: a node whose open is refused for want
// of permission is a card that is there.
//
// Tests script the answer through host.h (the machine they run on may have a
// card or not); the layer's own code only reads it.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct SoundCardCheck {
    enum class Found { None, Usable, NotPermitted };
    Found found = Found::None;
    // NotPermitted: the device node and the system's reason, as in
    // "/dev/snd/controlC0: Permission denied".
    std::string why;
};

struct SoundCards {
    std::optional<SoundCardCheck> scripted;  // the answer instead of the machine's

    static SoundCards& instance();
    void clear() { *this = SoundCards{}; }
};

// The machine's answer: Usable when ALSA finds a card; else what the control
// device nodes in ALSA's device directory say; or what a test scripted.
SoundCardCheck checkSoundCards();

// The nodes' side alone, in `directory` (ALSA's is /dev/snd): Usable when a
// card's control device opens, NotPermitted when one is there but its open is
// refused for want of permission, None otherwise (no node, or nodes with no
// device behind them).
SoundCardCheck checkControlDevicesIn(const std::string& directory);

}  // namespace platform
