#pragma once

class QString;
class QWidget;

// Gives a top-level window the ICCCM icon name, WM_ICON_NAME, that older taskbars and pagers show;
// Qt sets only the EWMH one, _NET_WM_ICON_NAME. Does nothing on other platforms.
void SetIconName(QWidget& window, const QString& name);

// Whether the X11 window manager is one that maximizes a window given a least size and a resize
// step that leaves it no other size, while it holds the window at its size otherwise (openbox,
// icewm, fluxbox, xfwm4, metacity); read from the name it gives itself. False for any other
// and on other platforms.
bool X11WindowManagerHoldsStep(QWidget& window);
