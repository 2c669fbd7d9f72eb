#include "sound_cards.h"

#include <alsa/asoundlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace platform {

namespace {

// ALSA's name for a card's control device: "controlC" and the card's number.
bool isControlDevice(const char* name) {
    constexpr char kPrefix[] = "controlC";
    constexpr size_t kLength = sizeof(kPrefix) - 1;
    if (std::strncmp(name, kPrefix, kLength) != 0 || name[kLength] == '\0') return false;
    for (const char* digit = name + kLength; *digit; ++digit) {
        if (*digit < '0' || *digit > '9') return false;
    }
    return true;
}

// Opens the node as ALSA does to count the card; errno tells why not.
bool opens(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}

}  // namespace

SoundCards& SoundCards::instance() {
    static SoundCards cards;
    return cards;
}

SoundCardCheck checkControlDevicesIn(const std::string& directory) {
    std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(directory.c_str()), &closedir);
    if (!entries) return {};
    SoundCardCheck result;
    while (const dirent* entry = readdir(entries.get())) {
        if (!isControlDevice(entry->d_name)) continue;
        const std::string path = directory + "/" + entry->d_name;
        if (opens(path)) return {SoundCardCheck::Found::Usable, ""};
        const int error = errno;
        if ((error == EACCES || error == EPERM) && result.found == SoundCardCheck::Found::None) {
            result = {SoundCardCheck::Found::NotPermitted, path + ": " + std::strerror(error)};
        }
    }
    return result;
}

SoundCardCheck checkSoundCards() {
    const SoundCards& cards = SoundCards::instance();
    if (cards.scripted) return *cards.scripted;
    int card = -1;  // the first card ALSA can open the control device of
    if (snd_card_next(&card) == 0 && card >= 0) return {SoundCardCheck::Found::Usable, ""};
    return checkControlDevicesIn("/dev/snd");
}

}  // namespace platform
