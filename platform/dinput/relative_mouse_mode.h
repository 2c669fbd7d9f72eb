// Whether the mouse is the game's own device or the desktop's pointer.
//
// While a mouse device is acquired and the program's window has the keyboard
// focus, SDL's relative mode is on: motion then arrives as the mouse's own
// counts (raw motion on X11), not stopped where the desktop's pointer would
// meet the screen's edge and without the desktop's pointer acceleration, and
// the pointer is kept inside the window. As soon as the window loses the
// focus, or no mouse device is acquired any more, the desktop gets its
// pointer back; it is the game's again when the focus returns.
//
// SDL may not follow: a driver without relative mode (the offscreen one)
// refuses, and before SDL's video has started there is nothing to ask. What
// counts is SDL's own mode, never what was asked for; every event compares
// the two and asks SDL again while they differ, so a refusal is not taken for
// relative mode, and a driver that can give it later still gets asked.
#pragma once

#include <optional>

namespace platform {

// SDL's side of relative mode, scripted by tests: the offscreen driver they
// run on has no relative mode and refuses every request.
struct ScriptedRelativeMode {
    bool grants = true;  // whether a request is carried out
    bool on = false;     // the mode SDL is in
};

class RelativeMouseMode {
public:
    // While `script` holds a value, it stands in for SDL.
    explicit RelativeMouseMode(std::optional<ScriptedRelativeMode>& script) : m_script(script) {}

    // Starts from what SDL knows of the focus now; events keep it up to date.
    void startTracking();

    void deviceAcquired();
    void deviceUnacquired();
    void focusGained();
    void focusLost();
    // Asks SDL again if its mode is not the wanted one.
    void update();

    // Whether SDL is in relative mode (the motion is the mouse's own counts,
    // not the pointer's).
    bool on() const;

private:
    bool wanted() const { return m_acquiredDevices > 0 && m_focused; }
    void askSdlToSwitch(bool relative);

    std::optional<ScriptedRelativeMode>& m_script;
    int m_acquiredDevices = 0;
    bool m_focused = false;
};

}  // namespace platform
