// What the cursor's cell tells of its own accord as generations change it, paced as a voice can
// say it: changes told at once where the voice is free, merged into "changing" where they come
// faster, "settled" when they stop; never a still cell that sounds changing, nor the reverse.
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "control/cell_news.h"

namespace {

using News = CellNewsPace::News;

char Letter(News news) {
    switch (news) {
        case News::None: return '.';
        case News::NewState: return 'S';
        case News::Changing: return 'C';
        case News::Settled: return 'Z';
    }
    return '?';
}

// Plays generations after the listener heard of the cell: 'x' where the cell changes, '.' where
// it does not. What was told, a letter a generation.
std::string Play(const std::string& changes, bool alive = true) {
    CellNewsPace pace;
    pace.Heard(alive);
    std::string told;
    for (const char change : changes) {
        if (change == 'x') alive = !alive;
        told += Letter(pace.Generation(change == 'x', alive));
    }
    return told;
}

TEST(CellNews, AChangeIsToldAtOnceWhereTheVoiceIsFreeAndMergedWhereTheyComeFaster) {
    struct Case {
        const char* what;
        const char* changes;
        const char* told;
    };
    const Case cases[] = {
        {"still", "..........", ".........."},
        {"one change, the voice free", "....x.....", "....S....."},
        // The voice is saying the key's answer: the change waits for it, and is told as it is then.
        {"one change just after a key", "x.........", "..S......."},
        {"a change and back before the voice is free", "x.x.......", "..C....Z.."},
        {"a blinker's end: changing, once", "xxxxxxxxxxxxxxxxxxxx", "..C................."},
        {"every other generation: changing", "x.x.x.x.x.x.x.x.", "..C............."},
        {"every fourth generation: each told", "...x...x...x...x", "...S...S...S...S"},
        {"every third generation: each told", "..x..x..x..x", "..S..S..S..S"},
        {"a glider passing: born, then dead", "....x.x.....", "....S..S...."},
        // Settled once still for five generations, and then a new change is told again at once.
        {"changing stops, then one change", "xxxxxx.......x....", "..C.......Z....S.."},
        {"settled, then changing again", "xxx.......xxxxxx", "..C....Z....C..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.changes);
        EXPECT_EQ(Play(c.changes), c.told);
        EXPECT_EQ(Play(c.changes, false), c.told);
    }
}

// The cell's news wait for the voice to say the answer to the player's key or command: its
// length estimated from its characters, never shorter than the voice takes (measured with
// espeak-ng at its default rate), nor much longer.
TEST(CellNews, TheCellWaitsForTheAnswerToAKey) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, bool>> said;  // text, and whether it is news (else a cell)
        double measured;  // seconds espeak-ng takes for the answer, Orca's words and echo with it
    };
    const Case cases[] = {
        // "return", "Row 1, column 3 check box checked.", "notification.", "Running, generation 0,
        // 3 alive.": 0.48 + 2.40 + 0.83 + 2.33 s, 0.35 s between.
        {"Start game", {{"Row 1, column 3", false}, {"Running, generation 0, 3 alive", true}}, 7.09},
        {"a move", {{"Row 12, column 31", false}}, 0.48 + 0.35 + 3.11},
        // "п", "уведомление.", "Игра идёт, поколение 0, живых 3.": 0.4 + 0.68 + 2.31 s.
        {"G in Russian", {{"Игра идёт, поколение 0, живых 3", true}}, 0.4 + 0.68 + 2.31 + 0.7},
        {"nothing said but the key's echo", {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpokenAnswer answer;
        for (const auto& [text, news] : c.said) {
            answer.Add(text, news ? SpokenAnswer::kNewsWords : SpokenAnswer::kCellWords, news ? 2 : 1);
        }
        const double estimated = answer.Generations() * 0.5;
        EXPECT_GE(estimated, c.measured);
        EXPECT_LE(estimated, std::max(1.5, c.measured * 1.5));
        // A cell changing every generation from the moment the answer began says so once the
        // answer has been said.
        CellNewsPace pace;
        pace.Heard(true, answer.Generations());
        std::string told;
        for (int generation = 1; generation <= answer.Generations() + 2; ++generation) {
            told += Letter(pace.Generation(true, generation % 2 == 0));
        }
        EXPECT_EQ(told, std::string(static_cast<std::size_t>(answer.Generations() - 1), '.') + "C..");
    }
}

// Lengths of what a voice says for each news, in seconds, at espeak-ng's default rate (the
// longer of English and Russian, as end-to-end tests measure them: "not checked" 0.67,
// "не отмечено" 0.68, "notification Changing." 1.35, "notification Settled: alive." 1.90), and
// the pause between two utterances.
double Length(News news) {
    switch (news) {
        case News::NewState: return 0.68;
        case News::Changing: return 1.35;
        case News::Settled: return 1.90;
        case News::None: break;
    }
    return 0.0;
}
constexpr double kGap = 0.35;
constexpr double kGeneration = 0.5;

// Random play of a cell (a random rate of change, runs of stillness and of change), checked
// generation by generation against what a listener would make of what was told.
TEST(CellNews, TheVoiceKeepsUpAndWhatItLastSaidIsTrue) {
    std::mt19937 random(25);
    for (int run = 0; run < 400; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::bernoulli_distribution change(std::uniform_real_distribution<double>(0.0, 1.0)(random));
        std::bernoulli_distribution switch_mode(0.05);
        bool still_spell = false;
        CellNewsPace pace;
        bool alive = run % 2 == 0;
        pace.Heard(alive);
        News last = News::NewState;  // as a key's answer leaves it: the state, heard
        int told_at = 0, last_change = 0, changes_since_told = 0;
        double voice_free_at = 0.0, worst_lag = 0.0;
        for (int generation = 1; generation <= 240; ++generation) {
            if (switch_mode(random)) still_spell = !still_spell;
            const bool changed = !still_spell && change(random);
            if (changed) {
                alive = !alive;
                last_change = generation;
                ++changes_since_told;
            }
            const News news = pace.Generation(changed, alive);
            const double now = generation * kGeneration;
            if (news != News::None) {
                const double start = std::max(now, voice_free_at);
                worst_lag = std::max(worst_lag, start - now);
                voice_free_at = start + Length(news) + kGap;
                last = news;
                told_at = generation;
                changes_since_told = 0;
            }
            const int since_told = generation - told_at;
            const int still_for = generation - last_change;
            // Told of a state, it does not go on changing unsaid; told changing, it is not still
            // long unsaid.
            if (last != News::Changing) {
                EXPECT_FALSE(changes_since_told >= 2 && since_told > CellNewsPace::kAfterNews)
                    << "generation " << generation << ": changing, and sounds still";
            } else {
                EXPECT_FALSE(still_for >= CellNewsPace::kAfterNews && since_told >= CellNewsPace::kAfterNews)
                    << "generation " << generation << ": still, and sounds changing";
            }
        }
        EXPECT_LE(worst_lag, 1.5);
        EXPECT_EQ(worst_lag, 0.0) << "the voice was behind at all";
    }
}

}  // namespace
