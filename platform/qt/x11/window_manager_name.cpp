#include "platform/qt/x11/window_manager_name.h"

#include <cstring>

#include <xcb/xcb.h>

#include "platform/qt/x11/connection.h"

namespace {

// A property of a window, of the given type, or null.
ReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                            xcb_atom_t type) {
    constexpr std::uint32_t kLongest = 256;  // in 32-bit units: far longer than any window manager's name
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, kLongest), nullptr));
    if (reply == nullptr || reply->type != type) return nullptr;
    return reply;
}

}  // namespace

std::string X11WindowManagerName() {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) return {};
    // Asked for together: one round trip for the three.
    const auto check_cookie = InternAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    const auto name_cookie = InternAtom(connection, "_NET_WM_NAME");
    const auto utf8_cookie = InternAtom(connection, "UTF8_STRING");
    const xcb_atom_t check = AtomFrom(connection, check_cookie);
    const xcb_atom_t name = AtomFrom(connection, name_cookie);
    const xcb_atom_t utf8 = AtomFrom(connection, utf8_cookie);
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return {};

    const auto checked = Property(connection, screen->root, check, XCB_ATOM_WINDOW);
    if (checked == nullptr || xcb_get_property_value_length(checked.get()) != sizeof(xcb_window_t)) return {};
    xcb_window_t manager = XCB_WINDOW_NONE;
    std::memcpy(&manager, xcb_get_property_value(checked.get()), sizeof manager);
    // A check window left behind by a window manager that has gone has no name: the window is
    // gone with it, and the request fails.
    const auto named = Property(connection, manager, name, utf8);
    if (named == nullptr) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(named.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(named.get())));
}
