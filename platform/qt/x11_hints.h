#pragma once

class QWidget;

// Asks an X11 window manager for a frame without resize handles that offers move, minimize and
// close (the Motif hints); with `maximizable` also resize, which such window managers need to
// offer maximize, and maximize. Does nothing on other platforms.
void SetFixedBorderHints(QWidget& window, bool maximizable);
