#pragma once

#include <vector>

#include "platform/geometry.h"
#include "platform/surface.h"

// The canvas's pixel rules: right and bottom exclusive, a line without its end point,
// outline in the pen's colour over an inside in the brush's.
namespace raster {

void DrawLine(Surface& surface, TPoint from, TPoint to, Pixel pen);
// Corners may come in any order; they are normalised first.
void DrawRectangle(Surface& surface, PixelRect box, Pixel pen, Pixel brush);

// One row of an ellipse, relative to its box: pen on [OuterLeft, InnerLeft) and
// [InnerRight, OuterRight), brush on [InnerLeft, InnerRight).
struct EllipseRow {
    int OuterLeft = 0;
    int InnerLeft = 0;
    int InnerRight = 0;
    int OuterRight = 0;
};

// The rows of the ellipse inscribed in a width x height box (both at least 3).
std::vector<EllipseRow> EllipseRows(int width, int height);

// Remembers the rows of the last ellipse size drawn: a board draws one size over and over.
class EllipseCache {
public:
    const std::vector<EllipseRow>& RowsFor(int width, int height);

private:
    int width_ = -1;
    int height_ = -1;
    std::vector<EllipseRow> rows_;
};

void DrawEllipse(Surface& surface, PixelRect box, Pixel pen, Pixel brush, EllipseCache& cache);

}  // namespace raster
