#pragma once

#include <string>

// The name the running X11 window manager gives itself, as EWMH has it: _NET_WM_NAME of the
// window that the root window's _NET_SUPPORTING_WM_CHECK names ("Mutter", "GNOME Shell",
// "KWin"...). Empty without one, or where the windows are not X11 windows. Asks the server each
// time (three round trips): a window manager may be replaced while the program runs.
std::string X11WindowManagerName();
