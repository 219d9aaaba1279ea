#pragma once

#include <optional>

#include <QSize>

class QWidget;

// Asks an X11 window manager for a frame without resize handles that still offers move,
// minimize, maximize and close (the Motif hints). Does nothing on other platforms.
void SetFixedBorderHints(QWidget& window);

// A top-level window as the X server holds it at this moment: its size in the window's own
// (logical) pixels, and whether the window manager keeps it maximized (either way), full screen
// or hidden. Read with round trips, so that no event still on its way can make it stale; none
// on other platforms.
struct ServerWindowState {
    QSize size;
    bool held_by_manager = false;
};
std::optional<ServerWindowState> QueryServerWindowState(QWidget& window);

// Gives a top-level window a new size (logical pixels) where it stands. Under X11 the request
// names no position, so that the window manager does not move the window by its frame.
void ResizeInPlace(QWidget& window, QSize size);
