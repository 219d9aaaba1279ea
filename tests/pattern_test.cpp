// Pattern files, RLE and plaintext: what each good one lays out, and where each bad one goes wrong.
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "life/pattern.h"

namespace {

using Cells = std::vector<PatternCell>;

// The last row gets its line end too, so more text can be appended as a new line: Rows(24, ...) +
// full_row makes 25 lines, with the full one at row 24 and no line end after it.
std::string Rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row + "\n";
    return text;
}

// Column first, then row, listed row by row from the top and left to right within a row. The order
// matters, since the tests compare whole vectors and the same cells in another order would not be
// equal.
const Cells kGlider = {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};

// A text and what ParsePattern must make of it. The braces of `expected` give width, height and
// live cells, in that order.
struct GoodCase {
    const char* name;
    std::string text;
    Pattern expected;
};

// Both formats run through one table. Traced for the glider, "bo$2bo$3o!" is one dead and one
// alive in row 0, two dead and one alive in row 1, three alive in row 2, which is kGlider. For RLE
// the expected box is the header's; for plaintext it is as wide as the longest row, so "O" over
// "...O" gives 4 x 2, and blanks or empty lines at the end add nothing.
TEST(PatternFile, GoodFilesGiveTheirBoxAndCells) {
    const std::string full_row = std::string(32, 'O');
    // The cells of "32o24$32o!": a full row 0, then 24 row ends lead to row 24, the last one a
    // board of 25 rows has. Row 0 is pushed first to keep the reading order.
    Cells full_rows;
    for (int column = 0; column < 32; ++column) full_rows.push_back({column, 0});
    for (int column = 0; column < 32; ++column) full_rows.push_back({column, 24});
    // Some entries mark the edge of what is refused in BadFilesSayWhereTheyGoWrong. "2o5$!" in a
    // box one row high is good because no cell follows the surplus row ends, while "o$o$o!" in a
    // box two rows high fails. A count may also be parted from its letter by a line end: "$2" and
    // then "bo" still means two dead cells.
    const GoodCase cases[] = {
        {"RLE glider with comments and rule", "#N Glider\n#C The smallest spaceship.\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n",
         {3, 3, kGlider}},
        {"RLE without rule or spaces", "x=3,y=3\nbo$2bo$3o!", {3, 3, kGlider}},
        {"RLE rule in lower case", "x = 3, y = 3, rule = b3/s23\nbo$2bo$3o!", {3, 3, kGlider}},
        {"RLE rule in the older S/B form", "x = 3, y = 3, rule = 23/3\nbo$2bo$3o!", {3, 3, kGlider}},
        {"RLE with CRLF, runs across lines and blanks between them",
         "#C made on Windows\r\nx = 3, y = 3\r\nbo$2b\r\no$ 3o\r\n!\r\n", {3, 3, kGlider}},
        {"RLE with a count broken by a line end", "x = 3, y = 3\nbo$2\nbo$3o!", {3, 3, kGlider}},
        {"RLE text after ! is not read", "x = 3, y = 3\nbo$2bo$3o! and then whatever: z@#\n\x80\n", {3, 3, kGlider}},
        {"RLE comment lines among the cells", "x = 3, y = 3\nbo$\n#C a note\n2bo$3o!", {3, 3, kGlider}},
        {"RLE counted row ends skip empty rows", "x = 1, y = 3\no2$o!", {1, 3, {{0, 0}, {0, 2}}}},
        {"RLE end of row past the last row, with no cell there", "x = 2, y = 1\n2o5$!", {2, 1, {{0, 0}, {1, 0}}}},
        {"RLE comments beyond ASCII", "#N Conway\xE2\x80\x99s glider\nx = 3, y = 3\nbo$2bo$3o!", {3, 3, kGlider}},
        {"RLE after a byte order mark", "\xEF\xBB\xBFx = 3, y = 3\nbo$2bo$3o!", {3, 3, kGlider}},
        {"RLE leading blank lines", "\n\n  \nx = 3, y = 3\nbo$2bo$3o!", {3, 3, kGlider}},
        {"RLE as large as the board", "x = 32, y = 25\n32o24$32o!", {32, 25, full_rows}},
        {"RLE dead runs fill the box", "x = 4, y = 1\n3bo!", {4, 1, {{3, 0}}}},
        {"RLE empty box", "x = 0, y = 0\n!", {0, 0, {}}},
        {"plaintext blinker", "!Name: Blinker\n!\nOOO\n", {3, 1, {{0, 0}, {1, 0}, {2, 0}}}},
        {"plaintext glider without comments, CRLF", ".O.\r\n..O\r\nOOO\r\n", {3, 3, kGlider}},
        {"plaintext glider without a last line end", ".O.\n..O\nOOO", {3, 3, kGlider}},
        {"plaintext empty line is a dead row", "O\n\nO\n", {1, 3, {{0, 0}, {0, 2}}}},
        {"plaintext trailing blanks and empty lines", "OO  \n\n\n", {2, 1, {{0, 0}, {1, 0}}}},
        {"plaintext rows of different lengths", "O\n...O\n", {4, 2, {{0, 0}, {3, 1}}}},
        {"plaintext comments between rows", "!Name: two\nO.\n!between\n.O\n", {2, 2, {{0, 0}, {1, 1}}}},
        {"plaintext empty lines after the comments", "!Name: one\n\n\nO\n", {1, 1, {{0, 0}}}},
        {"plaintext as large as the board", Rows(24, std::string(32, '.')) + full_row, {32, 25, [] {
             // A lambda called on the spot, because the cells need a loop inside the initializer.
             // The 24 dotted rows above leave only row 24 alive, so full_rows, which also has row
             // 0, would not fit here.
             Cells row;
             for (int column = 0; column < 32; ++column) row.push_back({column, 24});
             return row;
         }()}},
        {"plaintext of comments only", "!Name: nothing at all\n", {0, 0, {}}},
    };
    for (const GoodCase& c : cases) {
        // The cases share the same assertion lines, so the name is what tells which one failed.
        SCOPED_TRACE(c.name);
        const PatternResult result = ParsePattern(c.text);
        // The message is evaluated only when the assertion fails, which is just when Failure holds
        // a value, so dereferencing it here is sound. A failing ASSERT leaves the whole test, and
        // the cases after it are not run.
        ASSERT_FALSE(result.Failure) << DescribeFailure(*result.Failure);
        // Must come before the lines below, which dereference Read.
        ASSERT_TRUE(result.Read);
        EXPECT_EQ(result.Read->Width, c.expected.Width);
        EXPECT_EQ(result.Read->Height, c.expected.Height);
        EXPECT_EQ(result.Read->Alive, c.expected.Alive);
    }
}

