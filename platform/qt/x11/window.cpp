/*
 * Writes a window's icon name straight to the X server, choosing the property's type and encoding
 * from the characters in it.
 */
#include "platform/qt/x11/window.h"

#include "platform/qt/x11/connection.h"

#include <algorithm>
#include <cstdint>

#include <QString>
#include <QWidget>
#include <xcb/xcb.h>

void SetIconName(QWidget& window, const QString& name) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    // ICCCM text is Latin-1 (STRING); a name beyond it goes as UTF-8, which window managers read.
    const bool latin1 = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 256; });
    const QByteArray text = latin1 ? name.toLatin1() : name.toUtf8();
    // U+00C4 goes as STRING in one byte, U+20AC as UTF8_STRING in three; the Latin-1 case needs no
    // round trip for an atom.
    const xcb_atom_t type = latin1 ? xcb_atom_t{XCB_ATOM_STRING} : Atom(connection, "UTF8_STRING");
    if (type == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        XCB_ATOM_WM_ICON_NAME, type, 8, static_cast<std::uint32_t>(text.size()), text.constData());
    xcb_flush(connection);
}
