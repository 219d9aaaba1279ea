#include "platform/placement.h"

namespace {

// The start of a span of `length` moved the least distance into [area_start, area_end).
int FitSpan(int start, int length, int area_start, int area_end) {
    if (length >= area_end - area_start) return area_start;
    return std::clamp(start, area_start, area_end - length);
}

}  // namespace

PixelRect PlaceInWorkArea(const PixelRect& window, const PixelRect& work_area) {
    if (work_area.Empty()) return window;  // nothing known of the screen: as designed
    const int left = FitSpan(window.Left, window.Width(), work_area.Left, work_area.Right);
    const int top = FitSpan(window.Top, window.Height(), work_area.Top, work_area.Bottom);
    return {left, top, left + window.Width(), top + window.Height()};
}
