#include "platform/surface.h"

#include <algorithm>

Surface::Surface(int width, int height, TColor background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, PixelFromColor(background)) {
    MarkAllDrawn();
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
    MarkAllDrawn();
}

void Surface::MarkAllDrawn() {
    tile_columns_ = (width_ + kTile - 1) / kTile;
    const int tile_rows = (height_ + kTile - 1) / kTile;
    drawn_tiles_.assign(static_cast<std::size_t>(tile_columns_) * tile_rows, 1);
    drawn_area_ = Bounds();
    ellipses_.assign(drawn_tiles_.size(), {});
    ellipse_extent_ = 0;
}

std::optional<std::size_t> Surface::EllipseSlot(const PixelRect& box) const {
    if (box.Empty() || box.Intersected(Bounds()) != box) return std::nullopt;
    return static_cast<std::size_t>(box.Top / kTile) * tile_columns_ + box.Left / kTile;
}

bool Surface::HoldsEllipse(const PixelRect& box, Pixel pen, Pixel brush) const {
    const auto slot = EllipseSlot(box);
    if (!slot) return false;
    const Ellipse& held = ellipses_[*slot];
    return held.Box == box && held.Pen == pen && held.Brush == brush;
}

void Surface::RememberEllipse(const PixelRect& box, Pixel pen, Pixel brush) {
    const auto slot = EllipseSlot(box);
    if (!slot) return;
    // Drawn just now, after MarkDrawn forgot whatever lay under it.
    ellipses_[*slot] = {box, pen, brush};
    ellipse_extent_ = std::max({ellipse_extent_, box.Width(), box.Height()});
}

void Surface::ForgetEllipsesOver(const PixelRect& area) {
    if (ellipse_extent_ == 0) return;
    // Ellipses that reach into the area have their corner at most ellipse_extent_ above or left of it.
    const int left = std::max(area.Left - ellipse_extent_ + 1, 0) / kTile;
    const int top = std::max(area.Top - ellipse_extent_ + 1, 0) / kTile;
    const int right = (area.Right - 1) / kTile;
    const int bottom = (area.Bottom - 1) / kTile;
    for (int row = top; row <= bottom; ++row) {
        Ellipse* const held = ellipses_.data() + static_cast<std::size_t>(row) * tile_columns_;
        for (int column = left; column <= right; ++column) {
            if (!held[column].Box.Intersected(area).Empty()) held[column].Box = {};
        }
    }
}

void Surface::MarkDrawn(const PixelRect& rect) {
    const PixelRect area = rect.Intersected(Bounds());
    if (area.Empty()) return;
    ForgetEllipsesOver(area);
    drawn_area_ = drawn_area_.United(area);
    const int left = area.Left / kTile;
    const int right = (area.Right - 1) / kTile;
    for (int row = area.Top / kTile; row <= (area.Bottom - 1) / kTile; ++row) {
        std::uint8_t* const tiles = drawn_tiles_.data() + static_cast<std::size_t>(row) * tile_columns_;
        std::fill(tiles + left, tiles + right + 1, std::uint8_t{1});
    }
}

PixelRect Surface::TakeDrawnArea() {
    std::fill(drawn_tiles_.begin(), drawn_tiles_.end(), std::uint8_t{0});
    return std::exchange(drawn_area_, PixelRect{});
}

std::vector<PixelRect> Surface::TakeDrawnTiles() {
    std::vector<PixelRect> runs;
    if (drawn_area_.Empty()) return runs;
    // Only the tile rows within the changed box can hold a changed tile.
    for (int row = drawn_area_.Top / kTile; row <= (drawn_area_.Bottom - 1) / kTile; ++row) {
        std::uint8_t* const tiles = drawn_tiles_.data() + static_cast<std::size_t>(row) * tile_columns_;
        for (int column = 0; column < tile_columns_;) {
            if (tiles[column] == 0) {
                ++column;
                continue;
            }
            int end = column;
            for (; end < tile_columns_ && tiles[end] != 0; ++end) tiles[end] = 0;
            runs.push_back(PixelRect{column * kTile, row * kTile, end * kTile, (row + 1) * kTile}.Intersected(Bounds()));
            column = end;
        }
    }
    drawn_area_ = {};
    return runs;
}

void Surface::FillSpan(int x1, int x2, int y, Pixel pixel) {
    if (y < 0 || y >= height_) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_);
    Pixel* const row = Row(y);
    // Only the part that really changes is written and counts as changed.
    while (x1 < x2 && row[x1] == pixel) ++x1;
    while (x2 > x1 && row[x2 - 1] == pixel) --x2;
    if (x1 >= x2) return;
    std::fill(row + x1, row + x2, pixel);
    MarkDrawn({x1, y, x2, y + 1});
}

void Surface::Plot(int x, int y, Pixel pixel) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_ || Row(y)[x] == pixel) return;
    Row(y)[x] = pixel;
    MarkDrawn({x, y, x + 1, y + 1});
}
