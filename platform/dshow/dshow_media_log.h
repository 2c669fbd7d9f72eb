// What FFmpeg says about a clip, in our words. FFmpeg's log goes through
// our callback instead of its own: a line at error level or worse becomes
// one line of ours naming the file, once per file the splitter opened;
// lower levels stay silent. Internal to the layer.
//
// The callback finds the file in a marker of the thread that logs: while a
// file opens, in the opening thread's MediaLogOpening; while a thread
// streams a file, in its MediaLogStreaming, whatever context logs there
// (the splitter's reader and the probe FFmpeg makes of the file, the
// decoders, the scaler, the resampler); while a decoder opens on the
// graph's thread, in the MediaLogOpening of openDecoder
// (dshow_decoder_open.h). Lines no file can be put to are said once for the
// whole run, without a file.
#pragma once

#include <mutex>
#include <string>

namespace platform {

// Puts our callback in place of FFmpeg's own; once per process, whoever
// calls it first. Every filter that opens an FFmpeg context calls it.
void routeLibraryLog();

// One file read through FFmpeg. Thread-safe: the callback reaches it from
// every thread that reads or decodes the file.
class MediaLog {
public:
    explicit MediaLog(std::string path);
    MediaLog(const MediaLog&) = delete;
    MediaLog& operator=(const MediaLog&) = delete;

    // The first call says the file is damaged, with FFmpeg's words as the
    // reason; later calls say nothing.
    void sayDamaged(const std::string& reason);
    // A line FFmpeg said as the file opened, before anything of it plays:
    // said as sayDamaged does once a stream of the file starts playing.
    // Until then it is kept back, and a file none of whose streams can be
    // shown is named as not loaded instead.
    void sayOncePlaying(const std::string& reason);
    // A stream of the file starts playing (its streaming thread begins).
    void playing();

    // The decoder for the file's sound would not open, FFmpeg's words as the
    // reason (empty when it said none): the clip plays on without sound, and
    // the first call says so. FFmpeg says the same words again as it probes
    // the file; they are that fault, not damage, and say nothing more.
    void soundDecoderRefused(const std::string& reason);

    // A decoder would not take the file's video; `why` names the fault as
    // the file's not-loaded line gives it ("its picture is too large (...)").
    // Kept for the splitter: when none of the file's streams can be shown,
    // that is why. The first call counts.
    void videoRefused(const std::string& why);
    // Why the video was refused, or empty.
    std::string whyVideoRefused() const;

private:
    void sayDamagedLocked(const std::string& reason);

    const std::string m_path;
    mutable std::mutex m_lock;  // guards everything below
    bool m_saidDamaged = false;
    bool m_playing = false;
    std::string m_keptUntilPlaying;
    bool m_soundRefused = false;
    std::string m_soundRefusal;
    std::string m_videoRefusal;
};

// While a file is being opened, FFmpeg's lines on the opening thread are
// held back, those of the reader and of the contexts FFmpeg makes by itself
// to probe the file alike: a file that fails to open is reported as not
// loaded instead, and the player reads one line about it, not two.
class MediaLogOpening {
public:
    explicit MediaLogOpening(MediaLog* log);
    ~MediaLogOpening();
    MediaLogOpening(const MediaLogOpening&) = delete;
    MediaLogOpening& operator=(const MediaLogOpening&) = delete;

    // The file opened: what was held back is said once it plays.
    void opened();

    // The callback's side: the opening under way on the calling thread, or null.
    static MediaLogOpening* current();
    // Keeps the first line until opened(); after, it is said once the file plays.
    void report(const std::string& reason);
    // The first line held back, or empty.
    const std::string& held() const { return m_held; }

private:
    MediaLog* m_log;
    bool m_opened = false;
    std::string m_held;
    MediaLogOpening* m_outer;
};

// While a thread streams a file (a splitter's streaming thread reads it
// and, through the filters it delivers to, decodes, scales and resamples
// it), FFmpeg's lines on that thread are put to that file: those of the
// reader and the probe of the file opened anew, the decoders, the scaler
// and the resampler. A damaged clip is then named once, whichever context
// saw the damage first.
class MediaLogStreaming {
public:
    explicit MediaLogStreaming(MediaLog* log);
    ~MediaLogStreaming();
    MediaLogStreaming(const MediaLogStreaming&) = delete;
    MediaLogStreaming& operator=(const MediaLogStreaming&) = delete;

    // The callback's side: the file the calling thread streams, or null.
    static MediaLog* current();

private:
    MediaLog* m_outer;
};

}  // namespace platform
