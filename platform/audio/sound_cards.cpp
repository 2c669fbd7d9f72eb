#include "sound_cards.h"

#include <alsa/asoundlib.h>

namespace platform {

SoundCards& SoundCards::instance() {
    static SoundCards cards;
    return cards;
}

bool machineHasSoundCard() {
    SoundCards& cards = SoundCards::instance();
    ++cards.checks;
    if (cards.scripted) return *cards.scripted;
    // The first card ALSA can open the control device of; -1 when there is none.
    int card = -1;
    return snd_card_next(&card) == 0 && card >= 0;
}

}  // namespace platform
