/*
 * One process-wide fault script, built on first call and shared by tests and DirectSoundCreate8.
 */
#include "sound_device_faults.h"

namespace platform {

SoundDeviceFaults& SoundDeviceFaults::instance() {
    static SoundDeviceFaults faults;
    return faults;
}

}  // namespace platform
