/*
 * Turns scripted keyboard, mouse and focus input into SDL events pushed onto SDL's queue, where
 * the platform input state picks them up along with real events. Each pushing function first calls
 * startEvents, which brings up SDL's event subsystem and has InputState start listening; if SDL
 * cannot start, the input is dropped. DIK codes are translated through sdlScancodeFromDik, and
 * codes without an SDL scancode set InputState directly. The fault helpers write into InputState's
 * InputFaults.
 */
#include "host_input.h"

#include "key_codes.h"
#include "sdl_runtime.h"

#include <SDL.h>

namespace host {

using platform::InputState;

namespace {

// Host input goes through SDL's queue; the state follows it at the next pump.
bool startEvents() {
    if (!platform::ensureSdl(SDL_INIT_EVENTS)) return false;
    InputState::instance().ensureListening();
    return true;
}

void pushScancode(int scancode, bool down) {
    // Scancodes outside 1..SDL_NUM_SCANCODES-1 are dropped silently. The key symbol is derived
    // from the scancode through SDL's current keymap, so code reading either field sees the same
    // key.
    if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_NUM_SCANCODES || !startEvents()) return;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    SDL_PushEvent(&event);
}

void pushKey(int dik, bool down) {
    const int scancode = platform::sdlScancodeFromDik(dik);
    // A DIK with no SDL scancode bypasses the queue and changes InputState immediately instead of
    // at the next pump.
    if (scancode != SDL_SCANCODE_UNKNOWN) {
        pushScancode(scancode, down);
    } else if (startEvents()) {
        InputState::instance().setKey(dik, down);
    }
}

// Maps the 0-3 button numbering to SDL buttons; any other number gives 0, which pushButton treats
// as no button and ignores.
Uint8 sdlButton(int button) {
    switch (button) {
        case 0: return SDL_BUTTON_LEFT;
        case 1: return SDL_BUTTON_RIGHT;
        case 2: return SDL_BUTTON_MIDDLE;
        case 3: return SDL_BUTTON_X1;
        default: return 0;
    }
}

void pushButton(int button, bool down) {
    const Uint8 sdl = sdlButton(button);
    if (!sdl || !startEvents()) return;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = sdl;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press or release is reported as a single click.
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}

}  // namespace

void pressKey(int dik) { pushKey(dik, true); }
void releaseKey(int dik) { pushKey(dik, false); }
void pressPhysicalKey(int usbUsage) { pushScancode(usbUsage, true); }
void releasePhysicalKey(int usbUsage) { pushScancode(usbUsage, false); }

void moveMouse(int dx, int dy) {
    if (!startEvents()) return;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    // Only relative motion is set; the absolute x and y stay 0.
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    SDL_PushEvent(&event);
}

void turnMouseWheel(int notches) {
    if (!startEvents()) return;
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

void pressMouseButton(int button) { pushButton(button, true); }
void releaseMouseButton(int button) { pushButton(button, false); }

void setWindowFocus(bool focused) {
    if (!startEvents()) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

bool mouseInRelativeMode() { return InputState::instance().relativeMouse().on(); }

bool cursorShown() { return SDL_WasInit(SDL_INIT_VIDEO) && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void releaseAllInput() {
    // Events still queued would press keys again after this.
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
        SDL_FlushEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
    }
    InputState::instance().releaseEverything();
}

platform::InputFaults& inputFaults() { return InputState::instance().faults(); }
// Resets every scripted input fault at once, including the keyboard and mouse read failures.
void clearInputFaults() { InputState::instance().faults() = platform::InputFaults{}; }
// Sets the count rather than adding to it, so a second call replaces the first.
void failKeyboardReads(int count) { inputFaults().keyboard.failingReads = count; }
void failMouseReads(int count) { inputFaults().mouse.failingReads = count; }

int liveDirectInputObjects() { return InputState::instance().liveObjects(); }

}  // namespace host
