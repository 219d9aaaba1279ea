/*
 * Loads reference pictures from disk and compares drawn surfaces with them, either as full-colour
 * images or as character grids. For the grids, LoadTextCases splits a file into headers and rows,
 * the caller draws what a header asks for, Render turns the drawn window into the same characters,
 * and SameRows compares the two. LoadPpm and SamePixels do the same work for whole images. Loaders
 * record a failure and return an empty result, while comparisons return an assertion result for
 * the caller to expect or assert.
 */
#include "reference.h"

#include <cstdio>
#include <fstream>
#include <utility>
#include <sstream>

namespace reference {

std::string Path(const std::string& name) { return std::string(LIFE_REFERENCE_DIR) + "/" + name; }

Picture LoadPpm(const std::string& path) {
    formats::ReadResult read = formats::ReadPpm(path);
    if (!read.Loaded) {
        // ADD_FAILURE does not return from the function, so it can be used where a value has to be
        // returned; the fatal ASSERT macros cannot.
        ADD_FAILURE() << "cannot read the reference picture " << path << ": " << read.Fault;
        return {};
    }
    return std::move(*read.Loaded);
}

namespace {
std::string Rgb(Pixel pixel) {
    char text[32];
    std::snprintf(text, sizeof text, "RGB(%u, %u, %u)", (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    return text;
}
}  // namespace

::testing::AssertionResult SamePixels(const Picture& expected, const Surface& actual) {
    // Sizes come first because the loop walks the actual surface and uses the same coordinates to
    // index the expected pixels.
    if (expected.Width != actual.Width() || expected.Height != actual.Height()) {
        return ::testing::AssertionFailure() << "size " << actual.Width() << " x " << actual.Height()
                                             << ", expected " << expected.Width << " x " << expected.Height;
    }
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            const Pixel want = expected.Pixels[static_cast<std::size_t>(y) * expected.Width + x];
            // Forces the drawn pixel opaque so that its alpha never counts: 0x00FFFFFF compares as
            // 0xFFFFFFFF. The expected pixel is taken as it is and must already carry full alpha.
            const Pixel got = actual.At(x, y) | 0xFF000000u;
            if (want != got) {
                return ::testing::AssertionFailure() << "first differing pixel at (" << x << ", " << y
                                                     << "): " << Rgb(got) << ", expected " << Rgb(want);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<TextCase> LoadTextCases(const std::string& path) {
    std::ifstream in(path);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    std::vector<TextCase> cases;
    std::string line;
    bool in_case = false;
    while (std::getline(in, line)) {
        if (line.empty()) {
            // Blank lines separate cases, and several in a row act as one.
            in_case = false;
        } else if (line[0] == ';') {
            // Skips a comment line without ending the case, so one may stand between rows; a row
            // itself cannot begin with a semicolon.
            continue;
        } else if (!in_case) {
            cases.push_back({line, {}});
            in_case = true;
        } else {
            cases.back().Rows.push_back(line);
        }
    }
    return cases;
}

std::vector<std::string> Render(const Surface& surface, int left, int top, int width, int height, Pixel pen,
                                Pixel brush, Pixel background) {
    std::vector<std::string> rows(height, std::string(width, ' '));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel pixel = surface.At(left + x, top + y);
            // The pen is tested first, so if pen and brush share a colour the pixel shows as '#'.
            rows[y][x] = pixel == pen ? '#' : pixel == brush ? 'o' : pixel == background ? '.' : '?';
        }
    }
    return rows;
}

::testing::AssertionResult SameRows(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                                    int left, int top) {
    // Compares the common part before the sizes, so a mismatch there is reported with its position
    // and both pictures even when the sizes differ too.
    for (std::size_t y = 0; y < expected.size() && y < actual.size(); ++y) {
        for (std::size_t x = 0; x < expected[y].size() && x < actual[y].size(); ++x) {
            if (expected[y][x] != actual[y][x]) {
                std::ostringstream both;
                // Runs to the longer picture, printing nothing in place of the rows the shorter
                // one lacks.
                for (std::size_t row = 0; row < std::max(expected.size(), actual.size()); ++row) {
                    both << "\n  " << (row < actual.size() ? actual[row] : "") << "   "
                         << (row < expected.size() ? expected[row] : "");
                }
                return ::testing::AssertionFailure()
                       << "first differing pixel at (" << left + static_cast<int>(x) << ", "
                       << top + static_cast<int>(y) << "): '" << actual[y][x] << "', expected '" << expected[y][x]
                       << "'; drawn, then expected:" << both.str();
            }
        }
    }
    // The first rows are read only when both pictures have the same, non-zero number of rows.
    if (expected.size() != actual.size() || (!expected.empty() && expected[0].size() != actual[0].size())) {
        return ::testing::AssertionFailure() << "the pictures differ in size";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace reference
