#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/color.h"
#include "platform/geometry.h"

// The retained pixels of a window's client area. It keeps what was drawn until it is drawn over,
// and remembers the area drawn since the window last showed it. The old platform drew straight on
// the screen, so a board that was covered or minimized stayed lost until the next generation; a
// window that shows its surface again whenever it is uncovered loses nothing.
class Surface {
public:
    Surface(int width, int height, TColor background);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const Pixel* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    Pixel* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    Pixel At(int x, int y) const { return Row(y)[x]; }
    const std::vector<Pixel>& Pixels() const { return pixels_; }

    // Makes the surface at least this large; what was drawn is kept, new area gets the background.
    // It never shrinks, so a window made smaller for a while loses none of what was drawn.
    void GrowTo(int width, int height, TColor background);

    // Every write goes through these, so the drawn area is always known.
    void FillSpan(int x1, int x2, int y, Pixel pixel);  // [x1, x2) on row y, clipped
    void Plot(int x, int y, Pixel pixel);                // clipped

    // For writers that clip by themselves: records a write made through Row().
    void MarkDrawn(const PixelRect& rect) { drawn_area_ = drawn_area_.United(rect); }

    PixelRect Bounds() const { return {0, 0, width_, height_}; }
    // The area written since the last call, then forgets it.
    PixelRect TakeDrawnArea() { return std::exchange(drawn_area_, PixelRect{}); }

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
    PixelRect drawn_area_{};
};
