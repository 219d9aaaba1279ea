#pragma once

#include <functional>

#include "platform/color.h"
#include "platform/geometry.h"
#include "platform/raster.h"
#include "platform/surface.h"

struct TPen {
    TColor Color = clBlack;
};

struct TBrush {
    TColor Color = clWhite;
};

// Draws on a window's client area. Pen and brush keep their colours from call to call.
class TCanvas {
public:
    explicit TCanvas(Surface& surface) : surface_(surface) {}

    TPen Pen;
    TBrush Brush;

    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    TPoint PenPos() const { return pen_pos_; }

    // Runs after every drawing call, so that what was drawn reaches the screen at once.
    std::function<void()> OnDrawn;

private:
    void NotifyDrawn() const {
        if (OnDrawn) OnDrawn();
    }

    Surface& surface_;
    TPoint pen_pos_{};
    raster::EllipseCache ellipse_cache_;
};
