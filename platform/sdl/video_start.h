// Starts SDL's video on a display the player can see.
//
// Left to itself, SDL goes on from a display it cannot reach to its
// offscreen driver, and the game would then play on unseen until killed.
// Here only the drivers of the session the environment names are tried (X11
// when DISPLAY is set, Wayland when WAYLAND_DISPLAY is), in SDL's order of
// preference; any other driver, the headless ones the tests run on
// included, only when SDL_VIDEODRIVER asks for it.
#pragma once

#include <string>

namespace platform {

// Starts SDL's video subsystem. When no display can be opened, returns false
// with the reason in our words, naming each display tried and SDL's answer.
// A refusal is final for the process: later calls give the same reason
// without probing again.
bool startVideo(std::string& why);

}  // namespace platform
