/*
 * Gives parts without widgets their window and screen box through the client area.
 */
#include "platform/qt/accessibility/virtual_accessible.h"

#include <QWidget>
#include <QWindow>

#include "platform/qt/accessibility/screen_pixels.h"
#include "platform/qt/client_area.h"

// Null until the top-level widget has a native window.
QWindow* VirtualAccessible::window() const { return owner_.Client().window()->windowHandle(); }

QRect ScreenRect(const QWidget& client, const PixelRect& part) {
    // Mapped in logical pixels, since ScreenPixels applies the scale.
    return ScreenPixels(client,
                        {client.mapToGlobal(QPoint(part.Left, part.Top)), QSize(part.Width(), part.Height())});
}
