// The canvas's primitives against the reference pictures of the window system's drawing.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "reference.h"

namespace {

// A TColor keeps red in its low byte, while a Pixel keeps it in bits 16 to 23, so colours go
// through PixelFromColor before they are compared with pixels. Pen, brush and background all
// differ, which lets Render tell outline, filling and untouched field apart.
constexpr TColor kPen = 0x0000FF;    // red
constexpr TColor kBrush = 0xFF0000;  // blue

// Runs the drawing a case's header names on a white 40 x 40 surface and compares its window.
void CheckCase(const reference::TextCase& c) {
    SCOPED_TRACE(c.Header);
    Surface surface(40, 40, clWhite);
    TCanvas canvas(surface);
    canvas.Pen.Color = kPen;
    canvas.Brush.Color = kBrush;

    std::istringstream header(c.Header);
    std::string kind;
    header >> kind;
    // The window's default origin, matching the corner at which plain "rect" and "ellipse" cases
    // are drawn. The other kinds replace it with the numbers after "@".
    int left = 2;
    int top = 2;
    // The assertion leaves only this lambda, not CheckCase: a header without "@" is recorded as a
    // failure and the drawing still goes on.
    const auto read_origin = [&](std::istringstream& in) {
        std::string at;
        in >> at >> left >> top;
        ASSERT_EQ(at, "@");
    };
    if (kind == "rect" || kind == "ellipse") {
        int width = 0;
        int height = 0;
        header >> width >> height;
        // Right and bottom are exclusive, so a width of 4 covers x = 2 to 5.
        if (kind == "rect") canvas.Rectangle(2, 2, 2 + width, 2 + height);
        else canvas.Ellipse(2, 2, 2 + width, 2 + height);
    } else if (kind == "rect_box") {
        int x1, y1, x2, y2;
        header >> x1 >> y1 >> x2 >> y2;
        read_origin(header);
        canvas.Rectangle(x1, y1, x2, y2);
    } else if (kind == "line" || kind == "polyline") {
        // Coordinates in x, y pairs up to the "@". The loop consumes that mark itself, which is
        // why the origin is read directly afterwards instead of through read_origin.
        std::vector<int> numbers;
        std::string word;
        while (header >> word && word != "@") numbers.push_back(std::stoi(word));
        header >> left >> top;
        // Two points are the least that make a line: one for MoveTo and one for LineTo.
        ASSERT_GE(numbers.size(), 4u);
        canvas.MoveTo(numbers[0], numbers[1]);
        // Each segment starts where the last one ended. For 0 0 5 5 9 0 the pen moves to (0, 0),
        // then draws to (5, 5) and on to (9, 0).
        for (std::size_t i = 2; i + 1 < numbers.size(); i += 2) canvas.LineTo(numbers[i], numbers[i + 1]);
    } else if (kind == "cross") {
        // A small script of "moveto x y" and "lineto x y" steps, so one case can hold several
        // separate strokes.
        std::string word;
        while (header >> word && word != "@") {
            int x, y;
            header >> x >> y;
            if (word == "moveto") {
                canvas.MoveTo(x, y);
            } else if (word == "lineto") {
                canvas.LineTo(x, y);
            } else {
                FAIL() << "unknown step " << word;
            }
        }
        header >> left >> top;
    } else {
        FAIL() << "unknown case";
    }
    // The size of the compared window comes from the reference rows, and the width is read from
    // the first of them.
    ASSERT_FALSE(c.Rows.empty());
    const auto drawn = reference::Render(surface, left, top, static_cast<int>(c.Rows[0].size()),
                                         static_cast<int>(c.Rows.size()), PixelFromColor(kPen),
                                         PixelFromColor(kBrush), PixelFromColor(clWhite));
    EXPECT_TRUE(reference::SameRows(c.Rows, drawn, left, top));
}

// The parameter is the name of a text reference file, and each file becomes a test of its own.
class CanvasReference : public ::testing::TestWithParam<const char*> {};

TEST_P(CanvasReference, EveryCaseMatches) {
    const auto cases = reference::LoadTextCases(reference::Path(GetParam()));
    // Without this a missing or empty file would pass, since the loop would have nothing to check.
    ASSERT_FALSE(cases.empty());
    // A fatal failure inside CheckCase ends only that case; the remaining ones still run.
    for (const auto& c : cases) CheckCase(c);
}

INSTANTIATE_TEST_SUITE_P(Primitives, CanvasReference,
                         ::testing::Values("rects.txt", "ellipses.txt", "lines.txt"),
                         [](const ::testing::TestParamInfo<const char*>& case_info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the extension is cut: "rects.txt" becomes "rects".
                             std::string name = case_info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(CanvasReference, CellDisc) {
    const auto cases = reference::LoadTextCases(reference::Path("cell_disc.txt"));
    ASSERT_EQ(cases.size(), 1u);
    Surface surface(40, 40, clWhite);
    TCanvas canvas(surface);
    canvas.Pen.Color = kPen;
    canvas.Brush.Color = kBrush;
    // The box of the board's cell (0, 0): 34 - 16 = 18 pixels each way.
    canvas.Ellipse(16, 16, 34, 34);
    const auto drawn = reference::Render(surface, 16, 16, 18, 18, PixelFromColor(kPen), PixelFromColor(kBrush),
                                         PixelFromColor(clWhite));
    EXPECT_TRUE(reference::SameRows(cases[0].Rows, drawn, 16, 16));
    // Nothing outside the box.
    const auto around = reference::Render(surface, 0, 0, 40, 40, PixelFromColor(kPen), PixelFromColor(kBrush),
                                          PixelFromColor(clWhite));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The rendered window starts at (0, 0), so its indices are surface coordinates. Right
            // and bottom are exclusive, hence 34 already counts as outside.
            if (x < 16 || x >= 34 || y < 16 || y >= 34) {
                ASSERT_EQ(around[y][x], '.') << x << ", " << y;
            }
        }
    }
}

// A shape that crosses the surface's edge is the same shape, cut off.
TEST(Canvas, ShapesCrossingTheEdgeAreClipped) {
    // The first word of the name picks the primitive to draw below.
    struct Shape { const char* name; int x1, y1, x2, y2; };
    const Shape shapes[] = {{"ellipse left top", -7, -5, 11, 13},   {"ellipse right bottom", 25, 27, 43, 45},
                            {"rectangle over all", -3, -3, 50, 50}, {"line across", -10, 35, 50, -4},
                            {"ellipse far away", 500, 500, 518, 518}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        Surface big(120, 120, clWhite);
        Surface small(32, 32, clWhite);
        for (Surface* surface : {&big, &small}) {
            TCanvas canvas(*surface);
            canvas.Pen.Color = kPen;
            canvas.Brush.Color = kBrush;
            // On the big surface everything moves by 40, which puts coordinates from -10 to 50 at
            // 30 to 90, clear of all edges. That uncut drawing is the standard for the small one.
            // The far ellipse lands outside both, so both must stay white.
            const int shift = surface == &big ? 40 : 0;
            const std::string name = s.name;
            if (name.rfind("ellipse", 0) == 0) canvas.Ellipse(s.x1 + shift, s.y1 + shift, s.x2 + shift, s.y2 + shift);
            else if (name.rfind("rectangle", 0) == 0) canvas.Rectangle(s.x1 + shift, s.y1 + shift, s.x2 + shift, s.y2 + shift);
            else {
                canvas.MoveTo(s.x1 + shift, s.y1 + shift);
                canvas.LineTo(s.x2 + shift, s.y2 + shift);
            }
        }
        for (int y = 0; y < 32; ++y) {
            // The small surface's 32 x 32 pixels correspond to 40 to 71 on the big one.
            for (int x = 0; x < 32; ++x) ASSERT_EQ(small.At(x, y), big.At(x + 40, y + 40)) << x << ", " << y;
        }
    }
}

TEST(Canvas, PenAndBrushPersistAndLineToMovesThePen) {
    Surface surface(10, 10, clWhite);
    TCanvas canvas(surface);
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = kBrush;
    canvas.MoveTo(1, 1);
    canvas.LineTo(5, 1);
    EXPECT_EQ(canvas.PenPos(), (TPoint{5, 1}));
    canvas.LineTo(5, 4);  // goes on from the end of the last line, drawing that end now
    EXPECT_EQ(surface.At(5, 1), PixelFromColor(clBlack));
    // A line leaves out its end point. The first one covered x = 1 to 4, and (5, 1) was filled
    // only because the second line began there; nothing continues from (5, 4), so it stays white.
    EXPECT_EQ(surface.At(5, 4), PixelFromColor(clWhite));
    canvas.Rectangle(0, 5, 4, 9);
    EXPECT_EQ(surface.At(1, 6), PixelFromColor(kBrush));
    EXPECT_EQ(surface.At(0, 5), PixelFromColor(clBlack));
    // Drawing must leave the colours as they were set, since callers set them once and draw
    // several shapes.
    EXPECT_EQ(canvas.Pen.Color, clBlack);
    EXPECT_EQ(canvas.Brush.Color, kBrush);
}

}  // namespace
