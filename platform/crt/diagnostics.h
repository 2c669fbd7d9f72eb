// What the layer tells a person: one line on stderr for each thing that went
// wrong, said the first time it comes up, however many callers meet it.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Writes "platform: <line>" to stderr the first time `topic` comes up in this
// process (the line itself when the topic is empty). `before`, when given,
// runs just ahead of the line: another library's own lines that belong above
// ours. Returns whether the line was said now.
bool sayOnce(const std::string& line, const std::string& topic = {},
             const std::function<void()>& before = {});

// Writes another library's own line to stderr as it stands, the first time
// `topic` comes up (the line itself when the topic is empty): for a library
// that says the same thing again at every call.
bool passOnOnce(const std::string& line, const std::string& topic = {});

// Lets the topics starting with `prefix` be said again: for a subsystem that
// is started over from scratch.
void sayAgain(const std::string& prefix);

// "platform: <kind> not loaded: <path>: <why>", once per kind and path.
void reportUnusableFile(const std::string& kind, const std::string& path, const std::string& why);

}  // namespace platform