// A text ParsePattern must refuse. `said` is compared as a whole, so a change to the wording or
// the line number of a message has to be made here as well.
struct BadCase {
    const char* name;
    std::string text;
    std::string said;  // the whole line DescribeFailure gives
};

TEST(PatternFile, BadFilesSayWhereTheyGoWrong) {
    // The NUL case gives its length, since a string built from the bare literal would stop at the
    // first NUL and test the empty file again. "\x7F" stands apart from "ELF" because E is a hex
    // digit and would be taken into the escape.
    const BadCase cases[] = {
        {"nothing", "", "empty: no pattern in it"},
        {"blank lines only", "\n  \n\t\r\n", "empty: no pattern in it"},
        {"NUL bytes", std::string("\0\0\0\0", 4), "line 1: binary data, not a pattern (byte 0x00)"},
        {"a program", "\x7F" "ELF\x02\x01\x01", "line 1: binary data, not a pattern (byte 0x7F)"},
        {"a control byte after good lines", "x = 3, y = 3\nbo$\x1B[2J", "line 2: binary data, not a pattern (byte 0x1B)"},
        {"RLE unknown character", "x = 3, y = 3\nbo$2bz$3o!",
         "line 2: unknown character 'z' in the cells (only b dead, o alive, $ end of row, ! end, and counts)"},
        {"RLE byte beyond ASCII in the cells", "x = 3, y = 3\nbo$\xC3\xA9!",
         "line 2: unknown character byte 0xC3 in the cells (only b dead, o alive, $ end of row, ! end, and counts)"},
        {"RLE run past the box's width", "x = 3, y = 3\nbo$4o!", "line 2: a run of 4 cells past the box's right edge (x = 3)"},
        {"RLE dead run past the box's width", "x = 3, y = 1\nob3b!", "line 2: a run of 3 cells past the box's right edge (x = 3)"},
        {"RLE huge run", "x = 3, y = 1\n99999999999999999999o!",
         "line 2: a run of 1000000 cells past the box's right edge (x = 3)"},
        {"RLE count of nothing", "x = 3, y = 1\n0o!", "line 2: a count of 0 before 'o'"},
        {"RLE cells below the box", "x = 3, y = 2\no$o$o!", "line 2: cells below the box's last row (y = 2)"},
        {"RLE missing header", "bo$2bo$3o!", "line 1: RLE cells without the header \"x = W, y = H\" before them"},
        {"RLE comments, then cells without header", "#N Glider\nbo$2bo$3o!",
         "line 2: the header is not \"x = W, y = H\" with an optional \", rule = B3/S23\""},
        {"RLE comments only", "#N Glider\n#C nothing else\n", "line 2: comments but no header \"x = W, y = H\""},
        {"RLE header without y", "x = 3\nbo!", "line 1: the header is not \"x = W, y = H\" with an optional \", rule = B3/S23\""},
        {"RLE header's keys in another order", "y = 3, x = 3\nbo!",
         "line 1: the header is not \"x = W, y = H\" with an optional \", rule = B3/S23\""},
        {"RLE header with a word for the width", "x = three, y = 3\nbo!",
         "line 1: the box's x and y must be whole numbers of cells, not \"three\" and \"3\""},
        {"RLE header with a negative height", "x = 3, y = -3\nbo!",
         "line 1: the box's x and y must be whole numbers of cells, not \"3\" and \"-3\""},
        {"RLE box wider than the board", "x = 33, y = 3\n33o!", "line 1: the box is 33 x 3 cells, larger than the board's 32 x 25"},
        {"RLE box taller than the board", "#C tall\nx = 3, y = 26\no!",
         "line 2: the box is 3 x 26 cells, larger than the board's 32 x 25"},
        {"RLE box of a huge number", "x = 99999999999999999999, y = 1\no!",
         "line 1: the box is 1000000 x 1 cells, larger than the board's 32 x 25"},
        {"RLE another rule", "x = 3, y = 3, rule = B36/S23\nbo$2bo$3o!", "line 1: rule \"B36/S23\": the game plays only Conway's B3/S23"},
        {"RLE a rule by name", "x = 3, y = 3, rule = HighLife\nbo!", "line 1: rule \"HighLife\": the game plays only Conway's B3/S23"},
        {"RLE a rule on a bounded grid", "x = 3, y = 3, rule = B3/S23:T32,25\nbo!",
         "line 1: the header is not \"x = W, y = H\" with an optional \", rule = B3/S23\""},
        {"RLE without the closing !", "x = 3, y = 3\nbo$2bo$3o\n", "line 2: the cells end without the closing '!'"},
        {"RLE cut short", "x = 3, y = 3\nbo$2b", "line 2: the cells end without the closing '!'"},
        {"plaintext unknown character", ".O.\n..o\nOOO\n",
         "line 2: unknown character 'o' in a row of cells (only '.' dead and 'O' alive)"},
        {"plaintext with stars", "!Name: old style\n.*.\n", "line 2: unknown character '*' in a row of cells (only '.' dead and 'O' alive)"},
        {"plaintext with a leading blank", "!Name: indented\n .O\n",
         "line 2: unknown character ' ' in a row of cells (only '.' dead and 'O' alive)"},
        {"plaintext byte beyond ASCII", ".O\xC3\xA9\n", "line 1: unknown character byte 0xC3 in a row of cells (only '.' dead and 'O' alive)"},
        {"plaintext wider than the board", "!Name: wide\n" + std::string(33, 'O') + "\n",
         "line 2: a row of 33 cells, wider than the board's 32"},
        {"plaintext taller than the board", Rows(26, "O"), "line 26: row 26, more than the board's 25"},
        {"plain words", "hello, world\n", "line 1: neither an RLE header \"x = W, y = H\" nor a plaintext row of '.' and 'O'"},
        {"a web page", "<!DOCTYPE html>\n<html></html>\n",
         "line 1: neither an RLE header \"x = W, y = H\" nor a plaintext row of '.' and 'O'"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PatternResult result = ParsePattern(c.text);
        EXPECT_FALSE(result.Read);
        // ASSERT rather than EXPECT, as the next line dereferences Failure.
        ASSERT_TRUE(result.Failure);
        EXPECT_EQ(DescribeFailure(*result.Failure), c.said);
    }
}

TEST(PatternFile, MessagesAreShortPrintableAscii) {
    // Whatever the file holds, the line it gets is one short line of printable ASCII.
    const std::string hostile = std::string("x = 3, y = 3, rule = ") + std::string(5000, '\xE2') + "\nbo!";
    // The rule's 5000 bytes of 0xE2 are neither printable nor short, so a message quoting them
    // unchanged would break both checks below. Which failure it is does not matter here.
    const PatternResult result = ParsePattern(hostile);
    ASSERT_TRUE(result.Failure);
    const std::string said = DescribeFailure(*result.Failure);
    EXPECT_LT(said.size(), 200u) << said;
    // Holds whether char is signed or not: 0xE2 is either negative, and below 0x20, or 226, and
    // above 0x7E. A line end is below 0x20 as well, which keeps the message to one line.
    for (const char c : said) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << said;
}

TEST(PatternFile, MutatedFilesKeepTheInvariants) {
    // Good files with a few bytes inserted, removed or changed: whatever comes of them, a pattern
    // or a failure and never both, the box within the board, every cell once and inside the box,
    // the failure one printable line.
    const std::string seeds[] = {"#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n", "!Name: Blinker\nOOO\n.O.\n",
                                 "x = 32, y = 25\n32o24$32o!", "O\n\nO\n"};
    // Mostly characters that mean something in one format or the other, so that many edits get
    // past the first checks. The NUL is added as a char because inside the literal it would end
    // the string.
    const std::string bytes = std::string("xy=,$!bo0123456789 \n\r\t#.O!rule B3/S23\xFF") + '\0';
    // A fixed seed, with plain remainders instead of a library distribution, gives the same texts
    // on every run.
    std::mt19937 random(26);
    int good = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = seeds[random() % std::size(seeds)];
        // One to eight edits; the count is drawn once, before the loop.
        for (int edit = 1 + static_cast<int>(random() % 8); edit > 0; --edit) {
            // The position may be one past the end, so an insertion can append. The + 1 also
            // avoids a remainder by zero once the text has been emptied. Erasing or changing at
            // the end does nothing, and that edit is spent.
            const std::size_t at = random() % (text.size() + 1);
            const char byte = bytes[random() % bytes.size()];
            switch (random() % 3) {
                case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
                case 1: if (at < text.size()) text.erase(at, 1); break;
                default: if (at < text.size()) text[at] = byte; break;
            }
        }
        // Printed with escapes, so control bytes and NULs in a failing text can be read and copied
        // into a case.
        SCOPED_TRACE(::testing::PrintToString(text));
        const PatternResult result = ParsePattern(text);
        // Two bools that differ: exactly one of pattern and failure is present.
        ASSERT_NE(result.Read.has_value(), result.Failure.has_value());
        if (result.Failure) {
            for (const char c : DescribeFailure(*result.Failure)) ASSERT_TRUE(c >= 0x20 && c < 0x7F);
            continue;
        }
        const Pattern& pattern = *result.Read;
        // Zero is allowed, since a file of comments only gives a 0 x 0 box.
        ASSERT_TRUE(pattern.Width >= 0 && pattern.Width <= 32 && pattern.Height >= 0 && pattern.Height <= 25);
        // One flag for each cell of the board, at row * 32 + column whatever the pattern's own
        // width.
        std::vector<bool> seen(32 * 25, false);
        for (const PatternCell& cell : pattern.Alive) {
            // Has to precede the lookup: with the box already held to 32 x 25, it keeps the index
            // at 24 * 32 + 31 = 799 or less, inside the 800 flags.
            ASSERT_TRUE(cell.Column >= 0 && cell.Column < pattern.Width && cell.Row >= 0 && cell.Row < pattern.Height);
            ASSERT_FALSE(seen[static_cast<std::size_t>(cell.Row * 32 + cell.Column)]) << "a cell twice";
            seen[static_cast<std::size_t>(cell.Row * 32 + cell.Column)] = true;
        }
        ++good;
    }
    // Without this floor, a parser that refused every text would pass, as the checks on patterns
    // would not be reached.
    EXPECT_GT(good, 1000) << "the mutations left too few good files to say anything of them";
}

// A box's size and the board cell its top left corner should land on.
struct OriginCase {
    int width, height;
    PatternCell origin;
};

// The expected origin is half of what the box leaves free of the 32 x 25 board, rounded down. For
// 3 x 3 that is 29 / 2 = 14 and 22 / 2 = 11; for 31 x 24 the one spare column and row stay at the
// right and bottom, giving 0, 0. An empty box gets 16, 12.
TEST(PatternFile, BoxIsCentredRoundedDown) {
    const OriginCase cases[] = {
        {3, 3, {14, 11}}, {1, 1, {15, 12}}, {3, 1, {14, 12}}, {2, 2, {15, 11}}, {32, 25, {0, 0}},
        {31, 24, {0, 0}}, {0, 0, {16, 12}}, {4, 2, {14, 11}}, {36 - 4, 1, {0, 12}},
    };
    for (const OriginCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The pattern has no live cells, so the origin has to come from the box alone.
        EXPECT_EQ(CentredOrigin(Pattern{c.width, c.height, {}}), c.origin);
    }
}

}  // namespace
