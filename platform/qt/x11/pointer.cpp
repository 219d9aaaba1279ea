/*
 * Keeps the device pixels of X11 button events so that a Qt mouse event can be matched with the
 * one it came from. The native event filter records presses and releases, core protocol or XInput
 * 2, in a bounded queue; DevicePixel later searches it by window, timestamp and press or release.
 * The filter must therefore have seen an event before its mouse event is looked up.
 */
#include "platform/qt/x11/pointer.h"

#include "platform/qt/x11/connection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {

// An XInput 2 position, 16.16 fixed point, to the device pixel it lies in.
int PixelOf(std::int32_t fixed) { return static_cast<int>(std::floor(fixed / 65536.0)); }

}  // namespace

X11ButtonPositions::X11ButtonPositions() {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    static constexpr char kName[] = "XInputExtension";
    const ReplyPtr<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr));
    // Without the extension input_opcode_ stays -1 and the filter reads core protocol events
    // alone.
    if (reply != nullptr && reply->present) input_opcode_ = reply->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed_ = true;
}

X11ButtonPositions::~X11ButtonPositions() {
    // The application may be destroyed before this object; its instance is then null.
    if (installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool X11ButtonPositions::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    if (event_type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event made with SendEvent; masked off, such an event is read like the
    // others.
    const std::uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
        const auto* button = static_cast<const xcb_button_press_event_t*>(message);
        Remember(Seen{button->event, button->time, kind == XCB_BUTTON_PRESS, QPoint(button->event_x, button->event_y)});
    } else if (kind == XCB_GE_GENERIC && input_opcode_ >= 0) {
        const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
        if (generic->extension != input_opcode_) return false;
        if (generic->event_type != XCB_INPUT_BUTTON_PRESS && generic->event_type != XCB_INPUT_BUTTON_RELEASE) {
            return false;
        }
        // As libxcb hands it over: with its full_sequence word, as the struct has it.
        const auto* button = static_cast<const xcb_input_button_press_event_t*>(message);
        Remember(Seen{button->event, button->time, generic->event_type == XCB_INPUT_BUTTON_PRESS,
                      QPoint(PixelOf(button->event_x), PixelOf(button->event_y))});
    }
    return false;  // Qt handles every event as ever
}

void X11ButtonPositions::Remember(const Seen& seen) {
    // Events that no mouse event claims would otherwise pile up.
    if (seen_.size() == kMostSeen) seen_.pop_front();
    seen_.push_back(seen);
}

std::optional<QPoint> X11ButtonPositions::DevicePixel(const QMouseEvent& event, const QWidget& top_level) const {
    // A double click counts as a press, which is what the X server sent for it.
    const bool press = event.type() != QEvent::MouseButtonRelease;
    const auto window = static_cast<unsigned long>(top_level.winId());
    const auto match = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& seen) {
        return seen.Window == window && seen.Time == event.timestamp() && seen.Press == press;
    });
    if (match == seen_.end()) return std::nullopt;
    const QPoint pixel = match->Pixel;
    // The match goes too: found at index 2, it takes entries 0 to 2 along. The pixel is copied
    // first, as erasing invalidates the iterator.
    seen_.erase(seen_.begin(), match + 1);
    return pixel;
}
