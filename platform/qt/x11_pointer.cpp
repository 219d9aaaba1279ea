/*
 * Remembers the latest X11 button press or release with its device pixel, to give a Qt mouse event
 * its position before rounding. The native event filter overwrites a single record with each such
 * event, core protocol or XInput 2. DevicePixel returns the recorded pixel only where window,
 * timestamp and press or release agree with the mouse event; a lookup leaves the record in place,
 * so asking again gives the same answer.
 */
#include "platform/qt/x11_pointer.h"

#include "platform/qt/x11_connection.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <xcb/xcb.h>

namespace {

// XInput 2 device events, as libxcb hands them (its full_sequence word inserted at byte 32).
constexpr std::uint16_t kInputButtonPress = 4;
constexpr std::uint16_t kInputButtonRelease = 5;
// Time and window lie before byte 32 and keep their offsets in the protocol; the positions lie
// after it, so they stand 4 bytes further on, x at 44 instead of 40.
constexpr std::size_t kInputTime = 12, kInputEvent = 24, kInputEventX = 44, kInputEventY = 48;

template <class T>
T Field(const void* message, std::size_t offset) {
    // Copied out byte by byte, so the offset need not suit T's alignment; offset plus size must
    // lie within the event.
    T value;
    std::memcpy(&value, static_cast<const char*>(message) + offset, sizeof value);
    return value;
}

// An XInput 2 position, 16.16 fixed point, to the device pixel it lies in.
int PixelOf(std::int32_t fixed) { return static_cast<int>(std::floor(fixed / 65536.0)); }

}  // namespace

X11ButtonPositions::X11ButtonPositions() {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    static constexpr char kName[] = "XInputExtension";
    const ReplyPtr<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr));
    if (reply != nullptr && reply->present) input_opcode_ = reply->major_opcode;
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed_ = true;
}

X11ButtonPositions::~X11ButtonPositions() {
    if (installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool X11ButtonPositions::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    if (event_type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
        const auto* button = static_cast<const xcb_button_press_event_t*>(message);
        last_ = Seen{button->event, button->time, kind == XCB_BUTTON_PRESS, QPoint(button->event_x, button->event_y)};
    } else if (kind == XCB_GE_GENERIC && input_opcode_ >= 0) {
        const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
        // Extensions number their event types independently, so the opcode has to match before
        // event_type means anything.
        if (generic->extension != input_opcode_) return false;
        if (generic->event_type != kInputButtonPress && generic->event_type != kInputButtonRelease) return false;
        // A fixed-point 98304 is 1.5 and gives pixel 1; -32768 is -0.5 and gives -1, where a plain
        // cast would give 0.
        last_ = Seen{Field<std::uint32_t>(message, kInputEvent), Field<std::uint32_t>(message, kInputTime),
                     generic->event_type == kInputButtonPress,
                     QPoint(PixelOf(Field<std::int32_t>(message, kInputEventX)),
                            PixelOf(Field<std::int32_t>(message, kInputEventY)))};
    }
    return false;  // Qt handles every event as ever
}

std::optional<QPoint> X11ButtonPositions::DevicePixel(const QMouseEvent& event, const QWidget& top_level) const {
    if (!last_) return std::nullopt;
    // A double click is matched as a press.
    const bool press = event.type() != QEvent::MouseButtonRelease;
    if (last_->Window != static_cast<unsigned long>(top_level.winId()) || last_->Time != event.timestamp() ||
        last_->Press != press) {
        return std::nullopt;
    }
    return last_->Pixel;
}
