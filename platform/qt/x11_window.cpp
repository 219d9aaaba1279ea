/*
 * Reads and writes window properties to learn which window manager runs and to set an icon name.
 * X11WindowManagerHoldsStep goes from the widget's root window to the manager's check window,
 * confirms that this window names itself, then compares the manager's name with a fixed list; a
 * reply that fails or does not fit ends it with false. SetIconName only writes and waits for no
 * confirmation.
 */
#include "platform/qt/x11_window.h"

#include "platform/qt/x11_connection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <QString>
#include <QWidget>
#include <xcb/xcb.h>

namespace {

// A property of 32-bit values, or none.
std::optional<std::vector<std::uint32_t>> Property32(xcb_connection_t* connection, xcb_window_t window,
                                                     xcb_atom_t property, xcb_atom_t type) {
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    // An absent property comes back with format 0 and no type, so it ends here too.
    if (reply == nullptr || reply->format != 32 || reply->type != type) return std::nullopt;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, hence the division: 8 bytes are two values. They are copied because
    // the reply is freed on return.
    return std::vector<std::uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace

bool X11WindowManagerHoldsStep(QWidget& widget) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return false;
    // Only the root is wanted from the geometry: it is the root of the screen this widget is on.
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(widget.winId())),
                               nullptr));
    if (geometry == nullptr) return false;
    // The window manager names itself on its check window, which names itself too (EWMH).
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const auto named = Property32(connection, geometry->root, check, XCB_ATOM_WINDOW);
    // A property of the right type may still hold no values.
    if (!named || named->empty()) return false;
    const xcb_window_t manager = (*named)[0];
    const auto itself = Property32(connection, manager, check, XCB_ATOM_WINDOW);
    // The root's property can outlast its window manager and its window id be used anew; a window
    // that does not name itself is not taken for the manager's.
    if (!itself || itself->empty() || (*itself)[0] != manager) return false;
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, manager, Atom(connection, "_NET_WM_NAME"), utf8, 0, 64), nullptr));
    // A name stored under another type comes back without its bytes, so it is empty and matches
    // nothing below.
    if (reply == nullptr || reply->format != 8) return false;
    // A view into the reply's memory: reply must live as long as name is used.
    const std::string_view name(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    // Those that maximize a window with a least size and a resize step while they hold its
    // size otherwise, measured; icewm names its version after its own name.
    constexpr std::array<std::string_view, 5> kHolding = {"Openbox", "IceWM", "Fluxbox", "Xfwm4", "Metacity"};
    // The case must agree, and a longer name needs a space right after the listed one: "IceWM"
    // followed by a space and more matches, "Openbox2" does not.
    return std::any_of(kHolding.begin(), kHolding.end(), [name](std::string_view holding) {
        return name == holding || (name.substr(0, holding.size()) == holding && name.size() > holding.size() &&
                                   name[holding.size()] == ' ');
    });
}

void SetIconName(QWidget& window, const QString& name) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    // ICCCM text is Latin-1 (STRING); a name beyond it goes as UTF-8, which window managers read.
    const bool latin1 = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 256; });
    const QByteArray text = latin1 ? name.toLatin1() : name.toUtf8();
    const xcb_atom_t type = latin1 ? xcb_atom_t{XCB_ATOM_STRING} : Atom(connection, "UTF8_STRING");
    if (type == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        XCB_ATOM_WM_ICON_NAME, type, 8, static_cast<std::uint32_t>(text.size()), text.constData());
    xcb_flush(connection);
}
