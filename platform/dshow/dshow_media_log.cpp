#include "dshow_media_log.h"

#include "diagnostics.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {

thread_local MediaLogOpening* t_opening = nullptr;
thread_local MediaLog* t_streaming = nullptr;

// FFmpeg ORs flags into a line's level above its low byte (a colour,
// AV_LOG_C); its own callback strips them the same way before it compares.
constexpr int kLevelBits = 0xff;

std::string lineText(const char* format, va_list args) {
    char text[1024];
    const int length = std::vsnprintf(text, sizeof text, format, args);
    std::string line(text, length < 0 ? 0 : std::min<size_t>(size_t(length), sizeof text - 1));
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

// A line no file can be put to: said once for the whole run.
void sayUnnamed(const std::string& reason) {
    sayOnce("a video is damaged or cannot be played in full (" + reason + ")", "video damaged, no file named");
}

// The file a line is about: while a file opens on this thread, that file,
// which holds the line back; else the file this thread streams.
void onLibraryLine(void*, int level, const char* format, va_list args) {
    if ((level & kLevelBits) > AV_LOG_ERROR) return;
    const std::string reason = lineText(format, args);
    if (MediaLogOpening* opening = MediaLogOpening::current())
        opening->report(reason);
    else if (MediaLog* streamed = MediaLogStreaming::current())
        streamed->sayDamaged(reason);
    else
        sayUnnamed(reason);
}

}  // namespace

void routeLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);  // spares FFmpeg the work of lines we drop
        av_log_set_callback(onLibraryLine);
    });
}

MediaLog::MediaLog(std::string path) : m_path(std::move(path)) {}

void MediaLog::sayDamaged(const std::string& reason) {
    std::lock_guard<std::mutex> guard(m_lock);
    sayDamagedLocked(reason);
}

// The probe FFmpeg makes of the file repeats a sound decoder's refusal; the
// player has read that line already, and it is no damage.
void MediaLog::sayDamagedLocked(const std::string& reason) {
    if (m_saidDamaged || (m_soundRefused && reason == m_soundRefusal)) return;
    m_saidDamaged = true;
    std::fprintf(stderr, "platform: the video %s is damaged or cut short; it plays to where it can (%s)\n",
                 m_path.c_str(), reason.c_str());
}

void MediaLog::sayOncePlaying(const std::string& reason) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_playing)
        sayDamagedLocked(reason);
    else if (m_keptUntilPlaying.empty())
        m_keptUntilPlaying = reason;
}

void MediaLog::playing() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_playing = true;
    if (!m_keptUntilPlaying.empty()) sayDamagedLocked(m_keptUntilPlaying);
    m_keptUntilPlaying.clear();
}

void MediaLog::soundDecoderRefused(const std::string& reason) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_soundRefused) return;
    m_soundRefused = true;
    m_soundRefusal = reason;
    const std::string why = reason.empty() ? "" : " (" + reason + ")";
    std::fprintf(stderr, "platform: the video %s: its sound cannot be decoded; it plays without sound%s\n",
                 m_path.c_str(), why.c_str());
}

void MediaLog::videoRefused(const std::string& why) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_videoRefusal.empty()) m_videoRefusal = why;
}

std::string MediaLog::whyVideoRefused() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_videoRefusal;
}

MediaLogOpening::MediaLogOpening(MediaLog* log) : m_log(log), m_outer(t_opening) { t_opening = this; }

MediaLogOpening::~MediaLogOpening() { t_opening = m_outer; }

MediaLogOpening* MediaLogOpening::current() { return t_opening; }

void MediaLogOpening::report(const std::string& reason) {
    if (!m_log)
        sayUnnamed(reason);
    else if (m_opened)
        m_log->sayOncePlaying(reason);
    else if (m_held.empty())
        m_held = reason;
}

void MediaLogOpening::opened() {
    m_opened = true;
    if (m_log && !m_held.empty()) m_log->sayOncePlaying(m_held);
}

MediaLogStreaming::MediaLogStreaming(MediaLog* log) : m_outer(t_streaming) { t_streaming = log; }

MediaLogStreaming::~MediaLogStreaming() { t_streaming = m_outer; }

MediaLog* MediaLogStreaming::current() { return t_streaming; }

}  // namespace platform
