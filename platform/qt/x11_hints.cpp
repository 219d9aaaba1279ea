/*
 * Deals with the X server directly about a top-level window's size, state and frame. ResizeInPlace
 * sends a size, and QueryServerWindowState reads back the server's size and whether a maximized,
 * fullscreen or hidden state is set; both convert between logical and device pixels by the
 * window's scale. SetFixedBorderHints writes the Motif hints. Off X11 they resize through Qt,
 * return none and do nothing, in that order.
 */
#include "platform/qt/x11_hints.h"

#include "platform/qt/x11_connection.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

// The Motif window manager hints, as window managers still read them.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
// Functions and decorations are separate sets of bits: 1u << 1 is resize among the functions but
// the border among the decorations.
constexpr std::uint32_t kFunctionResize = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kFunctionMinimize = 1u << 3;
constexpr std::uint32_t kFunctionMaximize = 1u << 4;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationTitle = 1u << 3;
constexpr std::uint32_t kDecorationMenu = 1u << 4;
constexpr std::uint32_t kDecorationMinimize = 1u << 5;
constexpr std::uint32_t kDecorationMaximize = 1u << 6;

// Device pixels per logical pixel; 1.0 while the widget has no QWindow.
double ScaleOf(QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle == nullptr ? 1.0 : handle->devicePixelRatio();
}

}  // namespace

void ResizeInPlace(QWidget& window, QSize size) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) {
        window.resize(size);
        return;
    }
    const double scale = ScaleOf(window);
    // At scale 1.5 a logical 301 x 200 is sent as 452 x 300: 451.5 rounds away from zero.
    const std::uint32_t native[] = {static_cast<std::uint32_t>(std::lround(size.width() * scale)),
                                    static_cast<std::uint32_t>(std::lround(size.height() * scale))};
    // The values must stand in the order of the mask's bits, width before height. The position is
    // not in the mask, so the request leaves it out.
    xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, native);
    // xcb buffers requests; unflushed, this one could wait until something else sends the buffer.
    xcb_flush(connection);
}

std::optional<ServerWindowState> QueryServerWindowState(QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());

    constexpr std::array<std::string_view, 4> kHeld = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                                                       "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN"};
    // Six requests go out before the first reply is awaited: this atom, the four states and the
    // geometry.
    const xcb_intern_atom_cookie_t state_cookie = InternAtom(connection, "_NET_WM_STATE");
    std::array<xcb_intern_atom_cookie_t, kHeld.size()> held_cookies{};
    for (std::size_t i = 0; i < kHeld.size(); ++i) held_cookies[i] = InternAtom(connection, kHeld[i]);
    const xcb_get_geometry_cookie_t geometry_cookie = xcb_get_geometry(connection, id);

    const xcb_atom_t state = AtomFrom(connection, state_cookie);
    std::array<xcb_atom_t, kHeld.size()> held{};
    for (std::size_t i = 0; i < kHeld.size(); ++i) held[i] = AtomFrom(connection, held_cookies[i]);
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometry_cookie, nullptr));
    if (geometry == nullptr || state == XCB_ATOM_NONE) return std::nullopt;

    const double scale = ScaleOf(window);
    ServerWindowState result;
    // Back to logical pixels: 452 at scale 1.5 is 301.33, so 301 again.
    result.size = QSize(static_cast<int>(std::lround(geometry->width / scale)),
                        static_cast<int>(std::lround(geometry->height / scale)));
    const ReplyPtr<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr));
    // A window without the property gets a reply of format 0, and the result then carries the size
    // alone.
    if (property != nullptr && property->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property.get()));
        const int count = xcb_get_property_value_length(property.get()) / 4;
        for (int i = 0; i < count; ++i) {
            // One match is enough, so a window maximized in a single direction counts as held. An
            // atom the server did not give is passed over, lest it match a zero entry.
            for (const xcb_atom_t atom : held) result.held_by_manager |= atom != XCB_ATOM_NONE && atoms[i] == atom;
        }
    }
    return result;
}

void SetFixedBorderHints(QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    const xcb_atom_t atom = Atom(connection, "_MOTIF_WM_HINTS");
    if (atom == XCB_ATOM_NONE) return;

    const std::uint32_t hints[5] = {
        kHintsFunctions | kHintsDecorations,
        kFunctionResize | kFunctionMove | kFunctionMinimize | kFunctionMaximize | kFunctionClose,
        // No resize handles: the border is fixed.
        kDecorationBorder | kDecorationTitle | kDecorationMenu | kDecorationMinimize | kDecorationMaximize,
        0,
        0,
    };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), atom, atom,
                        32, 5, hints);
    xcb_flush(connection);
}
