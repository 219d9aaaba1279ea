/*
 * Parses the text of a pattern, in RLE or in plaintext rows, into a box and a list of its live
 * cells, or into one error with its line number. ParsePattern turns away binary bytes, splits the
 * text into lines and lets the first line that is not blank choose ParseRle or ParsePlaintext.
 * Both hold the cells to the board's limits, so a pattern they return fits on it. The lines are
 * views into the caller's text, which must stay alive during the parse; the result holds its own
 * copies.
 */
#include "life/pattern.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace {

// A count larger than any box is as wrong as any other too large: it stops growing here, far
// beyond the board and far within an int.
constexpr int kCountCeiling = 1000000;

// Number is the line in the file, kept with the text so that an error still points there after
// comments and empty lines are skipped.
struct TextLine {
    std::string_view Text;  // without its line break, a CR before it included
    int Number = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimmedLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view Trimmed(std::string_view text) {
    text = TrimmedLeft(text);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The parameter is unsigned so that the shift gives 0 to 15: a negative char would index outside
// the digits.
std::string Hex(unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {'0', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// A character of the file as a message shows it: 'z', or its byte's value where it is not
// printable ASCII, so that the message stays printable.
std::string ShownCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
    return "byte " + Hex(byte);
}

// Text of the file as a message repeats it: quoted, bytes other than printable ASCII escaped as
// \xNN, cut short past `longest`.
std::string ShownText(std::string_view text, std::size_t longest = 20) {
    std::string shown = "\"";
    for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The quote and the backslash are escaped too, so the closing quote stays unambiguous: a
        // quote shows as \x22. `longest` counts bytes of the file, so 20 escaped bytes take 80
        // characters.
        shown += byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\' ? std::string(1, text[i]) : "\\x" + Hex(byte).substr(2);
    }
    return shown + (text.size() > longest ? "...\"" : "\"");
}

// Bytes no text file holds: control characters other than tab and the line breaks.
bool IsBinary(unsigned char byte) { return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F; }

// A line break at the very end starts no further line: "a\nb\n" gives two lines, and empty text
// none.
std::vector<TextLine> Lines(std::string_view text) {
    std::vector<TextLine> lines;
    int number = 1;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({line, number++});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

PatternResult Fail(int line, std::string reason) { return {std::nullopt, PatternError{line, std::move(reason)}}; }

std::string BoxTooLarge(int width, int height) {
    return "the box is " + std::to_string(width) + " x " + std::to_string(height) + " cells, larger than the board's " +
           std::to_string(ColCount) + " x " + std::to_string(RowCount);
}

// A whole number, else none; one past any box stops growing at kCountCeiling.
std::optional<int> WholeNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // The value is at most 1000000 before it is multiplied, so the sum reaches 10000009 at
        // most and cannot overflow an int.
        value = std::min(value * 10 + (c - '0'), kCountCeiling);
    }
    return value;
}

// Conway's rule as RLE files write it: B3/S23, or the older S/B form 23/3, in either case.
bool IsConwaysRule(std::string_view rule) {
    std::string plain;
    for (const char c : rule) {
        // Blanks are dropped wherever they stand, so "B3 / S23" matches as well.
        if (!IsBlank(c)) plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return plain == "b3/s23" || plain == "s23/b3" || plain == "23/3";
}

struct Header {
    int Width = 0;
    int Height = 0;
};

// `x = W, y = H` and an optional `, rule = R`: the box, or why not.
std::optional<Header> ReadHeader(std::string_view line, std::string& fault) {
    const std::string shape = "the header is not \"x = W, y = H\" with an optional \", rule = B3/S23\"";
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = line.find(',');
        // Without a comma the rest of the line is the last field. A comma at the end adds an empty
        // field, which has no '=' and fails below.
        fields.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    const char* const keys[] = {"x", "y", "rule"};
    if (fields.size() < 2 || fields.size() > 3) {
        fault = shape;
        return std::nullopt;
    }
    std::string_view values[3];
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t equals = fields[i].find('=');
        // Keys are matched by position and in lower case: "y = 3, x = 3" and "X = 3, y = 3" are
        // both refused.
        if (equals == std::string_view::npos || Trimmed(fields[i].substr(0, equals)) != keys[i]) {
            fault = shape;
            return std::nullopt;
        }
        values[i] = Trimmed(fields[i].substr(equals + 1));
    }
    const std::optional<int> width = WholeNumber(values[0]);
    const std::optional<int> height = WholeNumber(values[1]);
    if (!width || !height) {
        fault = "the box's x and y must be whole numbers of cells, not " + ShownText(values[0]) + " and " +
                ShownText(values[1]);
        return std::nullopt;
    }
    if (fields.size() == 3 && !IsConwaysRule(values[2])) {
        fault = "rule " + ShownText(values[2]) + ": the game plays only Conway's B3/S23";
        return std::nullopt;
    }
    // Only the upper limit is checked: a box of 0 x 0 passes, and then any cell in it is an error.
    // A size beyond the ceiling is reported as 1000000.
    if (*width > ColCount || *height > RowCount) {
        fault = BoxTooLarge(*width, *height);
        return std::nullopt;
    }
    return Header{*width, *height};
}

// `first` must be the index of an existing line, as lines.back() is used for errors at the end of
// the text.
PatternResult ParseRle(const std::vector<TextLine>& lines, std::size_t first) {
    std::size_t at = first;
    while (at < lines.size() && (Trimmed(lines[at].Text).empty() || TrimmedLeft(lines[at].Text).front() == '#')) ++at;
    if (at == lines.size()) return Fail(lines.back().Number, "comments but no header \"x = W, y = H\"");
    std::string fault;
    const std::optional<Header> header = ReadHeader(lines[at].Text, fault);
    if (!header) return Fail(lines[at].Number, fault);

    Pattern pattern{header->Width, header->Height, {}};
    int column = 0;
    int row = 0;
    // Declared outside the loop over lines, as column and row are, so a run may be broken by a
    // line break: "3" at the end of a line and "o" on the next make three live cells.
    int count = -1;  // the digits read before the next tag; -1 for none, which counts 1
    for (++at; at < lines.size(); ++at) {
        const TextLine& line = lines[at];
        if (const std::string_view start = TrimmedLeft(line.Text); !start.empty() && start.front() == '#') continue;
        for (const char c : line.Text) {
            if (c >= '0' && c <= '9') {
                // max turns the -1 into 0 before the first digit: "12" goes from -1 to 1, then to
                // 12.
                count = std::min(std::max(count, 0) * 10 + (c - '0'), kCountCeiling);
                continue;
            }
            if (IsBlank(c)) continue;
            if (count == 0) return Fail(line.Number, "a count of 0 before " + ShownCharacter(c));
            const int run = count < 0 ? 1 : count;
            count = -1;
            if (c == 'b' || c == 'o') {
                // Checked only when cells come, so extra '$' after the last row do no harm.
                if (row >= pattern.Height) {
                    return Fail(line.Number, "cells below the box's last row (y = " + std::to_string(pattern.Height) + ")");
                }
                // column never exceeds Width, so the difference is the room left in the row: with
                // a width of 3 and column 1, a run of 3 is more than the 2 left. It must come
                // before the loop, which would otherwise list cells outside the box.
                if (run > pattern.Width - column) {
                    return Fail(line.Number, "a run of " + std::to_string(run) + " cells past the box's right edge (x = " +
                                                 std::to_string(pattern.Width) + ")");
                }
                for (int k = 0; k < run && c == 'o'; ++k) pattern.Alive.push_back({column + k, row});
                column += run;
            } else if (c == '$') {
                // "3$" ends this row and leaves two dead ones. Both terms are at most
                // kCountCeiling, so the sum fits in an int.
                row = std::min(row + run, kCountCeiling);
                column = 0;
            } else if (c == '!') {
                // Whatever follows the '!' is not parsed, and cells not written stay dead, as only
                // live ones are listed.
                return {std::move(pattern), std::nullopt};
            } else {
                return Fail(line.Number, "unknown character " + ShownCharacter(c) +
                                             " in the cells (only b dead, o alive, $ end of row, ! end, and counts)");
            }
        }
    }
    return Fail(lines.back().Number, "the cells end without the closing '!'");
}

PatternResult ParsePlaintext(const std::vector<TextLine>& lines, std::size_t first) {
    std::vector<TextLine> rows;
    for (std::size_t at = first; at < lines.size(); ++at) {
        const TextLine& line = lines[at];
        // A comment needs its '!' in the first column; after a blank, the blank itself is reported
        // as an unknown character.
        if (!line.Text.empty() && line.Text.front() == '!') continue;
        std::string_view cells = line.Text;
        while (!cells.empty() && IsBlank(cells.back())) cells.remove_suffix(1);
        for (const char c : cells) {
            if (c != '.' && c != 'O') {
                return Fail(line.Number, "unknown character " + ShownCharacter(c) +
                                             " in a row of cells (only '.' dead and 'O' alive)");
            }
        }
        // An empty line is a row of dead cells, but none before the first row or after the last.
        if (cells.empty() && rows.empty()) continue;
        rows.push_back({cells, line.Number});
    }
    while (!rows.empty() && rows.back().Text.empty()) rows.pop_back();

    // With comments alone there are no rows, and the result is a valid 0 x 0 pattern with no live
    // cell, not an error.
    Pattern pattern{0, static_cast<int>(rows.size()), {}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int length = static_cast<int>(rows[r].Text.size());
        if (length > ColCount) {
            return Fail(rows[r].Number, "a row of " + std::to_string(length) + " cells, wider than the board's " +
                                            std::to_string(ColCount));
        }
        // r counts from 0, so r == 25 is the 26th row. Empty rows between others count, while
        // those before the first and after the last are gone by now.
        if (static_cast<int>(r) == RowCount) {
            return Fail(rows[r].Number, "row " + std::to_string(r + 1) + ", more than the board's " +
                                            std::to_string(RowCount));
        }
        // The longest row sets the box's width; shorter rows are dead at their right end.
        pattern.Width = std::max(pattern.Width, length);
        for (int column = 0; column < length; ++column) {
            if (rows[r].Text[column] == 'O') pattern.Alive.push_back({column, static_cast<int>(r)});
        }
    }
    return {std::move(pattern), std::nullopt};
}

bool OnlyOf(std::string_view text, std::string_view allowed) { return text.find_first_not_of(allowed) == std::string_view::npos; }

}  // namespace

