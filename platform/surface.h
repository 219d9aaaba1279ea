#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/color.h"
#include "platform/geometry.h"

// The retained picture of a window's client area. It keeps what was drawn until it is drawn over,
// and remembers which part changed since the window last showed it.
class Surface {
public:
    Surface(int width, int height, TColor background);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const Pixel* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    Pixel* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    Pixel At(int x, int y) const { return Row(y)[x]; }
    const std::vector<Pixel>& Pixels() const { return pixels_; }

    // Makes the picture at least this large; what was drawn is kept, new area gets the background.
    // It never shrinks, so a window made smaller for a while loses none of its picture.
    void GrowTo(int width, int height, TColor background);

    // Every write goes through these, so the changed area is always known.
    void FillSpan(int x1, int x2, int y, Pixel pixel);  // [x1, x2) on row y, clipped
    void Plot(int x, int y, Pixel pixel);                // clipped

    // For writers that clip by themselves: records a change made through Row().
    void MarkChanged(const PixelRect& rect) { changed_ = changed_.United(rect); }

    PixelRect Bounds() const { return {0, 0, width_, height_}; }
    // The area written since the last call, then forgets it.
    PixelRect TakeChanged() { return std::exchange(changed_, PixelRect{}); }
    const PixelRect& Changed() const { return changed_; }

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
    PixelRect changed_{};
};
