#include "platform/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace raster {
namespace {

// p / q rounded to the nearest integer, halves towards minus infinity (q > 0).
int RoundHalfDown(std::int64_t p, std::int64_t q) {
    const std::int64_t numerator = 2 * p + q - 1;
    const std::int64_t denominator = 2 * q;
    std::int64_t quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --quotient;
    return static_cast<int>(quotient);
}

// Fills count pixels from a and the same count from b. A disc's spans are a few pixels long,
// too short for a general fill to pay off its set-up: four pixels a store, the last store
// overlapping the one before it instead of a loop for the rest.
void FillTwice(Pixel* a, Pixel* b, int count, Pixel pixel) {
    if (count >= 4) {
        const Pixel quad[4] = {pixel, pixel, pixel, pixel};
        const int last = count - 4;
        for (int i = 0; i < last; i += 4) {
            std::memcpy(a + i, quad, sizeof quad);
            std::memcpy(b + i, quad, sizeof quad);
        }
        std::memcpy(a + last, quad, sizeof quad);
        std::memcpy(b + last, quad, sizeof quad);
        return;
    }
    for (int i = 0; i < count; ++i) {
        a[i] = pixel;
        b[i] = pixel;
    }
}

// Out of line, so that the size check in front of it stays small enough to inline.
[[gnu::noinline]] void ComputeRows(std::vector<EllipseRow>& rows, int width, int height) {
    rows = EllipseRows(width, height);
}

PixelRect Normalised(PixelRect box) {
    if (box.Left > box.Right) std::swap(box.Left, box.Right);
    if (box.Top > box.Bottom) std::swap(box.Top, box.Bottom);
    return box;
}

}  // namespace

void DrawLine(Surface& surface, TPoint from, TPoint to, Pixel pen) {
    const int dx = to.X - from.X;
    const int dy = to.Y - from.Y;
    if (dy == 0) {
        if (dx > 0) surface.FillSpan(from.X, to.X, from.Y, pen);
        if (dx < 0) surface.FillSpan(to.X + 1, from.X + 1, from.Y, pen);
        return;
    }
    const bool x_major = std::abs(dx) >= std::abs(dy);
    const int steps = x_major ? std::abs(dx) : std::abs(dy);
    const int major_step = (x_major ? dx : dy) > 0 ? 1 : -1;
    const int minor_delta = x_major ? dy : dx;
    for (int i = 0; i < steps; ++i) {
        const int minor = RoundHalfDown(static_cast<std::int64_t>(i) * minor_delta, steps);
        if (x_major) {
            surface.Plot(from.X + i * major_step, from.Y + minor, pen);
        } else {
            surface.Plot(from.X + minor, from.Y + i * major_step, pen);
        }
    }
}

void DrawRectangle(Surface& surface, PixelRect box, Pixel pen, Pixel brush) {
    box = Normalised(box);
    if (box.Empty()) return;
    for (int y = box.Top + 1; y < box.Bottom - 1; ++y) {
        surface.FillSpan(box.Left + 1, box.Right - 1, y, brush);
    }
    // The outline is the closed line through the four corner pixels.
    const TPoint corners[] = {{box.Left, box.Top},
                              {box.Right - 1, box.Top},
                              {box.Right - 1, box.Bottom - 1},
                              {box.Left, box.Bottom - 1}};
    for (int i = 0; i < 4; ++i) DrawLine(surface, corners[i], corners[(i + 1) % 4], pen);
}

