#pragma once

class QWidget;

// Asks an X11 window manager for a frame without resize handles that offers move, minimize,
// maximize and close (the Motif hints). Does nothing on other platforms.
void SetFixedBorderHints(QWidget& window);
