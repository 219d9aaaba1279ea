/*
 * Reads and writes binary PPM images and lays out boards as text. Reading takes the header numbers
 * byte by byte, then all the samples at once, and packs each three into a pixel; writing unpacks
 * them row by row. Each file is held by an owner that closes it on every early return.
 */
#include "formats.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace formats {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A header field: whitespace, then a decimal number of at most eight digits.
std::optional<int> HeaderNumber(std::FILE* file) {
    // Eight digits at most keep the value within an int, 99999999 at the highest. A ninth digit
    // stops the loop with a digit in hand, which the whitespace test then refuses, as it does the
    // end of the file.
    int c = std::fgetc(file);
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = std::fgetc(file);
    int value = 0;
    int digits = 0;
    for (; c >= '0' && c <= '9' && digits < 8; c = std::fgetc(file), ++digits) value = value * 10 + (c - '0');
    // The one whitespace byte that ends a field is part of it.
    if (digits == 0 || !(c == ' ' || c == '\t' || c == '\n' || c == '\r')) return std::nullopt;
    return value;
}

}  // namespace

ReadResult ReadPpm(const std::string& path) {
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) return {std::nullopt, std::strerror(errno)};
    const bool magic = std::fgetc(file.get()) == 'P' && std::fgetc(file.get()) == '6';
    // Each field is read only if the one before it was, so a maximum that has a value means width
    // and height have one too, and the test below may dereference them.
    const std::optional<int> width = magic ? HeaderNumber(file.get()) : std::nullopt;
    const std::optional<int> height = width ? HeaderNumber(file.get()) : std::nullopt;
    const std::optional<int> max_value = height ? HeaderNumber(file.get()) : std::nullopt;
    if (!max_value || *max_value != 255 || *width <= 0 || *height <= 0) {
        return {std::nullopt, "no binary PPM header with 8-bit samples"};
    }
    Image image{*width, *height, {}};
    // Widened before multiplying: 30000 by 30000 pixels need 2700000000 bytes, more than a 32-bit
    // int holds.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * 3);
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        return {std::nullopt, "cut short: fewer than " + std::to_string(bytes.size()) + " bytes of pixels"};
    }
    // The pixels must end the file exactly, so one further byte makes it a fault.
    if (std::fgetc(file.get()) != EOF) return {std::nullopt, "more bytes than its pixels"};
    image.Pixels.resize(bytes.size() / 3);
    for (std::size_t i = 0; i < image.Pixels.size(); ++i) {
        // Bytes 0x12, 0x34, 0x56 become 0xFF123456; the top byte is set to opaque.
        image.Pixels[i] = 0xFF000000u | (Pixel{bytes[3 * i]} << 16) | (Pixel{bytes[3 * i + 1]} << 8) |
                          Pixel{bytes[3 * i + 2]};
    }
    return {std::move(image), {}};
}

int WritePpm(const Image& image, const std::string& path) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return errno;
    const std::string header =
        "P6\n" + std::to_string(image.Width) + ' ' + std::to_string(image.Height) + "\n255\n";
    bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    std::vector<unsigned char> row(static_cast<std::size_t>(image.Width) * 3);
    // The first short write ends the loop, and the check below it then reports errno.
    for (int y = 0; written && y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const Pixel pixel = image.At(x, y);
            // The cast keeps the low eight bits: 0xFF123456 shifted by 16 is 0xFF12, stored as
            // 0x12.
            row[3 * x] = static_cast<unsigned char>(pixel >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(pixel);
        }
        written = std::fwrite(row.data(), 1, row.size(), file.get()) == row.size();
    }
    if (!written) return errno;
    // Closing flushes: a full disc shows only now.
    if (std::fclose(file.release()) != 0) return errno;
    return 0;
}

std::string BoardText(int columns, int rows, const std::function<bool(int column, int row)>& alive) {
    std::string text;
    // One more than the columns leaves room for the newline: 3 columns by 2 rows take 8 bytes.
    text.reserve(static_cast<std::size_t>(columns + 1) * rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) text += alive(column, row) ? 'O' : '.';
        text += '\n';
    }
    return text;
}

std::string BoardText(const LifeBoard& board) {
    // Only a cell value of exactly 1 is written as alive.
    return BoardText(ColCount, RowCount, [&board](int column, int row) { return board.At(column, row) == 1; });
}

}  // namespace formats