PatternResult ParsePattern(std::string_view text) {
    // A byte order mark, as some editors write at the start of a text file.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int line_number = 1;
    for (const char c : text) {
        // The whole text is checked before any parsing, comments and what follows a '!' included.
        // Bytes from 0x80 up pass, so comments may hold UTF-8.
        if (IsBinary(static_cast<unsigned char>(c))) {
            return Fail(line_number, "binary data, not a pattern (byte " + Hex(static_cast<unsigned char>(c)) + ")");
        }
        if (c == '\n') ++line_number;
    }
    const std::vector<TextLine> lines = Lines(text);
    const auto first = std::find_if(lines.begin(), lines.end(), [](const TextLine& line) { return !Trimmed(line.Text).empty(); });
    if (first == lines.end()) return Fail(0, "empty: no pattern in it");
    const std::size_t at = static_cast<std::size_t>(first - lines.begin());

    // The first line that says anything tells the format.
    const std::string_view start = Trimmed(first->Text);
    if (start.front() == '#') return ParseRle(lines, at);
    // The '!' is looked for in the untrimmed line because ParsePlaintext takes a comment only
    // there. This test comes before the one for '=', so a comment such as "!x = 3" is not taken
    // for an RLE header.
    if (first->Text.front() == '!' || start.front() == '.' || start.front() == 'O') return ParsePlaintext(lines, at);
    if (start.find('=') != std::string_view::npos) return ParseRle(lines, at);
    // Such text is refused either way; this only gives a clearer reason for cells like "3o$b2o!"
    // whose header is absent.
    if (OnlyOf(start, "0123456789bo$! \t")) return Fail(first->Number, "RLE cells without the header \"x = W, y = H\" before them");
    return Fail(first->Number, "neither an RLE header \"x = W, y = H\" nor a plaintext row of '.' and 'O'");
}

std::string DescribeFailure(const PatternError& failure) {
    if (failure.Line <= 0) return failure.Reason;
    return "line " + std::to_string(failure.Line) + ": " + failure.Reason;
}

// The pattern must fit the board, or the origin turns negative. An odd remainder goes to the right
// and bottom: a 4 x 4 box starts at column 14, row 10, with 10 rows above it and 11 below.
PatternCell CentredOrigin(const Pattern& pattern) { return {(ColCount - pattern.Width) / 2, (RowCount - pattern.Height) / 2}; }
