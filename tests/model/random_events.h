#pragma once

// The random events a game window and its model are driven with, made from a seed.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game_model.h"
#include "script.h"

namespace model {

// Same numbers on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    int Between(int low, int high) {
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool Chance(int per_mille) { return Between(0, 999) < per_mille; }
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) { return items[Next() % N]; }

private:
    std::uint64_t state_;
};

// What the user does in one go: one or a few commands, as a script says them.
struct Event {
    std::string name;
    std::vector<script::Command> commands;
};

// The event as script lines, for a report of the last events.
std::string Describe(const Event& event);

// What a window system can be asked to do. The defaults are the stand-in window system's; with
// all chances at 0 a seed makes the same events as ever.
struct EventMix {
    bool presses_outside = true;      // a first press may lie outside the client area
    int expose_per_mille = 0;         // the whole window painted again
    int maximize_per_mille = 0;
    int restore_per_mille = 0;  // while maximized; no Exit game then
};

// Makes the events: clicks where they matter most, waits that land on and just before ticks.
class EventMaker {
public:
    EventMaker(std::uint64_t seed, EventMix mix) : random_(seed), mix_(mix) {}

    Event Next(const Game& game);

private:
    script::Command Wait(const Game& game);
    std::pair<int, int> Point();
    std::pair<int, int> PressPoint(const Game& game);  // where a gesture's first press may be
    Event Gesture(const Game& game);

    Random random_;
    EventMix mix_;
    int last_column_ = 10;
    int last_row_ = 10;
};

}  // namespace model
