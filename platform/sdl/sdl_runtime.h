// Starts SDL's subsystems once for the whole process, on first use.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Starts the given SDL subsystems (SDL_INIT_* flags) if they are not yet running.
// Video starts only on a display the player can see (video_start.h).
// Returns false, and writes the reason to stderr once per process, when SDL
// refuses: a display that could not be opened is named, whoever asks.
bool ensureSdl(uint32_t subsystems);
// The same, for a caller that says the failure in its own words: the reason
// goes to `why` (SDL's own; for video, the displays tried), nothing is written.
bool startSdlQuietly(uint32_t subsystems, std::string& why);

// Without a GPU, Mesa's software rasteriser fills pixels on one thread per
// core by default, which leaves the program's own thread (transforming,
// lighting and handing over the next slice of work) competing with them for a
// core: frames then stall now and then. Unless the user has chosen a number
// (LP_NUM_THREADS), it gets one thread fewer than there are cores. Drivers
// for a GPU ignore the setting. Called before the video subsystem starts.
void leaveTheSoftwareRasteriserOneCoreShort();

}  // namespace platform
