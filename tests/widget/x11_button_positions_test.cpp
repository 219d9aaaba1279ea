// The device pixel of a click as the X server's button event gives it (X11ButtonPositions), from
// events made here as libxcb hands them to Qt, core protocol and XInput 2, with no X server: which
// events are read, the pixel each gives, and which mouse event takes which.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QMouseEvent>
#include <QWidget>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <gtest/gtest.h>

#include "platform/qt/x11/pointer.h"

namespace {

// Hand and Taken stand for the two roads a click takes to the program: Hand fills in an xcb event
// and passes it to nativeEventFilter, and Taken makes the QMouseEvent that would follow and asks
// DevicePixel for its pixel. The two meet only through the X11ButtonPositions under test, by
// window, time and press or release. Native and Asked hold what goes in and what should come out,
// and the table test runs lists of them. Order counts throughout, because a position that has been
// taken is gone.
constexpr int kInputOpcode = 131;  // XInputExtension's major opcode, as servers commonly give it

// A button event as X sends it: the core protocol's or XInput 2's, for a window at a time.
struct Native {
    // Core and Sent use the core protocol's event, the rest XInput 2's generic one.
    // Input2OtherExtension differs from Input2 only in the extension number, and Input2Motion only
    // in the event type.
    enum Kind { Core, Input2, Input2OtherExtension, Input2Motion, Sent } kind;
    bool press;
    unsigned long window;  // 0: the test's window
    unsigned long time;
    double x, y;  // in the window's device pixels; XInput 2 has fractions
};

// The 16.16 fixed point of XInput 2's positions.
std::int32_t Fixed(double pixels) { return static_cast<std::int32_t>(pixels * 65536.0); }

// The filter's answer is dropped here; OtherNativeEventsAreNotRead is the test that checks it.
void Hand(X11ButtonPositions& positions, const Native& native, unsigned long window) {
    const auto target = static_cast<xcb_window_t>(native.window != 0 ? native.window : window);
    const auto time = static_cast<xcb_timestamp_t>(native.time);
    qintptr result = 0;
    if (native.kind == Native::Core || native.kind == Native::Sent) {
        // Zeroed first, so that a field not set below reads as 0 and not as leftover stack bytes.
        xcb_button_press_event_t event{};
        event.response_type = native.press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
        // X marks a client's event with the top bit of response_type, so a sent press arrives as
        // 0x84 and not 4; comparing the whole byte with XCB_BUTTON_PRESS would miss it.
        if (native.kind == Native::Sent) event.response_type |= 0x80;  // by SendEvent
        event.detail = 1;
        event.time = time;
        event.event = target;
        // The core event has room for whole signed 16-bit pixels only, so a fraction in a case
        // would be cut off here.
        event.event_x = static_cast<std::int16_t>(native.x);
        event.event_y = static_cast<std::int16_t>(native.y);
        positions.nativeEventFilter("xcb_generic_event_t", &event, &result);
        return;
    }
    xcb_input_button_press_event_t event{};
    // Extension events share this one response_type; extension and event_type then tell whose
    // event it is and which.
    event.response_type = XCB_GE_GENERIC;
    event.extension = native.kind == Native::Input2OtherExtension ? kInputOpcode + 1 : kInputOpcode;
    // Motion is chosen before press is looked at, so press has no effect for that kind.
    event.event_type = native.kind == Native::Input2Motion ? XCB_INPUT_MOTION
                       : native.press                      ? XCB_INPUT_BUTTON_PRESS
                                                           : XCB_INPUT_BUTTON_RELEASE;
    event.time = time;
    event.event = target;
    // 150.75 becomes 9879552 and -0.25 becomes -16384. The latter lies in pixel -1, so the reader
    // has to round down and not toward zero.
    event.event_x = Fixed(native.x);
    event.event_y = Fixed(native.y);
    positions.nativeEventFilter("xcb_generic_event_t", &event, &result);
}

// A mouse event Qt made from a button event at a time.
struct Asked {
    QEvent::Type type;
    unsigned long time;
    std::optional<QPoint> pixel;  // what it takes; none
};

// The pixel the mouse event Qt made from a button event at a time takes.
std::optional<QPoint> Taken(const X11ButtonPositions& positions, QEvent::Type type, unsigned long time,
                            const QWidget& window) {
    const bool release = type == QEvent::MouseButtonRelease;
    // The point (5, 5) is no case's expected pixel, so an answer made from Qt's own position would
    // show as a failure. The buttons argument is the state after the event, hence none held after
    // a release.
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // The constructor takes no time, and the time is what ties this event to its native one.
    event.setTimestamp(time);
    // The reference is const, yet asking uses up the position found: the same question can give
    // 1,1, then 2,2, then none.
    return positions.DevicePixel(event, window);
}

// Compared as text, so that a failure shows both pixels, or "none", in plain form.
std::string PixelText(const std::optional<QPoint>& pixel) {
    return pixel ? std::to_string(pixel->x()) + "," + std::to_string(pixel->y()) : "none";
}

struct PositionCase {
    const char* what;
    // -1 stands for a server without XInput 2; no generic event may then be read.
    int input_opcode;
    // All of these are handed over before the first question, as when Qt has read ahead.
    std::vector<Native> seen;
    std::vector<Asked> asked;  // in turn
};

TEST(X11ButtonPositions, EachMouseEventTakesThePixelOfItsButtonEvent) {
    constexpr auto Press = QEvent::MouseButtonPress;
    constexpr auto Release = QEvent::MouseButtonRelease;
    constexpr auto Double = QEvent::MouseButtonDblClick;
    const std::vector<PositionCase> cases = {
        {"a core press and release", kInputOpcode,
         {{Native::Core, true, 0, 10, 150, 75}, {Native::Core, false, 0, 20, 151, 76}},
         {{Press, 10, QPoint(150, 75)}, {Release, 20, QPoint(151, 76)}}},
        {"XInput 2: the device pixel a position lies in", kInputOpcode,
         {{Native::Input2, true, 0, 10, 150.75, 75.5}, {Native::Input2, false, 0, 11, -0.25, 0.0}},
         {{Press, 10, QPoint(150, 75)}, {Release, 11, QPoint(-1, 0)}}},
        {"a release is not a press's", kInputOpcode, {{Native::Core, false, 0, 10, 1, 2}},
         {{Press, 10, std::nullopt}, {Release, 10, QPoint(1, 2)}}},
        {"a double click's second press", kInputOpcode, {{Native::Core, true, 0, 10, 7, 8}}, {{Double, 10, QPoint(7, 8)}}},
        {"another time", kInputOpcode, {{Native::Core, true, 0, 10, 1, 2}}, {{Press, 11, std::nullopt}}},
        {"another window's", kInputOpcode, {{Native::Core, true, 12345, 10, 1, 2}}, {{Press, 10, std::nullopt}}},
        {"another extension's generic event", kInputOpcode, {{Native::Input2OtherExtension, true, 0, 10, 1, 2}},
         {{Press, 10, std::nullopt}}},
        {"XInput 2's motion", kInputOpcode, {{Native::Input2Motion, true, 0, 10, 1, 2}},
         {{Press, 10, std::nullopt}, {Release, 10, std::nullopt}}},
        {"XInput 2 where the server has none", -1, {{Native::Input2, true, 0, 10, 1, 2}}, {{Press, 10, std::nullopt}}},
        {"a press sent by a client (SendEvent)", kInputOpcode, {{Native::Sent, true, 0, 10, 3, 4}}, {{Press, 10, QPoint(3, 4)}}},
        {"XTEST's presses that share a time, oldest first", kInputOpcode,
         {{Native::Core, true, 0, 10, 1, 1}, {Native::Core, true, 0, 10, 2, 2}},
         {{Press, 10, QPoint(1, 1)}, {Press, 10, QPoint(2, 2)}, {Press, 10, std::nullopt}}},
        {"Qt reading ahead: a later event takes those before it with it", kInputOpcode,
         {{Native::Core, true, 0, 10, 1, 1}, {Native::Core, false, 0, 11, 2, 2}, {Native::Core, true, 0, 12, 3, 3}},
         {{Press, 12, QPoint(3, 3)}, {Press, 10, std::nullopt}, {Release, 11, std::nullopt}}},
    };
    QWidget window;
    // winId makes the native window if there is none yet, so the events can name the id that
    // DevicePixel will see.
    const auto id = static_cast<unsigned long>(window.winId());
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, or positions left untaken by one case could answer the next.
        X11ButtonPositions positions(c.input_opcode);
        for (const Native& native : c.seen) Hand(positions, native, id);
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            SCOPED_TRACE("mouse event " + std::to_string(i));
            const Asked& asked = c.asked[i];
            EXPECT_EQ(PixelText(Taken(positions, asked.type, asked.time, window)), PixelText(asked.pixel));
        }
    }
}