std::vector<EllipseRow> EllipseRows(int width, int height) {
    // Walk the lower right quarter from the right end of the middle row to the bottom middle,
    // choosing each next pixel by the sign of the ellipse's error term (midpoint method).
    const std::int64_t a = width - 1;
    const std::int64_t b = height - 1;
    std::int64_t step_x = 4 * b * b * (1 - a);
    std::int64_t step_y = 4 * a * a * (1 + b % 2);
    std::int64_t error = step_x + step_y + a * a * (b % 2);

    std::vector<int> min_x(height, width);
    std::vector<int> max_x(height, -1);
    int x = width - 1;
    int y = height / 2;
    while (x >= width / 2 && y < height) {
        min_x[y] = std::min(min_x[y], x);
        max_x[y] = std::max(max_x[y], x);
        const std::int64_t doubled = 2 * error;
        if (doubled >= step_x) {
            --x;
            step_x += 8 * b * b;
            error += step_x;
        }
        if (doubled <= step_y) {
            ++y;
            step_y += 8 * a * a;
            error += step_y;
        }
    }

    std::vector<EllipseRow> rows(height);
    for (int lower = height / 2; lower < height; ++lower) {
        EllipseRow row{};
        if (max_x[lower] >= 0) {
            const int right_first = min_x[lower];
            const int right_last = max_x[lower];
            const int left_first = width - 1 - right_last;
            const int left_last = width - 1 - right_first;
            row.OuterLeft = left_first;
            row.OuterRight = right_last + 1;
            if (left_last + 1 >= right_first) {  // the two halves meet: all pen
                row.InnerLeft = row.InnerRight = row.OuterRight;
            } else {
                row.InnerLeft = left_last + 1;
                row.InnerRight = right_first;
            }
        }
        rows[lower] = row;
        rows[height - 1 - lower] = row;
    }
    return rows;
}

const std::vector<EllipseRow>& EllipseCache::RowsFor(int width, int height) {
    if (width != width_ || height != height_) [[unlikely]] {
        ComputeRows(rows_, width, height);
        width_ = width;
        height_ = height;
    }
    return rows_;
}

void DrawEllipse(Surface& surface, PixelRect box, Pixel pen, Pixel brush, EllipseCache& cache) {
    box = Normalised(box);
    if (box.Width() <= 2 || box.Height() <= 2) {  // too small to round: drawn as a rectangle
        DrawRectangle(surface, box, pen, brush);
        return;
    }
    const std::vector<EllipseRow>& rows = cache.RowsFor(box.Width(), box.Height());
    if (box.Intersected(surface.Bounds()) == box) {  // wholly inside: no clipping per span
        // The same ellipse over itself changes no pixel: a generation redraws every cell.
        if (surface.HoldsEllipse(box, pen, brush)) return;
        // The rows mirror about the middle (EllipseRows makes them so): each upper row is filled
        // together with its lower twin. The row is copied first, as pixel stores may alias its ints.
        const int height = box.Height();
        const std::ptrdiff_t stride = surface.Width();
        Pixel* const first = surface.Row(box.Top) + box.Left;
        for (int i = 0; i < (height + 1) / 2; ++i) {
            const EllipseRow row = rows[i];
            Pixel* const top = first + i * stride;
            Pixel* const bottom = first + (height - 1 - i) * stride;
            if (pen == brush) {  // one colour: one span
                FillTwice(top + row.OuterLeft, bottom + row.OuterLeft, row.OuterRight - row.OuterLeft, pen);
            } else {
                FillTwice(top + row.OuterLeft, bottom + row.OuterLeft, row.InnerLeft - row.OuterLeft, pen);
                FillTwice(top + row.InnerLeft, bottom + row.InnerLeft, row.InnerRight - row.InnerLeft, brush);
                FillTwice(top + row.InnerRight, bottom + row.InnerRight, row.OuterRight - row.InnerRight, pen);
            }
        }
        surface.MarkDrawnEllipse(box, pen, brush);
        return;
    }
    for (int i = 0; i < box.Height(); ++i) {
        const EllipseRow& row = rows[i];
        const int y = box.Top + i;
        surface.FillSpan(box.Left + row.OuterLeft, box.Left + row.InnerLeft, y, pen);
        surface.FillSpan(box.Left + row.InnerLeft, box.Left + row.InnerRight, y, brush);
        surface.FillSpan(box.Left + row.InnerRight, box.Left + row.OuterRight, y, pen);
    }
}

}  // namespace raster
