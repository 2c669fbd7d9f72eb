// Scripted sound device behaviour for tests: creations that fail for want of
// memory, which no machine can be made to do on cue. Set through host.h; the
// layer's own code only reads it.
#pragma once

namespace platform {

struct SoundDeviceFaults {
    int creationsOutOfMemory = 0;  // this many DirectSoundCreate calls run out of memory

    static SoundDeviceFaults& instance();
    void clear() { *this = SoundDeviceFaults{}; }
};

}  // namespace platform
