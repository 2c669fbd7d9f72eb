// ALSA's own error lines ("ALSA lib conf.c:...: No such file or directory"),
// kept back on this thread while the audio output starts and opens. On a
// machine without a sound card ALSA writes a page of them that only say there
// is no card; the mixer then decides whether they are worth showing.
//
// What reaches stderr of them does so once in the process: ALSA reads a
// configuration it cannot parse (a broken ~/.asoundrc) again at every call
// it makes and says so each time, and the audio output is opened again by
// every client that asks for it after a failed open.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace platform {

class HeldAlsaMessages {
public:
    // From now on ALSA's lines from this thread are kept by this holder, not
    // written. Holders nest: the newest one on the thread keeps the lines.
    HeldAlsaMessages();
    // ALSA's lines go where they went before this holder began: to the holder
    // around it, if there is one, else ALSA writes them itself again. What
    // this holder still keeps is written out as writeOut does.
    ~HeldAlsaMessages();
    HeldAlsaMessages(const HeldAlsaMessages&) = delete;
    HeldAlsaMessages& operator=(const HeldAlsaMessages&) = delete;
    // Only in a scope (a local variable), so that holders on a thread end in
    // the reverse order they began and each hands back to the one before it.
    static void* operator new(std::size_t) = delete;
    static void* operator new[](std::size_t) = delete;

    // Lets the lines written to stderr be written again: for the audio
    // output started over.
    static void forgetWrittenLines();

    // Writes the lines kept so far where ALSA would have written them without
    // this holder: to the holder around it, which decides in its turn, or to
    // stderr when there is none, each line that is not there already.
    void writeOut();
    void discard() { m_lines.clear(); }

private:
    using LocalHandler = void (*)(const char*, int, const char*, int, const char*, va_list);
    static void keep(const char* file, int line, const char* function, int error, const char* format,
                     va_list arguments);

    std::string m_lines;
    LocalHandler m_previousHandler;
    HeldAlsaMessages* m_previousHolder;
};

// While it lasts, ALSA's lines are dropped, from every thread: for a thread
// of the audio library's own, where no holder reaches, that only asks ALSA
// again what it has asked before. Afterwards ALSA writes its lines itself, or
// the thread's holder keeps them, as before. One at a time in the process.
class DroppedAlsaLines {
public:
    DroppedAlsaLines();
    ~DroppedAlsaLines();
    DroppedAlsaLines(const DroppedAlsaLines&) = delete;
    DroppedAlsaLines& operator=(const DroppedAlsaLines&) = delete;
};

}  // namespace platform
