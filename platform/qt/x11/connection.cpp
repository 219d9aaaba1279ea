/*
 * Hands out the xcb connection Qt itself holds, null off X11, and turns atom names into atoms in
 * two steps over it.
 */
#include "platform/qt/x11/connection.h"

#include <cstdint>

#include <QGuiApplication>

xcb_connection_t* X11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

xcb_intern_atom_cookie_t InternAtom(xcb_connection_t* connection, std::string_view name) {
    // The 0 is only_if_exists: the server creates an atom it does not know yet, so a new name is
    // no failure.
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

xcb_atom_t AtomFrom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
}
