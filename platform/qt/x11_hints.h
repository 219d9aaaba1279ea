#pragma once

class QWidget;

// Asks an X11 window manager for a fixed border: the window moves, minimizes, maximizes and
// closes, but is not resized by dragging. Does nothing on other platforms.
void SetFixedBorderHints(QWidget& window);
