#pragma once

class QWidget;

// Asks an X11 window manager for a fixed border: a frame without resize handles, so the window is
// not resized by dragging, yet it still maximizes (window managers refuse to maximize a window
// whose resize function is taken away). Does nothing on other platforms.
void SetFixedBorderHints(QWidget& window);

// Gives a top-level window a new size where it stands. Under X11 the request names no position,
// so that the window manager does not move the window by its frame.
void ResizeInPlace(QWidget& window, int width, int height);
