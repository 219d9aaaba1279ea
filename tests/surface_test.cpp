// What the surface counts as changed: only pixels that differ, in a few boxes, and an ellipse drawn
// over itself is no change until something else has drawn over it.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/canvas.h"

namespace {

constexpr int kSize = 80;
// Right and Bottom lie one past the last pixel, so 38 - 20 gives 18 columns and 18 rows, 20 to 37.
const PixelRect kDisc{20, 20, 38, 38};  // an 18 x 18 disc box, as a cell's

// A white surface with a black disc on it, its changes taken.
struct DiscOnSurface {
    // Declared before the canvas, which is built on it: members are initialised in the order of
    // their declaration.
    Surface surface{kSize, kSize, clWhite};
    TCanvas canvas{surface};
    DiscOnSurface() {
        DrawDisc(clBlack);
        // Without this the first boxes a test takes would hold the setup's own disc, and a redraw
        // that changes nothing could not be told apart.
        surface.TakeDrawnBoxes();
    }
    // Pen and brush get one colour, so outline and inside match, and the box is fixed, so a second
    // call with the same colour repeats the ellipse exactly. Both colours stay set afterwards.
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
    EXPECT_TRUE(disc.surface.TakeDrawnBoxes().empty());
}

// Each case starts from a fresh disc. Where the disc is erased in white, its whole box counts as
// changed, and the lines drawn next either stretch that box or open one of their own.
TEST(Surface, ChangesNearEachOtherShareABoxAndChangesFarApartDoNot) {
    struct Case {
        const char* name;
        std::function<void(DiscOnSurface&)> draw;
        std::vector<PixelRect> expected;
    };
    const Case cases[] = {
        {"a line just below the disc", [](DiscOnSurface& d) {
             d.DrawDisc(clWhite);
             d.canvas.Pen.Color = clBlack;
             // Row 45 is 7 rows below the disc's last row, 37, which is near enough for one box to
             // take in both: its bottom grows from 38 to 46.
             d.canvas.MoveTo(25, 45);
             d.canvas.LineTo(30, 45);
         }, {{20, 20, 38, 46}}},
        {"a line far from the disc", [](DiscOnSurface& d) {
             d.DrawDisc(clWhite);
             d.canvas.Pen.Color = clBlack;
             // LineTo leaves out its end point: the line covers columns 72 to 76, so the expected
             // box ends at 77.
             d.canvas.MoveTo(72, 75);
             d.canvas.LineTo(77, 75);
         }, {kDisc, {72, 75, 77, 76}}},
        {"a line far off, then one near it", [](DiscOnSurface& d) {
             d.DrawDisc(clWhite);
             d.canvas.Pen.Color = clBlack;
             d.canvas.MoveTo(72, 75);
             d.canvas.LineTo(77, 75);
             // Columns 40 to 59 end 12 short of the first line's 72, so the two join into 40 to
             // 77, while the disc, 37 rows higher, keeps its own box.
             d.canvas.MoveTo(40, 75);
             d.canvas.LineTo(60, 75);  // near the line, not near the disc
         }, {kDisc, {40, 75, 77, 76}}},
        {"more points far apart than boxes", [](DiscOnSurface& d) {
             // Nine points make only eight boxes, in the order of drawing. The ninth, at (75, 75),
             // stretches the eighth, which began at (40, 75), to 40 to 76.
             for (const int y : {0, 40, 75}) {
                 for (const int x : {0, 40, 75}) d.surface.Plot(x, y, PixelFromColor(clBlack));
             }
         }, {{0, 0, 1, 1}, {40, 0, 41, 1}, {75, 0, 76, 1}, {0, 40, 1, 41}, {40, 40, 41, 41}, {75, 40, 76, 41},
             {0, 75, 1, 76}, {40, 75, 76, 76}}},  // the last box takes the ninth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscOnSurface disc;
        c.draw(disc);
        EXPECT_EQ(disc.surface.TakeDrawnBoxes(), c.expected);
        // Taking the boxes also empties the list, so a second take with no drawing between gives
        // none.
        EXPECT_TRUE(disc.surface.TakeDrawnBoxes().empty());
    }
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
        {"an ellipse overlapping it from further right and down", [](DiscOnSurface& d) {
             d.canvas.Pen.Color = clWhite;
             d.canvas.Brush.Color = clWhite;
             d.canvas.Ellipse(34, 34, 52, 52);
         }},
        {"a write of its own through Row()", [](DiscOnSurface& d) {
             // A write through Row() goes past the canvas, so the test names the changed pixel to
             // the surface itself with MarkDrawn.
             d.surface.Row(29)[29] = PixelFromColor(clWhite);
             d.surface.MarkDrawn({29, 29, 30, 30});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscOnSurface disc;
        c.over(disc);
        // Drops the boxes of the drawing above, so that what is taken next can come only from the
        // second disc.
        disc.surface.TakeDrawnBoxes();
        disc.DrawDisc(clBlack);
        EXPECT_FALSE(disc.surface.TakeDrawnBoxes().empty());
        // The disc is whole again, as on a surface where nothing else was drawn.
        const DiscOnSurface only;
        // Gives one result that names the first wrong pixel instead of a failure for each. Only
        // the disc's box is compared, since the drawing outside it rightly stays.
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
