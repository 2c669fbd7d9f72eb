// Starts SDL's video on a display the player can see.
//
// Left to itself, SDL goes on from a display it cannot reach to the next
// driver it knows, down to its offscreen one, and the game would then play on
// unseen until killed. Here SDL is handed one driver at a time, by a hint
// that outranks SDL_VIDEODRIVER: the drivers of the displays the environment
// names (X11 when DISPLAY is set, Wayland when WAYLAND_DISPLAY is), in SDL's
// order of preference, or else the ones SDL_VIDEODRIVER lists, in its order;
// a headless driver, as the tests run on, only when it is listed there.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The drivers a SDL_VIDEODRIVER value lists, in its order: names separated by
// commas, in lower case (SDL ignores case), blanks and empty names dropped.
// None for an empty value, which counts as not set.
std::vector<std::string> videoDriversListed(const std::string& value);

// Starts SDL's video subsystem. When no display can be opened, returns false
// with the reason in our words, naming each display tried and why it could
// not be opened, SDL's own words in brackets. A refusal is final for the
// process: later calls give the same reason without probing again.
bool startVideo(std::string& why);

// Where the running video driver puts its windows, as a person reads it: "on
// the X display :0", "on the Wayland display wayland-0", or, for a driver
// without a display, "with the video driver offscreen".
std::string whereWindowsShow();

}  // namespace platform
