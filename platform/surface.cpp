/*
 * Holds a pixel buffer and records where it changed. FillSpan and Plot clip, skip pixels that
 * already have the colour and report the rest to MarkDrawn, which forgets remembered ellipses
 * under the area and joins it into a short list of boxes. Code that writes rows directly, as
 * DrawEllipse does, asks HoldsEllipse first and calls MarkDrawnEllipse afterwards.
 */
#include "platform/surface.h"

#include <algorithm>

Surface::Surface(int width, int height, TColor background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, PixelFromColor(background)) {
    MarkAllDrawn();
}

void Surface::GrowTo(int width, int height, TColor background) {
    // Neither side ever shrinks: 100 x 50 asked to become 80 x 60 ends up 100 x 60.
    width = std::max(width, width_);
    height = std::max(height, height_);
    if (width == width_ && height == height_) return;
    std::vector<Pixel> grown(static_cast<std::size_t>(width) * height, PixelFromColor(background));
    for (int y = 0; y < height_; ++y) {
        // Row still steps by the old width here, so width_ may change only after the copy.
        std::copy_n(Row(y), width_, grown.data() + static_cast<std::size_t>(y) * width);
    }
    pixels_ = std::move(grown);
    width_ = width;
    height_ = height;
    MarkAllDrawn();
}

void Surface::MarkAllDrawn() {
    // Rounded up, so that a partial tile at the right or bottom edge has a slot too.
    tile_columns_ = (width_ + kTile - 1) / kTile;
    const int tile_rows = (height_ + kTile - 1) / kTile;
    ellipses_.assign(static_cast<std::size_t>(tile_columns_) * tile_rows, {});
    ellipse_extent_ = 0;
    drawn_.clear();
    MarkDrawn(Bounds());
}

bool Surface::HoldsEllipse(const PixelRect& box, Pixel pen, Pixel brush) const {
    const auto slot = EllipseSlot(box);
    if (!slot) return false;
    const Ellipse& held = ellipses_[*slot];
    return held.Box == box && held.Pen == pen && held.Brush == brush;
}

void Surface::MarkDrawnEllipse(const PixelRect& box, Pixel pen, Pixel brush) {
    const auto slot = EllipseSlot(box);
    if (!slot) {
        MarkDrawn(box);
        return;
    }
    Ellipse& held = ellipses_[*slot];
    // Remembered ellipses never overlap, as each one drawn forgets those under it: drawn over one
    // with the same box, there is no other to forget.
    if (held.Box == box) {
        JoinDrawn(box);
    } else {
        MarkDrawn(box);
    }
    // Stored only after MarkDrawn, which would otherwise forget it again as lying under its own
    // box.
    held = {box, pen, brush};
    ellipse_extent_ = std::max({ellipse_extent_, box.Width(), box.Height()});
}

void Surface::ForgetEllipsesOver(const PixelRect& area) {
    if (ellipse_extent_ == 0) return;
    // Ellipses that reach into the area have their corner at most ellipse_extent_ above or left of it.
    const int left = std::max(area.Left - ellipse_extent_ + 1, 0) / kTile;
    // With an extent of 10 and an area from 20, a corner at 11 still covers pixel 20 and one at 10
    // stops at 19: hence the + 1.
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
    JoinDrawn(area);
}

void Surface::JoinDrawn(const PixelRect& area) {
    // The latest box first: a drawing goes on near where it was.
    for (auto box = drawn_.rbegin(); box != drawn_.rend(); ++box) {
        if (area.Left < box->Right + kNear && box->Left < area.Right + kNear && area.Top < box->Bottom + kNear &&
            box->Top < area.Bottom + kNear) {
            *box = box->United(area);
            // The first near box takes the area; boxes that come to overlap through this stay
            // separate.
            return;
        }
    }
    if (drawn_.size() < kMostBoxes) {
        drawn_.push_back(area);
    } else {
        // With the list full, the last box stretches however far off the area is: the boxes may
        // cover unchanged pixels, but miss no reported one.
        drawn_.back() = drawn_.back().United(area);
    }
}

void Surface::FillSpan(int x1, int x2, int y, Pixel pixel) {
    if (y < 0 || y >= height_) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_);
    Pixel* const row = Row(y);
    // Only the part that really changes is written and counts as changed.
    while (x1 < x2 && row[x1] == pixel) ++x1;
    while (x2 > x1 && row[x2 - 1] == pixel) --x2;
    // Empty, clipped away or already this colour: nothing is reported, and ellipses under the span
    // stay remembered.
    if (x1 >= x2) return;
    std::fill(row + x1, row + x2, pixel);
    MarkDrawn({x1, y, x2, y + 1});
}

void Surface::Plot(int x, int y, Pixel pixel) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_ || Row(y)[x] == pixel) return;
    Row(y)[x] = pixel;
    MarkDrawn({x, y, x + 1, y + 1});
}
