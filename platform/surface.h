#pragma once

#include <cstddef>
#include <optional>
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

    // Every write goes through these, so the changed area is always known. A pixel written in the
    // colour it has is no change: a generation that redraws every cell as it was changes nothing.
    void FillSpan(int x1, int x2, int y, Pixel pixel);  // [x1, x2) on row y, clipped
    void Plot(int x, int y, Pixel pixel);                // clipped

    // For writers that clip and compare by themselves: records a change made through Row().
    void MarkDrawn(const PixelRect& rect);

    // Ellipses drawn wholly inside and not drawn over since, by box and colours: drawing one again
    // would change nothing, and is known to without reading its pixels. Any write that touches
    // the box forgets it.
    bool HoldsEllipse(const PixelRect& box, Pixel pen, Pixel brush) const;
    // MarkDrawn for an ellipse drawn through Row(), remembered if wholly inside.
    void MarkDrawnEllipse(const PixelRect& box, Pixel pen, Pixel brush);

    PixelRect Bounds() const { return {0, 0, width_, height_}; }
    // What changed since the last take, as a few boxes: a change near a box joins it, one far from
    // every box starts its own, and once there are kMostBoxes the rest join the last. Forgets it.
    std::vector<PixelRect> TakeDrawnBoxes() { return std::exchange(drawn_, {}); }

    static constexpr int kNear = 32;  // pixels between a change and a box it joins, at most
    static constexpr std::size_t kMostBoxes = 8;

private:
    void MarkAllDrawn();
    // Where an ellipse wholly inside is remembered: by its box's top left tile.
    static constexpr int kTile = 16;
    std::optional<std::size_t> EllipseSlot(const PixelRect& box) const {
        if (box.Empty() || box.Intersected(Bounds()) != box) return std::nullopt;
        return static_cast<std::size_t>(box.Top / kTile) * tile_columns_ + box.Left / kTile;
    }
    void ForgetEllipsesOver(const PixelRect& area);
    void JoinDrawn(const PixelRect& area);  // within the surface

    int width_;
    int height_;
    std::vector<Pixel> pixels_;

    struct Ellipse {
        PixelRect Box;  // empty: none
        Pixel Pen;
        Pixel Brush;
    };
    // One per tile, the last drawn with its top left corner there. Forgetting one only costs
    // drawing it again, so a second ellipse in the same tile takes the first one's place.
    std::vector<Ellipse> ellipses_;
    int ellipse_extent_ = 0;

    int tile_columns_ = 0;
    std::vector<PixelRect> drawn_;
};
