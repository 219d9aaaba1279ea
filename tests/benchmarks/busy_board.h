#pragma once

#include <cstdint>
#include <random>

#include "life/board.h"

// A fixed soup with about a third of the cells alive, the same on every run. Benchmarks take two
// in turn, so that each tick's picture differs from the last one as a busy board's does.
inline CellArray Soup(unsigned seed) {
    std::mt19937 random(seed);
    std::bernoulli_distribution alive(1.0 / 3.0);
    CellArray cells{};
    for (std::uint8_t& cell : cells) cell = alive(random) ? 1 : 0;
    return cells;
}
