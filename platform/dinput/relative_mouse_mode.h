// Whether the mouse is the game's own device or the desktop's pointer.
//
// While a mouse device is acquired and the program's window has the keyboard
// focus, SDL's relative mode is on: motion then arrives as the mouse's own
// counts (raw motion on X11), not stopped where the desktop's pointer would
// meet the screen's edge and without the desktop's pointer acceleration, and
// the pointer is kept inside the window. As soon as the window loses the
// focus, or no mouse device is acquired any more, the desktop gets its
// pointer back; it is the game's again when the focus returns.
#pragma once

namespace platform {

class RelativeMouseMode {
public:
    // Starts from what SDL knows of the focus now; events keep it up to date.
    void startTracking();

    void deviceAcquired();
    void deviceUnacquired();
    void focusGained();
    void focusLost();

    // Whether the layer has asked SDL for relative mode (SDL may have none to
    // give, as with the offscreen driver; the motion is then the pointer's).
    bool wanted() const { return m_wanted; }

private:
    void update();

    int m_acquiredDevices = 0;
    bool m_focused = false;
    bool m_wanted = false;
};

}  // namespace platform