TEST(X11ButtonPositions, TheLast64EventsAreKept) {
    QWidget window;
    const auto id = static_cast<unsigned long>(window.winId());
    X11ButtonPositions positions(kInputOpcode);
    // Time and x are the same number, so the pixel found tells which event it came from. The 65th
    // event pushes out the one at time 1.
    for (unsigned long time = 1; time <= 65; ++time) {
        Hand(positions, {Native::Core, true, 0, time, static_cast<double>(time), 0}, id);
    }
    // Asked from the oldest up, since taking a later event drops those before it. The miss at time
    // 1 must drop nothing, as time 2 is still found next.
    EXPECT_EQ(PixelText(Taken(positions, QEvent::MouseButtonPress, 1, window)), "none");
    EXPECT_EQ(PixelText(Taken(positions, QEvent::MouseButtonPress, 2, window)), "2,0");
    EXPECT_EQ(PixelText(Taken(positions, QEvent::MouseButtonPress, 65, window)), "65,0");
}

TEST(X11ButtonPositions, OtherNativeEventsAreNotRead) {
    QWidget window;
    X11ButtonPositions positions(kInputOpcode);
    xcb_button_press_event_t event{};
    event.response_type = XCB_BUTTON_PRESS;
    event.time = 10;
    event.event = static_cast<xcb_window_t>(window.winId());
    qintptr result = 0;
    // The event itself is a good press for this window, so only the type name can turn it away.
    EXPECT_FALSE(positions.nativeEventFilter("windows_generic_MSG", &event, &result));
    EXPECT_EQ(PixelText(Taken(positions, QEvent::MouseButtonPress, 10, window)), "none");
    // Qt handles every event as ever.
    EXPECT_FALSE(positions.nativeEventFilter("xcb_generic_event_t", &event, &result));
    // The position fields were left zero, hence 0,0. Finding it shows that the earlier "none" was
    // due to the type name and not to the event.
    EXPECT_EQ(PixelText(Taken(positions, QEvent::MouseButtonPress, 10, window)), "0,0");
}

}  // namespace
