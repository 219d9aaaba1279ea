/*
 * Draws shapes on the surface in the current pen and brush colours, then reports each one through
 * OnDrawn. MoveTo reports nothing, as it only sets where the next LineTo starts.
 */
#include "platform/canvas.h"

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    raster::DrawRectangle(surface_, {X1, Y1, X2, Y2}, PixelFromColor(Pen.Color),
                          PixelFromColor(Brush.Color));
    NotifyDrawn();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    raster::DrawEllipse(surface_, {X1, Y1, X2, Y2}, PixelFromColor(Pen.Color),
                        PixelFromColor(Brush.Color), ellipse_cache_);
    NotifyDrawn();
}

void TCanvas::MoveTo(int X, int Y) { pen_pos_ = {X, Y}; }

void TCanvas::LineTo(int X, int Y) {
    raster::DrawLine(surface_, pen_pos_, {X, Y}, PixelFromColor(Pen.Color));
    pen_pos_ = {X, Y};
    NotifyDrawn();
}
