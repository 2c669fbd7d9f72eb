/*
 * Starts SDL's video on one driver at a time, so SDL never falls through to a driver whose windows
 * nobody sees. startVideo runs once per process under a mutex. reasonVideoWontStart takes the
 * drivers SDL_VIDEODRIVER lists, or else those of the displays the environment names, and hands
 * each to tryDriver. tryDriver first rules out what is known without SDL, then forces the driver
 * by hint and starts the subsystem. Each refusal is put in words, probing the display's socket for
 * X11 and Wayland, and the refusals are joined with "; ".
 */
#include "video_start.h"

#include "display_probe.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

// An unset variable and one set empty both give "", so callers treat them alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string lowerCase(std::string text) {
    // The char goes through unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string waylandDisplayName() {
    const std::string name = environment("WAYLAND_DISPLAY");
    return name.empty() ? "wayland-0" : name;  // libwayland's own default
}

// Where libwayland looks for the compositor; empty when it has nowhere to look.
std::string waylandSocketPath() {
    const std::string name = waylandDisplayName();
    // The name is never empty here, since waylandDisplayName falls back to "wayland-0", so name[0]
    // is in range.
    if (name[0] == '/') return name;
    const std::string directory = environment("XDG_RUNTIME_DIR");
    // For example, XDG_RUNTIME_DIR=/run/x with WAYLAND_DISPLAY unset gives "/run/x/wayland-0".
    return directory.empty() ? "" : directory + "/" + name;
}

std::string describeDisplay(const std::string& driver) {
    if (driver == "x11") {
        const std::string display = environment("DISPLAY");
        return display.empty() ? "an X display" : "the X display " + display;
    }
    if (driver == "wayland") return "the Wayland display " + waylandDisplayName();
    return "the video driver " + driver;
}

bool sdlHasDriver(const std::string& driver) {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        if (lowerCase(SDL_GetVideoDriver(i)) == driver) return true;
    return false;
}

// The drivers of the displays the environment names, in SDL's order.
std::vector<std::string> driversForNamedDisplays() {
    const bool x11 = !environment("DISPLAY").empty();
    const bool wayland = !environment("WAYLAND_DISPLAY").empty();
    std::vector<std::string> drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string driver = SDL_GetVideoDriver(i);
        // SDL's names are compared as given here, unlike in sdlHasDriver.
        if ((driver == "x11" && x11) || (driver == "wayland" && wayland)) drivers.push_back(driver);
    }
    return drivers;
}

std::string whyNoNamedDisplayCanBeTried() {
    if (environment("DISPLAY").empty() && environment("WAYLAND_DISPLAY").empty())
        return "no display to show the game on: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return "no display to show the game on: this SDL has no X11 or Wayland video driver";
}

// What is known without asking SDL. Libwayland, asked to connect with
// nowhere to look, would write its own complaint to stderr.
std::string refusalBeforeAsking(const std::string& driver) {
    if (driver == "x11" && environment("DISPLAY").empty()) return "DISPLAY is not set";
    if (driver == "wayland" && waylandSocketPath().empty()) return "XDG_RUNTIME_DIR is not set";
    // Only a driver other than x11 or wayland, or one whose environment is in place, reaches this
    // check.
    if (!sdlHasDriver(driver)) return "this SDL has no video driver by that name";
    return "";
}

std::string plainWords(Listening listening, const std::string& server) {
    if (listening == Listening::no) return "no " + server + " answers there";
    // The socket accepted a connection, so whatever went wrong happened after connecting.
    if (listening == Listening::yes) return "the " + server + " there answers, but SDL could not use it";
    return "SDL could not connect to it";
}

// SDL says the same whatever went wrong; whether anything is there at all
// is what a person needs to know.
std::string explainRefusal(const std::string& driver, const std::string& sdlSays) {
    std::string plain = "SDL could not start it";
    // Only X11 and Wayland are probed; any other driver keeps the generic words.
    if (driver == "x11") plain = plainWords(xServerListens(environment("DISPLAY")), "X server");
    if (driver == "wayland")
        plain = plainWords(waylandCompositorListens(waylandSocketPath()), "Wayland compositor");
    return plain + " (" + sdlSays + ")";
}

bool tryDriver(const std::string& driver, std::string& refusal) {
    refusal = refusalBeforeAsking(driver);
    if (!refusal.empty()) return false;
    // At a lower priority SDL_VIDEODRIVER, even set empty, would outrank the
    // hint, and SDL would go on through every driver it has.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    // Each try overrides the last driver's hint, so drivers are tried in the list's order.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    refusal = explainRefusal(driver, SDL_GetError());
    return false;
}

std::string reasonVideoWontStart() {
    std::vector<std::string> drivers = videoDriversListed(environment("SDL_VIDEODRIVER"));
    if (drivers.empty()) drivers = driversForNamedDisplays();
    if (drivers.empty()) return whyNoNamedDisplayCanBeTried();
    std::string refusals;
    for (const std::string& driver : drivers) {
        std::string refusal;
        // The first driver that starts ends the search with an empty reason, which startVideo
        // reads as success.
        if (tryDriver(driver, refusal)) return "";
        if (!refusals.empty()) refusals += "; ";
        // For example: "the X display :0 could not be opened: no X server answers there (SDL's
        // words)".
        refusals += describeDisplay(driver) + " could not be opened: " + refusal;
    }
    return refusals;
}

}  // namespace

std::vector<std::string> videoDriversListed(const std::string& value) {
    std::vector<std::string> drivers;
    std::istringstream names(value);
    std::string name;
    while (std::getline(names, name, ',')) {
        const size_t first = name.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        const size_t last = name.find_last_not_of(" \t");
        // Blanks are trimmed at both ends: " X11, ,wayland" gives {"x11", "wayland"}, and the
        // blank middle name is skipped.
        drivers.push_back(lowerCase(name.substr(first, last - first + 1)));
    }
    return drivers;
}

bool startVideo(std::string& why) {
    static std::mutex lock;
    static std::string refused;  // empty until a start has failed
    // The lock makes concurrent first callers share one probe instead of racing SDL_InitSubSystem.
    std::lock_guard<std::mutex> guard(lock);
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Once a refusal is stored it is never recomputed; a success leaves refused empty and later
    // calls return at SDL_WasInit.
    if (refused.empty()) refused = reasonVideoWontStart();
    if (refused.empty()) return true;
    why = refused;
    return false;
}

std::string whereWindowsShow() {
    const char* running = SDL_GetCurrentVideoDriver();
    // With no driver running, SDL's null name is described as the video driver "none".
    const std::string driver = lowerCase(running ? running : "none");
    const bool hasDisplay = driver == "x11" || driver == "wayland";
    return (hasDisplay ? "on " : "with ") + describeDisplay(driver);
}

}  // namespace platform
