#include "control/cell_news.h"

#include <algorithm>

void CellNewsPace::Heard(bool alive, int quiet) { Reset(alive, std::max(quiet, kAfterKey)); }

void CellNewsPace::Reset(bool alive, int quiet) {
    heard_alive_ = alive;
    quiet_ = quiet;
    since_told_ = 0;
    changes_ = 0;
    since_change_ = 0;
    changing_ = false;
}

CellNewsPace::News CellNewsPace::Generation(bool changed, bool alive) {
    ++since_told_;
    if (changed) {
        ++changes_;
        since_change_ = 0;
    } else {
        ++since_change_;
    }
    if (since_told_ < quiet_) return News::None;  // the voice may still be saying the last
    if (changing_) {
        // Said once while it goes on; told again only once it has kept still as long.
        if (since_change_ < kAfterNews) return News::None;
        return Tell(News::Settled, alive, kAfterNews);
    }
    if (changes_ == 0) return News::None;
    if (changes_ == 1 && alive != heard_alive_) return Tell(News::NewState, alive, kAfterNewState);
    // Changed more than once since the listener last heard, or back to what was heard: a new
    // state would sound still, or as one change of many.
    changing_ = true;
    return Tell(News::Changing, alive, kAfterNews);
}

CellNewsPace::News CellNewsPace::Tell(News news, bool alive, int quiet) {
    const bool changing = changing_ && news == News::Changing;
    Reset(alive, quiet);
    changing_ = changing;
    return news;
}

void SpokenAnswer::Add(std::string_view text, int extra_characters, int utterances) {
    // Characters, not bytes: a Cyrillic letter is two.
    for (const char byte : text) characters_ += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    characters_ += extra_characters;
    utterances_ += utterances;
}

int SpokenAnswer::Generations() const {
    // 12 characters a second, the slowest measured; 0.35 s after each utterance.
    const int tenths = characters_ * 10 / 12 + utterances_ * 35 / 10;  // in tenths of a second
    return std::max(CellNewsPace::kAfterKey, (tenths + 4) / 5);
}
