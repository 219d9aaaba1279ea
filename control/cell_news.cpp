#include "control/cell_news.h"

void CellNewsPace::Heard(bool alive) {
    heard_alive_ = alive;
    quiet_ = kAfterKey;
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
    Heard(alive);
    changing_ = changing;
    quiet_ = quiet;
    return news;
}
