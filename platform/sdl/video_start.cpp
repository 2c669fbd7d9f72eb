#include "video_start.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string describeDisplay(const std::string& driver) {
    if (driver == "x11") {
        const std::string display = environment("DISPLAY");
        return "the X display " + (display.empty() ? "(DISPLAY is not set)" : display);
    }
    if (driver == "wayland") {
        const std::string display = environment("WAYLAND_DISPLAY");
        return "the Wayland display " + (display.empty() ? "wayland-0" : display);
    }
    return "the video driver " + driver;
}

// Asked to connect by a socket name without a runtime directory to find it
// in, libwayland writes its own complaint to stderr; the answer is known
// without asking.
std::string waylandCannotBeAsked() {
    const std::string display = environment("WAYLAND_DISPLAY");
    if (display.rfind('/', 0) == 0 || !environment("XDG_RUNTIME_DIR").empty()) return "";
    return "XDG_RUNTIME_DIR is not set";
}

// The drivers of the display session the environment names, in SDL's order.
std::vector<std::string> sessionDrivers() {
    const bool x11 = !environment("DISPLAY").empty();
    const bool wayland = !environment("WAYLAND_DISPLAY").empty();
    std::vector<std::string> drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        if ((driver == "x11" && x11) || (driver == "wayland" && wayland)) drivers.push_back(driver);
    }
    return drivers;
}

std::string whyNoSessionDriver() {
    if (environment("DISPLAY").empty() && environment("WAYLAND_DISPLAY").empty())
        return "no display to show the game on: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return "no display to show the game on: this SDL has no X11 or Wayland video driver";
}

bool tryDriver(const std::string& driver, std::string& refusal) {
    if (driver == "wayland") {
        refusal = waylandCannotBeAsked();
        if (!refusal.empty()) return false;
    }
    // SDL_VIDEODRIVER, when set, outranks this hint: then it names the driver itself.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    refusal = SDL_GetError();
    return false;
}

std::string startOrSayWhyNot() {
    const std::string asked = environment("SDL_VIDEODRIVER");
    const std::vector<std::string> drivers = asked.empty() ? sessionDrivers() : std::vector{asked};
    if (drivers.empty()) return whyNoSessionDriver();
    std::string refusals;
    for (const std::string& driver : drivers) {
        std::string refusal;
        if (tryDriver(driver, refusal)) return "";
        if (!refusals.empty()) refusals += "; ";
        refusals += describeDisplay(driver) + " could not be opened: " + refusal;
    }
    return refusals;
}

}  // namespace

bool startVideo(std::string& why) {
    static std::mutex lock;
    static std::string refused;  // empty until a start has failed
    std::lock_guard<std::mutex> guard(lock);
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (refused.empty()) refused = startOrSayWhyNot();
    if (refused.empty()) return true;
    why = refused;
    return false;
}

}  // namespace platform
