#pragma once

#include <cstdint>

// A colour in the form library's order, $BBGGRR: red in the low byte.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clSkyBlue = 0xF0CAA6;

// A surface pixel, 0xFFRRGGBB: the layout the window system shows without conversion.
using Pixel = std::uint32_t;

constexpr Pixel PixelFromColor(TColor color) {
    const std::uint32_t red = color & 0xFF;
    const std::uint32_t green = (color >> 8) & 0xFF;
    const std::uint32_t blue = (color >> 16) & 0xFF;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}
