#pragma once

#include "platform/geometry.h"

// Where a window goes on its screen. The designed place is kept whenever the whole window fits in
// the work area (the screen less its panels); otherwise the window moves the least distance that
// makes it fit. A window larger than the area along one direction starts where the area starts,
// so its title bar and top-left corner stay on the screen.
PixelRect PlaceInWorkArea(const PixelRect& window, const PixelRect& work_area);
