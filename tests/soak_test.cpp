// A long run: 100,000 generations on the virtual clock with clicks and Set points mixed in, in
// memory that stays flat.
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's runtime, whose header the compiler does not always carry.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

// Far less than any leak of one block a generation makes in 100,000 generations (3 MB at the
// smallest block), far more than the run's own settling (under 0.2 MB).
constexpr long kMostGrowthKilobytes = 1024;

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer freed blocks wait in a quarantine of up to 256 MB, which resident memory
// counts; the heap in use is what a leak grows there.
constexpr const char* kMemoryMeasured = "heap in use";
long MemoryKilobytes() { return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024); }
#else
constexpr const char* kMemoryMeasured = "resident memory";
long MemoryKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}
#endif

TEST(Soak, HundredThousandGenerationsWithEditsAndNewBoards) {
    GameWindow window;
    std::mt19937 random(12345);
    const auto click_cell = [&](int column, int row) {
        const TPoint centre{20 * column + 25, 20 * row + 25};
        window.form->MouseDown(TMouseButton::Left, centre, false);
        window.form->MouseUp(TMouseButton::Left, centre);
    };
    const auto new_board = [&] {
        window.Choose(4);
        for (int i = 0; i < 300; ++i) click_cell(static_cast<int>(random() % ColCount), static_cast<int>(random() % RowCount));
        window.Choose(3);  // the game has started: Continue life runs the new board
    };
    window.Choose(4);
    window.Choose(1);
    new_board();
    window.Clock().Advance(1000);
    const long memory_before = MemoryKilobytes();

    constexpr int kGenerations = 100000;
    // One generation a tick, counted by the loop rather than by the game: a count that goes back,
    // stands still or jumps fails at once instead of running the test into its timeout.
    for (int expected = window.State().Generation + 1; expected <= kGenerations; ++expected) {
        window.Clock().Advance(500);
        const int generation = window.State().Generation;
        ASSERT_EQ(generation, expected) << "the count after a tick that followed generation " << expected - 1;
        if (generation % 997 == 0) {
            for (int i = 0; i < 5; ++i) click_cell(static_cast<int>(random() % ColCount), static_cast<int>(random() % RowCount));
        }
        if (generation % 10007 == 0) new_board();
        ASSERT_EQ(window.GameControl().Board.PrevCells, CellArray{}) << "generation " << generation;
    }
    const long memory_after = MemoryKilobytes();

    EXPECT_EQ(window.State().Generation, kGenerations);
    EXPECT_EQ(window.form->Labelpok.Caption(), std::to_string(kGenerations));
    EXPECT_TRUE(window.backend.ErrorBoxes().empty());
    // The surface still agrees with the board, cell for cell, at each disc's centre.
    const LifeBoard& board = window.GameControl().Board;
    for (int c = 0; c < ColCount; ++c) {
        for (int r = 0; r < RowCount; ++r) {
            ASSERT_LE(board.At(c, r), 1);
            const Pixel centre = window.form->ClientSurface().At(20 * c + 25, 20 * r + 25);
            EXPECT_EQ(centre, PixelFromColor(board.At(c, r) == 1 ? clBlack : clWhite)) << c << ", " << r;
        }
    }

    std::printf("%s: %ld kB after the first generation, %ld kB after %d\n", kMemoryMeasured, memory_before,
                memory_after, kGenerations);
    RecordProperty("memory_kb_before", static_cast<int>(memory_before));
    RecordProperty("memory_kb_after", static_cast<int>(memory_after));
    ASSERT_GT(memory_before, 0) << "no " << kMemoryMeasured << " to be read";
    EXPECT_LT(memory_after - memory_before, kMostGrowthKilobytes)
        << kMemoryMeasured << " grew from " << memory_before << " kB to " << memory_after << " kB";
}

}  // namespace
