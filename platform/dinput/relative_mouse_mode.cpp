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
    const bool wanted = m_acquiredDevices > 0 && m_focused;
    if (wanted == m_wanted) return;
    m_wanted = wanted;
    // Turning it off also lets go of the pointer's grab and shows the pointer
    // again, unless the program itself hid it (ShowCursor).
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE);
}

}  // namespace platform
