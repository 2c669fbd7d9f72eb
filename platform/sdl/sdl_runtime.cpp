#include "sdl_runtime.h"

#include "diagnostics.h"
#include "video_start.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace platform {

void leaveTheSoftwareRasteriserOneCoreShort() {
    if (std::getenv("LP_NUM_THREADS")) return;
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned threads = cores > 2 ? cores - 1 : 1;
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

bool startSdlQuietly(uint32_t subsystems, std::string& why) {
    if (SDL_WasInit(subsystems) == subsystems) return true;
    // Our tick counter and input are our own; SDL must not install signal
    // handlers that would turn Ctrl+C into a quit event we never asked for.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (subsystems & SDL_INIT_VIDEO) {
        leaveTheSoftwareRasteriserOneCoreShort();
        if (!startVideo(why)) return false;
    }
    if (SDL_InitSubSystem(subsystems) != 0) {
        why = SDL_GetError();
        return false;
    }
    return true;
}

bool ensureSdl(uint32_t subsystems) {
    // Every caller that needs SDL asks for it; a refusal is said the first time.
    std::string why;
    if ((subsystems & SDL_INIT_VIDEO) && !startSdlQuietly(SDL_INIT_VIDEO, why)) {
        sayOnce(why);
        return false;
    }
    if (startSdlQuietly(subsystems, why)) return true;
    sayOnce("SDL could not start: " + why);
    return false;
}

}  // namespace platform
