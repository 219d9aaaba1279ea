#include "platform/surface.h"

#include <algorithm>

Surface::Surface(int width, int height, TColor background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, PixelFromColor(background)) {
    drawn_area_ = Bounds();
}

void Surface::GrowTo(int width, int height, TColor background) {
    width = std::max(width, width_);
    height = std::max(height, height_);
    if (width == width_ && height == height_) return;
    std::vector<Pixel> grown(static_cast<std::size_t>(width) * height, PixelFromColor(background));
    for (int y = 0; y < height_; ++y) {
        std::copy_n(Row(y), width_, grown.data() + static_cast<std::size_t>(y) * width);
    }
    pixels_ = std::move(grown);
    width_ = width;
    height_ = height;
    drawn_area_ = Bounds();
}

void Surface::FillSpan(int x1, int x2, int y, Pixel pixel) {
    if (y < 0 || y >= height_) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_);
    if (x1 >= x2) return;
    std::fill(Row(y) + x1, Row(y) + x2, pixel);
    MarkDrawn({x1, y, x2, y + 1});
}

void Surface::Plot(int x, int y, Pixel pixel) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
    Row(y)[x] = pixel;
    MarkDrawn({x, y, x + 1, y + 1});
}
