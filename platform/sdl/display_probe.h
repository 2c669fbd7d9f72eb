// Whether a display server listens where the environment points. SDL's word
// for a display it could not open is the same whatever went wrong; a person
// needs to know whether anything is there at all. Asked only after SDL has
// failed, by connecting to the server's socket as the display libraries do.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class Listening { yes, no, unknown };

// Where an X display lives: DISPLAY is [host]:number[.screen]. An empty host
// (or "unix") is this machine, over the local socket; any other host is
// reached over TCP at port 6000 + number.
struct XDisplayAddress {
    std::string host;
    int number = 0;
};
std::optional<XDisplayAddress> parseXDisplay(const std::string& display);

Listening xServerListens(const std::string& display);
// `socketPath` is WAYLAND_DISPLAY when absolute, else joined to XDG_RUNTIME_DIR.
Listening waylandCompositorListens(const std::string& socketPath);

}  // namespace platform
