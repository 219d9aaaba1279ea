#pragma once

#include <optional>

#include <QMargins>

class QString;
class QWidget;

// Gives a top-level window the ICCCM icon name, WM_ICON_NAME, that older taskbars and pagers show;
// Qt sets only the EWMH one, _NET_WM_ICON_NAME. Does nothing on other platforms.
void SetIconName(QWidget& window, const QString& name);

// The frame the X11 window manager will give a window not yet mapped, asked of it
// (_NET_REQUEST_FRAME_EXTENTS) and awaited for up to timeout_ms: none where no window manager
// answers it (and on other platforms); zero margins where it gives no frame.
std::optional<QMargins> RequestFrameExtents(QWidget& window, int timeout_ms);
