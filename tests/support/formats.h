#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "life/board.h"
#include "platform/color.h"

// The plain files that life-script writes and the tests read: images as binary PPM, boards as
// text. One reader and one writer of each, so that the tool and the tests agree by construction
// and an independent file (a reference picture) checks them both.
namespace formats {

// Pixels 0xFFRRGGBB, rows top to bottom.
struct Image {
    int Width = 0;
    int Height = 0;
    std::vector<Pixel> Pixels;

    Pixel At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// A binary PPM with 8-bit samples ("P6", maximum 255, no comments), or why not: errno's account
// when the file cannot be read, else what is wrong with it.
struct ReadResult {
    std::optional<Image> Loaded;
    std::string Fault;
};
ReadResult ReadPpm(const std::string& path);

// Writes the header "P6\n<width> <height>\n255\n" and the rows. 0, or errno's reason for failing.
int WritePpm(const Image& image, const std::string& path);

// A board as rows of 'O' (alive) and '.', row 0 first, each row ended by a newline.
std::string BoardText(int columns, int rows, const std::function<bool(int column, int row)>& alive);
std::string BoardText(const LifeBoard& board);

}  // namespace formats
