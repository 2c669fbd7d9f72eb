#include "alsa_messages.h"

#include "diagnostics.h"

#include <cstdarg>
#include <cstdio>

// The header leaves its last declarations, the thread's own error handler,
// outside its C block.
extern "C" {
#include <alsa/error.h>
}

namespace platform {

namespace {

// The holder whose lines this thread's ALSA calls add to: the newest one.
thread_local HeldAlsaMessages* t_holder = nullptr;

// ALSA's lines among the topics of what has been said.
const char kAlsaTopic[] = "ALSA's line\n";

// Each of `lines` (each ending in a newline) that has not been written yet.
void writeNewLines(const std::string& lines) {
    size_t start = 0;
    for (size_t end = lines.find('\n'); end != std::string::npos; end = lines.find('\n', start)) {
        const std::string line = lines.substr(start, end - start);
        passOnOnce(line, kAlsaTopic + line);
        start = end + 1;
    }
}

void dropLine(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

HeldAlsaMessages::HeldAlsaMessages()
    : m_previousHandler(snd_lib_error_set_local(&keep)), m_previousHolder(t_holder) {
    t_holder = this;
}

HeldAlsaMessages::~HeldAlsaMessages() {
    t_holder = m_previousHolder;
    snd_lib_error_set_local(m_previousHandler);
    writeOut();
}

void HeldAlsaMessages::writeOut() {
    if (m_previousHolder) {
        m_previousHolder->m_lines += m_lines;
    } else {
        writeNewLines(m_lines);
    }
    m_lines.clear();
}

void HeldAlsaMessages::forgetWrittenLines() { sayAgain(kAlsaTopic); }

// ALSA's own handler, which the holders rely on, is back when this ends.
DroppedAlsaLines::DroppedAlsaLines() { snd_lib_error_set_handler(&dropLine); }

DroppedAlsaLines::~DroppedAlsaLines() { snd_lib_error_set_handler(nullptr); }

// The same line ALSA's default handler writes.
void HeldAlsaMessages::keep(const char* file, int line, const char* function, int error,
                            const char* format, va_list arguments) {
    if (!t_holder) return;
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, arguments);
    char whole[1400];
    std::snprintf(whole, sizeof(whole), "ALSA lib %s:%i:(%s) %s%s%s\n", file, line, function, text,
                  error ? ": " : "", error ? snd_strerror(error) : "");
    t_holder->m_lines += whole;
}

}  // namespace platform
