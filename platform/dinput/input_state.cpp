/*
 * Keeps the key, mouse button and motion state that the DirectInput devices read, fed by SDL
 * events. ensureListening installs onEvent as a listener once. Each event then updates the
 * 256-entry key array or the four buttons, or adds motion to every registered sink, and after that
 * gives the relative mouse a chance to update.
 */
#include "input_state.h"

#include "event_pump.h"
#include "key_codes.h"

#include <SDL.h>

namespace platform {

namespace {

// SDL's button numbers (1 left, 2 middle, 3 right, 4 and 5 extra) as DirectInput's.
int buttonIndex(Uint8 sdlButton) {
    // Right maps to 1 and middle to 2, the reverse of SDL's order. SDL_BUTTON_X2 and any other
    // button return -1, which setButton ignores.
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        default: return -1;
    }
}

// Each wheel notch counts as 120 in lZ, so two notches give 240.
constexpr LONG kWheelNotch = 120;

}  // namespace

// Never destroyed: devices released by other objects' destructors at exit
// still find it.
InputState& InputState::instance() {
    static InputState* state = new InputState();
    return *state;
}

void InputState::ensureListening() {
    // Guards against installing a second listener, which would apply every event twice.
    if (m_listening) return;
    m_listening = true;
    m_relativeMouse.startTracking();
    addEventListener([this](const SDL_Event& event) { onEvent(event); });
}

void InputState::setKey(int dik, bool down) {
    // A code of 0 or of 256 and above changes no key.
    if (dik > 0 && dik < 256) m_keys[dik] = down ? kPressed : 0;
}

void InputState::setButton(int index, bool down) {
    if (index >= 0 && index < 4) m_buttons[index] = down ? kPressed : 0;
}

void InputState::addMotion(LONG dx, LONG dy, LONG dz) {
    // Every acquired mouse gets the same motion in its own accumulator, so each one reads the
    // motion since its own last read.
    for (MouseMotion* sink : m_sinks) {
        sink->dx += dx;
        sink->dy += dy;
        sink->dz += dz;
    }
}

// Clears held keys and buttons but not motion already added to the sinks.
void InputState::releaseEverything() {
    for (BYTE& k : m_keys) k = 0;
    for (BYTE& b : m_buttons) b = 0;
}

void InputState::onEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            setKey(dikFromSdlScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            addMotion(event.motion.xrel, event.motion.yrel, 0);
            break;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel has its sign reversed so lZ keeps one direction either way: y of 1
            // when flipped adds -120.
            const LONG notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                                 : event.wheel.y;
            addMotion(0, 0, notches * kWheelNotch);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            setButton(buttonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) m_relativeMouse.focusGained();
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m_relativeMouse.focusLost();
            break;
        default:
            break;
    }
    // SDL may have refused relative mode before, or had no video yet: any
    // event is a chance to ask again.
    m_relativeMouse.update();
}

}  // namespace platform
