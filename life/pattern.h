#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "life/board.h"

// A Life pattern as the common pattern files give it: the box it fills and the cells alive in it.
// Read from the bytes of a file in either of two formats, told apart by what the file holds:
//
// - RLE: `#` lines are comments; then the header `x = W, y = H` (optionally `, rule = B3/S23`),
//   W and H being the box; then runs of `b` (dead), `o` (alive) and `$` (end of row), each with
//   an optional count before it, ended by `!`; what follows `!` is not read.
// - Plaintext (.cells): lines beginning with `!` are comments; every other line is a row of `.`
//   (dead) and `O` (alive), the first row at the top; the box is the longest row wide and as high
//   as there are rows.
//
// A file that is anything else, or whose box is larger than the board, is refused whole, with the
// line where it goes wrong.
struct PatternCell {
    int Column = 0;
    int Row = 0;
    friend bool operator==(const PatternCell&, const PatternCell&) = default;
};

struct Pattern {
    int Width = 0;
    int Height = 0;
    std::vector<PatternCell> Alive;  // inside the box, row by row, left to right
    friend bool operator==(const Pattern&, const Pattern&) = default;
};

struct PatternError {
    int Line = 0;  // 1 for the first line; 0 when the fault is the file's as a whole
    std::string Reason;
    friend bool operator==(const PatternError&, const PatternError&) = default;
};

// The pattern, or why the text is none; never both.
struct PatternResult {
    std::optional<Pattern> Read;
    std::optional<PatternError> Failure;
};

// The most a pattern file may be: a pattern as large as the board is some 1,000 bytes in either
// format, so this leaves room for any comments and refuses what cannot be a pattern for the board
// before it costs memory or time.
inline constexpr std::size_t kLongestPatternFile = 1024 * 1024;

PatternResult ParsePattern(std::string_view text);

// The failure in one short line of printable ASCII: "line 3: unknown character 'z' ...".
std::string DescribeFailure(const PatternError& failure);

// The board's cell where the box's top-left cell goes so that the box is centred on the board:
// column (32 - W) / 2 and row (25 - H) / 2, rounded down.
PatternCell CentredOrigin(const Pattern& pattern);
