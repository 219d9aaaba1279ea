// What the surface counts as changed: only pixels that differ, in tiles, and an ellipse drawn over
// itself is no change until something else has drawn over it.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/canvas.h"

namespace {

constexpr int kSize = 80;
const PixelRect kDisc{20, 20, 38, 38};  // an 18 x 18 disc box, as a cell's

// A white surface with a black disc on it, its changes taken.
struct DiscOnSurface {
    Surface surface{kSize, kSize, clWhite};
    TCanvas canvas{surface};
    DiscOnSurface() {
        DrawDisc(clBlack);
        surface.TakeDrawnTiles();
    }
    void DrawDisc(TColor color) {
        canvas.Pen.Color = color;
        canvas.Brush.Color = color;
        canvas.Ellipse(kDisc.Left, kDisc.Top, kDisc.Right, kDisc.Bottom);
    }
};

TEST(Surface, DrawingWhatIsThereChangesNothing) {
    DiscOnSurface disc;
    disc.DrawDisc(clBlack);
    disc.canvas.Pen.Color = clWhite;
    disc.canvas.MoveTo(0, 5);
    disc.canvas.LineTo(kSize, 5);  // white on white
    EXPECT_TRUE(disc.surface.TakeDrawnTiles().empty());
}

TEST(Surface, ChangesComeAsRunsOfTilesRowByRow) {
    DiscOnSurface disc;
    disc.DrawDisc(clWhite);  // the disc's box spans tiles 1 and 2 both ways
    disc.canvas.Pen.Color = clBlack;
    disc.canvas.MoveTo(70, 75);
    disc.canvas.LineTo(75, 75);  // tile 4 of row 4
    const std::vector<PixelRect> expected = {
        {16, 16, 48, 32}, {16, 32, 48, 48}, {64, 64, 80, 80}};
    EXPECT_EQ(disc.surface.TakeDrawnTiles(), expected);
    EXPECT_TRUE(disc.surface.TakeDrawnTiles().empty());
}

TEST(Surface, AnEllipseDrawnOverIsDrawnAgainInFull) {
    struct Case {
        const char* name;
        std::function<void(DiscOnSurface&)> over;
    };
    const Case cases[] = {
        {"a line across it", [](DiscOnSurface& d) {
             d.canvas.Pen.Color = clWhite;
             d.canvas.MoveTo(0, 29);
             d.canvas.LineTo(kSize, 29);
         }},
        {"a slanted line through it", [](DiscOnSurface& d) {
             d.canvas.Pen.Color = clWhite;
             d.canvas.MoveTo(20, 20);
             d.canvas.LineTo(40, 38);
         }},
        {"a rectangle over a corner", [](DiscOnSurface& d) {
             d.canvas.Pen.Color = clWhite;
             d.canvas.Brush.Color = clWhite;
             d.canvas.Rectangle(30, 30, 60, 60);
         }},
        {"another ellipse overlapping it", [](DiscOnSurface& d) {
             d.canvas.Pen.Color = clWhite;
             d.canvas.Brush.Color = clWhite;
             d.canvas.Ellipse(28, 28, 46, 46);
         }},
        {"a write of its own through Row()", [](DiscOnSurface& d) {
             d.surface.Row(29)[29] = PixelFromColor(clWhite);
             d.surface.MarkDrawn({29, 29, 30, 30});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscOnSurface disc;
        c.over(disc);
        disc.surface.TakeDrawnTiles();
        disc.DrawDisc(clBlack);
        EXPECT_FALSE(disc.surface.TakeDrawnTiles().empty());
        // The disc is whole again, as on a surface where nothing else was drawn.
        const DiscOnSurface only;
        const auto first_difference = [&]() -> ::testing::AssertionResult {
            for (int y = kDisc.Top; y < kDisc.Bottom; ++y) {
                for (int x = kDisc.Left; x < kDisc.Right; ++x) {
                    if (disc.surface.At(x, y) != only.surface.At(x, y)) {
                        return ::testing::AssertionFailure() << "first differing pixel at (" << x << ", " << y << ")";
                    }
                }
            }
            return ::testing::AssertionSuccess();
        };
        EXPECT_TRUE(first_difference());
    }
}

}  // namespace
