#include "platform/qt/accessibility/screen_pixels.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QScreen>
#include <QWidget>

#include "platform/qt/x11/connection.h"

namespace {

// Where the X server has a top-level window, in its pixels; none off X11. One round trip where
// the window is on the display's first screen, as it is but on a multi-screen display.
std::optional<QPoint> X11WindowPlace(const QWidget& window) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto translated = [connection, id](xcb_window_t root) {
        return ReplyPtr<xcb_translate_coordinates_reply_t>(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr));
    };
    ReplyPtr<xcb_translate_coordinates_reply_t> place =
        translated(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
    if (place && !place->same_screen) {
        const ReplyPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
        place = geometry ? translated(geometry->root) : nullptr;
    }
    if (!place) return std::nullopt;
    return QPoint(place->dst_x, place->dst_y);
}

// Where the window's first pixel is on the screen, in the screen's pixels, at a scale other than 1:
// its place in the X server's pixels (Qt's logical place is that divided by the scale and
// rounded); elsewhere its logical place from the screen's origin, scaled and rounded, as Qt places
// a window.
QPoint WindowShown(const QWidget& window, qreal scale) {
    const QPoint window_place = window.mapToGlobal(QPoint(0, 0));
    const QScreen* screen = window.screen();
    const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    return X11WindowPlace(window).value_or(
        origin + QPoint(qRound((window_place.x() - origin.x()) * scale), qRound((window_place.y() - origin.y()) * scale)));
}

}  // namespace

QRect ScreenPixels(const QWidget& widget, const QRect& logical) {
    const QWidget& window = *widget.window();
    const qreal scale = window.devicePixelRatioF();
    if (scale == 1.0) return logical;
    const QPoint window_place = window.mapToGlobal(QPoint(0, 0));
    const QPoint window_shown = WindowShown(window, scale);
    if (logical == QRect(window_place, window.size())) {
        return {window_shown, QSize(qRound(logical.width() * scale), qRound(logical.height() * scale))};
    }
    // Within it, each device pixel shows the logical pixel under its centre, and where its centre
    // is on the line between two, the one before (Qt's nearest neighbour, as ClientArea paints; at
    // 1.5, device pixel 22 shows logical pixel 14, not 15): a part's box runs from the first device
    // pixel of its first logical pixel to that of the one after its last.
    const auto first = [scale](int pixel) { return static_cast<int>(std::floor(pixel * scale - 0.5)) + 1; };
    const QPoint local = logical.topLeft() - window_place;
    const int left = first(local.x());
    const int top = first(local.y());
    return {window_shown + QPoint(left, top),
            QSize(first(local.x() + logical.width()) - left, first(local.y() + logical.height()) - top)};
}

QPoint WidgetPoint(const QWidget& widget, const QPoint& asked) {
    // A client may name any point; X's coordinates are 16-bit, so one farther off than 2^20
    // pixels is as far off as that, and no sum below overflows.
    constexpr int far = 1 << 20;
    const QPoint screen(std::clamp(asked.x(), -far, far), std::clamp(asked.y(), -far, far));
    const QWidget& window = *widget.window();
    const qreal scale = window.devicePixelRatioF();
    if (scale == 1.0) return widget.mapFromGlobal(screen);
    // Device pixel d of the window shows the logical pixel L with first(L) <= d < first(L + 1),
    // first as in ScreenPixels: L = ceil((d + 1/2) / scale) - 1, as ClientArea takes a click's.
    const QPoint device = screen - WindowShown(window, scale);
    const auto logical = [scale](int pixel) { return static_cast<int>(std::ceil((pixel + 0.5) / scale)) - 1; };
    return widget.mapFrom(&window, QPoint(logical(device.x()), logical(device.y())));
}
