#pragma once

#include <algorithm>

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A cell of a grid drawn on a client area: column 0 up from the left, row 0 up from the top.
struct GridCell {
    int Column = 0;
    int Row = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// A box of pixels, right and bottom exclusive.
struct PixelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool Empty() const { return Right <= Left || Bottom <= Top; }
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }

    PixelRect United(const PixelRect& other) const {
        if (Empty()) return other;
        if (other.Empty()) return *this;
        return {std::min(Left, other.Left), std::min(Top, other.Top),
                std::max(Right, other.Right), std::max(Bottom, other.Bottom)};
    }
    PixelRect Intersected(const PixelRect& other) const {
        return {std::max(Left, other.Left), std::max(Top, other.Top),
                std::min(Right, other.Right), std::min(Bottom, other.Bottom)};
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
