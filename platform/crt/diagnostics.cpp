#include "diagnostics.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace platform {

namespace {

struct SaidLines {
    // Recursive: the lines of another library that belong above one of ours
    // are passed on from inside sayOnce.
    std::recursive_mutex mutex;
    std::set<std::string> topics;
};

// Kept to the very end of the process: a line may come up during static
// destruction.
SaidLines& saidLines() {
    static SaidLines* said = new SaidLines;
    return *said;
}

// Writes `prefix` and `line` unless the topic has come up before.
bool writeFirstTime(const char* prefix, const std::string& line, const std::string& topic,
                    const std::function<void()>& before) {
    SaidLines& said = saidLines();
    std::lock_guard<std::recursive_mutex> guard(said.mutex);
    if (!said.topics.insert(topic.empty() ? line : topic).second) return false;
    if (before) before();
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
    return true;
}

}  // namespace

bool sayOnce(const std::string& line, const std::string& topic, const std::function<void()>& before) {
    return writeFirstTime("platform: ", line, topic, before);
}

bool passOnOnce(const std::string& line, const std::string& topic) { return writeFirstTime("", line, topic, {}); }

void sayAgain(const std::string& prefix) {
    SaidLines& said = saidLines();
    std::lock_guard<std::recursive_mutex> guard(said.mutex);
    auto it = said.topics.lower_bound(prefix);
    while (it != said.topics.end() && it->compare(0, prefix.size(), prefix) == 0) it = said.topics.erase(it);
}

void reportUnusableFile(const std::string& kind, const std::string& path, const std::string& why) {
    sayOnce(kind + " not loaded: " + path + ": " + why, "not loaded\n" + kind + "\n" + path);
}

}  // namespace platform
