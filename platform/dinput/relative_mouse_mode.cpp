#include "relative_mouse_mode.h"

#include <SDL.h>

namespace platform {

void RelativeMouseMode::startTracking() {
    m_focused = SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetKeyboardFocus() != nullptr;
    update();
}

void RelativeMouseMode::deviceAcquired() {
    ++m_acquiredDevices;
    update();
}

void RelativeMouseMode::deviceUnacquired() {
    if (m_acquiredDevices > 0) --m_acquiredDevices;
    update();
}

void RelativeMouseMode::focusGained() {
    m_focused = true;
    update();
}

void RelativeMouseMode::focusLost() {
    m_focused = false;
    update();
}

void RelativeMouseMode::update() {
    const bool want = wanted();
    if (on() != want) askSdlToSwitch(want);
}

bool RelativeMouseMode::on() const {
    if (m_script) return m_script->on;
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetRelativeMouseMode();
}

void RelativeMouseMode::askSdlToSwitch(bool relative) {
    if (m_script) {
        if (m_script->grants) m_script->on = relative;
        return;
    }
    // Turning it off also lets go of the pointer's grab and shows the pointer
    // again, unless the program itself hid it (ShowCursor). Whether SDL did
    // it is read back from SDL, not from this call's result.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

}  // namespace platform
